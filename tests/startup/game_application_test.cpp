// The application's launch, background and foreground steps, and closing the
// desktop window: the record is saved before the application object goes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/desktop/app/desktop_app.h"
#include "engine/core/scene.h"
#include "engine/platform/audio_engine.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_frame_cache.h"
#include "menus/SceneMainMenu.h"
#include "services/GameApplication.h"
#include "services/GameDataManager.h"
#include "services/LanguageManager.h"
#include "services/host/AdmobHelper.h"
#include "startup_fixture.h"

namespace {

class GameApplicationTest : public StartupFixture {
protected:
    // The stored record as the device holds it (decoded).
    std::string storedRecord() {
        // Drops the store held in memory, so the next getInstance() has to read what was really
        // written; otherwise a value that never reached the disk would pass.
        eng::UserDefault::resetForTests();
        return UserDefaultEnc::decrypteData(eng::UserDefault::getInstance()->getStringForKey("userdata"));
    }
};

}  // namespace

TEST_F(GameApplicationTest, AFreshStartRunsTheLaunchStepsInOrderAndStartsTheTutorial) {
    auto app = createGameApplication();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    int last = -1;
    for (int step = 1; step <= 15; ++step) {
        int at = logIndex("cpp GameApplication launch " + std::to_string(step) + " ");
        ASSERT_GT(at, last) << "step " << step;
        last = at;
    }
    EXPECT_GE(logIndex("cpp GameApplication launch 13 first scene: tutorial"), 0);
    auto* d = eng::Director::getInstance();
    EXPECT_EQ(d->getViewName(), "TarvolinBattle");
    EXPECT_EQ(d->getWinSize().height, 1136);
    // The whole design area shows in a window narrower than its shape too:
    // a phone of today's shape gets a taller area, not a cut one.
    d->setFrameSize(400, 900);
    EXPECT_EQ(d->getVisibleSize(), eng::Size(640, 1440));
    d->setFrameSize(640, 1136);
    EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(),
              (std::vector<std::string>{"images", "languages", "packer_plists", "fonts"}));
    EXPECT_NE(d->getRunningScene(), nullptr);
    EXPECT_NE(AdmobHelper::getInstance()->getListener(), nullptr);
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->hasSpriteFrame("tile_0.png"));
    EXPECT_NE(eng::AnimationCache::getInstance()->getAnimation("effectgiftbox"), nullptr);
    EXPECT_FALSE(LanguageManager::getInstance()->getStringForKey("popup_pause_title").empty());
    d->stepFrames(3);
}

TEST_F(GameApplicationTest, AFinishedTutorialStartsTheMainMenuWithTheSavedRecord) {
    // A device that holds a finished tutorial and a record with coins.
    auto* store = UserDefaultEnc::getInstance();
    // 3 is the value that counts as finished; the next test tries its neighbours.
    store->setStringForKey("key_tutorialstep", "3");
    GameDataManager::getInstance()->userData.gold = 123;
    // The order matters: the record goes into the store, the store is written out, and then both
    // copies in memory are wiped. After that the 123 can only come back by being read from disk
    // during the launch.
    GameDataManager::getInstance()->saveDataLocal();
    store->storingAllStringMap();
    GameDataManager::getInstance()->userData.gold = 0;
    UserDefaultEnc::resetForTests();

    auto app = createGameApplication();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    EXPECT_GE(logIndex("cpp GameApplication launch 13 first scene: main menu"), 0);
    EXPECT_EQ(GameDataManager::getInstance()->userData.gold, 123);
    EXPECT_NE(dynamic_cast<SceneMainMenu*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

// The step must equal 3, not just reach it: "4" still starts the tutorial. "3x" reads as 3, while
// "x3" and empty text have no leading digits and start the tutorial too.
TEST_F(GameApplicationTest, TheTutorialStepIsReadAsLeadingDigits) {
    struct Case {
        const char* stored;
        const char* scene;
    };
    for (Case c : {Case{"3", "main menu"}, Case{"2", "tutorial"}, Case{"4", "tutorial"}, Case{"", "tutorial"},
                   Case{"3x", "main menu"}, Case{"x3", "tutorial"}}) {
        UserDefaultEnc::resetForTests();
        UserDefaultEnc::getInstance()->setStringForKey("key_tutorialstep", c.stored);
        // Without this the scene line of an earlier round could satisfy the check.
        logs_.clear();
        auto app = createGameApplication();
        app->applicationDidFinishLaunching();
        EXPECT_GE(logIndex(std::string("cpp GameApplication launch 13 first scene: ") + c.scene), 0) << c.stored;
        // Lets go of the running scene before the application is destroyed at the end of the
        // round, so the next launch starts with a clean director.
        eng::Director::getInstance()->reset();
    }
}

TEST_F(GameApplicationTest, GoingToTheBackgroundSavesTheRecordOfThisMomentAndWritesTheStore) {
    auto app = createGameApplication();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // Changed after the launch and saved by nobody, so the value can reach the disk only through
    // the background step.
    GameDataManager::getInstance()->userData.hsClassic = 4321;
    app->applicationDidEnterBackground();
    EXPECT_TRUE(eng::Director::getInstance()->isDrawingStopped());
    // The search text has a space after the colon because the record is stored as spaced JSON.
    EXPECT_NE(storedRecord().find("\"hsClassic\": 4321"), std::string::npos);
    app->applicationWillEnterForeground();
    EXPECT_FALSE(eng::Director::getInstance()->isDrawingStopped());
}

// The desktop program's writes between the background steps: the record as
// it stands, and only when something changed.
TEST_F(GameApplicationTest, SavingChangesWritesTheRecordAndTheCacheOnlyWhenSomethingChanged) {
    auto app = createGameApplication();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    app->applicationSaveChanges();  // the new player's record
    ASSERT_FALSE(storedRecord().empty());
    auto* files = eng::FileUtils::getInstance();
    const std::string settings = eng::UserDefault::getFilePath();
    int writes = 0;
    eng::FileUtils::setWriteHookForTests([&](const std::string&, const std::string& target) {
        writes += target == settings;
    });
    app->applicationSaveChanges();
    EXPECT_EQ(writes, 0) << "nothing changed";
    // A record changed in place, not yet put into the cache by any screen.
    GameDataManager::getInstance()->userData.gold = 77;
    app->applicationSaveChanges();
    EXPECT_EQ(writes, 1);
    EXPECT_NE(storedRecord().find("\"gold\": 77"), std::string::npos);
    // A setting changed in the cache.
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "40");
    app->applicationSaveChanges();
    app->applicationSaveChanges();
    EXPECT_EQ(writes, 2);
    eng::FileUtils::setWriteHookForTests(nullptr);
    EXPECT_FALSE(UserDefaultEnc::getInstance()->hasUnstoredChanges());
    EXPECT_TRUE(files->getFailedWrites().empty());
}

TEST_F(GameApplicationTest, ClosingTheDesktopProgramSavesTheRecordBeforeTheApplicationGoes) {
    std::string script = (dir_ / "close.txt").string();
    // The script runs three frames and then closes the program, which leaves time for the change
    // queued below to be made before the quit.
    std::ofstream(script) << "frames 3\nquit\n";
    desktop::Options options;
    options.headless = true;
    options.script = script;
    options.dataDir = dir_.string();
    options.assets = TARVOLIN_TEST_ASSET_DIR;
    // Runs on the first frame, after the launch: a new best score that no
    // screen has saved yet.
    eng::Director::getInstance()->runOnFrameThread([] { GameDataManager::getInstance()->userData.hsClassic = 999; });
    // Takes the factory function, not an object: the desktop program makes and destroys the
    // application itself, so the save has to happen inside this call. 0 means a normal end.
    EXPECT_EQ(desktop::runDesktop(options, createGameApplication), 0);
    EXPECT_NE(storedRecord().find("\"hsClassic\": 999"), std::string::npos);
}
