// The label and caption button the menu panels build the same way, in the
// current language: a label in a font file when the file is found (else in
// the system font of that name), and the panel's wide caption button.
#pragma once

#include <string>

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "ui/ButtonOpacity.h"

class MenuWidgets {
public:
    static constexpr float kCaptionFontSize = 40;
    static constexpr float kCaptionScale = 0.7f;

    // A TrueType label when the font file is found through the search
    // paths, else a system-font label of that name.
    static eng::RefPtr<eng::Label> createFontLabel(const std::string& text, const std::string& font,
                                                   float size);
    // "btn_empty_v3.png" at scale 0.7 with the title in the current
    // language's font at size 40; null when the picture is missing.
    // The panel's card "box_popup.png" (whose size becomes the panel's
    // content size) and its inner plate "mask_layer2.png", 0.9 high, at
    // (0, 25), both at z-order -1. Returns the inner plate (null when its
    // picture is missing).
    static eng::Sprite* addPanelCard(eng::Node* panel);
    static eng::RefPtr<ButtonOpacity> createCaptionButton(const std::string& title, const eng::Vec2& pos,
                                                          eng::ui::Widget::ClickCallback callback);
};
