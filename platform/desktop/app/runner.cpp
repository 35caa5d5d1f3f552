// Runner: SDL event handling.
#include "runner.h"

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/platform/text_input.h"
#include "input.h"

namespace desktop {

namespace {
// Turns SDL events into engine touches, key presses, typed text and lifecycle steps, and keeps the
// director's frame size in step with the window or off-screen target. Events arrive one at a time
// from the frame loop or, while the window is minimised, from its idle wait. The flags set here
// steer that loop: closed_ ends it, minimised_ stops its frames, and mouseDown_ pairs the begin of
// a touch with its end.
constexpr int kTouchId = 0;  // the mouse is the one finger
}  // namespace

// Keeps a reference to the options, so they must outlive the runner; window and target may be
// null. Both clocks start now, which puts the first periodic save about a second away.
Runner::Runner(const Options& o, SDL_Window* window, RenderTarget* target, eng::Application* app)
    : opt_(o), window_(window), target_(target), app_(app) {
    frequency_ = SDL_GetPerformanceFrequency();
    last_ = lastSave_ = SDL_GetPerformanceCounter();
}

bool Runner::resize(int width, int height) {
    if (window_) {
        SDL_SetWindowSize(window_, width, height);
        // Lets SDL take in the size change at once, so the frame size read next is the new one
        // rather than waiting for a later event.
        SDL_PumpEvents();
        updateFrameSize();
        return true;
    }
    if (!target_) {
        eng::Director::getInstance()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        return true;
    }
    if (!target_->resize(width, height)) return false;
    updateFrameSize();
    return true;
}

void Runner::handleEvent(const SDL_Event& e) {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_MOUSEBUTTONDOWN:
            // A second press without a release between them is ignored, so touch 0 can't begin
            // twice.
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                dispatcher->touchBegan(kTouchId, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) dispatcher->touchMoved(kTouchId, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                dispatcher->touchEnded(kTouchId, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            eng::KeyCode code;
            KeyAction a = translateKey(e.key.keysym.sym, eng::TextInput::isActive(), code);
            bool down = e.type == SDL_KEYDOWN;
            if (a == KeyAction::DELETE_TEXT) {
                if (down) eng::TextInput::deliverDelete();
            } else if (a == KeyAction::KEY && !(down && e.key.repeat)) {
                if (down)
                    dispatcher->keyPressed(code);
                else
                    dispatcher->keyReleased(code);
            }
            break;
        }
        case SDL_TEXTINPUT: eng::TextInput::deliverText(e.text.text); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Cleared along with the cancel, so the later button release doesn't end a
                    // touch that is already gone.
                    mouseDown_ = false;
                    dispatcher->cancelAllTouches();
                    // The player may be about to kill or forget the window.
                    app_->applicationSaveChanges();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    mouseDown_ = false;
                    dispatcher->cancelAllTouches();
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // Maximising a window that was not minimised also lands here, and must not
                    // report a return to the foreground.
                    if (minimised_) {
                        minimised_ = false;
                        enterForeground();
                    }
                    updateFrameSize();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: updateFrameSize(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    if (target_) target_->windowExposed();
                    break;
                case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                default: break;
            }
            break;
        default: exit_watch::noteSystemEvent(e); break;
    }
}

}  // namespace desktop
