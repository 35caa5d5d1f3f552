// The puzzle chooser layer: the packages page and the levels page of one
// package side by side in one sliding container, the back button over both,
// and the back and Enter keys. Package and level looks follow the progress
// rules of GameDataManager; a playable level box starts that level in a new
// gameplay scene. The Enter key completes the next level of the opened
// package without play (the desktop sends it only for the keypad's Enter).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/ui/page_view.h"
#include "engine/ui/scroll_view.h"
#include "ui/VisibleArea.h"

class LayerPuzzleMenu : public eng::Layer {
public:
    // ---- art by package state (unlocked, completed, locked) ----
    static constexpr std::array<const char*, 3> packageArt{"package_normal.png", "package_done.png",
                                                           "package_locked.png"};
    // A locked package's box is hidden while it is locked.
    static constexpr std::array<const char*, 3> packageStarBoxArt{
        "pk_box_star_normal.png", "pk_box_star_done.png", "pk_box_star_done.png"};
    // ---- art by level state (current, completed, locked, gift) ----
    static constexpr std::array<const char*, 4> levelArt{"lv_box_normal.png", "lv_box_star.png",
                                                         "lv_box_locked.png", "lv_box_gift.png"};
    static constexpr std::array<const char*, 4> levelPressedArt{
        "lv_box_normal_click.png", "lv_box_star_click.png", "lv_box_locked.png", "lv_box_gift_click.png"};

    // ---- packages page ----
    static constexpr float kRowPitch = 155;     // row centres apart
    static constexpr float kFirstRowDrop = 80;  // first row centre below the container's top
    static constexpr float kPacksViewWidth = 600;
    static constexpr float kPacksViewHeight = 850;
    static constexpr float kPacksMinMargin = 20;  // least room beside the list on a narrow window
    static constexpr float kRowPressZoom = 0.015f;
    static constexpr int kLockedPopupZ = 1000;

    // ---- levels page ----
    static constexpr int kLevelsPerPage = 20;
    static constexpr int kColumns = 4;
    static constexpr int kRows = 5;
    static constexpr float kLevelPressZoom = 0.025f;
    static constexpr float kPageMargin = 100;  // the page view is this much lower than the window
    static constexpr float kBoxMinGap = 14;    // least room between two level boxes side by side
    static constexpr float kGridMaxWidth = 900;  // the columns spread over at most this width

    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kBackButtonDrop = 150;  // back button centre below the top

    static eng::RefPtr<LayerPuzzleMenu> create();
    LayerPuzzleMenu();
    ~LayerPuzzleMenu() override;
    const char* getTypeName() const override { return "LayerPuzzleMenu"; }
    bool init() override;

    // ---- packages page ----
    void initAllPacks();
    // Slides to the packages page and refreshes counters, row art and locks.
    void loadAllLevelPacks();
    void onBtnPackageClick(eng::Ref* sender);
    void onBackClicked(eng::Ref* sender);

    // ---- levels page ----
    // Builds (or rebuilds) the levels page of the package; nothing slides.
    void initLevels(int32_t package);
    // Slides to the levels page, opens the package, turns to the page of its
    // next level and sets every box by its level state.
    void loadLevels(int32_t package);
    void onBtnLevelClick(eng::Ref* sender);
    void gotoGameWith(int32_t package, int32_t level);
    void onChangePage(eng::Ref* sender, eng::ui::PageView::EventType type);

    // ---- keys ----
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);

    // What the layer shows, for the scene and tests.
    eng::Node* getPacksPage() const { return packsPage; }
    eng::Node* getLevelsPage() const { return levelsPage; }
    eng::ui::ScrollView* getPacksScrollView() const { return packsScrollView; }
    eng::ui::PageView* getLevelsPageView() const { return levelsPageView; }
    const std::vector<eng::Node*>& getLevelCells() const { return levelCells; }
    int32_t getOpenedPackage() const { return openedPackage; }
    eng::Node* getPagesContainer() const { return pagesContainer; }
    eng::ui::Widget* getBackButton() const { return backButton; }

    // Where level index i of a page stands in its page's grid node (the
    // node sits at the page's centre), for a page of the given size; a page
    // wider than kGridMaxWidth places its columns as on one that wide.
    static eng::Vec2 cellPosition(int32_t levelIndex, const eng::Size& pageSize);
    // The scale of the package list and its rows on a window this wide: 1
    // from the design width on, less where the list would lose its margins.
    static float rowScaleFor(float windowWidth);

private:
    // The scene change both back ways share: the levels page goes back to
    // the packages page, the packages page to a new main menu.
    void goBack();
    // The package's title in the current language ("" when it has none).
    static std::string packageTitle(int32_t package);
    // Makes both pages again on a new visible area.
    void rebuildPages();

    eng::Node* packsPage = nullptr;
    eng::Node* levelsPage = nullptr;
    eng::ui::ScrollView* packsScrollView = nullptr;
    eng::ui::PageView* levelsPageView = nullptr;
    std::vector<eng::Node*> levelCells;
    int32_t openedPackage = 0;
    eng::Node* pagesContainer = nullptr;

    eng::ui::Widget* backButton = nullptr;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener;
    // Follows the visible area: the back button keeps to the top left, the
    // pages are made again.
    AreaLayout areaLayout;
};
