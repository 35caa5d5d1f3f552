// The puzzle chooser layer. Both pages hang in pagesContainer, the levels
// page one window width to the right; showing a page flips the two pages'
// visibility at once and slides the container for half a second.
#include "menus/LayerPuzzleMenu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/actions/action_ease.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "gameplay/GameplayWidgets.h"
#include "gameplay/SceneGameplay.h"
#include "menus/MenuWidgets.h"
#include "menus/SceneMainMenu.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/MultiLanguageManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "ui/PopupConfirm.h"
#include "ui/VisibleArea.h"

namespace {

const char* const kHeadlineFont = "fonts/headline.ttf";

// Names of the children the refreshes look up.
const char* const kTotalStarsName = "totalstarlb";
const char* const kCoinsName = "coinlb";
const char* const kRowStarName = "sprstar";
const char* const kRowStarBoxName = "sprstarbg";
const char* const kRowLockName = "sprlock";
const char* const kRowProgressName = "chaptertotalstartlb";
const char* const kLevelButtonName = "levelbtn";
const char* const kLevelGiftName = "levelgift";
const char* const kLevelNumberName = "levelnumlb";
const char* const kLevelStarsName = "starspr";

eng::Size windowSize() {
    return eng::Director::getInstance()->getVisibleSize();
}

// The right edge of the play column: the counters keep to it in a wide window.
float columnRight() {
    return VisibleArea::current().column().right();
}

// A label of the font file (or the system font of that name) at its anchor
// and place, added to the parent; null when it cannot be made.
eng::Label* addLabel(eng::Node* parent, const std::string& text, const std::string& font, float size,
                     eng::TextHAlignment align, const eng::Vec2& anchor, const eng::Vec2& place, int z,
                     const std::string& name) {
    auto label = MenuWidgets::createFontLabel(text, font, size);
    if (!label) return nullptr;
    label->setHorizontalAlignment(align);
    label->setAnchorPoint(anchor);
    label->setPosition(place);
    parent->addChild(label, z, name);
    return label.get();
}

eng::Sprite* addSprite(eng::Node* parent, const std::string& picture, const eng::Vec2& place, int z,
                       const std::string& name = "") {
    auto sprite = Util::createSprite(picture, place);
    if (!sprite) return nullptr;
    parent->addChild(sprite, z, name);
    return sprite.get();
}

// The picture of a state in an art table.
template <size_t N>
const char* art(const std::array<const char*, N>& table, int state) {
    return table[static_cast<size_t>(std::clamp(state, 0, static_cast<int>(N) - 1))];
}

void setShown(eng::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

// Replaces the running scene by a new one; a scene that cannot be made
// leaves the running one.
template <class SceneType>
void replaceWithNew() {
    if (auto next = SceneType::create()) eng::Director::getInstance()->replaceScene(next.get());
}

}  // namespace

eng::RefPtr<LayerPuzzleMenu> LayerPuzzleMenu::create() {
    return eng::makeRef<LayerPuzzleMenu>();
}

LayerPuzzleMenu::LayerPuzzleMenu() = default;

// The pages, cells and buttons belong to the node tree; only the list of
// cells is the layer's own.
LayerPuzzleMenu::~LayerPuzzleMenu() = default;

bool LayerPuzzleMenu::init() {
    if (!Layer::init()) return false;
    const eng::Size win = windowSize();
    auto* selection = GameManager::getInstance();
    const int package = selection->getCurrentPackage();
    const int level = selection->getCurrentLevel();

    auto container = eng::Node::create();
    addChild(container);
    pagesContainer = container.get();

    initAllPacks();
    if (level == -1 || package == -1) {
        // From the main menu: the packages page, with package 0's levels
        // built behind it.
        initLevels(0);
        loadAllLevelPacks();
        pagesContainer->stopAllActions();
        pagesContainer->setPosition(eng::Vec2::ZERO);
    } else {
        // Back from a level: that package's levels, without a slide. The
        // packages page is refreshed when the player goes back to it.
        initLevels(package);
        loadLevels(package);
        pagesContainer->stopAllActions();
        pagesContainer->setPosition(eng::Vec2(-win.width, 0));
    }

    auto back = Util::createButton("btn_back.png", "btn_back_click.png", "", eng::Vec2::ZERO, 1,
                                   [this](eng::Ref* sender) { onBackClicked(sender); });
    if (back) {
        back->setAnchorPoint(eng::Vec2(0, 0.5f));
        back->setPosition(eng::Vec2(0, win.height - kBackButtonDrop));
        addChild(back);
        backButton = back.get();
        areaLayout.pin(backButton, AreaLayout::X::LEFT, AreaLayout::Y::TOP);
    }
    areaLayout.follow([this](const VisibleArea&, const VisibleArea&) { rebuildPages(); });

    keyListener = eng::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keyListener.get(), this);
    return true;
}

void LayerPuzzleMenu::rebuildPages() {
    // Both pages are made again for the new area, the one shown stays shown
    // (on the same page of levels), and nothing slides.
    const bool levelsShown = levelsPage && levelsPage->isVisible();
    const int levelsPageIndex = levelsPageView ? int(levelsPageView->getCurrentPageIndex()) : 0;
    pagesContainer->stopAllActions();
    pagesContainer->removeAllChildrenWithCleanup(true);
    packsPage = levelsPage = nullptr;
    packsScrollView = nullptr;
    levelsPageView = nullptr;
    levelCells.clear();
    initAllPacks();
    initLevels(openedPackage);
    if (levelsShown) {
        loadLevels(openedPackage);
        if (levelsPageView) levelsPageView->jumpToPage(levelsPageIndex);
    } else {
        loadAllLevelPacks();
    }
    pagesContainer->stopAllActions();
    pagesContainer->setPosition(eng::Vec2(levelsShown ? -windowSize().width : 0, 0));
}

std::string LayerPuzzleMenu::packageTitle(int32_t package) {
    return MultiLanguageManager::getInstance()->getPuzzleDatalanguage().package(package).PackageTitle;
}

// ---- packages page ----

void LayerPuzzleMenu::initAllPacks() {
    const eng::Size win = windowSize();
    const float W = win.width, H = win.height, R = columnRight();
    auto page = eng::Node::create();
    pagesContainer->addChild(page);
    packsPage = page.get();

    const DataLanguagePuzzle texts = MultiLanguageManager::getInstance()->getPuzzleDatalanguage();
    const std::string font = gameplay::currentFont();
    addLabel(packsPage, texts.PuzzleTitle, font, 50, eng::TextHAlignment::CENTER, eng::Vec2(0.5f, 0.5f),
             eng::Vec2(W / 2, H - 75), 1, "titlepackage");

    // The star and coin counters on their bars, top right; the coin bar is
    // wider and its right edge lines up with the star bar's.
    addLabel(packsPage, "0", kHeadlineFont, 32, eng::TextHAlignment::RIGHT, eng::Vec2(1, 0.5f),
             eng::Vec2(R - 40, H - 132), 1, kTotalStarsName);
    if (eng::Sprite* star =
            addSprite(packsPage, "ic_pk_star.png", eng::Vec2(R - 105, H - 130), 1, "totaltarspr"))
        star->setScale(0.5f);
    eng::Sprite* starBar = addSprite(packsPage, "pk_hud_star.png", eng::Vec2(R - 80, H - 130), 0);
    if (starBar) {
        const eng::Size bar = starBar->getContentSize();
        constexpr float coinBarScale = 1.65f;
        const eng::Vec2 coinAt(
            starBar->getPositionX() - (coinBarScale - starBar->getScaleX()) * bar.width / 2,
            starBar->getPositionY() - (bar.height / 2 + 30));
        if (eng::Sprite* coinBar = addSprite(packsPage, "pk_hud_star.png", coinAt, 0)) {
            coinBar->setScaleX(coinBarScale);
            const float coinBarWidth = coinBar->getContentSize().width;
            if (eng::Sprite* coin = addSprite(packsPage, "ic_coin.png", coinAt - eng::Vec2(60, 0), 1))
                coin->setScale(0.5f);
            addLabel(packsPage, "0", font, 32, eng::TextHAlignment::RIGHT, eng::Vec2(1, 0.5f),
                     eng::Vec2(coinAt.x + coinBarWidth * coinBarScale / 2 - 16, coinAt.y - 2), 1, kCoinsName);
        }
    }

    auto* store = PuzzleStoringManager::getInstance();
    const int32_t count = store->getTotalPackages();
    // A window narrower than the design keeps the list's margins: the list
    // and its rows shrink sideways to fit, the rows closing up to match.
    const float rowScale = rowScaleFor(W);
    auto view = eng::ui::ScrollView::create();
    view->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    view->setTouchEnabled(true);
    view->setBounceEnabled(true);
    view->setScrollBarEnabled(false);
    view->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    view->setPosition(eng::Vec2(W / 2, H / 2 - 50));
    view->setContentSize(eng::Size(kPacksViewWidth * rowScale, kPacksViewHeight));
    const float innerHeight =
        std::max(kPacksViewHeight, (kRowPitch * static_cast<float>(count) - 5) * rowScale);
    view->setInnerContainerSize(eng::Size(kPacksViewWidth * rowScale, innerHeight));
    packsPage->addChild(view, 0, "scrollview");
    packsScrollView = view.get();

    auto* data = GameDataManager::getInstance();
    for (int32_t i = 0; i < count; ++i) {
        const int state = data->getPackageState(i);
        auto row = Util::createButton(art(packageArt, state), "", "", eng::Vec2::ZERO, 1,
                                      [this](eng::Ref* sender) { onBtnPackageClick(sender); });
        if (!row) continue;
        row->setZoomScale(kRowPressZoom);
        row->setTag(i);
        row->setScale(rowScale);
        const eng::Size size = row->getContentSize();
        const float w = size.width, h = size.height;
        row->setPosition(eng::Vec2(
            w * rowScale / 2, innerHeight - (kRowPitch * static_cast<float>(i) + kFirstRowDrop) * rowScale));
        packsScrollView->addChild(row, 0, i);

        // A package without texts gets an empty title and description.
        const DataLanguagePackage packageTexts = texts.package(i);
        addLabel(row, packageTexts.PackageTitle, font, 45, eng::TextHAlignment::LEFT, eng::Vec2(0, 0.5f),
                 eng::Vec2(70, h / 2 + 10), 2, "titlelb");
        addLabel(row, packageTexts.PackageDescription, font, 20, eng::TextHAlignment::LEFT,
                 eng::Vec2(0, 0.5f), eng::Vec2(70, h / 2 - 25), 2, "descriptionlb");
        addSprite(row, "ic_pk_star.png", eng::Vec2(w - 95, h / 2 + 15), 1, kRowStarName);
        const eng::Vec2 boxAt(w - 95, h / 2 - 30);
        addSprite(row, art(packageStarBoxArt, state), boxAt, 0, kRowStarBoxName);
        addSprite(row, "ic_locked.png", eng::Vec2(w - 95, h / 2), 1, kRowLockName);
        addLabel(row, "0", kHeadlineFont, 25, eng::TextHAlignment::CENTER, eng::Vec2(0.5f, 0.6f), boxAt, 2,
                 kRowProgressName);
    }
}

float LayerPuzzleMenu::rowScaleFor(float windowWidth) {
    return std::min(1.f, (windowWidth - kPacksMinMargin * 2) / kPacksViewWidth);
}

void LayerPuzzleMenu::loadAllLevelPacks() {
    pagesContainer->stopAllActions();
    pagesContainer->runAction(
        eng::EaseExponentialOut::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2::ZERO).get()));
    setShown(levelsPage, false);
    setShown(packsPage, true);

    auto* data = GameDataManager::getInstance();
    if (auto* stars = dynamic_cast<eng::Label*>(packsPage->getChildByName(kTotalStarsName)))
        stars->setString(std::to_string(data->getAllStarCollected()));
    if (auto* coins = dynamic_cast<eng::Label*>(packsPage->getChildByName(kCoinsName)))
        coins->setString(std::to_string(data->getUserData().gold));

    auto* store = PuzzleStoringManager::getInstance();
    const int32_t count = store->getTotalPackages();
    // A record saved before packages were added gets empty chapters for the
    // new ones (in memory; the next save stores them).
    data->initPackage(count);

    for (int32_t i = 0; i < count; ++i) {
        auto* row = dynamic_cast<eng::ui::Button*>(packsScrollView->getChildByTag(i));
        if (!row) continue;
        const int state = data->getPackageState(i);
        if (auto* progress = dynamic_cast<eng::Label*>(row->getChildByName(kRowProgressName))) {
            char text[32];
            std::snprintf(text, sizeof text, "%d/%d", data->getStartCollectedIn(i),
                          store->getTotalLevelsOfPackage(i));
            progress->setString(text);
        }
        row->loadTextureNormal(art(packageArt, state), eng::ui::TextureResType::PLIST);
        const bool locked = state == PACKAGE_STATE_LOCKED;
        setShown(row->getChildByName(kRowProgressName), !locked);
        setShown(row->getChildByName(kRowStarBoxName), !locked);
        setShown(row->getChildByName(kRowStarName), !locked);
        setShown(row->getChildByName(kRowLockName), locked);
    }
}

void LayerPuzzleMenu::onBtnPackageClick(eng::Ref* sender) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    auto* row = dynamic_cast<eng::Node*>(sender);
    if (!row) return;
    const int32_t package = row->getTag();
    if (GameDataManager::getInstance()->getPackageState(package) == PACKAGE_STATE_LOCKED) {
        if (auto popup = PopupConfirm::create(CONFIRM_PACK_LOCKED, nullptr, nullptr)) {
            popup->Show();
            addChild(popup, kLockedPopupZ);
        }
        return;
    }
    initLevels(package);
    loadLevels(package);
}

void LayerPuzzleMenu::onBackClicked(eng::Ref*) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    goBack();
}

void LayerPuzzleMenu::goBack() {
    if (levelsPage && levelsPage->isVisible())
        loadAllLevelPacks();
    else if (packsPage && packsPage->isVisible())
        replaceWithNew<SceneMainMenu>();
}

// ---- levels page ----

eng::Vec2 LayerPuzzleMenu::cellPosition(int32_t levelIndex, const eng::Size& pageSize) {
    // A landscape window would spread the four columns over its whole
    // width; they keep to a grid no wider than a tablet's page.
    const float Wp = std::min(pageSize.width, kGridMaxWidth), Hp = pageSize.height;
    const int colHalf = static_cast<int>((Wp - 100) * 0.125f);
    const int rowHalf = static_cast<int>((Hp - 300) / 10);
    const int onPage = levelIndex % kLevelsPerPage;
    const int c = onPage % kColumns, r = onPage / kColumns;
    const int x = static_cast<int>(static_cast<float>(colHalf * (2 * c + 1)) - Wp / 2 + 50);
    const int y = static_cast<int>(Hp / 2 - static_cast<float>(rowHalf * (2 * r + 1)) - 150);
    return eng::Vec2(static_cast<float>(x), static_cast<float>(y));
}

void LayerPuzzleMenu::initLevels(int32_t package) {
    const eng::Size win = windowSize();
    const float W = win.width, H = win.height;
    if (levelsPage) {
        levelsPage->removeAllChildrenWithCleanup(true);
        levelCells.clear();
        levelsPageView = nullptr;
    } else {
        auto page = eng::Node::create();
        page->setPosition(eng::Vec2(W, 0));
        pagesContainer->addChild(page);
        levelsPage = page.get();
    }

    if (auto title = eng::Label::createWithTTF(packageTitle(package), gameplay::currentFont(), 50)) {
        title->setHorizontalAlignment(eng::TextHAlignment::CENTER);
        title->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        title->setPosition(eng::Vec2(W / 2, H - 75));
        levelsPage->addChild(title, 2, "leveltitle");
    }

    const eng::Size pageSize(W, H - kPageMargin);
    auto view = eng::ui::PageView::create();
    view->setContentSize(pageSize);
    view->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
    view->setPosition(eng::Vec2(0, H / 2 - pageSize.height / 2));
    view->setIndicatorEnabled(true);
    view->setIndicatorPosition(eng::Vec2(W / 2, 110));
    view->setIndicatorIndexNodesScale(0.7f);
    view->setIndicatorSpaceBetweenIndexNodes(0);
    view->setIndicatorIndexNodesTexture("ic_page.png", eng::ui::TextureResType::PLIST);
    view->setIndicatorIndexNodesColor(eng::Color3B::WHITE);
    view->setIndicatorSelectedIndexColor(eng::Color3B::WHITE);
    view->addEventListener(
        [this](eng::Ref* sender, eng::ui::PageView::EventType type) { onChangePage(sender, type); });
    levelsPage->addChild(view);
    levelsPageView = view.get();

    auto* data = GameDataManager::getInstance();
    const float cellPitch = cellPosition(1, pageSize).x - cellPosition(0, pageSize).x;
    const int32_t count = PuzzleStoringManager::getInstance()->getTotalLevelsOfPackage(package);
    const int32_t pages = count / kLevelsPerPage + (count % kLevelsPerPage > 0 ? 1 : 0);
    for (int32_t g = 0; g < pages; ++g) {
        auto layout = eng::ui::Layout::create();
        layout->setPosition(eng::Vec2::ZERO);
        // The grid and the cells are plain widgets, not bare nodes: a box
        // passes its touches on only to a widget parent, and through them
        // the page view sees a swipe that starts on a box (and cancels the
        // box's press).
        auto grid = eng::ui::Widget::create();
        grid->setPosition(eng::Vec2(pageSize.width / 2, pageSize.height / 2));
        layout->addChild(grid);
        // Made column by column; their places put the levels in reading
        // order, left to right along each row, rows downwards.
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                const int32_t i = kLevelsPerPage * g + c + kColumns * r;
                if (i >= count) continue;
                const int state = data->getLevelState(package, i);
                auto cell = eng::ui::Widget::create();
                cell->setPosition(cellPosition(i, pageSize));
                grid->addChild(cell, 0, i);
                levelCells.push_back(cell.get());

                auto button = eng::ui::Button::create(art(levelArt, state), art(levelPressedArt, state), "",
                                                      eng::ui::TextureResType::PLIST);
                float buttonHeight = 0;
                if (button) {
                    button->addClickEventListener([this](eng::Ref* sender) { onBtnLevelClick(sender); });
                    button->setTag(i);
                    button->setZoomScale(kLevelPressZoom);
                    button->setPosition(eng::Vec2::ZERO);
                    cell->addChild(button, 0, kLevelButtonName);
                    buttonHeight = button->getContentSize().height;
                    // Columns closer than a box and a gap (a window narrower
                    // than the design) get smaller boxes.
                    const float room = cellPitch - kBoxMinGap;
                    const float boxWidth = button->getContentSize().width;
                    if (boxWidth > room) cell->setScale(room / boxWidth);
                }
                addSprite(cell, "ic_gift_box.png", eng::Vec2::ZERO, 1, kLevelGiftName);
                if (auto label = eng::Label::createWithTTF(std::to_string(i + 1), kHeadlineFont, 55)) {
                    label->enableBold();
                    label->setPosition(eng::Vec2(0, 8));
                    cell->addChild(label, 1, kLevelNumberName);
                }
                auto stars = eng::Node::create();
                stars->setPosition(eng::Vec2(0, 25 - buttonHeight / 2));
                cell->addChild(stars, 1, kLevelStarsName);
                for (float x : {-25.f, 0.f, 25.f})
                    if (eng::Sprite* star = addSprite(stars, "ic_pk_star.png", eng::Vec2(x, 0), 0))
                        star->setScale(0.35f);
            }
        }
        layout->setContentSize(pageSize);
        levelsPageView->addPage(layout.get());
    }
}

void LayerPuzzleMenu::loadLevels(int32_t package) {
    const eng::Size win = windowSize();
    pagesContainer->stopAllActions();
    pagesContainer->runAction(
        eng::EaseExponentialOut::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2(-win.width, 0)).get()));
    setShown(levelsPage, true);
    setShown(packsPage, false);
    openedPackage = package;

    auto* data = GameDataManager::getInstance();
    // The page of the next level to finish; a completed package whose
    // level count fills its last page has no such page and stays put.
    if (levelsPageView) levelsPageView->jumpToPage(data->getStartCollectedIn(package) / kLevelsPerPage);

    for (eng::Node* cell : levelCells) {
        const int32_t i = cell->getTag();
        auto* button = dynamic_cast<eng::ui::Button*>(cell->getChildByName(kLevelButtonName));
        eng::Node* numberLabel = cell->getChildByName(kLevelNumberName);
        eng::Node* stars = cell->getChildByName(kLevelStarsName);
        eng::Node* gift = cell->getChildByName(kLevelGiftName);
        const int state = data->getLevelState(package, i);
        if (button) {
            const auto frames = eng::ui::TextureResType::PLIST;
            button->loadTextureNormal(art(levelArt, state), frames);
            button->loadTexturePressed(art(levelPressedArt, state), frames);
            button->loadTextureDisabled(art(levelPressedArt, state), frames);
        }
        setShown(gift, false);
        bool enabled = true, showNumber = true, showStars = false;
        switch (state) {
            case LEVEL_STATE_CURRENT:
                break;
            case LEVEL_STATE_COMPLETED:
                showStars = true;
                break;
            case LEVEL_STATE_LOCKED:
                enabled = false;
                showNumber = false;
                break;
            case LEVEL_STATE_GIFT:
                // A gift level further ahead shows its gift box instead of
                // its number until it is the next one to finish.
                if (!data->isLevelUnlocked(package, i)) {
                    enabled = false;
                    showNumber = false;
                    setShown(gift, true);
                }
                break;
            default:
                break;
        }
        if (button) button->setEnabled(enabled);
        setShown(numberLabel, showNumber);
        setShown(stars, showStars);
    }
}

void LayerPuzzleMenu::onBtnLevelClick(eng::Ref* sender) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    gotoGameWith(openedPackage, button->getTag());
}

void LayerPuzzleMenu::gotoGameWith(int32_t package, int32_t level) {
    // The mode stays as the main menu set it (puzzle).
    auto* selection = GameManager::getInstance();
    selection->setCurrentPackage(package);
    selection->setCurrentLevel(level);
    replaceWithNew<SceneGameplay>();
}

void LayerPuzzleMenu::onChangePage(eng::Ref*, eng::ui::PageView::EventType) {}

// ---- keys ----

void LayerPuzzleMenu::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) {
        goBack();
        return;
    }
    if (code != eng::KeyCode::KEY_ENTER) return;
    // Completes the next level of the opened package without play: saved on
    // this device only, no gift paid.
    auto* data = GameDataManager::getInstance();
    data->finishLevel(openedPackage, data->getStartCollectedIn(openedPackage));
    data->saveDataLocal();
    if (packsPage && packsPage->isVisible())
        loadAllLevelPacks();
    else if (levelsPage && levelsPage->isVisible())
        loadLevels(openedPackage);
}
