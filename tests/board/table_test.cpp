// The play table driven by injected touches: pick up, lift, live preview,
// drops that fit or not, the score report, run scanning, the clearing ripple
// and out of moves.
#include <algorithm>
#include <cmath>

#include "board/test_support.h"

namespace {

// Sounds whose plays the tests count: picking up, returning to the tray, placing, and clearing a
// run.
const char kTouched[] = "sound/tile_pop.mp3";
const char kReturn[] = "sound/tile_wind.mp3";
const char kPlace[] = "sound/tile_place2.mp3";
const char kClear[] = "sound/filled_row.mp3";

class TableFlowTest : public testsupport::TableTest {
protected:
    // Every playable cell is filled except those with (row + column) % 3 == 0:
    // singles fit, nothing longer does, and a single never completes a run.
    void fillAllButEveryThirdDiagonal() {
        std::vector<std::pair<int, int>> cells;
        // Neighbouring cells differ by 1 in row + column, so two free cells never touch. Each run
        // of ten has three or four free cells, so filling one cannot complete it.
        for (int r = 5; r <= 14; ++r)
            for (int c = 0; c < 10; ++c)
                if ((r + c) % 3 != 0) cells.push_back({r, c});
        fill(cells);
    }
    eng::Node* nodeOf(int slot) { return table->getBlocks()[slot]->getOwner(); }
    int tileCount() {
        int n = 0;
        // The cell map can hold entries with a null tile, so only the non-null ones are counted.
        for (auto& [pt, t] : board->getCells()) n += t != nullptr;
        return n;
    }
};

// ---- picking up ----

TEST_F(TableFlowTest, PickingUpLiftsThePieceThreeCellsAboveTheFingerIn015Seconds) {
    BlockCom* p = setTrayShape(1, BLOCK_SQUARE_2, 3);
    eng::Vec2 r = p->getRenderer()->getPosition();
    eng::Vec2 finger = trayMiddle(1) + eng::Vec2(20, -10);
    input()->touchBegan(1, finger);
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(testsupport::countPlays(kTouched), 1);
    EXPECT_EQ(table->getDraggingNode(), nodeOf(1));
    EXPECT_EQ(p->getRenderer()->getScale(), 1.0f);
    EXPECT_EQ(nodeOf(1)->getLocalZOrder(), 2);
    // Taking away the renderer's offset inside its node puts the middle of the piece on the
    // finger, and 168 is three cells of 56 above it.
    eng::Vec2 lifted = finger - r + eng::Vec2(0, 168);
    // Six frames in, the piece must still be on its way; three more bring it to the target.
    // Together the checks catch both a jump and a slide that is too slow.
    step(6);
    EXPECT_FALSE(nodeOf(1)->getPosition().fuzzyEquals(lifted, 1.0f));
    step(3);
    EXPECT_TRUE(nodeOf(1)->getPosition().fuzzyEquals(lifted, 1e-3f));
}

// Three cells by four is 168 by 224 units, so the box reaches 84 to each side and 112 up and down.
// Points exactly on the edge count as hits: 112 hits and 113 does not.
TEST_F(TableFlowTest, TheClassicHitBoxIsThreeByFourCellsAroundTheRestingPiece) {
    setTrayShape(0, BLOCK_BAR_3, 3);
    struct Case {
        eng::Vec2 d;
        bool hit;
    } cases[] = {
        {{84, 0}, true}, {{89.6f, 0}, false}, {{-84, 112}, true}, {{0, -112}, true}, {{0, 113}, false}};
    for (const auto& k : cases) {
        input()->touchBegan(1, trayMiddle(0) + k.d);
        EXPECT_EQ(table->getDraggingNode() != nullptr, k.hit) << k.d.x << "," << k.d.y;
        input()->touchCancelled(1, trayMiddle(0));
        // A piece cannot be taken while it slides back, so the next case waits for the slide to
        // end.
        stepSeconds(0.2);
    }
}

TEST_F(TableFlowTest, APieceFlyingBackCannotBeTakenButTheOthersCan) {
    setTrayShape(0, BLOCK_SINGLE, 3);
    setTrayShape(1, BLOCK_SINGLE, 4);
    // The board is playable only in rows 5 to 14, so row 0 refuses the drop and starts the slide
    // back. The tagged action on the node shows that it is still running.
    dragTo(0, 0, 0);  // refused: a void cell
    EXPECT_TRUE(nodeOf(0)->getActionByTag(TableCom::kMoveBackTag));
    input()->touchBegan(2, trayMiddle(0));
    EXPECT_EQ(table->getDraggingNode(), nullptr);
    input()->touchBegan(3, trayMiddle(1));
    EXPECT_EQ(table->getDraggingNode(), nodeOf(1));
}

TEST_F(TableFlowTest, PuzzleHitTestLooksHalfACellAroundEachTile) {
    table->setCurrentGameMode(GAME_MODE_PUZZLE);
    BlockCom* p = setTrayShape(0, BLOCK_CORNER_3, 3);
    CellCom* tile = p->getCells().at(eng::Vec2(1, 1));
    eng::Node* t = tile->getOwner();
    eng::Vec2 pos = t->getParent()->convertToWorldSpace(t->getPosition());
    // The limit is 28 units on each axis, edge included, so the tile's corner is a hit and 28.5 to
    // the right is a miss.
    EXPECT_TRUE(table->onCheckBoundingBoxBlocks(nodeOf(0), pos + eng::Vec2(28, -28)));
    EXPECT_FALSE(table->onCheckBoundingBoxBlocks(nodeOf(0), pos + eng::Vec2(28.5f, 0)));
}

// ---- dragging ----

TEST_F(TableFlowTest, DraggingShowsThePreviewAndRecoloursTheRunsThatWouldClear) {
    fill({{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}, 3);
    BlockCom* p = setTrayShape(0, BLOCK_BAR_5, 6);
    // The arguments are slot, column and row of the piece's lowest left cell, and false keeps the
    // finger down. The returned finger position is the base for the moves below.
    eng::Vec2 f = dragTo(0, 5, 5, false);
    EXPECT_EQ(table->getLastDragCoordinate(), eng::Vec2(5, 5));
    ASSERT_TRUE(p->getShadowRender()->isVisible());
    // A bar from column 5 to 9 has its middle on column 7, and that is where the preview node
    // stands.
    EXPECT_EQ(p->getShadowRender()->getPosition(), p->calculateNodePosition(5, 7));
    for (int c = 0; c < 5; ++c) {
        CellCom* t = board->getCells().at(eng::Vec2(float(c), 5));
        EXPECT_TRUE(t->getIsWrongSpr());
        EXPECT_EQ(t->getTileSprite()->getFrameName(), "tile_5.png");
    }
    // Within the same offset nothing is rebuilt.
    p->hideShadow();
    // The preview was hidden by hand just before. A move of 5 units stays within the same cell
    // offset, so if it shows again the table has rebuilt it needlessly.
    input()->touchMoved(1, f + eng::Vec2(5, 5));
    EXPECT_FALSE(p->getShadowRender()->isVisible());
    // A new offset that does not fit hides the preview and restores the tiles.
    input()->touchMoved(1, f + eng::Vec2(-56, 0));
    // One column to the left the bar would cover the tile at column 4, so the drop no longer fits
    // and the old recolouring has to be undone.
    EXPECT_EQ(table->getLastDragCoordinate(), eng::Vec2(4, 5));
    EXPECT_FALSE(p->getShadowRender()->isVisible());
    EXPECT_FALSE(board->getCells().at(eng::Vec2(0, 5))->getIsWrongSpr());
    // One row up it fits again, with nothing to clear.
    input()->touchMoved(1, f + eng::Vec2(0, 56));
    EXPECT_TRUE(p->getShadowRender()->isVisible());
    EXPECT_FALSE(board->getCells().at(eng::Vec2(0, 5))->getIsWrongSpr());
}

TEST_F(TableFlowTest, ThePreviewListsExactlyTheCellsTheDropWouldClear) {
    // The second argument is the gap: row 9 lacks column 4 and column 4 lacks row 9. One single at
    // that crossing completes both.
    fillRow(9, 4);
    fillCol(4, 9);
    BlockCom* p = setTrayShape(0, BLOCK_SINGLE, 2);
    std::vector<eng::Vec2> cells;
    int rows = 0, cols = 0;
    table->checkForClearRowsAndCols(p, eng::Vec2(4, 9), cells, rows, cols);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 1);
    // Ten cells of the column and ten of the row. The crossing belongs to both runs and is listed
    // twice, so the list length is not the number of distinct cells.
    ASSERT_EQ(cells.size(), 20u);
    // Column first (reached first), from its lowest cell upwards, then the row.
    EXPECT_EQ(cells.front(), eng::Vec2(4, 5));
    EXPECT_EQ(cells[10], eng::Vec2(0, 9));
    EXPECT_EQ(std::count(cells.begin(), cells.end(), eng::Vec2(4, 9)), 2);
    dragTo(0, 4, 9, false);
    // The piece's own cell holds no tile yet and is not recoloured.
    EXPECT_FALSE(board->existCellAt(9, 4));
    EXPECT_TRUE(board->getCells().at(eng::Vec2(4, 5))->getIsWrongSpr());
    EXPECT_TRUE(board->getCells().at(eng::Vec2(0, 9))->getIsWrongSpr());
}

// ---- dropping ----

TEST_F(TableFlowTest, ADropThatFitsMovesTheTilesOntoTheBoardAndPlaysThePlaceSound) {
    BlockCom* p = setTrayShape(2, BLOCK_SQUARE_2, 5);
    eng::Vec2 tray = p->getStartPosOwner();
    dragTo(2, 3, 8);
    for (auto [r, c] : std::vector<std::pair<int, int>>{{8, 3}, {8, 4}, {9, 3}, {9, 4}}) {
        EXPECT_TRUE(board->existCellAt(r, c));
        // The grid stores the piece's colour plus one, because 1 already means a playable cell
        // without a tile. Colour 5 becomes 6.
        EXPECT_EQ((*board->getTableMatrix())[r][c], 6);
    }
    // The tiles have moved to the board, so the piece is left without any and is marked as used.
    // Its empty node still slides home and returns to the tray's scale and draw order.
    EXPECT_EQ(p->getRenderer()->getChildrenCount(), 0u);
    EXPECT_TRUE(p->getIsReadyToRelease());
    EXPECT_EQ(placements, 1);
    EXPECT_EQ(touchEnded, 1);
    EXPECT_EQ(scores, std::vector<int>{4});
    EXPECT_EQ(testsupport::countPlays(kPlace), 1);
    EXPECT_EQ(testsupport::countPlays(kReturn), 0);
    EXPECT_EQ(table->getDraggingNode(), nullptr);
    stepSeconds(0.2);
    EXPECT_TRUE(p->getOwner()->getPosition().fuzzyEquals(tray, 1e-3f));
    EXPECT_EQ(p->getRenderer()->getScale(), 0.5f);
    EXPECT_EQ(p->getOwner()->getLocalZOrder(), 1);
}

TEST_F(TableFlowTest, RefusedDropsSlideBackWithTheReturnSoundAndNoScore) {
    fill({{9, 9}});
    struct Case {
        int col, row;
        const char* why;
    } cases[] = {{8, 5, "past the last column"},
                 {2, 3, "void cells"},
                 {8, 9, "on a tile"},
                 {-1, 7, "left of the grid"},
                 {0, 18, "past the top"}};
    // The fixture's counters run on through the loop, so the expected sounds and touch ends grow
    // by one with each case.
    int n = 0;
    for (const auto& k : cases) {
        BlockCom* p = setTrayShape(0, BLOCK_BAR_3, 4);
        eng::Vec2 tray = p->getStartPosOwner();
        dragTo(0, k.col, k.row);
        ++n;
        EXPECT_EQ(testsupport::countPlays(kReturn), n) << k.why;
        EXPECT_TRUE(scores.empty()) << k.why;
        EXPECT_EQ(placements, 0) << k.why;
        EXPECT_EQ(touchEnded, n) << k.why;
        EXPECT_FALSE(p->getIsReadyToRelease());
        stepSeconds(0.2);
        EXPECT_TRUE(p->getOwner()->getPosition().fuzzyEquals(tray, 1e-3f)) << k.why;
    }
    // Only the tile put down at the start is there: no refused drop has left a tile behind.
    EXPECT_EQ(tileCount(), 1);
}

TEST_F(TableFlowTest, AHintOnlyPieceFitsOnlyAtItsHint) {
    BlockCom* p = setTrayShape(0, BLOCK_SINGLE, 4);
    // The hint is column 3, row 7, while checkDropBlockAvailable takes the row first. Asking for
    // (3, 7) must fail, which catches swapped axes.
    p->setHintAddtion(eng::Vec2(3, 7));
    p->setIsOnlyAvailableInHintAddition(true);
    EXPECT_FALSE(table->checkDropBlockAvailable(p, 7, 4));
    EXPECT_FALSE(table->checkDropBlockAvailable(p, 3, 7));
    EXPECT_TRUE(table->checkDropBlockAvailable(p, 7, 3));
    // The fit test ignores the flag.
    EXPECT_TRUE(table->checkBlockCanPlaceInBoard(p, false));
}

TEST_F(TableFlowTest, ACancelledTouchSendsThePieceBack) {
    setTrayShape(0, BLOCK_SINGLE, 4);
    input()->touchBegan(1, trayMiddle(0));
    // A cancelled touch goes the same way as a refused drop: the return sound plays, the touch end
    // is reported once and the drag is cleared.
    input()->touchCancelled(1, trayMiddle(0));
    EXPECT_EQ(testsupport::countPlays(kReturn), 1);
    EXPECT_EQ(touchEnded, 1);
    EXPECT_EQ(table->getDraggingNode(), nullptr);
}

// ---- the score report ----

TEST_F(TableFlowTest, APieceThatCompletesNoRunScoresItsTiles) {
    setTrayShape(0, BLOCK_CORNER_5, 3);
    dragTo(0, 2, 6);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0], 5);
    EXPECT_EQ(runPoints[0], 0);
    EXPECT_EQ(piecePoints[0], 5);
    // No run was completed, so there is no cell to point at and the report gives the centre of
    // cell (0, 0).
    EXPECT_EQ(positions[0], table->calculateNodePosition(0, 0));
    EXPECT_EQ(testsupport::countPlays(kClear), 0);
}

TEST_F(TableFlowTest, ABarThatCompletesARowScoresFifteenAndPointsAtOneOfItsCells) {
    fill({{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}});
    setTrayShape(1, BLOCK_BAR_5, 7);
    dragTo(1, 5, 5);
    // One run is worth 10 and the bar's five tiles add 5. The three lists hold the total, the run
    // points and the piece points of the same drop.
    EXPECT_EQ(scores, std::vector<int>{15});
    EXPECT_EQ(runPoints, std::vector<int>{10});
    EXPECT_EQ(piecePoints, std::vector<int>{5});
    ASSERT_EQ(positions.size(), 1u);
    // Any of the bar's five cells is accepted, so the test does not depend on which one the table
    // picks.
    bool onBar = false;
    for (int c = 5; c < 10; ++c) onBar = onBar || positions[0] == table->calculateNodePosition(5, float(c));
    EXPECT_TRUE(onBar);
    EXPECT_EQ(testsupport::countPlays(kClear), 1);
    // Cleared cells are empty in the grid at once.
    for (int c = 0; c < 10; ++c) {
        EXPECT_FALSE(board->existCellAt(5, c));
        // A cleared cell goes back to 1, playable and empty. A 0 would make it void and take it
        // out of play.
        EXPECT_EQ((*board->getTableMatrix())[5][c], 1);
    }
    // The farthest tile starts after 9 * 0.015 = 0.135 s and takes 0.65 s, so one second covers
    // the whole ripple. Until then the removed tiles may still be children of the board.
    stepSeconds(1.0);
    EXPECT_EQ(board->getOwner()->getChildrenCount(), 1u);  // only the drawn board is left
}

TEST_F(TableFlowTest, ASquareCompletingTwoRowsAndAColumnScoresThirtyNine) {
    // Rows 5 and 6 wait for columns 0-2, column 1 waits for rows 5-7, and
    // row 7 also lacks column 5.
    std::vector<std::pair<int, int>> cells;
    for (int c = 3; c < 10; ++c) {
        cells.push_back({5, c});
        cells.push_back({6, c});
        // The gap at column 5 keeps row 7 incomplete even after the square fills columns 0 to 2.
        if (c != 5) cells.push_back({7, c});
    }
    for (int r = 8; r <= 14; ++r) cells.push_back({r, 1});
    fill(cells);
    setTrayShape(0, BLOCK_SQUARE_3, 2);
    dragTo(0, 0, 5);
    // Rows 5 and 6 and column 1 make three runs, 3 * 10 = 30, and the square's nine tiles make 39.
    // Cells shared by two runs do not add or remove points.
    EXPECT_EQ(scores, std::vector<int>{39});
    EXPECT_EQ(runPoints, std::vector<int>{30});
    for (int c = 0; c < 10; ++c) {
        EXPECT_FALSE(board->existCellAt(5, c));
        EXPECT_FALSE(board->existCellAt(6, c));
    }
    for (int r = 5; r <= 14; ++r) EXPECT_FALSE(board->existCellAt(r, 1));
    // Row 7 keeps the square's outer tiles and its own six.
    EXPECT_EQ(tileCount(), 8);
    stepSeconds(1.0);
    EXPECT_EQ(int(board->getOwner()->getChildrenCount()), 1 + 8);
}

// ---- runs on boards with void cells ----

class PuzzleBoardTest : public TableFlowTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since it makes the table used here. The board pointer
        // is then replaced, so that the helpers and checks work on the new board.
        TableFlowTest::SetUp();
        table->setCurrentGameMode(GAME_MODE_PUZZLE);
        // Column 4 from row 5 to 12, cut by a void cell at row 8; row 10 is a
        // lone cell between two void neighbours at column 7.
        TableMatrix* m = TableMatrix::createFilled();
        for (int r = 5; r <= 12; ++r) (*m)[r][4] = 1;
        (*m)[8][4] = 0;
        (*m)[10][7] = 1;
        board = table->addBoard(m);
    }
};

TEST_F(PuzzleBoardTest, VoidCellsCutAColumnIntoRunsThatClearBySelf) {
    fill({{5, 4}, {6, 4}, {10, 4}});
    BlockCom* p = setTrayShape(0, BLOCK_SINGLE, 3);
    std::vector<eng::Vec2> cells;
    int rows = 0, cols = 0;
    table->checkForClearRowsAndCols(p, eng::Vec2(4, 7), cells, rows, cols);
    EXPECT_EQ(cols, 1);
    // Row 7 holds only this cell between voids: a run of its own.
    EXPECT_EQ(rows, 1);
    // The column run holds rows 5 to 7 and the row run holds only (7, 4), which gives 3 + 1 cells.
    // The tile at row 10 lies beyond the void and belongs to another run.
    EXPECT_EQ(cells.size(), 4u);
    table->placeBlockToBoard(p, eng::Vec2(4, 7));
    for (int r : {5, 6, 7}) EXPECT_FALSE(board->existCellAt(r, 4));
    EXPECT_TRUE(board->existCellAt(10, 4));
    // Two runs of 10 plus the one tile placed, 21 in all. A run earns 10 however short it is.
    EXPECT_EQ(scores, std::vector<int>{10 * 2 + 1});
}

TEST_F(PuzzleBoardTest, ALoneCellBetweenVoidsCountsAsARunOfItsColumnAndRow) {
    BlockCom* p = setTrayShape(0, BLOCK_SINGLE, 3);
    table->placeBlockToBoard(p, eng::Vec2(7, 10));
    // The same single cell is a complete column run and a complete row run, so it earns 2 * 10 and
    // is cleared as soon as it is filled.
    EXPECT_EQ(runPoints, std::vector<int>{20});
    EXPECT_FALSE(board->existCellAt(10, 7));
}

// ---- the ripple ----

TEST_F(TableFlowTest, TilesVanishLater_theFartherTheyStandFromTheLastTilePlaced) {
    fill({{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}});
    // References are held because the nodes leave the board during the ripple and their rotation
    // is read afterwards. The bar's nodes are fetched before the drop, since placing moves the
    // tiles out of the piece.
    std::vector<eng::RefPtr<eng::Node>> row;
    for (int c = 0; c < 5; ++c) row.push_back(board->getCells().at(eng::Vec2(float(c), 5))->getOwner());
    BlockCom* p = setTrayShape(0, BLOCK_BAR_5, 3);
    for (int c = 0; c < 5; ++c) row.push_back(p->getCells().at(eng::Vec2(float(c), 0))->getOwner());
    // The call returns the last tile placed as (column, row). That is the right end of the bar,
    // and the delays are measured from it.
    EXPECT_EQ(table->placeBlockToBoard(p, eng::Vec2(5, 5)), eng::Vec2(9, 5));
    // Each removal turns 270 degrees over 0.65 s after 0.015 s per cell of
    // distance from column 9.
    auto expected = [](int col, double t) {
        // Column 0 waits 0.135 s and column 9 starts at once. At 0.5 s column 9 has turned 270 *
        // 0.5 / 0.65, about 208 degrees, and column 0 about 152.
        double start = 0.015 * (9 - col);
        return 270.0 * std::clamp((t - start) / 0.65, 0.0, 1.0);
    };
    for (int frames : {1, 8, 9, 30}) {
        // The frame numbers are totals since the director started, so each pass steps only the
        // difference. The list has to stay in rising order.
        step(frames - int(eng::Director::getInstance()->getTotalFrames()));
        double t = eng::Director::getInstance()->getTotalTime();
        for (int c = 0; c < 10; ++c)
            EXPECT_NEAR(row[c]->getRotation(), expected(c, t), 1.0) << "column " << c << " at " << t;
    }
}

// ---- out of moves ----

TEST_F(TableFlowTest, ADropAfterWhichNothingFitsDimsThePiecesAndReportsAfter07Seconds) {
    fillAllButEveryThirdDiagonal();
    BlockCom* single = setTrayShape(0, BLOCK_SINGLE, 2);
    BlockCom* bar = setTrayShape(1, BLOCK_BAR_2, 3);
    BlockCom* square = setTrayShape(2, BLOCK_SQUARE_2, 4);
    // The single still fits on the free diagonals, so the table is not out of moves before the
    // drop.
    EXPECT_FALSE(table->checkOutOfMove());
    dragTo(0, 0, 6);  // (6 + 0) % 3 == 0: a free cell
    ASSERT_TRUE(single->getIsReadyToRelease());
    EXPECT_TRUE(table->checkOutOfMove());
    // The placed single is dimmed and switched off too, so the state covers the whole tray and not
    // just the pieces that cannot fit.
    for (BlockCom* p : {single, bar, square}) {
        EXPECT_EQ(p->getRenderer()->getOpacity(), 100);
        EXPECT_FALSE(p->getOwner()->getComponent<DraggableCom>()->isEnabled());
    }
    EXPECT_TRUE(layer->isScheduled(TableCom::kOutOfMoveSchedule));
    // The two waits bracket the delay: nothing at 0.65 s, one report by 0.75 s. The longer wait
    // after them shows that the schedule does not repeat.
    stepSeconds(0.65);
    EXPECT_EQ(outOfMoves, 0);
    stepSeconds(0.1);
    EXPECT_EQ(outOfMoves, 1);
    stepSeconds(2);
    EXPECT_EQ(outOfMoves, 1);
    // Touch stays off.
    input()->touchBegan(5, trayMiddle(1));
    EXPECT_EQ(table->getDraggingNode(), nullptr);
}

TEST_F(TableFlowTest, PiecesThatStillFitStayBright) {
    fillAllButEveryThirdDiagonal();
    BlockCom* a = setTrayShape(0, BLOCK_SINGLE, 2);
    BlockCom* b = setTrayShape(1, BLOCK_SINGLE, 3);
    BlockCom* c = setTrayShape(2, BLOCK_BAR_3, 4);
    dragTo(0, 0, 6);
    // The used piece is dimmed, the second single still has free cells, and the bar finds no three
    // in a row. One piece that fits is enough to keep the report from being scheduled.
    EXPECT_EQ(a->getRenderer()->getOpacity(), 100);
    EXPECT_EQ(b->getRenderer()->getOpacity(), 255);
    EXPECT_EQ(c->getRenderer()->getOpacity(), 100);
    EXPECT_FALSE(layer->isScheduled(TableCom::kOutOfMoveSchedule));
}

TEST_F(TableFlowTest, TheLastTrayPieceReportsAllPlacedInsteadOfOutOfMoves) {
    std::vector<bool> allPlaced;
    table->setOnAllBlocksInBoard([&](bool empty) { allPlaced.push_back(empty); });
    fillAllButEveryThirdDiagonal();
    setTrayShape(0, BLOCK_SINGLE, 2);
    setTrayShape(1, BLOCK_SINGLE, 2);
    setTrayShape(2, BLOCK_SINGLE, 2);
    dragTo(0, 0, 6);
    // The wait lets the used piece's node finish its slide home before the next drag starts.
    stepSeconds(0.2);
    dragTo(1, 0, 9);
    stepSeconds(0.2);
    EXPECT_TRUE(allPlaced.empty());
    dragTo(2, 1, 8);
    // The callback runs once, after the third piece. Its argument is false because the board still
    // holds tiles.
    EXPECT_EQ(allPlaced, std::vector<bool>{false});
    EXPECT_FALSE(layer->isScheduled(TableCom::kOutOfMoveSchedule));
    stepSeconds(1);
    EXPECT_EQ(outOfMoves, 0);
}

TEST_F(TableFlowTest, FitTestsOnABoardWithOneFreeCell) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c)
            if (!(r == 11 && c == 6)) cells.push_back({r, c});
    fill(cells);
    EXPECT_TRUE(table->checkBlockCanPlaceInBoard(setTrayShape(0, BLOCK_SINGLE, 2), false));
    // The flag changes the answer for the same shape and the same board: with a single free cell,
    // false finds a place and true does not.
    EXPECT_FALSE(table->checkBlockCanPlaceInBoard(setTrayShape(0, BLOCK_SINGLE, 2), true));
    // The loop relies on the shape codes from BLOCK_BAR_2 to BLOCK_SQUARE_3 being consecutive.
    for (int shape = BLOCK_BAR_2; shape <= BLOCK_SQUARE_3; ++shape)
        EXPECT_FALSE(table->checkBlockCanPlaceInBoard(setTrayShape(1, shape, 2), false)) << shape;
    EXPECT_FALSE(table->checkBlockCanPlaceInBoard(nullptr, false));
}

// With no pieces at all, both questions are answered with true. After a drop, the all-placed case
// therefore has to take priority, or using up the tray would count as a loss.
TEST_F(TableFlowTest, AnEmptyTrayIsOutOfMoves) {
    EXPECT_TRUE(table->checkOutOfMove());
    EXPECT_TRUE(table->checkAllBlocksAlreadyRelease());
}

// ---- starting over while a report or a drag is pending ----

struct Restart {
    const char* name;
    // A plain function pointer, so the lambdas in the list below cannot capture anything and get
    // the table as their argument.
    void (*fn)(TableCom*);
};

class OutOfMoveRestartTest : public TableFlowTest, public ::testing::WithParamInterface<Restart> {};

TEST_P(OutOfMoveRestartTest, ANewGameDropsThePendingOutOfMovesReport) {
    fillAllButEveryThirdDiagonal();
    setTrayShape(0, BLOCK_SINGLE, 2);
    setTrayShape(1, BLOCK_BAR_2, 3);
    setTrayShape(2, BLOCK_BAR_2, 3);
    dragTo(0, 0, 6);
    ASSERT_TRUE(layer->isScheduled(TableCom::kOutOfMoveSchedule));
    // The restart comes 0.3 s into the 0.7 s delay. The second after it runs well past the time
    // when the old report was due.
    stepSeconds(0.3);
    GetParam().fn(table);
    stepSeconds(1.0);
    EXPECT_EQ(outOfMoves, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, OutOfMoveRestartTest,
    ::testing::Values(
        Restart{"Reset", [](TableCom* t) { t->reset(); }},
        Restart{"NewTray", [](TableCom* t) { t->removeAllOldBlocks(); }},
        Restart{"NewBoard", [](TableCom* t) { t->addBoard(BoardCom::createBoardMatrixForDefaultBoard()); }}),
    [](const ::testing::TestParamInfo<Restart>& i) { return std::string(i.param.name); });

TEST_F(TableFlowTest, ClearingTheTrayDuringADragEndsTheDragSoNewPiecesCanBeTaken) {
    setTrayShape(0, BLOCK_SINGLE, 2);
    dragTo(0, 3, 8, false);
    ASSERT_NE(table->getDraggingNode(), nullptr);
    table->removeAllOldBlocks();
    EXPECT_EQ(table->getDraggingNode(), nullptr);
    // Clearing the tray ends the touch itself and reports that once, although the finger is still
    // down.
    EXPECT_EQ(touchEnded, 1);
    EXPECT_TRUE(table->getBlocks().empty());
    // The old finger lifts over the board: nothing happens.
    input()->touchEnded(1, eng::Vec2(320, 600));
    EXPECT_EQ(placements, 0);
    setTrayShape(1, BLOCK_SINGLE, 3);
    input()->touchBegan(2, trayMiddle(1));
    EXPECT_NE(table->getDraggingNode(), nullptr);
}

TEST_F(TableFlowTest, ResettingTheTableDuringADragEndsTheDrag) {
    setTrayShape(0, BLOCK_SINGLE, 2);
    dragTo(0, 3, 8, false);
    table->reset();
    EXPECT_EQ(table->getDraggingNode(), nullptr);
    // Unlike removeAllOldBlocks, reset keeps the entry in the block list but leaves it without a
    // renderer, so code that walks the list afterwards has to allow for null.
    EXPECT_EQ(table->getBlocks()[0]->getRenderer(), nullptr);
    EXPECT_EQ(touchEnded, 1);
}

}  // namespace

namespace {

class GridLinesTest : public testsupport::TableTest {};

TEST_F(GridLinesTest, TheEditorGridHasALineAlongEveryRowAndColumnEdge) {
    size_t before = layer->getChildrenCount();
    table->drawLines();
    // drawLines adds to a layer that already has children, so only those from the old count
    // onwards are lines.
    std::vector<eng::Node*> lines(layer->getChildren().begin() + before, layer->getChildren().end());
    // Nineteen rows have 20 edges and ten columns have 11. The row lines come first, so index 20
    // is the first column line.
    ASSERT_EQ(lines.size(), 20u + 11u);
    // Row 0's lower edge runs across the table at the bottom of table space.
    EXPECT_EQ(lines[0]->getPosition(), table->calculateNodePosition(0, 0) - eng::Vec2(28 + 3, 28 + 3));
    // The extra 6 lets a line cover the corner at both ends, so row and column lines meet without
    // a notch.
    EXPECT_EQ(lines[0]->getContentSize(), eng::Size(560 + 6, 6));
    EXPECT_EQ(lines[6]->getDisplayedColor(), eng::Color3B(255, 255, 255));
    EXPECT_NE(lines[5]->getDisplayedColor(), eng::Color3B(255, 255, 255));
    EXPECT_EQ(lines[20]->getContentSize(), eng::Size(6, 19 * 56 + 6));
}

}  // namespace

namespace {

class TableLifetimeTest : public testsupport::TableTest {};

TEST_F(TableLifetimeTest, ATrayRebuiltFromThePlacementCallbackEndsTheTouchOnce) {
    setTrayShape(0, BLOCK_SINGLE, 2);
    // The callback empties the tray while the table is still handling the drop. The touch end must
    // be reported once, whether by the clearing or by the drop.
    table->setOnPlaceBlockInBoard([this](TableCom* t) {
        ++placements;
        t->removeAllOldBlocks();
    });
    dragTo(0, 4, 9);
    EXPECT_EQ(placements, 1);
    EXPECT_EQ(touchEnded, 1);
    EXPECT_TRUE(board->existCellAt(9, 4));
    EXPECT_TRUE(table->getBlocks().empty());
}

TEST_F(TableLifetimeTest, PiecesThatOutliveTheirTableIgnoreTouches) {
    setTrayShape(0, BLOCK_SINGLE, 2);
    // This reference keeps the piece's node alive after the table has gone.
    eng::RefPtr<eng::Node> piece = table->getBlocks()[0]->getOwner();
    layer->removeComponent(table);
    // The fixture's pointer is cleared because the removed component may no longer exist. The
    // touches below then reach a piece without a table, and its touch callback must not run.
    table = nullptr;
    input()->touchBegan(1, trayMiddle(0));
    input()->touchEnded(1, trayMiddle(0));
    EXPECT_EQ(touched, 0);
}

}  // namespace
