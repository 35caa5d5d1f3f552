/*
 * Turns the progress of a timed action into a whole number between two ends and writes it to the
 * label. The threshold callback runs inside update, before that frame's text is set.
 */
#include "ui/ScrollingNumber.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/render/label.h"

eng::RefPtr<ScrollingNumber> ScrollingNumber::create(int from, int to, float duration) {
    // The empty callback is what switches the threshold off, since update tests it first.
    return create(from, to, duration, -1, nullptr);
}

eng::RefPtr<ScrollingNumber> ScrollingNumber::create(int from, int to, float duration, int threshold,
                                                     ThresholdCallback onThreshold) {
    return eng::makeRef<ScrollingNumber>(from, to, duration, threshold, std::move(onThreshold));
}

bool ScrollingNumber::init(int from, int to, float duration, int threshold_, ThresholdCallback callback) {
    if (!initWithDuration(duration)) return false;
    fromValue = from;
    toValue = to;
    threshold = threshold_;
    onThreshold = std::move(callback);
    return true;
}

void ScrollingNumber::update(float t) {
    if (!target_) return;
    // Held: the threshold callback may stop the action or drop the label.
    eng::RefPtr<eng::Node> node(target_);
    auto* label = dynamic_cast<eng::Label*>(node.get());
    // The span in 64 bits: the ends may lie anywhere in the 32-bit range.
    const int64_t span = static_cast<int64_t>(toValue) - fromValue;
    std::string text;
    if (span == 0) {
        text = std::to_string(toValue);
    } else {
        // Truncated toward zero, and never past the end value.
        int64_t delta = static_cast<int64_t>(static_cast<float>(span) * t);
        // Counting from 100 to 0 at t = 0.256 gives -25.6, cut to -25, so 75 is shown. The clamp
        // also covers an easing that runs past 1.
        delta = span > 0 ? std::clamp<int64_t>(delta, 0, span) : std::clamp<int64_t>(delta, span, 0);
        const int64_t value = fromValue + delta;
        text = std::to_string(value);
        if (onThreshold && !callbackFired && value >= threshold) {
            // Set before the call, so the callback cannot be entered twice.
            callbackFired = true;
            // From 0 to 100 in 2 s with threshold 75, this is 25 * 2 / 100 = 0.5 s.
            const float left = static_cast<float>(static_cast<int64_t>(toValue) - threshold) * duration_ /
                               static_cast<float>(span);
            onThreshold(toValue, left);
        }
    }
    if (label) label->setString(text);
}
