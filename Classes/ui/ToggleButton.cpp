// The toggle button: state, pictures and its own touch handling, in which
// the state takes the place of the press highlight.
#include "ui/ToggleButton.h"

#include "engine/core/touch.h"
#include "engine/render/sprite_frame_cache.h"

using eng::ui::BrightStyle;
using eng::ui::TextureResType;
using eng::ui::TouchEventType;

eng::RefPtr<ToggleButton> ToggleButton::create(const std::string& normal, const std::string& selected,
                                               const std::string& normalDisabled,
                                               const std::string& selectedDisabled) {
    auto button = eng::RefPtr<ToggleButton>::adopt(new ToggleButton());
    if (!button->init(normal, selected, normalDisabled, selectedDisabled)) return nullptr;
    return button;
}

bool ToggleButton::init(const std::string& normal, const std::string& selected,
                        const std::string& normalDisabled, const std::string& selectedDisabled) {
    texType = eng::SpriteFrameCache::getInstance()->hasSpriteFrame(normal) ? TextureResType::PLIST
                                                                           : TextureResType::LOCAL;
    // The on look is a state here, not a short press: the pictures keep
    // their size while on.
    setPressedActionEnabled(false);
    bool ok = Button::init(normal, selected, "", texType);
    setNormalImageDisabled(normalDisabled);
    setSelectedImageDisabled(selectedDisabled);
    return ok;
}

void ToggleButton::setToggle(bool on) {
    if (on == toggle) return;
    toggle = on;
    setHighlighted(on);
}

void ToggleButton::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

void ToggleButton::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (!enabled) loadTextureDisabled(toggle ? selectedImageDisabled : normalImageDisabled, texType);
    Button::setEnabled(enabled);
}

bool ToggleButton::onTouchBegan(eng::Touch* touch, eng::Event*) {
    hitted_ = false;
    pressCancelled_ = false;
    touchBeganPosition_ = touch->getLocation();
    if (!canTakeTouchAt(touchBeganPosition_)) return false;
    hitted_ = true;
    eng::RefPtr<ToggleButton> keep(this);
    revertToggle();
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void ToggleButton::onTouchMoved(eng::Touch* touch, eng::Event*) {
    eng::RefPtr<ToggleButton> keep(this);
    // The look shows the state, so it does not follow the finger.
    touchMovePosition_ = touch->getLocation();
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void ToggleButton::onTouchEnded(eng::Touch* touch, eng::Event*) {
    eng::RefPtr<ToggleButton> keep(this);
    touchEndPosition_ = touch->getLocation();
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    hitted_ = false;
    if (toggle && !pressCancelled_)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void ToggleButton::onTouchCancelled(eng::Touch* touch, eng::Event*) {
    eng::RefPtr<ToggleButton> keep(this);
    touchEndPosition_ = touch->getLocation();
    // A press a scrolling parent took over has been undone already.
    if (hitted_ && !pressCancelled_) revertToggle();
    hitted_ = false;
    // Parents that saw the touch begin hear that it is over.
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    cancelUpEvent();
}

void ToggleButton::cancelPress() {
    if (pressCancelled_) return;
    pressCancelled_ = true;
    if (hitted_) revertToggle();
}

void ToggleButton::onExit() {
    Button::onExit();
    // The widget forgets a press on leaving the scene; here the highlight is
    // the state, which stays.
    highlighted_ = toggle;
}
