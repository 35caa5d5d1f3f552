// Countdown overlay of the simulated rewarded video.
#include "platform/desktop/host/VideoOverlay.h"

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"

namespace desktop_host {

eng::RefPtr<VideoOverlay> VideoOverlay::create(int seconds) {
    auto overlay = eng::RefPtr<VideoOverlay>::adopt(new VideoOverlay());
    if (!overlay->initWithSeconds(seconds)) return nullptr;
    return overlay;
}

bool VideoOverlay::initWithSeconds(int seconds) {
    auto* director = eng::Director::getInstance();
    eng::Size size = director->getVisibleSize();
    if (!initWithColor(eng::Color4B(0, 0, 0, 220), size.width, size.height)) return false;
    setPosition(director->getVisibleOrigin());
    setName(kName);
    label_ = eng::Label::createWithSystemFont("", "", 40);
    if (!label_) return false;
    label_->setTextColor(eng::Color4B(255, 255, 255, 255));
    label_->setPosition(size.width / 2, size.height / 2);
    addChild(label_);
    setSecondsLeft(seconds);
    // The video has the screen: nothing below it gets a touch.
    auto touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

void VideoOverlay::setSecondsLeft(int seconds) {
    label_->setString(seconds > 0 ? "Rewarded video: " + std::to_string(seconds) : "Rewarded video");
}

}  // namespace desktop_host
