// The single-instance popup base: its show and hide animations frame by
// frame, the states its listeners hear, reset, the backdrop and the touch
// block, the move onto another parent and the corner close button.
#include "ui/BasePopup.h"

#include "popup_fixture.h"
#include "services/Util.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

// A popup with one button in its middle that counts the backdrop's touches
// and its own sounds.
class TestPopup : public BasePopup {
public:
    static RefPtr<TestPopup> create() { return makeRef<TestPopup>(); }
    bool init() override {
        if (!BasePopup::init()) return false;
        button =
            Util::createButton("btn_empty_v3.png", "", "", visibleOrigin + Vec2(visibleSize.width / 2, 600));
        button->addClickEventListener([this](Ref*) { ++buttonClicks; });
        addChild(button, 1);
        return true;
    }
    void callback4Click2DarkLayer() override { ++backdropTouches; }
    void playSoundOpenPopup() override { ++openSounds; }
    void playSoundClosePopup() override { ++closeSounds; }

    RefPtr<ButtonOpacity> button;
    int backdropTouches = 0, openSounds = 0, closeSounds = 0, buttonClicks = 0;
};

// The states heard by one listener, in order ("0" shown, "1" hidden).
struct Heard {
    std::string states;
    BasePopup* from = nullptr;
    BasePopup::StateListener listener() {
        return [this](BasePopup* p, PopupStateType s) {
            from = p;
            states += std::to_string(static_cast<int>(s));
        };
    }
};

class BasePopupTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        if (IsSkipped()) return;
        popup = TestPopup::create();
        ASSERT_TRUE(popup);
        scene->addChild(popup, 5);
    }
    RefPtr<TestPopup> popup;
};

}  // namespace

TEST_F(BasePopupTest, IsMadeHiddenWithTheVisibleAreaCopied) {
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getParent(), scene.get());
    EXPECT_FALSE(popup->getDarkLayer());
    EXPECT_FALSE(popup->getTouchBlockLayer());
    EXPECT_FALSE(popup->isInShowAnimation());
}

TEST_F(BasePopupTest, FirstShowFadesInFromScaleSixTenthsAndReportsShownOnTheLastFrameOfTheScale) {
    Heard heard;
    popup->addPopupEventListener(heard.listener());
    popup->show();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->isInShowAnimation());
    EXPECT_EQ(popup->openSounds, 1);
    EXPECT_FLOAT_EQ(popup->getScale(), 0.6f);
    EXPECT_EQ(popup->getOpacity(), 0);
    // The backdrop: black at 150, under the content, covering any scale.
    LayerColor* dark = popup->getDarkLayer();
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->getParent(), popup.get());
    EXPECT_EQ(dark->getLocalZOrder(), -1);
    EXPECT_EQ(dark->getOpacity(), 150);
    EXPECT_EQ(dark->getColor(), Color3B(0, 0, 0));
    EXPECT_FLOAT_EQ(dark->getScale(), 100);
    EXPECT_TRUE(popup->isCascadeOpacityEnabled());

    frames(11);
    EXPECT_LT(popup->getOpacity(), 255);
    frames(1);  // 0.2 s
    EXPECT_EQ(popup->getOpacity(), 255);
    float largest = 0;
    for (int i = 12; i < 23; ++i) {
        frames(1);
        largest = std::max(largest, popup->getScale());
    }
    // Back-out easing overshoots, then settles.
    EXPECT_GT(largest, 1.0f);
    EXPECT_TRUE(popup->isInShowAnimation());
    EXPECT_EQ(heard.states, "");
    frames(1);  // 0.4 s
    EXPECT_FALSE(popup->isInShowAnimation());
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);
    EXPECT_EQ(heard.states, "0");
    EXPECT_EQ(heard.from, popup.get());
    EXPECT_EQ(popup->getNumberOfRunningActions(), 0u);
}

TEST_F(BasePopupTest, HideBlocksTouchesRunsUnderItsTagAndResetsOnTheLastFrame) {
    Heard heard;
    popup->addPopupEventListener(heard.listener());
    popup->show();
    LayerColor* dark = popup->getDarkLayer();
    frames(24);
    popup->hide();
    EXPECT_EQ(popup->closeSounds, 1);
    ASSERT_TRUE(popup->getActionByTag(BasePopup::kHideSequenceTag));
    LayerColor* block = popup->getTouchBlockLayer();
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(block->getLocalZOrder(), 200);
    EXPECT_EQ(block->getOpacity(), 0);
    EXPECT_FLOAT_EQ(block->getScale(), 100);
    frames(12);
    EXPECT_EQ(popup->getOpacity(), 0);
    frames(11);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(heard.states, "0");
    frames(1);  // 0.4 s: the hidden step
    EXPECT_EQ(heard.states, "01");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(block->isVisible());
    EXPECT_FLOAT_EQ(popup->getScale(), 0.4f);
    EXPECT_EQ(popup->getStateListenerCount(), 0u);
    EXPECT_EQ(popup->getNumberOfRunningActions(), 0u);

    // The next show starts from the end of the hide, not from 0.6 again,
    // and the dropped listener hears nothing more.
    popup->show();
    EXPECT_FLOAT_EQ(popup->getScale(), 0.4f);
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_EQ(popup->getDarkLayer(), dark);
    EXPECT_EQ(popup->getChildrenCount(), 3u);  // button, backdrop, touch block
    frames(24);
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);
    EXPECT_EQ(heard.states, "01");
}

TEST_F(BasePopupTest, ShowAndHideOutOfTurnChangeNothing) {
    struct Case {
        const char* what;
        int framesShown;   // -1: never shown
        int framesHidden;  // -1: not hiding
        bool callShow;     // else hide
    } cases[] = {
        {"show while shown", 30, -1, true},
        {"show during the show animation", 5, -1, true},
        {"show during the hide animation", 30, 5, true},
        {"hide while hidden", -1, -1, false},
        {"second hide during the hide animation", 30, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = TestPopup::create();
        scene->addChild(p);
        if (c.framesShown >= 0) {
            p->show();
            frames(c.framesShown);
        }
        if (c.framesHidden >= 0) {
            p->hide();
            frames(c.framesHidden);
        }
        size_t actions = p->getNumberOfRunningActions();
        bool visible = p->isVisible();
        float scale = p->getScale();
        int opens = p->openSounds, closes = p->closeSounds;
        if (c.callShow)
            p->show();
        else
            p->hide();
        EXPECT_EQ(p->getNumberOfRunningActions(), actions);
        EXPECT_EQ(p->isVisible(), visible);
        EXPECT_FLOAT_EQ(p->getScale(), scale);
        EXPECT_EQ(p->openSounds, opens);
        EXPECT_EQ(p->closeSounds, closes);
        p->removeFromParent();
    }
}

TEST_F(BasePopupTest, HideDuringTheShowReportsShownThenHiddenAndEndsHidden) {
    Heard heard;
    popup->addPopupEventListener(heard.listener());
    popup->show();
    frames(10);
    popup->hide();
    frames(13);  // the show's scale ends 24 frames after the show
    EXPECT_EQ(heard.states, "");
    frames(1);
    EXPECT_EQ(heard.states, "0");
    EXPECT_TRUE(popup->isVisible());
    frames(9);  // the hide's scale ends 24 frames after the hide
    EXPECT_EQ(heard.states, "0");
    frames(1);
    EXPECT_EQ(heard.states, "01");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->isInShowAnimation());
}

TEST_F(BasePopupTest, ResetStopsEverythingButKeepsTheScale) {
    Heard heard;
    popup->addPopupEventListener(heard.listener());
    popup->addPopupEventListener(nullptr);  // an empty function object is not kept
    EXPECT_EQ(popup->getStateListenerCount(), 1u);
    popup->show();
    frames(6);
    float scale = popup->getScale();
    popup->reset();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->isInShowAnimation());
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_FLOAT_EQ(popup->getScale(), scale);
    EXPECT_EQ(popup->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(popup->getStateListenerCount(), 0u);
    frames(30);
    EXPECT_EQ(heard.states, "");

    // A function scheduled on the popup keeps running through a hide.
    int ticks = 0;
    popup->schedule([&ticks](float) { ++ticks; }, "popup_tick");
    popup->show();
    frames(24);
    popup->hide();
    frames(30);
    EXPECT_TRUE(popup->isScheduled("popup_tick"));
    EXPECT_EQ(ticks, 54);
}

TEST_F(BasePopupTest, BackdropSwallowsTouchesWhileVisibleButtonsComeFirstAndTheHideBlocksAll) {
    BelowRecorder below(scene);
    const Vec2 empty(100, 200), onButton = centreOf(popup->button);

    // Hidden (never shown): touches reach the screen below.
    tap(empty);
    EXPECT_EQ(below.began, 1);

    popup->show();
    frames(24);
    tap(empty);
    EXPECT_EQ(below.began, 1);
    EXPECT_EQ(popup->backdropTouches, 1);
    tap(onButton);
    EXPECT_EQ(popup->buttonClicks, 1);
    EXPECT_EQ(popup->backdropTouches, 1);

    // While it closes, not even its own button takes a touch.
    popup->hide();
    frames(2);
    tap(onButton);
    tap(empty);
    EXPECT_EQ(popup->buttonClicks, 1);
    EXPECT_EQ(popup->backdropTouches, 1);
    EXPECT_EQ(below.began, 1);

    frames(24);
    tap(empty);
    EXPECT_EQ(below.began, 2);
    EXPECT_EQ(popup->backdropTouches, 1);
}

TEST_F(BasePopupTest, ShowOnAParentMovesThePopupThere) {
    auto other = Node::create();
    scene->addChild(other);

    popup->show(nullptr, 3, true);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getParent(), scene.get());

    // The same parent: only shown, the z-order stays.
    popup->show(scene, 9, true);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getLocalZOrder(), 5);
    frames(24);
    popup->hide();
    frames(24);

    BasePopup* raw = popup.get();
    popup = nullptr;  // the parent holds the only other reference
    raw->show(other, 7, true);
    EXPECT_EQ(raw->getParent(), other.get());
    EXPECT_EQ(raw->getLocalZOrder(), 7);
    EXPECT_TRUE(raw->isVisible());
    // It runs on its new parent: the show animation completes there.
    frames(24);
    EXPECT_FALSE(raw->isInShowAnimation());
}

TEST_F(BasePopupTest, BackgroundGetsACornerCloseButtonThatHides) {
    std::string normal = solidPNG("close_n.png", 40, 30, Color4B(255, 0, 0, 255));
    std::string pressed = solidPNG("close_p.png", 40, 30, Color4B(0, 255, 0, 255));
    auto bg = Sprite::create(solidPNG("panel.png", 300, 200, Color4B(255, 255, 255, 255)));
    ASSERT_TRUE(bg);
    // Without a picture or a close image nothing is added.
    EXPECT_EQ(popup->createBgPopup(nullptr, normal, pressed), nullptr);
    EXPECT_EQ(popup->createBgPopup(bg, "", pressed), bg.get());
    EXPECT_EQ(bg->getChildrenCount(), 0u);

    EXPECT_EQ(popup->createBgPopup(bg, normal, pressed), bg.get());
    auto* close = dynamic_cast<ui::Button*>(bg->getChildByTag(BasePopup::kCloseButtonTag));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->getPosition(), Vec2(300 - 20, 200 - 15));
    EXPECT_EQ(close->getPressedFile(), pressed);

    bg->setPosition(320, 300);  // clear of the popup's own button
    popup->addChild(bg);
    popup->show();
    frames(24);
    size_t sounds = AudioEngine::recordedPlays().size();
    tap(centreOf(close));
    EXPECT_TRUE(popup->getActionByTag(BasePopup::kHideSequenceTag));
    EXPECT_EQ(popup->closeSounds, 1);
    // No click sound of its own.
    EXPECT_EQ(AudioEngine::recordedPlays().size(), sounds);
}

TEST_F(BasePopupTest, AMoveThatCleansUpKeepsTheBackdropAndTheTouchBlockSwallowing) {
    popup->show();
    frames(24);
    popup->hide();
    frames(24);
    // The queue moves popups this way: the old parent cleans them up.
    auto other = Layer::create();
    scene->addChild(other, 6);
    BelowRecorder below(scene);
    popup->show(other, 1, true);
    frames(24);
    tap(Vec2(100, 200));
    EXPECT_EQ(below.began, 0);
    EXPECT_EQ(popup->backdropTouches, 1);
    popup->hide();
    frames(2);
    tap(centreOf(popup->button));
    EXPECT_EQ(popup->buttonClicks, 0);
    EXPECT_EQ(below.began, 0);
}
