#include "services/Util.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "ui/ButtonOpacity.h"

eng::RefPtr<eng::Sprite> Util::createSprite(const std::string& name, const eng::Vec2& pos) {
    if (name.empty()) return nullptr;
    eng::RefPtr<eng::Sprite> sprite;
    if (getTextureResType(name) == 0)
        sprite = eng::Sprite::create(name);
    else
        sprite = eng::Sprite::createWithSpriteFrameName(name);
    if (!sprite) return nullptr;
    sprite->setPosition(pos);
    return sprite;
}

// Plain text replacement, not printf: the first "%s" alone is replaced and other percent signs
// stay. "Level %s of 100%" with "3" gives "Level 3 of 100%"; a format without "%s" comes back
// unchanged.
std::string Util::insertName(const std::string& format, const std::string& name) {
    std::string out = format;
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, name);
    return out;
}

// 0 means a file and 1 a sprite frame. createButton casts the result to TextureResType, so the
// numbers have to match that enum. A name that exists nowhere also gives 1, and the failure then
// shows when the frame is requested.
int Util::getTextureResType(const std::string& name) {
    return eng::FileUtils::getInstance()->isFileExist(name) ? 0 : 1;
}

bool Util::changeTexture(eng::Sprite* sprite, const std::string& name) {
    if (!sprite || name.empty()) return false;
    // Names found to be no file are sheet frames for good: the disk is asked
    // once for them, so that a tile changing colour on every move of a drag
    // stays a frame lookup.
    static std::set<std::string, std::less<>> frameNames;
    if (frameNames.count(name) == 0) {
        if (getTextureResType(name) == 0) return sprite->setTexture(name);
        frameNames.insert(name);
    }
    return sprite->setSpriteFrame(name);
}

eng::EventListenerKeyboard* Util::registerKeyBack(eng::Node* node, std::function<void()> callback) {
    if (!node) return nullptr;
    auto listener = eng::EventListenerKeyboard::create();
    // Reacts to the release, so holding the key down does not repeat the call. The callback is
    // copied into the listener, so whatever it captures by pointer has to live as long as the
    // listener does.
    listener->onKeyReleased = [callback](eng::KeyCode code, eng::Event*) {
        if (code == eng::KeyCode::KEY_BACK && callback) callback();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               node);
    return listener;
}

eng::RefPtr<eng::Sprite> ResourcesUtils::createColorSprite(const eng::Rect& rect, const eng::Color3B& color,
                                                           const eng::Vec2& pos) {
    auto sprite = eng::Sprite::create();
    if (!sprite) return nullptr;
    // No image is loaded, so the rect gives the sprite its extent and the colour its look.
    sprite->setTextureRect(rect);
    sprite->setColor(color);
    sprite->setPosition(pos);
    return sprite;
}

// ---- labels and buttons in the current language ----

namespace {

enum class FontKind { BITMAP, TRUETYPE, SYSTEM };

// Compares a lower-case copy, so "A.FNT" counts as a bitmap font. The extension may stand anywhere
// in the path, and ".fnt" is tested first. Anything else, an empty path included, is taken as a
// system font name.
FontKind fontKindOf(const std::string& fontPath) {
    std::string lower = fontPath;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower.find(".fnt") != std::string::npos) return FontKind::BITMAP;
    if (lower.find(".ttf") != std::string::npos) return FontKind::TRUETYPE;
    return FontKind::SYSTEM;
}

}  // namespace

eng::RefPtr<eng::Label> Util::createLabel(const eng::Vec2& pos, const std::string& fontPath,
                                          const std::string& text, float fontSize,
                                          eng::TextHAlignment hAlignment, eng::TextVAlignment vAlignment) {
    eng::RefPtr<eng::Label> label;
    switch (fontKindOf(fontPath)) {
        case FontKind::BITMAP:
            label = eng::Label::createWithBMFont(fontPath, text, eng::TextHAlignment::LEFT, 0);
            // A size of 0 or less keeps the bitmap font's own size.
            if (label && fontSize > 0) label->setBMFontSize(fontSize);
            break;
        case FontKind::TRUETYPE:
            label = eng::Label::createWithTTF(text, fontPath, fontSize);
            break;
        case FontKind::SYSTEM:
            label = eng::Label::createWithSystemFont(text, fontPath, fontSize);
            break;
    }
    if (!label) return nullptr;
    label->setPosition(pos);
    // Sets the alignment for all three kinds, replacing the LEFT passed to createWithBMFont above.
    label->setAlignment(hAlignment, vAlignment);
    return label;
}

// The new path, not the label's present font, decides the branch. The bitmap branch passes the
// current size on, and the TrueType branch edits a copy of the config, so size and other settings
// survive.
void Util::changeLabelFontPath(eng::Label* label, const std::string& fontPath) {
    if (!label) return;
    switch (fontKindOf(fontPath)) {
        case FontKind::BITMAP:
            label->setBMFontFilePath(fontPath, eng::Vec2::ZERO, label->getBMFontSize());
            break;
        case FontKind::TRUETYPE: {
            eng::TTFConfig config = label->getTTFConfig();
            config.fontFilePath = fontPath;
            label->setTTFConfig(config);
            break;
        }
        case FontKind::SYSTEM:
            label->setSystemFontName(fontPath);
            break;
    }
}

eng::Sprite* Util::addSpriteToButton(eng::ui::Button* button, const std::string& name) {
    if (!button) return nullptr;
    eng::RefPtr<eng::Sprite> sprite = createSprite(name, eng::Vec2::ZERO);
    if (!sprite) return nullptr;
    const eng::Size& size = button->getContentSize();
    // Centres on the button's size at this moment: 200 x 80 gives (100, 40). A later resize does
    // not move the sprite.
    sprite->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    button->addChild(sprite);
    // The local reference ends here; the button keeps its child alive, so the raw pointer is good
    // while the sprite stays attached.
    return sprite;
}

eng::RefPtr<ButtonOpacity> Util::createButton(const std::string& normal, const std::string& pressed,
                                              const std::string& disabled, const eng::Vec2& pos, float scale,
                                              eng::ui::Widget::ClickCallback callback,
                                              const std::string& icon, float iconScale) {
    // The type is taken from the normal image alone, so the pressed and disabled images have to
    // come from the same kind of source.
    auto type = static_cast<eng::ui::TextureResType>(getTextureResType(normal));
    eng::RefPtr<ButtonOpacity> button = ButtonOpacity::create(normal, pressed, disabled, type);
    if (!button) return nullptr;
    button->setZoomScale(0);
    button->setPosition(pos);
    button->addClickEventListener(std::move(callback));
    button->setScale(scale);
    // Cascading lets the icon, a child node, fade and tint together with the button.
    button->setCascadeOpacityEnabled(true);
    button->setCascadeColorEnabled(true);
    if (!icon.empty()) {
        // An icon that cannot be created is skipped and the button is still returned. The icon's
        // scale multiplies the button's: 2 on a button scaled 0.5 shows it at its natural size.
        if (eng::Sprite* iconSprite = addSpriteToButton(button, icon)) iconSprite->setScale(iconScale);
    }
    return button;
}

void Util::changeLanguageButton(eng::ui::Button* button, const std::string& key) {
    if (!button) return;
    // The font changes even when the key is empty, so a button whose title is not translated still
    // follows the language.
    button->setTitleFontName(MultiLanguageManager::getInstance()->getCurrentLanguageFontFile());
    if (!key.empty()) button->setTitleText(LanguageManager::getInstance()->getStringForKey(key));
}

void Util::changeLanguageLb(eng::Label* label, const std::string& key, float) {
    if (!label) return;
    // The size has to be read before setTTFConfig below replaces the config; it is the one value
    // carried over from the old one.
    float size = label->getTTFConfig().fontSize;
    if (!key.empty()) label->setString(LanguageManager::getInstance()->getStringForKey(key));
    label->setTTFConfig(eng::TTFConfig(MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(),
                                       size, eng::GlyphCollection::DYNAMIC, nullptr, false, 0, false, false,
                                       false, false));
}

// The content size does not include the node's scale, so repeated calls do not add up. Text 300
// wide in a width of 240 gets scale 0.8, and text 200 wide gets 1. Any earlier scale is
// overwritten, and the call has to be repeated after the text or font changes.
void Util::fitLabelWidth(eng::Label* label, float width) {
    if (!label || width <= 0) return;
    const float shown = label->getContentSize().width;
    label->setScale(shown > width && shown > 0 ? width / shown : 1.f);
}
