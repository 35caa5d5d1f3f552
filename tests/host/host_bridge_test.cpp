// The host bridges against a recording host: every operation's class, method,
// signature and values; neutral answers of missing methods; callbacks handed
// over to the frame thread and dropped without a listener; the name and
// picture defaults writing the online match state.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "support/host_events.h"
#include "online/PvpManager.h"
#include "services/host/AdmobHelper.h"
#include "services/host/HostCallbacks.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"
#include "services/host/RecordingHostBackend.h"

namespace {

// JNI names classes with slashes instead of dots. The tests compare these strings exactly with the
// class name that a bridge hands to the backend, and also use them as keys for setAnswer and
// setMissing.
const char* kNU = "com/googleplay/services/NativeUtils";
const char* kAD = "com/googleplay/services/AdmobHelper";
const char* kMG = "com/googleplay/services/MultiGameHelper";

using A = HostArg;

using test_support::LogCapture;
using Recorder = test_support::HostEventRecorder;

// Keeps the defaults of the name and picture handlers.
struct DefaultRoomListener : MultiPlayerListener {};

// The bridges, the director, the match state and the listener slots are reached through statics
// and singletons, so they outlive a single test. SetUp and TearDown both bring them back to empty,
// because a listener or picture left behind would change the next test's result.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        HostCalls::setBackend(&host);
        NativeUtils::setListener(nullptr);
        AdmobHelper::getInstance()->setListener(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        auto* pvp = PvpManager::getInstance();
        pvp->thisName.clear();
        pvp->otherName.clear();
        pvp->thisImage.reset();
        pvp->otherImage.reset();
        // The lambda captures the fixture and is registered under this as its key. TearDown
        // removes it by the same key, since a post arriving after the fixture is gone would write
        // to a dead counter.
        eng::NotificationCenter::getInstance()->addObserver(
            this, [this](eng::Ref*) { ++updateInfoPosts; }, "updateinfo");
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        // The backend pointer refers to a member of this fixture, so it has to be withdrawn before
        // the fixture is destroyed.
        HostCalls::setBackend(nullptr);
        // Listeners declared inside a test body are already destroyed when TearDown runs. The
        // slots still point at them until these three lines, so they are emptied before the
        // director is reset.
        NativeUtils::setListener(nullptr);
        AdmobHelper::getInstance()->setListener(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        eng::Director::getInstance()->reset();
    }
    // Runs fn on a thread of its own, as the host does, and waits for it.
    static void fromHostThread(const std::function<void()>& fn) { std::thread(fn).join(); }

    // GoogleTest builds a new fixture object for each test, so recorded calls, answers and missing
    // methods start out empty.
    RecordingHostBackend host;
    // Counts the "updateinfo" posts since SetUp. Tests compare it with a running total, not with
    // the posts of the last frame alone.
    int updateInfoPosts = 0;
};

// One row of the table below: call is run, and the remaining fields are what the single recorded
// host call must hold. The what field only names the row in a failure message.
struct CallCase {
    const char* what;
    std::function<void()> call;
    const char* cls;
    const char* method;
    const char* signature;
    std::vector<HostArg> args;
};

TEST_F(HostBridgeTest, EveryOperationReachesItsHostMethodWithItsSignatureAndValues) {
    auto* admob = AdmobHelper::getInstance();
    auto* room = MultiPlayerHelpers::getInstance();
    std::vector<CallCase> cases = {
        {"isSignedIn", [] { NativeUtils::isSignedIn(); }, kNU, "isSignedIn", "()Z", {}},
        {"signIn", [] { NativeUtils::signIn(); }, kNU, "gameServicesSignIn", "()V", {}},
        {"signOut", [] { NativeUtils::signOut(); }, kNU, "gameServicesSignOut", "()V", {}},
        {"submitScore",
         [] { NativeUtils::submitScore("lb", 5000000000LL); },
         kNU,
         "submitScore",
         "(Ljava/lang/String;J)V",
         {A::ofText("lb"), A::ofLong(5000000000LL)}},
        {"unlockAchievement",
         [] { NativeUtils::unlockAchievement("ach"); },
         kNU,
         "unlockAchievement",
         "(Ljava/lang/String;)V",
         {A::ofText("ach")}},
        {"incrementAchievement",
         [] { NativeUtils::incrementAchievement("ach", 3); },
         kNU,
         "incrementAchievement",
         "(Ljava/lang/String;I)V",
         {A::ofText("ach"), A::ofInt(3)}},
        {"showAchievements", [] { NativeUtils::showAchievements(); }, kNU, "showAchievements", "()V", {}},
        {"showLeaderboards", [] { NativeUtils::showLeaderboards(); }, kNU, "showLeaderboards", "()V", {}},
        {"showLeaderboard",
         [] { NativeUtils::showLeaderboard("lb"); },
         kNU,
         "showLeaderboard",
         "(Ljava/lang/String;)V",
         {A::ofText("lb")}},
        {"saveGameDataDrive",
         [] { NativeUtils::saveGameDataDrive("{\"gold\":1}", "Saved Game Data", "TarvolinClassicV2", true); },
         kNU,
         "inCloudSaveOrUpdate",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V",
         {A::ofText("{\"gold\":1}"), A::ofText("Saved Game Data"), A::ofText("TarvolinClassicV2"),
          A::ofBool(true)}},
        {"loadGameDataDrive",
         [] { NativeUtils::loadGameDataDrive("TarvolinClassicV2"); },
         kNU,
         "inCloudLoad",
         "(Ljava/lang/String;)V",
         {A::ofText("TarvolinClassicV2")}},
        {"rateApp", [] { NativeUtils::rateApp(); }, kNU, "rateApp", "()V", {}},
        {"openAppPackage",
         [] { NativeUtils::openAppPackage("a.b"); },
         kNU,
         "openAppPackage",
         "(Ljava/lang/String;)V",
         {A::ofText("a.b")}},
        {"openURL",
         [] { NativeUtils::openURL("https://x.y"); },
         kNU,
         "openLink",
         "(Ljava/lang/String;)V",
         {A::ofText("https://x.y")}},
        {"googleTracking",
         [] { NativeUtils::googleTracking("", "GamePlay", "Button", "pause", 0); },
         kNU,
         "googleTracking",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
         {A::ofText(""), A::ofText("GamePlay"), A::ofText("Button"), A::ofText("pause"), A::ofLong(0)}},
        {"postATweet",
         [] { NativeUtils::postATweet("hi"); },
         kNU,
         "postATweet",
         "(Ljava/lang/String;)V",
         {A::ofText("hi")}},
        {"shareGame()", [] { NativeUtils::shareGame(); }, kNU, "shareGame", "()V", {}},
        {"shareGame(3)",
         [] { NativeUtils::shareGame("t", "m", "/tmp/i.png"); },
         kNU,
         "shareGame",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {A::ofText("t"), A::ofText("m"), A::ofText("/tmp/i.png")}},
        {"shareDialog",
         [] { NativeUtils::shareDialog("t", "m", "l"); },
         kNU,
         "shareDialog",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {A::ofText("t"), A::ofText("m"), A::ofText("l")}},
        {"loadRewardAd",
         [admob] { admob->loadRewardAd("unit"); },
         kAD,
         "LoadRewardAd",
         "(Ljava/lang/String;)V",
         {A::ofText("unit")}},
        {"showRewardAd", [admob] { admob->showRewardAd(); }, kAD, "ShowRewardVideo", "()V", {}},
        {"isRewardLoaded", [admob] { admob->isRewardLoaded(); }, kAD, "IsRewardLoaded", "()Z", {}},
        {"startQuickGame", [room] { room->startQuickGame(); }, kMG, "MultiStartGame", "()V", {}},
        {"invitePlayers", [room] { room->invitePlayers(); }, kMG, "MultiInvitePlayers", "()V", {}},
        {"showInvitations", [room] { room->showInvitations(); }, kMG, "MultiShowInvitations", "()V", {}},
        {"sendMessagePvP",
         [room] { room->sendMessagePvP("{\"datatype\":1}", true); },
         kMG,
         "MultiSendMessage",
         "(Ljava/lang/String;Z)V",
         {A::ofText("{\"datatype\":1}"), A::ofBool(true)}},
        {"leaveRoom", [room] { room->leaveRoom(); }, kMG, "MultiCancelGame", "()V", {}},
        {"invitationAccepted",
         [room] { room->invitationAccepted("inv1"); },
         kMG,
         "MultiInvitationAccepted",
         "(Ljava/lang/String;)V",
         {A::ofText("inv1")}},
        {"isInternetConnected",
         [room] { room->isInternetConnected(); },
         kMG,
         "MultiIsInternetConnected",
         "()Z",
         {}},
        {"getServerAddress",
         [room] { room->getServerAddress(); },
         kMG,
         "MultiServerAddress",
         "()Ljava/lang/String;",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.clear();
        c.call();
        auto calls = host.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].className, c.cls);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].signature, c.signature);
        EXPECT_TRUE(calls[0].args == c.args);
    }
}

// The overload picked by the C++ argument types decides the signature. The method name comes first
// and the class second here, the reverse of setAnswer and setMissing on the recording host.
TEST_F(HostBridgeTest, EveryHostCallOverloadCarriesItsFixedSignature) {
    HostCalls::jniCommonVoidCall("m", "c");
    HostCalls::jniCommonVoidCall("m", "c", 7);
    // Java has no unsigned int, so this overload shares the "(I)V" signature with the signed one
    // above.
    HostCalls::jniCommonVoidCall("m", "c", 4000000000u);
    HostCalls::jniCommonVoidCall("m", "c", 1.5f);
    HostCalls::jniCommonVoidCall("m", "c", std::string("a"));
    // A string literal converts to bool by a built-in conversion, which C++ ranks above building a
    // std::string. This call checks that "b" still travels as text and does not land in the
    // overload with a bool, which the next line uses.
    HostCalls::jniCommonVoidCall("m", "c", "a", "b");
    HostCalls::jniCommonVoidCall("m", "c", "a", true);
    HostCalls::jniCommonVoidCall("m", "c", "a", int64_t{9});
    HostCalls::jniCommonVoidCall("m", "c", "a", 9);
    HostCalls::jniCommonVoidCall("m", "c", "a", "b", "c");
    HostCalls::jniCommonVoidCall("m", "c", "a", "b", "c", false);
    HostCalls::jniCommonVoidCall("m", "c", "a", "b", "c", "d", int64_t{1});
    HostCalls::jniCommonIntCall("m", "c", "a");
    HostCalls::jniCommonIntCall("m", "c", "a", true);
    HostCalls::jniCommonBoolCall("m", "c");
    HostCalls::jniCommonBoolCall("m", "c", 3u);
    HostCalls::jniCommonFloatCall("m", "c");
    HostCalls::jniCommonVoidCallReturnString("m", "c");
    std::vector<std::string> expected = {
        "()V",
        "(I)V",
        "(I)V",
        "(F)V",
        "(Ljava/lang/String;)V",
        "(Ljava/lang/String;Ljava/lang/String;)V",
        "(Ljava/lang/String;Z)V",
        "(Ljava/lang/String;J)V",
        "(Ljava/lang/String;I)V",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
        "(Ljava/lang/String;)I",
        "(Ljava/lang/String;Z)I",
        "()Z",
        "(I)Z",
        "()F",
        "()Ljava/lang/String;",
    };
    auto calls = host.calls();
    // With equal sizes established, expected[k] cannot run past the end in the loop below.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k].signature, expected[k]) << k;
    // An unsigned value keeps its bits in the Java int.
    EXPECT_EQ(calls[2].args[0].i, static_cast<int32_t>(4000000000u));
}

TEST_F(HostBridgeTest, AnswersOfThePresentHostArePassedBack) {
    // The fields of HostResult are, in order, the int, bool, float and text answers. Each answer
    // here fills only the one that its call returns, so a call reading the wrong field would give
    // a zero, false or empty value.
    host.setAnswer("c", "i", HostResult{42, false, 0, ""});
    host.setAnswer("c", "b", HostResult{0, true, 0, ""});
    host.setAnswer("c", "f", HostResult{0, false, 2.5f, ""});
    host.setAnswer("c", "s", HostResult{0, false, 0, "text"});
    EXPECT_EQ(HostCalls::jniCommonIntCall("i", "c", "x"), 42);
    EXPECT_TRUE(HostCalls::jniCommonBoolCall("b", "c"));
    EXPECT_FLOAT_EQ(HostCalls::jniCommonFloatCall("f", "c"), 2.5f);
    EXPECT_EQ(HostCalls::jniCommonVoidCallReturnString("s", "c"), "text");
}

TEST_F(HostBridgeTest, MissingMethodsAndAMissingHostAnswerNeutrallyAndLogTheMethod) {
    LogCapture log;
    host.setMissing(kNU);
    host.setMissing(kAD, "IsRewardLoaded");
    host.setMissing(kMG, "MultiIsInternetConnected");
    host.setMissing(kMG, "MultiServerAddress");
    host.setAnswer(kNU, "isSignedIn", HostResult{0, true, 0, ""});
    EXPECT_FALSE(NativeUtils::isSignedIn());
    EXPECT_FALSE(AdmobHelper::getInstance()->isRewardLoaded());
    EXPECT_FALSE(MultiPlayerHelpers::getInstance()->isInternetConnected());
    // A phone's host names no server.
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getServerAddress(), "");
    NativeUtils::rateApp();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(log.has(
        "cpp ##### HostCalls method not found: com/googleplay/services/AdmobHelper.IsRewardLoaded ()Z"));

    HostCalls::setBackend(nullptr);
    EXPECT_EQ(HostCalls::jniCommonIntCall("m", "c", "a"), 0);
    EXPECT_EQ(HostCalls::jniCommonFloatCall("m", "c"), 0.0f);
    EXPECT_EQ(HostCalls::jniCommonVoidCallReturnString("m", "c"), "");
    EXPECT_FALSE(HostCalls::jniCommonBoolCall("m", "c", 1u));
}

TEST_F(HostBridgeTest, LogLinesKeepUntrustedTextAsArguments) {
    LogCapture log;
    // The text contains printf conversions. If it were used as the format string, %s and %n would
    // look for arguments that were not passed; handed over as an argument, it shows up in the log
    // unchanged.
    NativeUtils::saveGameDataDrive("{\"a\":\"%s%n\"}", "Saved Game Data", "TarvolinClassicV2", true);
    NativeUtils::googleTracking("", "MainMenu", "Button", "%x label", 0);
    EXPECT_TRUE(log.has("cpp NativeUtils saveGameDataDrive {\"a\":\"%s%n\"}"));
    EXPECT_TRUE(log.has("%x label"));
    auto* room = MultiPlayerHelpers::getInstance();
    room->leaveRoom();
    room->startQuickGame();
    EXPECT_TRUE(log.has("==========LEAVE ROOM=========="));
    EXPECT_TRUE(log.has("cpp MultiPlayerHelpers::leaveRoom"));
    EXPECT_TRUE(log.has("cpp MultiPlayerHelpers::startQuickGame"));
}

TEST_F(HostBridgeTest, CallbacksFromAHostThreadReachTheListenerOnlyOnTheFrameThreadAfterAFrame) {
    Recorder rec;
    // One recorder fills all three slots, so its event list shows the order across save, ad and
    // room callbacks.
    NativeUtils::setListener(&rec);
    AdmobHelper::getInstance()->setListener(&rec);
    MultiPlayerHelpers::getInstance()->setListener(&rec);
    fromHostThread([] {
        HostCallbacks::nativeLoadSavedGame("{\"gold\":5}");
        // An empty save text is still an event and must arrive as "load:", so a listener can tell
        // it from no answer.
        HostCallbacks::nativeLoadSavedGame("");
        HostCallbacks::nativeFBShareDialog(true);
        HostCallbacks::nativeRewarded();
        HostCallbacks::nativeRewardedVideoAdClosed();
        HostCallbacks::nativeRewardedVideoAdFailedToLoad();
        HostCallbacks::nativeRewardedVideoAdLoaded();
        HostCallbacks::nativeRewardedVideoAdOpened();
        HostCallbacks::nativeRewardedVideoStarted();
        HostCallbacks::nativeRewardedVideoAdLeftApplication();
        HostCallbacks::nativeSignInResult(false);
        HostCallbacks::nativeJoinedRoom("r1");
        HostCallbacks::nativeStartGame("r1");
        HostCallbacks::nativeCancelGame();
        HostCallbacks::nativePeerLeft("p");
        HostCallbacks::nativeLeftRoom("r1");
        HostCallbacks::nativeStopGame();
        HostCallbacks::nativeMessageReceived("msg");
        HostCallbacks::nativeInvitationReceived("i1", "Ann");
        HostCallbacks::nativeInvitationRemoved("i1");
        HostCallbacks::nativeRoomDisconnected();
    });
    // The host thread has been joined by now, so an empty list means the callbacks are being held
    // back, not that they have yet to be made.
    EXPECT_TRUE(rec.events.empty());
    // A single frame delivers all the waiting callbacks, in the order the host made them.
    eng::Director::getInstance()->stepFrames(1);
    // Some recorded names are easily mixed up: "left" is the ad leaving the application,
    // "leftroom" is the room event, and "outgame" comes from nativeStopGame.
    std::vector<std::string> expected = {"load:{\"gold\":5}",
                                         "load:",
                                         "share:1",
                                         "rewarded",
                                         "closed",
                                         "failed",
                                         "loaded",
                                         "opened",
                                         "started",
                                         "left",
                                         "signin:0",
                                         "joined:r1",
                                         "start:r1",
                                         "cancel",
                                         "peerleft:p",
                                         "leftroom:r1",
                                         "outgame",
                                         "message:msg",
                                         "invited:i1,Ann",
                                         "uninvited:i1",
                                         "disconnected"};
    EXPECT_EQ(rec.events, expected);
    // The test thread calls stepFrames, so it plays the part of the frame thread. Any other id
    // would mean that a listener ran directly on the host's thread.
    for (auto id : rec.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// A scene registers in its constructor and clears the slot in its destructor
// only while the slot still holds it.
struct FakeScene final : Recorder {
    // Registering overwrites whatever listener was there, so a second scene takes over the slots
    // while the first is still alive.
    FakeScene() {
        NativeUtils::setListener(this);
        AdmobHelper::getInstance()->setListener(this);
        MultiPlayerHelpers::getInstance()->setListener(this);
    }
    // Passing this lets clearListener compare before it clears. Setting the slots to null outright
    // would cut off a newer scene that had already registered.
    ~FakeScene() {
        NativeUtils::clearListener(this);
        AdmobHelper::getInstance()->clearListener(this);
        MultiPlayerHelpers::getInstance()->clearListener(this);
    }
};

TEST_F(HostBridgeTest, EventsWithoutAListenerAreDroppedAndTheNextSceneKeepsItsSlot) {
    auto* d = eng::Director::getInstance();
    fromHostThread([] {
        HostCallbacks::nativeLoadSavedGame("nobody");
        HostCallbacks::nativeRewarded();
        HostCallbacks::nativeRoomDisconnected();
    });
    d->stepFrames(1);  // nothing registered: dropped, nothing crashes

    auto first = std::make_unique<FakeScene>();
    auto second = std::make_unique<FakeScene>();  // the scene fading in
    // The order matters: first is destroyed when the slots already belong to second, so its
    // destructor must leave them alone.
    first.reset();                                // the old scene leaves after it
    // The slot holds a pointer to one listener base of the scene. With several bases that address
    // can differ from the address of the object itself, so the cast selects the matching one.
    EXPECT_EQ(NativeUtils::getListener(), static_cast<NativeUtilsListener*>(second.get()));
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), static_cast<AdmobListener*>(second.get()));
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(),
              static_cast<MultiPlayerListener*>(second.get()));
    fromHostThread([] { HostCallbacks::nativeRewarded(); });
    d->stepFrames(1);
    // Exactly one event: the three callbacks made while nobody was registered were not kept for
    // the next listener.
    EXPECT_EQ(second->events, std::vector<std::string>{"rewarded"});

    // Fired while the scene is alive, arriving after it was destroyed: dropped.
    fromHostThread([] {
        HostCallbacks::nativeLoadSavedGame("late");
        HostCallbacks::nativeRewarded();
        HostCallbacks::nativeMessageReceived("late");
    });
    // The three callbacks are already waiting when the scene goes away. The listener therefore has
    // to be looked up when the frame runs; a pointer taken when the host called would by now refer
    // to a destroyed object.
    second.reset();
    EXPECT_EQ(NativeUtils::getListener(), nullptr);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), nullptr);
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), nullptr);
    // There is nothing to compare after this frame; the test passes if the waiting callbacks run
    // through with empty slots.
    d->stepFrames(1);
}

TEST_F(HostBridgeTest, DefaultAdListenerShowsALoadedVideoAtOnceAndGrantsNothing) {
    MyAdmobListener defaults;
    AdmobHelper::getInstance()->setListener(&defaults);
    host.setAnswer(kAD, "IsRewardLoaded", HostResult{0, true, 0, ""});
    fromHostThread([] { HostCallbacks::nativeRewardedVideoAdLoaded(); });
    // The loaded callback has been made, but the handler that asks for the video must wait for the
    // frame.
    EXPECT_TRUE(host.callsOf("ShowRewardVideo").empty());
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(host.callsOf("ShowRewardVideo").size(), 1u);

    // This forgets the prepared answers as well as the calls, so IsRewardLoaded falls back to
    // false for the second half.
    host.clear();
    fromHostThread([] {
        HostCallbacks::nativeRewardedVideoAdLoaded();  // but the host says it is not loaded
        HostCallbacks::nativeRewarded();
        HostCallbacks::nativeRewardedVideoAdClosed();
    });
    eng::Director::getInstance()->stepFrames(1);
    // The default handler asks the host again instead of relying on the callback alone, and shows
    // the video only if the answer is true.
    EXPECT_EQ(host.callsOf("IsRewardLoaded").size(), 1u);
    EXPECT_TRUE(host.callsOf("ShowRewardVideo").empty());
    // The one call is the IsRewardLoaded query, so the rewarded and closed handlers made no host
    // call of their own.
    EXPECT_EQ(host.calls().size(), 1u);
}

TEST_F(HostBridgeTest, SignInWithCallbackAnswersAtOnceWhenSignedInElseAsksTheHost) {
    Recorder rec;
    auto* room = MultiPlayerHelpers::getInstance();
    room->setListener(&rec);
    host.setAnswer(kNU, "isSignedIn", HostResult{0, true, 0, ""});
    room->signInWithCallback();
    // No frame has been stepped: when the player is already signed in, the listener is told within
    // signInWithCallback itself.
    EXPECT_EQ(rec.events, std::vector<std::string>{"signin:1"});
    EXPECT_TRUE(host.callsOf("gameServicesSignIn").empty());

    rec.events.clear();
    // Clearing also drops the prepared true for isSignedIn, which sends the next attempt down the
    // path that asks the host.
    host.clear();
    // The host answers later, from its own thread.
    host.onCall = [](const HostCallRecord& c) {
        // The hook also sees the isSignedIn query that comes first, so it has to pick out the
        // sign-in call by name.
        if (c.method == "gameServicesSignIn")
            std::thread([] { HostCallbacks::nativeSignInResult(true); }).join();
    };
    room->signInWithCallback();
    EXPECT_EQ(host.callsOf("gameServicesSignIn").size(), 1u);
    // The hook joins its thread, so the host's answer came in before signInWithCallback returned.
    // It is still held until the next frame.
    EXPECT_TRUE(rec.events.empty());
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(rec.events, std::vector<std::string>{"signin:1"});
}

TEST_F(HostBridgeTest, NamesAreStoredAndOnlyThisPlayersNamePostsUpdateInfo) {
    DefaultRoomListener scene;
    MultiPlayerHelpers::getInstance()->setListener(&scene);
    // The %s in the name must be stored as it stands, which would fail if the name were used as a
    // format string.
    fromHostThread([] { HostCallbacks::nativeLoadUserName(false, "Peer %s"); });
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(PvpManager::getInstance()->otherName, "Peer %s");
    // The other player's name is stored silently; only the flag true, meaning this player, leads
    // to a post.
    EXPECT_EQ(updateInfoPosts, 0);
    // The four escaped bytes are one UTF-8 character beyond the 16-bit range, and must come
    // through unchanged.
    fromHostThread([] { HostCallbacks::nativeLoadUserName(true, "Me \xF0\x9F\x98\x80"); });
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(PvpManager::getInstance()->thisName, "Me \xF0\x9F\x98\x80");
    EXPECT_EQ(updateInfoPosts, 1);
}

TEST_F(HostBridgeTest, AValidPictureIsStoredAsBgraAndThisPlayersPostsUpdateInfo) {
    DefaultRoomListener scene;
    MultiPlayerHelpers::getInstance()->setListener(&scene);
    // Java packs ARGB in an int: 0xFF112233 is blue 0x33, green 0x22, red 0x11, alpha 0xFF.
    std::vector<int32_t> px(2 * 3, static_cast<int32_t>(0xFF112233u));
    fromHostThread([&] { HostCallbacks::nativeLoadUserImage(true, px.data(), px.size(), 2, 3); });
    px.assign(px.size(), 0);  // the host may reuse its array at once
    // The source array is all zeros by now. The colours checked below can only come out right if
    // the pixels were copied during the callback.
    eng::Director::getInstance()->stepFrames(1);
    auto* pvp = PvpManager::getInstance();
    // Ends the test here if no picture was stored, since the next lines dereference it.
    ASSERT_TRUE(pvp->thisImage);
    EXPECT_EQ(pvp->thisImage->getPixelsWide(), 2);
    EXPECT_EQ(pvp->thisImage->getPixelsHigh(), 3);
    eng::Color4B first = pvp->thisImage->getPixel(0, 0);
    // The swapped byte order must not show: red is 0x11 and blue 0x33, as packed by Java.
    // Confusing the two would give 0x33 first.
    EXPECT_EQ((std::vector<int>{first.r, first.g, first.b, first.a}),
              (std::vector<int>{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_EQ(updateInfoPosts, 1);

    std::vector<int32_t> peer(4, 1);
    fromHostThread([&] { HostCallbacks::nativeLoadUserImage(false, peer.data(), peer.size(), 2, 2); });
    eng::Director::getInstance()->stepFrames(1);
    ASSERT_TRUE(pvp->otherImage);
    // The count is still 1 from this player's picture, so the peer's picture was stored without a
    // post.
    EXPECT_EQ(updateInfoPosts, 1);
}

TEST_F(HostBridgeTest, PicturesWithShortArraysOrOutOfRangeSizesStoreNothingAndPostNothing) {
    LogCapture log;
    DefaultRoomListener scene;
    MultiPlayerHelpers::getInstance()->setListener(&scene);
    // The length is what the host claims, kept apart from the real size of the buffer so that the
    // two can disagree.
    struct Bad {
        int64_t length;
        int w, h;
    };
    // One element more than the largest accepted picture, so the length given in the two oversized
    // rows is real.
    std::vector<int32_t> px(1024 * 1024 + 1, 0);
    // Each row is meant to fail for its own reason. The rows with a side of 1025 need only 1025
    // pixels and claim 1048577, so the length cannot be what refuses them; the row with -2 x -2
    // has a product of 4, equal to its length.
    std::vector<Bad> cases = {
        {5, 2, 3},                   // short array
        {0, 0, 0},                   // zero sizes
        {4, 0, 4},                   // zero width
        {4, 4, 0},                   // zero height
        {4, -2, -2},                 // negative sides, positive product
        {1024 * 1024 + 1, 1025, 1},  // too wide
        {1024 * 1024 + 1, 1, 1025},  // too high
        {6, 65536, 65536},           // product overflows 32 bits to 0
    };
    for (const auto& c : cases) {
        // Capturing by reference is fine here because fromHostThread joins before the loop moves
        // on to the next row.
        fromHostThread([&] { HostCallbacks::nativeLoadUserImage(true, px.data(), c.length, c.w, c.h); });
    }
    eng::Director::getInstance()->stepFrames(1);
    // SetUp emptied the picture, so one wrongly accepted row would be enough to fill it.
    EXPECT_FALSE(PvpManager::getInstance()->thisImage);
    EXPECT_EQ(updateInfoPosts, 0);
    EXPECT_TRUE(log.has("cpp ##### MultiGameListener nativeLoadUserImage refused: 2 x 3 from 5 pixels"));

    // The largest accepted picture still arrives.
    fromHostThread([&] { HostCallbacks::nativeLoadUserImage(true, px.data(), 1024 * 1024, 1024, 1024); });
    // Both sides are exactly 1024 and the length is 1024 x 1024 = 1048576. With 1025 refused
    // above, this pins the limit from both sides.
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_TRUE(PvpManager::getInstance()->thisImage);
}

TEST_F(HostBridgeTest, APictureThatCannotBecomeATextureKeepsThePreviousOne) {
    LogCapture log;
    DefaultRoomListener scene;
    std::vector<uint32_t> px(4, 0xFFFFFFFFu);
    // The handler is called directly, without a host thread or a frame. Through
    // nativeLoadUserImage a short array would be refused earlier, and the failing image creation
    // below would not be reached.
    scene.onPvPLoadUserImage(false, px.data(), 4, 2, 2);
    auto* before = PvpManager::getInstance()->otherImage.get();
    // Without this check, two null pointers would compare equal below and the test would pass with
    // no picture at all.
    ASSERT_TRUE(before);
    scene.onPvPLoadUserImage(false, px.data(), 3, 2, 2);  // too few pixels for 2 x 2
    // The same pointer as before shows that the old picture is replaced only after the new one has
    // been created.
    EXPECT_EQ(PvpManager::getInstance()->otherImage.get(), before);
    EXPECT_TRUE(log.has("cpp ##### cannot init image"));
}

}  // namespace
