// The online scene's answer to every room event, notification, board event,
// key and invitation in each of the five states a player can see it in:
// room menu, matching, intro, playing and result shown. Each case brings a
// fresh scene into its state, sends the one event, lets three seconds pass
// (an intro ends in them) and looks at what a player sees: the confirm popup
// that is up (by tag), the layer and match state, the loading popup, the
// counts in the record, and which scene runs.
#include "online_scene_fixture.h"

namespace {

using namespace online_scene_test;

enum class Ev {
    PeerLeft,
    LeftRoom,
    OutGame,
    RoomLost,
    RestartNote,
    ResultNote,
    WaitNote,
    PeerDismissNote,
    ThisDismissNote,
    RoomLostNote,
    BackKey,
    AcceptInvitation,
    CancelGame,
    PeerChat,
    OutOfMoves,
    ClearingMove,
    PeerScore,
};

const char* eventName(Ev e) {
    switch (e) {
        case Ev::PeerLeft:
            return "PeerLeft";
        case Ev::LeftRoom:
            return "LeftRoom";
        case Ev::OutGame:
            return "OutGame";
        case Ev::RoomLost:
            return "RoomLost";
        case Ev::RestartNote:
            return "RestartNote";
        case Ev::ResultNote:
            return "ResultNote";
        case Ev::WaitNote:
            return "WaitNote";
        case Ev::PeerDismissNote:
            return "PeerDismissNote";
        case Ev::ThisDismissNote:
            return "ThisDismissNote";
        case Ev::RoomLostNote:
            return "RoomLostNote";
        case Ev::BackKey:
            return "BackKey";
        case Ev::AcceptInvitation:
            return "AcceptInvitation";
        case Ev::CancelGame:
            return "CancelGame";
        case Ev::PeerChat:
            return "PeerChat";
        case Ev::OutOfMoves:
            return "OutOfMoves";
        case Ev::ClearingMove:
            return "ClearingMove";
        case Ev::PeerScore:
            return "PeerScore";
    }
    return "?";
}

// What the scene runs afterwards.
enum class Then { Same, MainMenu, NewOnlineScene };

struct Case {
    St state;
    Ev event;
    int popup;  // tag of the confirm popup up afterwards, 0 for none
    int layer, match;
    int winsUp, lossesUp;
    bool loading = false;
    Then then = Then::Same;
    bool bubble = false;  // the peer's side shows the peer's quick message
    bool scored = false;  // the cleared line counted: round score, attack, bar
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << stateName(c.state) << " / " << eventName(c.event);
}

// Popups: 36 quit result (8 win, 9 lose), 37 dismissal (6 peer, 7 this),
// 40 room lost, 34 round result, 35 exit confirmation.
const Case kCases[] = {
    // The opponent leaves the room.
    {St::R, Ev::PeerLeft, 0, 1, 0, 0, 0},
    {St::M, Ev::PeerLeft, 37, 2, 0, 0, 0},
    {St::I, Ev::PeerLeft, 36, 3, 3, 1, 0},
    {St::P, Ev::PeerLeft, 36, 3, 3, 1, 0},
    {St::S, Ev::PeerLeft, 37, 3, 3, 0, 0},
    // This player is dropped from the room.
    {St::R, Ev::LeftRoom, 0, 1, 0, 0, 0},
    {St::M, Ev::LeftRoom, 37, 2, 0, 0, 0},
    {St::I, Ev::LeftRoom, 36, 3, 3, 0, 1},
    {St::P, Ev::LeftRoom, 36, 3, 3, 0, 1},
    {St::S, Ev::LeftRoom, 37, 3, 3, 0, 0},
    {St::R, Ev::OutGame, 0, 1, 0, 0, 0},
    {St::M, Ev::OutGame, 37, 2, 0, 0, 0},
    {St::I, Ev::OutGame, 36, 3, 3, 0, 1},
    {St::P, Ev::OutGame, 36, 3, 3, 0, 1},
    {St::S, Ev::OutGame, 37, 3, 3, 0, 0},
    // The room connection is lost: a draw during a round, nothing counted.
    {St::R, Ev::RoomLost, 0, 1, 0, 0, 0},
    {St::M, Ev::RoomLost, 40, 2, 0, 0, 0},
    {St::I, Ev::RoomLost, 40, 3, 2, 0, 0},
    {St::P, Ev::RoomLost, 40, 3, 2, 0, 0},
    {St::S, Ev::RoomLost, 40, 3, 3, 0, 0},
    // "restartgame": a round starts (its intro ends within the 3 s).
    {St::R, Ev::RestartNote, 0, 1, 0, 0, 0},
    {St::M, Ev::RestartNote, 0, 3, 2, 0, 0},
    {St::I, Ev::RestartNote, 0, 3, 2, 0, 0},
    {St::P, Ev::RestartNote, 0, 3, 2, 0, 0},
    {St::S, Ev::RestartNote, 0, 3, 2, 0, 0},
    // "gameresult" with nothing decided: only the popups 33 to 35 go.
    {St::R, Ev::ResultNote, 0, 1, 0, 0, 0},
    {St::M, Ev::ResultNote, 0, 2, 0, 0, 0, true},
    {St::I, Ev::ResultNote, 0, 3, 2, 0, 0},
    {St::P, Ev::ResultNote, 0, 3, 2, 0, 0},
    {St::S, Ev::ResultNote, 0, 3, 3, 0, 0},
    // "waitforresult": the wait screen, only while playing.
    {St::R, Ev::WaitNote, 0, 1, 0, 0, 0},
    {St::M, Ev::WaitNote, 0, 2, 0, 0, 0, true},
    {St::I, Ev::WaitNote, 0, 3, 2, 0, 0},
    {St::P, Ev::WaitNote, 0, 3, 2, 0, 0, true},
    {St::S, Ev::WaitNote, 34, 3, 3, 0, 0},
    // The dismissal notifications show their popup in every state.
    {St::R, Ev::PeerDismissNote, 37, 1, 0, 0, 0},
    {St::M, Ev::PeerDismissNote, 37, 2, 0, 0, 0, true},
    {St::I, Ev::PeerDismissNote, 37, 3, 2, 0, 0},
    {St::P, Ev::PeerDismissNote, 37, 3, 2, 0, 0},
    {St::S, Ev::PeerDismissNote, 37, 3, 3, 0, 0},
    {St::R, Ev::ThisDismissNote, 37, 1, 0, 0, 0},
    {St::M, Ev::ThisDismissNote, 37, 2, 0, 0, 0, true},
    {St::I, Ev::ThisDismissNote, 37, 3, 2, 0, 0},
    {St::P, Ev::ThisDismissNote, 37, 3, 2, 0, 0},
    {St::S, Ev::ThisDismissNote, 37, 3, 3, 0, 0},
    // "roomdisconnected": not over the intro (which posts it again only
    // when both sides have left, as the room-lost event leaves them).
    {St::R, Ev::RoomLostNote, 40, 1, 0, 0, 0},
    {St::M, Ev::RoomLostNote, 40, 2, 0, 0, 0, true},
    {St::I, Ev::RoomLostNote, 0, 3, 2, 0, 0},
    {St::P, Ev::RoomLostNote, 40, 3, 2, 0, 0},
    {St::S, Ev::RoomLostNote, 40, 3, 3, 0, 0},
    // The back key.
    {St::R, Ev::BackKey, 0, 1, 0, 0, 0, false, Then::MainMenu},
    {St::M, Ev::BackKey, 0, 2, 0, 0, 0, true},
    {St::I, Ev::BackKey, 0, 3, 2, 0, 0},
    {St::P, Ev::BackKey, 35, 3, 2, 0, 0},
    {St::S, Ev::BackKey, 34, 3, 3, 0, 0},
    // An accepted invitation: a loss once an opponent was found.
    {St::R, Ev::AcceptInvitation, 0, 2, 0, 0, 0, true, Then::NewOnlineScene},
    {St::M, Ev::AcceptInvitation, 0, 2, 0, 0, 0, true, Then::NewOnlineScene},
    {St::I, Ev::AcceptInvitation, 0, 2, 0, 0, 1, true, Then::NewOnlineScene},
    {St::P, Ev::AcceptInvitation, 0, 2, 0, 0, 1, true, Then::NewOnlineScene},
    {St::S, Ev::AcceptInvitation, 0, 2, 0, 0, 1, true, Then::NewOnlineScene},
    // The host cancels the matching.
    {St::R, Ev::CancelGame, 0, 1, 0, 0, 0},
    {St::M, Ev::CancelGame, 0, 1, 0, 0, 0},
    {St::I, Ev::CancelGame, 0, 3, 2, 0, 0},
    {St::P, Ev::CancelGame, 0, 3, 2, 0, 0},
    {St::S, Ev::CancelGame, 34, 3, 3, 0, 0},
    // A quick message from the peer: dropped in the room menu only.
    {St::R, Ev::PeerChat, 0, 1, 0, 0, 0, false, Then::Same, false},
    {St::M, Ev::PeerChat, 0, 2, 0, 0, 0, true, Then::Same, true},
    {St::I, Ev::PeerChat, 0, 3, 2, 0, 0, false, Then::Same, true},
    {St::P, Ev::PeerChat, 0, 3, 2, 0, 0, false, Then::Same, true},
    {St::S, Ev::PeerChat, 34, 3, 3, 0, 0, false, Then::Same, true},
    // No tray piece fits: this side has no moves only while it plays; the
    // opponent (the client here) is still playing, so the server decides.
    {St::R, Ev::OutOfMoves, 0, 1, 0, 0, 0},
    {St::M, Ev::OutOfMoves, 0, 2, 0, 0, 0, true},
    {St::I, Ev::OutOfMoves, 34, 3, 3, 0, 1},
    {St::P, Ev::OutOfMoves, 34, 3, 3, 0, 1},
    {St::S, Ev::OutOfMoves, 34, 3, 3, 0, 0},
    // This player clears a line: it scores and attacks only while the round
    // is played, not over the intro nor after the result.
    {St::R, Ev::ClearingMove, 0, 1, 0, 0, 0},
    {St::M, Ev::ClearingMove, 0, 2, 0, 0, 0, true},
    {St::I, Ev::ClearingMove, 0, 3, 2, 0, 0},
    {St::P, Ev::ClearingMove, 0, 3, 2, 0, 0, false, Then::Same, false, true},
    {St::S, Ev::ClearingMove, 34, 3, 3, 0, 0},
    // The opponent's score record: taken only while the round is played.
    {St::R, Ev::PeerScore, 0, 1, 0, 0, 0},
    {St::M, Ev::PeerScore, 0, 2, 0, 0, 0, true},
    {St::I, Ev::PeerScore, 0, 3, 2, 0, 0},
    {St::P, Ev::PeerScore, 0, 3, 2, 0, 0, false, Then::Same, false, true},
    {St::S, Ev::PeerScore, 34, 3, 3, 0, 0},
};

class SceneEvents : public OnlineSceneTest, public ::testing::WithParamInterface<Case> {
protected:
    void send(Ev e) {
        auto* center = eng::NotificationCenter::getInstance();
        switch (e) {
            case Ev::PeerLeft:
                online->onPvPPeerLeft(kRoom);
                break;
            case Ev::LeftRoom:
                online->onPvPLeftRoom(kRoom);
                break;
            case Ev::OutGame:
                online->onPvPOutGame();
                break;
            case Ev::RoomLost:
                online->onRoomDisconnected();
                break;
            case Ev::RestartNote:
                center->postNotification("restartgame");
                break;
            case Ev::ResultNote:
                center->postNotification("gameresult");
                break;
            case Ev::WaitNote:
                center->postNotification("waitforresult");
                break;
            case Ev::PeerDismissNote:
                center->postNotification("peerdissmiss");
                break;
            case Ev::ThisDismissNote:
                center->postNotification("thisdissmiss");
                break;
            case Ev::RoomLostNote:
                center->postNotification("roomdisconnected");
                break;
            case Ev::BackKey:
                backKey();
                break;
            case Ev::AcceptInvitation:
                PopupInvitation::getInstance()->pushInvitation(Invitation{"invite-7", "Zed"});
                frames(2);
                PopupInvitation::getInstance()->onAccept();
                break;
            case Ev::CancelGame:
                online->onPvPCancelGame();
                break;
            case Ev::PeerChat:
                peer->myMessageIndex = 2;
                fromPeerText(peer->serializeDataOut(dataType::Message));
                break;
            case Ev::OutOfMoves:
                online->eventGameOver(nullptr);
                break;
            case Ev::ClearingMove:
                clearLines(1);
                break;
            case Ev::PeerScore: {
                // One line of the client's (this side is the server), as its build sends it.
                dataScore score;
                score.clientScore = score.serverScore = 10;
                score.clientLines = score.serverLines = 1;
                fromPeerText(PvpMessage::writeText(dataType::Score, PvpMessage::packRecord(score)));
                break;
            }
        }
    }
};

TEST_P(SceneEvents, ShowsWhatTheStateAndTheEventCallFor) {
    const Case& c = GetParam();
    reach(c.state);
    const int32_t winsBefore = wins(), lossesBefore = losses();
    eng::Scene* before = running();
    const bool mine = c.event == Ev::ClearingMove;
    const bool scoring = mine || c.event == Ev::PeerScore;
    // The attacked side's bar and both round scores as they were (a round
    // decided by no moves gave the winner the whole bar).
    eng::ProgressTimer* attacked = online->getHudLayer()->hpBar[mine ? 1 : 0];
    ASSERT_TRUE(attacked);
    const float barBefore = attacked->getPercentage();
    const int32_t scoreBefore = PvpManager::getInstance()->getScore(mine);
    const int32_t peerSawBefore = peer->getScore(false);
    send(c.event);
    if (scoring) {
        frames(1);
        EXPECT_EQ(PvpManager::getInstance()->getScore(mine) - scoreBefore, c.scored ? 10 : 0);
        EXPECT_EQ(effectsShowing("rocket_01.png"), c.scored ? 1 : 0);
        EXPECT_EQ(attacked->getPercentage() < barBefore, c.scored);
    }
    exchange();
    if (mine) {
        EXPECT_EQ(peer->getScore(false) - peerSawBefore, c.scored ? 10 : 0);
    }
    if (c.state == St::I && c.event != Ev::RestartNote) {
        // Nothing of a result is shown over the intro.
        frames(2);
        for (int tag : {34, 36, 40}) EXPECT_EQ(popup(tag), nullptr) << "tag " << tag;
    }
    if (c.event == Ev::PeerChat) {
        // The bubble lasts 2 s; look at it while it is up.
        frames(30);
        EXPECT_EQ(bubbleText(online->getChatLayer()->getRightBubble()) == LayerMessage::getMessages().at(2),
                  c.bubble);
    }
    seconds(3.0);
    exchange();
    frames(2);

    EXPECT_EQ(wins() - winsBefore, c.winsUp);
    EXPECT_EQ(losses() - lossesBefore, c.lossesUp);
    switch (c.then) {
        case Then::Same:
            ASSERT_EQ(running(), before);
            break;
        case Then::MainMenu:
            EXPECT_NE(dynamic_cast<SceneMainMenu*>(running()), nullptr);
            return;
        case Then::NewOnlineScene: {
            auto* next = dynamic_cast<SceneMultiplayer*>(running());
            ASSERT_NE(next, nullptr);
            EXPECT_NE(next, before);
            online = next;
            auto accepted = host.callsOf("MultiInvitationAccepted");
            ASSERT_EQ(accepted.size(), 1u);
            EXPECT_EQ(accepted[0].args.at(0).text, "invite-7");
            EXPECT_TRUE(online->isGoingToInvitationRoom());
            break;
        }
    }
    EXPECT_EQ(shownPopupTag(), c.popup);
    EXPECT_EQ(layerAndState(), std::make_pair(c.layer, c.match));
    EXPECT_EQ(loadingShown(), c.loading);
}

INSTANTIATE_TEST_SUITE_P(EveryStateAndEvent, SceneEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string s = stateName(info.param.state);
                             s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
                             return s + "_" + eventName(info.param.event);
                         });

}  // namespace
