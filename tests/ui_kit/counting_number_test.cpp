// The counting number: the values a label shows frame by frame while the
// action counts up, down or not at all, and the threshold callback with the
// time the count still takes.
#include "ui/ScrollingNumber.h"

#include <climits>

#include "engine/render/label.h"
#include "ui_kit_fixture.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

class CountingNumberTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        // The checks read the label's string and the callback's arguments, never pixels, so no
        // renderer is needed.
        Director::getInstance()->setRenderer(nullptr);
        label = Label::createWithTTF("", "", 30);
        scene->addChild(label);
    }
    RefPtr<Label> label;
};

// Records what the threshold callback receives. The function captures this object's address, so a
// Fired must stay in place until the action using it has ended.
struct Fired {
    int calls = 0, to = 0;
    float seconds = 0;
    ScrollingNumber::ThresholdCallback callback() {
        return [this](int end, float left) {
            ++calls;
            to = end;
            seconds = left;
        };
    }
};

}  // namespace

// At 60 frames a second, 100 to 130 moves half a unit a frame. Frame 1 still shows the start value
// whether counting up or down, so the fraction is dropped from the distance covered, not from the
// value: 130 minus 0.5 shows 130, not 129. The INT_MIN and INT_MAX cases have a distance that does
// not fit in an int, yet must end exactly.
TEST_F(CountingNumberTest, LabelShowsTheCountFrameByFrameAndEndsOnTheEndValue) {
    struct Case {
        int from, to;
        float duration;
        std::vector<std::pair<int, std::string>> shown;  // after n frames
    } cases[] = {
        {100, 130, 1.0f, {{1, "100"}, {2, "101"}, {30, "115"}, {59, "129"}, {60, "130"}}},
        {130, 100, 1.0f, {{1, "130"}, {30, "115"}, {60, "100"}}},
        {7, 7, 0.5f, {{1, "7"}, {15, "7"}, {30, "7"}}},
        {-5, 5, 1.0f, {{1, "-5"}, {30, "0"}, {60, "5"}}},
        {INT_MIN, INT_MAX, 1.0f, {{60, std::to_string(INT_MAX)}}},
        {INT_MAX, INT_MIN, 1.0f, {{60, std::to_string(INT_MIN)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        // The first case ends on 130, which is also the second's first expected text. Without this
        // reset a count that wrote nothing on its first frame would pass.
        label->setString("start");
        label->runAction(ScrollingNumber::create(c.from, c.to, c.duration));
        int at = 0;
        for (const auto& [n, text] : c.shown) {
            // The frame numbers count from the start of the case, so only the difference from the
            // last check is run.
            frames(n - at);
            at = n;
            EXPECT_EQ(label->getString(), text) << "after " << n << " frames";
        }
        EXPECT_EQ(label->getNumberOfRunningActions(), 0u);
    }
}

// The seconds left in the firing cases equal (to - threshold) / (to - from) * duration. Threshold
// -100 gives 200 / 100 = 2 s, longer than the count itself, and 100 down to 0 with threshold 50
// gives -50 / -100 = 0.5 s. With from equal to to the divisor would be zero, and no call is
// expected although 5 is above 0.
TEST_F(CountingNumberTest, ThresholdCallsOnceWhenTheShownValueFirstReachesIt) {
    struct Case {
        const char* what;
        int from, to, threshold;
        int firesAfterFrames;  // 0: never
        float secondsLeft;
    } cases[] = {
        {"half way up", 0, 100, 50, 30, 0.5f},
        {"at the end", 0, 100, 100, 60, 0.0f},
        {"at or below the start: at once, with at least the whole duration", 0, 100, -100, 1, 2.0f},
        {"counting down: holds at once", 100, 0, 50, 1, 0.5f},
        {"never reached", 0, 100, 101, 0, 0},
        {"from equals to", 5, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fired fired;
        label->runAction(ScrollingNumber::create(c.from, c.to, 1.0f, c.threshold, fired.callback()));
        if (c.firesAfterFrames > 0) {
            frames(c.firesAfterFrames - 1);
            EXPECT_EQ(fired.calls, 0);
            frames(1);
            EXPECT_EQ(fired.calls, 1);
            EXPECT_EQ(fired.to, c.to);
            EXPECT_NEAR(fired.seconds, c.secondsLeft, 1e-4);
        }
        // Longer than the 60 frames of the count, so a late or second call would show, and the
        // action ends before fired goes out of scope.
        frames(70);
        EXPECT_EQ(fired.calls, c.firesAfterFrames > 0 ? 1 : 0);
    }
    // An empty function is never called, and the count still runs.
    label->runAction(ScrollingNumber::create(0, 10, 1.0f, 5, nullptr));
    frames(60);
    EXPECT_EQ(label->getString(), "10");
}

TEST_F(CountingNumberTest, CannotBeCopiedOrReversedAndLeavesOtherNodesAlone) {
    auto count = ScrollingNumber::create(1, 2, 1.0f);
    EXPECT_FALSE(count->clone());
    EXPECT_FALSE(count->reverse());
    // A plain Node has no text to set, but the action must still run out: 0.5 s is 30 frames,
    // within the 40 run here.
    auto node = Node::create();
    scene->addChild(node);
    Fired fired;
    node->runAction(ScrollingNumber::create(0, 10, 0.5f, 5, fired.callback()));
    frames(40);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // A callback that removes the label mid-count ends the count safely.
    label->runAction(
        ScrollingNumber::create(0, 10, 1.0f, 5, [this](int, float) { label->removeFromParent(); }));
    // The value reaches 5 at frame 30, so the removal happens inside the action's own step, with
    // half the count still to go.
    frames(60);
    // The fixture's own reference keeps the label alive after its parent lets go, so it can still
    // be asked here.
    EXPECT_FALSE(label->getParent());
}
