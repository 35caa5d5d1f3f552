// Shared set-up of the level editor tests: the built asset tree (sprite
// sheets, fonts, texts, sounds recorded by the audio back end), a window as
// wide as the editor is laid out for, an off-screen renderer of that size, a
// fresh settings store and game selection, and level files of the test's own
// in a scratch folder that the level store is pointed at. Touches and frames
// are driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardCom.h"
#include "editor/ActionsEditorLayer.h"
#include "editor/EditorWidgets.h"
#include "editor/LayerAutoPlay.h"
#include "editor/LayerGameEditor.h"
#include "editor/LayerSelectLevel.h"
#include "editor/SceneEditor.h"
#include "editor/TableEditorLayer.h"
#include "engine/engine.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/button.h"
#include "services/GameApplication.h"
#include "services/GameManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "support/read_file.h"
#include "support/node_geometry.h"
#include "support/scratch_files.h"

namespace editor_test {

namespace fs = std::filesystem;

constexpr float kW = SceneEditor::kDesignWidth;
constexpr float kH = 1136;

inline TableMatrix zeros() {
    return TableMatrix(19, std::vector<int16_t>(10, 0));
}

inline TableMatrix defaultBoard() {
    std::unique_ptr<TableMatrix> m(BoardCom::createBoardMatrixForDefaultBoard());
    return *m;
}

// A piece of one colour on the listed cells (row, column) of its start place.
inline std::unique_ptr<SBlock> piece(int id, std::vector<std::pair<int, int>> cells, int color, float hintX,
                                     float hintY) {
    auto b = std::make_unique<SBlock>();
    b->id = id;
    b->matrix = zeros();
    for (auto [r, c] : cells) b->matrix[size_t(r)][size_t(c)] = int16_t(color);
    b->hintAddtionCoordinateX = hintX;
    b->hintAddtionCoordinateY = hintY;
    return b;
}

// The default board with row 5 filled from column 0 up to (not including)
// the first free column, and one single-cell piece per free column of that
// row, starting in row 0 and hinted onto its free cell: played in order the
// last piece completes the row and the board ends empty.
inline std::unique_ptr<SLevel> rowLevel(int id, int freeColumns, const std::string& name = "") {
    auto level = std::make_unique<SLevel>();
    level->id = id;
    level->name = name.empty() ? "level " + std::to_string(id) : name;
    level->description = "about level " + std::to_string(id);
    level->boardMatrix = defaultBoard();
    const int firstFree = 10 - freeColumns;
    for (int c = 0; c < firstFree; ++c) level->boardMatrix[5][size_t(c)] = 4;
    for (int i = 0; i < freeColumns; ++i) {
        const int startCol = 2 * i;
        level->blocks.push_back(piece(i, {{0, startCol}}, 2 + i, float(firstFree + i - startCol), 5));
    }
    return level;
}

// Looks a button up by its title among the visible nodes below root.
inline eng::ui::Button* findButton(eng::Node* root, const std::string& title, bool visibleOnly = true) {
    if (!root || (visibleOnly && !root->isVisible())) return nullptr;
    if (auto* b = dynamic_cast<eng::ui::Button*>(root); b && b->getTitleText() == title) return b;
    for (eng::Node* child : root->getChildren())
        if (eng::ui::Button* found = findButton(child, title, visibleOnly)) return found;
    return nullptr;
}

using test_support::centreOf;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/packer_plists/tarvolin_0.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        auto* director = eng::Director::getInstance();
        director->reset();
        director->setFrameSize(kW, kH);
        director->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT);
        eng::setRandomSeed(77);

        auto* files = eng::FileUtils::getInstance();
        files->resetForTests();
        files->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        files->setSearchPaths(GameApplication::searchPaths());
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::path(test_support::scratchDir()) / name;
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        files->setWritablePath((folder / "data").string() + "/");
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        SoundManager::resetForTests();
        eng::AudioEngine::clearRecord();
        auto* languages = MultiLanguageManager::getInstance();
        languages->metaData = DataMetaLanguage();
        languages->loadLanguageMetaData();
        LanguageManager::getInstance()->clearLanguagesMap();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        loadGameSpriteSheets();
        GameManager::resetForTests();
        PuzzleStoringManager::resetForTests();
    }

    void TearDown() override {
        auto* director = eng::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        renderer.reset();
        PuzzleStoringManager::resetForTests();
        GameManager::resetForTests();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // ---- level files ----
    // The folder the store reads and writes ("lvs" below it), with a
    // trailing separator.
    std::string levelsBase() const { return (folder / "levels").string() + "/"; }
    fs::path lvs(const std::string& name) const { return folder / "levels" / "lvs" / name; }
    fs::path pac(int i) const { return lvs("tarvolin.puzzle.pac" + std::to_string(i) + ".plist"); }
    fs::path infoFile() const { return lvs("tarvolin.puzzle.info.plist"); }

    // Writes the packages (package p holds the levels given for it) below
    // base, or the test's own level folder.
    void writePackages(std::vector<std::vector<std::unique_ptr<SLevel>>> packages, std::string base = "") {
        if (base.empty()) base = levelsBase();
        fs::create_directories(base + "lvs");
        auto* files = eng::FileUtils::getInstance();
        eng::ValueVector info;
        for (size_t p = 0; p < packages.size(); ++p) {
            SPackage package;
            package.id = int32_t(p);
            package.name = "package " + std::to_string(p);
            for (auto& level : packages[p]) {
                const int32_t id = level->id;
                package.levels[id] = std::move(level);
            }
            info.emplace_back(int(package.levels.size()));
            ASSERT_TRUE(
                files->writeValueMapToFile(PuzzleStoringManager::packageToValueMap(package),
                                           base + "lvs/tarvolin.puzzle.pac" + std::to_string(p) + ".plist"));
        }
        ASSERT_TRUE(files->writeValueVectorToFile(info, base + "lvs/tarvolin.puzzle.info.plist"));
    }

    // Packages of the given level counts, each level a row level with as
    // many pieces as its index modulo 3 plus one, named "p<package> l<level>".
    void writeCounts(const std::vector<int>& counts) {
        std::vector<std::vector<std::unique_ptr<SLevel>>> packages(counts.size());
        for (size_t p = 0; p < counts.size(); ++p)
            for (int l = 0; l < counts[p]; ++l)
                packages[p].push_back(
                    rowLevel(l, 1 + l % 3, "p" + std::to_string(p) + " l" + std::to_string(l)));
        writePackages(std::move(packages));
    }

    static PuzzleStoringManager* store() { return PuzzleStoringManager::getInstance(); }

    // What the package file on disk holds.
    std::unique_ptr<SPackage> packageOnDisk(int i) const {
        return PuzzleStoringManager::valueMapToPackage(
            eng::FileUtils::getInstance()->getValueMapFromFile(pac(i).string()));
    }
    std::vector<int> infoOnDisk() const {
        std::vector<int> out;
        for (const auto& v : eng::FileUtils::getInstance()->getValueVectorFromFile(infoFile().string()))
            out.push_back(v.asInt());
        return out;
    }
    // Level names of a package, in index order.
    static std::vector<std::string> names(const SPackage* p) {
        std::vector<std::string> out;
        if (!p) return out;
        for (const auto& [index, level] : p->levels) out.push_back(level ? level->name : "");
        return out;
    }

    // ---- the editor ----
    // Points the store at the test's level files and opens the editor on them.
    void openEditor() {
        store()->setEditorPath(levelsBase());
        editorScene = SceneEditor::create();
        ASSERT_TRUE(editorScene);
        eng::Director::getInstance()->runWithScene(editorScene);
        frames(1);
    }
    LayerGameEditor* coordinator() const { return editorScene->getLayerGameEditor(); }
    ActionsEditorLayer* panel() const { return coordinator()->getActionsEditorLayer(); }
    TableEditorLayer* tableLayer() const { return coordinator()->getTableEditorLayer(); }
    TableEditorCom* table() const { return tableLayer()->getTableEditorCom(); }
    BoardCom* board() const { return table()->getBoard(); }
    LayerSelectLevel* list() const { return editorScene->getLayerSelectLevel(); }
    LayerAutoPlay* check() const { return editorScene->getLayerAutoPlay(); }

    // ---- input and time ----
    static eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }
    static void frames(int n) { eng::Director::getInstance()->stepFrames(n); }
    static void seconds(double s) { eng::Director::getInstance()->stepSeconds(s); }
    static void tap(const eng::Vec2& p) {
        input()->touchBegan(0, p);
        frames(1);
        input()->touchEnded(0, p);
    }
    // Taps the visible button with that title below root (the running scene
    // when none is given); fails the test when there is none.
    void press(const std::string& title, eng::Node* root = nullptr) {
        eng::ui::Button* b = findButton(root ? root : editorScene.get(), title);
        ASSERT_NE(b, nullptr) << "no visible button \"" << title << "\"";
        tap(centreOf(b));
        frames(1);
    }
    // The world centre of a table cell.
    eng::Vec2 cell(int row, int col) const { return table()->calculateNodePosition(float(row), float(col)); }
    // A stroke of one finger over the cells, in order.
    void stroke(const std::vector<std::pair<int, int>>& cells) {
        ASSERT_FALSE(cells.empty());
        input()->touchBegan(0, cell(cells[0].first, cells[0].second));
        for (size_t i = 1; i < cells.size(); ++i)
            input()->touchMoved(0, cell(cells[i].first, cells[i].second));
        input()->touchEnded(0, cell(cells.back().first, cells.back().second));
        frames(1);
    }

    // Draws the running scene into build/editor_png/NAME. The frames before
    // run without a renderer, which keeps the long runs quick.
    std::string shot(const std::string& name) {
        if (!renderer) renderer = eng::OffscreenRenderer::create(int(kW), int(kH));
        EXPECT_TRUE(renderer);
        if (!renderer) return "";
        eng::Director::getInstance()->setRenderer(renderer.get());
        eng::Director::getInstance()->drawScene(true);
        std::string dir = std::string(TARVOLIN_BIN_DIR) + "/../editor_png/";
        fs::create_directories(dir);
        EXPECT_TRUE(renderer->saveToPNG(dir + name));
        return dir + name;
    }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    eng::RefPtr<SceneEditor> editorScene;
    fs::path folder;
};

}  // namespace editor_test
