// The level editor's working surface: the editor table with the edited
// level's board and pieces. Touches edit the board shape, the pre-filled
// cells or the selected piece's cells, by the coordinator's current editor
// action; the actions panel's piece buttons land here; the level is loaded
// from and saved to the puzzle level store.
#pragma once

#include <cstdint>

#include "editor/TableEditorCom.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"

class LayerGameEditor;

// The editor action the coordinator holds; the actions panel sets it.
enum EditorActions : int32_t {
    editNone = 0,
    editBoardMatrix = 1,    // paints the board shape: void or playable cells
    editBoardCells = 2,     // paints pre-filled board cells
    editBlockCells = 3,     // paints the selected piece's cells
    editBlockHint = 4,      // the selected piece is dragged to its solution place
    editBlockPosition = 5,  // the selected piece is dragged to another start place
};

// The piece drag mode an editor action gives the table.
EditBlockActions dragModeForEditorAction(EditorActions action);

class TableEditorLayer : public eng::Layer {
public:
    static eng::RefPtr<TableEditorLayer> create();
    ~TableEditorLayer() override;
    const char* getTypeName() const override { return "TableEditorLayer"; }

    // The table on a 19 x 10 grid of zeros, its grid lines and the touch
    // listener (scene-graph priority, not swallowing: the pieces' own drag
    // listeners see the same touches).
    bool init() override;

    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch*, eng::Event*) {}
    virtual void onTouchCancelled(eng::Touch*, eng::Event*) {}

    virtual LayerGameEditor* getLayerGameEditor() const { return layerGameEditor; }
    virtual void setLayerGameEditor(LayerGameEditor* editor) { layerGameEditor = editor; }

    // Paints one board cell by the current action and stroke.
    void addOrRemoveCellInBoard(int row, int col);

    // ---- piece operations of the actions panel ----
    void setCurrentEditBlock(int index);
    void changeEditBlockAction();
    void nextCurrentEditBlock();
    void previousCurrentEditBlock();
    // A one-cell piece in the bottom-left cell of table space, in the panel's
    // new-piece colour; the piece after the selected one becomes selected.
    void addNewBlock();
    void removeCurrentEditBlock();
    // Blinks the selected piece's hint tiles at its solution place.
    void showHint();
    void blurBoard(bool blur);

    // ---- the level store ----
    // The coordinator's package and level; false (nothing shown) when the
    // store has no such level.
    bool loadLevel();
    // Stores the board and the pieces as the coordinator's level, keeping the
    // level's name and description. False when nothing could be stored or a
    // level file could not be written (the store then holds the change in
    // memory only).
    bool saveCurrentEditLevel();

    TableEditorCom* getTableEditorCom() const { return tableEditorCom; }
    bool getRemoveMode() const { return removeMode; }

private:
    EditorActions currentAction() const;
    // The cell (row, column) under a touch; false outside the table.
    bool cellUnder(eng::Touch* touch, int& row, int& col) const;
    // A stroke over the selected piece's cells.
    void paintPieceCell(int row, int col);

    TableEditorCom* tableEditorCom = nullptr;  // component of this layer
    bool removeMode = false;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;
    LayerGameEditor* layerGameEditor = nullptr;
};
