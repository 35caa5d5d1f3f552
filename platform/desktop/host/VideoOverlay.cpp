// Countdown overlay of the simulated rewarded video.
#include "platform/desktop/host/VideoOverlay.h"

#include "engine/core/director.h"
#include "platform/desktop/host/ScreenCover.h"

namespace desktop_host {

eng::RefPtr<VideoOverlay> VideoOverlay::create(int seconds) {
    auto overlay = eng::RefPtr<VideoOverlay>::adopt(new VideoOverlay());
    if (!overlay->initWithSeconds(seconds)) return nullptr;
    return overlay;
}

bool VideoOverlay::initWithSeconds(int seconds) {
    // The video has the screen: nothing below it gets a touch.
    if (!initScreenCover(*this, kName)) return false;
    eng::Size size = eng::Director::getInstance()->getVisibleSize();
    label_ = eng::Label::createWithSystemFont("", "", 40);
    if (!label_) return false;
    label_->setTextColor(eng::Color4B(255, 255, 255, 255));
    label_->setPosition(size.width / 2, size.height / 2);
    addChild(label_);
    setSecondsLeft(seconds);
    return true;
}

void VideoOverlay::setSecondsLeft(int seconds) {
    label_->setString(seconds > 0 ? "Rewarded video: " + std::to_string(seconds) : "Rewarded video");
}

}  // namespace desktop_host
