// The settings panel of the main menu: music and sound switches, sign-in to
// and sign-out of the games service, and the tutorial replay. It also carries
// the language button, which stays hidden. Every text follows
// "changelanguage", also while the panel is hidden. The waits it shows (the
// loading popup on the panel) end a second later, or by the cancel button,
// whose action holds nothing of the panel.
#pragma once

#include "engine/core/touch.h"
#include "engine/ui/button.h"
#include "ui/BasePopupMulti.h"
#include "ui/ToggleButton.h"

class PopupSetting : public BasePopupMulti {
public:
    static constexpr int kSoundLabelTag = 11;
    static constexpr int kMusicLabelTag = 12;
    static constexpr int kServiceLabelTag = 13;
    static constexpr int kLanguageButtonTag = 14;
    static constexpr int kTutorialButtonTag = 15;
    static constexpr int kTitleTag = 16;
    static constexpr int kLanguageChooserZ = 100;
    static constexpr float kTitleFontSize = 80;
    static constexpr float kLineFontSize = 35;
    // How long a sign-in or sign-out request waits before the switch shows
    // the games service's state again.
    static constexpr float kSignInWait = 1.0f;

    // Null when the panel cannot be built.
    static eng::RefPtr<PopupSetting> create();
    PopupSetting();
    ~PopupSetting() override;
    const char* getTypeName() const override { return "PopupSetting"; }

    bool init() override;
    void Show() override;
    // Re-texts the title, the three lines and both buttons in the current
    // language; the object is ignored.
    virtual void onChangeLanguage(eng::Ref* object);
    // The three switches show the music, the effects and the sign-in state.
    void updateUI();

    // Touch handlers of the switches: they act on touch-down.
    void onMusicClicked(eng::Ref* sender, eng::ui::TouchEventType type);
    void onSoundclicked(eng::Ref* sender, eng::ui::TouchEventType type);
    void onSignInClicked(eng::Ref* sender, eng::ui::TouchEventType type);
    void onTutorialClicked(eng::Ref* sender);
    void onLanguageClicked(eng::Ref* sender);
    void onCloseClicked(eng::Ref* sender);

    // The wait's cancel action: only hides the loading popup.
    static void hideLoadingOnCancel();
    void finishSignOut();
    void refreshSignInToggle();

    ToggleButton* getMusicToggle() const { return musicToggle; }
    ToggleButton* getSoundToggle() const { return soundToggle; }
    ToggleButton* getSignInToggle() const { return signInToggle; }
    eng::ui::Button* getLanguageButton() const { return languageButton; }

protected:
    // Children of the panel, not owned.
    ToggleButton* musicToggle = nullptr;
    ToggleButton* soundToggle = nullptr;
    ToggleButton* signInToggle = nullptr;
    eng::ui::Button* languageButton = nullptr;

private:
    ToggleButton* addToggle(const eng::Vec2& pos,
                            void (PopupSetting::*handler)(eng::Ref*, eng::ui::TouchEventType));
    // A touch that ends or is taken away leaves the switch showing the real
    // state, whatever the finger did to the picture.
    void showRealState(ToggleButton* toggle);
};
