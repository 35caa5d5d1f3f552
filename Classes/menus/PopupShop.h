// The coin shop: a panel popup with the player's coin count and one tile that
// plays a rewarded video and pays 30 coins once the video reports its reward.
// The shop takes the rewarded-video listener slot when it is shown and keeps it
// while shown, while a video it started runs, or until the video it asked for
// when built is answered, so the video events of another screen (the in-game
// HUD's free hint) never pay shop coins. A grant adds to
// the player record's gold as it stands at that moment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/render/label.h"
#include "services/host/AdmobHelper.h"
#include "ui/BasePopupMulti.h"

class PopupShop : public BasePopupMulti, public AdmobListener {
public:
    static constexpr int kTitleTag = 11;
    static constexpr int kWatchVideoTag = 6;
    static constexpr int kCloseTag = 7;
    static constexpr int kVideoCoins = 30;
    // Height of the video tile's centre over the panel's while it is the
    // only tile: the middle of the inner panel's room under the counter.
    static constexpr float kLoneTileY = -22;
    static constexpr const char* kNotificationBuyDone = "shopbuydone";
    static constexpr const char* kNotificationChangeLanguage = "changelanguage";

    // Null when the popup cannot be built. Built hidden.
    static eng::RefPtr<PopupShop> create();
    PopupShop();
    ~PopupShop() override;
    const char* getTypeName() const override { return "PopupShop"; }

    bool init() override;
    void Show() override;
    void Hide() override;

    // Title text and font, counter font (also while hidden).
    virtual void onChangeLanguage(eng::Ref* sender);
    void onRewarded() override;
    void onRewardedVideoAdClosed() override;
    void onRewardedVideoAdFailedToLoad() override;
    void onRewardedVideoAdLoaded() override;
    void onRewardedVideoAdOpened() override;
    void onRewardedVideoStarted() override;
    void onRewardedVideoAdLeftApplication() override;

    // One coin tile on the panel: the icon, the value above it and an
    // optional caption below.
    void createButton(int tag, const std::string& icon, int value, const std::string& caption,
                      const eng::Vec2& pos);
    void onButtonPressed(eng::Ref* sender);
    void setBtnAdrewardEnable(bool enabled);
    // Pays the amount into the player record's gold, counts the counter up,
    // saves, plays the coin sound and posts "shopbuydone".
    void onAchieveCoin(int32_t amount);

    // Runs when the shop gives the slot up (hidden, its video closed, its load
    // answered), so the screen below can take it back: otherwise the video
    // events, the "loaded" report among them, would reach nobody.
    void setOnVideoSlotReleased(std::function<void()> callback) { onVideoSlotReleased = std::move(callback); }

    int32_t getCoins() const { return coins; }
    eng::Label* getCoinLabel() const { return coinLabel; }
    bool getRewarded() const { return rewarded; }

private:
    // Takes the listener slot / gives it up when nothing of the shop needs it.
    void holdVideoListener();
    void releaseVideoListenerWhenIdle();

    // The lowest point of the title's box, in panel coordinates.
    float titleBottom() const;
    // Puts the counter row (bar, coin, count) under the title.
    void placeCounterBelowTitle();

    int32_t coins = 0;
    eng::Label* coinLabel = nullptr;  // child of the panel
    eng::Sprite* counterBar = nullptr;
    eng::Sprite* counterCoin = nullptr;
    bool rewarded = false;
    // A video started from this shop has not closed yet.
    bool videoRunning = false;
    // The video the shop asked for when it was built has not been answered.
    bool loadPending = false;
    std::function<void()> onVideoSlotReleased;
};
