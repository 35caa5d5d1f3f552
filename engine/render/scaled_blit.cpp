// One target row at a time: the source line under it is filtered across the
// other axis into line_, then each target pixel filters that line and is
// blended in. Turned pictures read the source down its columns instead.
#include "engine/render/scaled_blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/render/pixel_lanes.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

namespace {
// Draws a rectangle of a four-byte-per-pixel texture straight into a target pixel buffer, with
// tint, opacity, flips, a swap of axes and a choice of blend mode. The draw call clips first, then
// takes one of two paths: pictures at their own size are copied texel by texel in integer
// arithmetic, others are filtered in floating point. The filtered path builds one table of
// weighted texels per texture axis, then applies them in turn, with line_ holding the result of
// the first pass. The tables and line_ are members overwritten by each filtered draw, so one
// blitter cannot serve two draws at the same time.
constexpr int kReserved = 2048;

// v / 255 rounded, exact for 0 .. 65535.
inline uint32_t div255(uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

#if ENG_SSE2_PIXELS
// div255 on eight 16-bit lanes, exact for v up to 255 * 255: v + 128 +
// (v >> 8) stays inside 16 bits.
inline __m128i div255x8(__m128i v) {
    v = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}
#endif

// Blends a row of n texels (blue, green, red, alpha, in target order) onto
// the target row, tinted and faded, two pixels at a time in 16-bit lanes: the
// same integer steps, to the bit, as the one-pixel formula of
// drawUnscaled's alpha blend (a texel of alpha 0 leaves its pixel as it was,
// since div255(255 d) == d). Without SSE2 the one-pixel formula blends the
// whole row.
void blendRow(const uint8_t* src, uint8_t* dst, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca) {
    const bool tinted = cr != 255 || cg != 255 || cb != 255;
    int i = 0;
#if ENG_SSE2_PIXELS
    const __m128i zero = _mm_setzero_si128();
    // The tint per lane; the alpha lane's 255 leaves the alpha as it is.
    const __m128i tint = _mm_setr_epi16(static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), 255,
                                        static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), 255);
    const __m128i fade = _mm_set1_epi16(static_cast<short>(ca));
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i full = _mm_set1_epi16(255);
    const bool plain = !tinted && ca == 255;
    // Two texels (16-bit lanes) blended onto the two pixels t.
    auto blendTwo = [&](__m128i s, __m128i t) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        if (tinted) s = div255x8(_mm_mullo_epi16(s, tint));
        if (ca != 255) a = div255x8(_mm_mullo_epi16(a, fade));
        // The source's alpha lane takes part as 255: the target's alpha
        // becomes div255(255 a + d keep).
        s = _mm_or_si128(_mm_andnot_si128(alphaLanes, s), _mm_and_si128(alphaLanes, full));
        const __m128i keep = _mm_sub_epi16(full, a);
        return div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(t, keep)));
    };
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        // Texels all fully transparent leave their pixels; untouched by tint
        // or fade, texels all opaque replace them.
        const __m128i alphas = _mm_and_si128(four, alphaBytes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) continue;
        uint8_t* d = dst + i * 4;
        if (plain && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBytes)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), four);
            continue;
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = blendTwo(_mm_unpacklo_epi8(four, zero), _mm_unpacklo_epi8(t, zero));
        const __m128i hi = blendTwo(_mm_unpackhi_epi8(four, zero), _mm_unpackhi_epi8(t, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint8_t* p = src + i * 4;
        uint8_t* d = dst + i * 4;
        uint32_t b = p[0], g = p[1], r = p[2];
        if (tinted) b = div255(b * cb), g = div255(g * cg), r = div255(r * cr);
        const uint32_t a = ca == 255 ? p[3] : div255(p[3] * ca);
        if (a == 0) continue;
        const uint32_t keep = 255 - a;
        d[0] = static_cast<uint8_t>(div255(b * a + d[0] * keep));
        d[1] = static_cast<uint8_t>(div255(g * a + d[1] * keep));
        d[2] = static_cast<uint8_t>(div255(r * a + d[2] * keep));
        d[3] = static_cast<uint8_t>(div255(255 * a + d[3] * keep));
    }
}
}  // namespace

ScaledBlitter::ScaledBlitter() {
    for (Taps* t : {&across_, &down_}) {
        t->first.reserve(kReserved + 1);
        t->index.reserve(kReserved * 4);
        t->weight.reserve(kReserved * 4);
    }
    line_.reserve(kReserved * 4);
    texels_.reserve(kReserved * 4);
}

// Fills the table for one texture axis: the taps of output pixel i are entries first[i] up to but
// not including first[i + 1]. out and texSize must be positive, as the code divides by out and
// clamps to texSize - 1.
void ScaledBlitter::Taps::build(float start, float length, int out, int texSize, bool linear) {
    first.clear();
    index.clear();
    weight.clear();
    const float scale = length / static_cast<float>(out);  // texels per output pixel
    // Only texels inside the rectangle contribute: a frame in a sheet never
    // picks up its neighbours.
    lo = std::clamp(static_cast<int>(std::floor(start + 1e-3f)), 0, texSize - 1);
    // hi is the last texel included. Start 10 and length 4 give lo 10 and hi 13; the 1e-3 slack
    // keeps float rounding, such as a start of 9.9995, from pulling in texel 9.
    hi = std::clamp(static_cast<int>(std::ceil(start + length - 1e-3f)) - 1, lo, texSize - 1);
    auto add = [&](int k, float w) {
        // A tap outside the rectangle is moved to its edge texel but keeps its weight, so a
        // pixel's weights still add up to 1. The same index may then appear twice.
        index.push_back(std::clamp(k, lo, hi));
        weight.push_back(w);
    };
    for (int i = 0; i < out; ++i) {
        first.push_back(static_cast<uint32_t>(index.size()));
        if (!linear) {
            // Nearest texel under the pixel's centre: 2 texels over 4 pixels sample at 0.25, 0.75,
            // 1.25 and 1.75, giving texels 0, 0, 1, 1.
            add(static_cast<int>(std::floor(start + (i + 0.5f) * scale)), 1.0f);
        } else if (scale <= 1.0f) {
            // Bilinear between the two texel centres around the sample point.
            float c = start + (i + 0.5f) * scale - 0.5f;
            // With 2 texels over 4 pixels from start 0, pixel 1 has c = 0.25 and takes 0.75 of
            // texel 0 and 0.25 of texel 1. Pixel 0 has c = -0.25, and its tap on texel -1 is
            // clamped onto texel 0.
            float k0 = std::floor(c), f = c - k0;
            add(static_cast<int>(k0), 1.0f - f);
            if (f > 0) add(static_cast<int>(k0) + 1, f);
        } else {
            // The average of the texels the output pixel covers.
            float a = start + i * scale, b = a + scale;
            for (int k = static_cast<int>(std::floor(a)); static_cast<float>(k) < b; ++k) {
                // The overlap of texel k with the span a to b. For 3 texels over 2 pixels, pixel 0
                // covers 0 to 1.5 and weighs texels 0 and 1 by 2/3 and 1/3.
                float w = std::min(b, static_cast<float>(k + 1)) - std::max(a, static_cast<float>(k));
                if (w > 0) add(k, w / scale);
            }
        }
    }
    // End marker, so that first[i + 1] is also valid for the last pixel.
    first.push_back(static_cast<uint32_t>(index.size()));
}

void ScaledBlitter::draw(const Texture2D& tex, const BlitPlacement& pl, int x, int y, const PixelRect& clip,
                         const Color4B& color, Mode mode, const Target& target) {
    if (pl.dstW <= 0 || pl.dstH <= 0 || pl.srcW <= 0 || pl.srcH <= 0 || !tex.getPixels() || !target.pixels)
        return;
    const int x0 = std::max({x, clip.x, 0}), y0 = std::max({y, clip.y, 0});
    const int x1 = std::min({x + pl.dstW, clip.x + clip.w, target.w});
    const int y1 = std::min({y + pl.dstH, clip.y + clip.h, target.h});
    if (x0 >= x1 || y0 >= y1) return;
    if (color.a == 0 && (mode == Mode::BLEND || mode == Mode::ADD)) return;

    // The picture in the texture's own orientation is rw x rh.
    const bool swap = pl.swapAxes;
    const int rw = swap ? pl.dstH : pl.dstW, rh = swap ? pl.dstW : pl.dstH;
    if (pl.atOwnSize() && pl.srcX > -0.5f && pl.srcY > -0.5f &&
        std::lround(pl.srcX) + rw <= tex.getPixelsWide() &&
        std::lround(pl.srcY) + rh <= tex.getPixelsHigh()) {
        drawUnscaled(tex, pl, x, y, x0, y0, x1, y1, color, mode, target);
        return;
    }
    const bool linear = tex.isAntiAliased();
    across_.build(pl.srcX, pl.srcW, rw, tex.getPixelsWide(), linear);
    down_.build(pl.srcY, pl.srcH, rh, tex.getPixelsHigh(), linear);
    // perRow is fixed along a target row; along runs with it.
    const Taps& perRow = swap ? across_ : down_;
    const Taps& along = swap ? down_ : across_;
    const int lineLo = along.lo, lineLen = along.hi - along.lo + 1;
    line_.resize(static_cast<size_t>(lineLen) * 4);
    const uint8_t* src = tex.getPixels();
    const size_t srcPitch = tex.getPitch();

    const float mr = color.r / 255.0f, mg = color.g / 255.0f, mb = color.b / 255.0f, ma = color.a / 255.0f;
    // Premultiplied sums are colour x alpha (0 .. 255 * 255); these turn
    // them into the tinted, blended contribution.
    const float kb = mb * ma / 255.0f, kg = mg * ma / 255.0f, kr = mr * ma / 255.0f;

    for (int Y = y0; Y < y1; ++Y) {
        const int ly = Y - y;
        const int row = swap ? (pl.flipY ? rw - 1 - ly : ly) : (pl.flipY ? rh - 1 - ly : ly);
        std::fill(line_.begin(), line_.end(), 0.0f);
        for (uint32_t k = perRow.first[row]; k < perRow.first[row + 1]; ++k) {
            const float w = perRow.weight[k];
            float* out = line_.data();
            if (!swap) {
                // A texel row, left to right.
                const uint8_t* p =
                    src + static_cast<size_t>(perRow.index[k]) * srcPitch + static_cast<size_t>(lineLo) * 4;
                for (int c = 0; c < lineLen; ++c, p += 4, out += 4) {
                    const float wa = w * p[3];
                    out[0] += wa * p[0];
                    out[1] += wa * p[1];
                    out[2] += wa * p[2];
                    out[3] += wa;
                }
            } else {
                // A texel column, top to bottom.
                const uint8_t* p =
                    src + static_cast<size_t>(lineLo) * srcPitch + static_cast<size_t>(perRow.index[k]) * 4;
                for (int c = 0; c < lineLen; ++c, p += srcPitch, out += 4) {
                    const float wa = w * p[3];
                    out[0] += wa * p[0];
                    out[1] += wa * p[1];
                    out[2] += wa * p[2];
                    out[3] += wa;
                }
            }
        }
        uint8_t* d = target.pixels + static_cast<size_t>(Y) * target.pitch + static_cast<size_t>(x0) * 4;
        for (int X = x0; X < x1; ++X, d += 4) {
            const int lx = X - x;
            const int i = swap ? (pl.flipX ? rh - 1 - lx : lx) : (pl.flipX ? rw - 1 - lx : lx);
            float s[4] = {0, 0, 0, 0};
            for (uint32_t m = along.first[i]; m < along.first[i + 1]; ++m) {
                const float w = along.weight[m];
                const float* l = &line_[static_cast<size_t>(along.index[m] - lineLo) * 4];
                s[0] += w * l[0];
                s[1] += w * l[1];
                s[2] += w * l[2];
                s[3] += w * l[3];
            }
            blendSample(mode, d, s, kb, kg, kr, mb, mg, mr, ma);
        }
    }
}

void ScaledBlitter::drawUnscaled(const Texture2D& tex, const BlitPlacement& pl, int x, int y, int x0, int y0,
                                 int x1, int y1, const Color4B& color, Mode mode, const Target& target) {
    const bool swap = pl.swapAxes;
    const int rw = swap ? pl.dstH : pl.dstW, rh = swap ? pl.dstW : pl.dstH;
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(tex.getPitch());
    const uint8_t* origin = tex.getPixels() + std::lround(pl.srcY) * pitch + std::lround(pl.srcX) * 4;
    // Texture steps for one target pixel to the right and one row down.
    const ptrdiff_t texelRight = swap ? pitch : 4, texelDown = swap ? 4 : pitch;
    const int acrossLen = swap ? rh : rw, downLen = swap ? rw : rh;
    const ptrdiff_t stepX = pl.flipX ? -texelRight : texelRight, stepY = pl.flipY ? -texelDown : texelDown;
    const uint8_t* start =
        origin + (pl.flipX ? (acrossLen - 1) * texelRight : 0) + (pl.flipY ? (downLen - 1) * texelDown : 0);
    const uint32_t cr = color.r, cg = color.g, cb = color.b, ca = color.a;
    const bool tinted = cr != 255 || cg != 255 || cb != 255;
    if (mode == Mode::BLEND) {
        // Each row's texels in target order (read straight from the texture
        // when they lie in it so), then blended a pair of pixels at a time.
        const int n = x1 - x0;
        texels_.resize(static_cast<size_t>(n) * 4);
        for (int Y = y0; Y < y1; ++Y) {
            const uint8_t* p = start + (Y - y) * stepY + (x0 - x) * stepX;
            const uint8_t* row = p;
            if (stepX == -4) {
                // A mirrored row: four texels at a time, reversed (with SSE2;
                // else one by one).
                uint8_t* out = texels_.data();
                int k = 0;
#if ENG_SSE2_PIXELS
                for (; k + 4 <= n; k += 4, p -= 16, out += 16) {
                    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 12));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(q, _MM_SHUFFLE(0, 1, 2, 3)));
                }
#endif
                for (; k < n; ++k, p -= 4, out += 4) std::memcpy(out, p, 4);
                row = texels_.data();
            } else if (stepX != 4) {
                uint8_t* out = texels_.data();
                for (int k = 0; k < n; ++k, p += stepX, out += 4) std::memcpy(out, p, 4);
                row = texels_.data();
            }
            blendRow(row, target.pixels + static_cast<size_t>(Y) * target.pitch + static_cast<size_t>(x0) * 4, n, cr,
                     cg, cb, ca);
        }
        return;
    }
    for (int Y = y0; Y < y1; ++Y) {
        const uint8_t* p = start + (Y - y) * stepY + (x0 - x) * stepX;
        uint8_t* d = target.pixels + static_cast<size_t>(Y) * target.pitch + static_cast<size_t>(x0) * 4;
        for (int X = x0; X < x1; ++X, p += stepX, d += 4) {
            uint32_t b = p[0], g = p[1], r = p[2];
            if (tinted) b = div255(b * cb), g = div255(g * cg), r = div255(r * cr);
            switch (mode) {
                case Mode::BLEND:  // blended above, a row at a time
                    break;
                case Mode::REPLACE: {
                    // A transparent texel leaves no colour, as when filtering.
                    const bool seen = p[3] != 0;
                    d[0] = static_cast<uint8_t>(seen ? b : 0);
                    d[1] = static_cast<uint8_t>(seen ? g : 0);
                    d[2] = static_cast<uint8_t>(seen ? r : 0);
                    d[3] = static_cast<uint8_t>(div255(p[3] * ca));
                    break;
                }
                case Mode::ADD: {
                    const uint32_t a = div255(p[3] * ca);
                    if (a == 0) break;
                    d[0] = static_cast<uint8_t>(std::min<uint32_t>(255, d[0] + div255(b * a)));
                    d[1] = static_cast<uint8_t>(std::min<uint32_t>(255, d[1] + div255(g * a)));
                    d[2] = static_cast<uint8_t>(std::min<uint32_t>(255, d[2] + div255(r * a)));
                    break;
                }
                case Mode::MODULATE:
                    d[0] = static_cast<uint8_t>(div255(b * d[0]));
                    d[1] = static_cast<uint8_t>(div255(g * d[1]));
                    d[2] = static_cast<uint8_t>(div255(r * d[2]));
                    break;
            }
        }
    }
}

}  // namespace eng
