// The match result screen: who is crowned for given round wins and how the
// captions move, the three buttons, and the share flow: a capture written as
// "battleresult.png" handed to the host with the exact title and text, a
// cancel that shares nothing, and buttons that wait while a share runs.
#include <filesystem>

#include "screens_fixture.h"
#include "services/host/HostSettings.h"

namespace {

using namespace online_test;

// Drives the result screen through its public calls and button taps, then reads back child nodes
// by tag, animation values and the calls recorded by the host. showFor gives both sides their
// round wins and then shows the screen; frames moves the animations and the pending capture
// forward. The screen comes from getInstance, so one object is shown again and again and must drop
// what the previous show left behind. A winner state of -1 means this player on the left, 1 the
// other player, 0 a draw.
class ResultTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the screen is touched.
        if (IsSkipped()) return;
        result = LayerGameResult::getInstance();
        ASSERT_TRUE(result);
    }
    // What the online scene does at the match exit.
    void showFor(int32_t thisWins, int32_t otherWins) {
        result->setPlayerProfileWinlose(thisWins, otherWins, true);
        // Each side gets its own wins first, so the numbers swap: a 2:1 match shows 2 and 1 on the
        // left, 1 and 2 on the right.
        result->setPlayerProfileWinlose(otherWins, thisWins, false);
        result->show(stage);
    }
    eng::Node* child(int tag) const { return result->getChildByTag(tag); }
    LayerGameResult* result = nullptr;
};

TEST_F(ResultTest, TheSideWithMoreRoundWinsIsCrownedOrADrawIsShown) {
    struct Case {
        int32_t thisWins, otherWins;
        int32_t state;
    };
    const float captionY = win().height / 2 + 250;
    // The cases run on the same screen, so each one also checks that the crown or caption of the
    // case before is hidden again.
    for (const Case& c : {Case{2, 1, -1}, Case{0, 3, 1}, Case{1, 1, 0}}) {
        showFor(c.thisWins, c.otherWins);
        EXPECT_EQ(result->getWinnerState(), c.state);
        EXPECT_EQ(textAt(child(1), 14), std::to_string(c.thisWins));
        EXPECT_EQ(textAt(child(1), 15), std::to_string(c.otherWins));
        EXPECT_EQ(textAt(child(2), 14), std::to_string(c.otherWins));
        EXPECT_EQ(textAt(child(2), 15), std::to_string(c.thisWins));
        for (int side = 0; side < 2; ++side) {
            const bool crowned = (side == 0 && c.state < 0) || (side == 1 && c.state > 0);
            EXPECT_EQ(result->winEffect[side]->isVisible(), crowned) << c.thisWins << ":" << c.otherWins;
            EXPECT_EQ(result->winnerFrame[side]->isVisible(), crowned) << c.thisWins << ":" << c.otherWins;
        }
        EXPECT_EQ(child(5)->isVisible(), c.state != 0);
        EXPECT_EQ(child(6)->isVisible(), c.state == 0);
        frames(60);
        // The state doubles as the direction: -1 puts the caption 150 left of the centre, 1 puts
        // it 150 right.
        if (c.state != 0) {
            // Above the winner's picture, then wiggling.
            EXPECT_NEAR(child(5)->getPositionX(), win().width / 2 + 150 * c.state, 0.5f);
            EXPECT_NEAR(child(5)->getPositionY(), captionY, 0.5f);
            // Eight frames are enough to catch the wiggle in its first swing, which goes to
            // negative angles.
            frames(8);
            EXPECT_LT(child(5)->getRotation(), -1.f);
        } else {
            // Down between the pictures, then pulsing.
            EXPECT_EQ(child(6)->getPosition(), eng::Vec2(win().width / 2, win().height / 2 + 155));
            frames(52);
            EXPECT_LT(child(6)->getScale(), 1.f);
        }
        EXPECT_EQ(child(4)->getPosition(), eng::Vec2(win().width / 2, win().height / 2 + 400));
    }
}

TEST_F(ResultTest, ShowingAgainRestartsEveryAnimationFromItsStart) {
    showFor(2, 0);
    frames(90);
    eng::Sprite* sparkle = result->winEffect[0];
    // Without a turned sparkle here, finding rotation 0 after the second show would prove nothing.
    ASSERT_NE(sparkle->getRotation(), 0);
    // No frame runs between this call and the checks below, so they see the start values that show
    // itself sets. The wins are not passed again; the earlier 2:0 still counts.
    result->show(stage);
    EXPECT_EQ(sparkle->getRotation(), 0);
    EXPECT_EQ(sparkle->getScale(), 0);
    EXPECT_EQ(result->winnerFrame[0]->getOpacity(), 0);
    // The winner caption starts in the middle and later slides sideways; the one below starts 150
    // above the top edge and drops in.
    EXPECT_EQ(child(5)->getPosition(), eng::Vec2(win().width / 2, win().height / 2 + 250));
    EXPECT_EQ(child(4)->getPosition(), eng::Vec2(win().width / 2, win().height + 150));
    frames(90);
    EXPECT_EQ(sparkle->getScale(), 1);
    EXPECT_EQ(result->winnerFrame[0]->getOpacity(), 255);
}

TEST_F(ResultTest, NewMatchAsksForAQuickGameAndCloseOnlyHides) {
    int quickGames = 0;
    eng::NotificationCenter::getInstance()->addObserver(
        this, [&](eng::Ref*) { ++quickGames; }, "quickgame");
    for (int tag : {7, 8}) {
        showFor(1, 0);
        frames(60);
        // Clearing the record after the screen has opened leaves only the tap's own sound to
        // count.
        eng::AudioEngine::clearRecord();
        tapNode(child(tag));
        EXPECT_EQ(result->getParent(), nullptr) << tag;
        EXPECT_FALSE(result->isVisible()) << tag;
        EXPECT_EQ(plays("sound/buttonclick.mp3"), 1) << tag;
    }
    // Counted over both taps: one button posts the request, the other just hides the screen.
    EXPECT_EQ(quickGames, 1);
}

TEST_F(ResultTest, ShareWritesTheCaptureAndHandsItToTheHostWithTheExactTexts) {
    result->initData("Ann", "Bob", nullptr, nullptr, 0, 0, 0, 0);
    showFor(2, 1);
    frames(60);
    tapNode(child(9));
    EXPECT_TRUE(result->isSharing());
    EXPECT_EQ(PopupLoading::getInstance()->getParent(), result);
    // The capture is not ready within the tap itself; the file and the host call are there after
    // two frames.
    frames(2);
    EXPECT_TRUE(std::filesystem::exists(dir / "battleresult.png"));
    auto shares = host.callsOf("shareGame");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].className, NativeUtils::kClassName);
    ASSERT_EQ(shares[0].args.size(), 3u);
    EXPECT_EQ(shares[0].args[0].text, "Tarvolin Classic: Multiplayer!");
    EXPECT_EQ(shares[0].args[1].text,
              std::string("I have just played with Bob in Tarvolin Classic : Online. Join with me now! ") +
                  HostSettings::kStoreLink);
    // The host gets the bare file name, not the full path under which the picture was written.
    EXPECT_EQ(shares[0].args[2].text, "battleresult.png");
    // While sharing the buttons wait; 3 s later the share is over.
    tapNode(child(8));
    tapNode(child(9));
    EXPECT_EQ(result->getParent(), stage.get());
    EXPECT_EQ(host.callsOf("shareGame").size(), 1u);
    // 180 frames are the 3 s of the share, at 60 frames a second; the loading popup gets 20 more
    // to disappear.
    frames(180);
    EXPECT_FALSE(result->isSharing());
    frames(20);
    EXPECT_FALSE(PopupLoading::getInstance()->isVisible());
    tapNode(child(8));
    EXPECT_EQ(result->getParent(), nullptr);
}

TEST_F(ResultTest, ACancelledShareSharesNothingAndAFailedCaptureEndsIt) {
    showFor(1, 0);
    result->onShareResult();
    result->onLoadingCancel();
    // A capture that arrives after the cancel, even a successful one with a valid path, must not
    // reach the host.
    result->onAfterCaptured(true, (dir / "battleresult.png").string());
    frames(2);
    EXPECT_TRUE(host.callsOf("shareGame").empty());
    EXPECT_FALSE(result->isSharing());
    result->onQuit();
    EXPECT_EQ(result->getParent(), nullptr);

    showFor(1, 0);
    result->onShareResult();
    result->onAfterCaptured(false, "");
    EXPECT_FALSE(result->isSharing());
    // The second way to fail: the capture reports success but gives an empty path, which ends the
    // share just like a reported failure.
    result->onShareResult();
    result->onAfterCaptured(true, "");
    EXPECT_FALSE(result->isSharing());
    EXPECT_TRUE(host.callsOf("shareGame").empty());
}

TEST_F(ResultTest, WithoutAnOpponentsNameTheShareTextNamesNobody) {
    result->initData("Ann", "", nullptr, nullptr, 0, 0, 0, 0);
    // An empty name leaves two spaces in a row after "with"; the sentence itself stays the same.
    EXPECT_EQ(LayerGameResult::shareMessage(""),
              std::string("I have just played with  in Tarvolin Classic : Online. Join with me now! ") +
                  HostSettings::kStoreLink);
    showFor(1, 0);
    result->onShareResult();
    frames(2);
    auto shares = host.callsOf("shareGame");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].args[1].text, LayerGameResult::shareMessage(""));
    // A name that looks like a format is only ever inserted.
    EXPECT_EQ(LayerGameResult::shareMessage("%s%n").find("with %s%n in"), 19u);
}

TEST_F(ResultTest, RoundStartsLeaveTheScreenInTheDrawStateUntilTheMatchExit) {
    result->initData("Ann", "Bob", nullptr, nullptr, 0, 0, 0, 0);
    // The draw state comes from initData alone here, since show is not called and no round wins
    // are passed.
    EXPECT_EQ(result->getWinnerState(), 0);
    EXPECT_TRUE(child(6)->isVisible());
    EXPECT_FALSE(child(5)->isVisible());
    EXPECT_EQ(textAt(child(2), 11), "Bob");
}

}  // namespace
