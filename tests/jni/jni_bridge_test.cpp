// The JNI bridge against a real JVM: the host's Java classes are fixtures that
// record every call and fire callbacks from Java threads; they load
// libtarvolin.so themselves, so the JVM binds the library's native methods.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "jvm_boot.h"
#include "support/host_events.h"
#include "online/PvpManager.h"
#include "platform/jni/JniHost.h"
#include "platform/jni/JniStrings.h"
#include "services/host/AdmobHelper.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"

namespace {

// Class names for HostCalls use slashes, as JNI class lookups do and as the bridge's log lines
// repeat them; fixture() below takes the dotted form of the same names.
const char* kNU = "com/googleplay/services/NativeUtils";

// ---- the JVM and the fixtures ----

JavaVM* g_vm = nullptr;
// A JNIEnv belongs to one thread, so code on another thread must ask for its own, as the native
// thread test does with jnihost::currentEnv().
JNIEnv* g_env = nullptr;  // of the test's (frame) thread
jnitest::Jvm g_jvm;

// g_vm doubles as the "started" mark and is set only after a successful start. A failed ASSERT
// returns from this function alone and leaves g_vm null, which SetUp then reports for each test.
void startJvmOnce() {
    if (g_vm) return;
    std::string error;
    ASSERT_TRUE(jnitest::startJvm(JNI_TEST_LIBRARY, g_jvm, error)) << error;
    g_vm = g_jvm.vm;
    g_env = g_jvm.env;
}

// A fixture class, through the fixtures' own class loader.
jclass fixture(const char* dottedName) {
    jclass c = jnitest::fixtureClass(g_jvm, dottedName);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, so it only compiles in
    // functions that return void.
    EXPECT_FALSE(g_env->ExceptionCheck());
    return c;
}

// Looked up once, on the first call, so startJvmOnce() must have succeeded before. The class is
// kept as a global reference because a local one is tied to its thread and native frame, while
// this static serves the whole test run.
jclass recorder() {
    static jclass r = static_cast<jclass>(g_env->NewGlobalRef(fixture("com.googleplay.services.Recorder")));
    return r;
}

// The variable arguments are read as sig describes them and the compiler does not compare the two,
// so a wrong signature reads garbage. For "(ZIII)V" pass a jboolean and three ints. The assertions
// end only this helper, not the test that called it; the one on the method id comes before
// va_start, so no argument list is left open.
void callRecorder(const char* method, const char* sig, ...) {
    jmethodID m = g_env->GetStaticMethodID(recorder(), method, sig);
    ASSERT_NE(m, nullptr) << method;
    va_list ap;
    va_start(ap, sig);
    g_env->CallStaticVoidMethodV(recorder(), m, ap);
    va_end(ap);
    ASSERT_FALSE(g_env->ExceptionCheck());
}

// Sets a static boolean of the Java recorder. The value outlives the test, since all tests here
// share one JVM; SetUp therefore puts the three flags back to false.
void setRecorderFlag(const char* field, bool value) {
    jfieldID f = g_env->GetStaticFieldID(recorder(), field, "Z");
    g_env->SetStaticBooleanField(recorder(), f, value ? JNI_TRUE : JNI_FALSE);
}

// Names the fixture method that is to throw. One throw uses the setting up: in the exception test
// the second isSignedIn() answers normally without another call here.
void setThrowOn(const char* method) {
    jfieldID f = g_env->GetStaticFieldID(recorder(), "throwOn", "Ljava/lang/String;");
    jstring s = g_env->NewStringUTF(method);
    g_env->SetStaticObjectField(recorder(), f, s);
    // This thread started the JVM and does not return into Java, so nothing frees its local
    // references in passing; they are released by hand.
    g_env->DeleteLocalRef(s);
}

// The calls the fixtures recorded since the last take, one a line.
std::string takeCalls() {
    jmethodID take = g_env->GetStaticMethodID(recorder(), "take", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(g_env->CallStaticObjectMethod(recorder(), take));
    EXPECT_FALSE(g_env->ExceptionCheck());
    std::string out = jnihost::fromJavaString(g_env, s);
    g_env->DeleteLocalRef(s);
    return out;
}

// Takes UTF-16 units and their count, so a character outside the basic plane is passed as its
// surrogate pair. NewStringUTF would not do: it expects JNI's modified UTF-8, which has no
// four-byte sequences. The caller releases the returned local reference.
jstring javaText(const char16_t* units, size_t n) {
    return g_env->NewString(reinterpret_cast<const jchar*>(units), static_cast<jsize>(n));
}

// ---- game side ----

using test_support::LogCapture;

// One object listens to cloud, advert and room callbacks alike and keeps them in a single list, so
// a test can check their order across the three sources as well as their values.
struct Listener : test_support::HostEventRecorder {
    void registerEverywhere() {
        NativeUtils::setListener(this);
        AdmobHelper::getInstance()->setListener(this);
        MultiPlayerHelpers::getInstance()->setListener(this);
    }
    void leaveEverywhere() {
        NativeUtils::clearListener(this);
        AdmobHelper::getInstance()->clearListener(this);
        MultiPlayerHelpers::getInstance()->clearListener(this);
    }
};

// Overrides nothing, so room events meet the default handlers of MultiPlayerListener. The name and
// picture tests rely on that and look at PvpManager for the outcome.
struct DefaultRoomListener : MultiPlayerListener {};

// The JVM, the recorder's static fields and the game's singletons outlive a single test. SetUp
// brings them to a known state, and TearDown detaches whatever the test registered, so tests may
// run in any order.
class JniBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startJvmOnce(); }
    void SetUp() override {
        ASSERT_NE(g_vm, nullptr);
        ASSERT_NE(HostCalls::getBackend(), nullptr) << "JNI_OnLoad did not install the JNI back end";
        eng::Director::getInstance()->reset();
        NativeUtils::setListener(nullptr);
        AdmobHelper::getInstance()->setListener(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        setRecorderFlag("signedIn", false);
        setRecorderFlag("rewardLoaded", false);
        setRecorderFlag("internet", false);
        setThrowOn("");
        // Throws away calls that an earlier test left untaken; the cloud save test, for one, never
        // takes its own.
        takeCalls();
        auto* pvp = PvpManager::getInstance();
        pvp->thisName.clear();
        pvp->otherName.clear();
        pvp->thisImage.reset();
        pvp->otherImage.reset();
        // The callback captures this fixture object, which gtest destroys after the test while the
        // notification centre lives on, so TearDown must remove the observer.
        eng::NotificationCenter::getInstance()->addObserver(
            this, [this](eng::Ref*) { ++updateInfoPosts; }, "updateinfo");
    }
    void TearDown() override {
        // Checked before anything else: with an exception pending most JNI calls are not allowed,
        // so one left by this test would spoil the next test's set-up.
        EXPECT_FALSE(g_env->ExceptionCheck()) << "a Java exception was left pending";
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        // Listeners are locals of the test body and already destroyed here, so the slots still
        // point at them. They are emptied before the director is reset, and no frame may run in
        // between.
        NativeUtils::setListener(nullptr);
        AdmobHelper::getInstance()->setListener(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        eng::Director::getInstance()->reset();
    }
    int updateInfoPosts = 0;
};

// ---- calls ----

TEST_F(JniBridgeTest, EveryOperationReachesTheRightJavaMethodWithItsValues) {
    auto* admob = AdmobHelper::getInstance();
    auto* room = MultiPlayerHelpers::getInstance();
    NativeUtils::isSignedIn();
    NativeUtils::signOut();
    // More than 32 bits hold: cut to an int it would arrive as 705032704.
    NativeUtils::submitScore("classic", 5000000000LL);
    NativeUtils::unlockAchievement("a1");
    NativeUtils::incrementAchievement("a2", -3);
    NativeUtils::showAchievements();
    NativeUtils::showLeaderboards();
    NativeUtils::showLeaderboard("classic");
    NativeUtils::saveGameDataDrive("{\"gold\":1}", "Saved Game Data", "TarvolinClassicV2", true);
    NativeUtils::rateApp();
    NativeUtils::openAppPackage("com.example");
    NativeUtils::openURL("https://example.com/more");
    NativeUtils::googleTracking("", "GamePlay", "Button", "pause", 0);
    NativeUtils::shareGame();
    // Same Java method name as the call before; only the signature, with three strings instead of
    // none, picks the right overload.
    NativeUtils::shareGame("Title", "I scored 900", "/data/shot.png");
    NativeUtils::shareDialog("Title", "Play with me", "https://example.com/store");
    admob->loadRewardAd("unit-1");
    admob->isRewardLoaded();
    room->startQuickGame();
    room->invitePlayers();
    room->showInvitations();
    room->sendMessagePvP("{\"datatype\":\"score\"}", true);
    room->leaveRoom();
    room->invitationAccepted("inv-9");
    room->isInternetConnected();
    // The recorder puts texts in quotes and leaves numbers and booleans bare, so a value passed as
    // the wrong type shows up. Comparing the whole text also catches extra, missing or reordered
    // calls.
    std::string expected =
        "NativeUtils.isSignedIn\n"
        "NativeUtils.gameServicesSignOut\n"
        "NativeUtils.submitScore|\"classic\"|5000000000\n"
        "NativeUtils.unlockAchievement|\"a1\"\n"
        "NativeUtils.incrementAchievement|\"a2\"|-3\n"
        "NativeUtils.showAchievements\n"
        "NativeUtils.showLeaderboards\n"
        "NativeUtils.showLeaderboard|\"classic\"\n"
        "NativeUtils.inCloudSaveOrUpdate|\"{\"gold\":1}\"|\"Saved Game Data\"|\"TarvolinClassicV2\"|true\n"
        "NativeUtils.rateApp\n"
        "NativeUtils.openAppPackage|\"com.example\"\n"
        "NativeUtils.openLink|\"https://example.com/more\"\n"
        "NativeUtils.googleTracking|\"\"|\"GamePlay\"|\"Button\"|\"pause\"|0\n"
        "NativeUtils.shareGame\n"
        "NativeUtils.shareGame|\"Title\"|\"I scored 900\"|\"/data/shot.png\"\n"
        "NativeUtils.shareDialog|\"Title\"|\"Play with me\"|\"https://example.com/store\"\n"
        "AdmobHelper.LoadRewardAd|\"unit-1\"\n"
        "AdmobHelper.IsRewardLoaded\n"
        "MultiGameHelper.MultiStartGame\n"
        "MultiGameHelper.MultiInvitePlayers\n"
        "MultiGameHelper.MultiShowInvitations\n"
        "MultiGameHelper.MultiSendMessage|\"{\"datatype\":\"score\"}\"|true\n"
        "MultiGameHelper.MultiCancelGame\n"
        "MultiGameHelper.MultiInvitationAccepted|\"inv-9\"\n"
        "MultiGameHelper.MultiIsInternetConnected";
    EXPECT_EQ(takeCalls(), expected);
}

TEST_F(JniBridgeTest, TheRemainingCallShapesPassTheirValuesAndBringBackTheAnswers) {
    // Three overloads of one Java method: the C++ argument types alone decide which signature is
    // looked up.
    HostCalls::jniCommonVoidCall("probe", kNU, -7);
    HostCalls::jniCommonVoidCall("probe", kNU, 1.5f);
    HostCalls::jniCommonVoidCall("probe", kNU, "a", "b");
    EXPECT_EQ(takeCalls(), "NativeUtils.probe|-7\nNativeUtils.probe|1.5\nNativeUtils.probe|\"a\"|\"b\"");
    // The text is two characters, x and U+1F600, but three UTF-16 units and five UTF-8 bytes; the
    // answer 2 shows that the surrogate pair arrived joined.
    EXPECT_EQ(HostCalls::jniCommonIntCall("probeCount", kNU, "x\xF0\x9F\x98\x80"), 2);
    EXPECT_EQ(HostCalls::jniCommonIntCall("probeCount", kNU, "ab", true), 4);
    // An unsigned value travels as the Java int with the same bits.
    EXPECT_TRUE(HostCalls::jniCommonBoolCall("probeBit", kNU, 3000000000u));
    // The value above has its top bit set and reaches Java as -1294967296. This one has it clear,
    // which shows that the answer depends on the argument.
    EXPECT_FALSE(HostCalls::jniCommonBoolCall("probeBit", kNU, 1u));
    EXPECT_FLOAT_EQ(HostCalls::jniCommonFloatCall("probeFloat", kNU), 2.5f);
    // The literal is split because e is a hexadecimal digit: written together, \x9F and the e
    // would be read as one escape. The b in the next test needs the same split.
    EXPECT_EQ(HostCalls::jniCommonVoidCallReturnString("probeText", kNU),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9F\x98\x80");
    // A null Java string comes back as an empty text.
    EXPECT_EQ(HostCalls::jniCommonVoidCallReturnString("probeNull", kNU), "");
    // False is also what a failed call answers, so only true proves that the answer came from
    // Java.
    setRecorderFlag("signedIn", true);
    setRecorderFlag("rewardLoaded", true);
    setRecorderFlag("internet", true);
    EXPECT_TRUE(NativeUtils::isSignedIn());
    EXPECT_TRUE(AdmobHelper::getInstance()->isRewardLoaded());
    EXPECT_TRUE(MultiPlayerHelpers::getInstance()->isInternetConnected());
}

TEST_F(JniBridgeTest, TextsOutsideTheBasicPlaneArriveWholeAndBadBytesAsReplacements) {
    // The 9 recorded after this text counts characters: the smiley is one of them, although it
    // takes two UTF-16 units.
    NativeUtils::postATweet("Smile \xF0\x9F\x98\x80 \xC3\xA9");
    NativeUtils::postATweet(
        "a\xFF"
        "b\xED\xA0\x80");  // a stray byte and an encoded surrogate
    // In the second text the stray byte becomes one replacement character and the encoded
    // surrogate three, one for each of its bytes: a, 1, b and 3 make the length 6.
    EXPECT_EQ(takeCalls(),
              "NativeUtils.postATweet|\"Smile \xF0\x9F\x98\x80 \xC3\xA9\"|9\n"
              "NativeUtils.postATweet|\"a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"|6");
}

TEST_F(JniBridgeTest, AMissingClassOrMethodIsANoOpWithTheNeutralAnswerAndLaterCallsStillWork) {
    LogCapture log;
    HostCalls::jniCommonVoidCall("anything", "com/googleplay/services/NoSuchClass");
    // Checked after each failed lookup, because a missing class or method raises a Java error that
    // would stay pending and upset the next JNI call.
    EXPECT_FALSE(g_env->ExceptionCheck());
    HostCalls::jniCommonVoidCall("noSuchMethod", kNU, "x");
    EXPECT_FALSE(g_env->ExceptionCheck());
    // Present name, other signature: not the method asked for.
    EXPECT_FALSE(HostCalls::jniCommonBoolCall("rateApp", kNU));
    EXPECT_EQ(HostCalls::jniCommonIntCall("nope", "com/googleplay/services/NoSuchClass", "x"), 0);
    EXPECT_EQ(HostCalls::jniCommonFloatCall("nope", kNU), 0.0f);
    EXPECT_EQ(HostCalls::jniCommonVoidCallReturnString("nope", kNU), "");
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_EQ(takeCalls(), "");
    EXPECT_TRUE(
        log.has("cpp ##### HostCalls method not found: com/googleplay/services/NativeUtils.rateApp ()Z"));
    // The earlier failed search for rateApp with a boolean result must not hide the void method of
    // the same name.
    NativeUtils::rateApp();
    EXPECT_EQ(takeCalls(), "NativeUtils.rateApp");
}

TEST_F(JniBridgeTest, AnExceptionThrownByAJavaMethodIsClearedLoggedAndAnswersNeutrally) {
    LogCapture log;
    setThrowOn("rateApp");
    NativeUtils::rateApp();
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_TRUE(
        log.has("cpp ##### JNI call com/googleplay/services/NativeUtils.rateApp()V: "
                "java.lang.IllegalStateException: fixture failure in rateApp"));
    // With the flag true, the false below can only be the neutral answer given after the
    // exception.
    setRecorderFlag("signedIn", true);
    setThrowOn("isSignedIn");
    EXPECT_FALSE(NativeUtils::isSignedIn());
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_TRUE(NativeUtils::isSignedIn());
    // The fixtures record a call before they throw, so the failed ones are listed too.
    EXPECT_EQ(takeCalls(), "NativeUtils.rateApp\nNativeUtils.isSignedIn\nNativeUtils.isSignedIn");
}

TEST_F(JniBridgeTest, ANativeThreadIsAttachedAndFindsTheApplicationClassesCachedAtLoad) {
    // Starts as true so that the check after the thread fails if the lambda returns early; the
    // ASSERT inside leaves only the lambda.
    bool systemLoaderFindsThem = true;
    std::thread([&] {
        JNIEnv* env = jnihost::currentEnv();
        ASSERT_NE(env, nullptr);
        // The plain lookup of a native thread sees only the system class loader...
        jclass direct = env->FindClass(kNU);
        // A failed FindClass leaves its error pending, and the bridge calls below must not start
        // with one.
        if (env->ExceptionCheck()) env->ExceptionClear();
        systemLoaderFindsThem = direct != nullptr;
        // ...yet the bridge reaches the host through the classes cached at load.
        NativeUtils::rateApp();
        MultiPlayerHelpers::getInstance()->sendMessagePvP("m", true);
    }).join();
    EXPECT_FALSE(systemLoaderFindsThem);
    EXPECT_EQ(takeCalls(), "NativeUtils.rateApp\nMultiGameHelper.MultiSendMessage|\"m\"|true");
}

// ---- callbacks ----

TEST_F(JniBridgeTest, CallbacksFiredFromAJavaThreadReachTheListenerOnlyOnTheFrameThreadAfterAFrame) {
    Listener l;
    l.registerEverywhere();
    callRecorder("fireAll", "()V");
    // The Java side has finished firing by now, so an empty list shows that the callbacks were
    // only queued.
    EXPECT_TRUE(l.events.empty());
    eng::Director::getInstance()->stepFrames(1);
    // A single frame delivers the whole batch of 21 events.
    std::vector<std::string> expected = {"load:{\"gold\":7}",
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
                                         "joined:room-1",
                                         "start:room-1",
                                         "cancel",
                                         "peerleft:peer",
                                         "leftroom:room-1",
                                         "outgame",
                                         "message:{\"datatype\":\"score\"}",
                                         "invited:inv-1,Zo\xC3\xAB",
                                         "uninvited:inv-1",
                                         "disconnected"};
    EXPECT_EQ(l.events, expected);
    for (auto id : l.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(JniBridgeTest, CallbacksWithNoListenerOrAfterTheListenersSceneIsDestroyedAreDropped) {
    callRecorder("fireAll", "()V");
    // Runs the first batch out of the queue before a listener registers, so that the two halves of
    // the test stay apart.
    eng::Director::getInstance()->stepFrames(1);  // nobody registered

    // The scene's destructor clears its slots; the events it was fired while
    // alive arrive after that and reach nobody.
    Listener scene;
    scene.registerEverywhere();
    callRecorder("fireAll", "()V");
    // Registered when the events were fired but gone before the frame: the listener is looked up
    // on delivery, not when the event is queued.
    scene.leaveEverywhere();
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_TRUE(scene.events.empty());
    EXPECT_EQ(NativeUtils::getListener(), nullptr);
}

TEST_F(JniBridgeTest, TheCloudSavedGameComesBackThroughTheCallbackOnTheFrameThread) {
    Listener l;
    l.registerEverywhere();
    // The four-byte character has to survive both directions, to Java in the save and back in the
    // load.
    const std::string record = "{\"gold\":30,\"name\":\"\xF0\x9F\x8E\xAE\"}";
    NativeUtils::saveGameDataDrive(record, "Saved Game Data", "TarvolinClassicV2", true);
    NativeUtils::loadGameDataDrive("TarvolinClassicV2");
    EXPECT_TRUE(l.events.empty());
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(l.events, std::vector<std::string>{"load:" + record});
}

TEST_F(JniBridgeTest, SignInAndARewardedVideoAnswerThroughTheirListeners) {
    Listener l;
    l.registerEverywhere();
    MultiPlayerHelpers::getInstance()->signInWithCallback();
    AdmobHelper::getInstance()->showRewardAd();
    EXPECT_TRUE(l.events.empty());
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(l.events, (std::vector<std::string>{"signin:1", "opened", "started", "rewarded", "closed"}));
    // The sign-in state is asked first, and the sign-in starts because SetUp left that flag false.
    EXPECT_EQ(takeCalls(),
              "NativeUtils.isSignedIn\nNativeUtils.gameServicesSignIn\nAdmobHelper.ShowRewardVideo");
}

TEST_F(JniBridgeTest, PlayerNamesAndPicturesAreStoredAndThisPlayersPostUpdateInfo) {
    DefaultRoomListener scene;
    MultiPlayerHelpers::getInstance()->setListener(&scene);
    const char16_t peer[] = u"Zo\u00eb \U0001F600";
    // Counts UTF-16 units without the closing zero: Z, o, the e with diaeresis, a space and two
    // for the smiley make 6.
    jstring name = javaText(peer, sizeof(peer) / sizeof(char16_t) - 1);
    callRecorder("fireName", "(ZLjava/lang/String;)V", JNI_FALSE, name);
    g_env->DeleteLocalRef(name);
    // Six array elements for a picture 2 wide and 3 high, just as many as it needs. The leading
    // boolean selects this player; the name above was fired with false, for the other one.
    callRecorder("fireImage", "(ZIII)V", JNI_TRUE, 6, 2, 3);
    eng::Director::getInstance()->stepFrames(1);
    auto* pvp = PvpManager::getInstance();
    EXPECT_EQ(pvp->otherName, "Zo\xC3\xAB \xF0\x9F\x98\x80");
    ASSERT_TRUE(pvp->thisImage);
    EXPECT_EQ(pvp->thisImage->getPixelsWide(), 2);
    EXPECT_EQ(pvp->thisImage->getPixelsHigh(), 3);
    // Column 1 of row 2 is the last of the six pixels, 2 * 2 + 1 = 5 counted row by row. Its four
    // channels all differ, so a swapped channel order would show.
    eng::Color4B first = pvp->thisImage->getPixel(1, 2);
    EXPECT_EQ((std::vector<int>{first.r, first.g, first.b, first.a}),
              (std::vector<int>{0x11, 0x22, 0x33, 0xFF}));
    // One post and not two: the other player's name was stored without posting.
    EXPECT_EQ(updateInfoPosts, 1);
}

TEST_F(JniBridgeTest, PicturesWithAShortArrayZeroOrHugeSizesStoreNothingAndPostNothing) {
    DefaultRoomListener scene;
    MultiPlayerHelpers::getInstance()->setListener(&scene);
    struct Case {
        int length, w, h;
    };
    // Two cases have a side product that equals the array length, -4 * -4 = 16 and 2048 * 1 =
    // 2048, so comparing the product alone would let them through; each side needs its own limits.
    const Case cases[] = {
        {5, 2, 3},          // short array
        {0, 0, 0},          // zero sizes
        {16, 0, 4},         // zero width
        {16, 4, 0},         // zero height
        {16, -4, -4},       // negative sides
        {2048, 2048, 1},    // wider than accepted, the array would do
        {4, 65536, 65536},  // the product wraps to 0 in 32 bits
        {-1, 2, 2},         // no array at all
    };
    // All cases are queued before the one frame, so a failure below says that some case got
    // through but not which.
    for (const auto& c : cases) callRecorder("fireImage", "(ZIII)V", JNI_TRUE, c.length, c.w, c.h);
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_FALSE(PvpManager::getInstance()->thisImage);
    EXPECT_EQ(updateInfoPosts, 0);
}

}  // namespace
