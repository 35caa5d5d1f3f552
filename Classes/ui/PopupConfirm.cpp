#include "ui/PopupConfirm.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"

namespace {

// Which action a button runs.
enum class Runs { FIRST, SECOND, NOTHING };

// Holds a key, not a text: the caption is looked up when the button is built, so it comes in the
// language current at that moment.
struct ButtonSpec {
    const char* captionKey;
    PopupConfirm::ButtonPlace place;
    Runs runs;
};

// A row with one button leaves buttons[1] zero-filled, which means a null caption key and
// Runs::FIRST.
struct TypeSpec {
    int type;
    const char* titleKey;  // null: the title is empty
    const char* descriptionKey;
    ButtonSpec buttons[2];
    // Must equal the number of entries filled in above, since initButtons trusts it and would
    // otherwise look up a null key.
    int buttonCount;
};

using Place = PopupConfirm::ButtonPlace;

// Every type: its texts and its buttons, left to right.
const TypeSpec kTypes[] = {
    {CONFIRM_EXIT,
     "popupconfirm_exit_title",
     "popupconfirm_exit_description",
     {{"popupconfirm_exit_exit", Place::LEFT, Runs::FIRST},
      {"popupconfirm_exit_cancel", Place::RIGHT, Runs::SECOND}},
     2},
    {CONFIRM_RESULT_WIN,
     "popupconfirm_resultwin_title",
     "popupconfirm_result_description",
     {{"popupconfirm_result_ok", Place::LEFT, Runs::FIRST},
      {"popupconfirm_result_quit", Place::RIGHT, Runs::SECOND}},
     2},
    {CONFIRM_RESULT_LOSE,
     "popupconfirm_resultlose_title",
     "popupconfirm_result_description",
     {{"popupconfirm_result_ok", Place::LEFT, Runs::FIRST},
      {"popupconfirm_result_quit", Place::RIGHT, Runs::SECOND}},
     2},
    {CONFIRM_RESULT_DRAW,
     "popupconfirm_resultdraw_title",
     "popupconfirm_result_description",
     {{"popupconfirm_result_ok", Place::LEFT, Runs::FIRST},
      {"popupconfirm_result_quit", Place::RIGHT, Runs::SECOND}},
     2},
    {CONFIRM_WAITING,
     "popupconfirm_waiting_title",
     "popupconfirm_waiting_description",
     {{"popupconfirm_waiting_cancel", Place::CENTRE, Runs::FIRST}},
     1},
    {CONFIRM_REPLAY_DISMISS,
     "popupconfirm_replaydismiss_title",
     "popupconfirm_replaydismiss_description",
     {{"popupconfirm_replaydismiss_close", Place::CENTRE, Runs::FIRST}},
     1},
    {CONFIRM_THIS_DISMISS,
     "popupconfirm_thisdismiss_title",
     "popupconfirm_thisdismiss_description",
     {{"popupconfirm_thisdismiss_close", Place::CENTRE, Runs::FIRST}},
     1},
    {CONFIRM_WIN_PEER_QUIT,
     "popupconfirm_winpeerquit_title",
     "popupconfirm_winpeerquit_description",
     {{"popupconfirm_winpeerquit_close", Place::CENTRE, Runs::FIRST}},
     1},
    {CONFIRM_LOSE_THIS_QUIT,
     "popupconfirm_losethisquit_title",
     "popupconfirm_losethisquit_description",
     {{"popupconfirm_losethisquit_close", Place::CENTRE, Runs::FIRST}},
     1},
    {CONFIRM_SYNC_DATA,
     "popupconfirm_syncdata_title",
     "popupconfirm_syncdata_description",
     {{"popupconfirm_syncdata_yes", Place::LEFT, Runs::FIRST},
      {"popupconfirm_syncdata_no", Place::RIGHT, Runs::SECOND}},
     2},
    {CONFIRM_PACK_LOCKED,
     "popupconfirm_packlocked_title",
     "popupconfirm_packlocked_description",
     {{"popupconfirm_packlocked_close", Place::CENTRE, Runs::NOTHING}},
     1},
    {CONFIRM_EXIT_GAME,
     nullptr,
     "popupconfirm_exitgame_description",
     {{"popupconfirm_exitgame_yes", Place::LEFT, Runs::FIRST},
      {"popupconfirm_exitgame_no", Place::RIGHT, Runs::SECOND}},
     2},
    {CONFIRM_ROOM_DISCONNECTED,
     "popuproomdisconnected_title",
     "popuproomdisconnected_description",
     {{"popuproomdisconnected_close", Place::CENTRE, Runs::FIRST}},
     1},
    {CONFIRM_INTERNET_DISCONNECT,
     "popupinternetdisconnect_title",
     "popupinternetdisconnect_desc",
     {{"popupinternetdisconnect_close", Place::CENTRE, Runs::NOTHING}},
     1},
};

// The result points into the constant table, so it stays valid and nobody frees it. A type without
// a row gives null, which each caller checks.
const TypeSpec* specOf(int type) {
    for (const TypeSpec& spec : kTypes)
        if (spec.type == type) return &spec;
    return nullptr;
}

std::string text(const char* key) {
    return LanguageManager::getInstance()->getStringForKey(key);
}
std::string font() {
    return MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
}

const eng::Color4B kOutline(75, 40, 3, 255);
// Stands in for both texts of a type that has no row, so the labels still have something to show.
const char* const kUnknownText = "null";

}  // namespace

eng::RefPtr<PopupConfirm> PopupConfirm::create(int type, Action first, Action second) {
    return eng::makeRef<PopupConfirm>(type, std::move(first), std::move(second));
}

std::string PopupConfirm::getTitleForPopupType(int type) const {
    const TypeSpec* spec = specOf(type);
    if (!spec) return kUnknownText;
    return spec->titleKey ? text(spec->titleKey) : std::string();
}

std::string PopupConfirm::getDescriptionForPopupType(int type) const {
    const TypeSpec* spec = specOf(type);
    return spec ? text(spec->descriptionKey) : kUnknownText;
}

// Only a failure of the base class makes this fail. A missing picture is left out and the rest of
// the panel is still built.
bool PopupConfirm::init(int type, Action first, Action second) {
    if (!BasePopupMulti::init()) return false;
    const std::string title = getTitleForPopupType(type);
    eng::log("cpp PopupConfirm init %s", title.c_str());
    popupType = type;
    onFirst = std::move(first);
    onSecond = std::move(second);

    if (auto box = Util::createSprite("box_popup.png")) {
        const eng::Size size = box->getContentSize();
        // Stretches the picture to the panel whatever its own size: one of 285 by 350 gets the
        // scales 2 and 1. The test keeps an empty picture from causing a division by zero.
        if (size.width > 0 && size.height > 0)
            box->setScale(kPanelWidth / size.width, kPanelHeight / size.height);
        contentNode->addChild(box, 0);
    }
    // Has to be set before initButtons, because createButton works out the height of the button
    // row from this size.
    contentNode->setContentSize(eng::Size(kPanelWidth, kPanelHeight));
    if (auto mask = Util::createSprite("mask_layer.png", eng::Vec2(0, 35))) contentNode->addChild(mask);

    titleLabel_ = eng::Label::createWithTTF(title, font(), 55);
    titleLabel_->setAlignment(eng::TextHAlignment::CENTER);
    titleLabel_->enableBold();
    titleLabel_->enableOutline(kOutline, 3);
    // Positions count from the middle of the panel, so this is 350 / 2 - 50 = 125, which is 50
    // below the top edge.
    titleLabel_->setPosition(0, kPanelHeight / 2 - 50);
    contentNode->addChild(titleLabel_, 0, kTextTag);

    descriptionLabel_ = eng::Label::createWithTTF(getDescriptionForPopupType(type), font(), 30);
    descriptionLabel_->setAlignment(eng::TextHAlignment::CENTER);
    // Lines wrap at 400 of the panel's 570, which leaves 85 free on either side.
    descriptionLabel_->setMaxLineWidth(400);
    descriptionLabel_->setLineHeight(40);
    descriptionLabel_->enableOutline(kOutline, 3);
    descriptionLabel_->setPosition(0, 35);
    contentNode->addChild(descriptionLabel_, 0, kTextTag);

    contentNode->setPosition(VisibleArea::current().centre());
    initButtons();
    setPopCloseType(POPUP_CLOSE_BUTTONS_ONLY);
    // This flag lets a touch outside the panel hide the popup for as long as the finger is down.
    // It does not close the popup: that is still left to the buttons.
    if (type == CONFIRM_RESULT_WIN || type == CONFIRM_RESULT_LOSE || type == CONFIRM_RESULT_DRAW)
        isTouchToHide = true;
    return true;
}

// Returns a button that is neither on the panel nor wired to an action; initButtons does both.
// Null when the button picture cannot be loaded.
eng::RefPtr<ButtonOpacity> PopupConfirm::createButton(const std::string& caption, ButtonPlace place) {
    auto button = Util::createButton("btn_empty_v3.png");
    if (!button) return nullptr;
    button->setZoomScale(0);
    button->setTitleFontName(font());
    button->setTitleFontSize(25);
    const float x = place == ButtonPlace::LEFT ? -125.0f : place == ButtonPlace::RIGHT ? 125.0f : 0.0f;
    // With the panel 350 high this gives 80 - 175 = -95, so the row sits 80 above the bottom edge
    // at -175.
    button->setPosition(x, 80 - contentNode->getContentSize().height / 2);
    // The scale reaches the caption too, so its font size of 40 appears as 28.
    button->setScale(0.7f);
    const eng::Size size = button->getContentSize();
    auto label = eng::Label::createWithTTF(caption, font(), 40);
    label->setAlignment(eng::TextHAlignment::CENTER);
    // The caption is placed in the button's own unscaled coordinates, so half the content size is
    // the middle whatever the scale.
    label->setPosition(size.width / 2, size.height / 2);
    button->addChild(label, 0, kCaptionName);
    return button;
}

// Adds a set of buttons on each call without removing earlier ones, so it is meant to run once,
// from init. An unknown type gets no buttons.
void PopupConfirm::initButtons() {
    const TypeSpec* spec = specOf(popupType);
    if (!spec) return;
    for (int i = 0; i < spec->buttonCount; ++i) {
        const ButtonSpec& b = spec->buttons[i];
        auto button = createButton(text(b.captionKey), b.place);
        // A button that cannot be built is skipped and the others still appear, so buttons_ may be
        // shorter than buttonCount.
        if (!button) continue;
        // Points at the member instead of copying the function. The member lives as long as the
        // popup, which the reference taken inside the handler keeps alive during the call.
        const Action* action = b.runs == Runs::FIRST    ? &onFirst
                               : b.runs == Runs::SECOND ? &onSecond
                                                        : nullptr;
        // Once the popup has begun to close, its buttons do nothing: the
        // click and the action happen once, however often the finger lands.
        auto act = whileShowing([this, action] {
            // The action may drop the caller's last reference (a scene
            // change, a removal by tag); the popup still has to close.
            eng::RefPtr<PopupConfirm> keep(this);
            SoundManager::getInstance()->playSoundEffectBtnClick();
            // The pointer is null for Runs::NOTHING, and the function is empty when the caller
            // passed none. In both cases the tap still closes the popup.
            if (action && *action) (*action)();
            Hide();
        });
        button->addTouchEventListener([act](eng::Ref*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::ENDED) act();
        });
        // One layer above the box, the mask and the texts, which are all at z-order 0.
        contentNode->addChild(button, kButtonZ);
        buttons_.push_back(button);
    }
}

// Returns true for every touch, inside the panel or not, so that the matching onTouchEnded arrives
// and can bring the popup back.
bool PopupConfirm::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (isTouchToHide && isShowing && !getPanelRect().containsPoint(touch->getLocation())) setVisible(false);
    return true;
}

// Does not look at where the touch began or ended: showing a popup that is already visible changes
// nothing. The isShowing test leaves a popup that is no longer showing as it is.
void PopupConfirm::onTouchEnded(eng::Touch*, eng::Event*) {
    if (isTouchToHide && isShowing) setVisible(true);
}

void PopupConfirm::todoAfterHide() {
    // The parent may hold the last reference, so nothing may use this object after the call.
    removeFromParentAndCleanup(true);
}
