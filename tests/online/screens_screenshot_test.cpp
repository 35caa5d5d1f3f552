// The two-player screens drawn off-screen at the design size and saved to
// look at (build/bin/online_*.png), in English and in Russian, whose texts run
// longer: the HUD with the chat panel open and both bubbles, the versus intro
// as it settles, and the result screen with a winner and with a draw.
#include <algorithm>

#include "online/LayerHudMulti.h"
#include "online/LayerMessage.h"
#include "screens_fixture.h"

namespace {

using namespace online_test;

// Runs each test once per language code. The base fixture supplies a fresh stage, and the
// background goes beneath whatever a test adds to it.
class ScreensShot : public ScreensTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // A skip raised in the base set-up only returns from that function, so it has to be
        // checked again here before the stage is used.
        if (IsSkipped()) return;
        useLanguage(GetParam());
        auto background = eng::Sprite::create("background.jpg");
        ASSERT_TRUE(background);
        background->setPosition(win().width / 2, win().height / 2);
        // The larger of the two ratios makes the picture cover the whole window and lets the
        // excess run over the edges. A 640 x 960 picture in a 640 x 1136 window gives max(1,
        // 1.18), so it is scaled by 1.18.
        background->setScale(std::max(win().width / background->getContentSize().width,
                                      win().height / background->getContentSize().height));
        stage->addChild(background, -1);
    }
    // The language code ends the name, so the English and Russian runs do not overwrite each
    // other's pictures.
    std::string name(const std::string& what) const { return "online_" + what + "_" + GetParam() + ".png"; }
    // Every label of the tree lies inside the window and has some width.
    void expectTextsInside(const eng::Node* node) {
        // Returning here also passes over the children, since a hidden parent hides them whatever
        // their own flag says.
        if (!node->isVisible()) return;
        if (auto* label = dynamic_cast<const eng::Label*>(node); label && !label->getString().empty()) {
            // The width takes in the label's own scale but not that of its ancestors. Only the
            // horizontal extent is checked, with half a unit of slack for rounding.
            const eng::Rect box = eng::Rect(node->convertToWorldSpace(eng::Vec2::ZERO),
                                            node->getContentSize() * std::abs(node->getScaleX()));
            EXPECT_GT(box.size.width, 0) << label->getString();
            EXPECT_GE(box.getMinX(), -0.5f) << label->getString();
            EXPECT_LE(box.getMaxX(), win().width + 0.5f) << label->getString();
        }
        for (const eng::Node* child : node->getChildren()) expectTextsInside(child);
    }
};

TEST_P(ScreensShot, HudWithTheChatPanelAndBothBubbles) {
    auto hud = LayerHudMulti::create();
    stage->addChild(hud, 2);
    hud->setPlayerProfileName("Ann", true);
    hud->setPlayerProfileName("Bob the Builder", false);
    hud->setPlayerProfileImage(picture(96, 96, 0xffd08030).get(), false);
    hud->setPlayerTotalWinlose(12, 3, true);
    hud->setPlayerTotalWinlose(140, 99, false);
    hud->setPlayerProfileWinlose(1, 0, true);
    hud->setPlayerScore(100, true);
    hud->setPlayerScore(40, false);
    auto chat = LayerMessage::create();
    stage->addChild(chat, 3);
    chat->onShowSelectionBtnClicked();
    chat->displayShowMessage(true, 1);
    chat->displayBonusMessage(BONUS_LAUGH);
    frames(40);
    shot(name("hud_chat"));
    expectTextsInside(stage.get());
}

TEST_P(ScreensShot, VersusIntroAsItSettles) {
    LayerInitPlayers* intro = LayerInitPlayers::getInstance();
    intro->initData("Ann", "Bob the Builder", nullptr, picture(120, 120, 0xffd08030).get(), 12, 3, 7, 140);
    intro->show(stage, nullptr);
    // 66 frames are 1.1 s at 60 frames a second: the boxes have slid in and the captions have
    // faded in, while the fade-out is still to come.
    frames(66);
    shot(name("intro"));
    expectTextsInside(intro);
}

TEST_P(ScreensShot, ResultScreenWithAWinnerAndWithADraw) {
    LayerGameResult* result = LayerGameResult::getInstance();
    result->initData("Ann", "Bob the Builder", nullptr, picture(120, 120, 0xffd08030).get(), 0, 0, 0, 0);
    // The two sides are given mirrored counts, 2:1 against 1:2, which makes Ann the winner.
    result->setPlayerProfileWinlose(2, 1, true);
    result->setPlayerProfileWinlose(1, 2, false);
    result->show(stage);
    frames(100);
    shot(name("result_win"));
    expectTextsInside(result);
    // Equal counts on both sides make the draw. The same instance is shown again with no second
    // initData, so the names and the picture are not passed anew.
    result->setPlayerProfileWinlose(1, 1, true);
    result->setPlayerProfileWinlose(1, 1, false);
    result->show(stage);
    frames(45);
    shot(name("result_draw"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensShot, ::testing::Values("en", "ru"));

}  // namespace
