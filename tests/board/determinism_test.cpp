// A seeded run of 200 classic moves by a small scripted player, played with
// injected touches, must always end on the same board and score: any change
// to the rules or to the order of random draws shows up here.
#include <cstdint>

#include "board/test_support.h"

namespace {

class DeterminismTest : public testsupport::TableTest {
protected:
    // The classic tray rule: per slot a shape in [2, 10], then a colour in
    // [2, 8], then random turns.
    void newTray() {
        for (int slot = 0; slot < 3; ++slot) {
            int shape = eng::randomInt(2, 10);
            int color = eng::randomInt(2, 8);
            setTray(slot, BlockCom::createTableMatrixForBlock(shape, color, 0, 0, -1));
        }
        table->setEnableTouchEventBlocks(true);
    }
    void newGame() {
        board = table->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
        ++games;
        newTray();
    }
    // The first free slot whose piece fits, at the lowest, then leftmost
    // offset. False when nothing fits.
    bool chooseMove(int& slot, int& col, int& row) {
        for (slot = 0; slot < 3; ++slot) {
            BlockCom* p = table->getBlocks()[slot];
            if (p->getIsReadyToRelease()) continue;
            for (row = -5; row <= 18; ++row)
                for (col = -9; col <= 9; ++col)
                    if (table->checkDropBlockAvailable(p, row, col)) return true;
        }
        return false;
    }
    static uint64_t fnv1a(const std::string& s, uint64_t h = 1469598103934665603ull) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h;
    }

    int games = 0;
};

TEST_F(DeterminismTest, TwoHundredSeededMovesEndOnAFixedBoardAndScore) {
    eng::setRandomSeed(20240611);
    newGame();
    int moves = 0;
    while (moves < 200) {
        int slot, col, row;
        if (!chooseMove(slot, col, row)) {
            newGame();
            continue;
        }
        dragTo(slot, col, row);
        ++moves;
        step(20);
        ASSERT_TRUE(table->getBlocks()[slot]->getIsReadyToRelease()) << "move " << moves;
        if (table->checkAllBlocksAlreadyRelease()) newTray();
    }
    stepSeconds(1.0);
    int score = 0;
    for (int s : scores) score += s;
    std::string boardText = TableMatrix::toMatrixString(board->getTableMatrix());
    uint64_t hash = fnv1a(boardText + "|" + std::to_string(score) + "|" + std::to_string(games));
    EXPECT_EQ(int(scores.size()), 200);
    EXPECT_EQ(testsupport::countPlays("sound/tile_place2.mp3"), 200);
    EXPECT_EQ(score, 1344);
    EXPECT_EQ(games, 6);
    EXPECT_EQ(hash, 10013644382571086163ull) << boardText;
}

}  // namespace
