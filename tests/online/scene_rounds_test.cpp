// A match on the online scene against an opponent device: the round start
// with its intro and HUD, clearing moves on both boards as attacks with their
// emotions, quick chat, round results and another round, the match result
// screen, every way of leaving counted in the record, and an invitation
// accepted in the middle of a match.
#include "online_scene_fixture.h"

namespace {

using namespace online_scene_test;

class MatchTest : public OnlineSceneTest {
protected:
    LayerHudMulti* hud() const { return online->getHudLayer(); }
    float bar(bool isThis) const { return hud()->hpBar[isThis ? 0 : 1]->getPercentage(); }

    // Labels of the room menu showing the text.
    int menuShowing(const std::string& shown) const {
        int n = 0;
        for (eng::Label* l : find<eng::Label>(online->getRoomMenuNode())) n += l->getString() == shown;
        return n;
    }
    std::string rightBubbleText() const { return bubbleText(online->getChatLayer()->getRightBubble()); }
};

TEST_F(MatchTest, TheRoomMenuShowsThePlayerAndRefreshesOnSignOut) {
    record().winCount = 4;
    record().loseCount = 9;
    open();
    eng::Node* menu = online->getRoomMenuNode();
    EXPECT_EQ(menu->getPosition(), eng::Vec2(win().width / 2, win().height / 2));
    for (int tag : {21, 22, 23, 24}) ASSERT_TRUE(menu->getChildByTag(tag)) << tag;
    EXPECT_EQ(dynamic_cast<eng::ui::Button*>(menu->getChildByTag(22))->getTitleText(),
              text("scenemulti_quick"));
    EXPECT_TRUE(menu->getChildByTag(21)->isVisible());
    EXPECT_EQ(menuShowing("Ann"), 1);
    EXPECT_EQ(menuShowing("4"), 1);
    EXPECT_EQ(menuShowing("9"), 1);
    EXPECT_FALSE(online->getLayerGameplay()->isVisible());
    EXPECT_FALSE(hud()->isVisible());

    tap(menu->getChildByTag(21));
    EXPECT_EQ(host.callsOf("gameServicesSignOut").size(), 1u);
    EXPECT_FALSE(UserDefaultEnc::getInstance()->getBoolForKey("key_alreadysignin", true));
    EXPECT_FALSE(UserDefaultEnc::getInstance()->getBoolForKey("key_alreadysync", true));
    EXPECT_TRUE(loadingShown());
    signIn(false);
    frames(7);
    EXPECT_FALSE(menu->getChildByTag(21)->isVisible());
    EXPECT_EQ(menuShowing(text("common_player_txt")), 1);
    EXPECT_EQ(menuShowing("4"), 1);
    frames(20);
    EXPECT_FALSE(loadingShown());
}

TEST_F(MatchTest, QuickGameSignedOutOnlySignsInAndTheCloudCopyIsAskedAboutOnce) {
    signIn(false);
    open();
    tap(online->getRoomMenuNode()->getChildByTag(22));
    EXPECT_EQ(host.callsOf("gameServicesSignIn").size(), 1u);
    EXPECT_TRUE(host.callsOf("MultiStartGame").empty());
    EXPECT_EQ(layerAndState(), std::make_pair(1, 0));
    signIn(true);
    online->onPvPSignInResult(true);
    EXPECT_EQ(host.callsOf("inCloudLoad").size(), 1u);
    EXPECT_TRUE(loadingShown());
    // The first cloud copy on this device: the player is asked, once.
    online->onLoadGameDataDoneCallback("{\"x\":1}");
    frames(20);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(shownPopupTag(), 39);
    EXPECT_TRUE(UserDefaultEnc::getInstance()->getBoolForKey("key_alreadysync", false));
    const size_t uploads = host.callsOf("inCloudSaveOrUpdate").size();
    online->onLoadGameDataDoneCallback("{\"x\":1}");
    EXPECT_EQ(host.callsOf("inCloudSaveOrUpdate").size(), uploads + 1);
    // Pressed again, the quick game starts.
    press(popup(39), "popupconfirm_syncdata_no");
    frames(30);
    tap(online->getRoomMenuNode()->getChildByTag(22));
    EXPECT_EQ(host.callsOf("MultiStartGame").size(), 1u);
    EXPECT_EQ(layerAndState(), std::make_pair(2, 0));
}

TEST_F(MatchTest, WithoutANetworkTheButtonsShowOneNoInternetPopup) {
    answer(MultiPlayerHelpers::kClassName, "MultiIsInternetConnected", false);
    open();
    tap(online->getRoomMenuNode()->getChildByTag(22));
    tap(online->getRoomMenuNode()->getChildByTag(23));
    std::vector<int> tags = shownPopupTags();
    EXPECT_EQ(tags, std::vector<int>{32});
    // A phone's host names no server: the notice is about the network.
    ASSERT_NE(popup(32), nullptr);
    EXPECT_EQ(popup(32)->getTitleLabel()->getString(),
              LanguageManager::getInstance()->getStringForKey("popupinternetdisconnect_title"));
    EXPECT_EQ(popup(32)->getDescriptionLabel()->getString(),
              LanguageManager::getInstance()->getStringForKey("popupinternetdisconnect_desc"));
    EXPECT_TRUE(host.callsOf("MultiStartGame").empty());
    EXPECT_TRUE(host.callsOf("MultiInvitePlayers").empty());
    // The result screen's "quickgame" makes no network test.
    eng::NotificationCenter::getInstance()->postNotification("quickgame");
    EXPECT_EQ(host.callsOf("MultiStartGame").size(), 1u);
}

TEST_F(MatchTest, WithoutItsServerADesktopHostsNoticeNamesTheServerInsteadOfTheNetwork) {
    answer(MultiPlayerHelpers::kClassName, "MultiIsInternetConnected", false);
    HostResult address;
    address.text = "rooms.example.org:4222";
    host.setAnswer(MultiPlayerHelpers::kClassName, "MultiServerAddress", address);
    for (const char* code : {"en", "ru"}) {
        SCOPED_TRACE(code);
        useLanguage(code);
        open();
        tap(online->getRoomMenuNode()->getChildByTag(22));
        ASSERT_NE(popup(32), nullptr);
        auto* texts = LanguageManager::getInstance();
        EXPECT_EQ(popup(32)->getTitleLabel()->getString(), texts->getStringForKey("popupserverunreachable_title"));
        const std::string description = popup(32)->getDescriptionLabel()->getString();
        EXPECT_NE(description.find("rooms.example.org:4222"), std::string::npos) << description;
        EXPECT_EQ(description.find("%s"), std::string::npos);
        EXPECT_NE(popup(32)->getTitleLabel()->getString(), texts->getStringForKey("popupinternetdisconnect_title"));
    }
}

TEST_F(MatchTest, ARoundOpensWithTheIntroAndAFilledHudThenPlays) {
    peer->otherName.clear();
    PvpManager::getInstance()->otherName = "Bob";
    record().winCount = 12;
    record().loseCount = 7;
    reach(St::M);
    PvpManager::getInstance()->otherName = "Bob";
    roomStarts();
    EXPECT_EQ(layerAndState(), std::make_pair(3, 1));
    frames(20);
    EXPECT_FALSE(loadingShown());
    LayerInitPlayers* intro = LayerInitPlayers::getInstance();
    EXPECT_EQ(intro->getParent(), online.get());
    EXPECT_EQ(textAt(intro->playerNode[0], 14), "12");
    EXPECT_EQ(textAt(intro->playerNode[0], 15), "7");
    EXPECT_TRUE(hud()->isVisible());
    EXPECT_TRUE(online->getChatLayer()->isVisible());
    EXPECT_TRUE(online->getLayerGameplay()->isVisible());
    EXPECT_EQ(hud()->nameLabel[0]->getString(), "Ann");
    EXPECT_EQ(hud()->totalWinValue[0]->getString(), "12");
    EXPECT_EQ(hud()->totalLoseValue[0]->getString(), "7");
    // The peer's lifetime totals came with its "start" record (its own record is empty).
    EXPECT_EQ(hud()->totalWinValue[1]->getString(), "0");
    // A clearing move during the intro scores nothing and attacks nobody.
    clearLines(1);
    frames(2);
    EXPECT_EQ(effectsShowing("rocket_01.png"), 0);
    EXPECT_EQ(PvpManager::getInstance()->getScore(true), 0);
    seconds(2.6);
    EXPECT_EQ(layerAndState(), std::make_pair(3, 2));
    EXPECT_EQ(intro->getParent(), nullptr);
}

TEST_F(MatchTest, ClearedLinesAttackTheOtherBoardAndMoveBothBars) {
    reach(St::P);
    clearLines(1);
    frames(1);
    // This player's attack flies at the opponent's picture.
    ASSERT_EQ(effectsShowing("rocket_01.png"), 1);
    EXPECT_NEAR(bar(false), 96, 1e-3);
    EXPECT_NEAR(bar(true), 100, 1e-3);
    exchange();
    EXPECT_EQ(peer->getScore(false), 10);
    seconds(2);
    // Three lines: a praise, the big rocket and the opponent crying a moment later.
    clearLines(3);
    frames(1);
    EXPECT_EQ(effectsShowing("rocket_03.png"), 1);
    EXPECT_EQ(effectsShowing("txt_cool.png"), 1);
    EXPECT_TRUE(rightBubbleText().empty() || rightBubbleText() != text("message_cry"));
    seconds(1.5);
    EXPECT_EQ(rightBubbleText(), text("message_cry"));
    EXPECT_NEAR(bar(false), 80, 1e-3);
    exchange();
    seconds(2);

    // The opponent's three lines come at this player's picture.
    peer->scoreUp(3, true);
    exchange();
    frames(1);
    EXPECT_EQ(effectsShowing("rocket_03.png"), 1);
    EXPECT_NEAR(bar(true), 84, 1e-3);
    seconds(1.5);
    EXPECT_EQ(rightBubbleText(), text("message_laugh"));
}

TEST_F(MatchTest, QuickMessagesTravelBothWays) {
    reach(St::P);
    LayerMessage* chat = online->getChatLayer();
    chat->onShowSelectionBtnClicked();
    frames(31);
    chat->onMessageBtnClicked(chat->getSelectionPanel()->getChildren()[1]->getChildByTag(3));
    exchange();
    EXPECT_EQ(peer->peerMessageIndex, 3);
    peer->myMessageIndex = 5;
    fromPeerText(peer->serializeDataOut(dataType::Message));
    EXPECT_EQ(rightBubbleText(), LayerMessage::getMessages()[5]);
    // An index from a build with more messages shows nothing.
    online->getChatLayer()->getRightBubble()->removeAllChildren();
    peer->myMessageIndex = 9999;
    fromPeerText(peer->serializeDataOut(dataType::Message));
    EXPECT_TRUE(rightBubbleText().empty());
}

TEST_F(MatchTest, AWonRoundThenAnotherRoundWhenBothAgree) {
    reach(St::S);
    EXPECT_EQ(popup(34)->getPopupType(), CONFIRM_RESULT_WIN);
    EXPECT_EQ(wins(), 1);
    EXPECT_EQ(rightBubbleText(), text("message_again"));
    // This player first: the waiting popup until the opponent agrees.
    press(popup(34), "popupconfirm_result_ok");
    frames(30);
    EXPECT_EQ(shownPopupTag(), 33);
    peerAsksForAnotherRound();
    EXPECT_EQ(layerAndState(), std::make_pair(3, 1));
    frames(30);
    EXPECT_EQ(shownPopupTag(), 0);
    EXPECT_EQ(hud()->winValue[0]->getString(), "1");
    seconds(2.6);
    // The opponent first: this player's press starts the round inside it.
    peerRunsOutOfMoves();
    frames(30);
    EXPECT_EQ(wins(), 2);
    peerAsksForAnotherRound();
    press(popup(34), "popupconfirm_result_ok");
    EXPECT_EQ(layerAndState(), std::make_pair(3, 1));
    frames(30);
    EXPECT_EQ(popup(33), nullptr);
    EXPECT_EQ(hud()->winValue[0]->getString(), "2");
}

TEST_F(MatchTest, ADrawnRoundCountsNothingAndADrawOnlyMatchEndsWithoutTheResultScreen) {
    reach(St::P, /*thisIsServer=*/false);
    fromPeerText(resultText(PvpManager::WIN_STATE_DRAW, 0, 0));
    frames(30);
    EXPECT_EQ(popup(34)->getPopupType(), CONFIRM_RESULT_DRAW);
    EXPECT_EQ(wins() + losses(), 0);
    press(popup(34), "popupconfirm_result_quit");
    frames(30);
    EXPECT_EQ(layerAndState(), std::make_pair(1, 0));
    EXPECT_EQ(LayerGameResult::getInstance()->getParent(), nullptr);
    EXPECT_EQ(host.callsOf("MultiCancelGame").size(), 1u);
    EXPECT_EQ(PvpManager::getInstance()->role, PvpManager::ROLE_NONE);
}

TEST_F(MatchTest, QuittingAfterAWonRoundShowsTheResultScreenAndTheRoomMenuCounts) {
    reach(St::S);
    press(popup(34), "popupconfirm_result_quit");
    frames(30);
    EXPECT_EQ(layerAndState(), std::make_pair(1, 0));
    LayerGameResult* result = LayerGameResult::getInstance();
    EXPECT_EQ(result->getParent(), online.get());
    EXPECT_EQ(result->getWinnerState(), -1);
    EXPECT_EQ(textAt(result->playerNode[0], 14), "1");
    EXPECT_EQ(textAt(result->playerNode[1], 15), "1");
    EXPECT_EQ(menuShowing("1"), 1);
    EXPECT_FALSE(hud()->isVisible());
    EXPECT_FALSE(EffectManager::getInstance()->isVisible());
    // A new match from the result screen asks for a quick game at once.
    tap(result->getChildByTag(LayerGameResult::kNewMatchTag));
    EXPECT_EQ(host.callsOf("MultiStartGame").size(), 2u);
    EXPECT_EQ(layerAndState(), std::make_pair(2, 0));
}

TEST_F(MatchTest, ExitingDuringARoundCountsOneLossAndTheLaterLeaveNothingMore) {
    reach(St::P);
    backKey();
    frames(30);
    press(popup(35), "popupconfirm_exit_exit");
    frames(30);
    EXPECT_EQ(losses(), 1);
    EXPECT_EQ(shownPopupTag(), 36);
    EXPECT_EQ(popup(36)->getPopupType(), CONFIRM_LOSE_THIS_QUIT);
    EXPECT_EQ(host.callsOf("MultiCancelGame").size(), 1u);
    online->onPvPLeftRoom(kRoom);
    frames(30);
    EXPECT_EQ(losses(), 1);
    EXPECT_EQ(shownPopupTags(), std::vector<int>{36});
    // Its close button leaves the match: the lost round shows the result screen.
    press(popup(36), "popupconfirm_losethisquit_close");
    frames(30);
    EXPECT_EQ(layerAndState(), std::make_pair(1, 0));
    EXPECT_EQ(LayerGameResult::getInstance()->getWinnerState(), 1);
    EXPECT_EQ(wins(), 0);
}

TEST_F(MatchTest, CancellingTheMatchingWaitLeavesTheRoomAndCountsNothing) {
    reach(St::M);
    seconds(5.5);
    auto* loading = PopupLoading::getInstance();
    tap(loading->getChildByTag(PopupLoading::kCancelTag));
    EXPECT_EQ(host.callsOf("MultiCancelGame").size(), 1u);
    EXPECT_EQ(layerAndState(), std::make_pair(1, 0));
    frames(20);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(wins() + losses(), 0);
    // The back button leaves for the main menu, counting nothing either.
    tap(online->getRoomMenuNode()->getChildByTag(24));
    seconds(0.6);
    EXPECT_NE(dynamic_cast<SceneMainMenu*>(running()), nullptr);
    EXPECT_EQ(wins() + losses(), 0);
}

TEST_F(MatchTest, AnInvitationAcceptedMidMatchLeavesTheNewMatchStandingAfterTheFade) {
    reach(St::P);
    PopupInvitation::getInstance()->pushInvitation(Invitation{"invite-9", "Zed"});
    frames(2);
    PopupInvitation::getInstance()->onAccept();
    EXPECT_EQ(losses(), 1);
    auto old = online;
    // The new scene is the room's listener at once; its room starts within
    // the fade and the election is over before the old scene goes.
    auto* next = dynamic_cast<SceneMultiplayer*>(MultiPlayerHelpers::getInstance()->getListener());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, old.get());
    online = next;
    toPeer = host.callsOf("MultiSendMessage").size();
    fromPeer = peer.sent.size();
    peer->resetMatch();
    frames(5);
    roomStarts();
    EXPECT_EQ(layerAndState(), std::make_pair(3, 1));
    // The old scene, still fading out, ignored the new match's round start.
    EXPECT_EQ(old->getMatchState(), MATCH_PLAYING);
    EXPECT_EQ(LayerInitPlayers::getInstance()->getParent(), next);
    old = nullptr;
    seconds(0.6);
    ASSERT_EQ(running(), next);
    EXPECT_NE(PvpManager::getInstance()->role, PvpManager::ROLE_NONE);
    seconds(2.6);
    EXPECT_EQ(layerAndState(), std::make_pair(3, 2));
    peerRunsOutOfMoves();
    frames(30);
    EXPECT_EQ(shownPopupTag(), 34);
    EXPECT_EQ(wins(), 1);
}

TEST_F(MatchTest, TheOldRoomsLeaveIsIgnoredOnTheWayToAnInvitationsRoom) {
    open();
    PvpManager::getInstance()->setRoomID("old-room");
    PopupInvitation::getInstance()->currentId = "invite-3";
    PopupInvitation::getInstance()->currentName = "Zed";
    online->loadInvitation();
    online->showLayer(LAYER_MATCHING);
    EXPECT_TRUE(online->isGoingToInvitationRoom());
    EXPECT_FALSE(PopupInvitation::getInstance()->checkHasInvitation());
    online->onPvPLeftRoom("old-room");
    online->onPvPPeerLeft("old-room");
    frames(30);
    EXPECT_EQ(shownPopupTag(), 0);
    EXPECT_TRUE(logged("cpp cannot leave room, you're going to invitation room"));
    // The same id again keeps the flag; a new room clears it.
    online->onPvpJoinRoom("old-room");
    EXPECT_TRUE(online->isGoingToInvitationRoom());
    online->onPvpJoinRoom("new-room");
    EXPECT_FALSE(online->isGoingToInvitationRoom());
    // Invitations arriving here go to the banner; a withdrawn one is only logged.
    online->onPvPInvitationReceived("invite-4", "Yan");
    online->onPvPInvitationRemoved("invite-4");
    EXPECT_EQ(PopupInvitation::getInstance()->getInvitations().size(), 1u);
}

}  // namespace

namespace {

using namespace online_scene_test;

class PeerResultTest : public OnlineSceneTest {};

TEST_F(PeerResultTest, AResultOfUnknownStateIsRefusedAndTheRoundGoesOn) {
    // As the client: a win state no build sends is refused.
    reach(St::P, /*thisIsServer=*/false);
    fromPeerText(resultText(7, 1, 0));
    frames(30);
    EXPECT_EQ(shownPopupTag(), 0);
    EXPECT_EQ(layerAndState(), std::make_pair(3, 2));
    EXPECT_EQ(wins() + losses(), 0);
    // The round goes on: the server's real decision still reaches the player.
    fromPeerText(resultText(PvpManager::WIN_STATE_SERVER, 1, 0));
    frames(30);
    ASSERT_EQ(shownPopupTag(), 34);
    EXPECT_EQ(popup(34)->getPopupType(), CONFIRM_RESULT_LOSE);
    EXPECT_EQ(losses(), 1);
}

TEST_F(PeerResultTest, TheServerIgnoresResultsFromItsClient) {
    reach(St::P, /*thisIsServer=*/true);
    fromPeerText(resultText(PvpManager::WIN_STATE_CLIENT, 0, 1));
    frames(30);
    EXPECT_EQ(shownPopupTag(), 0);
    EXPECT_EQ(wins() + losses(), 0);
    // The server still decides the round itself when the client runs out of moves.
    peerRunsOutOfMoves();
    frames(30);
    ASSERT_EQ(shownPopupTag(), 34);
    EXPECT_EQ(popup(34)->getPopupType(), CONFIRM_RESULT_WIN);
    EXPECT_EQ(wins(), 1);
    EXPECT_EQ(losses(), 0);
}

TEST_F(PeerResultTest, HugeRoundCountsFromThePeerStillEndWithTheResultScreen) {
    reach(St::P, /*thisIsServer=*/false);
    fromPeerText(resultText(PvpManager::WIN_STATE_SERVER, INT32_MAX, INT32_MAX));
    frames(30);
    ASSERT_EQ(shownPopupTag(), 34);
    EXPECT_EQ(losses(), 1);
    press(popup(34), "popupconfirm_result_quit");
    frames(30);
    LayerGameResult* result = LayerGameResult::getInstance();
    EXPECT_EQ(result->getParent(), online.get());
    EXPECT_EQ(result->getWinnerState(), 0);
    EXPECT_EQ(textAt(result->playerNode[1], 14), std::to_string(INT32_MAX));
}

}  // namespace
