// Open TrueType fonts (SDL2_ttf) by file, pixel size, bold and outline
// width. Fonts stay open for the whole run (a game uses a handful) and are
// closed when it ends. Used by the label code only.
#pragma once

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace eng::render_detail {

// The font, or null (with a log line the first time) when SDL_ttf cannot
// start or the file cannot be opened.
TTF_Font* fontFor(const std::string& path, int pixelSize, bool bold, int outline);

// Width in pixels of a UTF-8 text set in the font; 0 without font or text.
float textWidth(TTF_Font* font, const std::string& text);

}  // namespace eng::render_detail
