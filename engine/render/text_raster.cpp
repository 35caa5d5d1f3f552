// Line pictures come from SDL_ttf (blended, straight alpha) and are composed
// into one BGRA buffer that becomes the label's texture.
#include "engine/render/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/render/font_cache.h"
#include "engine/render/texture.h"

namespace eng::render_detail {

namespace {

struct Picture {
    std::vector<uint8_t> px;  // b, g, r, a
    int w = 0, h = 0;
};

// Non-premultiplied "over" of src onto dst at (dx, dy), src alpha scaled.
void blendOver(Picture& dst, SDL_Surface* src, int dx, int dy, uint8_t alpha) {
    for (int y = 0; y < src->h; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= dst.h) continue;
        const uint8_t* sp = static_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch;
        uint8_t* dp = dst.px.data() + static_cast<size_t>(ty) * dst.w * 4;
        for (int x = 0; x < src->w; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= dst.w) continue;
            const uint8_t* s = sp + x * 4;  // b, g, r, a
            uint8_t* d = dp + tx * 4;
            float sa = s[3] * alpha / (255.0f * 255.0f);
            if (sa <= 0) continue;
            float da = d[3] / 255.0f;
            float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(std::lround((s[k] * sa + d[k] * da * (1 - sa)) / oa));
            d[3] = static_cast<uint8_t>(std::lround(oa * 255));
        }
    }
}

// One line in one colour, as a BGRA surface (null for no font or no text).
SDL_Surface* renderLine(TTF_Font* font, const std::string& text, const Color4B& c) {
    if (!font || text.empty()) return nullptr;
    SDL_Color col{c.r, c.g, c.b, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), col);
    if (!s) return nullptr;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
    SDL_FreeSurface(s);
    return conv;
}

void blendLine(Picture& pic, TTF_Font* font, const std::string& text, const Color4B& c, int x, int y) {
    if (SDL_Surface* s = renderLine(font, text, c)) {
        blendOver(pic, s, x, y, c.a);
        SDL_FreeSurface(s);
    }
}

}  // namespace

RefPtr<Texture2D> rasteriseText(const std::vector<TextRasterLine>& lines, const TextRasterStyle& style, int w,
                                int h) {
    if (lines.empty() || w <= 0 || h <= 0) return nullptr;
    TTF_Font* font = fontFor(style.fontPath, style.pixelSize, style.bold, 0);
    if (!font) return nullptr;
    const int o = style.outlineSize;
    TTF_Font* outlineFont = o > 0 ? fontFor(style.fontPath, style.pixelSize, style.bold, o) : nullptr;
    if (static_cast<int64_t>(w) * h > (1 << 24)) {
        logPrint(LogPriority::Warn, "render", "label text too large to draw (%d x %d)", w, h);
        return nullptr;
    }
    Picture pic;
    pic.w = w;
    pic.h = h;
    pic.px.assign(static_cast<size_t>(w) * h * 4, 0);
    for (const TextRasterLine& line : lines) {
        if (line.text.empty()) continue;
        // The outline font's glyphs are o pixels larger on every side.
        const int ring = outlineFont ? o : 0;
        if (style.shadow)
            blendLine(pic, outlineFont ? outlineFont : font, line.text, style.shadowColor,
                      line.x + style.shadowX - ring, line.y + style.shadowY - ring);
        if (outlineFont) blendLine(pic, outlineFont, line.text, style.outlineColor, line.x - o, line.y - o);
        blendLine(pic, font, line.text, style.textColor, line.x, line.y);
    }
    return Texture2D::createWithBGRA(std::move(pic.px), w, h);
}

}  // namespace eng::render_detail
