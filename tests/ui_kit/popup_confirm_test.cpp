// The typed confirm popup: the texts and buttons of every type and of an
// unknown one, each button's action run once before the popup closes and
// removes itself, buttons that do nothing once the popup is closing, and the
// peek at the board that result popups allow, also when the system cancels
// the touch.
#include "ui/PopupConfirm.h"

#include "engine/base/log.h"
#include "popup_fixture.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

// Tells which of the popup's two actions a button is expected to run, if one at all.
enum Runs { FIRST, SECOND, NOTHING };

// What is expected of one button. The height is the same for all buttons and stands in the test,
// so just x is kept here.
struct ButtonCase {
    const char* captionKey;
    float x;
    Runs runs;
};

// The expected contents of one popup type. The order of the buttons is the order in which the
// popup lists them, as the tests go by index.
struct TypeCase {
    int type;
    const char* titleKey;  // "" an empty title, null the literal "null"
    const char* descriptionKey;
    std::vector<ButtonCase> buttons;
    bool peek;
};

// Shared by the three result types. As in the other types, two buttons stand at -125 and 125,
// while a single one stands at 0.
const std::vector<ButtonCase> kResultButtons = {{"popupconfirm_result_ok", -125, FIRST},
                                                {"popupconfirm_result_quit", 125, SECOND}};

// Types 1 to 14 have contents. 0 and 15 are the nearest values outside that range and -3 is a
// negative one; they have null keys and no buttons.
const std::vector<TypeCase> kTypes = {
    {1,
     "popupconfirm_exit_title",
     "popupconfirm_exit_description",
     {{"popupconfirm_exit_exit", -125, FIRST}, {"popupconfirm_exit_cancel", 125, SECOND}},
     false},
    {2, "popupconfirm_resultwin_title", "popupconfirm_result_description", kResultButtons, true},
    {3, "popupconfirm_resultlose_title", "popupconfirm_result_description", kResultButtons, true},
    {4, "popupconfirm_resultdraw_title", "popupconfirm_result_description", kResultButtons, true},
    {5,
     "popupconfirm_waiting_title",
     "popupconfirm_waiting_description",
     {{"popupconfirm_waiting_cancel", 0, FIRST}},
     false},
    {6,
     "popupconfirm_replaydismiss_title",
     "popupconfirm_replaydismiss_description",
     {{"popupconfirm_replaydismiss_close", 0, FIRST}},
     false},
    {7,
     "popupconfirm_thisdismiss_title",
     "popupconfirm_thisdismiss_description",
     {{"popupconfirm_thisdismiss_close", 0, FIRST}},
     false},
    {8,
     "popupconfirm_winpeerquit_title",
     "popupconfirm_winpeerquit_description",
     {{"popupconfirm_winpeerquit_close", 0, FIRST}},
     false},
    {9,
     "popupconfirm_losethisquit_title",
     "popupconfirm_losethisquit_description",
     {{"popupconfirm_losethisquit_close", 0, FIRST}},
     false},
    {10,
     "popupconfirm_syncdata_title",
     "popupconfirm_syncdata_description",
     {{"popupconfirm_syncdata_yes", -125, FIRST}, {"popupconfirm_syncdata_no", 125, SECOND}},
     false},
    {11,
     "popupconfirm_packlocked_title",
     "popupconfirm_packlocked_description",
     {{"popupconfirm_packlocked_close", 0, NOTHING}},
     false},
    {12,
     "",
     "popupconfirm_exitgame_description",
     {{"popupconfirm_exitgame_yes", -125, FIRST}, {"popupconfirm_exitgame_no", 125, SECOND}},
     false},
    {13,
     "popuproomdisconnected_title",
     "popuproomdisconnected_description",
     {{"popuproomdisconnected_close", 0, FIRST}},
     false},
    {14,
     "popupinternetdisconnect_title",
     "popupinternetdisconnect_desc",
     {{"popupinternetdisconnect_close", 0, NOTHING}},
     false},
    {0, nullptr, nullptr, {}, false},
    {15, nullptr, nullptr, {}, false},
    {-3, nullptr, nullptr, {}, false},
};

// A confirm popup on the scene whose two actions count their runs.
struct Counted {
    // The actions write into these counters through a pointer to this object, so it has to stay in
    // place for as long as the popup can be tapped.
    int first = 0, second = 0;
    RefPtr<PopupConfirm> popup;
    Counted(Scene* scene, int type) {
        popup = PopupConfirm::create(
            type, [this] { ++first; }, [this] { ++second; });
        // The tag 77 lets a test ask the scene later whether the popup is gone.
        if (popup) scene->addChild(popup, 10, 77);
    }
};

class PopupConfirmTest : public PopupTest {
protected:
    // Reads the place at the moment of the call; once the panel shrinks, the result is no longer
    // where the button was.
    static Vec2 buttonCentre(PopupConfirm* p, size_t i) { return centreOf(p->getButtons().at(i)); }
    static std::string font() { return MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(); }
};

}  // namespace

TEST_F(PopupConfirmTest, EveryTypeShowsItsTextsAndButtonsAndAnUnknownTypeShowsNull) {
    std::vector<std::string> logs;
    // The sink writes to a local list, so it is taken out again at the end of this test before the
    // list goes.
    setLogSink([&logs](LogPriority, const std::string&, const std::string& line) { logs.push_back(line); });
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        // A popup can be made without actions; its contents do not depend on them.
        auto p = PopupConfirm::create(c.type, nullptr, nullptr);
        ASSERT_TRUE(p);
        // Three cases: no key expects the word "null", an empty key expects an empty title, as for
        // type 12, and a real key is looked up.
        std::string title = !c.titleKey ? "null" : *c.titleKey ? text(c.titleKey) : "";
        std::string description = c.descriptionKey ? text(c.descriptionKey) : "null";
        // The later comparisons take both sides from the same texts, so a missing entry could
        // match as empty on both. This check catches that.
        if (c.titleKey && *c.titleKey) {
            EXPECT_FALSE(title.empty()) << c.titleKey;
        }
        if (c.descriptionKey) {
            EXPECT_FALSE(description.empty()) << c.descriptionKey;
        }
        EXPECT_EQ(logs.back(), "cpp PopupConfirm init " + title);
        EXPECT_EQ(p->getTitleForPopupType(c.type), title);
        EXPECT_EQ(p->getDescriptionForPopupType(c.type), description);

        Label* t = p->getTitleLabel();
        EXPECT_EQ(t->getString(), title);
        EXPECT_EQ(t->getParent(), p->getContentNode());
        EXPECT_EQ(t->getTag(), 1);
        EXPECT_EQ(t->getPosition(), Vec2(0, 125));
        EXPECT_FLOAT_EQ(t->getTTFConfig().fontSize, 55);
        EXPECT_TRUE(t->getTTFConfig().bold);
        EXPECT_EQ(t->getTTFConfig().fontFilePath, font());
        EXPECT_EQ(t->getOutlineColor(), Color4B(75, 40, 3, 255));
        EXPECT_EQ(t->getOutlineSize(), 3);
        EXPECT_EQ(t->getHorizontalAlignment(), TextHAlignment::CENTER);
        Label* d = p->getDescriptionLabel();
        EXPECT_EQ(d->getString(), description);
        EXPECT_EQ(d->getTag(), 1);
        EXPECT_EQ(d->getPosition(), Vec2(0, 35));
        EXPECT_FLOAT_EQ(d->getTTFConfig().fontSize, 30);
        EXPECT_FLOAT_EQ(d->getMaxLineWidth(), 400);
        EXPECT_FLOAT_EQ(d->getLineHeight(), 40);
        EXPECT_EQ(d->getOutlineSize(), 3);
        // The text has to be broken into lines that stay within the line width of 400.
        EXPECT_LE(d->getContentSize().width, 400);

        // The panel: the box stretched to 570 x 350 at the panel's centre.
        Node* content = p->getContentNode();
        EXPECT_EQ(content->getContentSize(), Size(570, 350));
        EXPECT_EQ(content->getPosition(), Vec2(320, 568));
        // The box is the first child and the mask the second, so the box lies beneath the mask and
        // the texts.
        auto* box = dynamic_cast<Sprite*>(content->getChildren().at(0));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->getFrameName(), "box_popup.png");
        // The picture keeps its own size and is stretched by its scale, so size times scale has to
        // give the panel's width.
        EXPECT_NEAR(box->getContentSize().width * box->getScaleX(), 570, 1e-3);
        EXPECT_NEAR(box->getContentSize().height * box->getScaleY(), 350, 1e-3);
        EXPECT_EQ(box->getPosition(), Vec2::ZERO);
        auto* mask = dynamic_cast<Sprite*>(content->getChildren().at(1));
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->getFrameName(), "mask_layer.png");
        EXPECT_EQ(mask->getPosition(), Vec2(0, 35));

        // The loop below indexes the popup's list by the row's count, so a difference in length
        // has to stop the test here.
        ASSERT_EQ(p->getButtons().size(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            ButtonOpacity* b = p->getButtons()[i];
            EXPECT_EQ(b->getParent(), content);
            EXPECT_EQ(b->getLocalZOrder(), 1);
            EXPECT_EQ(b->getPosition(), Vec2(c.buttons[i].x, -95));
            EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
            EXPECT_EQ(b->getNormalFile(), "btn_empty_v3.png");
            EXPECT_FALSE(b->isPressedImageLoaded());
            EXPECT_FLOAT_EQ(b->getZoomScale(), 0);
            EXPECT_FLOAT_EQ(b->getTitleFontSize(), 25);
            EXPECT_EQ(b->getTitleFontName(), font());
            // The caption is a label of its own, found by name, apart from the button's built-in
            // title with its size of 25.
            auto* caption = dynamic_cast<Label*>(b->getChildByName(PopupConfirm::kCaptionName));
            ASSERT_TRUE(caption);
            EXPECT_EQ(caption->getString(), text(c.buttons[i].captionKey));
            EXPECT_FALSE(caption->getString().empty()) << c.buttons[i].captionKey;
            EXPECT_FLOAT_EQ(caption->getTTFConfig().fontSize, 40);
            EXPECT_EQ(caption->getPosition(),
                      Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
        }
        EXPECT_EQ(p->getIsTouchToHide(), c.peek);
        EXPECT_EQ(p->getPopCloseType(), POPUP_CLOSE_BUTTONS_ONLY);
        // Making the popup does not show it; that takes a call to Show().
        EXPECT_FALSE(p->isVisible());
    }
    setLogSink(nullptr);
}

TEST_F(PopupConfirmTest, EachButtonRunsItsActionOnceThenThePopupClosesAndRemovesItself) {
    for (const TypeCase& c : kTypes) {
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "type " << c.type << " button " << i);
            // The sound record is shared between rounds, so it is emptied for the count of one
            // click below.
            AudioEngine::clearRecord();
            // A new popup for each button, since a tap closes the popup for good.
            Counted counted(scene, c.type);
            PopupConfirm* p = counted.popup;
            p->Show();
            // Lets the opening run before the tap.
            frames(24);
            tap(buttonCentre(p, i));
            // Checked right after the tap, while the popup is still on the scene: the action runs
            // before the closing has finished.
            EXPECT_EQ(counted.first, c.buttons[i].runs == FIRST ? 1 : 0);
            EXPECT_EQ(counted.second, c.buttons[i].runs == SECOND ? 1 : 0);
            EXPECT_EQ(clickSounds(), 1);
            // The popup stops counting as showing at once, although its hide action has just
            // begun.
            EXPECT_FALSE(p->getIsShowing());
            EXPECT_TRUE(p->getContentNode()->getActionByTag(BasePopupMulti::kHideActionTag));
            // The popup is still there after 23 frames and goes on the 24th. The reference in
            // counted keeps it alive for the question about its parent.
            frames(23);
            EXPECT_EQ(p->getParent(), scene.get());
            frames(1);
            EXPECT_FALSE(p->getParent());
            EXPECT_FALSE(scene->getChildByTag(77));
        }
    }
}

TEST_F(PopupConfirmTest, ButtonsWithoutActionsOnlyCloseThePopup) {
    // Types 1 and 5 have a first button that would run an action, while 11 and 14 have one that
    // runs none. The actions given here are null or empty, so all four have to behave alike.
    for (int type : {1, 5, 11, 14}) {
        SCOPED_TRACE(type);
        AudioEngine::clearRecord();
        auto p = PopupConfirm::create(type, nullptr, PopupConfirm::Action());
        scene->addChild(p);
        p->Show();
        frames(24);
        tap(buttonCentre(p, 0));
        EXPECT_EQ(clickSounds(), 1);
        // The same 24 frames of closing as with an action.
        frames(24);
        EXPECT_FALSE(p->getParent());
    }
}

TEST_F(PopupConfirmTest, ButtonsDoNothingOnceThePopupHasBegunToClose) {
    Counted counted(scene, CONFIRM_EXIT);
    PopupConfirm* p = counted.popup;
    p->Show();
    frames(24);
    // Both places are read while the panel is at rest, because it shrinks after the first tap.
    const Vec2 exit = buttonCentre(p, 0), cancel = buttonCentre(p, 1);
    tap(exit);
    // The panel still shrinks on screen; more taps on its buttons are ignored.
    frames(3);
    tap(exit);
    tap(cancel);
    EXPECT_EQ(counted.first, 1);
    EXPECT_EQ(counted.second, 0);
    // An ignored tap makes no click sound either.
    EXPECT_EQ(clickSounds(), 1);
    // The first tap's hide was not restarted: it ends 24 frames after that
    // tap (two of them passed inside the later taps).
    frames(18);
    EXPECT_TRUE(p->getParent());
    frames(1);
    EXPECT_FALSE(p->getParent());
}

TEST_F(PopupConfirmTest, ResultPopupsHideWhileAFingerIsHeldOutsideThePanel) {
    // Sits beneath the popup and counts the touches that get through to it.
    BelowRecorder below(scene);
    // The types between 2 and 4 allow the peek; 1, 10 and 12 also have two buttons but must stay
    // visible.
    for (int type : {1, 2, 3, 4, 10, 12}) {
        SCOPED_TRACE(type);
        bool peek = type >= 2 && type <= 4;
        Counted counted(scene, type);
        PopupConfirm* p = counted.popup;
        p->Show();
        frames(24);
        // The panel is 570 x 350 around (320, 568), so it reaches down to y = 568 - 175 = 393.
        // This point lies well below it.
        down(Vec2(40, 100));
        EXPECT_EQ(p->isVisible(), !peek);
        // The finger moves onto the panel, but what counts is where the touch began, so the popup
        // stays hidden until the finger is lifted.
        move(Vec2(320, 568));
        frames(5);
        EXPECT_EQ(p->isVisible(), !peek);
        up(Vec2(320, 568));
        EXPECT_TRUE(p->isVisible());
        // Inside the panel nothing happens.
        down(Vec2(320, 600));
        EXPECT_TRUE(p->isVisible());
        // The other way round: a touch that began on the panel may end outside without hiding or
        // closing the popup.
        up(Vec2(40, 100));
        EXPECT_TRUE(p->isVisible());
        EXPECT_TRUE(p->getIsShowing());
        EXPECT_EQ(counted.first + counted.second, 0);
        EXPECT_EQ(below.began, 0);
        // Removed before counted goes out of scope, because the popup's actions point into it.
        p->removeFromParent();
    }
}

TEST_F(PopupConfirmTest, ATouchTheSystemCancelsEndsThePeek) {
    BelowRecorder below(scene);
    Counted counted(scene, CONFIRM_RESULT_WIN);
    PopupConfirm* p = counted.popup;
    p->Show();
    frames(24);
    down(Vec2(40, 100));
    ASSERT_FALSE(p->isVisible());
    // Focus lost, a call comes in: the popup must not stay invisible while
    // it still swallows every touch.
    input()->cancelAllTouches();
    EXPECT_TRUE(p->isVisible());
    // After the cancelled touch the popup has to work as before: a tap reaches its button and runs
    // the action once.
    tap(buttonCentre(p, 0));
    EXPECT_EQ(counted.first, 1);
    EXPECT_EQ(below.began, 0);
}
