// The settings store: a cache in front of the device, Base64 on the device,
// the lenient decoder, and writes only when asked for.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "support/read_file.h"
#include "board/test_support.h"

namespace {

using test_support::readFile;

// Follows setting values through three places: the plain text in the UserDefaultEnc cache, the
// Base64 text in eng::UserDefault, and settings.json in a folder made for the test. Setters change
// the cache alone; storingKey and storingAllStringMap carry it to the device. Tests look past the
// cache with deviceValue, and call restart to make the next read come from what was written. Log
// texts are collected too, because some messages are part of what is checked.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        dir = testsupport::freshWritableDir();
        eng::setLogSink(
            [this](eng::LogPriority, const std::string&, const std::string& t) { logs.push_back(t); });
    }
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { eng::setLogSink(nullptr); }
    // A new process: the engine store and the cache forget everything.
    void restart() {
        // Both singletons have to go: a cache left in place would answer the next read itself and
        // prove nothing about the device.
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
    }
    std::string deviceValue(const char* key) {
        // The marker keeps a missing key apart from one stored with an empty value, which reads as
        // "".
        return eng::UserDefault::getInstance()->getStringForKey(key, "<none>");
    }
    UserDefaultEnc* store() { return UserDefaultEnc::getInstance(); }

    std::string dir;
    std::vector<std::string> logs;
};

TEST_F(SettingsStoreTest, ValuesAreStoredAsStandardBase64WithTheKeyInClear) {
    store()->setStringForKey("key_tutorialstep", "3");
    store()->storingKey("key_tutorialstep");
    EXPECT_EQ(deviceValue("key_tutorialstep"), "Mw==");
    EXPECT_NE(readFile(dir + "settings.json").find("\"key_tutorialstep\""), std::string::npos);
    EXPECT_NE(readFile(dir + "settings.json").find("Mw=="), std::string::npos);
}

TEST_F(SettingsStoreTest, EncodingPadsShortGroupsAndEveryValueReadsBack) {
    // The plain lengths cover each padding case: one byte left over gives two signs, two give one,
    // a full group none. The last row passes its length because a zero byte would end the literal;
    // its bits 000000 001111 111110 000000 give "AP+A".
    struct Case {
        std::string plain, stored;
    } cases[] = {{"a", "YQ=="},
                 {"ab", "YWI="},
                 {"abc", "YWJj"},
                 {"", ""},
                 {"\xc3\xa9t\xc3\xa9 \xe2\x9c\x93", "w6l0w6kg4pyT"},
                 {std::string("\x00\xff\x80", 3), "AP+A"}};
    for (const auto& c : cases) {
        EXPECT_EQ(UserDefaultEnc::base64_encode(c.plain), c.stored);
        EXPECT_EQ(UserDefaultEnc::base64_decode(c.stored), c.plain);
    }
    store()->setStringForKey("key_langcode", "\xc3\xa9t\xc3\xa9");
    store()->storingAllStringMap();
    restart();
    EXPECT_EQ(store()->getStringForKey("key_langcode"), "\xc3\xa9t\xc3\xa9");
}

TEST_F(SettingsStoreTest, TheDecoderStopsAtTheFirstCharacterOutsideTheAlphabet) {
    // Bad input yields the whole bytes decoded so far, not an error. "TW" carries 12 bits, so
    // "TW*Fu" gives "M" and drops 4 bits; "TWF" has 18 and gives "Ma"; "T" has only 6 and gives
    // nothing. The padding sign ends decoding as well, so text after it is ignored.
    struct Case {
        const char* stored;
        std::string plain;
    } cases[] = {{"TWFu", "Man"},      {"TW*Fu", "M"},    {"TWE=", "Ma"},
                 {"TQ==TWFu", "M"},    {"TWFu\n", "Man"}, {"T", ""},
                 {"\xc3\xa9TWFu", ""}, {"TWF", "Ma"},     {"TWFu TWFu", "Man"}};
    for (const auto& c : cases) EXPECT_EQ(UserDefaultEnc::base64_decode(c.stored), c.plain) << c.stored;
}

TEST_F(SettingsStoreTest, ValuesSurviveARestartOnlyAfterTheyWereWritten) {
    store()->setStringForKey("key_current_score", "120");
    store()->setStringForKey("key_board_game", "0,0,1");
    store()->storingAllStringMap();
    store()->setStringForKey("key_current_score", "999");  // never written
    restart();
    EXPECT_EQ(store()->getStringForKey("key_current_score"), "120");
    EXPECT_EQ(store()->getStringForKey("key_board_game"), "0,0,1");
}

TEST_F(SettingsStoreTest, NothingReachesTheDeviceOutsideTheWrites) {
    store()->setStringForKey("userdata", "{\"gold\":5}");
    store()->setBoolForKey("key_music", false);
    EXPECT_EQ(store()->getStringForKey("key_rated", "0"), "0");
    EXPECT_EQ(deviceValue("userdata"), "<none>");
    EXPECT_EQ(deviceValue("key_music"), "<none>");
    EXPECT_EQ(deviceValue("key_rated"), "<none>");
    // One key at a time...
    store()->storingKey("userdata");
    EXPECT_EQ(deviceValue("userdata"), UserDefaultEnc::base64_encode("{\"gold\":5}"));
    EXPECT_EQ(deviceValue("key_music"), "<none>");
    // ...or the whole cache, including keys that were only read.
    store()->storingAllStringMap();
    EXPECT_EQ(deviceValue("key_music"), "MA==");
    // The earlier read returned its default "0", but that default was not kept: the key is written
    // with an empty value.
    EXPECT_EQ(deviceValue("key_rated"), "");
}

// What the periodic writes of the desktop program ask before they write.
TEST_F(SettingsStoreTest, TheStoreTellsWhetherTheCacheHoldsChangesTheDeviceLacks) {
    store()->setStringForKey("key_current_score", "120");
    store()->storingAllStringMap();
    restart();
    // The steps build on each other, so their order matters. With 120 on the device, 130 counts as
    // a change and going back to 120 does not: the answer depends on the values, not on whether a
    // setter ran. Writing one key leaves the changes of the others pending.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool unstored;
    } steps[] = {
        {"a fresh cache", [] {}, false},
        {"reads, of stored and of missing keys",
         [this] {
             store()->getStringForKey("key_current_score");
             store()->getBoolForKey("key_music", true);
         },
         false},
        {"a value the device already holds", [this] { store()->setStringForKey("key_current_score", "120"); },
         false},
        {"a new value", [this] { store()->setStringForKey("key_current_score", "130"); }, true},
        {"set back to the device's value", [this] { store()->setStringForKey("key_current_score", "120"); },
         false},
        {"a key the device lacks, set", [this] { store()->setBoolForKey("key_sound", false); }, true},
        {"another key written alone", [this] { store()->storingKey("key_current_score"); }, true},
        {"that key written", [this] { store()->storingKey("key_sound"); }, false},
        {"two changes", [this] {
             store()->setStringForKey("key_board_game", "0,1");
             store()->setStringForKey("key_current_score", "200");
         },
         true},
        {"the whole cache written", [this] { store()->storingAllStringMap(); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(store()->hasUnstoredChanges(), step.unstored) << step.what;
    }
    // A write that fails leaves the change unstored, to be written again.
    store()->setStringForKey("key_current_score", "300");
    eng::FileUtils::getInstance()->setWritablePath("/proc/self");
    // The device still has 200 and the cache 300. If the failed write cleared the change, a caller
    // that writes only when asked to would not try again.
    EXPECT_FALSE(store()->storingAllStringMap());
    EXPECT_TRUE(store()->hasUnstoredChanges());
    eng::FileUtils::getInstance()->setWritablePath(dir);
    eng::FileUtils::getInstance()->clearFailedWrites();
}

TEST_F(SettingsStoreTest, StoringAKeyNeverUsedWritesNothing) {
    store()->storingKey("key_firstsignin");
    EXPECT_FALSE(eng::UserDefault::getInstance()->hasKey("key_firstsignin"));
}

TEST_F(SettingsStoreTest, EmptyValuesYieldTheCallersDefault) {
    EXPECT_EQ(store()->getStringForKey("key_never", "dflt"), "dflt");
    store()->setStringForKey("key_langcode", "en");
    store()->setStringForKey("key_langcode", "");
    EXPECT_EQ(store()->getStringForKey("key_langcode", "fr"), "fr");
    // A device value is read once, then served from the cache.
    eng::UserDefault::getInstance()->setStringForKey("key_sound", "MA==");
    EXPECT_EQ(store()->getStringForKey("key_sound", "1"), "0");
    eng::UserDefault::getInstance()->setStringForKey("key_sound", "MQ==");
    EXPECT_EQ(store()->getStringForKey("key_sound", "1"), "0");
}

TEST_F(SettingsStoreTest, BoolsAreOneOrZeroAndAnyOtherTextIsTrue) {
    // Text is compared, not parsed as a number: "00" is true. Empty text takes the caller's
    // default.
    struct Case {
        const char* text;
        bool dflt, want;
    } cases[] = {{"0", true, false},  {"1", false, true}, {"yes", false, true},
                 {"00", false, true}, {"", true, true},   {"", false, false}};
    for (const auto& c : cases) {
        store()->setStringForKey("key_alreadysync", c.text);
        EXPECT_EQ(store()->getBoolForKey("key_alreadysync", c.dflt), c.want) << "'" << c.text << "'";
    }
    logs.clear();
    store()->setBoolForKey("key_alreadysignin", true);
    EXPECT_EQ(store()->getStringForKey("key_alreadysignin"), "1");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back(), "cpp UserDefaultEnc setBoolForKey key_alreadysignin 1");
}

TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndLogged) {
    // A writable folder below a plain file cannot be created.
    std::ofstream(dir + "blocker") << "x";
    eng::FileUtils::getInstance()->setWritablePath(dir + "blocker/sub/");
    restart();
    store()->setStringForKey("userdata", "{}");
    logs.clear();
    EXPECT_FALSE(store()->storingKey("userdata"));
    EXPECT_FALSE(store()->storingAllStringMap());
    bool logged = false;
    for (const auto& l : logs) logged = logged || l.rfind("cpp ##### UserDefaultEnc", 0) == 0;
    EXPECT_TRUE(logged);
    // Back on a good folder the same call succeeds.
    eng::FileUtils::getInstance()->setWritablePath(dir);
    // Only the engine store is reset. The cache still holds "{}", so the value can be written
    // without being set again.
    eng::UserDefault::resetForTests();
    EXPECT_TRUE(store()->storingAllStringMap());
}

// The whole cache goes to the device in one replacement of the file. A
// process killed at any write of that save leaves the old values of every
// key or the new ones, never new music with old sound.
TEST_F(SettingsStoreTest, AProcessKilledWhileWritingTheCacheNeverMixesTwoSaves) {
    const char* keys[] = {"key_music", "key_sound", "key_current_score", "key_board_game", "userdata"};
    // Each value names its own key, so a value that lands under the wrong key fails as well.
    for (const char* key : keys) store()->setStringForKey(key, std::string("old ") + key);
    ASSERT_TRUE(store()->storingAllStringMap());
    // If the save makes fewer writes than dieAtWrite, the hook does not fire and the child leaves
    // through _exit with the save finished. For that reason the exit status is not checked, and
    // either generation is accepted after the first round.
    for (int dieAtWrite = 1; dieAtWrite <= 3; ++dieAtWrite) {
        SCOPED_TRACE(dieAtWrite);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not return from this block, or it would go on running the tests as a
        // second copy of the parent.
        if (child == 0) {
            eng::FileUtils::setWriteHookForTests([dieAtWrite](const std::string&, const std::string&) {
                static int writes = 0;
                if (++writes == dieAtWrite) ::raise(SIGKILL);
            });
            for (const char* key : keys) store()->setStringForKey(key, std::string("new ") + key);
            store()->storingAllStringMap();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child's changes live in its own memory. Without this the parent would read its own
        // cached values instead of the file.
        restart();
        std::string first = store()->getStringForKey(keys[0], "");
        ASSERT_TRUE(first.rfind("old ", 0) == 0 || first.rfind("new ", 0) == 0) << first;
        std::string generation = first.substr(0, 4);
        for (const char* key : keys) EXPECT_EQ(store()->getStringForKey(key, ""), generation + key);
        // The first write of the save is the only one: killed there, the
        // device still holds the old save whole.
        if (dieAtWrite == 1) {
            EXPECT_EQ(generation, "old ");
        }
    }
}

}  // namespace
