// FileUtils: lookups through search paths, atomic writes and property lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/engine_config.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/sax_parser.h"

using namespace eng;

namespace {

// Returns an empty string when the folder can't be made, which SetUp turns into a failed
// assertion. mkdtemp writes the chosen name over the X characters in place, so the template has to
// be a writable array and not a pointer to a literal.
std::string makeTempDir() {
    char tmpl[] = "/tmp/tarvolin-fu-XXXXXX";
    char* d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string();
}

// Writes around FileUtils, so a test's input doesn't depend on the code being tested. The stream
// closes on return, so the text is on disk before the caller's next line reads it. The folder has
// to exist already: a failed open isn't reported here.
void writeRaw(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Gives each test its own temporary folder as the asset root and collects log texts in logs.
// FileUtils is one shared instance, so it is reset on both sides of a test to keep search paths
// and remembered failures from leaking into the next one.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeTempDir();
        ASSERT_FALSE(root.empty());
        fu = FileUtils::getInstance();
        fu->resetForTests();
        fu->setAssetRoot(root);
        // The sink stores messages of every priority, so a check for exactly one entry also counts
        // plain information messages. It captures this, so it has to be gone before the fixture is
        // destroyed.
        setLogSink([this](LogPriority, const std::string&, const std::string& text) { logs.push_back(text); });
    }
    void TearDown() override {
        // Uninstalled before the other cleanup, so that nothing logged from here on is pushed into
        // a vector that is about to go away.
        setLogSink(nullptr);
        fu->resetForTests();
        std::string cmd = "rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
    }
    std::string root;
    FileUtils* fu = nullptr;
    std::vector<std::string> logs;
};

}  // namespace

TEST_F(FileUtilsTest, ARelativeAssetRootFindsFilesThatCanBeOpenedAgainByTheirPath) {
    writeRaw(root + "/top.txt", "top");
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(std::filesystem::path(root).parent_path());
    fu->setAssetRoot(std::filesystem::path(root).filename().string());
    const std::string found = fu->fullPathForFilename("top.txt");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(found, root + "/top.txt");
    // The path found is taken as it is, wherever the program runs from.
    EXPECT_EQ(fu->getStringFromFile(found), "top");
}

// Both folders hold an a.png with different content, so the result shows which folder was asked
// first. f.ttf is only in the second folder, and top.txt is in neither, so it can only come from
// the fallback to the asset root. A name that isn't found gives an empty string, as does an empty
// name.
TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheAssetRoot) {
    fu->createDirectory(root + "/images");
    fu->createDirectory(root + "/fonts");
    writeRaw(root + "/images/a.png", "img");
    writeRaw(root + "/fonts/a.png", "font");
    writeRaw(root + "/fonts/f.ttf", "ttf");
    writeRaw(root + "/top.txt", "top");

    fu->setSearchPaths({"images", "fonts"});
    EXPECT_EQ(fu->fullPathForFilename("a.png"), root + "/images/a.png");
    EXPECT_EQ(fu->fullPathForFilename("f.ttf"), root + "/fonts/f.ttf");
    EXPECT_EQ(fu->fullPathForFilename("top.txt"), root + "/top.txt");
    EXPECT_EQ(fu->fullPathForFilename("nothing.png"), "");
    EXPECT_EQ(fu->fullPathForFilename(""), "");

    // Setting the list replaces it: images is no longer searched.
    fu->setSearchPaths({"fonts"});
    EXPECT_EQ(fu->getSearchPaths().size(), 1u);
    EXPECT_EQ(fu->fullPathForFilename("a.png"), root + "/fonts/a.png");

    // Absolute names come back as given when they exist.
    EXPECT_EQ(fu->fullPathForFilename(root + "/images/a.png"), root + "/images/a.png");
    EXPECT_EQ(fu->fullPathForFilename(root + "/images/none.png"), "");
    // Works on the names alone: neither sheets/atlas.plist nor sheets/tex.png exists here. The
    // last part of the second argument is replaced, so "sheets/atlas.plist" with "tex.png" becomes
    // "sheets/tex.png". An absolute first argument ignores the second.
    EXPECT_EQ(fu->fullPathFromRelativeFile("tex.png", "sheets/atlas.plist"), "sheets/tex.png");
    EXPECT_EQ(fu->fullPathFromRelativeFile("/abs/tex.png", "sheets/atlas.plist"), "/abs/tex.png");
}

// Asks for the same name before the file exists, while it exists and after it is deleted. writeRaw
// and unlink don't tell FileUtils anything, so a remembered hit or miss would give the wrong
// answer at one of these points.
TEST_F(FileUtilsTest, ExistenceFollowsTheDiskWithoutStaleAnswers) {
    std::string p = root + "/later.txt";
    EXPECT_FALSE(fu->isFileExist("later.txt"));
    writeRaw(p, "hello");
    EXPECT_TRUE(fu->isFileExist("later.txt"));
    EXPECT_EQ(fu->getStringFromFile("later.txt"), "hello");
    unlink(p.c_str());
    EXPECT_FALSE(fu->isFileExist("later.txt"));
    // A missing file reads as empty, just like a file without content. Code that must tell the two
    // apart has to ask isFileExist.
    EXPECT_EQ(fu->getStringFromFile("later.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("later.txt").empty());
    EXPECT_FALSE(fu->isFileExist(root));  // a folder is not a file
    EXPECT_TRUE(fu->isDirectoryExist(root));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    std::string p = root + "/data.bin";
    // The zero byte in front would cut the data to nothing if it were handled as a C string on the
    // way, and 255 checks that high bytes survive.
    std::vector<uint8_t> bytes{0, 1, 2, 255};
    ASSERT_TRUE(fu->writeDataToFile(bytes, p));
    EXPECT_EQ(fu->getDataFromFile(p), bytes);
    ASSERT_TRUE(fu->writeStringToFile("second", p));
    EXPECT_EQ(fu->getStringFromFile(p), "second");
    std::string seenTemp;
    // The hook gets the temporary path and the target path after the temporary file is complete
    // and before the rename. That is the one moment at which both contents can be seen side by
    // side: "third" in the temporary file, "second" in the target.
    FileUtils::setWriteHookForTests([&](const std::string& tmp, const std::string&) {
        seenTemp = tmp;
        EXPECT_EQ(fu->getStringFromFile(tmp), "third");
        EXPECT_EQ(fu->getStringFromFile(p), "second");  // old content until the rename
    });
    ASSERT_TRUE(fu->writeStringToFile("third", p));
    // The hook is static and refers to locals of this test, so it must be cleared before they go
    // out of scope.
    FileUtils::setWriteHookForTests(nullptr);
    EXPECT_EQ(fu->getStringFromFile(p), "third");
    // Shows that the hook ran. Without this check the next one would pass on an empty name.
    EXPECT_FALSE(seenTemp.empty());
    EXPECT_FALSE(fu->isFileExist(seenTemp));
}

// The parent folder is missing and a write doesn't create it, so the call returns false and logs.
// An empty path is refused as well.
TEST_F(FileUtilsTest, FailedWriteIsReportedAndLogged) {
    logs.clear();
    EXPECT_FALSE(fu->writeStringToFile("x", root + "/no/such/folder/f.txt"));
    EXPECT_FALSE(logs.empty());
    EXPECT_FALSE(fu->writeStringToFile("x", ""));
}

// A writer killed before its rename leaves its temporary file; the next
// write of the same file removes it, while one of a live process stays.
TEST_F(FileUtilsTest, AWriteRemovesTheTemporariesOfDeadWritersOfTheSameFile) {
    // A child that exits at once supplies the process id of a writer that is gone. It has to be
    // waited for, because an exited child keeps its id until it is reaped. _exit keeps the child
    // from running the test program's own exit handlers.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string target = root + "/shot.png";
    // Temporary names are the target, ".tmp-", the writer's process id, and a number, such as
    // shot.png.tmp-1234-0. Cleanup depends on this form, so a change to the naming must be made
    // here too.
    const std::string stale = target + ".tmp-" + std::to_string(dead) + "-0";
    // Uses the parent's id, which belongs to a running process other than this one, so the file
    // must survive because its writer is alive.
    const std::string live = target + ".tmp-" + std::to_string(getppid()) + "-0";
    // The writer is dead but the target is another file, so writing shot.png must leave this one
    // alone.
    const std::string other = root + "/other.png.tmp-" + std::to_string(dead) + "-0";
    for (const auto& p : {stale, live, other}) writeRaw(p, "half a picture");
    ASSERT_TRUE(fu->writeStringToFile("picture", target));
    EXPECT_FALSE(fu->isFileExist(stale));
    EXPECT_TRUE(fu->isFileExist(live));
    EXPECT_TRUE(fu->isFileExist(other));
}

// Failed writes are remembered per file until a write of that file succeeds,
// so a program can tell at its end what did not reach the disk and why.
TEST_F(FileUtilsTest, FailedWritesAreRememberedUntilTheFileIsWritten) {
    // The folder "blocked" doesn't exist yet, so writes into it fail. Two failures of the same
    // path make one entry, and the successful write of the other file must not clear it.
    const std::string blocked = root + "/blocked/f.txt", other = root + "/other.txt";
    EXPECT_FALSE(fu->writeStringToFile("x", blocked));
    EXPECT_FALSE(fu->writeStringToFile("y", blocked));
    ASSERT_TRUE(fu->writeStringToFile("z", other));
    auto failed = fu->getFailedWrites();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].path, blocked);
    EXPECT_NE(failed[0].reason.find("No such file or directory"), std::string::npos) << failed[0].reason;

    // Creating the folder only removes the cause. The entry goes when the file itself is written.
    ASSERT_TRUE(fu->createDirectory(root + "/blocked"));
    ASSERT_TRUE(fu->writeStringToFile("x", blocked));
    EXPECT_TRUE(fu->getFailedWrites().empty());
}

// Kept copies of damaged data: numbered from 1 up, the same data kept once,
// and at the cap the oldest copy goes, never the data kept now.
TEST_F(FileUtilsTest, DamagedCopiesAreKeptOnceEachAndTheOldestGoAtTheCap) {
    const std::string prefix = root + "/store.damaged-";
    struct Step {
        const char* data;
        const char* keptAs;  // number of the copy that holds the data
    } steps[] = {{"a", "1"}, {"b", "2"}, {"a", "1"}, {"c", "3"}, {"d", "4"}, {"b", "2"}, {"e", "5"}};
    // With a cap of 3: "a" and "b" become 1 and 2, the second "a" finds copy 1, "c" becomes 3, and
    // "d" becomes 4 and pushes out 1. The second "b" still finds copy 2, but that doesn't make it
    // younger, so "e" becomes 5 and pushes out 2. Copies 3, 4 and 5 remain.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.data);
        EXPECT_EQ(fu->keepDamagedCopy(step.data, prefix, ".json", 3), prefix + step.keptAs + ".json");
    }
    // "a" and "b" were the oldest once "d" and "e" came.
    for (const char* gone : {"1", "2"}) EXPECT_FALSE(fu->isFileExist(prefix + gone + ".json")) << gone;
    EXPECT_EQ(fu->getStringFromFile(prefix + "3.json"), "c");
    EXPECT_EQ(fu->getStringFromFile(prefix + "5.json"), "e");

    // A whole file is moved aside under the same rules.
    const std::string file = root + "/host.json", bad = file + ".bad-";
    // The third text equals the first, so it is matched to copy 1 and no copy 3 appears. The
    // damaged file itself must still disappear in that round, as in the others.
    for (const char* text : {"[1", "[2", "[1"}) {
        writeRaw(file, text);
        std::string kept = fu->moveDamagedFileAside(file, bad, "", 16);
        EXPECT_EQ(fu->getStringFromFile(kept), text);
        EXPECT_FALSE(fu->isFileExist(file));
    }
    EXPECT_FALSE(fu->isFileExist(bad + "3"));
}

// Missing folders in between are created, and the slash is added if the caller left it out. An
// empty path selects the default folder and doesn't leave the setting empty.
TEST_F(FileUtilsTest, WritableFolderIsCreatedAndEndsWithSlash) {
    fu->setWritablePath(root + "/data/deep");
    EXPECT_EQ(fu->getWritablePath(), root + "/data/deep/");
    EXPECT_TRUE(fu->isDirectoryExist(root + "/data/deep"));
    fu->setWritablePath("");
    EXPECT_FALSE(fu->getWritablePath().empty());
    EXPECT_EQ(fu->getWritablePath().back(), '/');
}

TEST_F(FileUtilsTest, DefaultWritableFolderIsNamedAfterTheApplication) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied because the text behind getenv's pointer may change once setenv runs. Afterwards
    // oldData is only tested for null, to tell an unset variable from an empty one.
    const std::string keep = oldData ? oldData : "";
    // Points the default into the temporary folder, so the test creates nothing in the user's real
    // data folder.
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    EngineConfig config;
    config.appName = "probe";
    setEngineConfig(config);
    EXPECT_EQ(fu->getWritablePath(), root + "/xdg/probe/probe/");
    EXPECT_TRUE(fu->isDirectoryExist(root + "/xdg/probe/probe"));
    // A later name gives its own folder.
    config.appName = "other";
    setEngineConfig(config);
    EXPECT_EQ(fu->getWritablePath(), root + "/xdg/other/other/");
    // The configuration is shared by the whole process, so the default one is put back for later
    // tests.
    setEngineConfig(EngineConfig());
    if (oldData)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(FileUtilsTest, PropertyListsRoundTripEveryKind) {
    // The values are picked to be easily lost: markup characters and quotes need escaping, the
    // empty text must not turn into null, and the spaces around "spaced" belong to the value. 2.5
    // has an exact binary form, so comparing for equality is sound.
    ValueMap level{{"id", Value(3)},
                   {"name", Value("Lake <&> \"shore\"")},
                   {"isRewardGift", Value(true)},
                   {"off", Value(false)},
                   {"hint", Value(2.5)},
                   {"empty", Value("")},
                   {"blocks", Value(ValueVector{Value(ValueMap{{"id", Value(1)}}), Value(-4), Value("  spaced  ")})}};
    std::string p = root + "/lvs.plist";
    ASSERT_TRUE(fu->writeValueMapToFile(level, p));
    ValueMap back = fu->getValueMapFromFile(p);
    EXPECT_EQ(back, level) << Value(back).getDescription();

    ValueVector info{Value(10), Value(12), Value(8)};
    ASSERT_TRUE(fu->writeValueVectorToFile(info, root + "/info.plist"));
    EXPECT_EQ(fu->getValueVectorFromFile("info.plist"), info);
    // The wrong root kind reads as empty.
    EXPECT_TRUE(fu->getValueMapFromFile("info.plist").empty());
}

// Covers what our own writer need not produce: a document type line, a comment, keys out of
// alphabetical order, spaces inside an integer, and an empty dict written as a single tag, which
// must still count as an entry.
TEST_F(FileUtilsTest, PropertyListReadsFilesOfOtherWritersWithAnyKeyOrder) {
    writeRaw(root + "/sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
  <dict>
    <!-- a comment -->
    <key>width</key>   <integer> 2048 </integer>
    <key>offsetX</key> <real>-1.5</real>
    <key>rotated</key> <true/>
    <key>frames</key>  <dict><key>a.png</key><dict/></dict>
  </dict>
</plist>)");
    ValueMap m = fu->getValueMapFromFile("sheet.plist");
    EXPECT_EQ(m["width"].asInt(), 2048);
    EXPECT_FLOAT_EQ(m["offsetX"].asFloat(), -1.5f);
    EXPECT_TRUE(m["rotated"].asBool());
    EXPECT_EQ(m["frames"].asValueMap().count("a.png"), 1u);
}

TEST_F(FileUtilsTest, MalformedPropertyListsAreRefusedWithALogAndAnEmptyResult) {
    // Apart from the empty file and the plain text, the cases are a key without a value, a value
    // without a key, a number with trailing letters, an unknown tag, a string closed by the wrong
    // tag, and a wrong root element.
    const char* bad[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><integer>1</integer></dict></plist>",
        "<plist><dict><key>a</key><integer>12x</integer></dict></plist>",
        "<plist><dict><key>a</key><widget/></dict></plist>",
        "<plist><dict><key>a</key><string>unclosed</dict></plist>",
        "<notplist><dict/></notplist>",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        writeRaw(root + "/bad.plist", text);
        logs.clear();
        EXPECT_TRUE(fu->getValueMapFromFile("bad.plist").empty());
        // One refusal gives exactly one message, which is why logs is cleared in each round. The
        // message must hold the full path although the file was asked for by its short name.
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(root + "/bad.plist"), std::string::npos) << logs[0];
    }
    std::string deep;
    // Nests 5000 arrays without closing them. A reader that calls itself for each level without a
    // limit could run out of stack here; the expected answer is an empty list.
    for (int k = 0; k < 5000; ++k) deep += "<array>";
    writeRaw(root + "/deep.plist", "<plist>" + deep + "</plist>");
    EXPECT_TRUE(fu->getValueVectorFromFile("deep.plist").empty());
    logs.clear();
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
    EXPECT_FALSE(logs.empty());
}

namespace {
// Flattens the callbacks into strings, "<name key=value" for a start, "/name" for an end and
// quoted text between them, so one vector comparison checks both content and order.
struct Recorder : SAXDelegator {
    std::vector<std::string> events;
    void startElement(void*, const char* name, const char** atts) override {
        std::string e = std::string("<") + name;
        // The attributes are alternating names and values ended by a null pointer, and the array
        // itself may be null. {"kind", "x", null} gives " kind=x".
        for (int k = 0; atts && atts[k]; k += 2) e += std::string(" ") + atts[k] + "=" + atts[k + 1];
        events.push_back(e);
    }
    void endElement(void*, const char* name) override { events.push_back(std::string("/") + name); }
    void textHandler(void*, const char* s, int len) override {
        // The text comes with a length and must not be read as a terminated string. Pieces made
        // only of spaces, tabs or line breaks are dropped.
        std::string t(s, static_cast<size_t>(len));
        if (t.find_first_not_of(" \n\t") != std::string::npos) events.push_back("'" + t + "'");
    }
};
}  // namespace

TEST_F(FileUtilsTest, SaxParserReportsElementsAttributesAndTextInOrder) {
    writeRaw(root + "/eff.xml",
             "<animations><plist>eff.plist</plist><animation kind=\"x\"><name>bomb</name>"
             "<delay>0.05</delay></animation></animations>");
    Recorder r;
    SAXParser parser;
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&r);
    // The explicit std::string selects the overload that takes a file name; the one with a pointer
    // and a size parses memory. The file is found through the asset root.
    ASSERT_TRUE(parser.parse(std::string("eff.xml")));
    std::vector<std::string> want{"<animations", "<plist", "'eff.plist'", "/plist", "<animation kind=x", "<name",
                                  "'bomb'", "/name", "<delay", "'0.05'", "/delay", "/animation", "/animations"};
    EXPECT_EQ(r.events, want);

    Recorder r2;
    parser.setDelegator(&r2);
    EXPECT_FALSE(parser.parse(std::string("missing.xml")));
    // A refused file is named in the log.
    writeRaw(root + "/torn.xml", "<animations><plist>eff.plist</animations>");
    logs.clear();
    EXPECT_FALSE(parser.parse(std::string("torn.xml")));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(root + "/torn.xml"), std::string::npos) << logs[0];
    const std::string broken = "<a><b></a>";
    EXPECT_FALSE(parser.parse(broken.data(), broken.size()));
    // Expanding f would give only 3 times 10, or 30 characters, yet the document must be refused.
    // So it isn't the size of the result that decides here, but the use of nested entities.
    const std::string entities =
        "<!DOCTYPE a [<!ENTITY e \"xxxxxxxxxx\"><!ENTITY f \"&e;&e;&e;\">]><a>&f;</a>";
    EXPECT_FALSE(parser.parse(entities.data(), entities.size()));
}
