// Shared fixture of the engine tests: a fresh director with one running
// scene, stepped by hand on the virtual clock (1/60 s a frame).
#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = eng::Director::getInstance();
        director->reset();
        scene = eng::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        scene = nullptr;
        director->reset();
    }
    void step(int frames = 1) { director->stepFrames(frames); }
    // A node added to the running scene.
    eng::RefPtr<eng::Node> addNode(eng::Node* parent = nullptr) {
        auto n = eng::Node::create();
        (parent ? parent : scene.get())->addChild(n);
        return n;
    }

    eng::Director* director = nullptr;
    eng::RefPtr<eng::Scene> scene;
};

}  // namespace enginetest
