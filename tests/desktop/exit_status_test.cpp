// The desktop program's exit status tells a failed run from a good one: a
// save that did not reach the disk ends it with 1 naming the file and the
// reason; an asset tree it cannot use (a folder or file the first screens
// need missing), a script that is a folder, or a window no display can
// show, stops it at once with 2. Relative paths work like any other, and
// a run with no NATS server to reach ends without waiting on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/program_fixture.h"

namespace {

class ExitStatusTest : public program_test::ProgramTest {};

using program_test::runProgram;
using program_test::RunResult;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(ExitStatusTest, ASaveThatFailsEndsTheRunWithOneNamingTheFileAndTheReason) {
    // A folder no file can be created in, whoever runs the test (root
    // included): the background step's save fails.
    RunResult r = runProgram("--headless --frames 3 --data-dir /proc/self");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(
        contains(r.err, "tarvolin: could not save /proc/self/settings.json: creating the temporary file: "))
        << r.err;
}

// A copy of the built asset tree (links to its entries) without one of
// them: the folders on the way to the missing entry are made, all else is
// linked.
void treeWithout(const std::filesystem::path& copy, const std::string& missing,
                 const std::filesystem::path& from = TARVOLIN_TEST_ASSET_DIR, const std::string& under = "") {
    namespace fs = std::filesystem;
    fs::create_directories(copy);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string rel = under + e.path().filename().string();
        if (rel == missing) continue;
        if (missing.rfind(rel + "/", 0) == 0)
            treeWithout(copy / e.path().filename(), missing, e.path(), rel + "/");
        else
            fs::create_symlink(e.path(), copy / e.path().filename());
    }
}

TEST_F(ExitStatusTest, AnAssetTreeThatCannotBeUsedStopsTheProgramWithTwoNamingWhatIsMissing) {
    std::filesystem::create_directories(dir + "/empty");
    std::filesystem::create_directories(dir + "/partial/images");
    std::filesystem::create_directories(dir + "/partial/languages");
    treeWithout(dir + "/no-levels", "lvs");
    treeWithout(dir + "/no-language-list", "languages/lgmeta.json");
    treeWithout(dir + "/no-sheet", "packer_plists/tarvolin_1.plist");
    struct Case {
        std::string assets, message;
    } cases[] = {
        {dir + "/nowhere", "the asset folder " + dir + "/nowhere does not exist"},
        {dir + "/empty", "the asset folder " + dir + "/empty is empty"},
        {dir + "/partial", "the asset folder " + dir + "/partial has no packer_plists"},
        {dir + "/no-levels", "the asset folder " + dir + "/no-levels has no lvs"},
        {dir + "/no-language-list", "the asset folder " + dir + "/no-language-list has no languages/lgmeta.json"},
        {dir + "/no-sheet", "the asset folder " + dir + "/no-sheet has no packer_plists/tarvolin_1.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assets);
        // Without --headless too: the check comes before any window.
        for (const char* mode : {"--headless ", ""}) {
            RunResult r =
                runProgram(std::string(mode) + "--frames 3 --data-dir " + dir + "/data --assets " + c.assets);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        }
    }
}

TEST_F(ExitStatusTest, AWindowWhereNoDisplayCanShowOneEndsAtOnceNamingHeadless) {
    // No display of any kind: SDL would fall back to its invisible driver.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER";
    RunResult r = runProgram("--frames 3 --data-dir " + dir + "/data", noDisplay);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "--headless")) << r.err;
    // Asked for by name, an invisible driver runs the game.
    RunResult chosen =
        runProgram("--frames 3 --data-dir " + dir + "/data", noDisplay + " SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    // And --headless needs no display at all.
    RunResult headless = runProgram("--headless --frames 3 --data-dir " + dir + "/data", noDisplay);
    EXPECT_EQ(headless.status, 0) << headless.err;
}

TEST_F(ExitStatusTest, ARelativeDataFolderKeepsTheStoreFromStartToStart) {
    for (int start = 0; start < 3; ++start) {
        RunResult r = runProgram("--headless --frames 3 --data-dir saves", "cd '" + dir + "' &&");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.err, "damaged")) << r.err;
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/saves"))
        names.push_back(e.path().filename().string());
    for (const auto& name : names) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/saves/settings.json"));
}

TEST_F(ExitStatusTest, WithNoServerThereTheProgramEndsWithoutFlushingOrWaitingForTheRoomsThread) {
    // Nothing listens on port 1: the connection never comes, so there is
    // nothing to say goodbye on and nothing to wait for at the end.
    RunResult r = runProgram("--headless --frames 1 --data-dir " + dir + " --nats-url nats://127.0.0.1:1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "cpp DesktopHost rooms: closed (no connection: nothing to flush)")) << r.err;
    EXPECT_FALSE(contains(r.err, "closed without waiting for the rooms' thread")) << r.err;
}

// Every path option may be relative to the folder the program starts in.
TEST_F(ExitStatusTest, RelativeAssetsScriptScreenshotAndDataFoldersWork) {
    namespace fs = std::filesystem;
    const std::string assets = fs::relative(TARVOLIN_TEST_ASSET_DIR, dir).string();
    ASSERT_FALSE(assets.empty());
    ASSERT_NE(assets.front(), '/');
    fs::create_directories(dir + "/saves");
    std::ofstream(dir + "/saves/settings.json") << "{\"key_tutorialstep\": \"Mw==\", \"key_firstsignin\": \"MA==\"}";
    write("play.txt", "frames 30\ntree menu.json\n");
    RunResult r = runProgram("--headless --assets " + assets + " --data-dir saves --script play.txt --screenshot menu.png",
                             "cd '" + dir + "' &&");
    ASSERT_EQ(r.status, 0) << r.err;
    // Every file of the tree is found and read.
    for (const char* warning : {"W/FileUtils", "W/render", "W/SAXParser", "##### fail"})
        EXPECT_FALSE(contains(r.err, warning)) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir + "/menu.png"));
    // The main menu with its texts.
    EXPECT_TRUE(contains(test_support::readFile(dir + "/menu.json"), "\"text\": \"Puzzle\""));
    // And a puzzle level from the relative tree.
    RunResult level = runProgram("--headless --frames 30 --assets " + assets + " --data-dir saves --level 1:1",
                                 "cd '" + dir + "' &&");
    EXPECT_EQ(level.status, 0) << level.err;
    EXPECT_FALSE(contains(level.err, "no puzzle level")) << level.err;
}

TEST_F(ExitStatusTest, AScriptThatIsAFolderStopsTheProgramWithTwo) {
    std::filesystem::create_directories(dir + "/scripts");
    RunResult r = runProgram("--headless --data-dir " + dir + "/data --script " + dir + "/scripts");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "tarvolin: script " + dir + "/scripts: is a folder, not a script")) << r.err;
}

