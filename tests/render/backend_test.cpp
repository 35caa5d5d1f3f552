// How frames reach the backends: opaque pictures drawn without blending, no
// clear under a first picture that hides the whole target, scaled, flipped
// and turned pictures drawn straight into the software target, and the
// backend's own textures kept per engine texture.
#include "render_fixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/render/scaled_blit.h"
#include "engine/render/triangle_blit.h"

using namespace eng;
using namespace render_test;

namespace {

const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kBlack(0, 0, 0, 255);

// A w x h texture whose pixels come from fn(x, y) (straight RGBA).
RefPtr<Texture2D> texture(int w, int h, const std::function<Color4B(int, int)>& fn) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        }
    return Texture2D::createWithBGRA(px.data(), px.size(), w, h);
}

// Keeps what the renderer hands its backend, instead of drawing it.
class CapturingRenderer : public Renderer {
public:
    std::vector<Batch> batches;
    int clears = 0;
    Size getTargetPixelSize() const override { return Size(640, 1136); }

protected:
    void clearTarget(const Color4B&) override { ++clears; }
    void drawBatches(const std::vector<Vertex>&, const std::vector<int>&, const std::vector<Batch>& b,
                     const std::vector<PixelRect>&) override {
        batches = b;
    }
};

}  // namespace

TEST(Texture2DTest, OpacityIsKnownFromThePixelsAndFollowsChanges) {
    auto opaque = texture(3, 2, [](int x, int) { return Color4B(x * 80, 0, 0, 255); });
    auto seeThrough =
        texture(3, 2, [](int x, int y) { return Color4B(0, 0, 255, x == 2 && y == 1 ? 254 : 255); });
    ASSERT_TRUE(opaque && seeThrough);
    EXPECT_TRUE(opaque->isOpaque());
    EXPECT_FALSE(seeThrough->isOpaque());
    EXPECT_TRUE(opaque->getGreyscaleVariant()->isOpaque());
    // Pixels changed in place count once marked.
    opaque->getMutablePixels()[3] = 10;
    uint32_t before = opaque->getVersion();
    opaque->markContentChanged();
    EXPECT_NE(opaque->getVersion(), before);
    EXPECT_FALSE(opaque->isOpaque());
}

class BlendAndClearTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setRenderer(&capture);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        Director::getInstance()->setRenderer(nullptr);
    }
    void draw() { Director::getInstance()->drawScene(true); }
    CapturingRenderer capture;
    RefPtr<Scene> scene;
};

TEST_F(BlendAndClearTest, OpaquePicturesAtFullOpacityAreDrawnWithoutBlending) {
    auto solid = texture(8, 8, [](int, int) { return kRed; });
    auto holed = texture(8, 8, [](int x, int) { return Color4B(0, 255, 0, x == 0 ? 0 : 255); });
    struct Case {
        const char* name;
        Texture2D* tex;  // null: a colour layer
        uint8_t opacity;
        BlendFunc blend;
        BlendFunc drawn;
    };
    const Case cases[] = {
        {"opaque picture", solid, 255, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::DISABLE},
        {"opaque, premultiplied", solid, 255, BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::DISABLE},
        {"opaque, faded", solid, 200, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"opaque, additive", solid, 255, BlendFunc::ADDITIVE, BlendFunc::ADDITIVE},
        {"see-through picture", holed, 255, BlendFunc::ALPHA_NON_PREMULTIPLIED,
         BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"solid colour", nullptr, 255, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::DISABLE},
        {"see-through colour", nullptr, 128, BlendFunc::ALPHA_NON_PREMULTIPLIED,
         BlendFunc::ALPHA_NON_PREMULTIPLIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        RefPtr<Node> n;
        if (c.tex) {
            auto s = Sprite::createWithTexture(c.tex);
            s->setBlendFunc(c.blend);
            n = s;
        } else {
            auto l = LayerColor::create(Color4B(0, 0, 255, c.opacity), 50, 50);
            l->setBlendFunc(c.blend);
            n = l;
        }
        n->setPosition(100, 100);
        n->setOpacity(c.opacity);
        scene->addChild(n);
        draw();
        ASSERT_EQ(capture.batches.size(), 1u);
        EXPECT_EQ(capture.batches[0].blend, c.drawn);
    }
}

TEST_F(BlendAndClearTest, TheTargetIsClearedUnlessTheFirstPictureHidesAllOfIt) {
    auto solid = texture(16, 16, [](int, int) { return kRed; });
    auto holed = texture(16, 16, [](int x, int) { return Color4B(0, 255, 0, x == 0 ? 0 : 255); });
    struct Case {
        const char* name;
        Texture2D* tex;
        float scale;  // of a 16 x 16 picture at the centre; 71 covers 640 x 1136
        uint8_t opacity;
        bool cleared;
    };
    const Case cases[] = {
        {"opaque, covering", solid, 71, 255, false},
        {"opaque, not covering", solid, 30, 255, true},
        {"see-through, covering", holed, 71, 255, true},
        {"opaque but faded, covering", solid, 71, 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto back = Sprite::createWithTexture(c.tex);
        back->setPosition(320, 568);
        back->setScale(c.scale);
        back->setOpacity(c.opacity);
        scene->addChild(back);
        auto front = LayerColor::create(Color4B(0, 0, 0, 100), 10, 10);
        scene->addChild(front);
        int before = capture.clears;
        draw();
        EXPECT_EQ(capture.clears - before, c.cleared ? 1 : 0);
        EXPECT_EQ(capture.getLastFrameStats().cleared, c.cleared);
    }
    // A covering picture drawn after something else does not count.
    scene->removeAllChildren();
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 100), 10, 10));
    auto back = Sprite::createWithTexture(solid);
    back->setPosition(320, 568);
    back->setScale(71);
    scene->addChild(back);
    draw();
    EXPECT_TRUE(capture.getLastFrameStats().cleared);
}

// ---- scaled pictures drawn straight into the software target ----

TEST(ScaledBlitterTest, ShrinkingAveragesGrowingBlendsAndThePictureIsTurnedIntoPlace) {
    // Four columns: red, red, blue, blue; two rows alike.
    auto stripes = texture(4, 2, [](int x, int) { return x < 2 ? kRed : kBlue; });
    using P = BlitPlacement;
    struct Case {
        const char* name;
        P placement;
        bool linear;
        int x, y;  // a pixel of the drawn picture
        Color4B want;
    };
    const Case cases[] = {
        // Half size: each pixel is the average of two texels of one colour.
        {"half, left", P{0, 0, 4, 2, 2, 1}, true, 0, 0, kRed},
        {"half, right", P{0, 0, 4, 2, 2, 1}, true, 1, 0, kBlue},
        // Three texels into one pixel across the edge: one part red, two blue.
        {"a third across the edge", P{1, 0, 3, 2, 1, 1}, true, 0, 0, Color4B(85, 0, 170, 255)},
        // Double size: the pixels at the edge blend, the outer ones do not.
        {"double, outer", P{0, 0, 4, 2, 8, 4}, true, 0, 0, kRed},
        {"double, at the edge", P{0, 0, 4, 2, 8, 4}, true, 3, 0, Color4B(191, 0, 64, 255)},
        {"double, nearest", P{0, 0, 4, 2, 8, 4}, false, 3, 0, kRed},
        // Mirrored: blue comes first.
        {"flipped across", P{0, 0, 4, 2, 4, 2, false, true, false}, true, 0, 0, kBlue},
        // Turned: the texture's x runs down the picture (2 wide, 4 high).
        {"turned, top", P{0, 0, 4, 2, 2, 4, true, false, false}, true, 1, 0, kRed},
        {"turned, bottom", P{0, 0, 4, 2, 2, 4, true, false, false}, true, 0, 3, kBlue},
        {"turned and flipped, top", P{0, 0, 4, 2, 2, 4, true, false, true}, true, 0, 0, kBlue},
    };
    ScaledBlitter blitter;
    const PixelRect all{0, 0, 16, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.linear)
            stripes->setAntiAliasTexParameters();
        else
            stripes->setAliasTexParameters();
        std::vector<uint8_t> px(16 * 16 * 4, 0);
        ScaledBlitter::Target t{px.data(), 16 * 4, 16, 16};
        // Drawn at (3, 5) replacing what is there.
        blitter.draw(*stripes, c.placement, 3, 5, all, Color4B::WHITE, ScaledBlitter::Mode::REPLACE, t);
        const uint8_t* p = &px[((5 + c.y) * 16 + 3 + c.x) * 4];
        Color4B got(p[2], p[1], p[0], p[3]);
        EXPECT_TRUE(near(got, c.want, 2)) << got;
        EXPECT_EQ(got.a, 255);
        // Nothing outside the picture is touched.
        EXPECT_EQ(px[((5 + c.placement.dstH) * 16 + 3) * 4 + 3], 0);
        EXPECT_EQ(px[(5 * 16 + 2) * 4 + 3], 0);
    }
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    ScaledBlitter::Target t{px.data(), 16 * 4, 16, 16};
    auto at = [&](int x, int y) {
        const uint8_t* p = &px[(y * 16 + x) * 4];
        return Color4B(p[2], p[1], p[0], p[3]);
    };
    // Transparent texels do not darken their neighbours.
    auto edge = texture(2, 1, [](int x, int) { return x == 0 ? kGreen : Color4B(0, 0, 0, 0); });
    blitter.draw(*edge, P{0, 0, 2, 1, 1, 1}, 0, 0, all, Color4B::WHITE, ScaledBlitter::Mode::REPLACE, t);
    EXPECT_EQ(at(0, 0), Color4B(0, 255, 0, 128));
    // Blending goes over what is there, tinted and faded by the colour; the
    // clip rectangle cuts.
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = 200, px[i + 1] = 0, px[i + 2] = 0, px[i + 3] = 255;  // blue
    auto white = texture(2, 2, [](int, int) { return Color4B::WHITE; });
    blitter.draw(*white, P{0, 0, 2, 2, 4, 4}, 2, 2, PixelRect{0, 0, 4, 16}, Color4B(255, 0, 0, 128),
                 ScaledBlitter::Mode::BLEND, t);
    EXPECT_TRUE(near(at(3, 3), Color4B(128, 0, 100, 255))) << at(3, 3);
    EXPECT_EQ(at(4, 3), Color4B(0, 0, 200, 255)) << "clipped";
    blitter.draw(*white, P{0, 0, 2, 2, 4, 4}, 8, 8, all, Color4B(0, 100, 0, 255), ScaledBlitter::Mode::ADD,
                 t);
    EXPECT_TRUE(near(at(9, 9), Color4B(0, 100, 200, 255))) << at(9, 9);
}

TEST(ScaledBlitterTest, PicturesAtTheirOwnSizeAreCopiedTexelByTexelInEveryTurnAndMode) {
    // Every texel of a 5 x 4 picture its own colour, partly transparent; the
    // 3 x 2 frame at (1, 1) is drawn, so a wrong axis, mirror or offset
    // shows, and so does a neighbour picked up from outside the frame.
    auto texel = [](int x, int y) {
        return Color4B(static_cast<uint8_t>(40 + x * 50), static_cast<uint8_t>(30 + y * 60), 90,
                       static_cast<uint8_t>(255 - x * 20 - y * 30));
    };
    auto pic = texture(5, 4, texel);
    struct Turn {
        const char* name;
        bool swap, flipX, flipY;
    };
    const Turn turns[] = {{"as it is", false, false, false},
                          {"mirrored", false, true, false},
                          {"upside down", false, true, true},
                          {"turned", true, false, false},
                          {"turned, flipped across", true, true, false},
                          {"turned, flipped down", true, false, true}};
    using Mode = ScaledBlitter::Mode;
    const Mode modes[] = {Mode::REPLACE, Mode::BLEND, Mode::ADD, Mode::MODULATE};
    const Color4B tint(255, 128, 200, 160), under(20, 200, 100, 255);
    ScaledBlitter blitter;
    for (const Turn& turn : turns)
        for (Mode mode : modes) {
            SCOPED_TRACE(std::string(turn.name) + " mode " + std::to_string(static_cast<int>(mode)));
            const int w = turn.swap ? 2 : 3, h = turn.swap ? 3 : 2;
            const BlitPlacement pl{1, 1, 3, 2, w, h, turn.swap, turn.flipX, turn.flipY};
            std::vector<uint8_t> px(8 * 8 * 4);
            for (size_t i = 0; i < px.size(); i += 4)
                px[i] = under.b, px[i + 1] = under.g, px[i + 2] = under.r, px[i + 3] = under.a;
            ScaledBlitter::Target t{px.data(), 8 * 4, 8, 8};
            // Drawn at (2, 3); the clip leaves out the picture's last row.
            blitter.draw(*pic, pl, 2, 3, PixelRect{0, 0, 8, 3 + h - 1}, tint, mode, t);
            for (int Y = 0; Y < 8; ++Y)
                for (int X = 0; X < 8; ++X) {
                    const uint8_t* p = &px[(Y * 8 + X) * 4];
                    const Color4B got(p[2], p[1], p[0], p[3]);
                    const int lx = X - 2, ly = Y - 3;
                    if (lx < 0 || ly < 0 || lx >= w || ly >= h - 1) {
                        EXPECT_EQ(got, under) << "outside the picture or clipped at " << X << "," << Y;
                        continue;
                    }
                    const int ax = turn.flipX ? w - 1 - lx : lx, ay = turn.flipY ? h - 1 - ly : ly;
                    const Color4B s = turn.swap ? texel(1 + ay, 1 + ax) : texel(1 + ax, 1 + ay);
                    const float a = s.a * tint.a / 255.0f / 255.0f;
                    auto expect = [&](uint8_t c, uint8_t m, uint8_t d) {
                        const float tc = c * m / 255.0f;
                        switch (mode) {
                            case Mode::REPLACE:
                                return tc;
                            case Mode::BLEND:
                                return tc * a + d * (1 - a);
                            case Mode::ADD:
                                return std::min(255.0f, d + tc * a);
                            case Mode::MODULATE:
                                return tc * d / 255.0f;
                        }
                        return 0.0f;
                    };
                    const Color4B want(static_cast<uint8_t>(std::lround(expect(s.r, tint.r, under.r))),
                                       static_cast<uint8_t>(std::lround(expect(s.g, tint.g, under.g))),
                                       static_cast<uint8_t>(std::lround(expect(s.b, tint.b, under.b))),
                                       mode == Mode::REPLACE
                                           ? static_cast<uint8_t>(std::lround(s.a * tint.a / 255.0f))
                                           : uint8_t{255});
                    EXPECT_TRUE(near(got, want, 1)) << X << "," << Y << ": " << got << " want " << want;
                }
        }
}

TEST(ScaledBlitterTest, AlphaBlendedCopiesAtTheirOwnSizeKeepTheIntegerBlendToTheBit) {
    // Rows long enough for pairs of pixels and an odd one at the end, in
    // every alpha from 0 to 255 over a target of every value: each pixel is
    // d = (s a + d (255 - a)) / 255, rounded, with a the texel's alpha times
    // the opacity and s the texel's channel times the tint, each rounded.
    auto texel = [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(x * 5 + y * 93),
                       static_cast<uint8_t>(x * 71 ^ y * 3), static_cast<uint8_t>((x * 13 + y * 101) % 256));
    };
    const int W = 23, H = 17;
    auto pic = texture(W, H, texel);
    auto div255 = [](uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; };
    struct Case {
        const char* name;
        bool swap, flipX, flipY;
        Color4B tint;
    };
    const Case cases[] = {{"as it is", false, false, false, Color4B::WHITE},
                          {"mirrored, faded", false, true, false, Color4B(255, 255, 255, 77)},
                          {"upside down, tinted", false, true, true, Color4B(200, 31, 255, 255)},
                          {"turned, tinted and faded", true, false, false, Color4B(9, 250, 128, 190)},
                          {"turned and flipped", true, true, true, Color4B::WHITE}};
    ScaledBlitter blitter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.swap ? H : W, h = c.swap ? W : H;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + i / 5);
        const std::vector<uint8_t> under = px;
        ScaledBlitter::Target t{px.data(), w * 4, w, h};
        const BlitPlacement pl{0, 0, float(W), float(H), w, h, c.swap, c.flipX, c.flipY};
        blitter.draw(*pic, pl, 0, 0, PixelRect{0, 0, w, h}, c.tint, ScaledBlitter::Mode::BLEND, t);
        int wrong = 0;
        for (int Y = 0; Y < h; ++Y)
            for (int X = 0; X < w; ++X) {
                const int ax = c.flipX ? w - 1 - X : X, ay = c.flipY ? h - 1 - Y : Y;
                const Color4B s = c.swap ? texel(ay, ax) : texel(ax, ay);
                const uint32_t a = div255(s.a * uint32_t{c.tint.a}), keep = 255 - a;
                const uint32_t src[4] = {div255(s.b * uint32_t{c.tint.b}), div255(s.g * uint32_t{c.tint.g}),
                                         div255(s.r * uint32_t{c.tint.r}), 255};
                const size_t at = (static_cast<size_t>(Y) * w + X) * 4;
                for (int k = 0; k < 4; ++k)
                    wrong += px[at + k] != div255(src[k] * a + under[at + k] * keep);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TriangleBlitTest, TrianglesSharingEdgesCoverEachPixelOfTheirShapeOnceAndNothingOutside) {
    // Fans of thin and wide triangles around a centre, at fractional
    // points and turned by odd angles, added up in a solid colour of one
    // level: a pixel covered twice shows 2, a gap inside shows 0.
    for (int turn = 0; turn < 12; ++turn) {
        SCOPED_TRACE(turn);
        const int N = 64;
        std::vector<uint8_t> px(N * N * 4, 0);
        ScaledBlitter::Target t{px.data(), N * 4, N, N};
        const float cx = 31.37f + turn * 0.11f, cy = 30.81f - turn * 0.07f;
        const int corners = 5 + turn % 4;
        std::vector<Vertex> verts;
        verts.push_back(Vertex{cx, cy, Color4B(1, 1, 1, 255), 0, 0});
        for (int k = 0; k < corners; ++k) {
            const float a = turn * 0.37f + k * 6.2831853f / corners + (k % 2 ? 0.21f : 0.0f);
            const float r = 14.0f + 11.0f * (k % 3);
            verts.push_back(Vertex{cx + r * std::cos(a), cy + r * std::sin(a), Color4B(1, 1, 1, 255), 0, 0});
        }
        std::vector<int> idx;
        for (int k = 0; k < corners; ++k) {
            idx.push_back(0);
            idx.push_back(1 + k);
            idx.push_back(1 + (k + 1) % corners);
        }
        drawTriangleList(nullptr, TexelBounds{}, verts.data(), idx.data(), idx.size(), PixelRect{0, 0, N, N},
                         ScaledBlitter::Mode::ADD, t);
        int twice = 0, holes = 0, outside = 0;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const int level = px[(y * N + x) * 4];
                twice += level > 1;
                // A pixel centre well inside or well outside the fan.
                const float px0 = x + 0.5f, py0 = y + 0.5f;
                int inside = 0, far = 0;
                for (int k = 0; k < corners; ++k) {
                    const Vertex& a = verts[1 + k];
                    const Vertex& b = verts[1 + (k + 1) % corners];
                    auto side = [](const Vertex& p, const Vertex& q, float x0, float y0) {
                        return ((q.x - p.x) * (y0 - p.y) - (q.y - p.y) * (x0 - p.x)) /
                               std::hypot(q.x - p.x, q.y - p.y);
                    };
                    const float s0 = side(verts[0], a, px0, py0), s1 = side(a, b, px0, py0),
                                s2 = side(b, verts[0], px0, py0);
                    // Either winding: well inside this triangle, or well outside it.
                    const bool in = (s0 > 0.05f && s1 > 0.05f && s2 > 0.05f) || (s0 < -0.05f && s1 < -0.05f && s2 < -0.05f);
                    const bool out = std::min({std::fabs(s0), std::fabs(s1), std::fabs(s2)}) > 0.05f && !in;
                    inside += in;
                    far += out;
                }
                if (inside > 0) holes += level == 0;
                if (far == corners) outside += level != 0;
            }
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(holes, 0);
        EXPECT_EQ(outside, 0);
    }
}

TEST(TriangleBlitTest, TurnedFilteredPicturesStayWithinALevelOfExactBilinearBlending) {
    // A corner of a noise picture (see-through and empty texels among
    // opaque ones, the corner reaching the picture's right and bottom
    // edges) drawn grown and turned over noise, in tints opaque and
    // see-through. Each pixel well inside is worked out here in doubles:
    // bilinear on premultiplied texels, clamped to the corner, then the
    // alpha blend; the drawn pixel may differ from it by one level at most.
    // Pixels well outside keep their noise.
    uint32_t state = 12345;
    auto byte = [&] { return static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24); };
    const int TW = 24, TH = 20;
    std::vector<Color4B> art(TW * TH);
    for (Color4B& c : art) {
        c = Color4B(byte(), byte(), byte(), byte());
        if (c.a < 40) c.a = 0;
        if (c.a > 200) c.a = 255;
    }
    RefPtr<Texture2D> tex = texture(TW, TH, [&](int x, int y) { return art[y * TW + x]; });
    tex->setAntiAliasTexParameters();
    const int bx0 = 8, by0 = 6;  // the corner [8, 24) x [6, 20)
    const TexelBounds bounds{float(bx0), float(by0), float(TW), float(TH)};
    const float u0 = float(bx0) / TW, v0 = float(by0) / TH;
    const int N = 96;
    for (const Color4B tint : {Color4B(255, 255, 255, 255), Color4B(250, 180, 90, 160)}) {
        SCOPED_TRACE(int(tint.a));
        std::vector<uint8_t> px(N * N * 4), under;
        for (uint8_t& b : px) b = byte();
        under = px;
        // Corners of the turned rectangle: origin, along u, along v.
        const double ox = 30.3, oy = 8.6, ux = 52.1, uy = 22.4, vx = -20.9, vy = 48.7;
        const std::vector<Vertex> verts = {
            Vertex{float(ox), float(oy), tint, u0, v0}, Vertex{float(ox + ux), float(oy + uy), tint, 1, v0},
            Vertex{float(ox + ux + vx), float(oy + uy + vy), tint, 1, 1}, Vertex{float(ox + vx), float(oy + vy), tint, u0, 1}};
        const int idx[] = {0, 1, 2, 0, 2, 3};
        drawTriangleList(tex.get(), bounds, verts.data(), idx, 6, PixelRect{0, 0, N, N}, ScaledBlitter::Mode::BLEND,
                         ScaledBlitter::Target{px.data(), N * 4, N, N});
        int checked = 0, wrong = 0, touchedOutside = 0;
        const double det = ux * vy - uy * vx;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const double cx = x + 0.5 - ox, cy = y + 0.5 - oy;
                const double s = (cx * vy - cy * vx) / det, t = (ux * cy - uy * cx) / det;  // 0 .. 1 inside
                const uint8_t* got = &px[(y * N + x) * 4];
                const uint8_t* was = &under[(y * N + x) * 4];
                if (s < -0.02 || s > 1.02 || t < -0.02 || t > 1.02) {
                    touchedOutside += !std::equal(got, got + 4, was);
                    continue;
                }
                if (s < 0.02 || s > 0.98 || t < 0.02 || t > 0.98) continue;
                const double fx = std::clamp((u0 + s * (1 - u0)) * TW - 0.5, double(bx0), double(TW - 1));
                const double fy = std::clamp((v0 + t * (1 - v0)) * TH - 0.5, double(by0), double(TH - 1));
                const int x0 = int(fx), y0 = int(fy);
                const double wx = fx - x0, wy = fy - y0;
                double sum[4] = {0, 0, 0, 0};  // premultiplied blue, green, red; alpha
                for (int k = 0; k < 4; ++k) {
                    const Color4B& c = art[std::min(y0 + k / 2, TH - 1) * TW + std::min(x0 + k % 2, TW - 1)];
                    const double w = (k % 2 ? wx : 1 - wx) * (k / 2 ? wy : 1 - wy) * c.a;
                    sum[0] += w * c.b, sum[1] += w * c.g, sum[2] += w * c.r, sum[3] += w;
                }
                const double ta = tint.a / 255.0, keep = 1 - sum[3] * ta / 255;
                const double want[4] = {sum[0] * tint.b * ta / (255.0 * 255) + was[0] * keep,
                                        sum[1] * tint.g * ta / (255.0 * 255) + was[1] * keep,
                                        sum[2] * tint.r * ta / (255.0 * 255) + was[2] * keep, sum[3] * ta + was[3] * keep};
                ++checked;
                for (int k = 0; k < 4; ++k) wrong += std::fabs(got[k] - want[k]) > 1.0;
            }
        EXPECT_GT(checked, 2000);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(touchedOutside, 0);
    }
}

TEST_F(RenderTest, AScaledPictureIsDrawnSmoothlyStraightIntoTheSoftwareTarget) {
    ASSERT_TRUE(renderer->getScaledBlits());
    // A red | blue picture shown at 3/4 size, the edge between two pixels.
    auto pic = texture(40, 40, [](int x, int) { return x < 21 ? kRed : kBlue; });
    auto s = Sprite::createWithTexture(pic);
    s->setPosition(300, 300);
    s->setScale(0.75f);
    scene->addChild(s);
    draw();
    const size_t textures = renderer->getBackendTextureCount();
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(renderer->getBackendTextureCount(), textures) << "steady frames make nothing new";
    EXPECT_EQ(renderer->getLastFrameStats().quads, 1u);
    // Flat colours away from the edge, a blend on it, the snapped box.
    EXPECT_TRUE(near(at(290, 300), kRed));
    EXPECT_TRUE(near(at(310, 300), kBlue));
    int blended = 0;
    for (float x = 296; x <= 304; x += 1) {
        Color4B c = at(x, 300);
        if (c.r > 40 && c.b > 40) ++blended;
    }
    EXPECT_GE(blended, 1) << "no hard nearest-neighbour step at the edge";
    EXPECT_TRUE(near(at(285.5f, 300), kRed));
    EXPECT_TRUE(near(at(284.5f, 300), kBlack));
    EXPECT_TRUE(near(at(314.5f, 300), kBlue));
    EXPECT_TRUE(near(at(315.5f, 300), kBlack));
    save("scaled");
}

TEST_F(RenderTest, FlippedAndTurnedPicturesShowTheirQuartersWhereTheyBelong) {
    // Four colours in the quarters (red, green over blue, yellow), so any
    // wrong turn or mirror shows.
    const Color4B kYellow(255, 255, 0, 255);
    auto quarters = texture(32, 32, [&](int x, int y) {
        if (y < 16) return x < 16 ? kRed : kGreen;
        return x < 16 ? kBlue : kYellow;
    });
    struct Case {
        const char* name;
        float rotation, scale;
        bool flipX, flipY;
        Color4B want[4];  // on screen: top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {"as it is, smaller", 0, 0.75f, false, false, {kRed, kGreen, kBlue, kYellow}},
        {"flipped across", 0, 1, true, false, {kGreen, kRed, kYellow, kBlue}},
        {"flipped down", 0, 1, false, true, {kBlue, kYellow, kRed, kGreen}},
        {"turned right", 90, 1, false, false, {kBlue, kRed, kYellow, kGreen}},
        {"turned left, smaller", 270, 0.75f, false, false, {kGreen, kYellow, kRed, kBlue}},
        {"upside down, larger", 180, 1.5f, false, false, {kYellow, kBlue, kGreen, kRed}},
        {"flipped, then turned right", 90, 0.8f, true, false, {kYellow, kGreen, kBlue, kRed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto s = Sprite::createWithTexture(quarters);
        s->setPosition(200.3f, 400.6f);
        s->setRotation(c.rotation);
        s->setScale(c.scale);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        scene->addChild(s);
        const float d = 8 * c.scale;
        const Vec2 probes[] = {{200.3f - d, 400.6f + d},
                               {200.3f + d, 400.6f + d},
                               {200.3f - d, 400.6f - d},
                               {200.3f + d, 400.6f - d}};
        // Drawn directly, and through SDL's own path: the same.
        draw();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(at(probes[i].x, probes[i].y), c.want[i], 8)) << i;
        renderer->setScaledBlits(false);
        draw();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near(at(probes[i].x, probes[i].y), c.want[i], 8)) << "SDL " << i;
        renderer->setScaledBlits(true);
    }
}

// SDL's own heap allocations, counted through its allocator hooks while a
// test holds one of these.
class SDLAllocationCount {
public:
    SDLAllocationCount() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        SDL_SetMemoryFunctions(&countMalloc, &countCalloc, &countRealloc, free_);
    }
    ~SDLAllocationCount() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    static long count() { return count_.load(); }

private:
    static void* countMalloc(size_t n) {
        ++count_;
        return malloc_(n);
    }
    static void* countCalloc(size_t n, size_t size) {
        ++count_;
        return calloc_(n, size);
    }
    static void* countRealloc(void* p, size_t n) {
        ++count_;
        return realloc_(p, n);
    }
    static inline std::atomic<long> count_{0};
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
};

TEST_F(RenderTest, PicturesOfOneTextureInManyTintsAndSizesDrawWithoutAllocatingInSDL) {
    // Two frames of one sheet and an opaque picture, drawn plain, faded,
    // tinted and scaled in turn, with one fade that changes every frame: SDL
    // must never rework its blitters (on the heap) between them.
    auto sheet = texture(
        64, 32, [](int x, int) { return x < 32 ? Color4B(0, 200, 0, 230) : Color4B(200, 0, 200, 230); });
    auto opaque = texture(40, 40, [](int, int) { return kBlue; });
    struct Shown {
        bool opaque;
        float frameX, scale;
        uint8_t opacity;
        Color3B tint;
    };
    const Shown shown[] = {{false, 0, 1, 255, Color3B::WHITE},     {false, 0, 1, 120, Color3B::WHITE},
                           {false, 32, 1, 255, Color3B::RED},      {false, 0, 1, 255, Color3B::WHITE},
                           {false, 32, 0.5f, 255, Color3B::WHITE}, {true, 0, 0.5f, 255, Color3B::WHITE},
                           {false, 32, 0.5f, 100, Color3B::WHITE}, {true, 0, 0.75f, 255, Color3B::WHITE},
                           {true, 0, 1, 90, Color3B::GREEN}};
    Sprite* fading = nullptr;
    for (size_t i = 0; i < std::size(shown); ++i) {
        const Shown& s = shown[i];
        auto sprite = s.opaque ? Sprite::createWithTexture(opaque)
                               : Sprite::createWithTexture(sheet, Rect(s.frameX, 0, 32, 32));
        sprite->setPosition(60 + 70.f * static_cast<float>(i), 500);
        sprite->setScale(s.scale);
        sprite->setOpacity(s.opacity);
        sprite->setColor(s.tint);
        scene->addChild(sprite);
        if (i == 1) fading = sprite;
    }
    for (int i = 0; i < 3; ++i) draw();
    SDLAllocationCount sdl;
    const long before = SDLAllocationCount::count();
    for (int i = 0; i < 6; ++i) {
        fading->setOpacity(static_cast<uint8_t>(100 + 20 * i));
        draw();
    }
    EXPECT_EQ(SDLAllocationCount::count() - before, 0);
    // What was drawn: the plain frame, the faded one over black, the tinted one.
    EXPECT_TRUE(near(at(60, 500), Color4B(0, 180, 0, 255), 2)) << at(60, 500);
    const int faded = 200 * 230 * 200 / 255 / 255;
    EXPECT_TRUE(near(at(130, 500), Color4B(0, static_cast<uint8_t>(faded), 0, 255), 2)) << at(130, 500);
    EXPECT_TRUE(near(at(200, 500), Color4B(180, 0, 0, 255), 2)) << at(200, 500);
}

// ---- backend textures ----

TEST_F(RenderTest, TheBackendKeepsOneTexturePerPictureAndDropsItWithThePicture) {
    const size_t before = renderer->getBackendTextureCount();
    auto a = texture(8, 8, [](int, int) { return kRed; });
    auto s = Sprite::createWithTexture(a);
    s->setPosition(100, 100);
    scene->addChild(s);
    auto t = Sprite::createWithTexture(a);
    t->setPosition(200, 100);
    scene->addChild(t);
    // Made when the first sprite took the picture, ahead of its first draw.
    EXPECT_EQ(renderer->getBackendTextureCount(), before + 1);
    draw();
    EXPECT_EQ(renderer->getBackendTextureCount(), before + 1);
    // New pixels are uploaded again, into the same backend texture.
    uint8_t* px = a->getMutablePixels();
    for (size_t i = 0; i < 8 * 8 * 4; i += 4) px[i] = 255, px[i + 1] = 0, px[i + 2] = 0;  // blue
    a->markContentChanged();
    draw();
    EXPECT_TRUE(near(at(100, 100), kBlue));
    EXPECT_EQ(renderer->getBackendTextureCount(), before + 1);
    // The picture's last holder goes: so does its backend texture.
    s->removeFromParent();
    t->removeFromParent();
    s = nullptr;
    t = nullptr;
    a = nullptr;
    EXPECT_EQ(renderer->getBackendTextureCount(), before);
    draw();
    EXPECT_TRUE(near(at(100, 100), kBlack));
}
