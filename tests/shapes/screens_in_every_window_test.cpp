// Every screen a player meets, in each window shape the game is played in:
// read from the node-tree dump, every board cell, tray piece, button and text
// lies wholly inside the visible area and no two buttons of a screen overlap.
// The pictures are saved under build/shapes/<W>x<H>/ and gathered into one
// contact sheet a size, build/shapes/<W>x<H>.png.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <iterator>

#include "menus/LayerPuzzleMenu.h"
#include "menus/PopupSetting.h"
#include "menus/PopupShop.h"
#include "menus/ScenePuzzleMenu.h"
#include "menus/main_menu_fixture.h"
#include "shapes/shapes_fixture.h"

using shapes_test::kWindows;
using shapes_test::ShapesTest;
using shapes_test::Window;

namespace {

// The order of the pictures on a contact sheet, left to right, top down.
const char* const kSheetOrder[] = {"main_menu",    "shop",          "settings",      "quit_question",
                                   "chooser_packages", "chooser_levels", "classic_game", "pause_popup",
                                   "puzzle_level", "level_complete", "online_room_menu", "online_round"};

class EveryScreen : public ShapesTest {
protected:
    void TearDown() override {
        menu = nullptr;
        ShapesTest::TearDown();
    }
    // The next screen starts on a fresh director, in the same window.
    void afresh() {
        menu = nullptr;
        scene = nullptr;
        online = nullptr;
        eng::Director::getInstance()->reset();
        useWindow(GetParam());
    }
    SceneMainMenu* openMenu() {
        menu = menus_test::runMainMenu();
        if (!menu) return nullptr;
        seconds(1.5);
        return menu.get();
    }
    eng::RefPtr<SceneMainMenu> menu;
};

// The window's pictures gathered into its contact sheet: thumbnails 360
// pixels high, up to six to a row, in kSheetOrder.
void contactSheet(const Window& w) {
    const std::string folder = shapes_test::shapesFolder() + shapes_test::sizeName(w) + "/";
    std::vector<SDL_Surface*> pictures;
    for (const char* name : kSheetOrder)
        if (SDL_Surface* s = IMG_Load((folder + name + ".png").c_str())) pictures.push_back(s);
    ASSERT_EQ(pictures.size(), std::size(kSheetOrder));
    constexpr int kThumbHeight = 360, kGap = 8, kMostWidth = 2400;
    const int thumbWidth = kThumbHeight * w.width / w.height;
    // Six portrait pictures to a row, fewer landscape ones.
    const int kPerRow = std::clamp(kMostWidth / (thumbWidth + kGap), 2, 6);
    const int rows = (int(pictures.size()) + kPerRow - 1) / kPerRow;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kPerRow * (thumbWidth + kGap) + kGap,
                                                      rows * (kThumbHeight + kGap) + kGap, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(out, nullptr);
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 40, 40, 40, 255));
    for (size_t k = 0; k < pictures.size(); ++k) {
        SDL_Rect to{kGap + int(k % kPerRow) * (thumbWidth + kGap), kGap + int(k / kPerRow) * (kThumbHeight + kGap),
                    thumbWidth, kThumbHeight};
        SDL_BlitScaled(pictures[k], nullptr, out, &to);
        SDL_FreeSurface(pictures[k]);
    }
    EXPECT_EQ(IMG_SavePNG(out, (shapes_test::shapesFolder() + shapes_test::sizeName(w) + ".png").c_str()), 0);
    SDL_FreeSurface(out);
}

std::string windowName(const ::testing::TestParamInfo<Window>& info) {
    return shapes_test::sizeName(info.param);
}

}  // namespace

TEST_P(EveryScreen, FitsTheWindowWithNoButtonOnAnother) {
    ASSERT_NE(openMenu(), nullptr);
    look("main_menu");
    LayerMainMenu* layer = menu->getMenuLayer();
    ASSERT_NE(layer, nullptr);
    layer->getPopupShop()->Show();
    seconds(1);
    look("shop");
    layer->getPopupShop()->Hide();
    seconds(1);
    layer->getPopupSetting()->Show();
    seconds(1);
    look("settings");
    layer->getPopupSetting()->Hide();
    seconds(1);
    backKey();
    seconds(1);
    ASSERT_NE(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag), nullptr);
    look("quit_question");

    afresh();
    auto chooser = ScenePuzzleMenu::create();
    ASSERT_TRUE(chooser);
    eng::Director::getInstance()->runWithScene(chooser.get());
    seconds(1);
    look("chooser_packages");
    chooser->getChooser()->initLevels(0);
    chooser->getChooser()->loadLevels(0);
    seconds(1);
    look("chooser_levels");
    chooser = nullptr;

    afresh();
    ASSERT_NE(startClassic(), nullptr);
    seconds(1);
    look("classic_game");
    scene->showPopupPause();
    seconds(1);
    look("pause_popup");

    afresh();
    ASSERT_NE(startPuzzle(0, 0), nullptr);
    seconds(1);
    look("puzzle_level");
    winByHints();
    seconds(4);
    ASSERT_TRUE(scene->getPopupCompleteLevel()->isVisible());
    look("level_complete");

    afresh();
    reach(online_scene_test::St::R);
    seconds(1);
    look("online_room_menu");
    afresh();
    reach(online_scene_test::St::P);
    seconds(1);
    look("online_round");

    contactSheet(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryScreen, ::testing::ValuesIn(kWindows), windowName);

