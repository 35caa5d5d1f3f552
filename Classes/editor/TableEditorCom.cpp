#include "editor/TableEditorCom.h"

#include <algorithm>

eng::RefPtr<TableEditorCom> TableEditorCom::create(TableMatrix* matrix) {
    auto t = eng::RefPtr<TableEditorCom>::adopt(new TableEditorCom());
    if (!t->init(matrix)) return nullptr;
    return t;
}

TableEditorCom::TableEditorCom() {
    setName(COMPONENT_NAME);
}

bool TableEditorCom::init(TableMatrix* matrix) {
    bool ok = TableCom::init(matrix);
    if (ok) setCurrentGameMode(GAME_MODE_PUZZLE);
    // A designer puts start places down to row 0 with the mouse in the window.
    setKeepEveryRowInReach(true);
    return ok;
}

void TableEditorCom::reset() {
    // The selection is cleared before the pieces go, since it does not keep its piece alive.
    currentEditBlock = nullptr;
    editBlockAction = dragOff;
    TableCom::reset();
    removeAllOldBlocks();
}

// ---- selection ----

int TableEditorCom::getCurrentEditBlockIndex() const {
    if (!currentEditBlock) return -1;
    auto it = std::find(blocks.begin(), blocks.end(), currentEditBlock);
    return it == blocks.end() ? -1 : int(it - blocks.begin());
}

void TableEditorCom::setCurrentEditBlock(int index, EditBlockActions action) {
    currentEditBlock = index >= 0 && index < int(blocks.size()) ? blocks[size_t(index)] : nullptr;
    // The order matters: dimming every piece also dims the chosen one, which is then brought back.
    // With no valid index all of them stay dimmed.
    blurAllBlocks(true);
    if (currentEditBlock) currentEditBlock->blurRenderer(false);
    editBlockAction = action;
}

void TableEditorCom::nextCurrentEditBlock() {
    // With nothing selected the index is -1, so the step leads to piece 0. In an empty list -1
    // equals size - 1, giving 0 again, which is out of range and selects nothing.
    int i = getCurrentEditBlockIndex();
    setCurrentEditBlock(i == int(blocks.size()) - 1 ? 0 : i + 1, editBlockAction);
}

void TableEditorCom::previousCurrentEditBlock() {
    int i = getCurrentEditBlockIndex();
    setCurrentEditBlock(i == 0 ? 0 : i - 1, editBlockAction);
}

void TableEditorCom::removeCurrentEditBlock() {
    int i = getCurrentEditBlockIndex();
    if (i < 0) return;
    BlockCom* piece = currentEditBlock;
    // This reference keeps the node, and the piece it owns, alive until the clean-up below is
    // finished.
    eng::RefPtr<eng::Node> node = piece->getOwner();
    // A drag of the piece ends before the piece goes.
    if (draggingNode && draggingNode == node.get()) cancelDragBlock();
    // Ids are closed up to match the list positions: removing index 2 of 5 lowers the ids of the
    // pieces at 3 and 4 by one, and index 1 becomes selected.
    for (size_t j = size_t(i) + 1; j < blocks.size(); ++j) blocks[j]->setId(blocks[j]->getId() - 1);
    currentEditBlock = nullptr;
    blocks.erase(blocks.begin() + i);
    // The drop preview and the hint tiles live beside the piece node.
    piece->removeShadow();
    if (eng::Node* hint = piece->getHintNode()) hint->removeFromParent();
    if (node) node->removeFromParent();
    setCurrentEditBlock(blocks.empty() ? -1 : std::max(i - 1, 0), editBlockAction);
}

// ---- dimming ----

void TableEditorCom::blurAllBlocks(bool blur) {
    for (BlockCom* piece : blocks)
        if (piece) piece->blurRenderer(blur);
}

void TableEditorCom::blurBoard(bool blur) {
    if (!board || !board->getOwner()) return;
    eng::Node* node = board->getOwner();
    // Cascading is needed for the dimming to reach the tiles, which are children of the board
    // node.
    node->setCascadeOpacityEnabled(true);
    node->setOpacity(blur ? 150 : 255);
}

// ---- dragging the selected piece ----

bool TableEditorCom::onCheckBoundingBoxBlocks(eng::Node* node, const eng::Vec2& p) {
    if (!currentEditBlock || node != currentEditBlock->getOwner() || editBlockAction == dragOff) return false;
    return TableCom::onCheckBoundingBoxBlocks(node, p);
}

bool TableEditorCom::checkDropBlockAvailable(BlockCom* piece, int row, int col) {
    const TableMatrix* m = piece ? piece->getTableMatrix() : nullptr;
    if (!m) return false;
    const int rows = getRowCount(), cols = getColCount();
    const int r0 = int(piece->getBotCoordinate().y), r1 = int(piece->getTopCoordinate().y);
    const int c0 = int(piece->getLeftCoordinate().x), c1 = int(piece->getRightCoordinate().x);
    for (int r = r0; r <= r1; ++r) {
        if (r < 0 || r >= int(m->size())) continue;
        const auto& line = (*m)[size_t(r)];
        for (int c = c0; c <= c1; ++c) {
            // Only filled cells count, so the empty margin of a piece's grid may pass the edge. On
            // a table 5 columns wide, a piece whose last filled column is 2 may shift right by 2,
            // to column 4, but not by 3.
            if (c < 0 || c >= int(line.size()) || line[size_t(c)] == 0) continue;
            const int tr = r + row, tc = c + col;
            if (tr < 0 || tr >= rows || tc < 0 || tc >= cols) return false;
        }
    }
    return true;
}

bool TableEditorCom::onDropBlocks(eng::Node* node, const eng::Vec2& p) {
    if (!currentEditBlock || !node) return false;
    eng::RefPtr<eng::Node> keepNode(node);
    // The shift is computed before the node is reset, because p is a reference and may refer to
    // the node's own position.
    eng::Vec2 shift = dropOffsetForPosition(p);
    const int col = int(shift.x), row = int(shift.y);
    BlockCom* piece = node->getComponent<BlockCom>();
    node->setPosition(eng::Vec2::ZERO);
    bool ok = piece && checkDropBlockAvailable(piece, row, col);
    moveBackBlock(node, !ok);
    if (ok) {
        const TableMatrix& old = *piece->getTableMatrix();
        // The cells go into a fresh zeroed grid of the same shape; shifting in place could
        // overwrite cells not yet read.
        auto* moved = new TableMatrix(old.size());
        for (size_t r = 0; r < old.size(); ++r) (*moved)[r].assign(old[r].size(), 0);
        for (size_t r = 0; r < old.size(); ++r) {
            for (size_t c = 0; c < old[r].size(); ++c) {
                if (old[r][c] == 0) continue;
                const int tr = int(r) + row, tc = int(c) + col;
                // A legal shift keeps every cell inside the table; a piece
                // grid of another size keeps only what fits.
                if (tr < 0 || tr >= int(moved->size()) || tc < 0 || tc >= int((*moved)[size_t(tr)].size()))
                    continue;
                (*moved)[size_t(tr)][size_t(tc)] = old[r][c];
            }
        }
        piece->changeMatrix(moved);
        // The hint is an offset from the start place, so a new solution place equal to the start
        // is (0, 0). To keep the solution fixed, the shift is subtracted: start column 2 with hint
        // 3 means column 5, and after a move by 1 the start is 3 and the hint 2.
        if (editBlockAction == dragSetsHint) {
            piece->setHintAddtion(eng::Vec2(0, 0));
        } else if (editBlockAction == dragMovesStart) {
            eng::Vec2 hint = piece->getHintAddtion();
            piece->setHintAddtion(eng::Vec2(hint.x - float(col), hint.y - float(row)));
        }
    }
    // The drag ends here whether or not the drop was legal, and the result is false in both cases
    // because no piece was placed on the board.
    draggingNode = nullptr;
    return false;
}
