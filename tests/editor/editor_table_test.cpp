// The editor's table component: selection among the pieces, dimming, which
// piece may be picked up, and what a drop does to a piece's start place and
// hint offset (drop rounding, table-space bounds, the two drag modes).
#include "editor_fixture.h"

namespace editor_test {
namespace {

class EditorTable : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (IsSkipped()) return;
        scene = eng::Scene::create();
        layer = eng::Layer::create();
        scene->addChild(layer);
        eng::Director::getInstance()->runWithScene(scene);
        editorTable = TableEditorCom::create(TableMatrix::createFilled());
        ASSERT_TRUE(editorTable);
        layer->addComponent(editorTable);
        editorTable->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
    }
    // Adds pieces: piece i a single cell at (row, col) of cells[i].
    void addPieces(const std::vector<std::pair<int, int>>& cells) {
        for (auto [r, c] : cells) {
            TableMatrix* grid = TableMatrix::createFilled();
            (*grid)[size_t(r)][size_t(c)] = 3;
            BlockCom* p = editorTable->addBlock(grid);
            ASSERT_NE(p, nullptr);
            p->reloadBlocksUIAndCalculateBlockScore();
        }
    }
    BlockCom* pieceAt(int i) const { return editorTable->getBlocks()[size_t(i)]; }
    static int opacityOf(BlockCom* p) { return p->getRenderer()->getOpacity(); }
    // The cells (row, column) the piece's grid holds.
    static std::vector<std::pair<int, int>> cellsOf(BlockCom* p) {
        std::vector<std::pair<int, int>> out;
        const TableMatrix& m = *p->getTableMatrix();
        for (size_t r = 0; r < m.size(); ++r)
            for (size_t c = 0; c < m[r].size(); ++c)
                if (m[r][c]) out.emplace_back(int(r), int(c));
        return out;
    }
    // Picks the selected piece up by its first cell, drags it so that its
    // node stands at the shift (col, row) and lets go.
    void dragBy(BlockCom* p, int col, int row) {
        auto [r, c] = cellsOf(p).front();
        eng::Vec2 finger = editorTable->calculateNodePosition(float(r), float(c));
        input()->touchBegan(3, finger);
        frames(12);
        eng::Node* node = p->getOwner();
        eng::Vec2 target(col * 56.f, row * 56.f);
        finger = finger + (target - node->getPosition());
        input()->touchMoved(3, finger);
        input()->touchEnded(3, finger);
        frames(12);
    }

    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<eng::Layer> layer;
    eng::RefPtr<TableEditorCom> editorTable;
};

TEST_F(EditorTable, NextWrapsToTheFirstPieceAndPreviousStopsAtTheFirst) {
    struct Case {
        int pieces, start;
        bool next;
        int expected;
    };
    const Case cases[] = {
        {3, 2, true, 0},     // the last piece is followed by the first
        {3, 0, true, 1},     //
        {3, 0, false, 0},    // previous keeps the first
        {3, 2, false, 1},    //
        {3, -1, true, 0},    // nothing selected: next gives the first
        {3, -1, false, -1},  // and previous gives nothing
        {0, -1, true, -1},   // no pieces: nothing either way
        {0, -1, false, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("pieces " + std::to_string(k.pieces) + " start " + std::to_string(k.start) +
                     (k.next ? " next" : " previous"));
        editorTable->reset();
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < k.pieces; ++i) cells.push_back({0, 2 * i});
        addPieces(cells);
        editorTable->setCurrentEditBlock(k.start, dragMovesStart);
        if (k.next)
            editorTable->nextCurrentEditBlock();
        else
            editorTable->previousCurrentEditBlock();
        EXPECT_EQ(editorTable->getCurrentEditBlockIndex(), k.expected);
        // The drag mode stays through the steps.
        EXPECT_EQ(editorTable->getEditBlockAction(), dragMovesStart);
    }
}

TEST_F(EditorTable, OnlyTheSelectedPieceShowsAtFullOpacity) {
    addPieces({{0, 0}, {0, 2}, {0, 4}});
    editorTable->setCurrentEditBlock(1, dragOff);
    EXPECT_EQ(opacityOf(pieceAt(0)), 100);
    EXPECT_EQ(opacityOf(pieceAt(1)), 255);
    EXPECT_EQ(opacityOf(pieceAt(2)), 100);
    editorTable->setCurrentEditBlock(7, dragOff);
    EXPECT_EQ(editorTable->getCurrentEditBlock(), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(opacityOf(pieceAt(i)), 100);

    editorTable->blurBoard(true);
    BoardCom* own = editorTable->getBoard();
    EXPECT_EQ(own->getOwner()->getOpacity(), 150);
    EXPECT_TRUE(own->getOwner()->isCascadeOpacityEnabled());
    editorTable->blurBoard(false);
    EXPECT_EQ(own->getOwner()->getOpacity(), 255);
}

TEST_F(EditorTable, RemovingAPieceRenumbersTheLaterOnesAndSelectsTheOneBefore) {
    struct Case {
        int pieces, removed, selectedAfter;
        std::vector<int> idsAfter;  // ids of the remaining pieces
        std::vector<int> columns;   // their start columns
    };
    const Case cases[] = {
        {3, 1, 0, {0, 1}, {0, 4}},  // the second of three: the first is selected
        {3, 0, 0, {0, 1}, {2, 4}},  // the first of three: the former second, now first
        {3, 2, 1, {0, 1}, {0, 2}},
        {1, 0, -1, {}, {}},  // the only piece: nothing left to select
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("remove " + std::to_string(k.removed) + " of " + std::to_string(k.pieces));
        editorTable->reset();
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < k.pieces; ++i) cells.push_back({0, 2 * i});
        addPieces(cells);
        editorTable->setCurrentEditBlock(k.removed, dragSetsHint);
        eng::Node* gone = pieceAt(k.removed)->getOwner();
        size_t children = layer->getChildrenCount();
        editorTable->removeCurrentEditBlock();
        EXPECT_EQ(editorTable->getCurrentEditBlockIndex(), k.selectedAfter);
        EXPECT_EQ(editorTable->getEditBlockAction(), dragSetsHint);
        std::vector<int> ids, columns;
        for (BlockCom* p : editorTable->getBlocks()) {
            ids.push_back(p->getId());
            columns.push_back(cellsOf(p).front().second);
            EXPECT_NE(p->getOwner(), gone);
        }
        EXPECT_EQ(ids, k.idsAfter);
        EXPECT_EQ(columns, k.columns);
        // The piece node and its drop preview left the layer.
        EXPECT_EQ(layer->getChildrenCount(), children - 2);
    }
    editorTable->reset();
    editorTable->removeCurrentEditBlock();  // nothing selected: nothing happens
    EXPECT_TRUE(editorTable->getBlocks().empty());
}

TEST_F(EditorTable, ADropShiftRoundsHalvesAwayFromZero) {
    struct Case {
        eng::Vec2 position;
        int col, row;
    };
    const Case cases[] = {
        {{84, -28}, 2, -1},  // 1.5 and -0.5
        {{83, -27}, 1, 0},   // just below the halves
        {{-84, 28}, -2, 1},  // -1.5 and 0.5
        {{0, 0}, 0, 0},     {{112, 280}, 2, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.position.x) + ", " + std::to_string(k.position.y));
        editorTable->reset();
        addPieces({{5, 4}});
        editorTable->setCurrentEditBlock(0, dragMovesStart);
        BlockCom* p = pieceAt(0);
        p->setHintAddtion(eng::Vec2(3, 7));
        EXPECT_FALSE(editorTable->onDropBlocks(p->getOwner(), k.position));
        EXPECT_EQ(cellsOf(p), (std::vector<std::pair<int, int>>{{5 + k.row, 4 + k.col}}));
        // The solution place stays: the hint shrinks by the shift.
        EXPECT_EQ(p->getHintAddtion(), eng::Vec2(float(3 - k.col), float(7 - k.row)));
        EXPECT_EQ(p->getOwner()->getPosition(), eng::Vec2::ZERO);
        EXPECT_EQ(editorTable->getDraggingNode(), nullptr);
    }
}

TEST_F(EditorTable, OnlyTableSpaceBoundsADrop) {
    // The board: one void cell and one filled cell where the piece lands.
    TableMatrix* grid = BoardCom::createBoardMatrixForDefaultBoard();
    (*grid)[6][3] = 0;
    (*grid)[7][3] = 5;
    editorTable->addBoard(grid);
    struct Case {
        int row, col, shiftRow, shiftCol;
        bool accepted;
    };
    const Case cases[] = {
        {0, 3, -1, 0, false},  // the lowest cell leaves row 0
        {0, 3, 6, 0, true},    // onto a void board cell
        {0, 3, 7, 0, true},    // onto a filled board cell
        {0, 3, 18, 0, true},   // the top row
        {0, 3, 19, 0, false},  // above the table
        {0, 3, 0, 6, true},    // the last column
        {0, 3, 0, 7, false},  {0, 3, 0, -4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("shift " + std::to_string(k.shiftRow) + ", " + std::to_string(k.shiftCol));
        editorTable->reset();
        addPieces({{k.row, k.col}});
        editorTable->setCurrentEditBlock(0, dragSetsHint);
        BlockCom* p = pieceAt(0);
        p->setHintAddtion(eng::Vec2(2, 2));
        eng::AudioEngine::clearRecord();
        editorTable->onDropBlocks(p->getOwner(), eng::Vec2(k.shiftCol * 56.f, k.shiftRow * 56.f));
        if (k.accepted) {
            EXPECT_EQ(cellsOf(p),
                      (std::vector<std::pair<int, int>>{{k.row + k.shiftRow, k.col + k.shiftCol}}));
            EXPECT_EQ(p->getHintAddtion(), eng::Vec2(0, 0));
        } else {
            EXPECT_EQ(cellsOf(p), (std::vector<std::pair<int, int>>{{k.row, k.col}}));
            EXPECT_EQ(p->getHintAddtion(), eng::Vec2(2, 2));
        }
        // Only a refused drop plays the return sound; nothing lands on the board.
        int returns = 0;
        for (const auto& play : eng::AudioEngine::recordedPlays())
            returns += play.file == "sound/tile_wind.mp3";
        EXPECT_EQ(returns, k.accepted ? 0 : 1);
        int tiles = 0;
        for (const auto& entry : editorTable->getBoard()->getCells()) tiles += entry.second != nullptr;
        EXPECT_EQ(tiles, 1);  // the pre-filled one
    }
}

TEST_F(EditorTable, DraggingTheSelectedPieceMovesItsStartOrItsSolutionPlace) {
    addPieces({{1, 1}, {1, 5}});
    BlockCom* p = pieceAt(1);
    p->setHintAddtion(eng::Vec2(3, 7));

    // In the start mode the solution place (start + hint) stays where it was.
    editorTable->setCurrentEditBlock(1, dragMovesStart);
    dragBy(p, 1, -1);
    EXPECT_EQ(cellsOf(p), (std::vector<std::pair<int, int>>{{0, 6}}));
    EXPECT_EQ(p->getHintAddtion(), eng::Vec2(2, 8));

    // In the hint mode the drop place becomes the solution place.
    editorTable->setCurrentEditBlock(1, dragSetsHint);
    dragBy(p, -2, 9);
    EXPECT_EQ(cellsOf(p), (std::vector<std::pair<int, int>>{{9, 4}}));
    EXPECT_EQ(p->getHintAddtion(), eng::Vec2(0, 0));
    // The piece was placed nowhere: the board holds no tile.
    EXPECT_TRUE(editorTable->getBoard()->isVoidBoard());
}

TEST_F(EditorTable, APieceIsLiftedOnlySoFarThatRowZeroIsReachedWithTheFingerInTheWindow) {
    addPieces({{4, 4}});
    BlockCom* p = pieceAt(0);
    editorTable->setCurrentEditBlock(0, dragMovesStart);
    const float rowZero = editorTable->calculateNodePosition(0, 4).y;
    const float lift = editorTable->liftAboveFinger();
    EXPECT_GT(lift, 0);
    EXPECT_LT(lift, 3 * 56.f);
    EXPECT_FLOAT_EQ(rowZero - lift, 28) << "the finger stands half a cell inside the window";

    // Picked up, the piece's tile floats that far above the finger.
    eng::Vec2 finger = editorTable->calculateNodePosition(4, 4);
    input()->touchBegan(3, finger);
    frames(12);
    eng::Node* tile = p->getCells().at(eng::Vec2(4, 4))->getOwner();
    const eng::Vec2 shown = tile->getParent()->convertToWorldSpace(tile->getPosition());
    EXPECT_NEAR(shown.y - finger.y, lift, 0.5);
    // Carried down to row 0 with the finger in the window, it lands there.
    finger = eng::Vec2(finger.x, rowZero - lift);
    ASSERT_GE(finger.y, 0);
    input()->touchMoved(3, finger);
    input()->touchEnded(3, finger);
    frames(12);
    EXPECT_EQ(cellsOf(p), (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(p->getHintAddtion(), eng::Vec2(0, 4));
}

TEST_F(EditorTable, NoPieceCanBePickedUpWithTheDragOffOrAnotherPieceSelected) {
    addPieces({{1, 1}, {1, 5}});
    auto pickUp = [&](int piece) {
        BlockCom* p = pieceAt(piece);
        eng::Vec2 at = editorTable->calculateNodePosition(1, piece == 0 ? 1 : 5);
        bool taken = editorTable->onCheckBoundingBoxBlocks(p->getOwner(), at);
        return taken;
    };
    EXPECT_FALSE(pickUp(0));  // nothing selected
    editorTable->setCurrentEditBlock(0, dragOff);
    EXPECT_FALSE(pickUp(0));
    editorTable->setCurrentEditBlock(0, dragSetsHint);
    EXPECT_TRUE(pickUp(0));
    EXPECT_FALSE(pickUp(1));  // not the selected one
    // Through the touch path too: a drag with the drag off leaves the piece.
    editorTable->setCurrentEditBlock(1, dragOff);
    dragBy(pieceAt(1), 2, 2);
    EXPECT_EQ(cellsOf(pieceAt(1)), (std::vector<std::pair<int, int>>{{1, 5}}));
}

TEST_F(EditorTable, AResetDropsTheSelectionThePiecesAndTheDragModeButKeepsTheBoard) {
    addPieces({{1, 1}, {1, 5}});
    editorTable->setCurrentEditBlock(1, dragMovesStart);
    BoardCom* own = editorTable->getBoard();
    editorTable->reset();
    EXPECT_EQ(editorTable->getCurrentEditBlock(), nullptr);
    EXPECT_EQ(editorTable->getEditBlockAction(), dragOff);
    EXPECT_TRUE(editorTable->getBlocks().empty());
    EXPECT_EQ(editorTable->getBoard(), own);
    EXPECT_EQ(editorTable->getCurrentGameMode(), GAME_MODE_PUZZLE);
}

}  // namespace
}  // namespace editor_test
