// Pictures for the widget gallery and the widget tests, drawn in code so the
// gallery needs no asset tree: rounded buttons with a top-light gradient, a
// check box and its tick, a page dot and a text-field plate. They are
// registered as sprite frames under the names below.
#pragma once

#include <string>

#include "engine/base/geometry.h"

namespace gallery {

inline const char* const kButtonGreen = "ui_btn_green.png";
inline const char* const kButtonGreenPressed = "ui_btn_green_pressed.png";
inline const char* const kButtonBlue = "ui_btn_blue.png";
inline const char* const kButtonRed = "ui_btn_red.png";
inline const char* const kCheckBackground = "ui_check_bg.png";
inline const char* const kCheckTick = "ui_check_tick.png";
inline const char* const kPageDot = "ui_page_dot.png";
inline const char* const kFieldPlate = "ui_field_bg.png";
inline const char* const kRowPlate = "ui_row.png";

// Registers every picture once (again after the frame cache was emptied).
void registerGalleryArt();

// A rounded rectangle picture: w x h pixels, corner radius r, a vertical
// gradient from top to bottom colour, a darker one-pixel rim.
std::string makeRoundedFrame(const std::string& name, int w, int h, int r, eng::Color3B top,
                             eng::Color3B bottom);

}  // namespace gallery
