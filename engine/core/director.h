// The director: design resolution and visible area, the running scene and its
// replacement through a fade, the virtual clock, and the frame loop. One frame
// (mainLoop) advances the clock by exactly the frame interval (1/60 s), so a
// test that steps N frames gets the same result every time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// How the design size meets the window. EXPAND shows the whole design area
// in every window and lets the visible area grow past it along one side: as
// FIXED_HEIGHT (design height, wider) in a window at least as wide as the
// design shape, as FIXED_WIDTH (design width, taller) in a narrower one.
enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, EXPAND };

class Director {
public:
    static Director* getInstance();
    static constexpr float kFadeDuration = 0.5f;
    // Posted (object: none) right after the frame size, the design size or
    // the policy changed what the window shows: a new visible origin or size,
    // or a new scale. Screens lay themselves out again on it.
    static constexpr const char* kDisplayChangedNotification = "director_display_changed";

    // ---- display ----
    // Window (frame) size in pixels.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // Size of the scene's space after the policy (fixed height: 1136 high,
    // as wide as the window's aspect allows).
    const Size& getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    Vec2 getVisibleOrigin() const { return visibleOrigin_; }
    // Pixels per design point.
    float getScaleFactor() const { return scale_; }
    // Counts the changes of the display (frame size, visible area, scale):
    // a renderer that keeps pictures of earlier frames draws the whole window
    // again when it differs from the count it last drew with. Every change
    // also cancels the touches in progress (a finger's point no longer means
    // the same place) and posts kDisplayChangedNotification.
    uint64_t getDisplayChanges() const { return displayChanges_; }
    // Converts a window pixel position (y down) to design points (y up).
    Vec2 convertWindowToDesign(float px, float py) const;
    // The view exists once the platform (or the application) made one.
    bool hasView() const { return hasView_; }
    void createView(const std::string& name);
    const std::string& getViewName() const { return viewName_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // ---- scenes ----
    Scene* getRunningScene() const;
    void runWithScene(Scene* scene);
    // Replaces the running scene through a 0.5 s fade, taken at the start
    // of the next frame. A null scene (whose init failed) changes nothing.
    // Touches and keys are blocked from the call on. When the fade starts,
    // held touches are cancelled, the old scene gets onExitTransitionDidStart
    // and the new one onEnter; both scenes' actions and timers run during the
    // fade. After 30 frames the old scene gets onExit and cleanup and is
    // released (destroyed unless held elsewhere), input is unblocked and the
    // new scene gets onEnterTransitionDidFinish. A replacement asked for
    // during a fade is queued and taken after it.
    void replaceScene(Scene* scene);
    bool isInTransition() const { return transitioning_; }
    // Scenes whose listeners get input: the running one, or both during a fade.
    std::vector<Scene*> getScenesForInput() const;
    // Called before the outgoing scene is destroyed at the end of a fade.
    std::function<void(Scene* outgoing, Scene* incoming)> onSceneReplaced;

    // ---- clock and loop ----
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // One frame, in this order: count it (getTotalFrames is its number,
    // from 1; getTotalTime the virtual time at its end); run the functions
    // queued with runOnFrameThread (ones queued meanwhile wait for the next
    // frame); start a pending scene replacement unless a fade runs; step the
    // actions; per-node updates, then timers; advance the fade (at its end
    // the old scene goes); visit and draw if something changed or drawing is
    // forced, unless drawing is stopped. Input is not part of a frame: the
    // platform delivers it between frames, and what a handler starts counts
    // from the next frame.
    void mainLoop();
    void stepFrames(int n);
    // Advances by whole frames until at least seconds have passed.
    void stepSeconds(double seconds);
    // Frames begun so far (within a frame: its number, counting from 1) and
    // the virtual time at the end of the current frame.
    double getTotalTime() const { return totalTime_; }
    uint64_t getTotalFrames() const { return frames_; }
    // Frames actually drawn (idle frames are skipped).
    uint64_t getDrawnFrames() const { return drawnFrames_; }

    // Stops / resumes drawing; the clock and logic keep running.
    void stopAnimation() { drawingStopped_ = true; }
    void startAnimation();
    bool isDrawingStopped() const { return drawingStopped_; }
    // Ends the application: the platform loop exits after this frame.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    // Runs fn on the frame thread at the start of the next frame. The one
    // thread-safe entry point of the engine.
    void runOnFrameThread(std::function<void()> fn);
    // Runs queued functions now (frame thread).
    void drainFrameThreadQueue();

    // ---- services ----
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }
    // Draw every frame even when nothing changed (benchmarks).
    void setAlwaysDraw(bool on) { alwaysDraw_ = on; }
    // Draws the current frame now, whether or not anything changed.
    void drawScene(bool force);

    // Tears down scenes, schedules, actions, listeners and queues (tests).
    void reset();

private:
    Director();
    void startPendingTransition();
    void finishTransition();
    // Works out the visible area; true when anything the window shows changed.
    bool updateWinSize();
    void displayChanged();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Renderer* renderer_ = nullptr;

    Size frameSize_{640, 1136};
    Size designSize_{640, 1136};
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_HEIGHT;
    Size winSize_{640, 1136};
    Vec2 visibleOrigin_;
    float scale_ = 1;
    uint64_t displayChanges_ = 0;
    bool hasView_ = false;
    std::string viewName_;
    bool displayStats_ = false;

    RefPtr<Scene> running_;
    RefPtr<Scene> incoming_;
    std::deque<RefPtr<Scene>> pending_;
    bool transitioning_ = false;
    float fadeElapsed_ = 0;

    double interval_ = 1.0 / 60.0;
    double totalTime_ = 0;
    uint64_t frames_ = 0;
    uint64_t drawnFrames_ = 0;
    bool drawingStopped_ = false;
    bool ended_ = false;
    bool alwaysDraw_ = false;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> draining_;
};

}  // namespace eng
