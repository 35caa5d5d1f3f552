// Drawing an upright picture scaled, flipped or turned by quarter turns
// straight into a 32-bit target surface (SDL's software renderer's). SDL
// would stretch such a picture through a temporary surface on every draw,
// which costs heap allocations each frame, and draws turned ones nearest
// neighbour. Here the picture is resampled on the fly into line buffers kept
// from draw to draw: texel averages when shrinking, bilinear when growing,
// nearest for pictures set to pixel sampling, all on premultiplied colour so
// transparent edges leave no dark fringe; then it is tinted and blended as
// SDL would (alpha, replace, add, modulate). A picture only flipped or
// turned, at its own size, is copied texel by texel in integer arithmetic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/geometry.h"

namespace eng {

class Texture2D;
struct PixelRect;

// True when v is a whole number of pixels (to a thousandth).
inline bool isWholePixel(float v) {
    return std::fabs(v - std::round(v)) < 1e-3f;
}

// Where a picture lands: the texel rectangle (texture pixels, may be
// fractional) shown on a dstW x dstH pixel rectangle. With swapAxes the
// target's x runs along the texture's y; flipX / flipY (after the swap) run
// the target's x / y against the texture's direction.
struct BlitPlacement {
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int dstW = 0, dstH = 0;
    bool swapAxes = false, flipX = false, flipY = false;
    // A plain copy: at its own size, neither flipped nor turned, untinted.
    bool copy = false;

    // True when the picture is drawn at its own size, one texel per pixel:
    // the texel rectangle starts on whole texels and is as large as the
    // target's, in the texture's orientation (dstH x dstW with swapAxes).
    bool atOwnSize() const {
        const int rw = swapAxes ? dstH : dstW, rh = swapAxes ? dstW : dstH;
        return isWholePixel(srcX) && isWholePixel(srcY) && std::fabs(srcW - static_cast<float>(rw)) < 1e-3f &&
               std::fabs(srcH - static_cast<float>(rh)) < 1e-3f;
    }
};

class ScaledBlitter {
public:
    enum class Mode { BLEND, REPLACE, ADD, MODULATE };
    // Rows of 4-byte pixels in the order blue, green, red, alpha (or unused).
    struct Target {
        uint8_t* pixels = nullptr;
        int pitch = 0, w = 0, h = 0;
    };

    // Buffers for pictures up to 2048 pixels across are made here, so
    // drawing allocates nothing.
    ScaledBlitter();

    // Draws the placed picture with its top-left pixel at (x, y), inside the
    // clip rectangle (and the target), tinted by colour (alpha included).
    void draw(const Texture2D& texture, const BlitPlacement& placement, int x, int y, const PixelRect& clip,
              const Color4B& color, Mode mode, const Target& target);

private:
    // A picture shown at its own size (only flipped or turned): one texel
    // per pixel, blended in integer arithmetic.
    void drawUnscaled(const Texture2D& texture, const BlitPlacement& placement, int x, int y, int x0,
                             int y0, int x1, int y1, const Color4B& color, Mode mode, const Target& target);

    // The texels that make up each output pixel along one axis, with weights.
    struct Taps {
        std::vector<uint32_t> first;  // per output: its first tap; one more at the end
        std::vector<int> index;
        std::vector<float> weight;
        int lo = 0, hi = 0;  // the texels any tap reads
        void build(float start, float length, int out, int texSize, bool linear);
    };
    Taps across_, down_;
    std::vector<float> line_;  // one filtered source line, premultiplied b, g, r, a
    std::vector<uint8_t> texels_;  // one row of texels in target order, for blending
};

// Blends one filtered sample into a target pixel d (blue, green, red,
// alpha): s holds blue, green and red times alpha (0 .. 255 * 255) and the
// alpha (0 .. 255); kb, kg, kr are the tint's channels times its alpha over
// 255, mb, mg, mr, ma the tint's channels and alpha in 0 .. 1.
inline void blendSample(ScaledBlitter::Mode mode, uint8_t* d, const float s[4], float kb, float kg, float kr,
                        float mb, float mg, float mr, float ma) {
    const float pa = s[3];
    auto put = [](float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
    switch (mode) {
        case ScaledBlitter::Mode::BLEND: {
            if (pa <= 0.0f) break;
            const float keep = 1.0f - pa * ma / 255.0f;
            d[0] = put(s[0] * kb + d[0] * keep);
            d[1] = put(s[1] * kg + d[1] * keep);
            d[2] = put(s[2] * kr + d[2] * keep);
            d[3] = put(pa * ma + d[3] * keep);
            break;
        }
        case ScaledBlitter::Mode::REPLACE: {
            const float inv = pa > 0.0f ? 1.0f / pa : 0.0f;
            d[0] = put(s[0] * inv * mb);
            d[1] = put(s[1] * inv * mg);
            d[2] = put(s[2] * inv * mr);
            d[3] = put(pa * ma);
            break;
        }
        case ScaledBlitter::Mode::ADD:
            if (pa <= 0.0f) break;
            d[0] = put(d[0] + s[0] * kb);
            d[1] = put(d[1] + s[1] * kg);
            d[2] = put(d[2] + s[2] * kr);
            break;
        case ScaledBlitter::Mode::MODULATE: {
            const float inv = pa > 0.0f ? 1.0f / (pa * 255.0f) : 0.0f;
            d[0] = put(s[0] * inv * mb * d[0]);
            d[1] = put(s[1] * inv * mg * d[1]);
            d[2] = put(s[2] * inv * mr * d[2]);
            break;
        }
    }
}

}  // namespace eng
