// A test with a fresh director, a running scene and an off-screen renderer at
// the design size; the caches are emptied afterwards.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include <memory>

#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"

namespace test_support {

class OffscreenSceneTest : public ::testing::Test {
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
        renderer.reset();
    }
    void draw() { eng::Director::getInstance()->drawScene(true); }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    eng::RefPtr<eng::Scene> scene;
};

}  // namespace test_support
