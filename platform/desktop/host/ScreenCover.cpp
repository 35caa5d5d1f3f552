// The stand-in host's screen cover.
#include "platform/desktop/host/ScreenCover.h"

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"

namespace desktop_host {

// Covers the visible area with black at alpha 220 of 255, so the scene still shows faintly, and
// ties a touch-swallowing listener to the layer.
bool initScreenCover(eng::LayerColor& layer, const char* name) {
    auto* director = eng::Director::getInstance();
    eng::Size size = director->getVisibleSize();
    if (!layer.initWithColor(eng::Color4B(0, 0, 0, 220), size.width, size.height)) return false;
    layer.setPosition(director->getVisibleOrigin());
    layer.setName(name);
    auto touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch; an unclaimed one would not be swallowed.
    touches->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, &layer);
    return true;
}

}  // namespace desktop_host
