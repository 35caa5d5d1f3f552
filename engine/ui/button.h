// Button: an image button with a normal, a pressed and a disabled picture
// (each from an image file or a sprite frame, loadable at any time), a title
// label, and a zoom while pressed. Its size follows the normal picture (or the
// title when it has no picture). Without a disabled picture the disabled look
// is the normal picture in grey. The press zoom applies at once, without an
// action on the button. The pictures and the title are the button's
// own renderers: they are not in its child list, so sprites a game places on
// the button are its only children.
// The look changes (to normal, pressed, disabled) are virtual hooks that game
// button classes extend; each runs after the button has set its own look.
#pragma once

#include <string>

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class Button : public Widget {
public:
    static RefPtr<Button> create();
    // Empty names mean no such picture.
    static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                 const std::string& disabled = "",
                                 TextureResType type = TextureResType::LOCAL);
    Button();
    bool init() override;
    // Missing pictures are logged and left out; the button is still made.
    virtual bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    const char* getTypeName() const override { return "Button"; }

    // ---- pictures ----
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool isNormalImageLoaded() const { return normalLoaded_; }
    bool isPressedImageLoaded() const { return pressedLoaded_; }
    bool isDisabledImageLoaded() const { return disabledLoaded_; }
    const std::string& getNormalFile() const { return normalName_; }
    const std::string& getPressedFile() const { return pressedName_; }
    const std::string& getDisabledFile() const { return disabledName_; }
    Sprite* getRendererNormal() const { return normal_.get(); }
    Sprite* getRendererClicked() const { return pressed_.get(); }
    Sprite* getRendererDisabled() const { return disabled_.get(); }

    // ---- press zoom ----
    // The pictures and the title grow by this fraction while pressed.
    void setZoomScale(float scale);
    float getZoomScale() const { return zoomScale_; }
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return pressedAction_; }

    // ---- title ----
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return titleColor_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    // A ".ttf" file (any case) is a TrueType font; any other name is a
    // system font name.
    void setTitleFontName(const std::string& name);
    const std::string& getTitleFontName() const { return titleFontName_; }
    void setTitleAlignment(TextHAlignment h, TextVAlignment v = TextVAlignment::CENTER);
    // The title label (null until a title is set).
    Label* getTitleRenderer() const { return title_.get(); }
    Label* getTitleLabel() const { return title_.get(); }

    // A size set here replaces the picture's size (pictures stay centred).
    void setContentSize(const Size& size) override;

protected:
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

    // Makes a picture renderer; false (renderer emptied) when missing.
    bool loadPicture(RefPtr<Sprite>& slot, std::string& nameSlot, const std::string& name,
                     TextureResType type, int z);
    void ensureTitle();
    void updateLayout();
    void applyZoom(bool pressed);

    RefPtr<Sprite> normal_, pressed_, disabled_;
    RefPtr<Label> title_;
    std::string normalName_, pressedName_, disabledName_;
    bool normalLoaded_ = false, pressedLoaded_ = false, disabledLoaded_ = false;
    float zoomScale_ = 0.1f;
    bool pressedAction_ = true;
    bool customSize_ = false;
    std::string titleText_;
    std::string titleFontName_;
    float titleFontSize_ = 14;
    Color3B titleColor_ = Color3B::WHITE;
    TextHAlignment titleH_ = TextHAlignment::CENTER;
    TextVAlignment titleV_ = TextVAlignment::CENTER;
};

}  // namespace eng::ui
