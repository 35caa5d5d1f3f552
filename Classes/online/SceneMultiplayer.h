// The online match scene: a gameplay scene running a fresh classic board
// (nothing of it is saved) with the single-player HUD hidden, and three
// layers of its own it switches between: the room menu (avatar, name,
// lifetime wins and losses, four buttons), the matching wait (only the
// loading popup) and the match board with the two-player HUD and the quick
// chat. It turns every room event and board event into calls on PvpManager,
// and shows what PvpManager's notifications report: rounds, attacks, round
// results, dismissals and lost rooms.
//
// While it is the running scene it holds the online-room and the native
// listener slots. A scene that another online scene has replaced (an
// invitation accepted here) ignores the match notifications still reaching
// it during the fade, and its destructor leaves the new scene's match alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "gameplay/SceneGameplay.h"
#include "ui/VisibleArea.h"
#include "services/host/NativeUtils.h"

class LayerHudMulti;
class LayerMessage;
class PopupConfirm;

// The layer the scene shows.
enum LAYER_TYPE : int32_t {
    LAYER_ROOM_MENU = 1,
    LAYER_MATCHING = 2,
    LAYER_GAMEPLAY = 3,
};

// Where a match stands.
enum eMatchState : int32_t {
    MATCH_IDLE = 0,     // no round: room menu or matching
    MATCH_INTRO = 1,    // the versus intro of a round runs
    MATCH_PLAYING = 2,  // a round is played
    MATCH_RESULT = 3,   // the round is over and its result popup was shown
    MATCH_LEFT = 4,     // the match is being left (0 again when that step ends)
};

class SceneMultiplayer : public SceneGameplay, public NativeUtilsListener {
public:
    // ---- tags and z-orders of the scene's children ----
    static constexpr int kRoomMenuTag = 1;
    static constexpr int kBoardTag = 3;
    static constexpr int kHudMultiZ = 2;
    static constexpr int kChatZ = 3;
    static constexpr int kPopupZ = 1000;
    static constexpr int kNoInternetTag = 32;
    static constexpr int kWaitingTag = 33;
    static constexpr int kRoundResultTag = 34;
    static constexpr int kExitConfirmTag = 35;
    static constexpr int kQuitResultTag = 36;
    static constexpr int kDismissTag = 37;
    static constexpr int kCloudChoiceTag = 39;
    static constexpr int kRoomLostTag = 40;
    // The room menu's buttons, children of the room menu node.
    static constexpr int kSignOutTag = 21;
    static constexpr int kQuickGameTag = 22;
    static constexpr int kInviteTag = 23;
    static constexpr int kBackTag = 24;
    // Emotion bubbles come this long after an attack.
    static constexpr float kEmotionDelay = 1.5f;
    static constexpr float kSignOutRefreshDelay = 0.1f;
    // Room kept free at the ends of a room menu button's title.
    static constexpr float kTitleMargin = 40.f;

    // The notifications of a match, each observed from construction to
    // destruction.
    static const char* const kMatchNotifications[12];

    static eng::RefPtr<SceneMultiplayer> create();
    SceneMultiplayer();
    ~SceneMultiplayer() override;
    const char* getTypeName() const override { return "SceneMultiplayer"; }

    bool init() override;
    // Starts the fresh board, then keeps its pieces still until a round.
    void onEnter() override;
    void onExit() override;

    // ---- layers and states ----
    void showLayer(int32_t layer);
    bool isPlaying() const;
    bool isIniting() const;
    bool isEndGame() const;
    bool isInGameplay() const;
    int32_t getCurrentLayer() const { return currentLayer; }
    int32_t getMatchState() const { return matchState; }

    // ---- room menu, sign-in and the cloud copy ----
    void initRoomMenu();
    void testOnUpdateInfo(eng::Ref* sender = nullptr);
    void onRoomMenuPressed(eng::Ref* sender);
    void showInternetPopup();
    void onSignIn(eng::Ref* sender = nullptr);
    void onQuickGame(eng::Ref* sender = nullptr);
    void onInvite(eng::Ref* sender = nullptr);
    void onHidePopup();
    void onHidePopupAndExitRoom();
    void onLoadingCancel();
    void loadInvitation();
    void onPvPSignInResult(bool signedIn) override;
    void onLoadGameDataDoneCallback(const std::string& data) override;

    // ---- room events ----
    void onRoomDisconnected() override;
    void onPvPMessageReceived(const std::string& message) override;
    void onPvpJoinRoom(const std::string& roomId) override;
    void onPvPStartGame(const std::string& roomId) override;
    void onPvPCancelGame() override;
    void onPvPPeerLeft(const std::string& roomId) override;
    void onPvPLeftRoom(const std::string& roomId) override;
    void onPvPOutGame() override;
    void onPvPLoadUserName(bool isThisPlayer, const std::string& name) override;
    void onPvPLoadUserImage(bool isThisPlayer, const uint32_t* pixels, int64_t count, int width,
                            int height) override;
    void onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) override;
    void onPvPInvitationRemoved(const std::string& invitationId) override;
    void onAcceptInvitation(eng::Ref* sender) override;

    // ---- rounds ----
    void onStartNewGameWithNewOpponent(eng::Ref* sender = nullptr);
    void initGamePlayLayer();
    void initPlayersInfos();
    void onInitPlayerDone();
    void onIncreaseScoreV2(int lineScore, int blockScore, eng::Vec2 point) override;
    void eventGameOver(eng::Ref* event) override;
    void eventWinGame(eng::Ref* event) override;
    void onScoreChanged(eng::Ref* sender = nullptr);
    void onShowThisAttack(eng::Ref* sender = nullptr);
    void onShowThatAttack(eng::Ref* sender = nullptr);
    void onShowPeerMessage(eng::Ref* sender = nullptr);
    void onShowClientWaitResult(eng::Ref* sender = nullptr);

    // ---- results, dismissals and leaving ----
    void onRoundResult(eng::Ref* sender = nullptr);
    void onRestartPopupOk();
    void onRestartPopupCancel();
    void onShowPeerDisconnectedPopup(eng::Ref* sender = nullptr);
    void onShowThisDisconnectedPopup(eng::Ref* sender = nullptr);
    void onRoomDisconnectedPopup(eng::Ref* sender = nullptr);
    void onExitMatch();
    void resetGameplay();
    void hideAllPopup();
    void hidePopup(int tag);
    void testOnKeyReleased(eng::KeyCode code, eng::Event* event) override;

    LayerHudMulti* getHudLayer() const { return hudLayer; }
    LayerMessage* getChatLayer() const { return chatLayer; }
    eng::Node* getRoomMenuNode() const { return roomMenuNode; }
    bool isGoingToInvitationRoom() const { return goingToInvitationRoom; }
    const std::string& getCloudSaveText() const { return cloudSaveText; }

private:
    // This scene still holds the room listener slot: no later scene has
    // taken over the match.
    bool isActiveScene() const;
    void onMatchNotification(const std::string& name);
    // Keeps the room's id; a new id ends the move into an invitation's room.
    void storeRoomId(const std::string& roomId);
    // A leave of the room this scene is leaving for an invitation.
    bool belongsToLeftRoom(const std::string& roomId) const;
    // A typed confirm popup at the popup z-order under the tag, shown.
    PopupConfirm* showConfirm(int type, int tag, std::function<void()> first, std::function<void()> second);
    void showLoading(const std::string& textKey, std::function<void()> cancel);
    void enableBoardTouches(bool enabled);
    // An emotion bubble on the opponent's side a moment from now.
    void showEmotionLater(int32_t bonus);

    // The room menu keeps to the middle of the visible area.
    AreaLayout areaLayout;
    int32_t currentLayer = 0;
    int32_t matchState = MATCH_IDLE;
    std::vector<eng::Node*> layerNodes;
    LayerHudMulti* hudLayer = nullptr;
    LayerMessage* chatLayer = nullptr;
    eng::Node* roomMenuNode = nullptr;
    eng::Sprite* avatarSprite = nullptr;
    eng::Label* winsLabel = nullptr;
    eng::Label* lossesLabel = nullptr;
    eng::Label* playerNameLabel = nullptr;
    std::string cloudSaveText;
    bool goingToInvitationRoom = false;
    eng::Vec2 lastScorePosition;
};
