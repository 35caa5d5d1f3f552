// Static factories every screen uses to make its nodes the same way: sprites
// from a picture name (an image file when one exists by that name, else a
// sprite frame), the table-space cell size and the back-key listener.
// The label and button factories in the current language join this class.
#pragma once

#include <functional>
#include <string>

#include "engine/render/label.h"
#include "engine/ui/button.h"
#include "services/EngineSeams.h"
#include "ui/ButtonOpacity.h"

class Util {
public:
    // A new sprite at the position, or null for an empty name or a picture
    // that is neither a file nor a loaded sprite frame.
    static eng::RefPtr<eng::Sprite> createSprite(const std::string& name,
                                                 const eng::Vec2& pos = eng::Vec2::ZERO);
    // 0 when a file of that name exists, else 1 (a sprite frame).
    static int getTextureResType(const std::string& name);
    static int getDefaultTextureResType() { return 0; }
    // The sprite shows the image file of that name when one exists, else the
    // sprite frame. False when neither could be shown (the sprite keeps its
    // picture).
    static bool changeTexture(eng::Sprite* sprite, const std::string& name);
    // One cell of table space: 56 x 56 points.
    static eng::Size getCellSize() { return eng::Size(56, 56); }
    // A keyboard listener on the node that runs the callback when the back key
    // is released.
    static eng::EventListenerKeyboard* registerKeyBack(eng::Node* node, std::function<void()> callback);
    // The text with the name in place of its first "%s" (the text as it is
    // when it has none). The name is only ever inserted, never a format: it
    // may come from another player.
    static std::string insertName(const std::string& format, const std::string& name);

    // ---- labels and buttons in the current language ----
    // The font path decides the kind of label, ignoring case: a path holding
    // ".fnt" gives a bitmap-font label (a size above 0 replaces the font's
    // own), one holding ".ttf" a TrueType label, anything else a label in the
    // system font of that name. Null only when a bitmap font cannot be read.
    static eng::RefPtr<eng::Label> createLabel(const eng::Vec2& pos, const std::string& fontPath,
                                               const std::string& text, float fontSize,
                                               eng::TextHAlignment hAlignment = eng::TextHAlignment::CENTER,
                                               eng::TextVAlignment vAlignment = eng::TextVAlignment::CENTER);
    // The same three-way choice on the new path; the label keeps its size and
    // its other TrueType settings.
    static void changeLabelFontPath(eng::Label* label, const std::string& fontPath);
    // A sprite of the picture centred on the button, added as its child; null
    // (nothing added) when there is no such picture.
    static eng::Sprite* addSpriteToButton(eng::ui::Button* button, const std::string& name);
    // An opacity button: all pictures from files when the normal picture is a
    // file, else from sprite frames; no press zoom; opacity and colour reach
    // its children; the icon (when named) centred on it at the icon scale.
    static eng::RefPtr<ButtonOpacity> createButton(const std::string& normal, const std::string& pressed = "",
                                                   const std::string& disabled = "",
                                                   const eng::Vec2& pos = eng::Vec2::ZERO, float scale = 1.0f,
                                                   eng::ui::Widget::ClickCallback callback = nullptr,
                                                   const std::string& icon = "", float iconScale = 1.0f);
    // The title in the current language's font; a non-empty key also sets the
    // title to the key's text.
    static void changeLanguageButton(eng::ui::Button* button, const std::string& key);
    // A non-empty key sets the label's text to the key's text; the label then
    // takes the current language's TrueType font at its own size, all styles
    // off. The size argument is not used.
    static void changeLanguageLb(eng::Label* label, const std::string& key, float unusedSize = 0);
    // A text longer than width (a longer language, a long name) is drawn
    // smaller so that it stays within width; a shorter one at its size.
    // A width of 0 or less leaves the label as it is.
    static void fitLabelWidth(eng::Label* label, float width);
};

class ResourcesUtils {
public:
    // An untextured sprite of the rectangle's size in a plain colour.
    static eng::RefPtr<eng::Sprite> createColorSprite(const eng::Rect& rect, const eng::Color3B& color,
                                                      const eng::Vec2& pos);
};
