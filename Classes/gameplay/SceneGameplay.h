// The screen of one single-player game on the board, classic or puzzle: the
// board layer, the in-game HUD, the four game popups, a fresh effects layer
// and the invitation banner. It turns the board layer's score, win and lose
// events into the running score, praise, the new-best text, popups, puzzle
// rewards and saves of the player record. The tutorial and the online match
// scenes derive from it. The game mode is recorded when the scene is
// initialised, so a scene fading out keeps playing by its own rules while the
// next scene changes the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/event_dispatcher.h"
#include "services/GameManager.h"
#include "services/host/MultiPlayerHelpers.h"
#include "ui/BaseScene.h"

class LayerGameplay;
class LayerGameplayUI;
class PopupPause;
class PopupOutOfMove;
class PopupRateNow;
class PopupCompleteLevel;
class PopupShop;

class SceneGameplay : public BaseScene, public MultiPlayerListener {
public:
    // z-orders of the scene's children.
    static constexpr int kHudZ = 1;
    static constexpr int kBoardZ = 2;
    static constexpr int kEffectsZ = 4;
    static constexpr int kPopupZ = 5;
    static constexpr int kBannerZ = 100;
    static constexpr int kNewBestZ = 1000;
    // The delay between the end of a puzzle level and its popup runs on the
    // scene under this action tag.
    static constexpr int kEndOfGameDelayTag = 701;
    static constexpr float kEndOfGameDelay = 0.7f;
    // A classic game over at this score or more asks for a rating, once.
    static constexpr int64_t kRateScore = 800;
    static constexpr const char* kKeyRated = "key_rated";

    static eng::RefPtr<SceneGameplay> create();
    SceneGameplay();
    ~SceneGameplay() override;
    const char* getTypeName() const override { return "SceneGameplay"; }

    bool init() override;
    // Binds the board layer's win and lose events and starts the game (a
    // classic game resumes unless the game is an online match).
    void onEnter() override;
    void onExit() override;

    // ---- board layer events ----
    virtual void eventWinGame(eng::Ref* event);
    virtual void eventGameOver(eng::Ref* event);
    virtual void onIncreaseScore(int score);
    virtual void onIncreaseScoreV2(int lineScore, int blockScore, eng::Vec2 point);

    // ---- building ----
    using BaseScene::initBG;
    // The shared background with all three parts.
    virtual void initBG();
    virtual void initUI();
    virtual void initGameplay();
    virtual void initPopups();

    // ---- invitations, the shop, keys ----
    void onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) override;
    void onPvPInvitationRemoved(const std::string& invitationId) override;
    // The answer to a sign-in asked for by the game-over popup's leaderboard
    // button takes its wait screen down.
    void onPvPSignInResult(bool signedIn) override;
    virtual void onAcceptInvitation(eng::Ref* sender);
    virtual void onShopBuyDone(eng::Ref* sender);
    virtual void testOnKeyReleased(eng::KeyCode code, eng::Event* event);

    // ---- what the HUD and the popups call ----
    // Starts a game of the recorded mode: a classic game (the saved one when
    // resuming) or the current puzzle level. Stops a pending end-of-game popup.
    // Virtual so that the tutorial's Replay can restart a guided step.
    virtual void replaceGame(bool resume);
    void showHighScoreEffect();
    // Pays for and shows the next hint of a puzzle level: a free hint first,
    // then coins at the level's price; the shop when the coins do not do.
    void hintClicked();
    void showPopupPause();
    void gotoMainMenuScene();
    void gotoPuzzleMenuScene();
    void goEditorMode(eng::Ref* sender);

    LayerGameplay* getLayerGameplay() const { return layerGameplay; }
    LayerGameplayUI* getLayerGameplayUI() const { return layerGameplayUI; }
    PopupPause* getPopupPause() const { return popupPause; }
    PopupOutOfMove* getPopupOutOfMove() const { return popupOutOfMove; }
    PopupRateNow* getPopupRateNow() const { return popupRateNow; }
    PopupCompleteLevel* getPopupCompleteLevel() const { return popupCompleteLevel; }
    PopupShop* getPopupShop() const { return popupShop; }
    // The mode and online flag the scene was initialised with.
    GameMode getGameMode() const { return gameMode; }
    bool isOnlineGame() const { return onlineGame; }
    // A lost or won game waits for its popup.
    bool isEndOfGamePending() const;

protected:
    // Binds the layer's score reports to this scene's scoring and adds it at
    // the z-order as the board layer.
    void addBoardLayer(LayerGameplay* layer, int z);

    // The children below are owned by the node tree.
    LayerGameplay* layerGameplay = nullptr;
    LayerGameplayUI* layerGameplayUI = nullptr;
    PopupPause* popupPause = nullptr;
    PopupOutOfMove* popupOutOfMove = nullptr;
    PopupRateNow* popupRateNow = nullptr;
    PopupCompleteLevel* popupCompleteLevel = nullptr;
    PopupShop* popupShop = nullptr;

    GameMode gameMode = GAME_MODE_CLASSIC;
    bool onlineGame = false;

private:
    // Runs the step after the end-of-game delay, under its tag.
    void afterEndOfGameDelay(std::function<void()> step);
    // The record reaches the device now, so a killed process keeps it.
    static void saveRecordToDevice();

    eng::RefPtr<eng::EventListenerKeyboard> keyListener;
};
