// Rasterising laid-out TrueType lines into one picture: per line the shadow,
// then the outline ring, then the body, each blended over what is there
// (straight alpha). The label decides where each line goes.
#pragma once

#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {
class Texture2D;
}

namespace eng::render_detail {

struct TextRasterLine {
    std::string text;
    int x = 0, y = 0;  // top-left of the body's glyph box in the picture, pixels, y down
};

struct TextRasterStyle {
    std::string fontPath;
    int pixelSize = 12;
    bool bold = false;
    Color4B textColor = Color4B::WHITE;
    int outlineSize = 0;  // 0: no outline
    Color4B outlineColor = Color4B::BLACK;
    bool shadow = false;
    Color4B shadowColor;
    int shadowX = 0, shadowY = 0;  // picture pixels, y down
};

// A w x h picture of the lines; null when the font cannot be opened, the
// size is empty, or the picture would be unreasonably large (logged).
RefPtr<Texture2D> rasteriseText(const std::vector<TextRasterLine>& lines, const TextRasterStyle& style, int w,
                                int h);

}  // namespace eng::render_detail
