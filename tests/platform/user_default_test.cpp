// UserDefault: the settings.json store survives crashes and damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"

using namespace eng;

namespace {

using test_support::readFile;

// Replaces whatever the path held, which lets a test swap the store for damaged text behind the
// back of UserDefault.
void writeRaw(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Lists through the shell's ls, so names starting with a dot are left out and a missing folder
// gives an empty list. fgets keeps the line break, which is cut off before the name is stored.
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    std::string cmd = "ls -1 '" + dir + "'";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, p)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            names.push_back(s);
        }
        pclose(p);
    }
    return names;
}

// Runs each test on a store in its own temporary folder. UserDefault::resetForTests stands for a
// program restart: values in memory are forgotten, the file stays, and the next access reads it
// again. Tests go on using a pointer fetched before the reset, so the instance has to stay valid
// across it.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        char tmpl[] = "/tmp/tarvolin-ud-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The folder is set before the reset, so the store's next opening looks in the new folder.
        FileUtils::getInstance()->setWritablePath(dir);
        UserDefault::resetForTests();
        setLogSink([this](LogPriority p, const std::string&, const std::string& text) {
            // Only warnings and worse are kept, so a test can demand none, or exactly one,
            // whatever else is logged.
            if (p >= LogPriority::Warn) warnings.push_back(text);
        });
    }
    void TearDown() override {
        setLogSink(nullptr);
        // Hooks set by the tests refer to their locals, so the hook goes before any further
        // cleanup can cause a write.
        FileUtils::setWriteHookForTests(nullptr);
        UserDefault::resetForTests();
        FileUtils::getInstance()->setWritablePath("");
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
        Director::getInstance()->reset();
    }
    std::string storePath() const { return dir + "/settings.json"; }

    std::string dir;
    std::vector<std::string> warnings;
};

}  // namespace

TEST_F(UserDefaultTest, ValuesPersistAcrossReopeningAsOneJsonObject) {
    auto* ud = UserDefault::getInstance();
    // Asking with a default returns it but doesn't store it, so hasKey stays false.
    EXPECT_EQ(ud->getStringForKey("volume", "1"), "1");
    EXPECT_FALSE(ud->hasKey("volume"));
    ud->setStringForKey("volume", "MA==");
    // A line break, quotes and a control byte all need escaping in JSON and must come back byte
    // for byte.
    ud->setStringForKey("record", std::string("line\n\"quoted\"\x01\xc3\xa9", 14));
    ud->setStringForKey("gone", "x");
    ud->deleteValueForKey("gone");

    UserDefault::resetForTests();
    EXPECT_EQ(ud->getStringForKey("volume"), "MA==");
    EXPECT_EQ(ud->getStringForKey("record"), std::string("line\n\"quoted\"\x01\xc3\xa9", 14));
    EXPECT_FALSE(ud->hasKey("gone"));
    EXPECT_EQ(ud->getStringForKey("gone", "dflt"), "dflt");

    std::string text = readFile(storePath());
    EXPECT_EQ(text.front(), '{');
    // Fixes the layout on disk, including the space after the colon. A change to the writer's
    // formatting shows up here.
    EXPECT_NE(text.find("\"volume\": \"MA==\""), std::string::npos) << text;
    EXPECT_TRUE(warnings.empty());
}

TEST_F(UserDefaultTest, WriterKilledBeforeItsRenameLeavesThePreviousStoreIntact) {
    auto* ud = UserDefault::getInstance();
    ud->setStringForKey("record", "old record");
    ud->setStringForKey("theme", "MQ==");
    const std::string before = readFile(storePath());

    // The pipe tells the parent when the child has reached the hook. The read below blocks until
    // that byte arrives, so the kill hits between the finished temporary file and the rename
    // without relying on timing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: stops between its complete temporary file and the rename.
        close(ready[0]);
        FileUtils::setWriteHookForTests([&](const std::string&, const std::string&) {
            char c = 'r';
            (void)!write(ready[1], &c, 1);
            for (;;) pause();
        });
        // Drops the values inherited through fork, so the child opens the store from disk as a
        // separate program would.
        UserDefault::resetForTests();
        UserDefault::getInstance()->setStringForKey("record", std::string(100000, 'n'));
        _exit(3);  // never reached: the parent kills us first
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 and the assertion fail, instead of blocking for good.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // SIGKILL can't be caught, so the child gets no chance to remove its temporary file.
    kill(child, SIGKILL);
    int status = 0;
    // Reaping the child releases its process id. Until then the writer of the leftover file would
    // still appear to exist. The status then confirms that the signal ended it and not an ordinary
    // exit.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The half-done write left its temporary file; the store itself is the old one.
    bool sawTemp = false;
    // rfind with position 0 can match only at the start, so this is a prefix test. The listing has
    // to come before the store is reopened, because reopening removes the leftovers.
    for (const auto& n : listDir(dir)) sawTemp |= n.rfind("settings.json.tmp-", 0) == 0;
    EXPECT_TRUE(sawTemp);
    EXPECT_EQ(readFile(storePath()), before);

    UserDefault::resetForTests();
    EXPECT_EQ(ud->getStringForKey("record"), "old record");
    EXPECT_EQ(ud->getStringForKey("theme"), "MQ==");
    EXPECT_TRUE(warnings.empty());
    // Reopening cleared the dead writer's leftovers.
    for (const auto& n : listDir(dir)) EXPECT_NE(n.rfind("settings.json.tmp-", 0), 0u) << n;

    // And the store keeps working.
    ud->setStringForKey("record", "new record");
    UserDefault::resetForTests();
    EXPECT_EQ(ud->getStringForKey("record"), "new record");
}

TEST_F(UserDefaultTest, DamagedStoreFileIsSetAsideWithAWarningNotOverwritten) {
    // One text is cut short, one is empty, one is valid JSON with an array as its root, and one
    // isn't valid text at all. They all differ, so the copies are numbered 1 to 4 in step with n.
    const char* damaged[] = {"{\"record\": \"trunc", "", "[1,2,3]", "\xff\xfe garbage"};
    int n = 0;
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        ++n;
        writeRaw(storePath(), text);
        warnings.clear();
        UserDefault::resetForTests();
        auto* ud = UserDefault::getInstance();
        // The first read after the reset opens the file. It finds the damage, moves the file aside
        // with one warning and answers with the default.
        EXPECT_EQ(ud->getStringForKey("record", "none"), "none");
        ASSERT_EQ(warnings.size(), 1u);
        std::string aside = storePath() + ".damaged-" + std::to_string(n);
        EXPECT_NE(warnings[0].find(aside), std::string::npos) << warnings[0];
        EXPECT_EQ(readFile(aside), text);
        ud->setStringForKey("volume", "MQ==");
        EXPECT_EQ(readFile(aside), text);  // the new store does not touch the kept copy
        UserDefault::resetForTests();
        EXPECT_EQ(ud->getStringForKey("volume"), "MQ==");
    }
}

// The number under "b" isn't converted to text but dropped, while "a" stays usable. The file is
// valid JSON, but dropping entries would lose data, so the whole original is kept as copy 1 with a
// single warning.
TEST_F(UserDefaultTest, EntriesThatAreNotTextsAreDroppedButTheOriginalIsKept) {
    const std::string text = "{\"a\": \"kept\", \"b\": 5, \"c\": {\"x\": 1}}";
    writeRaw(storePath(), text);
    auto* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getStringForKey("a"), "kept");
    EXPECT_FALSE(ud->hasKey("b"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(readFile(storePath() + ".damaged-1"), text);
}

TEST_F(UserDefaultTest, FailedWriteIsLoggedAndRetriedByFlush) {
    auto* ud = UserDefault::getInstance();
    ud->setStringForKey("a", "1");
    // A folder in place of the store file makes the rename fail.
    unlink(storePath().c_str());
    // The temporary file can still be written beside it, but a file can't be renamed over a
    // folder, so the write fails at its last step.
    ASSERT_EQ(mkdir(storePath().c_str(), 0755), 0);
    warnings.clear();
    ud->setStringForKey("a", "2");
    EXPECT_FALSE(warnings.empty());
    rmdir(storePath().c_str());
    // The failed value is still held in memory, and flush writes it now that the folder is gone.
    // The reset that follows forgets the memory, so the "2" read afterwards can only come from the
    // file.
    ud->flush();
    UserDefault::resetForTests();
    EXPECT_EQ(ud->getStringForKey("a"), "2");
}

// A relative data folder (--data-dir saves) is the same folder at every
// start: the store is found again, never taken for damaged and set aside.
TEST_F(UserDefaultTest, ARelativeDataFolderKeepsItsStoreAcrossStarts) {
    // The working folder belongs to the whole process, so it is remembered here and restored
    // below, before TearDown deletes the folder the test has moved into.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        FileUtils::getInstance()->setWritablePath("saves");
        // The relative name is turned into a full path when it is set, so later changes of the
        // working folder don't move the store.
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), dir + "/saves/");
        UserDefault::resetForTests();
        auto* ud = UserDefault::getInstance();
        // Start 1 finds nothing and gets "0", start 2 reads the "1" left by start 1, and start 3
        // reads "2". A store lost or set aside on the way would give "0" again.
        EXPECT_EQ(ud->getStringForKey("starts", "0"), std::to_string(start - 1));
        ud->setStringForKey("starts", std::to_string(start));
    }
    EXPECT_EQ(chdir(cwd), 0);
    // Comparing the whole listing also rules out damaged copies and leftover temporary files.
    EXPECT_EQ(listDir(dir + "/saves"), std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(warnings.empty());
}

// A batch reaches the file in one replacement: one temporary file, renamed
// once, so no moment exists at which the file holds part of it.
TEST_F(UserDefaultTest, ABatchOfKeysIsOneReplacementOfTheFile) {
    auto* ud = UserDefault::getInstance();
    std::vector<std::pair<std::string, std::string>> batch;
    // Written before the hook is set, so this first write isn't counted and the second batch
    // really changes all 15 values.
    for (int k = 0; k < 15; ++k) batch.emplace_back("key_" + std::to_string(k), "old");
    ASSERT_TRUE(ud->setStringsForKeys(batch));
    for (auto& entry : batch) entry.second = "new";

    std::vector<std::string> replaced;
    FileUtils::setWriteHookForTests([&](const std::string& temp, const std::string& target) {
        replaced.push_back(target);
        // The one temporary file already holds every new value.
        EXPECT_EQ(readFile(temp).find("\"old\""), std::string::npos);
    });
    ASSERT_TRUE(ud->setStringsForKeys(batch));
    // Fifteen changed keys give one entry, because the hook runs once per replacement and not once
    // per key.
    EXPECT_EQ(replaced, std::vector<std::string>{storePath()});
    // Nothing changed: nothing written.
    ASSERT_TRUE(ud->setStringsForKeys(batch));
    EXPECT_EQ(replaced.size(), 1u);
    FileUtils::setWriteHookForTests(nullptr);

    UserDefault::resetForTests();
    for (const auto& [key, value] : batch) EXPECT_EQ(ud->getStringForKey(key.c_str()), "new") << key;
}

// Damaged store files met on many starts are kept up to a cap; the oldest
// copy goes first, and the same damage met again is not kept twice.
TEST_F(UserDefaultTest, DamagedStoreCopiesAreCappedDroppingTheOldest) {
    const int starts = 20;
    for (int n = 1; n <= starts; ++n) {
        // The missing closing brace makes the file damaged, and the number makes each copy
        // different, so none is taken for a repeat of an earlier one.
        writeRaw(storePath(), "{\"torn\": " + std::to_string(n));
        UserDefault::resetForTests();
        UserDefault::getInstance()->getStringForKey("any");
    }
    // Repeats the damage of the last start. Were it stored again, it would appear twice and push
    // out a copy that should remain.
    writeRaw(storePath(), "{\"torn\": " + std::to_string(starts));
    UserDefault::resetForTests();
    UserDefault::getInstance()->getStringForKey("any");

    std::vector<std::string> kept;
    for (const auto& name : listDir(dir))
        if (name.rfind("settings.json.damaged-", 0) == 0) kept.push_back(readFile(dir + "/" + name));
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> newest;
    // The newest copies run from starts minus the cap plus 1 up to starts. With a cap of 5, for
    // example, that would be 16 to 20.
    for (int n = starts - FileUtils::kMaxDamagedCopies + 1; n <= starts; ++n)
        newest.push_back("{\"torn\": " + std::to_string(n));
    // Both lists are sorted as text, where "10" comes before "9", so neither the order of ls nor
    // that of the numbers matters.
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(kept, newest);
}

// Whatever names the folder holds, a damaged store is kept under a number
// no file has: the copies of two damaged stores never land on one name.
TEST_F(UserDefaultTest, DamagedStoresAreKeptUnderNumbersNoFileHas) {
    struct Case {
        std::vector<std::string> present;  // copy numbers in the folder before
        std::vector<std::string> keptAs;   // the numbers two new damaged stores get
    } cases[] = {
        {{"999999999"}, {"1000000000", "1000000001"}},
        {{"3", "0017", "x"}, {"4", "5"}},
        {{"9999999999999999999999"}, {"1", "2"}},
        {{"1", "2", "9999999999999999999999"}, {"3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.front());
        for (const auto& name : listDir(dir))
            if (name.rfind("settings.json", 0) == 0) std::remove((dir + "/" + name).c_str());
        for (const auto& n : c.present) writeRaw(storePath() + ".damaged-" + n, "older copy " + n);
        for (size_t k = 0; k < c.keptAs.size(); ++k) {
            writeRaw(storePath(), "{\"torn\": " + std::to_string(k));
            UserDefault::resetForTests();
            UserDefault::getInstance()->getStringForKey("any");
            EXPECT_EQ(readFile(storePath() + ".damaged-" + c.keptAs[k]), "{\"torn\": " + std::to_string(k));
        }
        for (const auto& n : c.present) EXPECT_EQ(readFile(storePath() + ".damaged-" + n), "older copy " + n);
    }
}

