// FileUtils: lookups through search paths, atomic writes and property lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/engine_config.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/sax_parser.h"

using namespace eng;

namespace {

std::string makeTempDir() {
    char tmpl[] = "/tmp/tarvolin-fu-XXXXXX";
    char* d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string();
}

void writeRaw(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeTempDir();
        ASSERT_FALSE(root.empty());
        fu = FileUtils::getInstance();
        fu->resetForTests();
        fu->setAssetRoot(root);
        setLogSink([this](LogPriority, const std::string&, const std::string& text) { logs.push_back(text); });
    }
    void TearDown() override {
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
    EXPECT_EQ(fu->fullPathFromRelativeFile("tex.png", "sheets/atlas.plist"), "sheets/tex.png");
    EXPECT_EQ(fu->fullPathFromRelativeFile("/abs/tex.png", "sheets/atlas.plist"), "/abs/tex.png");
}

TEST_F(FileUtilsTest, ExistenceFollowsTheDiskWithoutStaleAnswers) {
    std::string p = root + "/later.txt";
    EXPECT_FALSE(fu->isFileExist("later.txt"));
    writeRaw(p, "hello");
    EXPECT_TRUE(fu->isFileExist("later.txt"));
    EXPECT_EQ(fu->getStringFromFile("later.txt"), "hello");
    unlink(p.c_str());
    EXPECT_FALSE(fu->isFileExist("later.txt"));
    EXPECT_EQ(fu->getStringFromFile("later.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("later.txt").empty());
    EXPECT_FALSE(fu->isFileExist(root));  // a folder is not a file
    EXPECT_TRUE(fu->isDirectoryExist(root));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    std::string p = root + "/data.bin";
    std::vector<uint8_t> bytes{0, 1, 2, 255};
    ASSERT_TRUE(fu->writeDataToFile(bytes, p));
    EXPECT_EQ(fu->getDataFromFile(p), bytes);
    ASSERT_TRUE(fu->writeStringToFile("second", p));
    EXPECT_EQ(fu->getStringFromFile(p), "second");
    std::string seenTemp;
    FileUtils::setWriteHookForTests([&](const std::string& tmp, const std::string&) {
        seenTemp = tmp;
        EXPECT_EQ(fu->getStringFromFile(tmp), "third");
        EXPECT_EQ(fu->getStringFromFile(p), "second");  // old content until the rename
    });
    ASSERT_TRUE(fu->writeStringToFile("third", p));
    FileUtils::setWriteHookForTests(nullptr);
    EXPECT_EQ(fu->getStringFromFile(p), "third");
    EXPECT_FALSE(seenTemp.empty());
    EXPECT_FALSE(fu->isFileExist(seenTemp));
}

TEST_F(FileUtilsTest, FailedWriteIsReportedAndLogged) {
    logs.clear();
    EXPECT_FALSE(fu->writeStringToFile("x", root + "/no/such/folder/f.txt"));
    EXPECT_FALSE(logs.empty());
    EXPECT_FALSE(fu->writeStringToFile("x", ""));
}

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
    const std::string keep = oldData ? oldData : "";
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
    setEngineConfig(EngineConfig());
    if (oldData)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(FileUtilsTest, PropertyListsRoundTripEveryKind) {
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
        EXPECT_FALSE(logs.empty());
    }
    std::string deep;
    for (int k = 0; k < 5000; ++k) deep += "<array>";
    writeRaw(root + "/deep.plist", "<plist>" + deep + "</plist>");
    EXPECT_TRUE(fu->getValueVectorFromFile("deep.plist").empty());
    logs.clear();
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
    EXPECT_FALSE(logs.empty());
}

namespace {
struct Recorder : SAXDelegator {
    std::vector<std::string> events;
    void startElement(void*, const char* name, const char** atts) override {
        std::string e = std::string("<") + name;
        for (int k = 0; atts && atts[k]; k += 2) e += std::string(" ") + atts[k] + "=" + atts[k + 1];
        events.push_back(e);
    }
    void endElement(void*, const char* name) override { events.push_back(std::string("/") + name); }
    void textHandler(void*, const char* s, int len) override {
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
    ASSERT_TRUE(parser.parse(std::string("eff.xml")));
    std::vector<std::string> want{"<animations", "<plist", "'eff.plist'", "/plist", "<animation kind=x", "<name",
                                  "'bomb'", "/name", "<delay", "'0.05'", "/delay", "/animation", "/animations"};
    EXPECT_EQ(r.events, want);

    Recorder r2;
    parser.setDelegator(&r2);
    EXPECT_FALSE(parser.parse(std::string("missing.xml")));
    const std::string broken = "<a><b></a>";
    EXPECT_FALSE(parser.parse(broken.data(), broken.size()));
    const std::string entities =
        "<!DOCTYPE a [<!ENTITY e \"xxxxxxxxxx\"><!ENTITY f \"&e;&e;&e;\">]><a>&f;</a>";
    EXPECT_FALSE(parser.parse(entities.data(), entities.size()));
}
