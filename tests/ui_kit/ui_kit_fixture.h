// Shared set-up of the button and factory tests: a fresh director with a
// running scene and an off-screen renderer at the design size, touches sent
// through the event dispatcher, generated pictures in a scratch folder and a
// recorder of a widget's touch events.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "support/offscreen_scene_test.h"
#include "support/scratch_files.h"
#include "engine/ui/button.h"
#include "support/widget_recorder.h"

namespace ui_kit_test {

using test_support::scratchDir;
using test_support::solidPNG;
using test_support::writePNG;
using test_support::Recorder;
using test_support::writeText;

class UiKitTest : public test_support::OffscreenSceneTest {
protected:
    static eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }
    static void frames(int n) { eng::Director::getInstance()->stepFrames(n); }
    static void down(eng::Vec2 p) { input()->touchBegan(0, p); }
    static void move(eng::Vec2 p) { input()->touchMoved(0, p); }
    static void up(eng::Vec2 p) { input()->touchEnded(0, p); }
    static void cancel(eng::Vec2 p) { input()->touchCancelled(0, p); }
    static void tap(eng::Vec2 p) {
        down(p);
        frames(1);
        up(p);
    }

    // Draws the scene and saves it as a PNG in the scratch folder.
    std::string drawToPNG(const std::string& name) {
        draw();
        std::string path = scratchDir() + name;
        EXPECT_TRUE(renderer->saveToPNG(path));
        return path;
    }

};

// One pixel of a saved PNG (x right, y down).
struct PNGPixels {
    SDL_Surface* surface = nullptr;
    explicit PNGPixels(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~PNGPixels() {
        if (surface) SDL_FreeSurface(surface);
    }
    PNGPixels(const PNGPixels&) = delete;
    PNGPixels& operator=(const PNGPixels&) = delete;
    bool ok() const { return surface != nullptr; }
    int height() const { return surface ? surface->h : 0; }
    eng::Color4B at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return eng::Color4B(p[0], p[1], p[2], p[3]);
    }
    // At a world point of a 1:1 design-size frame (y up).
    eng::Color4B atWorld(float x, float y) const {
        return at(static_cast<int>(x), height() - 1 - static_cast<int>(y));
    }
};

}  // namespace ui_kit_test

namespace eng {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace eng
