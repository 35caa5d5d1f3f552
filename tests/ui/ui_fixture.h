// Shared set-up of the widget tests: a fresh director with a running scene,
// touch helpers that go through the event dispatcher, and an event recorder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/ui/widget.h"
#include "support/widget_recorder.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }

    static eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }
    static void frames(int n) { eng::Director::getInstance()->stepFrames(n); }
    static void down(float x, float y, int id = 0) { input()->touchBegan(id, eng::Vec2(x, y)); }
    static void move(float x, float y, int id = 0) { input()->touchMoved(id, eng::Vec2(x, y)); }
    static void up(float x, float y, int id = 0) { input()->touchEnded(id, eng::Vec2(x, y)); }
    static void cancel(float x, float y, int id = 0) { input()->touchCancelled(id, eng::Vec2(x, y)); }
    static void tap(float x, float y) {
        down(x, y);
        frames(1);
        up(x, y);
    }
    // Down at the first point, one move per frame over `steps` frames, up at
    // the second point (as a finger drags).
    static void drag(eng::Vec2 from, eng::Vec2 to, int steps) {
        down(from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            eng::Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            move(p.x, p.y);
        }
        frames(1);
        up(to.x, to.y);
    }

    eng::RefPtr<eng::Scene> scene;
};

using test_support::Recorder;

}  // namespace uitest
