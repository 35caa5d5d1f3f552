// The few widget kinds every screen of the level editor is built from: text
// buttons in the headline font, centred labels, and the notice line that
// reports a failed write or a refused request. The editor's texts are its
// own, in English: it is an authoring tool, not a screen of the game.
#pragma once

#include <string>

#include "engine/render/label.h"
#include "ui/ButtonOpacity.h"

namespace editor_ui {

constexpr const char* kHeadlineFont = "fonts/headline.ttf";
constexpr float kButtonTitleSize = 40;
const eng::Color3B kRed(255, 0, 0);
const eng::Color3B kGreen(0, 255, 0);
// How long a notice stays before it fades.
constexpr float kNoticeSeconds = 4.0f;

// A button made by the game's factory (no pressed or disabled picture, no
// icon) with its title. A title wider than the button's picture is set
// smaller until it fits inside it, so no title runs over its picture's edge.
eng::RefPtr<ButtonOpacity> createButton(const std::string& picture, const eng::Vec2& pos, float scale,
                                        const std::string& title, float titleSize,
                                        eng::ui::Widget::ClickCallback callback,
                                        const std::string& font = kHeadlineFont);

// A label in the headline font, centred on its position.
eng::RefPtr<eng::Label> createLabel(const eng::Vec2& pos, const std::string& text, float size);

// A hidden notice label, wrapped at the width.
eng::RefPtr<eng::Label> createNotice(const eng::Vec2& pos, float width, float size);
// Shows the text in the colour; it fades after a few seconds. A new notice
// replaces the one shown.
void showNotice(eng::Label* notice, const std::string& text, const eng::Color3B& color);

}  // namespace editor_ui
