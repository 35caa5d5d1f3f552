// Quick chat: the panel's places and its four states, what a chosen message
// sends and shows, the peer's bubbles replacing one another, the emotion
// lines, and indexes or values with no text showing nothing.
#include <climits>

#include "online/LayerMessage.h"
#include "screens_fixture.h"

namespace {

using namespace online_test;

// Puts a LayerMessage on the stage at order 3 and gives the tests ways to find its buttons. The
// chat button is the first child of the layer, while the message buttons sit one level deeper,
// inside the items of the selection panel.
class ChatTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it touches the stage.
        if (IsSkipped()) return;
        chat = LayerMessage::create();
        ASSERT_TRUE(chat);
        stage->addChild(chat, 3);
    }
    eng::Node* chatButton() const { return chat->getChildren().front(); }
    // Finds a message button by its tag, which equals the message index. It answers null when no
    // item holds that tag, so callers that go on to use the button should check it first.
    eng::Node* messageButton(int index) const {
        for (eng::Node* item : chat->getSelectionPanel()->getChildren())
            if (eng::Node* b = item->getChildByTag(index)) return b;
        return nullptr;
    }
    std::string message(int i) const { return LayerMessage::getMessages().at(static_cast<size_t>(i)); }
    eng::RefPtr<LayerMessage> chat;
};

TEST_F(ChatTest, TheSixMessagesSitInTwoRowsOfThreeAboveTheTray) {
    ASSERT_EQ(LayerMessage::getMessages().size(), 6u);
    // Columns lie 176 apart and rows 50 apart, so index 4 is second row, middle: (364, 255). An
    // item's position is relative to the panel, which is why the panel's own position is added
    // before comparing.
    const eng::Vec2 expected[] = {{188, 305}, {364, 305}, {540, 305}, {188, 255}, {364, 255}, {540, 255}};
    for (int i = 0; i < 6; ++i) {
        eng::Node* button = messageButton(i);
        ASSERT_TRUE(button) << i;
        eng::Node* item = button->getParent();
        EXPECT_EQ(item->getPosition() + chat->getSelectionPanel()->getPosition(), expected[i]) << i;
        // A negative order draws the button behind its parent item and the item's label, so the
        // text stays readable on top.
        EXPECT_EQ(button->getLocalZOrder(), -1);
        bool labelled = false;
        for (eng::Node* n : item->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(n)) labelled = label->getString() == message(i);
        EXPECT_TRUE(labelled) << i;
    }
    EXPECT_EQ(chatButton()->getPosition(), eng::Vec2(50, 280));
    EXPECT_FALSE(chat->getSelectionPanel()->isVisible());
}

TEST_F(ChatTest, ThePanelOpensAndClosesOnlyFromRestAndSendsNothingWhileMoving) {
    tapNode(chatButton());
    EXPECT_TRUE(chat->isBusy());
    EXPECT_TRUE(chat->getSelectionPanel()->isVisible());
    // Pressed again within the half second: ignored.
    frames(10);
    tapNode(chatButton());
    // A message button while the panel is still opening sends nothing.
    tapNode(messageButton(2));
    EXPECT_TRUE(host.callsOf("MultiSendMessage").empty());
    // With the 10 frames above this makes 40, past the 30 frames that half a second takes. The
    // panel ends up open, so the second tap neither reversed nor restarted the movement.
    frames(30);
    EXPECT_TRUE(chat->isPanelShown());
    EXPECT_FALSE(chat->isBusy());
    // Open: the chat button closes it, a tap anywhere else too.
    tapNode(chatButton());
    EXPECT_TRUE(chat->isBusy());
    // One frame more than the 30 of the half second, so the movement has ended when the state is
    // read.
    frames(31);
    EXPECT_FALSE(chat->isPanelShown());
    EXPECT_FALSE(chat->getSelectionPanel()->isVisible());
    tapNode(chatButton());
    frames(31);
    ASSERT_TRUE(chat->isPanelShown());
    tap(eng::Vec2(320, 700));
    frames(31);
    EXPECT_FALSE(chat->isPanelShown());
}

// The layer below sits at order 2, under the chat at 3, so the chat sees the touch first. If the
// chat claimed it, the counter would stay at 0; instead one tap both reaches the board and closes
// the panel.
TEST_F(ChatTest, ATapElsewhereIsNotClaimedSoTheBoardBelowStillGetsIt) {
    int boardTouches = 0;
    auto below = eng::Layer::create();
    stage->addChild(below, 2);
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        ++boardTouches;
        return true;
    };
    input()->addEventListenerWithSceneGraphPriority(listener, below.get());
    chat->onShowSelectionBtnClicked();
    frames(31);
    tap(eng::Vec2(320, 600));
    EXPECT_EQ(boardTouches, 1);
    frames(31);
    EXPECT_FALSE(chat->isPanelShown());
}

TEST_F(ChatTest, ChoosingAMessageSendsItsIndexShowsItOnTheLeftAndCloses) {
    chat->onShowSelectionBtnClicked();
    frames(31);
    tapNode(messageButton(4));
    // The braces make a list holding the single value 4, not four zeros, so this also proves that
    // just one index was sent.
    EXPECT_EQ(sentMessageIndexes(), std::vector<int32_t>{4});
    auto sends = host.callsOf("MultiSendMessage");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_TRUE(sends[0].args.at(1).b);
    EXPECT_EQ(PvpManager::getInstance()->myMessageIndex, 4);
    EXPECT_EQ(bubbleText(chat->getLeftBubble()), message(4));
    EXPECT_TRUE(bubbleText(chat->getRightBubble()).empty());
    EXPECT_TRUE(chat->isBusy());
    frames(31);
    EXPECT_FALSE(chat->isPanelShown());
    // The bubble rises under the left avatar, mirrored on the right for the peer.
    auto box = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("box_avatar.png");
    ASSERT_TRUE(box);
    const float a = box->getOriginalSize().width;
    frames(10);
    // The left bubble rests half an avatar box from the left edge and 150 below the top. The right
    // one mirrors this, but is first placed 100 further right and 5 lower, and has reached its
    // resting place 40 frames later.
    EXPECT_EQ(chat->getLeftBubble()->getPosition(), eng::Vec2(a / 2, win().height - 150));
    chat->displayShowMessage(false, 0);
    EXPECT_EQ(chat->getRightBubble()->getPosition(),
              eng::Vec2(win().width - a / 2 + 100, win().height - 155));
    frames(40);
    EXPECT_EQ(chat->getRightBubble()->getPosition(), eng::Vec2(win().width - a / 2, win().height - 150));
}

// The second message comes 60 frames into the first. At 60 + 100 = 160 frames the first bubble's
// two seconds (120 frames) are long over, so a leftover fade from it would already have hidden the
// new bubble.
TEST_F(ChatTest, ALaterPeerMessageReplacesTheShownOneAndLastsItsFullTwoSeconds) {
    chat->displayShowMessage(false, 1);
    frames(60);
    chat->displayShowMessage(false, 2);
    eng::Node* bubble = chat->getRightBubble();
    EXPECT_EQ(bubbleText(bubble), message(2));
    // Two children belong to one shown message. More would mean that the replaced message had been
    // left underneath.
    EXPECT_EQ(bubble->getChildrenCount(), 2u);
    frames(100);  // 1.67 s into the second bubble: still there
    EXPECT_GT(bubble->getDisplayedOpacity(), 100);
    EXPECT_GT(bubble->getScale(), 0.5f);
    frames(20);  // 2 s: faded and shrunk away
    EXPECT_EQ(bubble->getDisplayedOpacity(), 0);
    EXPECT_EQ(bubble->getScale(), 0);
    // The other side was never touched.
    EXPECT_EQ(chat->getLeftBubble()->getChildrenCount(), 0u);
}

TEST_F(ChatTest, EmotionLinesShowOnThePeersSideAndUnknownOnesNothing) {
    const std::pair<int32_t, const char*> lines[] = {
        {BONUS_REPLAY, "message_again"}, {BONUS_HURT, "message_hurt"},   {BONUS_CRY, "message_cry"},
        {BONUS_LAUGH, "message_laugh"},  {BONUS_HAPPY, "message_happy"},
    };
    for (const auto& [bonus, key] : lines) {
        chat->displayBonusMessage(bonus);
        EXPECT_EQ(bubbleText(chat->getRightBubble()), text(key)) << bonus;
    }
    // The last emotion line is still on show, so it is cleared first; otherwise the count of 0
    // below could not tell whether an unknown value had added anything.
    chat->getRightBubble()->removeAllChildren();
    for (int32_t bonus : {9, 15, 0, -1, INT_MAX}) chat->displayBonusMessage(bonus);
    // Quick-message indexes outside the list, as a peer of another build may send.
    for (int32_t index : {6, -1, INT_MIN, INT_MAX}) chat->displayShowMessage(false, index);
    EXPECT_EQ(chat->getRightBubble()->getChildrenCount(), 0u);
    // Showing a message is purely local: neither the emotion lines nor the peer's messages may
    // cause a send, or two devices could echo each other.
    EXPECT_TRUE(host.callsOf("MultiSendMessage").empty());
}

}  // namespace
