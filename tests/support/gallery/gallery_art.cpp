// Code-drawn pictures of the widget gallery.
#include "support/gallery/gallery_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"

namespace gallery {

using namespace eng;

namespace {

// Draws the gallery's pictures pixel by pixel into BGRA buffers and registers them as named sprite
// frames, so no image files are needed. makeRoundedFrame blends a vertical gradient, takes its
// alpha from roundedCoverage and writes through put; registerGalleryArt calls it for the plates
// and buttons and draws the tick itself. Both paths end in registerFrame, which fills the shared
// SpriteFrameCache.
uint8_t mix(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(a + (b - a) * t + 0.5f);
}

// Coverage of a pixel by a rounded rectangle (1 inside, 0 outside, soft edge).
float roundedCoverage(int x, int y, int w, int h, int r) {
    // Measures from the pixel centre to the nearest point of the inner rectangle, inset by r. With
    // w 240, h 80 and r 24, pixel (0, 40) is 23.5 away and fully covered, while corner (0, 0) is
    // about 33.2 away and gets 0. Twice r must not exceed w or h, or the clamp bounds cross.
    float px = x + 0.5f, py = y + 0.5f;
    float cx = std::clamp(px, static_cast<float>(r), static_cast<float>(w - r));
    float cy = std::clamp(py, static_cast<float>(r), static_cast<float>(h - r));
    float d = std::hypot(px - cx, py - cy);
    return std::clamp(r + 0.5f - d, 0.0f, 1.0f);
}

// The buffer must hold w * h * 4 bytes. If the texture or frame cannot be made, the name is simply
// left unregistered.
void registerFrame(const std::string& name, const std::vector<uint8_t>& bgra, int w, int h) {
    auto tex = Texture2D::createWithBGRA(bgra.data(), bgra.size(), w, h);
    if (!tex) return;
    auto frame = SpriteFrame::create(tex, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
    if (frame) SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
}

// Replaces the pixel without blending and stores the colour unscaled by alpha. There is no bounds
// check, so x and y must lie inside the picture.
void put(std::vector<uint8_t>& px, int w, int x, int y, Color3B c, float a) {
    size_t i = (static_cast<size_t>(y) * w + x) * 4;
    px[i] = c.b;
    px[i + 1] = c.g;
    px[i + 2] = c.r;
    px[i + 3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
}

}  // namespace

std::string makeRoundedFrame(const std::string& name, int w, int h, int r, Color3B top, Color3B bottom) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        // Runs from 0 in the top row to 1 in the bottom row; the max avoids dividing by zero for a
        // picture one pixel high.
        float t = static_cast<float>(y) / std::max(1, h - 1);
        Color3B c(mix(top.r, bottom.r, t), mix(top.g, bottom.g, t), mix(top.b, bottom.b, t));
        for (int x = 0; x < w; ++x) {
            float a = roundedCoverage(x, y, w, h, r);
            if (a <= 0) continue;
            // A darker rim one pixel inside the edge.
            bool rim = roundedCoverage(x, y, w, h, r) > 0 &&
                       (roundedCoverage(x - 1, y, w, h, r) < 1 || roundedCoverage(x + 1, y, w, h, r) < 1 ||
                        roundedCoverage(x, y - 1, w, h, r) < 1 || roundedCoverage(x, y + 1, w, h, r) < 1);
            // The rim has three fifths of the row's colour: 120, 220, 110 becomes 72, 132, 66.
            Color3B pc = rim ? Color3B(c.r * 3 / 5, c.g * 3 / 5, c.b * 3 / 5) : c;
            put(px, w, x, y, pc, a);
        }
    }
    registerFrame(name, px, w, h);
    return name;
}

void registerGalleryArt() {
    auto* cache = SpriteFrameCache::getInstance();
    // The green button stands for the whole set, so a repeated call draws nothing again.
    if (cache->hasSpriteFrame(kButtonGreen)) return;
    makeRoundedFrame(kButtonGreen, 240, 80, 24, Color3B(120, 220, 110), Color3B(40, 150, 60));
    makeRoundedFrame(kButtonGreenPressed, 240, 80, 24, Color3B(40, 150, 60), Color3B(20, 100, 40));
    makeRoundedFrame(kButtonBlue, 240, 80, 24, Color3B(110, 180, 250), Color3B(30, 100, 200));
    makeRoundedFrame(kButtonRed, 240, 80, 24, Color3B(250, 120, 100), Color3B(190, 40, 40));
    makeRoundedFrame(kCheckBackground, 60, 60, 12, Color3B(245, 245, 250), Color3B(200, 205, 220));
    makeRoundedFrame(kPageDot, 20, 20, 10, Color3B::WHITE, Color3B::WHITE);
    makeRoundedFrame(kFieldPlate, 100, 40, 8, Color3B(250, 250, 255), Color3B(225, 228, 240));
    makeRoundedFrame(kRowPlate, 200, 60, 10, Color3B(70, 80, 150), Color3B(50, 55, 110));
    // The tick: a thick check mark on a transparent square.
    const int s = 60;
    std::vector<uint8_t> px(static_cast<size_t>(s) * s * 4, 0);
    // Projects each pixel centre onto the line and clamps to its ends, which rounds the caps. At
    // width 9 the stroke is solid up to distance 4 and fades out at 5. The end points must differ,
    // as the squared length is a divisor.
    auto segment = [&](float x0, float y0, float x1, float y1, float width) {
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                float vx = x1 - x0, vy = y1 - y0, wx = x + 0.5f - x0, wy = y + 0.5f - y0;
                float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
                float d = std::hypot(wx - t * vx, wy - t * vy);
                float a = std::clamp(width / 2 + 0.5f - d, 0.0f, 1.0f);
                size_t i = (static_cast<size_t>(y) * s + x) * 4;
                // Keeps the stronger alpha, so the soft edge of the second stroke cannot thin the
                // first where they meet at (25, 44).
                if (a * 255 > px[i + 3]) put(px, s, x, y, Color3B(30, 160, 70), a);
            }
    };
    segment(12, 30, 25, 44, 9);
    segment(25, 44, 48, 15, 9);
    registerFrame(kCheckTick, px, s, s);
}

}  // namespace gallery
