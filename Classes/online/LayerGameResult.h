// The match result screen, shown when the player leaves an online match in
// which a round was won: both boxes with the rounds each side won and lost,
// the side with more round wins crowned (caption, sparkle, frame) or a draw
// caption, and three buttons: a new quick match, close, and share (a capture
// of the screen as "battleresult.png" with a text naming the opponent, handed
// to the host). One instance for the whole process, moved onto whichever
// scene shows it.
#pragma once

#include <string>

#include "engine/ui/layout.h"
#include "online/LayerProfile.h"
#include "ui/BaseScene.h"

class LayerGameResult : public eng::ui::Layout, public LayerProfile {
public:
    static constexpr int kTitleTag = 4;
    static constexpr int kWinnerCaptionTag = 5;
    static constexpr int kDrawCaptionTag = 6;
    static constexpr int kNewMatchTag = 7;
    static constexpr int kCloseTag = 8;
    static constexpr int kShareTag = 9;
    static constexpr int kWinEffectTag = 18;
    static constexpr int kWinnerFrameTag = 19;
    static constexpr const char* kCaptionName = "lb";
    static constexpr const char* kCaptureFile = "battleresult.png";
    static constexpr const char* kShareTitle = "Tarvolin Classic: Multiplayer!";
    static constexpr const char* kShareFormat =
        "I have just played with %s in Tarvolin Classic : Online. Join with me now! ";
    static constexpr const char* kNameFont = "UVNBinhDuong.TTF";
    static constexpr float kShareHold = 3.0f;
    // Room kept free at the ends of a button caption.
    static constexpr float kCaptionMargin = 30.f;

    // The one result screen, made on first use and kept; null when its
    // initialisation fails (the next call tries again).
    static LayerGameResult* getInstance();
    // Drops the instance so the next getInstance makes a new one (tests).
    static void destroyInstanceForTests();

    const char* getTypeName() const override { return "LayerGameResult"; }
    bool init() override;

    void resetProfile() override;
    void initPlayerInfo(eng::Node* container, bool isThis) override;
    void onChangeLanguage() override;

    // Names, pictures and the four numbers; the crown follows the wins.
    void initData(const std::string& thisName, const std::string& otherName, eng::Texture2D* thisImage,
                  eng::Texture2D* otherImage, int32_t thisWins, int32_t otherWins, int32_t thisLosses,
                  int32_t otherLosses);
    // The side's numbers; for this player's side the crown follows them too.
    void setPlayerProfileWinlose(int32_t wins, int32_t losses, bool isThis);
    // Crowns the side with more round wins (left, right), or shows a draw.
    void setEffectWin(int32_t left, int32_t right);

    void show(eng::Node* parent);
    void hide();
    void onInitAnimation();

    void onReplayGame();
    void onQuit();
    void onShareResult();
    void onAfterCaptured(bool succeeded, const std::string& path);
    void onLoadingCancel();

    // The share text for the opponent's name (inserted as it is, never a format).
    static std::string shareMessage(const std::string& peerName);

    int32_t getWinnerState() const { return winnerState; }
    bool isSharing() const { return sharing; }

private:
    void endSharing();

    // -1 this player (left) won more rounds, 1 the opponent, 0 a draw.
    int32_t winnerState = 0;
    bool sharing = false;
    std::string peerName;
    // The background covers the area; the rest keeps to its middle.
    BaseScene::BGSprites background;
    AreaLayout areaLayout;
};
