// Puzzle levels on the real board layer, played with injected touches: levels
// from the level store (small ones written for the test, and every shipped
// level), the win on an empty board, the losses, hints in the level's order
// and the hint price.
#include <filesystem>

#include "board_layer_fixture.h"
#include "services/PuzzleStoringManager.h"

using namespace boardlayer;

namespace {

// A piece of single tiles at (row, column) cells of table space.
std::unique_ptr<SBlock> pieceAt(int id, std::vector<std::pair<int, int>> cells, int color, int hintCol,
                                int hintRow) {
    auto b = std::make_unique<SBlock>();
    b->id = id;
    b->matrix = TableMatrix(19, std::vector<int16_t>(10, 0));
    for (auto [r, c] : cells) b->matrix[r][c] = int16_t(color);
    b->hintAddtionCoordinateX = float(hintCol);
    b->hintAddtionCoordinateY = float(hintRow);
    return b;
}

std::unique_ptr<SLevel> level(int id, std::vector<std::pair<int, int>> filled,
                              std::vector<std::unique_ptr<SBlock>> pieces) {
    auto l = std::make_unique<SLevel>();
    l->id = id;
    std::unique_ptr<TableMatrix> board(boardWith(filled));
    l->boardMatrix = *board;
    l->blocks = std::move(pieces);
    return l;
}

template <class... P>
std::vector<std::unique_ptr<SBlock>> pieces(P... p) {
    std::vector<std::unique_ptr<SBlock>> out;
    (out.push_back(std::move(p)), ...);
    return out;
}

class PuzzleLayer : public BoardLayerTest {
protected:
    void SetUp() override {
        BoardLayerTest::SetUp();
        PuzzleStoringManager::resetForTests();
        GameManager::getInstance()->setCurrentGameMode(GAME_MODE_PUZZLE);
    }
    void TearDown() override {
        PuzzleStoringManager::resetForTests();
        BoardLayerTest::TearDown();
    }

    // One package of small levels, written where the level store finds it.
    void writeLevels() {
        SPackage package;
        // Two singles close row 5.
        package.levels[0] = level(0, rowExcept(5, {8, 9}),
                                  pieces(pieceAt(0, {{1, 2}}, 3, 6, 4), pieceAt(1, {{1, 6}}, 5, 3, 4)));
        // A single that leaves two holes no big square fits.
        package.levels[1] =
            level(1, allExcept({{5, 0}, {5, 1}, {6, 0}}),
                  pieces(pieceAt(0, {{1, 1}}, 3, -1, 4),
                         pieceAt(1, {{0, 4}, {0, 5}, {0, 6}, {1, 4}, {1, 5}, {1, 6}, {2, 4}, {2, 5}, {2, 6}},
                                 4, 0, 0)));
        // Three singles, their ids not their places.
        package.levels[2] = level(2, rowExcept(5, {7, 8, 9}),
                                  pieces(pieceAt(7, {{1, 0}}, 2, 7, 4), pieceAt(8, {{1, 2}}, 3, 6, 4),
                                         pieceAt(9, {{1, 4}}, 4, 5, 4)));
        // A bar whose left cell is damaged (15): only its right tile is the piece.
        auto bar = pieceAt(0, {{1, 0}, {1, 1}}, 3, 8, 4);
        bar->matrix[1][0] = 15;
        package.levels[3] = level(3, rowExcept(5, {9}), pieces(std::move(bar)));
        // No pieces at all.
        package.levels[4] = level(4, {{7, 7}}, pieces());
        auto* files = eng::FileUtils::getInstance();
        files->createDirectory(writableDir + "lvs");
        ASSERT_TRUE(files->writeValueMapToFile(PuzzleStoringManager::packageToValueMap(package),
                                               writableDir + "lvs/tarvolin.puzzle.pac0.plist"));
        ASSERT_TRUE(files->writeValueVectorToFile(eng::ValueVector{eng::Value(int(package.levels.size()))},
                                                  writableDir + "lvs/tarvolin.puzzle.info.plist"));
        PuzzleStoringManager::resetForTests();
    }

    void play(int package, int lvl) {
        GameManager::getInstance()->setCurrentPackage(package);
        GameManager::getInstance()->setCurrentLevel(lvl);
        layer_->reloadPuzzleGame(package, lvl);
    }
    void dropAtHint(BlockCom* p) { drop(p, int(p->getHintAddtion().x), int(p->getHintAddtion().y)); }
    bool hintShown(int i) const {
        eng::Node* h = piece(i)->getHintNode();
        return h && h->isVisible();
    }
};

}  // namespace

TEST_F(PuzzleLayer, ALevelIsLaidOutFromTheStoreAndWonWhenTheLastPieceEmptiesTheBoard) {
    writeLevels();
    struct Case {
        int level;
        int pieces;
        std::vector<ScoreReport> reports;
    };
    const Case cases[] = {
        {0, 2, {{0, 1}, {10, 1}}},
        // The damaged cell is no tile: the bar's one real tile closes the row.
        {3, 1, {{10, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        wins = losses = 0;
        scores.clear();
        play(0, c.level);
        EXPECT_EQ(layer_->getGameMode(), GAME_MODE_PUZZLE);
        EXPECT_EQ(table()->getCurrentGameMode(), GAME_MODE_PUZZLE);
        ASSERT_EQ(int(table()->getBlocks().size()), c.pieces);
        EXPECT_FALSE(board()->isVoidBoard());
        for (int i = 0; i < c.pieces; ++i) {
            // Each piece stands where its grid places it, its view at half size.
            EXPECT_EQ(piece(i)->getOwner()->getPosition(), eng::Vec2::ZERO);
            EXPECT_FLOAT_EQ(piece(i)->getRenderer()->getScale(), 0.5f);
        }
        for (int i = 0; i < c.pieces; ++i) {
            dropAtHint(piece(i));
            EXPECT_TRUE(piece(i)->getIsReadyToRelease()) << "piece " << i;
            EXPECT_EQ(wins, i + 1 == c.pieces ? 1 : 0);
            step(20);
        }
        EXPECT_EQ(scores, c.reports);
        EXPECT_TRUE(board()->isVoidBoard());
        stepSeconds(2);
        EXPECT_EQ(wins, 1);
        EXPECT_EQ(losses, 0);
    }
    // A puzzle keeps nothing of the classic game.
    EXPECT_EQ(stored("key_board_game"), "");
}

TEST_F(PuzzleLayer, ALevelIsLostByALastPieceThatLeavesTilesOrWhenNoPieceFitsAnyMore) {
    writeLevels();
    // The last piece off its hint: the row stays, the loss comes at once.
    play(0, 0);
    dropAtHint(piece(0));
    step(20);
    drop(piece(1), -6, 9);
    ASSERT_TRUE(piece(1)->getIsReadyToRelease());
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(wins, 0);
    stepSeconds(2);
    EXPECT_EQ(losses, 1);

    // Pieces remain and none fits: the loss comes 0.7 s after the placement.
    losses = 0;
    play(0, 1);
    dropAtHint(piece(0));
    ASSERT_TRUE(piece(0)->getIsReadyToRelease());
    stepSeconds(0.65);
    EXPECT_EQ(losses, 0);
    stepSeconds(0.1);
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(wins, 0);
}

TEST_F(PuzzleLayer, ALossPendingFromTheLastTryNeverReachesTheReplayedLevel) {
    writeLevels();
    for (int next : {1, 0}) {
        SCOPED_TRACE(next == 1 ? "replay" : "another level");
        losses = 0;
        play(0, 1);
        dropAtHint(piece(0));
        stepSeconds(0.3);
        play(0, next);
        stepSeconds(2);
        EXPECT_EQ(losses, 0);
        EXPECT_FALSE(piece(0)->getIsReadyToRelease());
    }
}

TEST_F(PuzzleLayer, HintsAppearOneACallInTheLevelsOrderAndThePriceRises) {
    writeLevels();
    play(0, 2);
    ASSERT_EQ(table()->getBlocks().size(), 3u);
    EXPECT_EQ(piece(0)->getId(), 7);
    EXPECT_EQ(piece(2)->getId(), 9);
    EXPECT_EQ(layer_->getHintPrice(), 50);
    EXPECT_FALSE(layer_->isShowedAllHint());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(hintShown(i));

    // The first hint is the first piece's, even when that piece is placed.
    dropAtHint(piece(0));
    step(20);
    for (int shown = 1; shown <= 3; ++shown) {
        layer_->hint();
        EXPECT_EQ(layer_->getHintShownCount(), shown);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(hintShown(i), i < shown) << "after " << shown << ", piece " << i;
        EXPECT_EQ(layer_->isShowedAllHint(), shown == 3);
    }
    // The hint's tiles stand on the piece's solution cells; after blinking it stays faint.
    eng::Node* h = piece(1)->getHintNode();
    ASSERT_EQ(h->getChildrenCount(), 1u);
    EXPECT_EQ(h->getChildren()[0]->getPosition(), table()->calculateNodePosition(5, 8));
    stepSeconds(2);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->getOpacity(), 120);
    layer_->hint();
    EXPECT_EQ(layer_->getHintShownCount(), 3);

    layer_->increaseHintPrice();
    EXPECT_EQ(layer_->getHintPrice(), 70);
    layer_->increaseHintPrice();
    EXPECT_EQ(layer_->getHintPrice(), 90);

    // Replay starts the price and the hints over.
    play(0, 2);
    EXPECT_EQ(layer_->getHintPrice(), 50);
    EXPECT_EQ(layer_->getHintShownCount(), 0);
    EXPECT_FALSE(layer_->isShowedAllHint());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(hintShown(i));
}

TEST_F(PuzzleLayer, ALevelWithoutPiecesOrMissingFromTheStoreShowsOnlyABoard) {
    writeLevels();
    for (int lvl : {4, 99}) {
        SCOPED_TRACE("level " + std::to_string(lvl));
        play(0, lvl);
        ASSERT_NE(board(), nullptr);
        EXPECT_TRUE(table()->getBlocks().empty());
        EXPECT_TRUE(layer_->isShowedAllHint());
        layer_->hint();
        EXPECT_EQ(layer_->getHintShownCount(), 0);
        EXPECT_EQ(layer_->getHintPrice(), 50);
        stepSeconds(1);
        EXPECT_EQ(wins + losses, 0);
    }
}

TEST_F(PuzzleLayer, ALevelAfterClassicPlayAndClassicPlayAfterALevelUseTheirOwnTray) {
    writeLevels();
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    layer_->reloadClassicGame(false);
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_PUZZLE);
    play(0, 2);
    EXPECT_EQ(table()->getBlocks().size(), 3u);
    EXPECT_EQ(piece(0)->getId(), 7);
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    layer_->reloadClassicGame(false);
    ASSERT_EQ(table()->getBlocks().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(piece(i)->getId(), i);
        EXPECT_EQ(piece(i)->getHintNode(), nullptr);
    }
}

// ---- the shipped levels ----

TEST_F(PuzzleLayer, EveryShippedLevelIsWonByDraggingItsPiecesToTheirHints) {
    const std::string assets = TARVOLIN_TEST_ASSET_DIR;
    if (!std::filesystem::exists(assets + "/lvs/tarvolin.puzzle.info.plist"))
        GTEST_SKIP() << "the asset tree was not built";
    eng::FileUtils::getInstance()->setAssetRoot(assets);
    PuzzleStoringManager::resetForTests();
    auto* store = PuzzleStoringManager::getInstance();
    ASSERT_GE(store->getTotalPackages(), 3);
    int played = 0;
    for (int p = 0; p < store->getTotalPackages(); ++p) {
        for (int l = 0; l < store->getTotalLevelsOfPackage(p); ++l) {
            SCOPED_TRACE("package " + std::to_string(p) + " level " + std::to_string(l));
            wins = losses = 0;
            play(p, l);
            const SLevel* lv = store->loadLevel(p, l);
            ASSERT_NE(lv, nullptr);
            ASSERT_EQ(table()->getBlocks().size(), lv->blocks.size());
            ASSERT_FALSE(lv->blocks.empty());
            for (size_t i = 0; i < lv->blocks.size(); ++i) {
                BlockCom* pc = piece(int(i));
                EXPECT_EQ(pc->getId(), lv->blocks[i]->id);
                dropAtHint(pc);
                ASSERT_TRUE(pc->getIsReadyToRelease()) << "piece " << i << " refused at its hint";
                step(10);
            }
            EXPECT_EQ(wins, 1);
            EXPECT_TRUE(board()->isVoidBoard());
            stepSeconds(1);
            EXPECT_EQ(losses, 0);
            ++played;
        }
    }
    EXPECT_GE(played, 30);
}
