// The desktop program's --editor run from a script: a new package and level
// made in a folder of their own, a row of pre-filled cells painted, a piece
// added and given its solution place and its start place, the level checked,
// saved and then played to its level-complete popup in the gameplay scene.
// The script, its screenshots and the node tree stay in build/editor_runs/.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/file_utils.h"
#include "services/PuzzleStoringManager.h"
#include "support/read_file.h"

namespace {

namespace fs = std::filesystem;

const rapidjson::Value* findType(const rapidjson::Value& node, const std::string& type) {
    if (node.HasMember("type") && node["type"].GetString() == type) return &node;
    if (!node.HasMember("children")) return nullptr;
    for (const auto& child : node["children"].GetArray())
        if (const rapidjson::Value* hit = findType(child, type)) return hit;
    return nullptr;
}

TEST(EditorScript, ANewLevelIsMadeCheckedSavedAndPlayed) {
    if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/packer_plists/tarvolin_0.plist"))
        GTEST_SKIP() << "the asset tree was not built";
    const fs::path out = fs::path(TARVOLIN_BIN_DIR) / ".." / "editor_runs";
    fs::create_directories(out);
    const fs::path work = fs::temp_directory_path() / ("tarvolin_editor_run_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "data");
    const std::string levels = (work / "levels").string();  // typed without its separator
    const std::string o = fs::absolute(out).lexically_normal().string() + "/";

    // Places on the 1800 x 1136 editor view: the panel's column at x 1500,
    // the table's cell (row, column) at (648 + 56 column, 92 + 56 row); a
    // piece picked up floats 64 points above the pointer (in the game 168).
    std::ostringstream s;
    s << "# the level editor: a new level, checked, saved and played\n"
         "wait 0.5\n"
         "tap 1500 557\n"  // SELECT LEVEL
         "wait 0.7\n"
         "tap 1000 150\n"  // the folder box
         "text "
      << levels
      << "\n"
         "tap 1000 80\n"  // the folder's LOAD
         "wait 0.2\n"
         "tap 200 1006\n"  // ADD NEW PACKAGE
         "wait 0.2\n"
         "tap 600 1006\n"  // ADD NEW LEVEL
         "wait 0.2\n"
         "shot "
      << o
      << "run_list.png\n"
         "tap 1600 500\n"  // LOAD
         "wait 0.7\n"
         "tap 1500 957\n"               // EDIT BOARD
         "tap 1500 607\n"               // EDIT BOARD CELLS
         "drag 648 372 1096 372 0.5\n"  // row 5, columns 0 to 8
         "tap 1500 757\n"               // CONFIRM
         "tap 1495 157\n"               // BACK
         "tap 1500 757\n"               // EDIT BLOCKS
         "tap 1650 307\n"               // ADD BLOCK: one cell at row 0, column 0
         "tap 1500 757\n"               // EDIT BLOCK HINT
         "drag 648 92 1152 308 0.5\n"   // onto row 5, column 9: its solution place
         "wait 0.3\n"
         "tap 1500 757\n"              // CONFIRM
         "tap 1500 557\n"              // EDIT BLOCK POS
         "drag 1152 372 648 196 0.5\n"  // back to row 3, column 0: its start place
         "wait 0.3\n"
         "tap 1500 757\n"  // CONFIRM
         "shot "
      << o
      << "run_editor.png\n"
         "tap 1495 157\n"  // BACK
         "tap 1500 357\n"  // AUTO PLAY
         "wait 0.7\n"
         "tap 1490 418\n"  // the check's AUTO PLAY
         "wait 2\n"
         "shot "
      << o
      << "run_check.png\n"
         "tap 310 268\n"  // the check's BACK
         "wait 0.7\n"
         "tap 310 110\n"  // TEST ON DEVICE
         "wait 1\n"
         "shot "
      << o
      << "run_gameplay.png\n"
         "drag 648 260 1152 204 0.5\n"  // the piece to its place
         "wait 2\n"
         "shot "
      << o
      << "run_won.png\n"
         "tree "
      << (work / "tree.json").string() << "\n";
    const fs::path script = out / "editor_new_level.txt";
    std::ofstream(script) << s.str();

    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(TARVOLIN_BIN_DIR) +
                            "/tarvolin --headless --editor --seed 3 --data-dir " + (work / "data").string() +
                            " --script " + script.string() + " >/dev/null 2>" + (work / "err.txt").string();
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    ASSERT_EQ(WEXITSTATUS(rc), 0) << test_support::readFile(work / "err.txt");

    // The level as saved: row 5 pre-filled but for its last cell, one piece
    // at row 3, column 0 whose hint takes it to row 5, column 9.
    auto package = PuzzleStoringManager::valueMapToPackage(eng::FileUtils::getInstance()->getValueMapFromFile(
        (work / "levels/lvs/tarvolin.puzzle.pac0.plist").string()));
    ASSERT_EQ(package->levels.size(), 1u);
    const SLevel& level = *package->levels.at(0);
    for (int c = 0; c < 10; ++c) EXPECT_EQ(level.boardMatrix[5][size_t(c)], c < 9 ? 9 : 1) << c;
    EXPECT_EQ(level.boardMatrix[4][0], 0);
    ASSERT_EQ(level.blocks.size(), 1u);
    EXPECT_EQ(level.blocks[0]->matrix[3][0], 8);
    EXPECT_EQ(level.blocks[0]->hintAddtionCoordinateX, 9);
    EXPECT_EQ(level.blocks[0]->hintAddtionCoordinateY, 2);
    EXPECT_EQ(eng::FileUtils::getInstance()->getValueVectorFromFile(
                  (work / "levels/lvs/tarvolin.puzzle.info.plist").string()),
              eng::ValueVector{eng::Value(1)});

    // It ended in the gameplay scene with the level won.
    std::ifstream f(work / "tree.json");
    std::stringstream text;
    text << f.rdbuf();
    rapidjson::Document dump;
    dump.Parse(text.str().c_str());
    ASSERT_TRUE(dump.IsObject());
    EXPECT_EQ(std::string(dump["type"].GetString()), "SceneGameplay");
    const rapidjson::Value* popup = findType(dump, "PopupCompleteLevel");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE((*popup)["visible"].GetBool());
    for (const char* shot :
         {"run_list.png", "run_editor.png", "run_check.png", "run_gameplay.png", "run_won.png"})
        EXPECT_TRUE(fs::exists(out / shot)) << shot;
    fs::remove_all(work);
}

}  // namespace
