// Button: pictures, title, press zoom and the three looks.
#include "engine/ui/button.h"

#include <algorithm>
#include <cctype>

#include "engine/base/log.h"
#include "engine/ui/ui_images.h"

namespace eng::ui {

namespace {
// The title lies above all the pictures. Pressed and disabled can share a level because every look
// hides at least one of them.
constexpr int kNormalZ = -3, kPressedZ = -2, kDisabledZ = -2, kTitleZ = -1;
}  // namespace

RefPtr<Button> Button::create() {
    return makeRef<Button>();
}

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed,
                              const std::string& disabled, TextureResType type) {
    RefPtr<Button> b = RefPtr<Button>::adopt(new Button());
    if (!b->init(normal, pressed, disabled, type)) return nullptr;
    return b;
}

Button::Button() = default;

bool Button::init() {
    // Empty names leave all three picture slots empty without logging anything.
    return init("", "", "", TextureResType::LOCAL);
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureResType type) {
    // The base has to be set up before loadTextures, which adds children and sets the size and
    // look.
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    loadTextures(normal, pressed, disabled, type);
    return true;
}

// ---- pictures ----

bool Button::loadPicture(RefPtr<Sprite>& slot, std::string& nameSlot, const std::string& name,
                         TextureResType type, int z) {
    // The old picture goes before the new one is looked up, so a failed load leaves the slot empty
    // and does not keep the previous picture.
    if (slot) {
        removeProtectedChild(slot.get());
        slot.reset();
    }
    nameSlot = name;
    // An empty name is the ordinary way to clear a slot, so it returns false without a warning.
    if (name.empty()) return false;
    RefPtr<Sprite> s =
        type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    if (!s) {
        logPrint(LogPriority::Warn, "ui", "button picture not found: %s", name.c_str());
        return false;
    }
    slot = s;
    addProtectedChild(s.get(), z);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    // The loaded flag is true exactly when the slot holds a sprite. The layout then centres the
    // new sprite, and the current look is requested again because a fresh sprite has had none of
    // the earlier visibility or zoom changes.
    normalLoaded_ = loadPicture(normal_, normalName_, name, type, kNormalZ);
    updateLayout();
    setBrightStyle(brightStyle_);
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    pressedLoaded_ = loadPicture(pressed_, pressedName_, name, type, kPressedZ);
    updateLayout();
    setBrightStyle(brightStyle_);
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    disabledLoaded_ = loadPicture(disabled_, disabledName_, name, type, kDisabledZ);
    updateLayout();
    setBrightStyle(brightStyle_);
}

void Button::setContentSize(const Size& size) {
    // From here on the button keeps the given size: nothing in these methods clears the flag, so
    // later pictures and titles are only centred in it.
    customSize_ = true;
    Widget::setContentSize(size);
    updateLayout();
}

// Without a custom size, the button takes the size of the normal picture, or of a non-empty title
// when there is no such picture. Pictures are centred but not stretched: in a 200 x 80 button each
// one sits at (100, 40).
void Button::updateLayout() {
    if (!customSize_) {
        Size s;
        if (normal_)
            s = normal_->getContentSize();
        else if (title_ && !titleText_.empty())
            s = title_->getContentSize();
        // The base method is called by name, since the button's own override would set customSize_
        // and end the automatic sizing.
        Widget::setContentSize(s);
    }
    Vec2 centre(contentSize_.width / 2, contentSize_.height / 2);
    for (Sprite* s : {normal_.get(), pressed_.get(), disabled_.get()})
        if (s) s->setPosition(centre);
    if (title_) title_->setPosition(centre);
}

// ---- zoom ----

void Button::setZoomScale(float scale) {
    // Only stored; the scale on screen changes at the next applyZoom. The same holds for
    // setPressedActionEnabled.
    zoomScale_ = scale;
}

void Button::setPressedActionEnabled(bool enabled) {
    pressedAction_ = enabled;
}

void Button::applyZoom(bool pressed) {
    // The zoom scale is an addition to the normal size, so 0.1 gives 1.1 while pressed. Hidden
    // pictures are scaled too, so whichever one is shown next already matches.
    float s = pressed && pressedAction_ ? 1.0f + zoomScale_ : 1.0f;
    for (Sprite* sp : {normal_.get(), pressed_.get(), disabled_.get()})
        if (sp) sp->setScale(s);
    if (title_) title_->setScale(s);
}

// ---- looks ----

void Button::onPressStateChangedToNormal() {
    if (normal_) {
        normal_->setVisible(true);
        // Clears the grey that the disabled look may have left on the normal picture.
        normal_->setGreyscale(false);
    }
    if (pressed_) pressed_->setVisible(false);
    if (disabled_) disabled_->setVisible(false);
    applyZoom(false);
}

void Button::onPressStateChangedToPressed() {
    // pressedLoaded_ guarantees that pressed_ is set, so it needs no null check. Without a pressed
    // picture the normal one stays visible, and the zoom, if enabled, is what shows the press.
    if (pressedLoaded_) {
        pressed_->setVisible(true);
        if (normal_) normal_->setVisible(false);
    } else if (normal_) {
        normal_->setVisible(true);
        normal_->setGreyscale(false);
    }
    if (disabled_) disabled_->setVisible(false);
    applyZoom(true);
}

void Button::onPressStateChangedToDisabled() {
    if (disabledLoaded_) {
        disabled_->setVisible(true);
        // The normal picture is hidden so that it cannot show around or through the disabled one
        // above it.
        if (normal_) normal_->setVisible(false);
    } else if (normal_) {
        // Without a disabled picture the normal one is drawn in grey.
        normal_->setVisible(true);
        normal_->setGreyscale(true);
    }
    if (pressed_) pressed_->setVisible(false);
    applyZoom(false);
}

// ---- title ----

void Button::ensureTitle() {
    // The label is made once, on the first setTitleText, so an untitled button carries none. It is
    // built from the stored title fields, which is why the setters work before it exists.
    if (title_) return;
    RefPtr<Label> l =
        detail::isTrueTypeName(titleFontName_)
            ? Label::createWithTTF(titleText_, titleFontName_, titleFontSize_, Size::ZERO, titleH_, titleV_)
            : Label::createWithSystemFont(titleText_, titleFontName_, titleFontSize_, Size::ZERO, titleH_,
                                          titleV_);
    if (!l) return;
    l->setTextColor(Color4B(titleColor_, 255));
    title_ = l;
    addProtectedChild(l.get(), kTitleZ);
    // A title made while the button is pressed must take on the zoom its pictures already have.
    applyZoom(brightStyle_ == BrightStyle::HIGHLIGHT);
}

void Button::setTitleText(const std::string& text) {
    titleText_ = text;
    ensureTitle();
    // Needed for a label that existed before this call; one just made by ensureTitle already has
    // the text.
    if (title_) title_->setString(text);
    updateLayout();
}

const std::string& Button::getTitleText() const {
    return titleText_;
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (title_) title_->setTextColor(Color4B(color, 255));
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (title_) {
        if (title_->getLabelType() == Label::LabelType::TTF) {
            // The configuration is read, changed in one field and written back, so the other font
            // settings survive.
            TTFConfig cfg = title_->getTTFConfig();
            cfg.fontSize = size;
            title_->setTTFConfig(cfg);
        } else {
            title_->setSystemFontSize(size);
        }
    }
    // The title's size may decide the button's size, so a font change needs a new layout.
    updateLayout();
}

void Button::setTitleFontName(const std::string& name) {
    titleFontName_ = name;
    // Without a label the stored name is enough; ensureTitle picks it up later.
    if (!title_) return;
    bool wantTTF = detail::isTrueTypeName(name);
    bool isTTF = title_->getLabelType() == Label::LabelType::TTF;
    if (wantTTF && isTTF) {
        TTFConfig cfg = title_->getTTFConfig();
        cfg.fontFilePath = name;
        title_->setTTFConfig(cfg);
    } else if (!wantTTF && !isTTF) {
        title_->setSystemFontName(name);
    } else {
        // The kind of font changes: make the label again.
        removeProtectedChild(title_.get());
        // The reset must come before ensureTitle, which returns at once while title_ is set. Text,
        // size, colour and alignment carry over because they are kept in the button's own fields.
        title_.reset();
        ensureTitle();
    }
    updateLayout();
}

void Button::setTitleAlignment(TextHAlignment h, TextVAlignment v) {
    // Stored as well as applied, so that a label made later, or remade for another kind of font,
    // gets the same alignment.
    titleH_ = h;
    titleV_ = v;
    if (title_) title_->setAlignment(h, v);
}

}  // namespace eng::ui
