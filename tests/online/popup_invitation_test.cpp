// The invitation banner: its queue, the slide in, 3 s on screen and out,
// accept (queue emptied, the accepted id and name kept, "acceptinvitation"
// posted) and decline (the next one), a scene change while a banner shows,
// long names, wide windows; screenshots over the shared background.
#include "online/PopupInvitation.h"

#include <filesystem>

#include "engine/core/notification_center.h"
#include "services/Util.h"
#include "support/host_events.h"
#include "ui/BaseScene.h"
#include "ui_kit/popup_fixture.h"

using namespace ui_kit_test;

namespace {

// The banner is a single shared instance that outlives scenes, so each test destroys it before and
// after to start with an empty queue. The fixture finds the label and buttons anew on each call,
// because the banner fills its node for each invitation and empties it afterwards.
class PopupInvitationTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        if (IsSkipped()) return;
        PopupInvitation::destroyInstanceForTests();
        banner = PopupInvitation::getInstance();
        ASSERT_NE(banner, nullptr);
        // The observer captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed. The post is expected to carry no object; listeners read the accepted
        // invitation from the banner.
        eng::NotificationCenter::getInstance()->addObserver(
            this,
            [this](eng::Ref* o) {
                EXPECT_EQ(o, nullptr);
                ++accepted;
            },
            PopupInvitation::kNotificationAccept);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            eng::NotificationCenter::getInstance()->removeAllObservers(this);
            PopupInvitation::destroyInstanceForTests();
        }
        PopupTest::TearDown();
    }

    eng::Node* node() const { return banner->getNotifyNode(); }
    eng::Label* label() const {
        for (eng::Node* c : node()->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c)) return l;
        return nullptr;
    }
    // Returned in child order, which the tests rely on: 0 accepts and 1 declines.
    std::vector<eng::ui::Widget*> buttons() const {
        std::vector<eng::ui::Widget*> out;
        for (eng::Node* c : node()->getChildren())
            if (auto* w = dynamic_cast<eng::ui::Widget*>(c)) out.push_back(w);
        return out;
    }
    // Being hidden is not enough: the label and buttons of the last invitation must be gone too.
    bool atRest() const { return !node()->isVisible() && node()->getChildrenCount() == 0; }
    std::string shownName() const {
        eng::Label* l = label();
        return l ? l->getString() : std::string();
    }
    // Replaces the two characters of the placeholder with the name. A translation without %s makes
    // replace throw out_of_range, since find then returns npos.
    static std::string textFor(const std::string& name) {
        std::string t = text("popupinvitation_title");
        return t.replace(t.find("%s"), 2, name);
    }
    // A failed assertion here leaves this helper alone, and the calling test runs on.
    void press(size_t which) {
        auto b = buttons();
        ASSERT_GT(b.size(), which);
        tap(centreOf(b[which]));
    }

    PopupInvitation* banner = nullptr;
    int accepted = 0;
};

}  // namespace

TEST_F(PopupInvitationTest, InvitationsShowOneAtATimeSlidingInForThreeSeconds) {
    test_support::LogCapture log;
    banner->addToLayer(scene.get(), 100);
    EXPECT_EQ(banner->getParent(), scene.get());
    EXPECT_EQ(banner->getLocalZOrder(), 100);
    EXPECT_TRUE(atRest());
    // The place of rest is centred and 100 points above the top edge, out of sight.
    EXPECT_EQ(node()->getPosition(), eng::Vec2(320, 1136 + 100));

    banner->pushInvitation({"inv-1", "Alice"});
    // The number logged is the length of the queue, counting the invitation just pushed.
    EXPECT_TRUE(log.has("push Invitation 1"));
    EXPECT_TRUE(log.has("show invitation 1"));
    ASSERT_TRUE(node()->isVisible());
    // The background, the text and the two buttons.
    ASSERT_EQ(node()->getChildrenCount(), 4u);
    EXPECT_EQ(shownName(), textFor("Alice"));
    auto background = Util::createSprite("box_notify.png");
    ASSERT_TRUE(background);
    const float bw = background->getContentSize().width;
    // Positions are relative to the banner's centre, so the text begins 25 points in from the left
    // edge. The buttons below are measured from the right edge, at 170 and 70 points.
    EXPECT_EQ(label()->getPosition(), eng::Vec2(25 - bw / 2, 0));
    EXPECT_EQ(label()->getAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_EQ(label()->getHorizontalAlignment(), eng::TextHAlignment::LEFT);
    EXPECT_FLOAT_EQ(label()->getMaxLineWidth(), 340);
    ASSERT_EQ(buttons().size(), 2u);
    EXPECT_EQ(buttons()[0]->getPosition(), eng::Vec2(bw / 2 - 170, 0));
    EXPECT_EQ(buttons()[1]->getPosition(), eng::Vec2(bw / 2 - 70, 0));

    frames(12);
    banner->pushInvitation({"inv-2", "Bob"});
    EXPECT_TRUE(log.has("push Invitation 2"));
    EXPECT_EQ(shownName(), textFor("Alice"));
    frames(18);
    // Slid in by 0.5 s, 70 points below the top edge.
    EXPECT_EQ(node()->getPosition(), eng::Vec2(320, 1136 - 70));
    // At 60 frames a second the slide in takes 30 frames, the stay 180 and the slide out 30. This
    // ends at frame 210, the last moment at full rest on screen; 29 more reach 239 and the next
    // one completes the 240.
    frames(180);
    EXPECT_EQ(node()->getPosition(), eng::Vec2(320, 1136 - 70));
    EXPECT_EQ(shownName(), textFor("Alice"));
    frames(29);
    EXPECT_EQ(shownName(), textFor("Alice"));
    // 4 s after it began the first banner is done and the second begins.
    frames(1);
    EXPECT_EQ(shownName(), textFor("Bob"));
    // The invitation on screen stays in the queue until it is done, so Bob still counts while he
    // is shown.
    EXPECT_EQ(banner->getInvitations().size(), 1u);
    frames(240);
    EXPECT_TRUE(atRest());
    EXPECT_TRUE(banner->getInvitations().empty());
    EXPECT_EQ(accepted, 0);
    EXPECT_FALSE(banner->checkHasInvitation());
}

TEST_F(PopupInvitationTest, AcceptingKeepsTheInvitationEmptiesTheQueueAndPostsOnce) {
    banner->addToLayer(scene.get(), 100);
    banner->pushInvitation({"inv-1", "Alice"});
    banner->pushInvitation({"inv-2", "Bob"});
    banner->pushInvitation({"inv-3", "Carol"});
    // 40 frames are more than the 30 of the slide in, so the buttons stand still when pressed.
    frames(40);
    press(0);
    EXPECT_EQ(clickSounds(), 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(banner->currentId, "inv-1");
    EXPECT_EQ(banner->currentName, "Alice");
    EXPECT_TRUE(banner->checkHasInvitation());
    // Accepting one invitation drops those still waiting, so Bob and Carol are never shown.
    EXPECT_TRUE(banner->getInvitations().empty());
    EXPECT_TRUE(atRest());
    // A late second press of the same banner does nothing but click.
    banner->onAccept();
    EXPECT_EQ(accepted, 1);
    // Longer than a whole 240-frame showing, so a slide or timer left over from the accepted
    // banner would have had time to act.
    frames(300);
    EXPECT_TRUE(atRest());

    test_support::LogCapture log;
    banner->clearCurrentInvitation();
    EXPECT_TRUE(log.has("cpp PopupInvitation clearCurrentInvitation"));
    EXPECT_FALSE(banner->checkHasInvitation());
}

TEST_F(PopupInvitationTest, DecliningShowsTheNextOneAtOnceAndForgetsTheCurrent) {
    banner->addToLayer(scene.get(), 100);
    // An invitation accepted earlier, set by hand to show that declining a new one clears it.
    banner->currentId = "old";
    banner->currentName = "Old";
    // The same invitation twice is shown twice.
    banner->pushInvitation({"inv-1", "Alice"});
    banner->pushInvitation({"inv-1", "Alice"});
    banner->pushInvitation({"inv-2", "Bob"});
    frames(40);
    press(1);
    EXPECT_EQ(clickSounds(), 1);
    EXPECT_FALSE(banner->checkHasInvitation());
    EXPECT_EQ(shownName(), textFor("Alice"));
    // Both banners read the same, so the count shows that the first was removed: the second Alice
    // and Bob remain.
    EXPECT_EQ(banner->getInvitations().size(), 2u);
    frames(40);
    press(1);
    EXPECT_EQ(shownName(), textFor("Bob"));
    frames(40);
    press(1);
    EXPECT_TRUE(atRest());
    EXPECT_TRUE(banner->getInvitations().empty());
    // A press after the banner has gone does nothing.
    banner->onDecline();
    EXPECT_TRUE(atRest());
    EXPECT_EQ(accepted, 0);
}

TEST_F(PopupInvitationTest, TheBannerMovesWithTheScenesAndWaitsForOne) {
    // Pushed while no scene carries it: it waits.
    banner->pushInvitation({"inv-1", "Alice"});
    EXPECT_TRUE(atRest());
    banner->addToLayer(scene.get(), 100);
    EXPECT_EQ(shownName(), textFor("Alice"));
    // 150 of the 240 frames have passed, so 90 would be left if the time were not restarted.
    frames(150);

    // A scene change while it shows: the same invitation slides in again
    // on the new scene for its full time.
    auto next = eng::Scene::create();
    // The banner leaves its old parent by itself; the caller doesn't remove it first.
    banner->addToLayer(next.get(), 100);
    EXPECT_EQ(banner->getParent(), next.get());
    for (eng::Node* c : scene->getChildren()) EXPECT_NE(c, static_cast<eng::Node*>(banner));
    EXPECT_EQ(shownName(), textFor("Alice"));
    EXPECT_EQ(node()->getPosition(), PopupInvitation::restPlace());
    eng::Director::getInstance()->replaceScene(next);
    // 231 frames on the new scene. Together with the 150 before that is well past 240, so Alice
    // can still be up only because her time began again. The next 40 bring it to 271 and end it.
    frames(31 + 200);
    EXPECT_EQ(shownName(), textFor("Alice"));
    frames(40);
    EXPECT_TRUE(atRest());

    banner->hide(next.get());
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->getParent(), nullptr);
}

TEST_F(PopupInvitationTest, ALongNameWrapsAndAWideWindowKeepsTheBannerCentred) {
    banner->addToLayer(scene.get(), 100);
    banner->pushInvitation({"inv-1", "Maximilian Alexander von Longname-Smith"});
    float oneLine = 0;
    {
        // Measures one line in the same font to compare with. A label more than 1.5 times as high
        // must have wrapped onto a second line.
        auto probe = Util::createLabel(
            eng::Vec2(), MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(), "Alice", 30);
        oneLine = probe->getContentSize().height;
    }
    EXPECT_GT(label()->getContentSize().height, 1.5f * oneLine);
    EXPECT_LE(label()->getContentSize().width, 340.5f);
    // However many lines, the text stays inside the banner.
    auto background = Util::createSprite("box_notify.png");
    ASSERT_TRUE(background);
    // The content size ignores scaling, so it is multiplied by the scale to get the height as
    // drawn.
    EXPECT_LE(label()->getContentSize().height * label()->getScaleY(), background->getContentSize().height);
    banner->onDecline();

    // With the height fixed at 1136, the visible width follows the window's shape: 1280 by 1136
    // gives 1280 points, and the banner's centre belongs at 640 instead of 320.
    eng::Director::getInstance()->setFrameSize(1280, 1136);
    eng::Director::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT);
    const VisibleArea area = VisibleArea::current();
    ASSERT_GT(area.size.width, 640);
    banner->pushInvitation({"inv-2", "Bob"});
    frames(31);
    EXPECT_EQ(node()->getPosition(), area.origin + eng::Vec2(area.size.width / 2, area.size.height - 70));
    // The director is shared by all tests, and others expect the 640 by 1136 window, so the size
    // is put back.
    eng::Director::getInstance()->setFrameSize(640, 1136);
    eng::Director::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT);
}

TEST_F(PopupInvitationTest, ScreenshotsOfTheBannerOverTheSharedBackground) {
    struct Shot {
        const char* code;
        const char* name;
        const char* file;
    };
    for (Shot shot : {Shot{"en", "Alexandra", "en"}, Shot{"ru", "Alexandra", "ru"},
                      Shot{"en", "Alexandra Konstantinopolskaya-Montgomery", "en_long"},
                      Shot{"ru", "Alexandra Konstantinopolskaya-Montgomery", "ru_long"}}) {
        const char* code = shot.code;
        SCOPED_TRACE(shot.file);
        // The language has to be loaded before the scene and the banner build their texts.
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", code);
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        auto background = BaseScene::create();
        ASSERT_TRUE(background);
        background->initBG(true, true, true);
        eng::Director::getInstance()->replaceScene(background);
        frames(35);
        banner->addToLayer(background.get(), 100);
        banner->pushInvitation({"inv-1", shot.name});
        frames(35);
        draw();
        EXPECT_TRUE(renderer->saveToPNG(pngDir() + "popup_invitation_" + shot.file + ".png"));
        // The next shot reuses the same banner, and a leftover invitation would be shown ahead of
        // the new one.
        banner->clearInvitations();
    }
    // Clears the stored code so that the Russian of the last shot doesn't stay in the settings.
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "");
}
