// Shared set-up of the render tests: a fresh director with an off-screen
// renderer at the design size, a scratch folder, and small generated images.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/render/asset_path.h"

namespace render_test {

// A scratch folder per test process, removed at exit unless
// TARVOLIN_KEEP_RENDER_PNGS is set (to look at the saved frames).
inline std::string scratchDir() {
    struct Dir {
        std::string path;
        Dir() {
            char tmpl[] = "/tmp/tarvolin_render_XXXXXX";
            const char* d = mkdtemp(tmpl);
            path = std::string(d ? d : "/tmp") + "/";
        }
        ~Dir() {
            if (!std::getenv("TARVOLIN_KEEP_RENDER_PNGS") && path != "/tmp/") {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        }
    };
    static Dir dir;
    return dir.path;
}

// Writes a PNG whose pixels come from fn(x, y) (y down).
inline std::string writePNG(const std::string& name, int w, int h, const std::function<eng::Color4B(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = fn(x, y);
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::string path = scratchDir() + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

inline std::string writeText(const std::string& name, const std::string& text) {
    std::string path = scratchDir() + name;
    std::ofstream(path) << text;
    return path;
}

inline std::string solidPNG(const std::string& name, int w, int h, eng::Color4B c) {
    return writePNG(name, w, h, [c](int, int) { return c; });
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        renderer = eng::OffscreenRenderer::create(640, 1136);
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::FileUtils::getInstance()->setWritablePath("");
        renderer.reset();
    }
    void draw() { eng::Director::getInstance()->drawScene(true); }
    eng::Color4B at(float x, float y) const { return renderer->getPixelAtWorld(eng::Vec2(x, y)); }
    // Saves the frame under the test's name for a look by eye.
    void save(const std::string& tag) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        renderer->saveToPNG(scratchDir() + info->name() + "_" + tag + ".png");
    }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    eng::RefPtr<eng::Scene> scene;
};

inline bool near(const eng::Color4B& a, const eng::Color4B& b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace render_test

namespace eng {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.width << "x" << s.height; }
inline std::ostream& operator<<(std::ostream& os, const Vec2& v) { return os << "(" << v.x << "," << v.y << ")"; }
}  // namespace eng
