// The two-player profile shared by the match HUD, the versus intro and the
// match result screen: for each side a container with picture, name,
// counters and HP bar. A mixin without a base: each screen inherits it beside
// its engine base and builds into the containers what it shows; every
// operation skips what a screen did not build. Index 0 (isThis true) is this
// player on the left, index 1 the opponent on the right. The references are
// not owned: the nodes belong to the screen's node tree.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/node.h"
#include "engine/render/label.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/layout.h"
#include "ui/VisibleArea.h"

class LayerProfile {
public:
    static constexpr int kLeftContainerTag = 1;
    static constexpr int kRightContainerTag = 2;
    static constexpr int kAvatarTag = 10;
    static constexpr int kNameTag = 11;
    static constexpr int kWinValueTag = 14;
    static constexpr int kLoseValueTag = 15;

    virtual ~LayerProfile() = default;

    // Empties and rebuilds both containers through initPlayerInfo.
    virtual void resetProfile();
    // The side's picture becomes the texture, stretched to avatarSize.
    virtual void setPlayerProfileImage(eng::Texture2D* texture, bool isThis);
    // Builds one side into the container; the screens supply it.
    virtual void initPlayerInfo(eng::Node* container, bool isThis);
    // The container's label with that tag shows the text.
    virtual void setLabelString(eng::Node* container, int tag, const std::string& text);
    // Captions and names again in the current language and its font.
    virtual void onChangeLanguage();

    // An empty name shows the text of "common_player_txt".
    void setPlayerProfileName(const std::string& name, bool isThis);
    void setPlayerTotalWinlose(int32_t wins, int32_t losses, bool isThis);
    void setPlayerProfileWinlose(int32_t wins, int32_t losses, bool isThis);
    // Points a side scores drain the other side's bar: this player's score
    // (isThis true) sets the right bar, the opponent's the left one.
    void setPlayerScore(int32_t score, bool isThis);

    static int sideOf(bool isThis) { return isThis ? 0 : 1; }
    // The label in the current language (a non-empty key sets its text),
    // keeping its outline.
    static void relanguage(eng::Label* label, const std::string& key);

    // ---- what a screen built, by side ----
    std::array<eng::Node*, 2> playerNode{};
    std::array<eng::Sprite*, 2> avatar{};
    std::array<eng::Sprite*, 2> avatarHolder{};
    std::array<eng::Sprite*, 2> winEffect{};
    std::array<eng::Sprite*, 2> winnerFrame{};
    std::array<eng::Label*, 2> winTitle{};
    std::array<eng::Label*, 2> loseTitle{};
    std::array<eng::Label*, 2> nameLabel{};
    std::array<eng::Label*, 2> winValue{};
    std::array<eng::Label*, 2> totalWinValue{};
    std::array<eng::Label*, 2> totalLoseValue{};
    std::array<eng::Label*, 2> loseValue{};
    std::array<eng::ProgressTimer*, 2> hpBar{};
    // The size a new picture is stretched to.
    eng::Size avatarSize;
    // The widths a screen leaves for a name and for a caption (0: any).
    float nameWidth = 0;
    float captionWidth = 0;

protected:
    // The two side containers, children of the screen at z 0 with the tags
    // 1 (left) and 2 (right).
    void makeContainers(eng::Node* screen);

    // ---- shared by the two full-screen profile screens ----
    // Pictures of 150 x 150 and the widths of the large boxes.
    void useLargeBoxes();
    // The two boxes at rest, each at its largeBoxPlace.
    void placeLargeBoxes();
    // Where the side's large box rests: 150 points left (side 0) or right
    // (side 1) of the window's middle, 100 above it.
    static eng::Vec2 largeBoxPlace(int side);
    // The picture's place in a large box (its holder and the result screen's
    // frame and sparkle share it).
    static constexpr eng::Vec2 kLargePicturePlace{0, 55};
    // A window-sized layout over a black sheet at 100 that swallows every touch.
    static void coverWindow(eng::ui::Layout* screen);
    // A full-window screen laid out from the middle of the area follows a
    // change of it: its sheet takes the new size and every child moves with
    // the centre (a child sliding in keeps its slide: moves add increments).
    static void followCentre(eng::Node* screen, const VisibleArea& area, const VisibleArea& before);
    static constexpr int kAvatarHolderTag = 17;
    // Room for a caption beside its number, and for a name under a picture.
    static constexpr float kLargeCaptionWidth = 140.f;
    static constexpr float kLargeNameWidth = 280.f;
    // The large box of the intro and the result screen: picture, holder,
    // name in nameFont, wins and losses with their captions, mirrored on
    // the right side.
    void buildLargeBox(eng::Node* container, bool isThis, const std::string& nameFont);
    // Names (an empty one is logged and keeps the label), pictures (a null
    // one is logged and keeps the picture) and the four numbers of the large
    // boxes, as the intro and the result screen take them.
    void fillLargeBoxes(const std::string& thisName, const std::string& otherName, eng::Texture2D* thisImage,
                        eng::Texture2D* otherImage, int32_t thisWins, int32_t otherWins, int32_t thisLosses,
                        int32_t otherLosses);
    // Puts a process-wide screen on top of parent at the origin: taken off
    // its old parent first, with every action still running on it stopped.
    static void placeOnTop(eng::Node* screen, eng::Node* parent);
    static void takeOff(eng::Node* screen);

    // Forgets every element reference of a side (its container stays).
    void forgetSide(int side);
    // The sprite is scaled so that what it shows fills size exactly.
    static void stretchTo(eng::Sprite* sprite, const eng::Size& size);
    // The sprite shows the whole texture, scaled to fill size exactly.
    static void fitPicture(eng::Sprite* sprite, eng::Texture2D* texture, const eng::Size& size);
};
