// A classic game played on the real application object, which is then
// destroyed (writing the settings to the device); a new application object
// over the same writable folder resumes the same board, tray and score.
#include <filesystem>
#include <memory>

#include "board_layer_fixture.h"
#include "engine/platform/user_default.h"
#include "services/GameApplication.h"
#include "services/PuzzleStoringManager.h"

using namespace boardlayer;

namespace {

// Plays the part of two launches over one writable folder: start() builds the application and a
// board layer, and stop() tears both down and clears the singletons, so a second start() can learn
// the earlier game only from files. The score member is the exception, as it belongs to the
// fixture and keeps counting across both starts.
class ResumeAcrossStarts : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/packer_plists/tarvolin_0.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        // The process id keeps test processes running side by side out of each other's folder, and
        // remove_all clears leftovers of an earlier run that had the same id.
        dir = fs::temp_directory_path() / ("tarvolin_resume_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Director::getInstance()->reset();
        auto* files = eng::FileUtils::getInstance();
        files->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        files->setSearchPaths({});
        files->setWritablePath(dir.string() + "/");
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        forgetCaches();
    }
    void TearDown() override {
        layer = nullptr;
        app.reset();
        eng::Director::getInstance()->reset();
        forgetCaches();
        std::filesystem::remove_all(dir);
    }
    // What a new process knows: nothing but the files on the device.
    static void forgetCaches() {
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        GameManager::resetForTests();
        PuzzleStoringManager::resetForTests();
    }

    // Launches a new application object and shows a board layer that
    // resumes the classic game.
    void start() {
        app = createGameApplication();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        auto scene = eng::Scene::create();
        layer = LayerGameplay::create();
        ASSERT_TRUE(layer);
        // The running score is stored as the gameplay scene stores it.
        layer->setOnIncreaseScoreV2([this](int line, int block, eng::Vec2) {
            score += line + block;
            UserDefaultEnc::getInstance()->setStringForKey("key_current_score", std::to_string(score));
        });
        scene->addChild(layer, 2);
        eng::Director::getInstance()->replaceScene(scene);
        eng::Director::getInstance()->stepSeconds(0.6);
        ASSERT_EQ(eng::Director::getInstance()->getRunningScene(), scene.get());
        layer->reloadClassicGame(true);
        eng::Director::getInstance()->stepSeconds(1.05);
    }
    void stop() {
        layer = nullptr;
        // The application goes before the caches do: the settings are written as it is destroyed,
        // so the store must still hold them at that moment.
        app.reset();
        eng::Director::getInstance()->reset();
        forgetCaches();
    }

    struct Snapshot {
        std::string board;
        std::vector<std::string> tray;
        std::vector<bool> used;
    };
    Snapshot snapshot() const {
        Snapshot s;
        TableCom* t = layer->getTable();
        s.board = TableMatrix::toMatrixString(t->getBoard()->getTableMatrix());
        for (BlockCom* p : t->getBlocks()) {
            s.used.push_back(p->getIsReadyToRelease());
            // A placed piece is recorded without its shape, so snapshots compare the shapes of the
            // free pieces and, through used, which slots are spent. Both lists get one entry per
            // piece and share their index.
            s.tray.push_back(p->getIsReadyToRelease() ? ""
                                                      : TableMatrix::toMatrixString(p->getTableMatrix()));
        }
        return s;
    }

    std::filesystem::path dir;
    std::unique_ptr<eng::Application> app;
    eng::RefPtr<LayerGameplay> layer;
    int score = 0;
};

}  // namespace

TEST_F(ResumeAcrossStarts, ANewApplicationObjectResumesTheSavedBoardTrayAndScore) {
    eng::setRandomSeed(31337);
    start();
    // Five moves are more than the three pieces of one classic tray, so the tray has to be dealt
    // again on the way.
    for (int moves = 0; moves < 5; ++moves) {
        int slot, col, row;
        ASSERT_TRUE(findMove(layer->getTable(), slot, col, row));
        drop(layer->getTable(), layer->getTable()->getBlocks()[size_t(slot)], col, row);
        eng::Director::getInstance()->stepSeconds(1.2);
    }
    ASSERT_GT(score, 0);
    Snapshot before = snapshot();
    // Guards against an empty pass: had the moves left the board untouched, a game that was never
    // saved would also compare equal after the restart.
    std::unique_ptr<TableMatrix> fresh(BoardCom::createBoardMatrixForDefaultBoard());
    ASSERT_NE(before.board, TableMatrix::toMatrixString(fresh.get()));
    const int saved = score;
    stop();

    start();
    Snapshot after = snapshot();
    EXPECT_EQ(after.board, before.board);
    EXPECT_EQ(after.tray, before.tray);
    EXPECT_EQ(after.used, before.used);
    // This has to be read before the next move, because the score callback overwrites the key with
    // each report.
    EXPECT_EQ(stored("key_current_score"), std::to_string(saved));
    EXPECT_FALSE(finishedFlag());
    // And the resumed game plays on.
    int slot, col, row;
    ASSERT_TRUE(findMove(layer->getTable(), slot, col, row));
    const int scoreBefore = score;
    drop(layer->getTable(), layer->getTable()->getBlocks()[size_t(slot)], col, row);
    // No frames pass between the drop and this check, since the score is reported while the
    // finger's release is being handled.
    EXPECT_GT(score, scoreBefore);
}
