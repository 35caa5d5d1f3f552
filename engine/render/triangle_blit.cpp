// Edge functions in fixed point (8 fractional bits) decide coverage exactly,
// so neighbouring triangles meet without gaps or double blending; colours
// and texture coordinates follow the barycentric weights in floating point.
#include "engine/render/triangle_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

#if ENG_SSE2_PIXELS
// Four pixels of a row at once, for the common case: one colour, alpha
// blending, a picture sampled bilinear or a solid colour. Every lane takes
// the very steps of the one-pixel code (sampling, then blendSample's alpha
// blend), in the same order on the same floats, so the pixels come out the
// same to the bit; only the lanes run side by side. Without SSE2 the
// one-pixel code draws these rows too.
struct Quad4 {
    const Sampler* tex;
    const Vertex* c[3];
    float inv;
    float kb, kg, kr, ma;

    // Blends the four pixels at d whose edge weights are w0[k], w1[k].
    void run(uint8_t* d, const int64_t w0[4], const int64_t w1[4]) const {
        const __m128 l0 = _mm_mul_ps(_mm_setr_ps(static_cast<float>(w0[0]), static_cast<float>(w0[1]),
                                                 static_cast<float>(w0[2]), static_cast<float>(w0[3])),
                                     _mm_set1_ps(inv));
        const __m128 l1 = _mm_mul_ps(_mm_setr_ps(static_cast<float>(w1[0]), static_cast<float>(w1[1]),
                                                 static_cast<float>(w1[2]), static_cast<float>(w1[3])),
                                     _mm_set1_ps(inv));
        const __m128 l2 = _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(1.0f), l0), l1);
        __m128 s0, s1, s2, s3;
        if (tex) {
            auto along = [&](float a0, float a1, float a2) {
                return _mm_add_ps(_mm_add_ps(_mm_mul_ps(l0, _mm_set1_ps(a0)), _mm_mul_ps(l1, _mm_set1_ps(a1))),
                                  _mm_mul_ps(l2, _mm_set1_ps(a2)));
            };
            const __m128 u = along(c[0]->u, c[1]->u, c[2]->u), v = along(c[0]->v, c[1]->v, c[2]->v);
            auto clampTo = [](__m128 x, int lo, int hi) {
                // std::clamp: below lo gives lo, else above hi gives hi.
                return _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(static_cast<float>(lo))), _mm_set1_ps(static_cast<float>(hi)));
            };
            const __m128 fx = clampTo(_mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(tex->w)), _mm_set1_ps(0.5f)), tex->bx0, tex->bx1);
            const __m128 fy = clampTo(_mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(tex->h)), _mm_set1_ps(0.5f)), tex->by0, tex->by1);
            const __m128i ix0 = _mm_cvttps_epi32(fx), iy0 = _mm_cvttps_epi32(fy);
            const __m128 tx = _mm_sub_ps(fx, _mm_cvtepi32_ps(ix0)), ty = _mm_sub_ps(fy, _mm_cvtepi32_ps(iy0));
            const __m128 one = _mm_set1_ps(1.0f);
            const __m128 ux = _mm_sub_ps(one, tx), uy = _mm_sub_ps(one, ty);
            const __m128 weight[4] = {_mm_mul_ps(ux, uy), _mm_mul_ps(tx, uy), _mm_mul_ps(ux, ty), _mm_mul_ps(tx, ty)};
            alignas(16) int32_t xs0[4], ys0[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(xs0), ix0);
            _mm_store_si128(reinterpret_cast<__m128i*>(ys0), iy0);
            // The four taps of each lane, as whole texels, then channel by
            // channel.
            alignas(16) uint32_t texel[4][4];
            for (int lane = 0; lane < 4; ++lane) {
                const int x0 = xs0[lane], y0 = ys0[lane];
                const int x1 = std::min(x0 + 1, tex->bx1), y1 = std::min(y0 + 1, tex->by1);
                const uint8_t* r0 = tex->pixels + static_cast<size_t>(y0) * tex->pitch;
                const uint8_t* r1 = tex->pixels + static_cast<size_t>(y1) * tex->pitch;
                std::memcpy(&texel[0][lane], r0 + x0 * 4, 4);
                std::memcpy(&texel[1][lane], r0 + x1 * 4, 4);
                std::memcpy(&texel[2][lane], r1 + x0 * 4, 4);
                std::memcpy(&texel[3][lane], r1 + x1 * 4, 4);
            }
            const __m128i low = _mm_set1_epi32(0xff);
            s0 = s1 = s2 = s3 = _mm_setzero_ps();
            for (int k = 0; k < 4; ++k) {
                const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(texel[k]));
                const __m128 tb = _mm_cvtepi32_ps(_mm_and_si128(t, low));
                const __m128 tg = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(t, 8), low));
                const __m128 tr = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(t, 16), low));
                const __m128 ta = _mm_cvtepi32_ps(_mm_srli_epi32(t, 24));
                const __m128 wa = _mm_mul_ps(weight[k], ta);
                s0 = _mm_add_ps(s0, _mm_mul_ps(wa, tb));
                s1 = _mm_add_ps(s1, _mm_mul_ps(wa, tg));
                s2 = _mm_add_ps(s2, _mm_mul_ps(wa, tr));
                s3 = _mm_add_ps(s3, wa);
            }
        } else {
            // A solid colour is an opaque white texel, tinted.
            s0 = s1 = s2 = _mm_set1_ps(255.0f * 255.0f);
            s3 = _mm_set1_ps(255.0f);
        }
        // blendSample's alpha blend, lane by lane; a sample of no alpha
        // leaves its pixel.
        const __m128 vma = _mm_set1_ps(ma);
        const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_div_ps(_mm_mul_ps(s3, vma), _mm_set1_ps(255.0f)));
        alignas(16) float out[4][4];
        const __m128 src[4] = {_mm_mul_ps(s0, _mm_set1_ps(kb)), _mm_mul_ps(s1, _mm_set1_ps(kg)),
                               _mm_mul_ps(s2, _mm_set1_ps(kr)), _mm_mul_ps(s3, vma)};
        for (int ch = 0; ch < 4; ++ch) {
            const __m128 dst = _mm_setr_ps(d[ch], d[4 + ch], d[8 + ch], d[12 + ch]);
            __m128 x = _mm_add_ps(_mm_add_ps(src[ch], _mm_mul_ps(dst, keep)), _mm_set1_ps(0.5f));
            x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(255.0f));
            _mm_store_ps(out[ch], x);
        }
        alignas(16) float pa[4];
        _mm_store_ps(pa, s3);
        for (int lane = 0; lane < 4; ++lane) {
            if (pa[lane] <= 0.0f) continue;
            for (int ch = 0; ch < 4; ++ch) d[lane * 4 + ch] = static_cast<uint8_t>(out[ch][lane]);
        }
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
#if ENG_SSE2_PIXELS
    Quad4 lanes{tex, {c[0], c[1], c[2]}, inv, ub * ua / 255.0f, ug * ua / 255.0f, ur * ua / 255.0f, ua};
    const Quad4* four = uniform && mode == ScaledBlitter::Mode::BLEND && (!tex || tex->linear) ? &lanes : nullptr;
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
#if ENG_SSE2_PIXELS
            if (four) {
                for (; X + 4 <= xe; X += 4, d += 16) {
                    const int64_t w0[4] = {w[0], w[0] + stepX[0], w[0] + 2 * stepX[0], w[0] + 3 * stepX[0]};
                    const int64_t w1[4] = {w[1], w[1] + stepX[1], w[1] + 2 * stepX[1], w[1] + 3 * stepX[1]};
                    four->run(d, w0, w1);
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
