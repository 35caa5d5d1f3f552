/*
 * Lets the player try a language live and then keep it or go back. A tap on a row stores that
 * row's code, reloads both language services and posts the notification, which this popup hears as
 * well, so its own title and buttons change with the other observers. Show notes the stored code
 * before a row can be tapped, and Cancel sends that code down the same path. The cover and
 * isLoading hold off further taps for a moment after the popup is shown and after each choice.
 * Rows and list entries share one index, which links a tap to its language.
 */
#include "menus/PopupLanguage.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/notification_center.h"
#include "menus/MenuWidgets.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/Util.h"

namespace {

const char* const kChangeLanguage = "changelanguage";
const char* const kLanguageKey = "key_langcode";
const eng::Color4B kTitleOutline(0, 173, 255, 255);
constexpr int kTitleOutlineWidth = 4;
constexpr int kOverlayZ = 2;

std::string text(const char* key) {
    return LanguageManager::getInstance()->getStringForKey(key);
}

}  // namespace

eng::RefPtr<PopupLanguage> PopupLanguage::create() {
    return eng::makeRef<PopupLanguage>();
}

PopupLanguage::PopupLanguage() {
    // The callback holds a bare this, so the registration must not outlive the popup; the
    // destructor removes it under the same name.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref* object) { onChangeLanguage(object); }, kChangeLanguage, this);
}

PopupLanguage::~PopupLanguage() {
    eng::NotificationCenter::getInstance()->removeObserver(this, kChangeLanguage);
}

bool PopupLanguage::init() {
    if (!BasePopupMulti::init()) return false;
    eng::log("cpp PopupLanguage init");
    const std::string font = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();

    eng::Sprite* inner = MenuWidgets::addPanelCard(contentNode.get());
    // Read after addPanelCard, which sets this size from the card picture. Positions on the panel
    // count from its centre, so half the height is its top edge.
    const eng::Size panel = contentNode->getContentSize();
    // The list takes the inner plate's place and height.
    const float listHeight = inner ? inner->getContentSize().height * inner->getScaleY() : 0;

    auto title = eng::Label::createWithTTF(text("popuplanguage_title"), font, kTitleFontSize);
    title->setAlignment(eng::TextHAlignment::CENTER);
    title->enableBold();
    title->setPosition(0, panel.height / 2 - 80);
    contentNode->addChild(title, 1, kTitleTag);

    // Once the chooser has begun to close, its buttons do nothing.
    auto click = [this](void (PopupLanguage::*handler)(eng::Ref*)) {
        auto act = whileShowing([this, handler] { (this->*handler)(nullptr); });
        return [act](eng::Ref*) { act(); };
    };
    // The buttons' centres lie 105 above the lower edge: on a panel 1000 high, 105 - 500 gives
    // -395.
    const float buttonY = 105 - panel.height / 2;
    // Both captions start empty; onChangeLanguage, which Show calls, finds the buttons by tag and
    // gives them their texts.
    if (auto ok = MenuWidgets::createCaptionButton("", eng::Vec2(-125, buttonY),
                                                   click(&PopupLanguage::onOkButtonPressed)))
        contentNode->addChild(ok, 1, kOkTag);
    if (auto cancel = MenuWidgets::createCaptionButton("", eng::Vec2(125, buttonY),
                                                       click(&PopupLanguage::onCancelButtonPressed)))
        contentNode->addChild(cancel, 1, kCancelTag);

    auto list = eng::ui::ListView::create();
    list->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    list->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    list->setContentSize(eng::Size(panel.width - 20, listHeight));
    list->setItemsMargin(0);
    list->setCascadeOpacityEnabled(true);
    list->setPosition(eng::Vec2(0, 25));
    list->addEventListener(
        [this](eng::Ref* sender, eng::ui::ListView::EventType type) { onSelectedPackage(sender, type); });
    contentNode->addChild(list, 0);
    languageList = list.get();

    setPopCloseType(POPUP_CLOSE_BUTTONS_ONLY);
    // Needs languageList, set just above, or it returns without building rows. Show calls it
    // again, so the highlight follows the language that is current at that time.
    reloadListUI();

    // The cover is three windows wide and high, so it still covers the
    // window while it turns.
    const VisibleArea area = VisibleArea::current();
    auto overlay = eng::ui::Layout::create();
    // The cover's shorter side must reach past the window's corners at every angle. For a window
    // of 720 by 1280 the cover is 2160 by 3840: half its short side is 1080, while a window corner
    // is about 734 from the centre. This holds while the window's long side is less than about 2.8
    // times its short one.
    overlay->setContentSize(eng::Size(area.size.width * 3, area.size.height * 3));
    overlay->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    overlay->setBackGroundColor(eng::Color3B(0, 0, 0));
    overlay->setBackGroundColorOpacity(60);
    overlay->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    overlay->setTouchEnabled(true);
    overlay->setPosition(area.centre());
    if (auto spinner = Util::createSprite("ic_replay.png")) {
        const eng::Size size = overlay->getContentSize();
        // Children of the cover are placed from its corner, so half its size is the middle, the
        // point it turns about; the picture spins in place there.
        spinner->setPosition(size.width / 2, size.height / 2);
        overlay->addChild(spinner);
    }
    overlay->setVisible(false);
    addChild(overlay, kOverlayZ);
    loadingOverlay = overlay.get();
    return true;
}

void PopupLanguage::Show() {
    BasePopupMulti::Show();
    showLoading(kInputBlockTime);
    // Read on each showing, so Cancel returns to the language of this visit and not to that of an
    // earlier one.
    openedLanguageCode = UserDefaultEnc::getInstance()->getStringForKey(kLanguageKey, "");
    reloadListUI();
    onChangeLanguage(nullptr);
}

void PopupLanguage::onChangeLanguage(eng::Ref*) {
    eng::log("cpp PopupLanguage onChangeLanguage");
    auto* title = dynamic_cast<eng::Label*>(contentNode->getChildByTag(kTitleTag));
    Util::changeLanguageLb(title, "popuplanguage_title", 0);
    Util::changeLanguageButton(dynamic_cast<eng::ui::Button*>(contentNode->getChildByTag(kOkTag)),
                               "popuplanguage_ok");
    Util::changeLanguageButton(dynamic_cast<eng::ui::Button*>(contentNode->getChildByTag(kCancelTag)),
                               "popuplanguage_cancel");
    // The white text and the outline are set here and not in init, so the title gets them with the
    // first call, which comes from Show at the latest.
    if (title) {
        title->setTextColor(eng::Color4B(255, 255, 255, 255));
        title->enableOutline(kTitleOutline, kTitleOutlineWidth);
    }
}

// ---- the list ----

void PopupLanguage::reloadListUI() {
    if (!languageList) return;
    languageList->removeAllItems();
    MultiLanguageManager* languages = MultiLanguageManager::getInstance();
    const DataMetaLanguage meta = languages->getMetaDataLanguage();
    const std::string current = languages->getCurrentLanguageCode();
    const float width = languageList->getContentSize().width;
    // The first row stays selected when no entry has the current code.
    selectedIndex = 0;
    // One row is pushed per entry, in the order of the list, because onSelectedPackage later looks
    // up the language by the tapped row's index. Skipping or sorting rows here would apply the
    // wrong language. The search does not stop at a match: with codes en, fr, en and en current,
    // selectedIndex ends at 2.
    for (size_t n = 0; n < meta.Languages.size(); ++n) {
        const DataMetaLanguageContain& entry = meta.Languages[n];
        if (entry.LanguageCode == current) selectedIndex = static_cast<int32_t>(n);

        auto row = eng::ui::Layout::create();
        row->setContentSize(eng::Size(width, kRowHeight));
        row->setTouchEnabled(true);
        row->setCascadeOpacityEnabled(true);
        row->setName(entry.LanguageCode);
        // The highlight lies behind the caption at z-order -1, and its name is how onSelectedItem
        // finds it again.
        if (auto highlight =
                ResourcesUtils::createColorSprite(eng::Rect(0, 0, width, kRowHeight), eng::Color3B(0, 0, 0),
                                                  eng::Vec2(width / 2, kRowHeight / 2)))
            row->addChild(highlight, -1, kHighlightName);
        if (auto marker = ResourcesUtils::createColorSprite(eng::Rect(0, 0, 60, 40), eng::Color3B(255, 0, 0),
                                                            eng::Vec2(70, 40)))
            row->addChild(marker);
        auto caption = MenuWidgets::createFontLabel(
            entry.DisplayText, languages->getLanguageFontFileWithCode(entry.LanguageCode), kCaptionFontSize);
        caption->setAlignment(eng::TextHAlignment::LEFT);
        // Anchored at the middle of its left edge, a caption starts at x 150 whatever its length;
        // y 40 is half of kRowHeight.
        caption->setAnchorPoint(eng::Vec2(0, 0.5f));
        caption->setPosition(150, 40);
        row->addChild(caption);
        languageList->pushBackCustomItem(row.get());
    }
    languageList->requestDoLayout();
    // With an empty language list selectedIndex is 0 and so is the row count, so nothing is
    // highlighted.
    if (selectedIndex < static_cast<int32_t>(languageList->getItems().size())) onSelectedItem(selectedIndex);
}

void PopupLanguage::onSelectedItem(int32_t index) {
    if (!languageList) return;
    // Every row is visited, so the old highlight goes off in the same pass that turns the new one
    // on. An index that matches no row, such as -1, hides them all.
    const auto& rows = languageList->getItems();
    for (size_t i = 0; i < rows.size(); ++i)
        if (eng::Node* highlight = rows[i]->getChildByName(kHighlightName))
            highlight->setVisible(static_cast<int32_t>(i) == index);
}

void PopupLanguage::onSelectedPackage(eng::Ref*, eng::ui::ListView::EventType type) {
    // A tap counts at its end and not at its start. isLoading drops it while an earlier choice is
    // still covered, and isShowing drops it once the popup is closing.
    if (type != eng::ui::ListView::EventType::ON_SELECTED_ITEM_END || isLoading || !isShowing) return;
    SoundManager::getInstance()->playSoundEffectBtnClick();
    showLoading(kInputBlockTime);
    selectedIndex = static_cast<int32_t>(languageList->getCurSelectedIndex());
    onSelectedItem(selectedIndex);
    const DataMetaLanguageContain entry =
        MultiLanguageManager::getInstance()->getMetaDataContainWithID(selectedIndex);
    // An entry without a code leaves the stored language as it is; the cover still goes down on
    // its timer.
    if (entry.LanguageCode.empty()) return;
    // Stored before applyStoredLanguage, which takes the language from the store and not from an
    // argument.
    UserDefaultEnc::getInstance()->setStringForKey(kLanguageKey, entry.LanguageCode);
    applyStoredLanguage();
}

void PopupLanguage::applyStoredLanguage() {
    // Both services must have reloaded before the notification goes out, because observers fetch
    // their new texts from them inside their handlers. Posted first, it would put the old
    // language's texts back on the screens.
    LanguageManager::getInstance()->reloadWithCurrentLanguage();
    MultiLanguageManager::getInstance()->reloadPuzzleLanguage();
    eng::NotificationCenter::getInstance()->postNotification(kChangeLanguage);
}

// ---- the cover ----

void PopupLanguage::showLoading(float delay) {
    isLoading = true;
    if (languageList) languageList->setEnabled(false);
    if (!loadingOverlay) return;
    // The centre is taken anew on each call, while the cover keeps the size it got in init.
    loadingOverlay->setPosition(VisibleArea::current().centre());
    loadingOverlay->setVisible(true);
    // Drops the earlier spin and also an earlier pending hide, so a second call starts the wait
    // over: calls at 0 and 0.1 seconds with a delay of 0.2 lower the cover at 0.3, not at 0.2.
    loadingOverlay->stopAllActions();
    // A quarter turn in 0.25 seconds makes one full turn a second, so the cover turns by about 72
    // degrees during kInputBlockTime. The clone gives the sequence a second action object instead
    // of the same one twice.
    auto quarter = eng::RotateBy::create(0.25f, 90);
    loadingOverlay->runAction(
        eng::RepeatForever::create(eng::Sequence::create(quarter, quarter->clone()).get()));
    // With a delay of 0 or less no hide is scheduled, and the cover stays up until hideLoading is
    // called.
    if (delay > 0)
        loadingOverlay->runAction(eng::Sequence::create(
            eng::DelayTime::create(delay), eng::CallFunc::create([this] { autoHideLoading(); })));
}

void PopupLanguage::hideLoading() {
    // The spin is left running on the hidden cover; the next showLoading replaces it.
    if (loadingOverlay) loadingOverlay->setVisible(false);
    if (languageList) languageList->setEnabled(true);
    isLoading = false;
}

// ---- buttons ----

void PopupLanguage::onOkButtonPressed(eng::Ref*) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // Nothing is stored here, since the tap on a row has already stored and applied the choice.
    clearLanguageCaches();
    Hide();
}

void PopupLanguage::onCancelButtonPressed(eng::Ref*) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // Going back is one more change of language: the old code is stored, then applied, so every
    // observer gets its texts again. The caches are cleared after that, because applying reads the
    // languages once more.
    UserDefaultEnc::getInstance()->setStringForKey(kLanguageKey, openedLanguageCode);
    applyStoredLanguage();
    clearLanguageCaches();
    Hide();
}

void PopupLanguage::clearLanguageCaches() {
    // The next change of language reads the files again.
    LanguageManager::getInstance()->clearLanguagesMap();
    MultiLanguageManager::getInstance()->clearLanguagesMap();
}
