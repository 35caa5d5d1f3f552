// The classic game on the real board layer, played with injected touches: new
// and resumed games, the score reports and the saved board and tray after each
// move, new trays, out of moves and the loss, the finish flag, online matches
// that store nothing, and damaged saved pieces.
#include <algorithm>

#include "board_layer_fixture.h"

using namespace boardlayer;

namespace {

// The classic tray draws per slot: a shape in [2, 10], then a colour in
// [2, 8], then the turns. A clearing move first draws which of the piece's
// cleared cells the score report points at (0 to clearedOwnCells - 1); the
// layer's first tray first makes its three slots, each drawing its turns.
std::vector<std::string> expectedTray(uint32_t seed, int clearedOwnCells = 0, bool firstTray = false) {
    eng::setRandomSeed(seed);
    if (clearedOwnCells > 0) eng::randomInt(0, clearedOwnCells - 1);
    for (int i = 0; firstTray && i < 3; ++i) eng::randomInt(0, 3);
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i) {
        int kind = eng::randomInt(2, 10);
        int color = eng::randomInt(2, 8);
        TableMatrix* m = BlockCom::createTableMatrixForBlock(kind, color, 0, 0, -1);
        out.push_back(TableMatrix::toMatrixString(m));
        delete m;
    }
    return out;
}

class ClassicLayer : public BoardLayerTest {
protected:
    std::vector<std::string> trayStrings() const {
        std::vector<std::string> out;
        for (BlockCom* p : table()->getBlocks())
            out.push_back(TableMatrix::toMatrixString(p->getTableMatrix()));
        return out;
    }
    // The saved board, read back as the next start reads it.
    TableMatrix savedBoard() const {
        TableMatrix* m = TableMatrix::getTableMatrixFromUserDefault("key_board_game");
        TableMatrix out = m ? *m : TableMatrix();
        delete m;
        return out;
    }
    // The saved board equals the board on screen, and the tray slots hold
    // their pieces (the empty text for used ones).
    void expectSavedAsShown() const {
        EXPECT_EQ(stored("key_board_game"), TableMatrix::toMatrixString(board()->getTableMatrix()));
        for (BlockCom* p : table()->getBlocks())
            EXPECT_EQ(stored(blockKey(p->getId())),
                      p->getIsReadyToRelease() ? "" : TableMatrix::toMatrixString(p->getTableMatrix()))
                << "slot " << p->getId();
    }
    bool touchable(int slot) const {
        return piece(slot)->getOwner()->getComponent<DraggableCom>()->isEnabled();
    }
};

}  // namespace

TEST_F(ClassicLayer, AFirstGameShowsTheDefaultBoardAndARandomTraySlidingInAndSavesBoth) {
    for (bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumed start without a saved game" : "new game");
        UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "57");
        std::vector<std::string> expected = expectedTray(99, 0, table()->getBlocks().empty());
        eng::setRandomSeed(99);
        layer_->reloadClassicGame(resume);

        TableMatrix* fresh = BoardCom::createBoardMatrixForDefaultBoard();
        EXPECT_EQ(TableMatrix::toMatrixString(board()->getTableMatrix()), TableMatrix::toMatrixString(fresh));
        delete fresh;
        ASSERT_EQ(table()->getBlocks().size(), 3u);
        EXPECT_EQ(trayStrings(), expected);
        const float middles[] = {320 - 190.f, 320.f, 320 + 190.f};
        for (int i = 0; i < 3; ++i) {
            BlockCom* p = piece(i);
            EXPECT_EQ(p->getId(), i);
            EXPECT_FALSE(p->getIsReadyToRelease());
            EXPECT_FLOAT_EQ(p->getRenderer()->getScale(), 0.5f);
            eng::Vec2 middle = p->getStartPosOwner() + p->getRenderer()->getPosition();
            EXPECT_FLOAT_EQ(middle.x, middles[i]);
            EXPECT_FLOAT_EQ(middle.y, 200.f);
            // One screen to the right, sliding home in 1 s.
            EXPECT_FLOAT_EQ(p->getOwner()->getPosition().x, p->getStartPosOwner().x + 640);
        }
        expectSavedAsShown();
        EXPECT_FALSE(finishedFlag());
        // A new game starts its stored score at 0; a resume leaves it to the scene.
        EXPECT_EQ(stored("key_current_score"), resume ? "57" : "0");
        stepSeconds(1.05);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(piece(i)->getOwner()->getPosition(), piece(i)->getStartPosOwner());
        EXPECT_EQ(losses, 0);
    }
}

TEST_F(ClassicLayer, EachMoveReportsItsScoreAndSavesTheClearedBoardAndTheTray) {
    saveGame(boardWith(join(join(rowExcept(5, {8, 9}), rowExcept(10, {9})),
                            join(rowExcept(12, {0, 1}), rowExcept(13, {0, 1})))),
             {shape(BLOCK_BAR_2, 5), shape(BLOCK_SINGLE, 7), shape(BLOCK_SQUARE_2, 6)});
    layer_->reloadClassicGame(true);
    stepSeconds(1.05);
    ASSERT_EQ(cell(5, 0), 4);
    expectSavedAsShown();
    const std::string before = stored("key_board_game");

    // A drop onto a filled cell goes back with the return sound; nothing changes.
    eng::AudioEngine::clearRecord();
    drop(2, 0, 5);
    step(20);
    EXPECT_TRUE(scores.empty());
    EXPECT_EQ(testsupport::countPlays("sound/tile_wind.mp3"), 1);
    EXPECT_EQ(stored("key_board_game"), before);

    struct Move {
        int slot, col, row;
        ScoreReport score;
        std::vector<int> clearedRows;
    };
    const Move moves[] = {
        {0, 8, 5, {10, 2}, {5}},
        {1, 9, 10, {10, 1}, {10}},
        {2, 0, 12, {20, 4}, {12, 13}},
    };
    // The last move clears the four cells of its square.
    std::vector<std::string> newTray = expectedTray(4242, 4);
    for (const Move& m : moves) {
        SCOPED_TRACE("slot " + std::to_string(m.slot));
        scores.clear();
        if (m.slot == 2) eng::setRandomSeed(4242);
        drop(m.slot, m.col, m.row);
        ASSERT_EQ(scores, reports({m.score}));
        // The saved board is the board after the clear.
        TableMatrix saved = savedBoard();
        ASSERT_EQ(saved.size(), 19u);
        for (int r : m.clearedRows)
            for (int c = 0; c < 10; ++c) EXPECT_EQ(saved[r][c], 1) << "row " << r << " column " << c;
        expectSavedAsShown();
        step(40);
    }
    // The last piece brought a new tray, and the save holds it.
    EXPECT_EQ(trayStrings(), newTray);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(piece(i)->getIsReadyToRelease());
        EXPECT_EQ(stored(blockKey(i)), newTray[size_t(i)]);
    }
    EXPECT_EQ(stored("key_board_game"), TableMatrix::toMatrixString(board()->getTableMatrix()));
    EXPECT_EQ(losses, 0);
    EXPECT_FALSE(finishedFlag());
}

TEST_F(ClassicLayer, AResumedTrayKeepsItsUsedSlotUntilTheOtherTwoArePlaced) {
    saveGame(boardWith({}), {shape(BLOCK_SINGLE, 2), nullptr, shape(BLOCK_BAR_3, 8, 1)});
    layer_->reloadClassicGame(true);
    stepSeconds(1.05);
    EXPECT_FALSE(piece(0)->getIsReadyToRelease());
    EXPECT_TRUE(piece(1)->getIsReadyToRelease());
    EXPECT_EQ(piece(1)->getNumberAvailableCell(), 0);
    EXPECT_FALSE(piece(2)->getIsReadyToRelease());
    EXPECT_EQ(stored(blockKey(1)), "");

    drop(0, 0, 5);
    step(20);
    EXPECT_EQ(stored(blockKey(0)), "");
    EXPECT_NE(stored(blockKey(2)), "");
    drop(2, 5, 7);
    step(20);
    EXPECT_EQ(scores.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(piece(i)->getIsReadyToRelease()) << i;
        EXPECT_NE(stored(blockKey(i)), "") << i;
    }
    EXPECT_EQ(cell(5, 0), 3);
    EXPECT_EQ(cell(7, 5), 9);
}

TEST_F(ClassicLayer, APlacementThatLeavesNoFittingPieceSetsTheFlagAndLosesAfterTheDelay) {
    // Two holes that touch no full run, a single that fills one of them, and
    // two big squares that fit nowhere.
    saveGame(boardWith(allExcept({{5, 0}, {5, 1}, {6, 0}})),
             {shape(BLOCK_SQUARE_3, 2), shape(BLOCK_SINGLE, 3), shape(BLOCK_SQUARE_3, 4)});
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "321");
    layer_->reloadClassicGame(true);
    stepSeconds(1.05);
    EXPECT_FALSE(finishedFlag());
    EXPECT_EQ(piece(0)->getRenderer()->getOpacity(), 100);
    EXPECT_EQ(piece(1)->getRenderer()->getOpacity(), 255);

    drop(1, 0, 5);
    ASSERT_EQ(scores, reports({{0, 1}}));
    EXPECT_TRUE(finishedFlag());
    EXPECT_EQ(cell(5, 0), 4);
    EXPECT_EQ(savedBoard()[5][0], 4);
    EXPECT_FALSE(touchable(0));
    EXPECT_FALSE(touchable(2));
    stepSeconds(0.65);
    EXPECT_EQ(losses, 0);
    stepSeconds(0.1);
    EXPECT_EQ(losses, 1);
    stepSeconds(2);
    EXPECT_EQ(losses, 1);

    // The ended game is not resumed: a fresh board, the stored score back to 0.
    layer_->reloadClassicGame(true);
    EXPECT_EQ(cell(5, 0), 1);
    EXPECT_EQ(cell(9, 4), 1);
    EXPECT_EQ(stored("key_current_score"), "0");
    EXPECT_FALSE(finishedFlag());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(piece(i)->getIsReadyToRelease());
    stepSeconds(2);
    EXPECT_EQ(losses, 1);
}

TEST_F(ClassicLayer, AResumedTrayThatFitsNowhereEndsTheGameWhenItHasArrived) {
    saveGame(boardWith(allExcept({{5, 0}, {9, 9}})),
             {shape(BLOCK_SQUARE_2, 2), shape(BLOCK_BAR_2, 3), shape(BLOCK_SQUARE_3, 4)});
    layer_->reloadClassicGame(true);
    // The saved game has ended: the next start must not resume it.
    EXPECT_TRUE(finishedFlag());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(piece(i)->getRenderer()->getOpacity(), 100) << i;
        EXPECT_FALSE(touchable(i)) << i;
    }
    stepSeconds(0.95);
    EXPECT_EQ(losses, 0);
    stepSeconds(0.1);
    EXPECT_EQ(losses, 1);

    layer_->reloadClassicGame(true);
    EXPECT_EQ(cell(5, 1), 1);
    stepSeconds(2);
    EXPECT_EQ(losses, 1);
}

TEST_F(ClassicLayer, ALossPendingFromTheLastGameNeverReachesTheNextOne) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> filled;
        bool placeFirst;
    };
    const Case cases[] = {
        {"out of moves after a placement", allExcept({{5, 0}, {5, 1}, {6, 0}}), true},
        {"a tray that fits nowhere, still sliding in", allExcept({{5, 0}, {9, 9}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        losses = 0;
        saveGame(boardWith(c.filled),
                 {shape(BLOCK_SQUARE_3, 2), shape(c.placeFirst ? BLOCK_SINGLE : BLOCK_BAR_2, 3),
                  shape(BLOCK_SQUARE_3, 4)});
        layer_->reloadClassicGame(true);
        if (c.placeFirst) {
            stepSeconds(1.05);
            drop(1, 0, 5);
        }
        stepSeconds(0.3);
        // Replay.
        layer_->reloadClassicGame(false);
        stepSeconds(3);
        EXPECT_EQ(losses, 0);
        EXPECT_FALSE(finishedFlag());
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(touchable(i)) << i;
    }
}

TEST_F(ClassicLayer, AnOnlineMatchStoresNeitherBoardTrayScoreNorFlag) {
    GameManager::getInstance()->setIsMultiPlayerGame(true);
    const char* keys[] = {"key_board_game",    "key_board_block_0", "key_board_block_1",
                          "key_board_block_2", "key_current_score", "key_finish_classic_game"};
    for (const char* k : keys) UserDefaultEnc::getInstance()->setStringForKey(k, "untouched");
    layer_->reloadClassicGame(false);
    stepSeconds(1.05);
    for (int moves = 0; moves < 4; ++moves) {
        int slot, col, row;
        ASSERT_TRUE(findMove(table(), slot, col, row));
        drop(slot, col, row);
        step(40);
    }
    EXPECT_EQ(scores.size(), 4u);
    for (const char* k : keys) EXPECT_EQ(stored(k), "untouched") << k;
}

TEST_F(ClassicLayer, PieceCellsThatNameNoColourNeverReachTheBoard) {
    // A bar whose left cell holds 15 and a single holding -2 only.
    TableMatrix* damagedBar = shape(BLOCK_BAR_2, 3);
    (*damagedBar)[0][0] = 15;
    TableMatrix* damagedSingle = shape(BLOCK_SINGLE, 3);
    (*damagedSingle)[0][0] = -2;
    saveGame(boardWith({}), {damagedBar, damagedSingle, shape(BLOCK_SINGLE, 5)});
    layer_->reloadClassicGame(true);
    stepSeconds(1.05);
    EXPECT_EQ(piece(0)->getNumberAvailableCell(), 1);
    EXPECT_TRUE(piece(1)->getIsReadyToRelease());
    drop(0, 0, 5);
    step(20);
    ASSERT_EQ(scores, reports({{0, 1}}));
    EXPECT_EQ(cell(5, 0), 1);
    EXPECT_EQ(cell(5, 1), 4);

    // The next start of the application reads the saved game back.
    ASSERT_TRUE(UserDefaultEnc::getInstance()->storingAllStringMap());
    eng::UserDefault::resetForTests();
    UserDefaultEnc::resetForTests();
    makeLayer();
    layer_->reloadClassicGame(true);
    EXPECT_EQ(cell(5, 0), 1) << "the cell must stay playable";
    EXPECT_EQ(cell(5, 1), 4);
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c) EXPECT_NE(cell(r, c), 0) << r << "," << c;

    // A tray whose every piece is damaged is drawn anew.
    std::vector<TableMatrix*> broken;
    for (int i = 0; i < 3; ++i) {
        broken.push_back(shape(BLOCK_SINGLE, 2));
        (*broken.back())[0][0] = 12;
    }
    saveGame(boardWith({}), broken);
    layer_->reloadClassicGame(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(piece(i)->getIsReadyToRelease()) << i;
        EXPECT_GT(piece(i)->getNumberAvailableCell(), 0) << i;
        EXPECT_NE(stored(blockKey(i)), "") << i;
    }
}

TEST_F(ClassicLayer, TheDraggedPieceFliesBackWhenTheDragIsCancelled) {
    layer_->reloadClassicGame(false);
    stepSeconds(1.05);
    BlockCom* p = piece(1);
    input()->touchBegan(1, grabPoint(table(), p));
    step(12);
    ASSERT_EQ(table()->getDraggingNode(), p->getOwner());
    layer_->cancelTouchDraggingBlock();
    EXPECT_EQ(table()->getDraggingNode(), nullptr);
    step(12);
    EXPECT_EQ(p->getOwner()->getPosition(), p->getStartPosOwner());
    EXPECT_FALSE(p->getIsReadyToRelease());
    EXPECT_TRUE(scores.empty());
}
