// A two-state (on / off) image button: the off picture shows while off, the
// on picture while on. It flips at touch-down, before its touch-event
// listener hears the began event, so the listener reads the new state.
// Lifting the finger reports "ended" (and a click) when the switch is now on,
// "cancelled" when it is now off; a touch the system cancels flips it back.
#pragma once

#include <string>

#include "engine/ui/button.h"

class ToggleButton : public eng::ui::Button {
public:
    // Null when the button cannot be initialised. The disabled names may be
    // empty (no disabled picture: the engine greys the current one).
    static eng::RefPtr<ToggleButton> create(const std::string& normal, const std::string& selected,
                                            const std::string& normalDisabled = "",
                                            const std::string& selectedDisabled = "");
    const char* getTypeName() const override { return "ToggleButton"; }

    using Button::init;
    // Pictures come from sprite frames when a frame named like the normal
    // picture is loaded, else from image files.
    virtual bool init(const std::string& normal, const std::string& selected,
                      const std::string& normalDisabled, const std::string& selectedDisabled);

    bool isToggle() const { return toggle; }
    // Sets the state without any touch event; the picture changes at once.
    void setToggle(bool on);
    void revertToggle() { setToggle(!toggle); }

    // The on picture shows while highlighted, also while disabled.
    void setHighlighted(bool highlighted) override;
    // Disabling first loads the disabled picture of the current state.
    void setEnabled(bool enabled) override;

    void setNormalImageDisabled(const std::string& name) { normalImageDisabled = name; }
    void setSelectedImageDisabled(const std::string& name) { selectedImageDisabled = name; }
    const std::string& getNormalImageDisabled() const { return normalImageDisabled; }
    const std::string& getSelectedImageDisabled() const { return selectedImageDisabled; }
    eng::ui::TextureResType getTexType() const { return texType; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    // A scrolling parent takes the touch over: the flip of this touch is
    // undone, and lifting the finger reports "cancelled".
    void cancelPress() override;

    void onExit() override;

protected:
    bool toggle = false;
    std::string normalImageDisabled;
    std::string selectedImageDisabled;
    eng::ui::TextureResType texType = eng::ui::TextureResType::LOCAL;
};
