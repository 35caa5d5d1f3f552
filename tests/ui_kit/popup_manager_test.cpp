// The popup queue: queued popups come up one after another, each when the one
// before it has finished its hide; entries of a scene that is gone are
// dropped unless kept; reset and the hand-over at the end of every hide.
#include "ui/PopupManager.h"

#include "popup_fixture.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

class PopupManagerTest : public PopupTest {
protected:
    static PopupManager* queue() { return PopupManager::getInstance(); }
    static RefPtr<BasePopup> makePopup() {
        auto p = makeRef<BasePopup>();
        EXPECT_TRUE(p);
        return p;
    }
    static void closeAndWait(BasePopup* p) {
        p->hide();
        frames(24);
    }
};

}  // namespace

TEST_F(PopupManagerTest, QueuedPopupsComeUpOneAfterAnotherAfterEachHide) {
    auto a = makePopup(), b = makePopup(), c = makePopup();
    auto layer = Node::create();
    scene->addChild(layer);
    queue()->pushBackShowPopup(a, scene, false);
    EXPECT_EQ(a->getParent(), scene.get());
    EXPECT_TRUE(a->isVisible());
    queue()->pushBackShowPopup(b, layer, false);
    queue()->pushBackShowPopup(c, scene, true);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(b->getParent());
    EXPECT_EQ(queue()->getQueueLength(), 3u);
    EXPECT_TRUE(queue()->isPopupInQueue(b));

    frames(24);
    // A popup still showing or closing keeps the others waiting.
    queue()->checkAndShowPopupInQueue();
    EXPECT_FALSE(b->isVisible());
    a->hide();
    frames(23);
    EXPECT_FALSE(b->isVisible());
    frames(1);  // the end of a's hide
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(queue()->isPopupInQueue(a));
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->getParent(), layer.get());
    EXPECT_EQ(b->getLocalZOrder(), 0);
    EXPECT_FALSE(c->isVisible());

    frames(24);
    closeAndWait(b);
    EXPECT_TRUE(c->isVisible());
    frames(24);
    closeAndWait(c);
    EXPECT_EQ(queue()->getQueueLength(), 0u);
}

TEST_F(PopupManagerTest, PopFrontOfAnotherPopupOrOfAnEmptyQueueChangesNothing) {
    auto a = makePopup(), b = makePopup(), stranger = makePopup();
    queue()->popFrontShowPopup(a, false);
    EXPECT_EQ(queue()->getQueueLength(), 0u);
    queue()->pushBackShowPopup(a, scene, false);
    queue()->pushBackShowPopup(b, scene, false);
    queue()->popFrontShowPopup(b, false);
    queue()->popFrontShowPopup(stranger, false);
    EXPECT_EQ(queue()->getQueueLength(), 2u);
    EXPECT_FALSE(b->isVisible());
    // A popup hidden outside the queue tells it too, and nothing happens.
    scene->addChild(stranger);
    stranger->show();
    frames(24);
    closeAndWait(stranger);
    EXPECT_EQ(queue()->getQueueLength(), 2u);
    // Popping the front without the check leaves the next one waiting.
    queue()->popFrontShowPopup(a, true);
    EXPECT_EQ(queue()->getQueueLength(), 1u);
    EXPECT_FALSE(b->isVisible());
    queue()->checkAndShowPopupInQueue();
    EXPECT_TRUE(b->isVisible());
    // A null popup is never queued: it could not leave the queue again.
    queue()->pushBackShowPopup(nullptr, scene, true);
    EXPECT_EQ(queue()->getQueueLength(), 1u);
}

TEST_F(PopupManagerTest, AfterASceneChangeEntriesAreDroppedUnlessKeptWhichComeUpOnTheNewScene) {
    scene->setTag(1);
    auto a = makePopup(), dropped = makePopup(), kept = makePopup();
    queue()->pushBackShowPopup(a, scene, false);
    queue()->pushBackShowPopup(dropped, scene, false);
    queue()->pushBackShowPopup(kept, scene, true);
    frames(24);

    auto next = Scene::create();
    next->setTag(2);
    Director::getInstance()->replaceScene(next);
    frames(31);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), next.get());
    // The old scene no longer runs; a is closed on the new one.
    a->removeFromParentAndCleanup(false);
    next->addChild(a);
    closeAndWait(a);
    EXPECT_FALSE(dropped->isVisible());
    EXPECT_FALSE(queue()->isPopupInQueue(dropped));
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->getParent(), next.get());
    EXPECT_EQ(queue()->getQueueLength(), 1u);
}

TEST_F(PopupManagerTest, ResetDropsEntriesThatDoNotSurviveASceneChange) {
    auto a = makePopup(), b = makePopup(), c = makePopup(), d = makePopup();
    queue()->pushBackShowPopup(a, scene, true);
    queue()->pushBackShowPopup(b, scene, false);
    queue()->pushBackShowPopup(c, scene, true);
    queue()->pushBackShowPopup(d, scene, false);
    queue()->reset();
    EXPECT_EQ(queue()->getQueueLength(), 2u);
    EXPECT_TRUE(queue()->isPopupInQueue(a));
    EXPECT_TRUE(queue()->isPopupInQueue(c));
    frames(24);
    closeAndWait(a);
    EXPECT_TRUE(c->isVisible());
    // Only kept entries: the queue stays as it is and its front is examined.
    queue()->reset();
    EXPECT_EQ(queue()->getQueueLength(), 1u);
    EXPECT_TRUE(c->isVisible());
}

TEST_F(PopupManagerTest, ShowWithQueueHandsThePopupToTheQueue) {
    auto a = makePopup(), b = makePopup();
    a->showWithQueue(scene, false);
    b->showWithQueue(scene, true);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    frames(24);
    closeAndWait(a);
    EXPECT_TRUE(b->isVisible());
}
