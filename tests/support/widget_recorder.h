// Records a widget's touch events and clicks as a short text: "B M E C" for
// began, moved, ended, cancelled and "K" for a click.
#pragma once

#include <algorithm>
#include <string>

#include "engine/ui/widget.h"

namespace test_support {

struct Recorder {
    std::string log;
    void attach(eng::ui::Widget* w) {
        w->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType t) {
            static const char* names[] = {"B", "M", "E", "C"};
            log += names[static_cast<int>(t)];
        });
        w->addClickEventListener([this](eng::Ref*) { log += "K"; });
    }
    int clicks() const { return static_cast<int>(std::count(log.begin(), log.end(), 'K')); }
};

}  // namespace test_support
