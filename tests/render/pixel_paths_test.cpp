// The pixel loops give the same results on every target: x86 builds take
// their SSE2 paths, other targets (and test_render_portable, built with
// ENG_PORTABLE_PIXELS) the portable ones, and both builds of these tests
// must reach the very values written here. A value that changes here
// changes what every player sees (or, for the checksum, turns every decoded
// copy on the disk stale): change it only on purpose, once both builds
// agree on the new one.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/render/picture_copy.h"
#include "engine/render/renderer.h"
#include "engine/render/scaled_blit.h"
#include "engine/render/texture.h"
#include "engine/render/triangle_blit.h"
#include "support/scratch_files.h"

using namespace eng;

namespace {

// FNV-1a over the bytes, with the value printed as hex on a mismatch.
uint64_t fnv(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// A fixed stream of numbers, the same with every standard library.
struct Numbers {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    uint8_t byte() { return static_cast<uint8_t>(next()); }
};

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 167 + (i >> 8) * 29 + 11);
    return bytes;
}

}  // namespace

TEST(PixelPathsTest, TheCopiesChecksumIsTheSameNumberOnEveryTarget) {
    // Lengths below, at and past whole 16-byte blocks, and enough words of
    // all ones that both 64-bit sums wrap round.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t sum;
    };
    const Case cases[] = {
        {"nothing", {}, 0x4d25767f9dce13f5ull},
        {"one byte", pattern(1), 0xd80d77aea7dc919dull},
        {"one byte short of a block", pattern(15), 0x789c5ea463a82cbaull},
        {"one block", pattern(16), 0x7abc317881eea649ull},
        {"a block and a byte", pattern(17), 0x460f0ad5cbce8611ull},
        {"two blocks but a byte", pattern(31), 0x6635f2eddfe33f76ull},
        {"two blocks", pattern(32), 0xe109eefb6d7c5007ull},
        {"a hundred bytes", pattern(100), 0xd6163b117e823fb3ull},
        {"a few thousand bytes", pattern(4101), 0x6cd580be6f1e8ef5ull},
        {"all ones, the sums wrapping", std::vector<uint8_t>(4096, 0xff), 0x6e33a5d2763b3af5ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(render_detail::pictureChecksum(c.bytes.data(), c.bytes.size())), hex(c.sum));
    }
}

TEST(PixelPathsTest, AFixedSceneOfTurnedScaledFlippedAndTintedPicturesAndTrianglesDrawsTheSamePixelsEverywhere) {
    // Everything drawn is given in integers and written-out numbers (no
    // sines, no float sums a compiler might fuse), so the scene is the same
    // input on every target. A badge with opaque, see-through and empty
    // parts, so every shortcut of the blends (rows of opaque texels, of
    // empty ones) is taken: a disc whose edge fades over its outer ring.
    const int PW = 24, PH = 20;
    std::vector<uint8_t> art(static_cast<size_t>(PW) * PH * 4);
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x) {
            const int dx = 2 * x + 1 - PW, dy = 2 * y + 1 - PH;  // from the centre, in half pixels
            const int d2 = dx * dx + dy * dy, inner = 14 * 14, outer = 19 * 19;
            uint8_t* p = &art[(static_cast<size_t>(y) * PW + x) * 4];
            p[0] = static_cast<uint8_t>(60 + x * 8);
            p[1] = static_cast<uint8_t>(200 - y * 7);
            p[2] = static_cast<uint8_t>(x * y % 256);
            p[3] = static_cast<uint8_t>(std::clamp((outer - d2) * 255 / (outer - inner), 0, 255));
        }
    RefPtr<Texture2D> badge = Texture2D::createWithBGRA(art.data(), art.size(), PW, PH);
    ASSERT_TRUE(badge);

    // An opaque target of grey squares under a colour wash.
    const int W = 192, H = 128;
    std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
            const int grey = ((x / 16 + y / 16) % 2) ? 70 : 100;
            p[0] = static_cast<uint8_t>(grey + y / 4);
            p[1] = static_cast<uint8_t>(grey);
            p[2] = static_cast<uint8_t>(grey + x / 8);
            p[3] = 255;
        }
    const ScaledBlitter::Target target{px.data(), W * 4, W, H};
    const PixelRect all{0, 0, W, H};
    using Mode = ScaledBlitter::Mode;
    using P = BlitPlacement;

    // Pictures at their own size (integer blends, rows reversed or read
    // down the columns) and resampled ones (filtered), tinted and faded.
    struct Shown {
        P placement;
        int x, y;
        Color4B tint;
        bool linear;
    };
    const Shown shown[] = {
        {P{0, 0, 24, 20, 24, 20}, 4, 4, Color4B::WHITE, true},
        {P{0, 0, 24, 20, 24, 20, false, true, false}, 32, 4, Color4B::WHITE, true},
        {P{0, 0, 24, 20, 20, 24, true, false, false}, 60, 2, Color4B(255, 180, 90, 200), true},
        {P{0, 0, 24, 20, 24, 20, false, true, true}, 84, 4, Color4B(120, 255, 255, 255), true},
        {P{1, 1, 22, 18, 37, 31}, 112, 2, Color4B::WHITE, true},
        {P{0, 0, 24, 20, 15, 12, false, false, true}, 154, 6, Color4B(255, 255, 255, 150), true},
        {P{0, 0, 24, 20, 29, 35, true, true, false}, 158, 24, Color4B(200, 200, 255, 255), true},
        {P{0, 0, 24, 20, 41, 23}, 4, 34, Color4B::WHITE, false},
    };
    ScaledBlitter blitter;
    for (const Shown& s : shown) {
        if (s.linear)
            badge->setAntiAliasTexParameters();
        else
            badge->setAliasTexParameters();
        blitter.draw(*badge, s.placement, s.x, s.y, all, s.tint, Mode::BLEND, target);
    }

    // Triangles: a see-through solid one, one of three colours, and the
    // badge turned by odd angles (31, -17 and 63 degrees), bilinear and
    // nearest.
    auto turned = [](const float (&corners)[4][2], Color4B c) {
        return std::vector<Vertex>{Vertex{corners[0][0], corners[0][1], c, 0, 0},
                                   Vertex{corners[1][0], corners[1][1], c, 1, 0},
                                   Vertex{corners[2][0], corners[2][1], c, 1, 1},
                                   Vertex{corners[3][0], corners[3][1], c, 0, 1}};
    };
    const int quad[] = {0, 1, 2, 0, 2, 3};
    const int one[] = {0, 1, 2};
    const TexelBounds whole{0, 0, float(PW), float(PH)};
    const std::vector<Vertex> solid = {Vertex{52.3f, 40.7f, Color4B(40, 220, 120, 170), 0, 0},
                                       Vertex{108.9f, 62.2f, Color4B(40, 220, 120, 170), 0, 0},
                                       Vertex{61.6f, 97.4f, Color4B(40, 220, 120, 170), 0, 0}};
    drawTriangleList(nullptr, TexelBounds{}, solid.data(), one, 3, all, Mode::BLEND, target);
    const std::vector<Vertex> shaded = {Vertex{8.2f, 122.5f, Color4B(255, 40, 40, 255), 0, 0},
                                        Vertex{44.7f, 70.1f, Color4B(40, 255, 40, 200), 0, 0},
                                        Vertex{70.4f, 125.9f, Color4B(40, 40, 255, 120), 0, 0}};
    drawTriangleList(nullptr, TexelBounds{}, shaded.data(), one, 3, all, Mode::BLEND, target);
    badge->setAntiAliasTexParameters();
    const std::vector<Vertex> spun =
        turned({{109.24f, 62.1f}, {146.1f, 84.24f}, {127.56f, 115.1f}, {90.7f, 92.96f}}, Color4B(255, 230, 160, 220));
    drawTriangleList(badge, whole, spun.data(), quad, 6, all, Mode::BLEND, target);
    const std::vector<Vertex> tilted =
        turned({{147.2f, 88.73f}, {175.89f, 79.96f}, {183.2f, 103.87f}, {154.51f, 112.64f}}, Color4B::WHITE);
    drawTriangleList(badge, whole, tilted.data(), quad, 6, all, Mode::BLEND, target);
    badge->setAliasTexParameters();
    const std::vector<Vertex> blocky =
        turned({{92.0f, 96.12f}, {103.8f, 119.29f}, {84.2f, 129.28f}, {72.4f, 106.11f}}, Color4B::WHITE);
    drawTriangleList(badge, whole, blocky.data(), quad, 6, all, Mode::BLEND, target);

    // Saved for a look by eye (kept with TARVOLIN_KEEP_TEST_FILES).
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_BGRA32);
    ASSERT_TRUE(shot);
    IMG_SavePNG(shot, (test_support::scratchDir() + "pixel_paths_scene.png").c_str());
    SDL_FreeSurface(shot);
    EXPECT_EQ(hex(fnv(px)), hex(0xf2c2ef74cc3137f5ull));
}

TEST(PixelPathsTest, HundredsOfPicturesAndTrianglesOverNoiseKeepEveryRoundingOfTheirBlends) {
    // Enough blended pixels in every colour that a float step rounded
    // otherwise (a multiply and an add fused into one, say) shows in a few
    // of them: the filtered pictures and solid triangles must take their
    // floats' steps exactly as written, the filtered triangles their
    // integer ones.
    Numbers n{7};
    const int PW = 37, PH = 29;
    std::vector<uint8_t> art(static_cast<size_t>(PW) * PH * 4);
    for (uint8_t& b : art) b = n.byte();
    RefPtr<Texture2D> noise = Texture2D::createWithBGRA(art.data(), art.size(), PW, PH);
    ASSERT_TRUE(noise);
    noise->setAntiAliasTexParameters();
    const int W = 320, H = 320;
    std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4);
    for (uint8_t& b : px) b = n.byte();
    const ScaledBlitter::Target target{px.data(), W * 4, W, H};
    const PixelRect all{0, 0, W, H};
    auto at = [&](int range) { return static_cast<float>(n.below(range * 100)) / 100.0f; };
    ScaledBlitter blitter;
    // Braces, so the numbers are drawn in the order written.
    for (int i = 0; i < 400; ++i) {
        const Color4B tint{n.byte(), n.byte(), n.byte(), n.byte()};
        if (i % 2) {
            const BlitPlacement pl{at(6), at(8), 20 + at(16), 14 + at(14), 5 + n.below(90), 5 + n.below(90),
                                   n.below(2) == 1, n.below(2) == 1, n.below(2) == 1};
            const int x = n.below(W + 40) - 40;
            const int y = n.below(H + 40) - 40;
            blitter.draw(*noise, pl, x, y, all, tint, ScaledBlitter::Mode::BLEND, target);
        } else {
            Vertex v[3];
            for (Vertex& c : v) c = Vertex{at(W), at(H), tint, at(1), at(1)};
            const int idx[] = {0, 1, 2};
            drawTriangleList(i % 4 ? noise.get() : nullptr, TexelBounds{0, 0, float(PW), float(PH)}, v, idx, 3, all,
                             ScaledBlitter::Mode::BLEND, target);
        }
    }
    EXPECT_EQ(hex(fnv(px)), hex(0x68d33349a4eae6b8ull));
}
