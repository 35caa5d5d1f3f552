// The drag component on its own: hit test, moves, drop, cancel, disabling.
#include "board/test_support.h"

namespace {

// Puts a DraggableCom on a node at (200, 300) and logs its callbacks in vectors, which the tests
// compare with the touches they inject. The node is added to the layer last, since the component
// has a touch listener only while its owner is in the scene. The default onDrop accepts the drop
// by returning true, and the avatar test replaces it with one that refuses. Positions follow the
// finger by its difference: a move from (250, 350) to (260, 346) shifts the node by (10, -4).
class DragTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = eng::Node::create();
        node->setContentSize(eng::Size(100, 100));
        node->setPosition(eng::Vec2(200, 300));
        drag = DraggableCom::create();
        node->addComponent(drag);
        drag->onTouched = [this](eng::Node* n, const eng::Vec2& p) {
            EXPECT_EQ(n, node.get());
            touchedAt.push_back(p);
        };
        drag->onDrag = [this](eng::Node*, const eng::Vec2& d) { deltas.push_back(d); };
        drag->onDrop = [this](eng::Node*, const eng::Vec2& p) {
            drops.push_back(p);
            return true;
        };
        drag->onTouchCancelled = [this](eng::Node*, const eng::Vec2& p) { cancels.push_back(p); };
        layer->addChild(node);
    }
    eng::RefPtr<eng::Node> node;
    eng::RefPtr<DraggableCom> drag;
    std::vector<eng::Vec2> touchedAt, deltas, drops, cancels;
};

TEST_F(DragTest, WithoutAHitTestATouchInsideTheBoundingBoxPicksTheNodeUp) {
    input()->touchBegan(1, eng::Vec2(150, 150));
    EXPECT_FALSE(drag->getIsDraging());
    input()->touchBegan(2, eng::Vec2(250, 350));
    EXPECT_TRUE(drag->getIsDraging());
    ASSERT_EQ(touchedAt.size(), 1u);
    EXPECT_EQ(touchedAt[0], eng::Vec2(250, 350));
}

TEST_F(DragTest, MovesFollowTheFingerAndTheDropReportsTheNodesPosition) {
    input()->touchBegan(1, eng::Vec2(250, 350));
    input()->touchMoved(1, eng::Vec2(260, 346));
    EXPECT_EQ(node->getPosition(), eng::Vec2(210, 296));
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_EQ(deltas[0], eng::Vec2(10, -4));
    // The finger lifts at (400, 400), but the drop reports where the last move left the node;
    // lifting does not move it.
    input()->touchEnded(1, eng::Vec2(400, 400));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], eng::Vec2(210, 296));
    EXPECT_FALSE(drag->getIsDraging());
}

TEST_F(DragTest, ASecondFingerOnADraggedNodeIsRefused) {
    input()->touchBegan(1, eng::Vec2(250, 350));
    input()->touchBegan(2, eng::Vec2(251, 351));
    EXPECT_EQ(touchedAt.size(), 1u);
    input()->touchMoved(1, eng::Vec2(255, 350));
    EXPECT_EQ(node->getPosition(), eng::Vec2(205, 300));
    EXPECT_TRUE(drag->getIsDraging());
}

TEST_F(DragTest, StopDraggingReportsACancelAlsoWhenIdle) {
    // Without a drag the cancel still comes, with the node's own position.
    drag->stopDragging();
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0], eng::Vec2(200, 300));
    input()->touchBegan(1, eng::Vec2(250, 350));
    input()->touchCancelled(1, eng::Vec2(250, 350));
    EXPECT_EQ(cancels.size(), 2u);
    EXPECT_FALSE(drag->getIsDraging());
}

TEST_F(DragTest, ADisabledComponentIgnoresTouchesUntilEnabledAgain) {
    drag->setEnabled(false);
    input()->touchBegan(1, eng::Vec2(250, 350));
    input()->touchEnded(1, eng::Vec2(250, 350));
    EXPECT_TRUE(touchedAt.empty());
    drag->setEnabled(true);
    // Enabling alone is enough; the node does not have to enter the scene again.
    input()->touchBegan(2, eng::Vec2(250, 350));
    EXPECT_EQ(touchedAt.size(), 1u);
}

TEST_F(DragTest, AnAvatarMovesInsteadOfTheOwnerAndFliesBackAfterARefusedDrop) {
    auto avatar = eng::Node::create();
    layer->addChild(avatar);
    drag->setAvatar(avatar);
    drag->setAvatarOffset(eng::Vec2(0, 50));
    drag->setAvatarReturnEffect(true);
    // Returning false refuses the drop and starts the flight back.
    drag->onDrop = [this](eng::Node*, const eng::Vec2& p) {
        drops.push_back(p);
        return false;
    };
    input()->touchBegan(1, eng::Vec2(250, 350));
    // Owner position plus offset: (200, 300) + (0, 50). Moving by 20 then gives (220, 350), and
    // the owner stays put.
    EXPECT_EQ(avatar->getPosition(), eng::Vec2(200, 350));
    input()->touchMoved(1, eng::Vec2(270, 350));
    EXPECT_EQ(node->getPosition(), eng::Vec2(200, 300));
    input()->touchEnded(1, eng::Vec2(270, 350));
    EXPECT_EQ(drops.back(), eng::Vec2(220, 350));
    EXPECT_TRUE(avatar->isVisible());
    // The avatar is still visible when the flight starts, then hides at the owner's position
    // without the offset.
    stepSeconds(0.2);
    EXPECT_FALSE(avatar->isVisible());
    EXPECT_TRUE(avatar->getPosition().fuzzyEquals(eng::Vec2(200, 300), 1e-3f));
}

TEST_F(DragTest, TheListenerLivesOnlyWhileTheOwnerIsInTheScene) {
    EXPECT_TRUE(drag->getTouchListener());
    node->removeFromParentAndCleanup(false);
    EXPECT_EQ(drag->getTouchListener(), nullptr);
    layer->addChild(node);
    EXPECT_TRUE(drag->getTouchListener());
    // Removing the component ends the listener too, though the node stays in the scene; the
    // fixture's reference keeps the component readable.
    node->removeComponent(drag);
    EXPECT_EQ(drag->getTouchListener(), nullptr);
}

}  // namespace
