// The widget touch model driven through the headless director: hit tests,
// enabled and visible ancestors, clipping parents, click only on a release
// over the widget, propagation to the parent and layout swallowing.
#include <algorithm>

#include "engine/ui/layout.h"
#include "engine/ui/widget.h"
#include "ui_fixture.h"

using namespace eng;
using namespace eng::ui;
using uitest::Recorder;
using uitest::UiTest;

namespace {

// A touch-enabled 100 x 100 widget centred at (x, y).
RefPtr<Widget> makeTarget(Node* parent, float x, float y) {
    // The position is in the parent's space, so callers with a nested parent add its offset to get
    // the point to touch. Touch has to be switched on explicitly, and a caller may resize the
    // widget afterwards: it grows around its centre.
    auto w = Widget::create();
    w->setContentSize(Size(100, 100));
    w->setPosition(Vec2(x, y));
    w->setTouchEnabled(true);
    parent->addChild(w);
    return w;
}

}  // namespace

// One touch sequence and its expected outcome. The steps are replayed in order with one frame
// after each, and lastEvent is compared once moves and clicks have been filtered out of the log.
struct ClickCase {
    const char* name;
    std::vector<std::pair<char, Vec2>> steps;  // 'd' down, 'm' move, 'u' up, 'c' cancel
    int clicks;
    char lastEvent;  // 'E', 'C' or 0 for none
};

// The test framework finds this overload by the argument's type and prints the readable name
// instead of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class ClickWhenTouchEndsOnWidget : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickWhenTouchEndsOnWidget, ClicksOnlyWhenTheTouchEndsOnTheWidget) {
    auto w = makeTarget(scene, 200, 200);
    Recorder rec;
    rec.attach(w);
    for (auto& [kind, p] : GetParam().steps) {
        if (kind == 'd') down(p.x, p.y);
        if (kind == 'm') move(p.x, p.y);
        if (kind == 'u') up(p.x, p.y);
        if (kind == 'c') cancel(p.x, p.y);
        frames(1);
    }
    EXPECT_EQ(rec.clicks(), GetParam().clicks) << rec.log;
    std::string events = rec.log;
    // Removing K and M leaves the begin, end and cancel letters, so the check depends neither on
    // the number of moves nor on whether the click is logged before or after the end. A touch that
    // began but never finished would leave 'B' and fail.
    events.erase(std::remove(events.begin(), events.end(), 'K'), events.end());
    events.erase(std::remove(events.begin(), events.end(), 'M'), events.end());
    // back() must not be called on an empty string. Zero stands for no event and is what the case
    // that begins outside expects.
    char last = events.empty() ? 0 : events.back();
    EXPECT_EQ(last, GetParam().lastEvent) << rec.log;
    // However the touch finished, no pressed look may be left behind.
    EXPECT_FALSE(w->isHighlighted());
}

// The widget covers 150 to 250 both ways, so x 260 misses it by 10. That case shows that a touch
// belongs to the widget it began on: sliding onto it later gives no events. The lift outside
// without a move shows that the end point itself is tested, not the last moved point.
INSTANTIATE_TEST_SUITE_P(
    Touches, ClickWhenTouchEndsOnWidget,
    ::testing::Values(
        ClickCase{"tap inside", {{'d', {200, 200}}, {'u', {200, 200}}}, 1, 'E'},
        ClickCase{"lift outside without a move", {{'d', {200, 200}}, {'u', {400, 400}}}, 0, 'C'},
        ClickCase{"leave and come back",
                  {{'d', {200, 200}}, {'m', {400, 200}}, {'m', {210, 200}}, {'u', {210, 200}}},
                  1,
                  'E'},
        ClickCase{
            "leave and lift outside", {{'d', {200, 200}}, {'m', {400, 200}}, {'u', {400, 200}}}, 0, 'C'},
        ClickCase{"system cancel", {{'d', {200, 200}}, {'c', {200, 200}}}, 0, 'C'},
        ClickCase{"begin outside", {{'d', {260, 200}}, {'m', {200, 200}}, {'u', {200, 200}}}, 0, 0}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
        std::string s = info.param.name;
        // Test names may not contain spaces, so "tap inside" is registered as "tap_inside".
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    });

TEST_F(UiTest, PressedWidgetIsHighlightedUntilTheFingerLeaves) {
    auto w = makeTarget(scene, 200, 200);
    down(200, 200);
    EXPECT_TRUE(w->isHighlighted());
    move(400, 200);
    EXPECT_FALSE(w->isHighlighted());
    // Coming back within the same touch lights the widget up again, which matches the click rule:
    // a release at this point would count.
    move(200, 210);
    EXPECT_TRUE(w->isHighlighted());
    up(200, 210);
    EXPECT_FALSE(w->isHighlighted());
}

struct BlockedCase {
    const char* name;
    // A plain function pointer is enough because the set-up lambdas capture nothing. They receive
    // the target and its parent after both are in the scene and before the tap.
    void (*setup)(Widget* target, Layout* parent);
};

void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockedWidgetGetsNothing : public UiTest, public ::testing::WithParamInterface<BlockedCase> {};

// Each case blocks the target in one way and then taps world (200, 200). Two things must hold: the
// target hears nothing at all, not even a begin, and the touch is not swallowed on the way down.
TEST_P(BlockedWidgetGetsNothing, AndTheTouchFallsThroughToTheWidgetBelow) {
    // A full-screen catcher below, the parent layout and the target above it.
    auto below = makeTarget(scene, 320, 568);
    below->setContentSize(Size(640, 1136));
    below->setPosition(Vec2(320, 568));
    // The parent is not touch-enabled, so it cannot be what stops the touch. It is added after the
    // catcher and therefore lies above it.
    auto parent = Layout::create();
    parent->setContentSize(Size(300, 300));
    parent->setPosition(Vec2(50, 50));
    scene->addChild(parent);
    auto target = makeTarget(parent, 150, 150);  // world (200, 200)
    GetParam().setup(target, parent);
    Recorder rec, recBelow;
    rec.attach(target);
    recBelow.attach(below);
    tap(200, 200);
    EXPECT_EQ(rec.log, "");
    EXPECT_EQ(recBelow.clicks(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Touches, BlockedWidgetGetsNothing,
    ::testing::Values(BlockedCase{"disabled", [](Widget* t, Layout*) { t->setEnabled(false); }},
                      BlockedCase{"invisible", [](Widget* t, Layout*) { t->setVisible(false); }},
                      BlockedCase{"invisible_ancestor", [](Widget*, Layout* p) { p->setVisible(false); }},
                      BlockedCase{"disabled_ancestor", [](Widget*, Layout* p) { p->setEnabled(false); }},
                      BlockedCase{"invisible_plain_grandparent",
                                  [](Widget*, Layout* p) {
                                      // A plain node between scene and layout.
                                      RefPtr<Layout> keep(p);
                                      // The scene is fetched before the removal, since the layout
                                      // has no parent afterwards.
                                      Node* scene = p->getParent();
                                      // Removal without cleanup leaves the listeners of the layout
                                      // and the target in place, so the hidden node above them is
                                      // what has to block the touch.
                                      p->removeFromParentAndCleanup(false);
                                      auto holder = Node::create();
                                      scene->addChild(holder);
                                      holder->addChild(p);
                                      holder->setVisible(false);
                                  }},
                      BlockedCase{"outside_clipping_parent",
                                  [](Widget* t, Layout* p) {
                                      // The tap at world x 200 lies on the widened target but past
                                      // the clip, which runs from 50 to 150. The hit test must
                                      // therefore consult the clipping parent as well as the
                                      // widget's own rectangle.
                                      p->setClippingEnabled(true);
                                      t->setPosition(Vec2(100, 150));  // world x -50 to 350
                                      t->setContentSize(Size(400, 100));
                                      p->setContentSize(Size(100, 300));  // clip ends at world x 150
                                  }},
                      BlockedCase{"touch_disabled", [](Widget* t, Layout*) { t->setTouchEnabled(false); }}),
    [](const ::testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, WidgetInsideAClippingParentIsHitWhereTheClipShowsIt) {
    auto parent = Layout::create();
    parent->setContentSize(Size(100, 300));
    parent->setPosition(Vec2(50, 50));
    parent->setClippingEnabled(true);
    scene->addChild(parent);
    auto target = makeTarget(parent, 100, 150);
    target->setContentSize(Size(400, 100));  // world x from -50 to 350
    Recorder rec;
    rec.attach(target);
    // x 100 lies inside both the clip (50 to 150) and the target, so here the clipping must not
    // get in the way.
    tap(100, 200);
    EXPECT_EQ(rec.clicks(), 1);
    tap(200, 200);  // on the widget but outside the clip
    EXPECT_EQ(rec.clicks(), 1);
}

TEST_F(UiTest, RemovedAndReaddedWidgetTakesTouchesAgain) {
    auto target = makeTarget(scene, 200, 200);
    Recorder rec;
    rec.attach(target);
    RefPtr<Widget> keep = target;
    target->removeFromParent();  // cleanup drops its listener
    scene->addChild(target);
    // A click here needs two things: the touch listener registered anew on entering the scene, and
    // the recorder's callbacks still on the widget, as they were attached before the removal and
    // not again.
    tap(200, 200);
    EXPECT_EQ(rec.clicks(), 1);
}

TEST_F(UiTest, ClaimedTouchesArePassedToTheParentWidget) {
    struct Spy : Layout {
        std::string seen;
        void interceptTouchEvent(TouchEventType t, Widget* sender, Touch* touch) override {
            // Indexed by the numeric event type, so the order must follow the enum: began, moved,
            // ended, cancelled.
            static const char* names[] = {"B", "M", "E", "C"};
            seen += names[static_cast<int>(t)];
            // Calling the base keeps the event travelling further up; an override that left it out
            // would end the chain here.
            Layout::interceptTouchEvent(t, sender, touch);
        }
    };
    auto spy = RefPtr<Spy>::adopt(new Spy());
    spy->init();
    spy->setContentSize(Size(640, 1136));
    scene->addChild(spy);
    auto target = makeTarget(spy, 200, 200);
    down(200, 200);
    move(205, 200);
    up(205, 200);
    // The spy never enables touch itself, so what it sees comes from the target passing on the
    // touch it claimed.
    EXPECT_EQ(spy->seen, "BME");
    target->setPropagateTouchEvents(false);
    tap(200, 200);
    // The string is not cleared between the taps. With propagation off the second tap adds
    // nothing, so the three old letters remain.
    EXPECT_EQ(spy->seen, "BME");
}

TEST_F(UiTest, TouchEnabledLayoutSwallowsTouchesInsideItsRectangleOnly) {
    auto below = makeTarget(scene, 320, 568);
    below->setContentSize(Size(640, 1136));
    Recorder recBelow;
    recBelow.attach(below);
    auto cover = Layout::create();
    cover->setContentSize(Size(200, 200));
    cover->setPosition(Vec2(0, 0));
    cover->setTouchEnabled(true);
    // Added after the catcher, the cover lies above it and is asked first.
    scene->addChild(cover);
    tap(100, 100);
    EXPECT_EQ(recBelow.clicks(), 0);
    tap(300, 300);
    EXPECT_EQ(recBelow.clicks(), 1);
    // A hidden layout must stop swallowing even though its touch flag is still on, so the point it
    // blocked before now reaches the catcher.
    cover->setVisible(false);
    tap(100, 100);
    EXPECT_EQ(recBelow.clicks(), 2);
}

TEST_F(UiTest, LayoutOpacityCascadesToItsChildrenWhenAsked) {
    auto layout = Layout::create();
    auto child = Node::create();
    layout->addChild(child);
    scene->addChild(layout);
    layout->setOpacity(100);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    layout->setCascadeOpacityEnabled(true);
    // Switching the cascade on applies the parent's current opacity at once, with no need to set
    // it again or step a frame.
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B(0, 0, 0));
    layout->setBackGroundColorOpacity(100);
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 100);
}

TEST_F(UiTest, ClickCallbackMayRemoveTheWidgetSafely) {
    auto target = makeTarget(scene, 200, 200);
    int clicks = 0;
    target->addClickEventListener([&](Ref* sender) {
        ++clicks;
        // The test has dropped its own reference, so this gives up the one the scene held while
        // the click is still being handled. The touch handling may not rely on the scene to keep
        // the widget alive.
        static_cast<Node*>(sender)->removeFromParent();
    });
    Widget* raw = target.get();
    target.reset();  // the scene holds the only reference now
    (void)raw;
    tap(200, 200);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
