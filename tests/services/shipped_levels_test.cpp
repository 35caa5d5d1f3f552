// The shipped puzzle packages: read through the level store from the source
// asset folder, and every level played piece by piece at its hint place on the
// game's own play table. Each level must end on an empty board.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "board/test_support.h"
#include "engine/platform/file_utils.h"
#include "services/PuzzleStoringManager.h"

namespace {

// Checks the puzzle data against the code that loads and plays it. The first fixture needs only
// the file layer and the level store, and counts packages, levels and gifts; the second adds the
// engine set-up, so that a play table can be built and every level replayed. Both point the asset
// root at the source tree and reset the store singleton before and after each test, so a test does
// not depend on levels another one loaded.
class ShippedLevels : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->resetForTests();
        eng::FileUtils::getInstance()->setAssetRoot(std::string(TARVOLIN_TEST_SOURCE_DIR) + "/../assets");
        PuzzleStoringManager::resetForTests();
    }
    void TearDown() override {
        PuzzleStoringManager::resetForTests();
        eng::FileUtils::getInstance()->resetForTests();
    }
};

}  // namespace

TEST_F(ShippedLevels, ThereAreAtLeastThreePackagesOfTenLevelsWithGifts) {
    auto* store = PuzzleStoringManager::getInstance();
    ASSERT_GE(store->getTotalPackages(), 3);
    for (int p = 0; p < store->getTotalPackages(); ++p) {
        SPackage* package = store->loadPackage(p, false);
        ASSERT_NE(package, nullptr) << "package " << p;
        EXPECT_FALSE(package->name.empty());
        EXPECT_GE(package->levels.size(), 10u);
        // The store's own count must agree with the loaded levels, since the play test below takes
        // its loop bound from that count.
        EXPECT_EQ(store->getTotalLevelsOfPackage(p), static_cast<int>(package->levels.size()));
        int gifts = 0;
        for (const auto& [l, level] : package->levels) gifts += level->isRewardGift;
        EXPECT_GT(gifts, 0) << "package " << p;
    }
}

// ---- every level played on the game's own play table ----


namespace {

class ShippedLevelsOnTheTable : public testsupport::EngineTest {
protected:
    // The base fixture goes up first and comes down last, so the asset root set here is the one
    // that holds.
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils::getInstance()->setAssetRoot(std::string(TARVOLIN_TEST_SOURCE_DIR) + "/../assets");
        PuzzleStoringManager::resetForTests();
    }
    void TearDown() override {
        PuzzleStoringManager::resetForTests();
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(ShippedLevelsOnTheTable, EveryLevelPlayedAlongItsHintsEndsOnAnEmptyBoard) {
    auto* store = PuzzleStoringManager::getInstance();
    ASSERT_GE(store->getTotalPackages(), 3);
    int played = 0;
    for (int p = 0; p < store->getTotalPackages(); ++p) {
        for (int l = 0; l < store->getTotalLevelsOfPackage(p); ++l) {
            SCOPED_TRACE("package " + std::to_string(p) + " level " + std::to_string(l));
            SLevel* level = store->loadLevel(p, l);
            ASSERT_NE(level, nullptr);
            // Laid out as the automatic level check lays it out.
            auto node = eng::Node::create();
            layer->addChild(node);
            auto table = TableCom::create(TableMatrix::createFilled());
            node->addComponent(table);
            table->setCurrentGameMode(GAME_MODE_PUZZLE);
            BoardCom* board = table->addBoard(new TableMatrix(level->boardMatrix));
            ASSERT_FALSE(level->blocks.empty());
            // The scan goes from row 18 down to 0 and each hit overwrites the last, so it ends on
            // the lowest row with a tile: tiles in rows 9 to 18 give 9. A board with no tile
            // leaves 19.
            int boardBottom = 19;
            for (int r = 18; r >= 0; --r)
                for (int c = 0; c < 10; ++c)
                    if (level->boardMatrix[r][c]) boardBottom = r;
            std::vector<BlockCom*> pieces;
            for (const auto& block : level->blocks) {
                float hx = block->hintAddtionCoordinateX, hy = block->hintAddtionCoordinateY;
                // Hints are floats but are cut to int when played; 2.5 would be tried at 2 without
                // notice.
                ASSERT_EQ(hx, std::round(hx));
                ASSERT_EQ(hy, std::round(hy));
                // Pieces rest in the rows below the board (where they show
                // in the tray is checked with the HUD, in the gameplay tests).
                for (int r = 0; r < 19; ++r)
                    for (int c = 0; c < 10; ++c) {
                        int16_t v = block->matrix[r][c];
                        if (!v) continue;
                        EXPECT_LT(r, boardBottom);
                        EXPECT_GE(v, 2);
                        EXPECT_LE(v, 8);
                    }
                BlockCom* piece = table->addBlock(new TableMatrix(block->matrix));
                piece->reloadBlocksUIAndCalculateBlockScore();
                piece->setId(block->id);
                piece->setHintAddtion(
                    eng::Vec2(block->hintAddtionCoordinateX, block->hintAddtionCoordinateY));
                pieces.push_back(piece);
            }
            EXPECT_FALSE(board->isVoidBoard()) << "a level starts with tiles on the board";
            for (BlockCom* piece : pieces) {
                // x is the column and y the row. checkDropBlockAvailable takes the row first,
                // placeBlockToBoard a Vec2 with the column first.
                int col = static_cast<int>(piece->getHintAddtion().x),
                    row = static_cast<int>(piece->getHintAddtion().y);
                // Asked on the board as the earlier pieces left it, so the hints must fit when
                // played in the order of level->blocks.
                ASSERT_TRUE(table->checkDropBlockAvailable(piece, row, col));
                table->placeBlockToBoard(piece, eng::Vec2(static_cast<float>(col), static_cast<float>(row)));
                piece->setIsReadyToRelease(true);
            }
            EXPECT_TRUE(board->isVoidBoard());
            EXPECT_TRUE(table->checkAllBlocksAlreadyRelease());
            node->removeFromParent();
            ++played;
        }
    }
    // Three packages of ten levels make 30. Without this floor, loops that found no levels would
    // pass with nothing checked.
    EXPECT_GE(played, 30);
}
