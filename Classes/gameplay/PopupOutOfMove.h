// The game-over popup of a classic game: the final and the best score, Home,
// Replay, Share and Leaderboard. Every show submits the score to the classic
// leaderboard. While a finger rests outside the buttons the box and the
// dimming go, so the player can look at the final board.
#pragma once

#include <cstdint>

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "ui/BasePopup.h"
#include "ui/ButtonOpacity.h"

class SceneGameplay;

class PopupOutOfMove : public BasePopup {
public:
    static eng::RefPtr<PopupOutOfMove> create();
    const char* getTypeName() const override { return "PopupOutOfMove"; }
    bool init() override;

    using BasePopup::show;
    void prepareAndShow(SceneGameplay* scene, int64_t score, int64_t best);
    // A sign-in asked for by the leaderboard button has been answered.
    void onSignInResult(bool signedIn);

    void onHomeClick();
    void onReplayClick();
    void onShareClick();
    void onLeaderboardClick();

    eng::Sprite* getBoxSprite() const { return boxSprite; }
    eng::Label* getScoreLabel() const { return scoreLabel; }
    eng::Label* getBestLabel() const { return bestLabel; }
    eng::Label* getPreviewLabel() const { return previewLabel; }
    ButtonOpacity* getHomeButton() const { return homeButton; }
    ButtonOpacity* getReplayButton() const { return replayButton; }
    ButtonOpacity* getShareButton() const { return shareButton; }
    ButtonOpacity* getLeaderboardButton() const { return leaderboardButton; }
    bool isSharing() const { return sharing; }
    int32_t getLastScore() const { return lastScore; }

private:
    SceneGameplay* gameplayScene = nullptr;
    eng::Sprite* boxSprite = nullptr;
    eng::Label* scoreLabel = nullptr;
    eng::Label* bestLabel = nullptr;
    eng::Label* previewLabel = nullptr;
    bool sharing = false;
    int32_t lastScore = 0;
    ButtonOpacity* homeButton = nullptr;
    ButtonOpacity* replayButton = nullptr;
    ButtonOpacity* shareButton = nullptr;
    ButtonOpacity* leaderboardButton = nullptr;
    // The wait screen of a sign-in from the leaderboard button is up.
    bool waitingForSignIn = false;
};
