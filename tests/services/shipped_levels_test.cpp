// The shipped puzzle packages: read through the level store from the source
// asset folder, and every level played piece by piece at its hint place with
// the table's rules (fit on free playable cells, then clear every full run of
// the rows and columns the piece covers). Each level must end on an empty board.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/platform/file_utils.h"
#include "services/PuzzleStoringManager.h"

namespace {

struct Box {
    int bot = 0, top = 0, left = 0, right = 0;
};

// The bounding box of the non-zero cells, found in row order like the grid component.
Box boundingBox(const TableMatrix& m) {
    Box b;
    bool any = false;
    for (int r = 0; r < static_cast<int>(m.size()); ++r)
        for (int c = 0; c < static_cast<int>(m[r].size()); ++c) {
            if (!m[r][c]) continue;
            if (!any) {
                b = {r, r, c, c};
                any = true;
            }
            if (c < b.left) b.left = c;
            if (c > b.right) b.right = c;
            if (r > b.top) b.top = r;
        }
    return b;
}

bool hasTile(const TableMatrix& board, int r, int c) {
    return board[r][c] >= 2;
}

class Table {
public:
    explicit Table(const TableMatrix& board) : board_(board), box_(boundingBox(board)) {}

    bool fits(const TableMatrix& piece, int row, int col) const {
        for (int r = 0; r < 19; ++r)
            for (int c = 0; c < 10; ++c) {
                if (!piece[r][c]) continue;
                int br = r + row, bc = c + col;
                if (br < 0 || br >= 19 || bc < 0 || bc >= 10) return false;
                if (board_[br][bc] == 0 || hasTile(board_, br, bc)) return false;
            }
        return true;
    }

    // Places the piece and clears every full run its rows and columns hold.
    void place(const TableMatrix& piece, int row, int col) {
        std::vector<std::pair<int, int>> covered;
        for (int r = 0; r < 19; ++r)
            for (int c = 0; c < 10; ++c)
                if (piece[r][c]) {
                    board_[r + row][c + col] = static_cast<int16_t>(piece[r][c] + 1);
                    covered.push_back({r + row, c + col});
                }
        std::vector<std::pair<int, int>> cleared;
        std::set<int> rows, cols;
        for (auto [br, bc] : covered) {
            if (cols.insert(bc).second) scan(true, bc, cleared);
            if (rows.insert(br).second) scan(false, br, cleared);
        }
        for (auto [r, c] : cleared) board_[r][c] = 1;
    }

    bool empty() const {
        for (const auto& row : board_)
            for (int16_t v : row)
                if (v >= 2) return false;
        return true;
    }

private:
    void scan(bool column, int fixed, std::vector<std::pair<int, int>>& out) const {
        int from = column ? box_.bot : box_.left, to = column ? box_.top : box_.right;
        std::vector<std::pair<int, int>> run;
        bool full = true;
        auto flush = [&] {
            if (!run.empty() && full) out.insert(out.end(), run.begin(), run.end());
            run.clear();
            full = true;
        };
        for (int i = from; i <= to; ++i) {
            int r = column ? i : fixed, c = column ? fixed : i;
            if (board_[r][c] == 0) {
                flush();
                continue;
            }
            run.push_back({r, c});
            full = full && hasTile(board_, r, c);
        }
        flush();
    }

    TableMatrix board_;
    Box box_;
};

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
        EXPECT_EQ(store->getTotalLevelsOfPackage(p), static_cast<int>(package->levels.size()));
        int gifts = 0;
        for (const auto& [l, level] : package->levels) gifts += level->isRewardGift;
        EXPECT_GT(gifts, 0) << "package " << p;
    }
}

TEST_F(ShippedLevels, EveryLevelIsClearedByPlayingEachPieceAtItsHint) {
    auto* store = PuzzleStoringManager::getInstance();
    int played = 0;
    for (int p = 0; p < store->getTotalPackages(); ++p) {
        SPackage* package = store->loadPackage(p, false);
        ASSERT_NE(package, nullptr);
        for (const auto& [l, level] : package->levels) {
            SCOPED_TRACE("package " + std::to_string(p) + " level " + std::to_string(l));
            ASSERT_FALSE(level->blocks.empty());
            Table table(level->boardMatrix);
            EXPECT_FALSE(table.empty()) << "a level starts with tiles on the board";
            std::set<std::pair<int, int>> trayCells;
            for (const auto& block : level->blocks) {
                float hx = block->hintAddtionCoordinateX, hy = block->hintAddtionCoordinateY;
                ASSERT_EQ(hx, std::round(hx));
                ASSERT_EQ(hy, std::round(hy));
                // Pieces rest in the tray rows below the board, without overlapping.
                for (int r = 0; r < 19; ++r)
                    for (int c = 0; c < 10; ++c) {
                        int16_t v = block->matrix[r][c];
                        if (!v) continue;
                        EXPECT_LT(r, 5);
                        EXPECT_GE(v, 2);
                        EXPECT_LE(v, 8);
                        EXPECT_TRUE(trayCells.insert({r, c}).second);
                    }
                int row = static_cast<int>(hy), col = static_cast<int>(hx);
                ASSERT_TRUE(table.fits(block->matrix, row, col)) << "piece " << block->id;
                table.place(block->matrix, row, col);
            }
            EXPECT_TRUE(table.empty());
            ++played;
        }
    }
    EXPECT_GE(played, 30);
}

// ---- the same check on the game's own play table ----

#include "board/test_support.h"

namespace {

class ShippedLevelsOnTheTable : public testsupport::EngineTest {
protected:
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
            std::vector<BlockCom*> pieces;
            for (const auto& block : level->blocks) {
                BlockCom* piece = table->addBlock(new TableMatrix(block->matrix));
                piece->reloadBlocksUIAndCalculateBlockScore();
                piece->setId(block->id);
                piece->setHintAddtion(
                    eng::Vec2(block->hintAddtionCoordinateX, block->hintAddtionCoordinateY));
                pieces.push_back(piece);
            }
            EXPECT_FALSE(board->isVoidBoard());
            for (BlockCom* piece : pieces) {
                int col = static_cast<int>(piece->getHintAddtion().x),
                    row = static_cast<int>(piece->getHintAddtion().y);
                ASSERT_TRUE(table->checkDropBlockAvailable(piece, row, col));
                table->placeBlockToBoard(piece, eng::Vec2(static_cast<float>(col), static_cast<float>(row)));
                piece->setIsReadyToRelease(true);
            }
            EXPECT_TRUE(board->isVoidBoard());
            EXPECT_TRUE(table->checkAllBlocksAlreadyRelease());
            node->removeFromParent();
        }
    }
}
