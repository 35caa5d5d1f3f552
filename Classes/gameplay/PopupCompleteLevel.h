// The popup that closes a puzzle level, won or lost. A win shows the gold
// star shrinking into place with a burst of sparks and a congratulation
// shower, after the gift box when the first clear of a gift level paid out
// gifts; a loss shows the failed star at once. Then the title and the buttons
// fade in one after another: Next (only when a next level is unlocked),
// Replay, Home and Share.
#pragma once

#include <vector>

#include "engine/render/label.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "gameplay/EffectOpenGift.h"
#include "ui/BasePopup.h"
#include "ui/ButtonOpacity.h"

class SceneGameplay;

class PopupCompleteLevel : public BasePopup {
public:
    // The gift effect of a show is the popup's child with this tag.
    static constexpr int kGiftEffectTag = 123;
    static constexpr float kStarScale = 0.7f;
    static constexpr float kStarStartScale = 5.0f;
    static constexpr float kStarLandTime = 0.6f;
    // When the title and Next fade in, and when the shower starts, on a win
    // without and with gifts (fixed times: they do not wait for the gifts).
    static constexpr float kTitleDelayWin = 0.6f;
    static constexpr float kShowerDelayWin = 0.9f;
    static constexpr float kTitleDelayGifts = 4.6f;
    static constexpr float kShowerDelayGifts = 4.9f;
    static constexpr float kButtonStep = 0.15f;
    static constexpr float kFadeInTime = 0.5f;

    static eng::RefPtr<PopupCompleteLevel> create();
    const char* getTypeName() const override { return "PopupCompleteLevel"; }
    bool init() override;

    using BasePopup::show;
    void prepareAndShow(SceneGameplay* scene, bool win, std::vector<GiftData> gifts);
    // Also hides both particle systems.
    void hide() override;

    void onNextClick();
    void onReplayClick();
    void onHomeClick();
    void onShareClick();

    eng::Sprite* getBoxSprite() const { return boxSprite; }
    eng::Sprite* getStarSprite() const { return starSprite; }
    ButtonOpacity* getNextButton() const { return nextButton; }
    ButtonOpacity* getHomeButton() const { return homeButton; }
    ButtonOpacity* getShareButton() const { return shareButton; }
    ButtonOpacity* getReplayButton() const { return replayButton; }
    eng::Label* getTitleLabel() const { return titleLabel; }
    eng::ParticleSystem* getStarParticles() const { return starParticles; }
    eng::ParticleSystem* getCongratsParticles() const { return congratsParticles; }
    EffectOpenGift* getGiftEffect() const;
    bool isSharing() const { return sharing; }

private:
    // The star has arrived: the sound of the outcome, and sparks on a win.
    void starLanded(bool win);
    void hideParticles();
    void dropStar(float duration, bool win);
    static void fadeInAfter(eng::Node* node, float delay);

    SceneGameplay* gameplayScene = nullptr;
    eng::Sprite* boxSprite = nullptr;
    eng::Sprite* starSprite = nullptr;
    ButtonOpacity* nextButton = nullptr;
    ButtonOpacity* homeButton = nullptr;
    ButtonOpacity* shareButton = nullptr;
    ButtonOpacity* replayButton = nullptr;
    eng::Label* titleLabel = nullptr;
    eng::ParticleSystem* starParticles = nullptr;
    eng::ParticleSystem* congratsParticles = nullptr;
    bool sharing = false;
};
