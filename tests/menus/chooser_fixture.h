// Shared set-up of the puzzle chooser tests: the gameplay scene fixture
// (built assets, fresh store, record, selection and host) plus level files
// of a test's own shape, the chooser opened as a player reaches it, and
// lookups of its package rows and level boxes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "gameplay/scene_fixture.h"
#include "menus/LayerPuzzleMenu.h"
#include "menus/ScenePuzzleMenu.h"

namespace choosertest {

class ChooserTest : public scenetest::SceneTest {
protected:
    void TearDown() override {
        menu.reset();
        SceneTest::TearDown();
    }

    // Packages with these level counts (gift levels by package), written as
    // level files and read by a fresh level store; the record starts new.
    void useLevels(const std::vector<int>& counts, const std::map<int, std::set<int>>& gifts = {}) {
        const std::filesystem::path root = dir / "levels";
        std::filesystem::create_directories(root / "lvs");
        auto* files = eng::FileUtils::getInstance();
        eng::ValueVector info;
        for (size_t p = 0; p < counts.size(); ++p) {
            SPackage package;
            package.id = static_cast<int32_t>(p);
            for (int l = 0; l < counts[p]; ++l) {
                auto level = std::make_unique<SLevel>();
                level->id = l;
                auto it = gifts.find(static_cast<int>(p));
                level->isRewardGift = it != gifts.end() && it->second.count(l) > 0;
                level->boardMatrix = TableMatrix(19, std::vector<int16_t>(10, 0));
                for (int r = 7; r < 9; ++r) level->boardMatrix[r][4] = 1;
                auto block = std::make_unique<SBlock>();
                block->matrix = TableMatrix(19, std::vector<int16_t>(10, 0));
                block->matrix[1][0] = block->matrix[2][0] = 3;
                block->hintAddtionCoordinateX = 4;
                block->hintAddtionCoordinateY = 6;
                level->blocks.push_back(std::move(block));
                package.levels[l] = std::move(level);
            }
            const std::string name = "lvs/tarvolin.puzzle.pac" + std::to_string(p) + ".plist";
            ASSERT_TRUE(files->writeValueMapToFile(PuzzleStoringManager::packageToValueMap(package),
                                                   (root / name).string()));
            info.push_back(eng::Value(counts[p]));
        }
        ASSERT_TRUE(files->writeValueVectorToFile(info, (root / "lvs/tarvolin.puzzle.info.plist").string()));
        PuzzleStoringManager::resetForTests();
        PuzzleStoringManager::getInstance()->setEditorPath(root.string());
        ASSERT_EQ(PuzzleStoringManager::getInstance()->getTotalPackages(), static_cast<int>(counts.size()));
        record() = GameDataManager::getInstance()->initNewDataUser();
    }
    static void setStars(const std::vector<int>& stars) {
        record().chapters.clear();
        for (int s : stars) record().chapters.push_back(dataChapterInfo{s});
    }

    // The chooser as it opens with this selection (puzzle mode, as the main
    // menu leaves it), shown as the only scene; no frame has passed.
    LayerPuzzleMenu* open(int package, int level) {
        auto* selection = GameManager::getInstance();
        selection->setCurrentGameMode(GAME_MODE_PUZZLE);
        selection->setCurrentPackage(package);
        selection->setCurrentLevel(level);
        // Shown at once, whatever ran before, in a window of frameSize
        // pixels when a test set one.
        eng::Director::getInstance()->reset();
        if (frameSize.width > 0) eng::Director::getInstance()->setFrameSize(frameSize.width, frameSize.height);
        menu = ScenePuzzleMenu::create();
        EXPECT_TRUE(menu);
        if (!menu) return nullptr;
        eng::Director::getInstance()->runWithScene(menu.get());
        return menu->getChooser();
    }
    LayerPuzzleMenu* chooser() const { return menu ? menu->getChooser() : nullptr; }

    eng::ui::Button* row(int package) const {
        return dynamic_cast<eng::ui::Button*>(chooser()->getPacksScrollView()->getChildByTag(package));
    }
    eng::Node* rowPart(int package, const char* name) const {
        eng::Node* r = row(package);
        return r ? r->getChildByName(name) : nullptr;
    }
    std::string rowText(int package, const char* name) const {
        auto* label = dynamic_cast<eng::Label*>(rowPart(package, name));
        return label ? label->getString() : "<none>";
    }
    std::string pageText(const char* name) const {
        auto* label = dynamic_cast<eng::Label*>(chooser()->getPacksPage()->getChildByName(name));
        return label ? label->getString() : "<none>";
    }
    eng::Node* cell(int level) const {
        for (eng::Node* c : chooser()->getLevelCells())
            if (c->getTag() == level) return c;
        return nullptr;
    }
    eng::ui::Button* box(int level) const {
        eng::Node* c = cell(level);
        return c ? dynamic_cast<eng::ui::Button*>(c->getChildByName("levelbtn")) : nullptr;
    }
    bool shown(int level, const char* part) const {
        eng::Node* c = cell(level);
        eng::Node* n = c ? c->getChildByName(part) : nullptr;
        return n && n->isVisible();
    }
    bool onLevelsPage() const {
        return chooser()->getLevelsPage()->isVisible() && !chooser()->getPacksPage()->isVisible();
    }
    bool onPacksPage() const {
        return chooser()->getPacksPage()->isVisible() && !chooser()->getLevelsPage()->isVisible();
    }
    float containerX() const { return chooser()->getPagesContainer()->getPositionX(); }
    static float windowWidth() { return eng::Director::getInstance()->getVisibleSize().width; }
    static void key(eng::KeyCode code) {
        input()->keyPressed(code);
        input()->keyReleased(code);
        frames(1);
    }
    static int clicks() { return plays(scenetest::sounds::kClick); }

    eng::RefPtr<ScenePuzzleMenu> menu;
    eng::Size frameSize;  // none: the design-size window
};

}  // namespace choosertest
