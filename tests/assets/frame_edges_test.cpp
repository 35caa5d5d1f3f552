// Frame edges in the built sprite sheets and on screen: every frame's border
// pixels are repeated into the gap around it in the sheet, and pictures put
// edge to edge (the board's plates and strips) join without a visible seam
// when the game is drawn at the desktop window's fractional scale.
// Skipped when the asset tree is not built.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVOLIN_HAS_ASAN 1
#endif
#endif

namespace {

const fs::path kPlists = fs::path(TARVOLIN_TEST_ASSET_DIR) / "packer_plists";

bool treeBuilt() {
    return fs::is_regular_file(kPlists / "tarvolin_0.plist");
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// A sheet picture in memory, straight RGBA.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Rgba at(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

bool loadImage(const fs::path& path, Image& img) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    img.w = c->w;
    img.h = c->h;
    img.px.resize(size_t(img.w) * img.h * 4);
    for (int y = 0; y < img.h; ++y)
        std::memcpy(&img.px[size_t(y) * img.w * 4], static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                    size_t(img.w) * 4);
    SDL_FreeSurface(c);
    return true;
}

struct FrameRect {
    std::string name;
    int x, y, w, h;  // in the sheet, as stored (turned frames have w and h swapped)
};

std::vector<FrameRect> sheetFrames(const fs::path& plist) {
    std::vector<FrameRect> out;
    eng::ValueMap root = eng::FileUtils::getInstance()->getValueMapFromFile(plist.string());
    auto it = root.find("frames");
    if (it == root.end()) return out;
    for (const auto& [name, v] : it->second.asValueMap()) {
        const eng::ValueMap& f = v.asValueMap();
        auto get = [&](const char* k) {
            auto i = f.find(k);
            return i == f.end() ? 0 : i->second.asInt();
        };
        auto rot = f.find("rotated");
        const bool turned = rot != f.end() && rot->second.asBool();
        int w = get("w"), h = get("h");
        if (turned) std::swap(w, h);
        out.push_back({name, get("x"), get("y"), w, h});
    }
    return out;
}

const char* const kSheets[] = {"tarvolin_0",          "tarvolin_1",          "block_classic_new_0",
                               "block_classic_new_1", "block_classic_new_2", "update_new"};

}  // namespace

// In every sheet, the ring of pixels just outside each frame (sides and
// corners) repeats the frame's nearest edge pixel, so that linear filtering
// at a frame's edge blends the frame with itself, not with the gap.
TEST(SheetFrameEdges, ThePixelsJustOutsideEveryFrameRepeatItsEdge) {
    if (!treeBuilt()) GTEST_SKIP() << "asset tree not built";
    bool sawBoardFrames = false;
    for (const char* sheet : kSheets) {
        SCOPED_TRACE(sheet);
        Image img;
        ASSERT_TRUE(loadImage(kPlists / (std::string(sheet) + ".png"), img));
        const std::vector<FrameRect> frames = sheetFrames(kPlists / (std::string(sheet) + ".plist"));
        ASSERT_FALSE(frames.empty());
        int badFrames = 0;
        for (const FrameRect& f : frames) {
            if (f.name == "tile_board.png" || f.name == "board_body.png") sawBoardFrames = true;
            ASSERT_GT(f.w, 0) << f.name;
            ASSERT_GT(f.h, 0) << f.name;
            ASSERT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.w <= img.w && f.y + f.h <= img.h)
                << f.name << " is in the sheet";
            int mismatches = 0;
            std::string first;
            for (int y = -1; y <= f.h; ++y)
                for (int x = -1; x <= f.w; ++x) {
                    const bool outside = x < 0 || y < 0 || x >= f.w || y >= f.h;
                    const int sx = f.x + x, sy = f.y + y;
                    if (!outside || sx < 0 || sy < 0 || sx >= img.w || sy >= img.h) continue;
                    const Rgba edge =
                        img.at(f.x + std::clamp(x, 0, f.w - 1), f.y + std::clamp(y, 0, f.h - 1));
                    const Rgba got = img.at(sx, sy);
                    if (!(got == edge) && ++mismatches == 1) {
                        std::ostringstream o;
                        o << "at (" << x << "," << y << ") of the frame: " << got << ", edge " << edge;
                        first = o.str();
                    }
                }
            if (mismatches > 0 && ++badFrames <= 3)
                ADD_FAILURE() << f.name << ": " << mismatches
                              << " pixels around it differ from its edge, first " << first;
        }
        EXPECT_EQ(badFrames, 0);
    }
    EXPECT_TRUE(sawBoardFrames);
}

// ---- on screen ----

namespace {

// The desktop window's size for the 640 x 1136 design: scale 960 / 1136.
constexpr int kWindowW = 541, kWindowH = 960;

// SDL's software renderer (the off-screen target, and windows without a GPU)
// and, where the machine can make one, a GL renderer on a hidden window: the
// filtering GPU path, where sampling past a frame's rectangle shows.
enum class Backend { Software, OpenGL };

const char* backendName(Backend b) {
    return b == Backend::Software ? "Software" : "OpenGL";
}
std::string backendTestName(const ::testing::TestParamInfo<Backend>& info) {
    return backendName(info.param);
}
void PrintTo(Backend b, std::ostream* os) {
    *os << backendName(b);
}

class FractionalScaleTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (!treeBuilt()) GTEST_SKIP() << "asset tree not built";
        if (GetParam() == Backend::Software) {
            offscreen = eng::OffscreenRenderer::create(kWindowW, kWindowH);
            ASSERT_TRUE(offscreen);
            renderer = offscreen.get();
        } else {
            openGLWindow();
            if (!renderer) GTEST_SKIP() << "no GL renderer on this machine";
        }
        auto* d = eng::Director::getInstance();
        d->reset();
        d->setRenderer(renderer);
        d->setFrameSize(kWindowW, kWindowH);
        d->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT);
        renderer->setClearColor(eng::Color4B::BLACK);
        auto* fu = eng::FileUtils::getInstance();
        fu->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        fu->setSearchPaths({"packer_plists", "images", ""});
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tarvolin_0.plist"));
        scene = eng::Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override {
        auto* d = eng::Director::getInstance();
        d->reset();
        d->setRenderer(nullptr);
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        auto* fu = eng::FileUtils::getInstance();
        fu->setSearchPaths({});
        fu->setAssetRoot("");
        renderer = nullptr;
        offscreen.reset();
        // The engine's renderer lets go of its textures before SDL's goes.
        gl.reset();
        if (glRenderer) SDL_DestroyRenderer(glRenderer);
        if (window) SDL_DestroyWindow(window);
        if (videoUp) SDL_VideoQuit();
    }

    // A hidden window on SDL's off-screen video driver with an accelerated
    // renderer; leaves renderer null when any step is not available here.
    void openGLWindow() {
#if defined(__SANITIZE_ADDRESS__) || defined(TARVOLIN_HAS_ASAN)
        return;  // the GL driver's own allocations would read as leaks
#else
        if (SDL_VideoInit("offscreen") != 0) return;
        videoUp = true;
        window = SDL_CreateWindow("frame edges", 0, 0, kWindowW, kWindowH, SDL_WINDOW_HIDDEN);
        if (!window) return;
        glRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info;
        if (!glRenderer || SDL_GetRendererInfo(glRenderer, &info) != 0 ||
            (info.flags & SDL_RENDERER_SOFTWARE))
            return;
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(glRenderer, &w, &h) != 0 || w != kWindowW || h != kWindowH) return;
        // Drawn frames are read back, never presented.
        gl = std::make_unique<eng::SDLRenderer>(glRenderer);
        renderer = gl.get();
#endif
    }

    eng::RefPtr<eng::Sprite> add(const char* frame, float x, float y, float rotation = 0) {
        auto s = eng::Sprite::createWithSpriteFrameName(frame);
        if (s) {
            s->setPosition(x, y);
            s->setRotation(rotation);
            scene->addChild(s);
        }
        return s;
    }
    // Draws the scene and reads the frame back.
    void draw() {
        eng::Director::getInstance()->drawScene(true);
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(frame, w, h));
        ASSERT_EQ(w, kWindowW);
        ASSERT_EQ(h, kWindowH);
    }
    // The drawn pixel under a world point (y up; the view starts at 0, 0).
    eng::Color4B at(const eng::Vec2& world) const {
        const float s = eng::Director::getInstance()->getScaleFactor();
        const int x = int(std::floor(world.x * s)), y = int(std::floor(kWindowH - world.y * s));
        if (x < 0 || y < 0 || x >= kWindowW || y >= kWindowH) return eng::Color4B::TRANSPARENT;
        return frame[size_t(y) * kWindowW + x];
    }
    void saveWhenAsked(const std::string& tag) {
        if (const char* dir = std::getenv("TARVOLIN_FRAME_EDGE_PNGS"))
            renderer->saveToPNG(std::string(dir) + "/" + backendName(GetParam()) + "_" + tag + ".png");
    }

    std::unique_ptr<eng::OffscreenRenderer> offscreen;
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* glRenderer = nullptr;
    std::unique_ptr<eng::SDLRenderer> gl;
    eng::SDLRenderer* renderer = nullptr;
    std::vector<eng::Color4B> frame;
    eng::RefPtr<eng::Scene> scene;
};

int channelGap(const eng::Color4B& a, const eng::Color4B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

}  // namespace

// Two board plates side by side, one above the other, and a board strip
// against a plate (the strips are drawn turned), at a range of sub-pixel
// offsets: the screen pixels on the shared edge keep the colour of the
// plates' outer ring instead of showing the black behind them.
TEST_P(FractionalScaleTest, PicturesPutEdgeToEdgeJoinWithoutASeam) {
    struct Case {
        const char* name;
        const char* second;  // the picture beside a tile_board.png plate
        float dx, dy;        // its centre from the plate's centre
        float rotation;
    };
    // The plate is 56 x 56 with a 3 pixel ring of one colour around it; the
    // strip is 16 x 56 and ends in that colour where it meets a plate.
    const Case cases[] = {
        {"plate right of plate", "tile_board.png", 56, 0, 0},
        {"plate above plate", "tile_board.png", 0, 56, 0},
        {"strip left of plate", "board_body.png", -36, 0, 0},
        {"strip right of plate", "board_body.png", 36, 0, 180},
        {"strip above plate", "board_body.png", 0, 36, 90},
        {"strip below plate", "board_body.png", 0, -36, 270},
    };
    const float scale = eng::Director::getInstance()->getScaleFactor();
    // The plate's ring colour, from the middle of its left edge in the sheet.
    Image sheet;
    ASSERT_TRUE(loadImage(kPlists / "tarvolin_0.png", sheet));
    eng::Color4B ring;
    for (const FrameRect& f : sheetFrames(kPlists / "tarvolin_0.plist"))
        if (f.name == "tile_board.png") {
            const Rgba c = sheet.at(f.x, f.y + f.h / 2);
            ring = eng::Color4B(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a));
        }
    ASSERT_EQ(ring.a, 255) << "the plate is opaque at its edge";
    for (const Case& c : cases) {
        for (int step = 0; step < 10; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", offset step " + std::to_string(step));
            scene->removeAllChildren();
            // Steps of a tenth of a screen pixel move the shared edge across a whole pixel.
            const float x0 = 200.3f + step * 0.118f, y0 = 500.7f + step * 0.118f;
            ASSERT_TRUE(add("tile_board.png", x0, y0));
            ASSERT_TRUE(add(c.second, x0 + c.dx, y0 + c.dy, c.rotation));
            ASSERT_NO_FATAL_FAILURE(draw());
            if (step == 0) saveWhenAsked(std::string(c.name));

            ASSERT_GT(channelGap(at(eng::Vec2(x0, y0)), eng::Color4B::BLACK), 12) << "the plate is drawn";
            // The shared edge in world coordinates, and the screen pixels on
            // both sides of it along the middle third of the edge.
            const bool vertical = c.dx != 0;
            const float edge = vertical ? x0 + (c.dx > 0 ? 28.f : -28.f) : y0 + (c.dy > 0 ? 28.f : -28.f);
            int bad = 0;
            for (float along = -9; along <= 9; along += 1.f / scale) {
                for (float across : {-1.2f, -0.6f, 0.f, 0.6f, 1.2f}) {
                    const eng::Vec2 w = vertical ? eng::Vec2(edge + across, y0 + along)
                                                 : eng::Vec2(x0 + along, edge + across);
                    const eng::Color4B got = at(w);
                    if (channelGap(got, ring) > 12 && ++bad == 1)
                        ADD_FAILURE()
                            << "seam at " << w.x << "," << w.y << ": " << int(got.r) << "," << int(got.g)
                            << "," << int(got.b) << "," << int(got.a) << " against the ring " << int(ring.r)
                            << "," << int(ring.g) << "," << int(ring.b);
                }
            }
            EXPECT_EQ(bad, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FractionalScaleTest, ::testing::Values(Backend::Software, Backend::OpenGL),
                         backendTestName);
