// The main menu's start-up sign-in and the first synchronisation of the
// player record with its cloud copy, played against the desktop stand-in
// host: its local profile signs in, its cloud folder holds the saved game,
// and its answers come from its own thread. A device that never synchronised
// is asked once; the answer, not the question, makes it a synchronised one.
#include <filesystem>
#include <fstream>
#include <mutex>

#include "main_menu_fixture.h"
#include "platform/desktop/host/DesktopHost.h"
#include "services/GameApplication.h"
#include "support/read_file.h"

using menus_test::MainMenuTest;

namespace {

using namespace std::chrono_literals;

// Counts the host methods the game calls and hands every call on.
class CallCounter : public HostBackend {
public:
    explicit CallCounter(HostBackend* inner) : inner_(inner) {}
    bool call(const std::string& className, const std::string& method, const std::string& signature,
              HostReturn ret, const std::vector<HostArg>& args, HostResult& result) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            methods_.push_back(method);
        }
        return inner_->call(className, method, signature, ret, args, result);
    }
    int count(const std::string& method) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& m : methods_) n += m == method;
        return n;
    }

private:
    HostBackend* inner_;
    mutable std::mutex mutex_;
    std::vector<std::string> methods_;
};

class MainMenuCloud : public MainMenuTest {
protected:
    void TearDown() override {
        menu = nullptr;
        HostCalls::setBackend(nullptr);
        counter.reset();
        desktop.reset();
        MainMenuTest::TearDown();
    }

    // A desktop host over the test's folder, signed in to its profile or
    // not, its cloud holding the text ("" for no saved game).
    void startHost(bool signedIn, const std::string& cloudText) {
        HostCalls::setBackend(nullptr);
        counter.reset();
        desktop.reset();
        std::filesystem::create_directories(dir / "host");
        std::ofstream(dir / "host" / "profile.json")
            << "{\"signedIn\": " << (signedIn ? "true" : "false") << ", \"name\": \"tester\"}";
        std::filesystem::remove_all(dir / "cloud");
        desktop_host::DesktopHostOptions o;
        o.dataDir = dir.string();
        o.playerName = "tester";
        o.answerDelay = 0ms;
        o.rooms.url = "";  // no online rooms in these tests
        o.openLink = [](const std::string&) { return true; };
        desktop = std::make_unique<desktop_host::DesktopHost>(o);
        if (!cloudText.empty()) {
            std::filesystem::create_directories(desktop->cloudFolder());
            std::ofstream(cloudFile()) << cloudText;
        }
        counter = std::make_unique<CallCounter>(desktop.get());
        HostCalls::setBackend(counter.get());
    }
    std::string cloudFile() const { return desktop->cloudFolder() + "TarvolinClassicV2.json"; }
    std::string cloud() const { return test_support::readFile(cloudFile()); }
    // The host answers what it owes (sign-in, then the cloud text), each
    // handed to the frame thread.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            desktop->waitIdle();
            frames(1);
        }
    }
    // A new process on this device: only what reached the device is known.
    void restartProcess() {
        menu = nullptr;
        eng::Director::getInstance()->reset();
        PopupLoading::destroyInstanceForTests();
        PopupInvitation::destroyInstanceForTests();
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        GameDataManager::getInstance()->openDataLocal();
    }
    // A device that never ran the game.
    void freshDevice() {
        menu = nullptr;
        eng::Director::getInstance()->reset();
        PopupLoading::destroyInstanceForTests();
        std::filesystem::remove(dir / "settings.json");
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        record() = GameDataManager::getInstance()->initNewDataUser();
    }
    static dataUserInfo recordOf(int best, int wins, int gold) {
        dataUserInfo r = GameDataManager::getInstance()->initNewDataUser();
        r.hsClassic = best;
        r.winCount = wins;
        r.gold = gold;
        return r;
    }
    static std::string textOf(const dataUserInfo& r) {
        return GameDataManager::getInstance()->serializeDataOut(r);
    }
    std::string counters() const {
        return layer()->getClassicScoreLabel()->getString() + " / " +
               layer()->getOnlineScoreLabel()->getString();
    }

    std::unique_ptr<desktop_host::DesktopHost> desktop;
    std::unique_ptr<CallCounter> counter;
};

}  // namespace

TEST_F(MainMenuCloud, TheStartUpSignInFollowsTheTwoKeys) {
    struct Case {
        const char* alreadySignedIn;
        const char* firstSignIn;
        bool hostSignedIn;
        bool signInAtOnce, waitScreen, laterAttempt, signInCallLater;
    };
    const Case cases[] = {
        {"1", "", true, true, false, false, false},   {"1", "0", false, true, false, false, false},
        {"", "", false, false, true, true, true},    // the very first start
        {"0", "1", true, false, true, true, false},  // the host is signed in already: answered at once
        {"0", "0", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("signed in before '") + c.alreadySignedIn + "', first '" + c.firstSignIn +
                     "', host " + (c.hostSignedIn ? "signed in" : "signed out"));
        freshDevice();
        startHost(c.hostSignedIn, "");
        auto* store = UserDefaultEnc::getInstance();
        if (*c.alreadySignedIn) store->setStringForKey("key_alreadysignin", c.alreadySignedIn);
        if (*c.firstSignIn) store->setStringForKey("key_firstsignin", c.firstSignIn);
        record() = recordOf(250, 3, 40);
        ASSERT_NE(openMenu(true), nullptr);
        EXPECT_EQ(counter->count("gameServicesSignIn"), c.signInAtOnce ? 1 : 0);
        PopupLoading* loading = PopupLoading::getInstance();
        EXPECT_EQ(loading->isVisible(), c.waitScreen);
        if (c.waitScreen) {
            EXPECT_EQ(loading->getParent(), menu.get());
            EXPECT_EQ(loading->getMessage()->getString(), text("popup_loadingsignin_description"));
            // On the device at once: a first start killed now does not ask again.
            EXPECT_EQ(onDevice("key_firstsignin"), "0");
        }
        // Not a frame before the second is over.
        seconds(58.0 / 60);
        EXPECT_FALSE(logged("cpp MultiPlayerHelpers::signInWithCallback"));
        EXPECT_EQ(counter->count("gameServicesSignIn"), c.signInAtOnce ? 1 : 0);
        seconds(3.0 / 60);
        EXPECT_EQ(logged("cpp MultiPlayerHelpers::signInWithCallback"), c.laterAttempt);
        EXPECT_EQ(counter->count("gameServicesSignIn"), (c.signInAtOnce || c.signInCallLater) ? 1 : 0);

        settle();
        seconds(0.5);
        const bool signedInNow = c.signInAtOnce || c.laterAttempt;
        EXPECT_FALSE(loading->isVisible());
        EXPECT_EQ(stored("key_alreadysignin"), signedInNow ? "1" : c.alreadySignedIn);
        EXPECT_EQ(desktop->isSignedIn(), signedInNow || c.hostSignedIn);
        // No cloud copy yet: this record goes up, and nothing is asked.
        EXPECT_EQ(cloud(), signedInNow ? textOf(recordOf(250, 3, 40)) : "");
        EXPECT_EQ(stored("key_alreadysync"), signedInNow ? "1" : "");
        EXPECT_EQ(cloudQuestion(), nullptr);
        logs.clear();
    }
}

TEST_F(MainMenuCloud, TheFirstCloudTextUploadsOrAsksAndTheAnswerDecides) {
    const dataUserInfo local = recordOf(100, 2, 10), cloudCopy = recordOf(5000, 7, 3);
    enum class Answer { NONE, YES, NO };
    struct Case {
        const char* what;
        bool cloudExists;
        bool synchronisedBefore;
        Answer answer;
        std::string cloudAfter;
        std::string countersAfter;
    };
    const dataUserInfo merged = GameDataManager::getInstance()->compareAndMergeData(local, cloudCopy);
    const Case cases[] = {
        {"no cloud copy", false, false, Answer::NONE, textOf(local), "100 / 2"},
        {"a device that synchronised before", true, true, Answer::NONE, textOf(local), "100 / 2"},
        {"a new device taking the cloud copy", true, false, Answer::YES, textOf(cloudCopy), "5000 / 7"},
        {"a new device keeping its own", true, false, Answer::NO, textOf(local), "100 / 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDevice();
        startHost(true, c.cloudExists ? textOf(cloudCopy) : "");
        UserDefaultEnc::getInstance()->setBoolForKey("key_alreadysignin", true);
        if (c.synchronisedBefore) UserDefaultEnc::getInstance()->setBoolForKey("key_alreadysync", true);
        record() = local;
        ASSERT_NE(openMenu(), nullptr);
        settle();
        EXPECT_EQ(menu->getCloudSaveText(), c.cloudExists ? textOf(cloudCopy) : "");
        PopupConfirm* question = cloudQuestion();
        if (c.answer == Answer::NONE) {
            EXPECT_EQ(question, nullptr);
        } else {
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->getPopupType(), CONFIRM_SYNC_DATA);
            EXPECT_EQ(question->getLocalZOrder(), SceneMainMenu::kSyncDataZ);
            EXPECT_TRUE(logged("cpp ##### is new device"));
            // Unanswered, the device has not synchronised.
            EXPECT_EQ(stored("key_alreadysync"), "");
            EXPECT_EQ(cloud(), textOf(cloudCopy));
            frames(30);
            ASSERT_EQ(question->getButtons().size(), 2u);
            EXPECT_EQ(counters(), "100 / 2");
            tap(question->getButtons()[c.answer == Answer::YES ? 0 : 1].get());
            settle();
            frames(30);
            EXPECT_EQ(cloudQuestion(), nullptr);
        }
        EXPECT_EQ(stored("key_alreadysync"), "1");
        EXPECT_EQ(cloud(), c.cloudAfter);
        EXPECT_EQ(counters(), c.countersAfter);
        const dataUserInfo now = record();
        const dataUserInfo want = c.answer == Answer::YES ? merged : local;
        EXPECT_EQ(textOf(now), textOf(want));
        if (c.answer == Answer::YES) {
            // Taken and saved locally; it reaches the cloud at the next sign-in.
            EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(stored("userdata")).hsClassic, 5000);
        }
        logs.clear();
    }
}

TEST_F(MainMenuCloud, QuittingWithTheQuestionOpenUploadsNothingAndTheNextStartAsksAgain) {
    const dataUserInfo cloudCopy = recordOf(5000, 7, 3);
    startHost(true, textOf(cloudCopy));
    UserDefaultEnc::getInstance()->setBoolForKey("key_alreadysignin", true);
    record() = recordOf(100, 2, 10);
    GameDataManager::getInstance()->saveDataLocal();
    ASSERT_NE(openMenu(), nullptr);
    settle();
    ASSERT_NE(cloudQuestion(), nullptr);
    frames(30);

    // The back key saves and asks, but leaves the cloud copy alone.
    back();
    ASSERT_NE(quitConfirm(), nullptr);
    settle();
    EXPECT_EQ(cloud(), textOf(cloudCopy));
    EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(onDevice("userdata")).hsClassic, 100);
    // The program closes: its background step writes the settings.
    auto app = createGameApplication();
    app->applicationDidEnterBackground();
    settle();
    EXPECT_NE(onDevice("key_alreadysync"), "1");
    EXPECT_EQ(cloud(), textOf(cloudCopy));

    restartProcess();
    startHost(true, textOf(cloudCopy));
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(counter->count("gameServicesSignIn"), 1);
    settle();
    EXPECT_NE(cloudQuestion(), nullptr);
    EXPECT_EQ(cloud(), textOf(cloudCopy));
    app.reset();
}

TEST_F(MainMenuCloud, TheMenuStartsNoVideoAndItsShopHearsTheVideoItAskedFor) {
    // As at launch: the start-up's listener, which plays every video it
    // hears of, holds the slot; no video is loaded yet.
    MyAdmobListener startUpListener;
    AdmobHelper::getInstance()->setListener(&startUpListener);
    startHost(false, "");
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(counter->count("LoadRewardAd"), 1);
    settle();
    seconds(1);
    settle();
    EXPECT_EQ(counter->count("ShowRewardVideo"), 0);
    // The shop heard the answer and gave the slot up again.
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), nullptr);
    tap(layer()->getShopButton());
    frames(30);
    auto* tile = dynamic_cast<eng::ui::Widget*>(
        layer()->getPopupShop()->getContentNode()->getChildByTag(PopupShop::kWatchVideoTag));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isEnabled());
    AdmobHelper::getInstance()->setListener(nullptr);
}
