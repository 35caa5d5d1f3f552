/*
 * Drives the frame loop and, through it, queued functions, scene changes, actions, timers and
 * drawing. With a scene on screen, replaceScene queues the next one in pending_; mainLoop moves it
 * to incoming_ and, after the fade, to running_, so scenes change hands at fixed points of a
 * frame. The display setters recompute scale and visible area and announce a change when the
 * outcome differs. Drawing waits for the shared dirty flag unless forced. The mutex covers queue_
 * alone; the other state belongs to the frame thread.
 */
#include "engine/core/director.h"

#include <cmath>

#include "engine/actions/action_manager.h"
#include "engine/base/log.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/notification_center.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/render/renderer.h"

namespace eng {

Director* Director::getInstance() {
    // Never destroyed: nodes may outlive static destruction order.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {}

// ---- display ----

void Director::setFrameSize(float width, float height) {
    const bool resized = frameSize_ != Size(width, height);
    frameSize_ = Size(width, height);
    // updateWinSize stands first so that short-circuiting can't skip it. resized catches what it
    // misses: under SHOW_ALL with a 640x1136 design, widening the window from 640 to 800 pixels
    // keeps scale 1 and the same win size, yet shifts the picture by 80 pixels.
    if (updateWinSize() || resized) displayChanged();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    designSize_ = Size(width, height);
    policy_ = policy;
    if (updateWinSize()) displayChanged();
}

void Director::displayChanged() {
    ++displayChanges_;
    detail::markDrawDirty();
    // A finger held across the change would land somewhere else than it
    // pressed: its gesture ends as the system cancelling it.
    eventDispatcher_->cancelAllTouches();
    NotificationCenter::getInstance()->postNotification(kDisplayChangedNotification);
}

bool Director::updateWinSize() {
    // Guards the divisions below; an empty size keeps the last good scale and area and reports no
    // change.
    if (frameSize_.width <= 0 || frameSize_.height <= 0 || designSize_.width <= 0 || designSize_.height <= 0)
        return false;
    const Size oldWin = winSize_;
    const Vec2 oldOrigin = visibleOrigin_;
    const float oldScale = scale_;
    float sx = frameSize_.width / designSize_.width, sy = frameSize_.height / designSize_.height;
    // NO_BORDER alone sets an origin, so one left from an earlier policy has to go.
    visibleOrigin_ = Vec2();
    ResolutionPolicy policy = policy_;
    // Resolved into a local copy, so policy_ stays EXPAND and the next resize chooses afresh. With
    // a 640x1136 design, a 1280x1136 window has sx 2 and sy 1 and gets FIXED_HEIGHT, 1280 points
    // wide; a 640x1420 one has sx 1 and sy 1.25 and gets FIXED_WIDTH, 1420 high.
    if (policy == ResolutionPolicy::EXPAND) policy = sx >= sy ? ResolutionPolicy::FIXED_HEIGHT : ResolutionPolicy::FIXED_WIDTH;
    switch (policy) {
        case ResolutionPolicy::FIXED_HEIGHT:
            scale_ = sy;
            winSize_ = Size(frameSize_.width / sy, designSize_.height);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scale_ = sx;
            winSize_ = Size(designSize_.width, frameSize_.height / sx);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scale_ = std::min(sx, sy);
            winSize_ = designSize_;
            break;
        case ResolutionPolicy::NO_BORDER:
            scale_ = std::max(sx, sy);
            winSize_ = designSize_;
            // Half of what the window crops on each axis. A 640x1136 design in a 1280x1136 window
            // has scale 2 and shows 640x568 points, so the origin is (0, 284).
            visibleOrigin_ = Vec2((designSize_.width - frameSize_.width / scale_) / 2,
                                  (designSize_.height - frameSize_.height / scale_) / 2);
            break;
        case ResolutionPolicy::EXACT_FIT:
            scale_ = sy;
            winSize_ = designSize_;
            break;
        case ResolutionPolicy::EXPAND: break;  // resolved above
    }
    detail::markDrawDirty();
    return winSize_ != oldWin || visibleOrigin_ != oldOrigin || scale_ != oldScale;
}

Vec2 Director::convertWindowToDesign(float px, float py) const {
    if (scale_ <= 0) return Vec2(px, py);
    float x = px / scale_, y = (frameSize_.height - py) / scale_;
    // SHOW_ALL centres the design area, so the bars are subtracted; a point on the left or lower
    // bar comes out negative.
    if (policy_ == ResolutionPolicy::SHOW_ALL) {
        x -= (frameSize_.width / scale_ - winSize_.width) / 2;
        y -= (frameSize_.height / scale_ - winSize_.height) / 2;
    }
    return Vec2(x, y) + visibleOrigin_;
}

void Director::createView(const std::string& name) {
    hasView_ = true;
    viewName_ = name;
}

// ---- scenes ----

Scene* Director::getRunningScene() const { return running_.get(); }

std::vector<Scene*> Director::getScenesForInput() const {
    std::vector<Scene*> v;
    if (running_) v.push_back(running_.get());
    if (incoming_) v.push_back(incoming_.get());
    return v;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // This test and the one in replaceScene are exact opposites, so the two hand over to each
    // other at most once.
    if (running_ || transitioning_) {
        replaceScene(scene);
        return;
    }
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    detail::markDrawDirty();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_ && !transitioning_) {
        runWithScene(scene);
        return;
    }
    // The scene on screen (or fading in) cannot replace itself.
    if (scene == running_.get() || scene == incoming_.get()) {
        logPrint(LogPriority::Warn, "engine", "replaceScene with the scene already shown; ignored");
        return;
    }
    // The queue's reference keeps the scene alive until its fade begins.
    pending_.emplace_back(scene);
    // The old scene takes no more input once it is on its way out.
    eventDispatcher_->setInputBlocked(true);
}

// A repeat can get into the queue when the same scene is requested twice before its fade starts,
// since it is then neither running nor incoming. It is dropped here once that scene runs, and
// input is unblocked if nothing else waits.
void Director::startPendingTransition() {
    // The same scene asked for twice: the second request is already shown.
    while (!pending_.empty() && pending_.front() == running_) pending_.pop_front();
    if (pending_.empty()) {
        eventDispatcher_->setInputBlocked(false);
        return;
    }
    incoming_ = pending_.front();
    pending_.pop_front();
    // Set before the scene callbacks below, so a replaceScene made from them is queued.
    transitioning_ = true;
    fadeElapsed_ = 0;
    // A finger held across the fade must not end on the new scene.
    eventDispatcher_->cancelAllTouches();
    eventDispatcher_->setInputBlocked(true);
    if (running_) running_->onExitTransitionDidStart();
    incoming_->onEnter();
    detail::markDrawDirty();
}

void Director::finishTransition() {
    // This extra reference keeps the old scene alive through its callbacks after running_ has
    // moved on.
    RefPtr<Scene> outgoing = running_;
    running_ = incoming_;
    incoming_.reset();
    transitioning_ = false;
    // Input stays blocked between two queued fades.
    eventDispatcher_->setInputBlocked(!pending_.empty());
    if (outgoing) {
        outgoing->onExit();
        outgoing->cleanup();
        if (onSceneReplaced) onSceneReplaced(outgoing.get(), running_.get());
    }
    outgoing.reset();  // destroyed here unless someone else holds it
    running_->onEnterTransitionDidFinish();
    detail::markDrawDirty();
}

// ---- clock and loop ----

void Director::runOnFrameThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Director::drainFrameThreadQueue() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty()) return;
        // Only the swap happens under the lock. The functions run without it, so one of them may
        // call runOnFrameThread without deadlocking.
        draining_.swap(queue_);
    }
    for (auto& fn : draining_) fn();
    draining_.clear();
}

void Director::mainLoop() {
    // Counted first, so code running in a frame sees that frame's number and
    // the time at its end.
    totalTime_ += interval_;
    ++frames_;
    drainFrameThreadQueue();
    // Comes after the drain, so a replacement requested by a queued function starts in this same
    // frame.
    if (!transitioning_ && !pending_.empty()) startPendingTransition();
    float dt = static_cast<float>(interval_);
    // From here on, whatever is scheduled or run starts in the next frame.
    scheduler_->beginFrame();
    actionManager_->update(dt);
    scheduler_->update(dt);
    if (transitioning_) {
        fadeElapsed_ += dt;
        detail::markDrawDirty();
        // Thirty float steps of 1/60 may add up to slightly under 0.5; the tolerance keeps the
        // fade from taking a 31st frame.
        if (fadeElapsed_ + 1e-4f >= kFadeDuration) finishTransition();
    }
    drawScene(false);
}

void Director::stepFrames(int n) {
    for (int i = 0; i < n; ++i) mainLoop();
}

void Director::stepSeconds(double seconds) {
    // The small subtraction absorbs rounding in the division: a quotient a hair above 30 still
    // gives 30 frames, while 0.51 s (30.6) gives 31.
    int n = static_cast<int>(std::ceil(seconds / interval_ - 1e-6));
    stepFrames(n);
}

void Director::startAnimation() {
    drawingStopped_ = false;
    detail::markDrawDirty();
}

void Director::drawScene(bool force) {
    if (drawingStopped_ && !force) return;
    if (!force && !alwaysDraw_ && !detail::g_drawDirty) return;
    // Cleared before the visit, so a change made while visiting asks for another frame.
    detail::g_drawDirty = false;
    if (renderer_) renderer_->beginFrame();
    bool firstHalf = transitioning_ && fadeElapsed_ < kFadeDuration / 2;
    Scene* shown = (transitioning_ && !firstHalf) ? incoming_.get() : running_.get();
    // If the scene for this half is missing, the other one is shown.
    if (!shown) shown = running_ ? running_.get() : incoming_.get();
    if (shown) shown->visit(renderer_, AffineTransform::IDENTITY, 0);
    if (transitioning_ && renderer_) {
        // Fade to black over the first half, back from black over the second.
        float half = kFadeDuration / 2;
        // At 0.2 s the old scene lies under black of alpha 0.2 / 0.25 = 0.8 (204); at 0.4 s the
        // new one lies under 1 - 0.15 / 0.25 = 0.4 (102).
        float a = firstHalf ? fadeElapsed_ / half : 1.0f - (fadeElapsed_ - half) / half;
        a = std::clamp(a, 0.0f, 1.0f);
        renderer_->drawSolidRect(Rect(visibleOrigin_, winSize_),
                                 Color4B(0, 0, 0, static_cast<uint8_t>(a * 255 + 0.5f)));
    }
    if (renderer_) renderer_->endFrame();
    ++drawnFrames_;
}

// Scenes leave first, the incoming one before the running one, and then the services are emptied,
// including anything the exit callbacks added. The renderer, the view and the stats switch are
// kept.
void Director::reset() {
    pending_.clear();
    if (incoming_) {
        incoming_->onExit();
        incoming_->cleanup();
        incoming_.reset();
    }
    if (running_) {
        running_->onExit();
        running_->cleanup();
        running_.reset();
    }
    transitioning_ = false;
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setInputBlocked(false);
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    {
        // Other threads may still be queueing functions.
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    onSceneReplaced = nullptr;
    totalTime_ = 0;
    frames_ = 0;
    drawnFrames_ = 0;
    drawingStopped_ = false;
    ended_ = false;
    alwaysDraw_ = false;
    interval_ = 1.0 / 60.0;
    frameSize_ = Size(640, 1136);
    designSize_ = Size(640, 1136);
    policy_ = ResolutionPolicy::FIXED_HEIGHT;
    // Counted for renderers, but not posted: the screens are gone.
    if (updateWinSize()) ++displayChanges_;
    detail::markDrawDirty();
}

}  // namespace eng
