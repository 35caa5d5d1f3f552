// Press and disabled looks of the opacity button.
#include "ui/ButtonOpacity.h"

#include "engine/render/sprite.h"

eng::RefPtr<ButtonOpacity> ButtonOpacity::create(const std::string& normal, const std::string& pressed,
                                                 const std::string& disabled, eng::ui::TextureResType type) {
    auto button = eng::RefPtr<ButtonOpacity>::adopt(new ButtonOpacity());
    button->restoreOpacity = 255;
    if (!button->init(normal, pressed, disabled, type)) return nullptr;
    return button;
}

void ButtonOpacity::onPressStateChangedToPressed() {
    Button::onPressStateChangedToPressed();
    if (isPressedImageLoaded() || pressFaded_) return;
    if (getNumberOfRunningActions() > 0) {
        // A fade or move is under way: its current opacity is no value to
        // return to, so the press ends at full opacity.
        restoreOpacity = 255;
        setOpacity(kPressedOpacityWhileAnimated);
    } else {
        restoreOpacity = getOpacity();
        // Nothing is more transparent than fully transparent: a button
        // already fainter than the fade goes fully transparent while pressed.
        setOpacity(restoreOpacity > kPressedFade ? static_cast<uint8_t>(restoreOpacity - kPressedFade) : 0);
    }
    pressFaded_ = true;
}

void ButtonOpacity::onPressStateChangedToNormal() {
    Button::onPressStateChangedToNormal();
    if (!isPressedImageLoaded() && pressFaded_) setOpacity(restoreOpacity);
    pressFaded_ = false;
    if (isEnabled()) {
        for (eng::Node* child : getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) sprite->setGreyscale(false);
    }
}

void ButtonOpacity::onPressStateChangedToDisabled() {
    Button::onPressStateChangedToDisabled();
    if (!isEnabled()) {
        for (eng::Node* child : getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) sprite->setGreyscale(true);
    }
}

void ButtonOpacity::onExit() {
    Button::onExit();
    // The widget drops the press when it leaves; the look must follow, or
    // the fade would stay and the next press would start from it.
    if (getBrightStyle() == eng::ui::BrightStyle::HIGHLIGHT) refreshLook();
}
