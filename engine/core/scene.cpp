/*
 * Scene and Layer share one setup: the constructor puts the anchor at the centre, and init copies
 * the director's window size as it is at that moment.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace eng {

RefPtr<Scene> Scene::create() { return makeRef<Scene>(); }

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

RefPtr<Layer> Layer::create() { return makeRef<Layer>(); }

Layer::Layer() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace eng
