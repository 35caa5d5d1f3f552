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
#include "support/offscreen_scene_test.h"
#include "support/scratch_files.h"
#include "engine/render/asset_path.h"

namespace render_test {

using test_support::scratchDir;
using test_support::writePNG;
using test_support::solidPNG;
using test_support::writeText;

class RenderTest : public test_support::OffscreenSceneTest {
protected:
    void TearDown() override {
        eng::FileUtils::getInstance()->setWritablePath("");
        OffscreenSceneTest::TearDown();
    }
    eng::Color4B at(float x, float y) const { return renderer->getPixelAtWorld(eng::Vec2(x, y)); }
    // Saves the frame under the test's name for a look by eye.
    void save(const std::string& tag) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        renderer->saveToPNG(scratchDir() + info->name() + "_" + tag + ".png");
    }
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
