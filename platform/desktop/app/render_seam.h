// The one place where the desktop program meets a drawing backend: a window
// target (on a GPU drawn and presented whole every frame; drawn by the CPU,
// only what changed: window_present.h), an off-screen target (headless
// runs; frames saved as PNG) or none.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace eng {
class Renderer;
}

namespace desktop {

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    // The renderer the director draws with; null for no drawing at all.
    virtual eng::Renderer* renderer() = 0;
    // Drawable size in pixels (the director's frame size).
    virtual void drawableSize(int& w, int& h) const = 0;
    // Saves the last drawn frame as a PNG; false (logged) on failure.
    virtual bool savePNG(const std::string& path) = 0;
    // An off-screen target takes a new size in pixels (and becomes the
    // director's renderer again); a window's follows the window by itself.
    virtual bool resize(int w, int h) = 0;
    // The window system lost some of what the window showed.
    virtual void windowExposed() {}
};

std::unique_ptr<RenderTarget> createWindowTarget(SDL_Window* window);
std::unique_ptr<RenderTarget> createOffscreenTarget(int w, int h);

}  // namespace desktop
