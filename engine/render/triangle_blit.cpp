// Edge functions in fixed point (8 fractional bits) decide coverage exactly,
// so neighbouring triangles meet without gaps or double blending; colours
// and texture coordinates follow the barycentric weights, in floating point
// or, for the common filtered case, in fixed point along each row.
#include "engine/render/triangle_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/render/pixel_lanes.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

constexpr int kSub = 8;  // fractional bits of the fixed-point positions
constexpr int64_t kOne = int64_t(1) << kSub;

struct Fixed {
    int64_t x, y;
};

Fixed toFixed(float x, float y) {
    return {static_cast<int64_t>(std::lround(x * kOne)), static_cast<int64_t>(std::lround(y * kOne))};
}

// Twice the signed area of (a, b, p), positive when p lies to the right of
// a -> b on a y-down target.
int64_t edge(const Fixed& a, const Fixed& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// A top edge (horizontal, the triangle below it) or a left edge covers the
// pixel centres on it; the others leave them to their neighbour. Edges run
// clockwise on the target.
bool topLeft(const Fixed& a, const Fixed& b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    return (dy == 0 && dx > 0) || dy < 0;
}

// One texel sample, premultiplied: blue, green, red times alpha, and alpha.
struct Sampler {
    const uint8_t* pixels;
    size_t pitch;
    float w, h;
    bool linear;
    int bx0, by0, bx1, by1;  // inclusive texel bounds

    void sample(float u, float v, float out[4]) const {
        if (!linear) {
            const int x = std::clamp(static_cast<int>(std::floor(u * w)), bx0, bx1);
            const int y = std::clamp(static_cast<int>(std::floor(v * h)), by0, by1);
            const uint8_t* p = pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4;
            const float a = p[3];
            out[0] = p[0] * a;
            out[1] = p[1] * a;
            out[2] = p[2] * a;
            out[3] = a;
            return;
        }
        const float fx = std::clamp(u * w - 0.5f, static_cast<float>(bx0), static_cast<float>(bx1));
        const float fy = std::clamp(v * h - 0.5f, static_cast<float>(by0), static_cast<float>(by1));
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const int x1 = std::min(x0 + 1, bx1), y1 = std::min(y0 + 1, by1);
        const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        const uint8_t* r0 = pixels + static_cast<size_t>(y0) * pitch;
        const uint8_t* r1 = pixels + static_cast<size_t>(y1) * pitch;
        const uint8_t* taps[4] = {r0 + x0 * 4, r0 + x1 * 4, r1 + x0 * 4, r1 + x1 * 4};
        const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
        out[0] = out[1] = out[2] = out[3] = 0;
        for (int k = 0; k < 4; ++k) {
            const float wa = weights[k] * taps[k][3];
            out[0] += wa * taps[k][0];
            out[1] += wa * taps[k][1];
            out[2] += wa * taps[k][2];
            out[3] += wa;
        }
    }
};

// The filtered pixels of the common case (one colour, alpha blending, a
// picture sampled bilinear) are worked out in integers: the same numbers on
// every target, and cheap in 16-bit SIMD lanes. Texture positions step along
// a row in fixed point (16 fractional bits); each texel is premultiplied
// exactly (colour times alpha, alpha times 255, so all four channels are in
// 1/255ths of a level), blended down the column and then across with 16-bit
// weights (hi16 drops the low half of each product), and the sum blended
// over the target in 1/256ths of a level. These agree with the float
// samples to within a level, at the rounding of a few pixels.
constexpr int kTexFrac = 16;  // fractional bits of the fixed-point texel positions

inline uint32_t hi16(uint32_t a, uint32_t b) { return (a * b) >> 16; }

// Where one pixel samples: its top-left tap t0 and the tap below it t1,
// whether the texels to their right are taps too (else their weight is 0),
// and the weights of the right and lower taps in 1/65536ths.
struct Tap {
    const uint8_t* t0;
    const uint8_t* t1;
    bool pair;
    uint32_t wx, wy;
};

// The filtered rows of one triangle.
struct FilteredRow {
    const Sampler* tex;
    uint16_t mul[4];  // tint times alpha of blue, green, red, and alpha, in 1/65536ths
    // Texel positions (u * width - 0.5 and v * height - 0.5, fixed point)
    // as (a0 * w0 + a1 * w1 + a2 * (area - w0 - w1)) / area of the edge
    // weights, and their steps from one pixel to the next along a row.
    double ax[3], ay[3];
    double areaInv;
    int64_t stepFx, stepFy;
    int64_t lox, hix, loy, hiy;  // the texel bounds in fixed point

    FilteredRow(const Sampler* t, const Vertex* const c[3], int64_t area, const int64_t stepX[3], Color4B tint)
        : tex(t), areaInv(1.0 / static_cast<double>(area)) {
        const double one = static_cast<double>(int64_t(1) << kTexFrac);
        for (int k = 0; k < 3; ++k) {
            ax[k] = (static_cast<double>(c[k]->u) * t->w - 0.5) * one;
            ay[k] = (static_cast<double>(c[k]->v) * t->h - 0.5) * one;
        }
        stepFx = toFixed(static_cast<double>(stepX[0]) * (ax[0] - ax[2]) + static_cast<double>(stepX[1]) * (ax[1] - ax[2]));
        stepFy = toFixed(static_cast<double>(stepX[0]) * (ay[0] - ay[2]) + static_cast<double>(stepX[1]) * (ay[1] - ay[2]));
        lox = int64_t(t->bx0) << kTexFrac;
        hix = int64_t(t->bx1) << kTexFrac;
        loy = int64_t(t->by0) << kTexFrac;
        hiy = int64_t(t->by1) << kTexFrac;
        // Blue, green and red are scaled by the tint's channel and alpha
        // (c * a / 255^2), alpha by the tint's alpha, rounded to 1/65536ths.
        const uint32_t a = tint.a;
        const uint32_t ch[4] = {tint.b, tint.g, tint.r, 255};
        for (int k = 0; k < 4; ++k)
            mul[k] = static_cast<uint16_t>(std::min<uint32_t>((ch[k] * a * 65536u + 65025u / 2) / 65025u, 65535u));
    }

    // An edge-weight sum over the area, in fixed point; far outside values
    // are only ever clamped to the bounds, so they are cut short first.
    int64_t toFixed(double sum) const {
        return std::llround(std::clamp(sum * areaInv, -1e15, 1e15));
    }

    int64_t fixedAt(const double a[3], int64_t w0, int64_t w1, int64_t w2) const {
        return toFixed(static_cast<double>(w0) * a[0] + static_cast<double>(w1) * a[1] + static_cast<double>(w2) * a[2]);
    }

    Tap tap(int64_t fx, int64_t fy) const {
        fx = std::clamp(fx, lox, hix);
        fy = std::clamp(fy, loy, hiy);
        const int x0 = static_cast<int>(fx >> kTexFrac), y0 = static_cast<int>(fy >> kTexFrac);
        const uint8_t* r0 = tex->pixels + static_cast<size_t>(y0) * tex->pitch;
        const uint8_t* r1 = y0 < tex->by1 ? r0 + tex->pitch : r0;
        // At the last column or row the position is clamped onto the
        // texel, so the missing tap's weight is 0.
        return {r0 + x0 * 4, r1 + x0 * 4, x0 < tex->bx1, static_cast<uint32_t>(fx & 0xffff),
                static_cast<uint32_t>(fy & 0xffff)};
    }

    // One pixel, channel by channel.
    void blendOne(uint8_t* d, const Tap& t) const {
        const uint8_t* taps[2][2] = {{t.t0, t.pair ? t.t0 + 4 : t.t0}, {t.t1, t.pair ? t.t1 + 4 : t.t1}};
        uint32_t src[4];
        for (int ch = 0; ch < 4; ++ch) {
            uint32_t col[2];
            for (int x = 0; x < 2; ++x) {
                const uint8_t* p0 = taps[0][x];
                const uint8_t* p1 = taps[1][x];
                const uint32_t q0 = ch == 3 ? p0[3] * 255u : uint32_t(p0[ch]) * p0[3];
                const uint32_t q1 = ch == 3 ? p1[3] * 255u : uint32_t(p1[ch]) * p1[3];
                col[x] = q0 - hi16(q0, t.wy) + hi16(q1, t.wy);
            }
            const uint32_t h = col[0] - hi16(col[0], t.wx) + hi16(col[1], t.wx);
            src[ch] = hi16(h + (h >> 8), mul[ch]);
        }
        const uint32_t keep = 65535u - (src[3] + (src[3] >> 8));
        for (int ch = 0; ch < 4; ++ch)
            d[ch] = static_cast<uint8_t>(std::min(src[ch] + hi16(uint32_t(d[ch]) << 8, keep) + 128u, 65535u) >> 8);
    }

#if ENG_SSE2_PIXELS
    // Two pixels at once, in the very integer steps of blendOne: the two
    // taps of a texel row side by side in one register, then the two pixels.
    void blendTwo(uint8_t* d, const Tap& a, const Tap& b) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        const __m128i alpha255 = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
        auto texels = [&](const uint8_t* p, bool pair) {
            __m128i q;
            if (pair) {
                q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            } else {
                int32_t one;
                std::memcpy(&one, p, 4);
                q = _mm_cvtsi32_si128(one);
            }
            q = _mm_unpacklo_epi8(q, zero);
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, 0xff), 0xff);
            return _mm_mullo_epi16(q, _mm_or_si128(_mm_and_si128(alpha, colour), alpha255));
        };
        auto lerp = [](__m128i p0, __m128i p1, __m128i w) {
            return _mm_add_epi16(_mm_sub_epi16(p0, _mm_mulhi_epu16(p0, w)), _mm_mulhi_epu16(p1, w));
        };
        auto columns = [&](const Tap& t) {
            return lerp(texels(t.t0, t.pair), texels(t.t1, t.pair), _mm_set1_epi16(static_cast<short>(t.wy)));
        };
        const __m128i ca = columns(a), cb = columns(b);
        const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(a.wx)),
                                              _mm_set1_epi16(static_cast<short>(b.wx)));
        const __m128i h = lerp(_mm_unpacklo_epi64(ca, cb), _mm_unpackhi_epi64(ca, cb), wx);
        const __m128i mulv = _mm_set_epi16(mul[3], mul[2], mul[1], mul[0], mul[3], mul[2], mul[1], mul[0]);
        const __m128i src = _mm_mulhi_epu16(_mm_add_epi16(h, _mm_srli_epi16(h, 8)), mulv);
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(-1), _mm_add_epi16(alpha, _mm_srli_epi16(alpha, 8)));
        const __m128i dst = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero);
        const __m128i kept = _mm_mulhi_epu16(_mm_slli_epi16(dst, 8), keep);
        const __m128i out = _mm_srli_epi16(_mm_adds_epu16(_mm_adds_epu16(src, kept), _mm_set1_epi16(128)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(out, out));
    }
#endif

    // The pixels [xs, xe) of a row, starting at d, whose edge weights at xs
    // are w.
    void run(uint8_t* d, int64_t xs, int64_t xe, const int64_t w[3]) const {
        int64_t fx = fixedAt(ax, w[0], w[1], w[2]), fy = fixedAt(ay, w[0], w[1], w[2]);
        int64_t X = xs;
#if ENG_SSE2_PIXELS
        for (; X + 2 <= xe; X += 2, d += 8) {
            const Tap a = tap(fx, fy), b = tap(fx + stepFx, fy + stepFy);
            blendTwo(d, a, b);
            fx += 2 * stepFx;
            fy += 2 * stepFy;
        }
#endif
        for (; X < xe; ++X, d += 4) {
            blendOne(d, tap(fx, fy));
            fx += stepFx;
            fy += stepFy;
        }
    }
};

#if ENG_SSE2_PIXELS
// Four pixels of a row at once for a solid colour with alpha blending. Every
// lane takes the very steps of blendSample's alpha blend, in the same order
// on the same floats, so the pixels come out the same to the bit; only the
// lanes run side by side. Without SSE2 the one-pixel code draws these rows
// too.
struct Solid4 {
    float kb, kg, kr, ma;

    void run(uint8_t* d) const {
        // A solid colour is an opaque white texel, tinted.
        const __m128 s0 = _mm_set1_ps(255.0f * 255.0f), s3 = _mm_set1_ps(255.0f);
        const __m128 vma = _mm_set1_ps(ma);
        const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_div_ps(_mm_mul_ps(s3, vma), _mm_set1_ps(255.0f)));
        alignas(16) float out[4][4];
        const __m128 src[4] = {_mm_mul_ps(s0, _mm_set1_ps(kb)), _mm_mul_ps(s0, _mm_set1_ps(kg)),
                               _mm_mul_ps(s0, _mm_set1_ps(kr)), _mm_mul_ps(s3, vma)};
        for (int ch = 0; ch < 4; ++ch) {
            const __m128 dst = _mm_setr_ps(d[ch], d[4 + ch], d[8 + ch], d[12 + ch]);
            __m128 x = _mm_add_ps(_mm_add_ps(src[ch], _mm_mul_ps(dst, keep)), _mm_set1_ps(0.5f));
            x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(255.0f));
            _mm_store_ps(out[ch], x);
        }
        for (int lane = 0; lane < 4; ++lane)
            for (int ch = 0; ch < 4; ++ch) d[lane * 4 + ch] = static_cast<uint8_t>(out[ch][lane]);
    }
};
#endif

void drawTriangle(const Sampler* tex, const Vertex& v0, const Vertex& v1, const Vertex& v2, int cx0, int cy0,
                  int cx1, int cy1, ScaledBlitter::Mode mode, const ScaledBlitter::Target& target) {
    Fixed p0 = toFixed(v0.x, v0.y), p1 = toFixed(v1.x, v1.y), p2 = toFixed(v2.x, v2.y);
    const Vertex* c[3] = {&v0, &v1, &v2};
    int64_t area = edge(p0, p1, p2.x, p2.y);
    if (area == 0) return;
    if (area < 0) {
        std::swap(p1, p2);
        std::swap(c[1], c[2]);
        area = -area;
    }
    const auto floorPx = [](int64_t f) { return static_cast<int>(f >> kSub); };
    const int x0 = std::max(cx0, floorPx(std::min({p0.x, p1.x, p2.x})));
    const int y0 = std::max(cy0, floorPx(std::min({p0.y, p1.y, p2.y})));
    const int x1 = std::min(cx1, floorPx(std::max({p0.x, p1.x, p2.x})) + 1);
    const int y1 = std::min(cy1, floorPx(std::max({p0.y, p1.y, p2.y})) + 1);
    if (x0 >= x1 || y0 >= y1) return;
    // Weight of corner k is the edge function of the edge facing it.
    const Fixed* e[3][2] = {{&p1, &p2}, {&p2, &p0}, {&p0, &p1}};
    int64_t row[3], stepX[3], stepY[3], bias[3];
    const int64_t sx = (static_cast<int64_t>(x0) << kSub) + kOne / 2, sy = (static_cast<int64_t>(y0) << kSub) + kOne / 2;
    for (int k = 0; k < 3; ++k) {
        const Fixed& a = *e[k][0];
        const Fixed& b = *e[k][1];
        row[k] = edge(a, b, sx, sy);
        stepX[k] = -(b.y - a.y) * kOne;
        stepY[k] = (b.x - a.x) * kOne;
        bias[k] = topLeft(a, b) ? 0 : -1;
    }
    const float inv = 1.0f / static_cast<float>(area);
    const bool uniform = c[0]->color == c[1]->color && c[1]->color == c[2]->color;
    // One colour for the whole triangle: its tint worked out once.
    const Color4B& u0 = c[0]->color;
    const float ub = u0.b / 255.0f, ug = u0.g / 255.0f, ur = u0.r / 255.0f, ua = u0.a / 255.0f;
    const bool plainBlend = uniform && mode == ScaledBlitter::Mode::BLEND;
    std::optional<FilteredRow> filtered;
    if (plainBlend && tex && tex->linear) filtered.emplace(tex, c, area, stepX, u0);
#if ENG_SSE2_PIXELS
    const Solid4 solid{ub * ua / 255.0f, ug * ua / 255.0f, ur * ua / 255.0f, ua};
    const bool solidFour = plainBlend && !tex;
#endif
    for (int Y = y0; Y < y1; ++Y) {
        // The row's pixels inside all three edges: each edge function grows
        // or falls steadily along the row, so the inside is one run,
        // [xs, xe), worked out in the same integers as a test per pixel.
        int64_t xs = x0, xe = x1;
        for (int k = 0; k < 3 && xs < xe; ++k) {
            const int64_t at = row[k] + bias[k];  // at x0; inside while at + n stepX >= 0
            if (stepX[k] == 0) {
                if (at < 0) xe = xs;
            } else if (stepX[k] > 0) {
                if (at < 0) xs = std::max(xs, x0 + (-at + stepX[k] - 1) / stepX[k]);
            } else if (at < 0) {
                xe = xs;
            } else {
                xe = std::min(xe, x0 + at / -stepX[k] + 1);
            }
        }
        if (xs < xe) {
            int64_t w[3];
            for (int k = 0; k < 3; ++k) w[k] = row[k] + (xs - x0) * stepX[k];
            uint8_t* d = target.pixels + static_cast<size_t>(Y) * target.pitch + static_cast<size_t>(xs) * 4;
            int64_t X = xs;
            if (filtered) {
                filtered->run(d, xs, xe, w);
                X = xe;
            }
#if ENG_SSE2_PIXELS
            if (solidFour) {
                for (; X + 4 <= xe; X += 4, d += 16) {
                    solid.run(d);
                    for (int k = 0; k < 3; ++k) w[k] += 4 * stepX[k];
                }
            }
#endif
            for (; X < xe; ++X, d += 4) {
                const float l0 = static_cast<float>(w[0]) * inv, l1 = static_cast<float>(w[1]) * inv;
                const float l2 = 1.0f - l0 - l1;
                float mb = ub, mg = ug, mr = ur, ma = ua;
                if (!uniform) {
                    mb = (l0 * c[0]->color.b + l1 * c[1]->color.b + l2 * c[2]->color.b) / 255.0f;
                    mg = (l0 * c[0]->color.g + l1 * c[1]->color.g + l2 * c[2]->color.g) / 255.0f;
                    mr = (l0 * c[0]->color.r + l1 * c[1]->color.r + l2 * c[2]->color.r) / 255.0f;
                    ma = (l0 * c[0]->color.a + l1 * c[1]->color.a + l2 * c[2]->color.a) / 255.0f;
                }
                float s[4];
                if (tex) {
                    tex->sample(l0 * c[0]->u + l1 * c[1]->u + l2 * c[2]->u, l0 * c[0]->v + l1 * c[1]->v + l2 * c[2]->v,
                                s);
                } else {
                    // A solid colour is an opaque white texel, tinted.
                    s[0] = s[1] = s[2] = 255.0f * 255.0f;
                    s[3] = 255.0f;
                }
                blendSample(mode, d, s, mb * ma / 255.0f, mg * ma / 255.0f, mr * ma / 255.0f, mb, mg, mr, ma);
                w[0] += stepX[0];
                w[1] += stepX[1];
                w[2] += stepX[2];
            }
        }
        row[0] += stepY[0];
        row[1] += stepY[1];
        row[2] += stepY[2];
    }
}

}  // namespace

void drawTriangleList(const Texture2D* texture, const TexelBounds& bounds, const Vertex* verts, const int* indices,
                      size_t indexCount, const PixelRect& clip, ScaledBlitter::Mode mode,
                      const ScaledBlitter::Target& target) {
    if (!verts || !indices || !target.pixels) return;
    const int cx0 = std::max(clip.x, 0), cy0 = std::max(clip.y, 0);
    const int cx1 = std::min(clip.x + clip.w, target.w), cy1 = std::min(clip.y + clip.h, target.h);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    Sampler sampler{};
    const Sampler* tex = nullptr;
    if (texture && texture->getPixels()) {
        const int tw = texture->getPixelsWide(), th = texture->getPixelsHigh();
        sampler.pixels = texture->getPixels();
        sampler.pitch = texture->getPitch();
        sampler.w = static_cast<float>(tw);
        sampler.h = static_cast<float>(th);
        sampler.linear = texture->isAntiAliased();
        sampler.bx0 = std::clamp(static_cast<int>(std::floor(bounds.x0 + 1e-3f)), 0, tw - 1);
        sampler.by0 = std::clamp(static_cast<int>(std::floor(bounds.y0 + 1e-3f)), 0, th - 1);
        sampler.bx1 = std::clamp(static_cast<int>(std::ceil(bounds.x1 - 1e-3f)) - 1, sampler.bx0, tw - 1);
        sampler.by1 = std::clamp(static_cast<int>(std::ceil(bounds.y1 - 1e-3f)) - 1, sampler.by0, th - 1);
        tex = &sampler;
    } else if (texture) {
        return;
    }
    for (size_t i = 0; i + 3 <= indexCount; i += 3)
        drawTriangle(tex, verts[indices[i]], verts[indices[i + 1]], verts[indices[i + 2]], cx0, cy0, cx1, cy1, mode,
                     target);
}

}  // namespace eng
