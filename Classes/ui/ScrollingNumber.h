// A timed action that counts a text label from one whole number to another
// over its duration, writing the current value as decimal text every frame
// (linear in the action's progress; wrap it in an easing for another curve).
// It can call a function once, the first frame the shown value reaches a
// threshold, with the end value and the seconds the count still takes.
// It can be neither copied nor reversed.
#pragma once

#include <functional>

#include "engine/actions/action_interval.h"

class ScrollingNumber : public eng::ActionInterval {
public:
    // (end value, seconds from the threshold to the end)
    using ThresholdCallback = std::function<void(int, float)>;

    static eng::RefPtr<ScrollingNumber> create(int from, int to, float duration);
    static eng::RefPtr<ScrollingNumber> create(int from, int to, float duration, int threshold,
                                               ThresholdCallback onThreshold);
    bool init(int from, int to, float duration, int threshold, ThresholdCallback onThreshold);

    eng::RefPtr<eng::Action> clone() const override { return nullptr; }
    eng::RefPtr<eng::Action> reverse() const override { return nullptr; }
    // Run on a label; on any other node it does nothing.
    void update(float t) override;

private:
    int fromValue = 0, toValue = 0;
    int threshold = -1;
    bool callbackFired = false;
    ThresholdCallback onThreshold;
};
