// The desktop frame loop: SDL events as touches, keys and lifecycle steps,
// one engine frame at 1/60 s each, real-time pacing in a window. It is also
// the ScriptHost a scripted run plays against.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "desktop_app.h"
#include "exit_watch.h"
#include "engine/base/log.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "render_seam.h"
#include "script.h"

namespace desktop {

class Runner : public ScriptHost {
public:
    Runner(const Options& o, SDL_Window* window, RenderTarget* target, eng::Application* app);

    void frame() override {
        if (window_) pollEvents();
        if (finished()) return;
        eng::Director::getInstance()->mainLoop();
        ++frames_;
        saveChangesNowAndThen();
        if (!firstFrameLogged_ && eng::Director::getInstance()->getDrawnFrames() > 0) {
            firstFrameLogged_ = true;
            eng::log("cpp desktop first frame drawn %.1f ms after start", millisecondsSinceStart());
        }
        if (window_) pace();
    }

    bool finished() const override {
        return closed_ || quit_ || exit_watch::requested() || eng::Director::getInstance()->isEnded() ||
               (opt_.frames >= 0 && frames_ >= static_cast<uint64_t>(opt_.frames));
    }

    bool pacedInRealTime() const override { return window_ != nullptr; }
    uint64_t framesRun() const override { return frames_; }

    bool saveScreenshot(const std::string& path) override {
        if (!target_) {
            eng::logPrint(eng::LogPriority::Error, "desktop", "screenshot %s: nothing is drawn", path.c_str());
            return false;
        }
        return target_->savePNG(path);
    }

    void enterBackground() override {
        if (background_) return;
        background_ = true;
        app_->applicationDidEnterBackground();
    }

    void enterForeground() override {
        if (!background_) return;
        background_ = false;
        app_->applicationWillEnterForeground();
    }

    // A window is set to the size and the frame follows what it became; a
    // headless run's off-screen frame takes the size itself.
    bool resize(int width, int height) override;

    // Free-running: frames until the window closes, the frame limit or end().
    void runFree() {
        while (!finished()) {
            if (window_ && minimised_) {
                // Like a device in the background: no frames until restored.
                SDL_Event e;
                if (SDL_WaitEventTimeout(&e, 100)) handleEvent(e);
                continue;
            }
            frame();
        }
    }

    bool isBackground() const { return background_; }
    void requestQuit() { quit_ = true; }

    // One SDL event: mouse as touch 0, keys, text, focus, minimise, close.
    void handleEvent(const SDL_Event& e);

private:
    void pollEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleEvent(e);
    }

    eng::Vec2 toDesign(int wx, int wy) const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (target_)
            target_->drawableSize(dw, dh);
        else
            SDL_GetWindowSize(window_, &dw, &dh);
        float px = ww > 0 ? static_cast<float>(wx) * dw / ww : wx;
        float py = wh > 0 ? static_cast<float>(wy) * dh / wh : wy;
        return eng::Director::getInstance()->convertWindowToDesign(px, py);
    }

    void updateFrameSize() {
        int w = 0, h = 0;
        if (target_)
            target_->drawableSize(w, h);
        else if (window_)
            SDL_GetWindowSize(window_, &w, &h);
        if (w > 0 && h > 0) eng::Director::getInstance()->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    }

    // A run can end without its background step (killed, a power cut): what
    // the application changed reaches the disk within about a second of wall
    // time, however fast the frame clock runs.
    void saveChangesNowAndThen() {
        const uint64_t now = SDL_GetPerformanceCounter();
        if (static_cast<double>(now - lastSave_) < kSaveEverySeconds * static_cast<double>(frequency_)) return;
        lastSave_ = now;
        app_->applicationSaveChanges();
    }

    // Real time follows the virtual clock at 60 frames a second.
    void pace() {
        const double interval = eng::Director::getInstance()->getAnimationInterval();
        uint64_t now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - last_) / static_cast<double>(frequency_);
        if (elapsed < interval) {
            SDL_Delay(static_cast<uint32_t>((interval - elapsed) * 1000.0));
            now = SDL_GetPerformanceCounter();
        }
        // Each frame is timed from the end of the last one: after a stall the
        // game slows down rather than racing to catch up.
        last_ = now;
    }

    const Options& opt_;
    SDL_Window* window_;
    RenderTarget* target_;
    eng::Application* app_;
    bool firstFrameLogged_ = false;
    uint64_t frames_ = 0;
    static constexpr double kSaveEverySeconds = 1.0;
    uint64_t frequency_ = 1, last_ = 0, lastSave_ = 0;
    bool closed_ = false, quit_ = false, mouseDown_ = false, minimised_ = false, background_ = false;
};

}  // namespace desktop
