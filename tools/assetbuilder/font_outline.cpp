// Text to outline conversion with stb_truetype (Debian libstb-dev).
#include "font_outline.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace art {

namespace {
// Turns UTF-8 bytes into code points: the lead byte gives the sequence length and the top bits,
// and each following byte adds six more. For example, C3 A9 gives 0x03, then (3 << 6) | 0x29 =
// 233, which is U+00E9.
std::vector<int> decodeUtf8(const std::string& s) {
    std::vector<int> cps;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int cp = c, extra = 0;
        if (c >= 0xF0)
            cp = c & 0x07, extra = 3;
        else if (c >= 0xE0)
            cp = c & 0x0F, extra = 2;
        else if (c >= 0xC0)
            cp = c & 0x1F, extra = 1;
        ++i;
        // The size check ends a sequence cut off by the end of the string; the bits gathered so
        // far are still pushed as one code point.
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (s[i] & 0x3F);
        cps.push_back(cp);
    }
    return cps;
}
}  // namespace

bool FontOutline::load(const std::string& ttfPath) {
    std::ifstream in(ttfPath, std::ios::binary);
    if (!in) return false;
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    info_.resize(sizeof(stbtt_fontinfo));
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
    // stb_truetype keeps a pointer to the font bytes instead of copying them, so data_ must stay
    // in place and unchanged for as long as info_ is used.
    if (!stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
        // Emptying data_ makes ok() report false, so layout() returns 0 after a font that failed
        // to parse.
        data_.clear();
        return false;
    }
    return true;
}

// Needs a successful load() first. The scale maps ascent minus descent to size: with ascent 1500,
// descent -500 and size 20 it is 0.01, so the result is 15.
float FontOutline::ascent(float size) const {
    auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
    int asc, desc, gap;
    stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
    return asc * stbtt_ScaleForPixelHeight(info, size);
}

// Runs the real layout at the origin and discards the outlines, so the width includes the same
// kerning and spacing as drawn text.
float FontOutline::measure(const std::string& utf8, float size, float letterSpacing) const {
    std::vector<PathCmd> dummy;
    return layout(utf8, size, 0, 0, dummy, letterSpacing);
}

// Appends to out without clearing it, so several texts can share one path list.
float FontOutline::layout(const std::string& utf8, float size, float x, float y, std::vector<PathCmd>& out,
                          float letterSpacing) const {
    if (!ok()) return 0;
    auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
    const float scale = stbtt_ScaleForPixelHeight(info, size);
    const std::vector<int> cps = decodeUtf8(utf8);
    float pen = x;
    for (size_t i = 0; i < cps.size(); ++i) {
        const int glyph = stbtt_FindGlyphIndex(info, cps[i]);
        stbtt_vertex* verts = nullptr;
        const int n = stbtt_GetGlyphShape(info, glyph, &verts);
        bool open = false;
        for (int k = 0; k < n; ++k) {
            const stbtt_vertex& v = verts[k];
            // Font units have y pointing up, so y is subtracted from the baseline: v.y = 700 at
            // scale 0.01 and y = 100 lands at 93.
            const float vx = pen + v.x * scale, vy = y - v.y * scale;
            switch (v.type) {
                case STBTT_vmove:
                    // stb_truetype marks only the start of a contour, so the previous one is
                    // closed when the next begins.
                    if (open) out.push_back({'Z', 0, 0, 0, 0});
                    out.push_back({'M', vx, vy, 0, 0});
                    open = true;
                    break;
                case STBTT_vline:
                    out.push_back({'L', vx, vy, 0, 0});
                    break;
                case STBTT_vcurve:
                    out.push_back({'Q', vx, vy, pen + v.cx * scale, y - v.cy * scale});
                    break;
                case STBTT_vcubic:  // TrueType fonts have none; approximate by the end point
                    out.push_back({'L', vx, vy, 0, 0});
                    break;
            }
        }
        // Closes the last contour; a glyph without a shape, such as a space, adds no commands.
        if (open) out.push_back({'Z', 0, 0, 0, 0});
        stbtt_FreeShape(info, verts);
        int adv, lsb;
        stbtt_GetGlyphHMetrics(info, glyph, &adv, &lsb);
        pen += adv * scale + letterSpacing;
        if (i + 1 < cps.size())
            pen += stbtt_GetGlyphKernAdvance(info, glyph, stbtt_FindGlyphIndex(info, cps[i + 1])) * scale;
    }
    // Spacing belongs only between glyphs, so the one added after the last is taken back: three
    // glyphs with spacing 2 gain 4, not 6.
    if (!cps.empty()) pen -= letterSpacing;
    return pen - x;
}

std::string toSvgPath(const std::vector<PathCmd>& cmds) {
    std::ostringstream s;
    char buf[96];
    for (const PathCmd& c : cmds) {
        switch (c.op) {
            case 'M':
                std::snprintf(buf, sizeof buf, "M%.2f %.2f", c.x, c.y);
                break;
            case 'L':
                std::snprintf(buf, sizeof buf, "L%.2f %.2f", c.x, c.y);
                break;
            case 'Q':
                // SVG expects the control point before the end point, the reverse of the field
                // order in PathCmd.
                std::snprintf(buf, sizeof buf, "Q%.2f %.2f %.2f %.2f", c.cx, c.cy, c.x, c.y);
                break;
            default:
                std::snprintf(buf, sizeof buf, "Z");
                break;
        }
        s << buf;
    }
    return s.str();
}

}  // namespace art
