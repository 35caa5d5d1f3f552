// The desktop stand-in host as a desktop player meets it: sign-in with the
// local profile, the cloud saved game, a rewarded video, analytics lines,
// leaderboards, shares and links; every answer fired from the host's thread
// and seen on the frame thread after a frame.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <rapidjson/document.h>

#include "engine/engine.h"
#include "engine/platform/file_utils.h"
#include "online/PvpManager.h"
#include "platform/desktop/host/DesktopHost.h"
#include "platform/desktop/host/UrlOpener.h"
#include "platform/desktop/host/VideoOverlay.h"
#include "services/host/AdmobHelper.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"

namespace {

using desktop_host::DesktopHost;
using desktop_host::DesktopHostOptions;
using namespace std::chrono_literals;

// Runs the game's host calls against a real DesktopHost and checks what comes back. Calls made
// through NativeUtils, AdmobHelper and MultiPlayerHelpers reach the host set as the HostCalls
// backend; its thread does the work, and the answers reach the listener when the Director steps a
// frame. One Listener fills all three listener slots and notes each event as text together with
// the thread it arrived on. The fixture gives every test a temporary folder and a host without
// delays, and settle() carries answers across the two threads. State that must outlast a host
// lives in that folder, so building a second host there plays the part of a restart.
struct Listener : NativeUtilsListener, AdmobListener, MultiPlayerListener {
    std::vector<std::string> events;
    // Grows along with events, but tests clear only events, so after a clear the indexes no longer
    // match; back() is still the latest event's thread.
    std::vector<std::thread::id> threads;
    bool rewardNoted = false;
    int coins = 0;
    void note(std::string e) {
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    void onLoadGameDataDoneCallback(const std::string& d) override { note("load:" + d); }
    void onShareFbResultCallback(bool ok) override { note(std::string("share:") + (ok ? "1" : "0")); }
    // As the shop does: note the reward, pay it when the video closes.
    void onRewarded() override {
        note("rewarded");
        rewardNoted = true;
    }
    void onRewardedVideoAdClosed() override {
        note("closed");
        // Pays only when the reward came before the close. Clearing the flag afterwards keeps a
        // later close without a reward from paying another 30.
        if (rewardNoted) coins += 30;
        rewardNoted = false;
    }
    void onRewardedVideoAdLoaded() override { note("loaded"); }
    void onRewardedVideoAdOpened() override { note("opened"); }
    void onRewardedVideoStarted() override { note("started"); }
    void onPvPSignInResult(bool s) override { note(std::string("signin:") + (s ? "1" : "0")); }
};

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        char tmpl[] = "/tmp/tarvolin-host-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        eng::FileUtils::getInstance()->setWritablePath(dir);
        makeHost();
        auto* pvp = PvpManager::getInstance();
        pvp->thisName.clear();
        pvp->thisImage.reset();
        listener.events.clear();
        NativeUtils::setListener(&listener);
        AdmobHelper::getInstance()->setListener(&listener);
        MultiPlayerHelpers::getInstance()->setListener(&listener);
    }
    void TearDown() override {
        NativeUtils::setListener(nullptr);
        AdmobHelper::getInstance()->setListener(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        host.reset();
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance()->setWritablePath("");
        std::filesystem::remove_all(dir);
    }
    void makeHost(const std::string& roomsUrl = "") {
        host.reset();
        DesktopHostOptions o;
        o.playerName = "tester";
        o.answerDelay = 0ms;
        o.videoLoadDelay = 0ms;
        o.videoStepDelay = 0ms;
        o.videoLength = 0ms;
        o.rooms.url = roomsUrl;  // most of these tests use no online rooms
        o.openLink = [this](const std::string& link) {
            opened.push_back(link);
            return true;
        };
        host = std::make_unique<DesktopHost>(o);
        HostCalls::setBackend(host.get());
    }
    // Lets the host thread fire what it owes, then runs one frame.
    void settle() {
        host->waitIdle();
        eng::Director::getInstance()->stepFrames(1);
    }
    static std::vector<std::string> lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    std::string dir;
    std::unique_ptr<DesktopHost> host;
    std::vector<std::string> opened;
    Listener listener;
};

TEST_F(DesktopHostTest, ACloudSaveThenLoadReturnsTheSameTextThroughTheCallbackOnTheFrameThread) {
    NativeUtils::signIn();
    settle();
    ASSERT_TRUE(NativeUtils::isSignedIn());
    listener.events.clear();

    // The note holds a four-byte UTF-8 character and escaped quotes, so a change of encoding or a
    // second unescaping on the way would show up in the comparison.
    const std::string record = "{\"freeHint\":3,\"gold\":120,\"note\":\"\xF0\x9F\x8E\xAE \\\"q\\\"\"}";
    NativeUtils::saveGameDataDrive(record, "Saved Game Data", "TarvolinClassicV2", true);
    // Asked for without waiting for the save, so the host has to handle the two in the order they
    // were made.
    NativeUtils::loadGameDataDrive("TarvolinClassicV2");
    host->waitIdle();
    EXPECT_TRUE(listener.events.empty()) << "answered before a frame ran";
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(listener.events, std::vector<std::string>{"load:" + record});
    EXPECT_EQ(listener.threads.back(), std::this_thread::get_id());
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(dir + "cloud/tester/TarvolinClassicV2.json"));

    // Another run of the program still finds the player signed in and the save.
    makeHost();
    // Holds before any frame or wait, so the new host knows the signed-in state as soon as it is
    // built.
    EXPECT_TRUE(NativeUtils::isSignedIn());
    listener.events.clear();
    NativeUtils::loadGameDataDrive("TarvolinClassicV2");
    settle();
    EXPECT_EQ(listener.events, std::vector<std::string>{"load:" + record});
}

TEST_F(DesktopHostTest, SignInGivesTheLocalNameAndPictureAndSignOutEndsIt) {
    // The listener keeps the default name and picture handlers.
    int posts = 0;
    // The lambda refers to the local counter, so the observer must be removed before the test
    // ends.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [&](eng::Ref*) { ++posts; }, "updateinfo");
    EXPECT_FALSE(NativeUtils::isSignedIn());
    MultiPlayerHelpers::getInstance()->signInWithCallback();
    settle();
    EXPECT_EQ(listener.events, std::vector<std::string>{"signin:1"});
    EXPECT_EQ(PvpManager::getInstance()->thisName, "tester");
    ASSERT_TRUE(PvpManager::getInstance()->thisImage);
    EXPECT_EQ(PvpManager::getInstance()->thisImage->getPixelsWide(), 64);
    // One post for the name and one for the picture.
    EXPECT_EQ(posts, 2);
    eng::NotificationCenter::getInstance()->removeAllObservers(this);

    NativeUtils::signOut();
    EXPECT_FALSE(NativeUtils::isSignedIn());
    // Lets the host finish what the sign-out started before it is replaced, since the next host
    // learns of it only from the folder.
    host->waitIdle();
    makeHost();
    EXPECT_FALSE(NativeUtils::isSignedIn());
    // Signed out there is no cloud: the load answers "no saved game".
    listener.events.clear();
    NativeUtils::loadGameDataDrive("TarvolinClassicV2");
    settle();
    EXPECT_EQ(listener.events, std::vector<std::string>{"load:"});
}

TEST_F(DesktopHostTest, ASimulatedRewardedVideoPaysThroughTheListener) {
    auto* admob = AdmobHelper::getInstance();
    EXPECT_FALSE(admob->isRewardLoaded());
    // Had this shown anything, its events would stand beside "loaded" in the check below.
    admob->showRewardAd();  // nothing loaded: nothing shown
    admob->loadRewardAd("unit");
    settle();
    EXPECT_EQ(listener.events, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(admob->isRewardLoaded());
    admob->showRewardAd();
    // Showing uses up the loaded video at once, before any event arrives; another show needs
    // another load.
    EXPECT_FALSE(admob->isRewardLoaded());
    settle();
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"loaded", "opened", "started", "rewarded", "closed"}));
    EXPECT_EQ(listener.coins, 30);
    for (auto id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(DesktopHostTest, TheVideoCoversTheRunningSceneUntilItCloses) {
    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    auto* admob = AdmobHelper::getInstance();
    admob->loadRewardAd("unit");
    settle();
    admob->showRewardAd();
    // Checked without settle(): the overlay is added during the show call itself, as a child of
    // the running scene.
    EXPECT_NE(scene->getChildByName(desktop_host::VideoOverlay::kName), nullptr);
    settle();
    EXPECT_EQ(listener.events.back(), "closed");
    EXPECT_EQ(scene->getChildByName(desktop_host::VideoOverlay::kName), nullptr);
}

TEST_F(DesktopHostTest, TheDefaultAdListenerShowsALoadedVideoAtOnce) {
    MyAdmobListener defaults;
    AdmobHelper::getInstance()->setListener(&defaults);
    AdmobHelper::getInstance()->loadRewardAd("unit");
    settle();  // loaded: the default listener asks to show it
    EXPECT_FALSE(AdmobHelper::getInstance()->isRewardLoaded());
    // Swapped between the two settles: the show has been asked for, but its events are still to
    // come. So the recorder gets them without "loaded", and the slot no longer points at the local
    // listener when the test ends.
    AdmobHelper::getInstance()->setListener(&listener);
    settle();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"opened", "started", "rewarded", "closed"}));
}

TEST_F(DesktopHostTest, TheAnalyticsFileHoldsOneJsonLinePerEvent) {
    NativeUtils::googleTracking("", "GamePlay", "Button", "pause", 0);
    // The line break must be escaped in the file, or this event would take two lines and the count
    // below would be four. The %s must come through as plain text.
    NativeUtils::googleTracking("", "MainMenu", "Button", "a \"quoted\"\nlabel %s", 0);
    NativeUtils::googleTracking("", "MainMenu", "Button", "\xF0\x9F\x98\x80", 0);
    // Tracking is only written to a file, so waiting for the host is enough and no frame is
    // needed.
    host->waitIdle();
    auto got = lines(host->analyticsFile());
    ASSERT_EQ(got.size(), 3u);
    const char* labels[] = {"pause", "a \"quoted\"\nlabel %s", "\xF0\x9F\x98\x80"};
    const char* categories[] = {"GamePlay", "MainMenu", "MainMenu"};
    for (size_t k = 0; k < got.size(); ++k) {
        rapidjson::Document d;
        d.Parse(got[k].c_str());
        ASSERT_FALSE(d.HasParseError()) << got[k];
        EXPECT_STREQ(d["screen"].GetString(), "");
        EXPECT_STREQ(d["category"].GetString(), categories[k]);
        EXPECT_STREQ(d["action"].GetString(), "Button");
        EXPECT_STREQ(d["label"].GetString(), labels[k]);
        EXPECT_EQ(d["value"].GetInt64(), 0);
        EXPECT_TRUE(d["time"].IsString());
    }
}

TEST_F(DesktopHostTest, TheLeaderboardKeepsTheBestScoreAndSetsADamagedFileAside) {
    NativeUtils::submitScore("classic", 500);  // signed out: not kept
    host->waitIdle();
    // -1 means that no score is kept for this board.
    EXPECT_EQ(host->bestScore("classic"), -1);
    NativeUtils::signIn();
    settle();
    NativeUtils::submitScore("classic", 500);
    // Lower than the 500 before it, so it must not replace the best score.
    NativeUtils::submitScore("classic", 300);
    NativeUtils::submitScore("online", 4);
    host->waitIdle();
    EXPECT_EQ(host->bestScore("classic"), 500);
    EXPECT_EQ(host->bestScore("online"), 4);

    // Each damaged file is kept in a copy of its own: a second one does not
    // replace the first, and the same damage met twice is kept once.
    auto* files = eng::FileUtils::getInstance();
    const std::string bad = host->leaderboardFile() + ".bad-";
    // The first text is cut-off JSON, the second is valid JSON but not an object, and the third
    // repeats the first.
    for (const char* damaged : {"{\"classic\": [", "[1, 2]", "{\"classic\": ["}) {
        files->writeStringToFile(damaged, host->leaderboardFile());
        NativeUtils::submitScore("classic", 200);
        host->waitIdle();
        // 200 and not 500: nothing is taken over from the damaged file, so the board starts again
        // with this score.
        EXPECT_EQ(host->bestScore("classic"), 200);
    }
    EXPECT_EQ(files->getStringFromFile(bad + "1"), "{\"classic\": [");
    EXPECT_EQ(files->getStringFromFile(bad + "2"), "[1, 2]");
    EXPECT_FALSE(files->isFileExist(bad + "3"));
}

TEST_F(DesktopHostTest, SharesAreWrittenAsFilesAndTheShareDialogReportsItsResult) {
    NativeUtils::shareGame("Tarvolin", "I scored 1200", dir + "shot.png");
    NativeUtils::shareDialog("Tarvolin", "Play with me", "https://example.com/store");
    settle();
    // Only the dialog reports a result; shareGame adds no event.
    EXPECT_EQ(listener.events, std::vector<std::string>{"share:1"});
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(host->sharesFolder()))
        files.push_back(e.path().string());
    // A directory is listed in no fixed order. The file names sort in the order of writing, so the
    // game share comes first and the dialog second.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    rapidjson::Document game, dialog;
    game.Parse(eng::FileUtils::getInstance()->getStringFromFile(files[0]).c_str());
    dialog.Parse(eng::FileUtils::getInstance()->getStringFromFile(files[1]).c_str());
    ASSERT_TRUE(game.IsObject() && dialog.IsObject());
    EXPECT_STREQ(game["message"].GetString(), "I scored 1200");
    EXPECT_EQ(std::string(game["image"].GetString()), dir + "shot.png");
    EXPECT_STREQ(dialog["link"].GetString(), "https://example.com/store");
}

TEST_F(DesktopHostTest, OnlyWebLinksReachTheUrlOpener) {
    // Only the first two may pass, the second showing that the scheme's case does not matter and
    // that the link goes on unchanged. The rest are other schemes, text that looks like a command
    // option, a space in the host, a missing host, a line break and an empty link.
    const char* links[] = {"https://example.com/more?a=1&b=2",
                           "HTTP://example.com",
                           "file:///etc/passwd",
                           "javascript:alert(1)",
                           "-h",
                           "https://a b",
                           "https://",
                           "http://x\n--help",
                           ""};
    for (const char* l : links) NativeUtils::openURL(l);
    NativeUtils::rateApp();  // the store link of this build is empty
    host->waitIdle();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/more?a=1&b=2", "HTTP://example.com"}));
    // Calls the real opener directly, because the fixture's host uses the recording callback
    // instead; it must refuse such a link by itself too.
    EXPECT_FALSE(desktop_host::openWebLink("file:///etc/passwd"));
}

TEST_F(DesktopHostTest, RoomCallsAnswerAsAHostWithoutTheService) {
    auto* room = MultiPlayerHelpers::getInstance();
    EXPECT_FALSE(room->isInternetConnected());
    // The fixture leaves the room address empty, so these calls have no service to reach; they
    // must return without an event and not leave an answer pending.
    room->startQuickGame();
    room->invitePlayers();
    room->sendMessagePvP("x", true);
    room->leaveRoom();
    settle();
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(DesktopHostTest, TheServerAddressNamesHostAndPortButNeverTheCredentials) {
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"nats://127.0.0.1:4222", "127.0.0.1:4222"},
        {"tls://alice:s3cret@rooms.example.org:4443/", "rooms.example.org:4443"},
        {"nats://t0ken@a.example:4222, nats://b.example:4222", "a.example:4222, b.example:4222"},
        {"rooms.example.org", "rooms.example.org"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(desktop_host::serverAddressOf(c.url), c.shown);
    }
}

TEST_F(DesktopHostTest, AServerThatCannotBeReachedIsNamedToTheGameWithoutItsPassword) {
    makeHost("nats://alice:s3cret@127.0.0.1:9");
    auto* room = MultiPlayerHelpers::getInstance();
    EXPECT_FALSE(room->isInternetConnected());
    EXPECT_EQ(room->getServerAddress(), "127.0.0.1:9");
    host.reset();
    makeHost();
    EXPECT_EQ(room->getServerAddress(), "");
}

}  // namespace
