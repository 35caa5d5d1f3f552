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
#include "support/scratch_files.h"
#include "engine/render/asset_path.h"

namespace render_test {

using test_support::scratchDir;
using test_support::writePNG;
using test_support::writeText;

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
