// What the desktop shows while a simulated rewarded video "plays": a dark
// layer over the running scene with a countdown, swallowing every touch.
// Frame thread only.
#pragma once

#include "engine/base/ref.h"
#include "engine/render/label.h"
#include "engine/render/layer_color.h"

namespace desktop_host {

class VideoOverlay : public eng::LayerColor {
public:
    static constexpr const char* kName = "rewarded_video_overlay";
    static eng::RefPtr<VideoOverlay> create(int seconds);
    bool initWithSeconds(int seconds);
    void setSecondsLeft(int seconds);

private:
    eng::RefPtr<eng::Label> label_;
};

}  // namespace desktop_host
