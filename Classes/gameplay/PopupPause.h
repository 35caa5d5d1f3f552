// The pause popup over a running classic or puzzle game: Resume, Home,
// Replay (classic) or Next (puzzle), and the music and sound switches.
// Showing it stops nothing; its dimming takes the touches meanwhile. A switch
// acts when it is pressed; a press the system cancels leaves the setting as
// the switch shows it.
#pragma once

#include "engine/render/sprite.h"
#include "services/GameManager.h"
#include "ui/BasePopup.h"
#include "ui/ButtonOpacity.h"
#include "ui/ToggleButton.h"

class SceneGameplay;

class PopupPause : public BasePopup {
public:
    // Tags of the two buttons that share one place on the box.
    static constexpr int kReplayTag = 2;
    static constexpr int kNextTag = 3;

    static eng::RefPtr<PopupPause> create();
    const char* getTypeName() const override { return "PopupPause"; }
    bool init() override;

    using BasePopup::show;
    void prepareAndShow(SceneGameplay* scene, int mode);

    void onResumeClick();
    void onReplayClick();
    void onNextClick();
    void onHomeClick();

    eng::Sprite* getBoxSprite() const { return boxSprite; }
    ToggleButton* getMusicToggle() const { return musicToggle; }
    ToggleButton* getSoundToggle() const { return soundToggle; }
    ButtonOpacity* getResumeButton() const { return resumeButton; }
    ButtonOpacity* getHomeButton() const { return homeButton; }
    ButtonOpacity* getReplayButton() const;
    ButtonOpacity* getNextButton() const;
    int getGameMode() const { return gameMode; }

private:
    // Turns music / effects on or off as asked, when they are not so already.
    static void applyMusic(bool on);
    static void applySound(bool on);

    int gameMode = GAME_MODE_CLASSIC;
    SceneGameplay* gameplayScene = nullptr;
    eng::Sprite* boxSprite = nullptr;
    ToggleButton* musicToggle = nullptr;
    ToggleButton* soundToggle = nullptr;
    ButtonOpacity* resumeButton = nullptr;
    ButtonOpacity* homeButton = nullptr;
};
