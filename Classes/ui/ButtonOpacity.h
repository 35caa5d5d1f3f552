// The image button behind most buttons of the screens. Without a pressed
// picture it shows its press by turning more transparent, and the sprites
// placed on it (icons) are drawn in grey while it is disabled.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/button.h"

class ButtonOpacity : public eng::ui::Button {
public:
    // Null when the button cannot be initialised. Empty names mean no such
    // picture.
    static eng::RefPtr<ButtonOpacity> create(const std::string& normal, const std::string& pressed = "",
                                             const std::string& disabled = "",
                                             eng::ui::TextureResType type = eng::ui::TextureResType::LOCAL);
    const char* getTypeName() const override { return "ButtonOpacity"; }

    // How much more transparent a press without a pressed picture makes it.
    static constexpr uint8_t kPressedFade = 80;
    // The opacity a press shows while an action animates the button.
    static constexpr uint8_t kPressedOpacityWhileAnimated = 175;

    // The opacity the button returns to when the press ends.
    uint8_t getRestoreOpacity() const { return restoreOpacity; }

    // A button taken out of the scene in mid-press comes back unpressed.
    void onExit() override;

protected:
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

    uint8_t restoreOpacity = 255;

private:
    // True while the press look is applied. The engine re-runs the look of the
    // current state whenever a picture is loaded or the button is enabled
    // again; only a real press may lower the opacity, and only its end may
    // put the remembered value back.
    bool pressFaded_ = false;
};
