// The content of the main menu: the title art with its bouncing "10x10", the
// best classic score and the online wins under a cup, the classic, puzzle and
// online buttons, and the bottom row (settings, leaderboard, rate or more
// games, share, shop). It owns the settings panel and the coin shop, built
// hidden with it. Every element keeps its offset from the centre of the
// visible area, also when the window changes shape after it was built.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "menus/PopupSetting.h"
#include "menus/PopupShop.h"
#include "ui/ButtonOpacity.h"
#include "ui/VisibleArea.h"

class LayerMainMenu : public eng::Layer {
public:
    static constexpr const char* kNotificationChangeLanguage = "changelanguage";
    static constexpr const char* kNotificationUpdateData = "updatedataui";
    // The child name of the puzzle and online buttons' titles.
    static constexpr const char* kButtonLabelName = "label";
    static constexpr int kTitleAnimationTag = 31;
    static constexpr float kCaptionFontSize = 24;
    static constexpr float kCounterFontSize = 48;
    static constexpr float kButtonTitleFontSize = 30;
    static constexpr const char* kCounterFont = "fonts/headline.ttf";

    static eng::RefPtr<LayerMainMenu> create();
    LayerMainMenu();
    ~LayerMainMenu() override;
    const char* getTypeName() const override { return "LayerMainMenu"; }
    bool init() override;

    // ---- the buttons' handlers (the pressed button is ignored but by rate) ----
    void playClassicGameClicked(eng::Ref* sender);
    void playPuzzleGameClicked(eng::Ref* sender);
    void playOnlineGameClicked(eng::Ref* sender);
    void gotoGameplayClassicScene();
    void gotoGameplayOnlineScene();
    void showSetting(eng::Ref* sender);
    void showShop(eng::Ref* sender);
    void openLeaderBoardClicked(eng::Ref* sender);
    void openRateClicked(eng::Ref* sender);
    void openShareClicked(eng::Ref* sender);

    // The two counters from the player record as it stands.
    void onUpdateDataUI(eng::Ref* sender);
    // Texts and fonts of the two captions and the two button titles.
    virtual void onChangeLanguage(eng::Ref* sender);

    eng::Sprite* getMaskSprite() const { return maskSprite; }
    eng::Sprite* getCupSprite() const { return cupSprite; }
    eng::Sprite* getTitleSprite() const { return titleSprite; }
    eng::Sprite* getSubtitleSprite() const { return subtitleSprite; }
    eng::Sprite* getSubtitleNumberSprite() const { return subtitleNumberSprite; }
    eng::Label* getClassicScoreCaption() const { return classicScoreCaption; }
    eng::Label* getClassicScoreLabel() const { return classicScoreLabel; }
    eng::Label* getOnlineScoreCaption() const { return onlineScoreCaption; }
    eng::Label* getOnlineScoreLabel() const { return onlineScoreLabel; }
    ButtonOpacity* getClassicButton() const { return classicButton; }
    ButtonOpacity* getPuzzleButton() const { return puzzleButton; }
    ButtonOpacity* getOnlineButton() const { return onlineButton; }
    ButtonOpacity* getLeaderboardButton() const { return leaderboardButton; }
    ButtonOpacity* getRateButton() const { return rateButton; }
    ButtonOpacity* getShareButton() const { return shareButton; }
    ButtonOpacity* getShopButton() const { return shopButton; }
    ButtonOpacity* getSettingButton() const { return settingButton; }
    PopupShop* getPopupShop() const { return popupShop; }
    // The settings popup, made on first use: a start that never opens it
    // does not build it.
    PopupSetting* getPopupSetting();

protected:
    // Children of the layer, not owned.
    eng::Sprite* maskSprite = nullptr;
    eng::Sprite* cupSprite = nullptr;
    eng::Label* classicScoreCaption = nullptr;
    eng::Label* classicScoreLabel = nullptr;
    eng::Label* onlineScoreCaption = nullptr;
    eng::Label* onlineScoreLabel = nullptr;
    ButtonOpacity* classicButton = nullptr;
    ButtonOpacity* puzzleButton = nullptr;
    ButtonOpacity* onlineButton = nullptr;
    ButtonOpacity* leaderboardButton = nullptr;
    ButtonOpacity* rateButton = nullptr;
    ButtonOpacity* shareButton = nullptr;
    ButtonOpacity* shopButton = nullptr;
    ButtonOpacity* settingButton = nullptr;
    PopupShop* popupShop = nullptr;
    PopupSetting* popupSetting = nullptr;

private:
    void buildTitle(const eng::Vec2& title, const eng::Vec2& band);
    void buildCounters(const eng::Vec2& cup);
    void buildButtons(const eng::Vec2& centre);
    // A mode button with its icon raised and its title below it.
    ButtonOpacity* addModeButton(const std::string& icon, const std::string& titleKey, const eng::Vec2& pos,
                                 void (LayerMainMenu::*handler)(eng::Ref*));
    ButtonOpacity* addRoundButton(const std::string& icon, const eng::Vec2& pos,
                                  void (LayerMainMenu::*handler)(eng::Ref*));
    eng::Label* addCaption(const std::string& key, const eng::Vec2& pos);
    eng::Label* addCounter(int32_t value, const eng::Vec2& pos);
    template <class T>
    T* addElement(const eng::RefPtr<T>& node);
    // Long translations and numbers shrink to keep clear of their
    // neighbours: a label no wider than the room, a mode button's title
    // inside its button.
    static void fitButtonTitle(eng::Label* title, const ButtonOpacity* button);

    eng::Sprite* titleSprite = nullptr;
    eng::Sprite* subtitleSprite = nullptr;
    eng::Sprite* subtitleNumberSprite = nullptr;
    // Moves every element with the centre when the window changes shape (not
    // the popups, which centre themselves).
    AreaLayout areaLayout_;
};
