// The new-best-score text: its words, style and place over the scene, its
// rise and fade, and its removal.
#include "effects_fixture.h"
#include "gameplay/NewBestEffect.h"

namespace {

using effects_test::EffectsTest;
using eng::Vec2;

using NewBestEffectTest = EffectsTest;

TEST_F(NewBestEffectTest, TheTextGrowsRisesFadesAndGoes) {
    const size_t before = scene->getChildrenCount();
    runNewBestEffect(scene);
    ASSERT_EQ(scene->getChildrenCount(), before + 1);
    eng::Label* label = nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "New Best Score!");
    EXPECT_EQ(label->getLocalZOrder(), 1000);  // above the popups
    EXPECT_EQ(label->getPosition(), Vec2(win().width / 2, win().height - 500));
    EXPECT_EQ(label->getTextColor(), eng::Color4B(255, 255, 255, 255));
    EXPECT_EQ(label->getOutlineColor(), eng::Color4B(70, 174, 255, 255));
    EXPECT_EQ(label->getOutlineSize(), 2);

    frames(24);  // 0.4 s
    EXPECT_NEAR(label->getScale(), 1.2f, 1e-4);
    frames(42);  // 1.1 s
    EXPECT_TRUE(label->getPosition().fuzzyEquals(Vec2(win().width / 2, win().height - 400), 1e-3f));
    frames(30);  // 1.6 s: the fade begins
    EXPECT_EQ(int(label->getOpacity()), 255);
    frames(16);
    EXPECT_LT(int(label->getOpacity()), 128);
    frames(13);
    EXPECT_EQ(scene->getChildrenCount(), before + 1);
    frames(1);  // 2.1 s
    EXPECT_EQ(scene->getChildrenCount(), before);
}

}  // namespace
