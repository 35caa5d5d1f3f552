// Small pieces the HUD and the game popups share: labels in the current
// language's font, the analytics event of a gameplay button, the blinking
// touch-to-preview hint, the finger that lifts a popup off the final board,
// the one-second guard of the share buttons and the text they share for a
// score.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/label.h"
#include "ui/BasePopup.h"
#include "ui/ButtonOpacity.h"

namespace gameplay {

// Action tags on the popups.
constexpr int kPreviewBlinkTag = 31;
constexpr int kShareGuardTag = 32;
constexpr float kShareGuardTime = 1.0f;
// The dimming of a single-instance popup while it is up.
constexpr uint8_t kDarkLayerOpacity = 150;

std::string currentFont();
// A centred label in the current language's font.
eng::RefPtr<eng::Label> makeLabel(const eng::Vec2& pos, const std::string& text, float size,
                                  eng::TextHAlignment align = eng::TextHAlignment::CENTER);
// An image button with an icon, added to the parent; null when the picture
// is missing.
ButtonOpacity* addIconButton(eng::Node* parent, const std::string& background, const std::string& icon,
                             const eng::Vec2& pos, float scale, float iconScale,
                             std::function<void()> onClick);
// The analytics event of a button of the HUD or a game popup.
void trackButton(const std::string& label);
// The UI text of the key in the current language.
std::string uiText(const std::string& key);
// The leading decimal number of a text (an optional sign, then digits);
// a text without one gives 0, a number beyond 64 bits the nearest limit.
int64_t parseDecimal(const std::string& text);

// Restarts the preview hint's blinking: fade in 0.1 s, wait 0.2 s, fade out
// 0.1 s, wait 0.2 s, for ever.
void blinkPreviewLabel(eng::Label* label);

// Adds to the popup an empty node whose touch listener, while the popup is
// visible, claims a touch that no button took: the box and the dimming go
// while the finger rests, and come back (with the blinking restarted by
// `released`) when it lifts or the system cancels the touch. Call it before
// the box is added, so the box's buttons are asked first.
void addTouchToPreview(BasePopup* popup, std::function<eng::Node*()> box, std::function<void()> released);

// Runs `share` unless a share of this owner started less than a second ago.
// Answers whether it ran.
bool guardedShare(eng::Node* owner, bool& sharing, const std::function<void()>& share);
// Lifts the guard at once (a popup shown again may share again).
void clearShareGuard(eng::Node* owner, bool& sharing);

// The title of a shared text.
constexpr const char* kShareTitle = "Tarvolin Classic: Multiplayer!";
// The text shared for a score: the score in its sentence, the store link
// after it.
std::string shareMessage(int32_t score);

}  // namespace gameplay
