// The level editor's table: the play table's board, piece list and dragging,
// but a drop never places a piece on the board. The one selected piece is
// moved to another start place in table space, or given the drop place as
// its place in the level's solution (its hint offset). It also keeps the
// selection among the level's pieces and dims whatever is not being edited.
// Piece nodes always stand at (0, 0): a piece's grid alone says where it is.
#pragma once

#include <cstdint>

#include "board/TableCom.h"

// What a drop of the selected piece does.
enum EditBlockActions : int32_t {
    dragOff = 0,         // no piece can be picked up
    dragSetsHint = 1,    // the piece moves there and that place becomes its solution place
    dragMovesStart = 2,  // the start place moves, the solution place stays
};

class TableEditorCom : public TableCom {
public:
    static constexpr const char* COMPONENT_NAME = "TableEditorCom";

    // Takes the grid over; null when the component cannot be initialised.
    static eng::RefPtr<TableEditorCom> create(TableMatrix* matrix);
    TableEditorCom();

    // The table's own set-up, then the per-cell hit test of puzzle levels.
    bool init(TableMatrix* matrix) override;
    bool onDropBlocks(eng::Node* node, const eng::Vec2& p) override;
    bool onCheckBoundingBoxBlocks(eng::Node* node, const eng::Vec2& p) override;
    // Nothing selected, drag mode off, every piece gone; the board stays.
    void reset() override;
    // Only table space bounds a drop: the board and the other pieces play no part.
    bool checkDropBlockAvailable(BlockCom* piece, int row, int col) override;

    // ---- selection ----
    // -1 when nothing is selected.
    int getCurrentEditBlockIndex() const;
    BlockCom* getCurrentEditBlock() const { return currentEditBlock; }
    // An index outside the list selects nothing. Every piece is dimmed but
    // the selected one.
    void setCurrentEditBlock(int index, EditBlockActions action);
    // After the last piece comes the first one.
    void nextCurrentEditBlock();
    // Stays on the first piece.
    void previousCurrentEditBlock();
    // The pieces after it move down one id; the one before it (or the new
    // first one) becomes selected.
    void removeCurrentEditBlock();

    EditBlockActions getEditBlockAction() const { return editBlockAction; }
    void setEditBlockAction(EditBlockActions action) { editBlockAction = action; }

    // ---- dimming ----
    void blurAllBlocks(bool blur);
    void blurBoard(bool blur);

    // The table offset (x column, y row) of a piece node standing at p:
    // halves go away from zero.
    eng::Vec2 shiftForNodePosition(const eng::Vec2& p) const { return dropOffsetForPosition(p); }

private:
    BlockCom* currentEditBlock = nullptr;  // a piece of the list, owned by its node
    EditBlockActions editBlockAction = dragOff;
};
