// Pins on the visible area: nodes keep their distance to the edges they were
// measured from as the window changes shape, left and right edges being the
// play column's (at most 768 points wide), a sliding node keeps its slide,
// and the screen's own relayout runs once per change of the area.
#include <gtest/gtest.h>

#include "engine/actions/action_interval.h"
#include "engine/core/notification_center.h"
#include "engine/engine.h"
#include "ui/VisibleArea.h"

using eng::Director;
using eng::Vec2;

namespace {

class AreaLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        window(640, 1136);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    static void window(float w, float h) {
        Director::getInstance()->setFrameSize(w, h);
        Director::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXPAND);
    }
    static eng::RefPtr<eng::Node> nodeAt(float x, float y) {
        auto n = eng::Node::create();
        n->setPosition(x, y);
        return n;
    }
};

}  // namespace

TEST_F(AreaLayoutTest, PinnedNodesKeepToTheirEdgesOfTheColumnAndTheArea) {
    AreaLayout layout;
    // Built on the design area: 30 in from the left and 50 under the top,
    // 20 in from the right at the middle's height, 100 over the middle.
    auto topLeft = nodeAt(30, 1086), right = nodeAt(620, 600), middle = nodeAt(320, 668), bottom = nodeAt(320, 40);
    layout.pin(topLeft.get(), AreaLayout::X::LEFT, AreaLayout::Y::TOP);
    layout.pin(right.get(), AreaLayout::X::RIGHT, AreaLayout::Y::CENTRE);
    layout.pin(middle.get(), AreaLayout::X::CENTRE, AreaLayout::Y::CENTRE);
    layout.pin(bottom.get(), AreaLayout::X::CENTRE, AreaLayout::Y::BOTTOM);
    layout.follow();

    struct Case {
        float w, h;
        float columnLeft, areaW, areaH;
    };
    for (const Case& c : {Case{400, 900, 0, 640, 1440}, Case{1920, 1080, (2019.56f - 768) / 2, 2019.56f, 1136},
                          Case{768, 1024, (852 - 768) / 2.f, 852, 1136}, Case{640, 1136, 0, 640, 1136}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        window(c.w, c.h);
        EXPECT_TRUE(topLeft->getPosition().fuzzyEquals(Vec2(c.columnLeft + 30, c.areaH - 50), 0.01f));
        EXPECT_TRUE(right->getPosition().fuzzyEquals(Vec2(c.areaW - c.columnLeft - 20, c.areaH / 2 + 32), 0.01f));
        EXPECT_TRUE(middle->getPosition().fuzzyEquals(Vec2(c.areaW / 2, c.areaH / 2 + 100), 0.01f));
        EXPECT_TRUE(bottom->getPosition().fuzzyEquals(Vec2(c.areaW / 2, 40), 0.01f));
    }
}

TEST_F(AreaLayoutTest, AScreenBuiltOnAWideAreaStandsOnTheColumnAtOnce) {
    window(1920, 1080);
    const float width = VisibleArea::current().size.width;
    AreaLayout layout;
    // Measured from the area's own right edge, as a screen builds.
    auto pause = nodeAt(width - 47, 1018);
    layout.pin(pause.get(), AreaLayout::X::RIGHT, AreaLayout::Y::CENTRE);
    EXPECT_FLOAT_EQ(pause->getPositionX(), width / 2 + 384 - 47);
    EXPECT_FLOAT_EQ(VisibleArea::current().column().size.width, 768);
}

TEST_F(AreaLayoutTest, ASlidingNodeKeepsItsSlideAndTheRelayoutRunsOncePerChange) {
    auto scene = eng::Scene::create();
    Director::getInstance()->runWithScene(scene);
    AreaLayout layout;
    auto banner = nodeAt(320, 1236);  // at rest above the top
    scene->addChild(banner);
    layout.pin(banner.get(), AreaLayout::X::CENTRE, AreaLayout::Y::TOP);
    std::vector<std::pair<float, float>> relayouts;  // new and old heights
    layout.follow([&](const VisibleArea& area, const VisibleArea& before) {
        relayouts.emplace_back(area.size.height, before.size.height);
    });
    banner->runAction(eng::MoveBy::create(1.0f, Vec2(0, -170)));
    Director::getInstance()->stepSeconds(0.5);
    window(400, 900);              // 304 points taller
    window(800, 1800);             // the same area at another scale: nothing to lay out
    Director::getInstance()->stepSeconds(1);
    EXPECT_TRUE(banner->getPosition().fuzzyEquals(Vec2(320, 1440 - 70), 0.01f)) << "shown 70 under the new top";
    EXPECT_EQ(relayouts, (std::vector<std::pair<float, float>>{{1440, 1136}}));

    // A layout that is gone no longer follows.
    const size_t observers = eng::NotificationCenter::getInstance()->observerCount();
    {
        AreaLayout gone;
        gone.follow();
        EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(), observers + 1);
    }
    EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(), observers);
}
