// The in-game HUD over the board: the classic form (running score, cup, best
// score) or the puzzle form (level caption, coins, free hints, hint price,
// replay / hint / watch-video buttons), both with the pause button. It keeps
// the running classic score in its label, decides when a new best is passed,
// and runs the rewarded video that grants one free hint. While on screen it is
// the rewarded-video listener, and it takes the slot again before it shows a
// video, so the events of its own video always reach it; a shop that closes
// over the game hands the slot back to it. Every operation
// checks that its widget exists: a widget the form did not build stays null.
#pragma once

#include <vector>

#include "ui/VisibleArea.h"

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "services/host/AdmobHelper.h"
#include "ui/ButtonOpacity.h"

class SceneGameplay;

class LayerGameplayUI : public eng::Layer, public AdmobListener {
public:
    static constexpr float kCountDuration = 0.4f;
    // Tag of the "-spent coins" label that rises from the hint button.
    static constexpr int kSpentLabelTag = 77;

    static eng::RefPtr<LayerGameplayUI> create();
    const char* getTypeName() const override { return "LayerGameplayUI"; }
    ~LayerGameplayUI() override;

    bool init() override;
    // Takes the rewarded-video slot / gives it up while it still holds it.
    void onEnter() override;
    void onExit() override;
    // Takes the slot back from a screen that held it over the game (the
    // shop) and sets the video button from the host's answer, since the load
    // reports of that time went to the other screen. Nothing once the HUD has
    // left the running scene.
    void takeVideoSlotBack();

    // Builds the classic form (0), the puzzle form (1), or neither.
    void initUIBaseOnGameMode(int mode);

    // ---- the classic score ----
    void resetCurrentScore();
    int64_t getCurrentScore() const;
    void setHighestScore(int64_t score);
    // Adds to the score and returns the new total; the first time in a game
    // the total passes a best above 0 the scene shows the new-best text and
    // the high-score sound plays; from then on the best follows the score.
    int64_t increaseCurrentScore(int32_t delta);

    // ---- the puzzle widgets ----
    // The package's title and the 1-based level number, two digits at least.
    void setLevelTxt(int32_t package, int32_t level);
    void reloadHintLabel();
    void reloadCoinLabel();
    void reloadPriceLabel(float price);
    void setEnabledPuzzleModeBtns(bool enabled);
    void setBtnAdrewardEnable(bool enabled);

    // ---- buttons ----
    void onPauseClick();
    void onReplayClick();
    void onWatchVideoClick();
    void onHintClick();

    // ---- rewarded video ----
    void onRewarded() override;
    void onRewardedVideoAdClosed() override;
    void onRewardedVideoAdFailedToLoad() override;
    void onRewardedVideoAdLoaded() override;
    void onRewardedVideoAdOpened() override;
    void onRewardedVideoStarted() override;
    void onRewardedVideoAdLeftApplication() override;

    eng::Label* getScoreLabel() const { return scoreLabel; }
    eng::Label* getBestLabel() const { return bestLabel; }
    eng::Sprite* getCupSprite() const { return cupSprite; }
    eng::Label* getLevelLabel() const { return levelLabel; }
    eng::Label* getHintCountLabel() const { return hintCountLabel; }
    eng::Label* getPriceLabel() const { return priceLabel; }
    eng::Label* getCoinLabel() const { return coinLabel; }
    ButtonOpacity* getReplayButton() const { return replayButton; }
    ButtonOpacity* getVideoButton() const { return videoButton; }
    ButtonOpacity* getHintButton() const { return hintButton; }
    ButtonOpacity* getPauseButton() const { return pauseButton; }
    bool getRewarded() const { return rewarded; }

private:
    void initClassicUI();
    void initPuzzleUI();
    SceneGameplay* scene() const;
    // Stops what runs on the label and counts it from the number it shows
    // to the target in 0.4 s.
    static void countLabelTo(eng::Label* label, float target);
    void showSpentCoins(int32_t spent);

    // Widgets, children of the HUD (the hint counter of the hint box); the
    // pointers do not own them.
    eng::Label* scoreLabel = nullptr;
    eng::Label* bestLabel = nullptr;
    eng::Sprite* cupSprite = nullptr;
    eng::Label* levelLabel = nullptr;
    eng::Label* hintCountLabel = nullptr;
    eng::Label* priceLabel = nullptr;
    eng::Label* coinLabel = nullptr;
    ButtonOpacity* replayButton = nullptr;
    ButtonOpacity* videoButton = nullptr;
    ButtonOpacity* hintButton = nullptr;
    ButtonOpacity* pauseButton = nullptr;
    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    // Keeps the HUD on the visible area as it changes.
    AreaLayout areaLayout;
    std::vector<eng::Node*> topLeftGroup;  // the level caption and the coin bar
    bool rewarded = false;
};
