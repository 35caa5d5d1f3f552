/*
 * Holds the elements of two player sides as raw pointers into a screen's node tree and rebuilds or
 * updates what they point at. makeContainers fills playerNode first; initPlayerInfo or
 * buildLargeBox then stores the references that the setters read. A setter passes over an element
 * that is null, so a screen can build only part of a side. The large-box functions need
 * useLargeBoxes to run before buildLargeBox, which reads the sizes it sets.
 */
#include "online/LayerProfile.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "online/PvpManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"

namespace {
// Above every popup of a scene.
constexpr int kScreenZ = 100000;
}  // namespace

// The references are cleared between emptying the container and rebuilding it: the removed
// elements must not be reached through old pointers, and clearing any later would wipe the new
// ones that initPlayerInfo stores.
void LayerProfile::resetProfile() {
    for (int side = 0; side < 2; ++side) {
        eng::Node* container = playerNode[side];
        if (!container) continue;
        container->removeAllChildren();
        forgetSide(side);
        initPlayerInfo(container, side == 0);
    }
}

// Leaves playerNode alone, since resetProfile rebuilds into the same container. A new element
// reference in the class needs a line here too, or it would still point at a removed node after a
// reset.
void LayerProfile::forgetSide(int side) {
    avatar[side] = nullptr;
    avatarHolder[side] = nullptr;
    winEffect[side] = nullptr;
    winnerFrame[side] = nullptr;
    winTitle[side] = nullptr;
    loseTitle[side] = nullptr;
    nameLabel[side] = nullptr;
    winValue[side] = nullptr;
    totalWinValue[side] = nullptr;
    totalLoseValue[side] = nullptr;
    loseValue[side] = nullptr;
    hpBar[side] = nullptr;
}

void LayerProfile::initPlayerInfo(eng::Node*, bool) {}

void LayerProfile::stretchTo(eng::Sprite* sprite, const eng::Size& size) {
    if (!sprite) return;
    // Width and height are scaled separately, so proportions are not kept: 100 x 200 brought to
    // 150 x 150 gets scales of 1.5 and 0.75. A zero side gets scale 1 instead of a division by
    // zero.
    const eng::Size& shown = sprite->getContentSize();
    sprite->setScale(shown.width > 0 ? size.width / shown.width : 1.f,
                     shown.height > 0 ? size.height / shown.height : 1.f);
}

void LayerProfile::fitPicture(eng::Sprite* sprite, eng::Texture2D* texture, const eng::Size& size) {
    // The texture is set before stretchTo measures the sprite, so the scale is worked out with the
    // new picture in place.
    sprite->setTexture(texture);
    sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    stretchTo(sprite, size);
}

void LayerProfile::makeContainers(eng::Node* screen) {
    for (int side = 0; side < 2; ++side) {
        auto container = eng::Node::create();
        screen->addChild(container, 0, side == 0 ? kLeftContainerTag : kRightContainerTag);
        playerNode[side] = container.get();
    }
}

// A picture that arrives before the side is built is logged and dropped, not kept for later, so
// the caller has to set it again after building.
void LayerProfile::setPlayerProfileImage(eng::Texture2D* texture, bool isThis) {
    eng::log("cpp LayerProfile::setPlayerProfileImage");
    if (!texture) {
        eng::log("cpp ##### texture = null, cannot set");
        return;
    }
    eng::Sprite* sprite = avatar[sideOf(isThis)];
    if (!sprite) {
        eng::log("cpp ##### sprite not init yet, cannot set");
        return;
    }
    fitPicture(sprite, texture, avatarSize);
}

void LayerProfile::setLabelString(eng::Node* container, int tag, const std::string& text) {
    if (!container) return;
    // The cast gives null for a missing tag as well as for a node that is not a label, and both
    // change nothing. Fitting the width is left to the caller.
    if (auto* label = dynamic_cast<eng::Label*>(container->getChildByTag(tag))) label->setString(text);
}

void LayerProfile::relanguage(eng::Label* label, const std::string& key) {
    if (!label) return;
    // Outline size and colour are read before the label is changed and put back afterwards, so a
    // change of font cannot lose them.
    const int outline = label->getOutlineSize();
    const eng::Color4B outlineColor = label->getOutlineColor();
    Util::changeLanguageLb(label, key);
    if (outline > 0) label->enableOutline(outlineColor, outline);
}

void LayerProfile::onChangeLanguage() {
    for (int side = 0; side < 2; ++side) {
        relanguage(winTitle[side], "scenemulti_room_win");
        relanguage(loseTitle[side], "scenemulti_room_lose");
        // The empty key keeps the player's name as it is and renews only the font.
        relanguage(nameLabel[side], "");
        Util::fitLabelWidth(winTitle[side], captionWidth);
        Util::fitLabelWidth(loseTitle[side], captionWidth);
        Util::fitLabelWidth(nameLabel[side], nameWidth);
    }
}

void LayerProfile::setPlayerProfileName(const std::string& name, bool isThis) {
    eng::Label* label = nameLabel[sideOf(isThis)];
    if (!label) return;
    label->setString(name.empty() ? LanguageManager::getInstance()->getStringForKey("common_player_txt")
                                  : name);
    Util::fitLabelWidth(label, nameWidth);
}

namespace {
void showNumber(eng::Label* label, int32_t value) {
    if (label) label->setString(std::to_string(value));
}
}  // namespace

void LayerProfile::setPlayerTotalWinlose(int32_t wins, int32_t losses, bool isThis) {
    showNumber(totalWinValue[sideOf(isThis)], wins);
    showNumber(totalLoseValue[sideOf(isThis)], losses);
}

void LayerProfile::setPlayerProfileWinlose(int32_t wins, int32_t losses, bool isThis) {
    showNumber(winValue[sideOf(isThis)], wins);
    showNumber(loseValue[sideOf(isThis)], losses);
}

void LayerProfile::setPlayerScore(int32_t score, bool isThis) {
    // The scorer's points come off the other side's 250.
    eng::ProgressTimer* bar = hpBar[sideOf(!isThis)];
    // The bar is set from the score passed, not lowered from its present value, so repeating a
    // call with the same score drains nothing more.
    if (bar) bar->setPercentage(PvpManager::getHpPercent(score));
}

// ---- large boxes and full-screen placement ----

void LayerProfile::buildLargeBox(eng::Node* container, bool isThis, const std::string& nameFont) {
    // An element that cannot be created is skipped, and its sprite or name reference stays as it
    // was, which is null after forgetSide.
    const int side = sideOf(isThis);
    const std::string font = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    auto* texts = LanguageManager::getInstance();

    if (auto picture = Util::createSprite("user.png", kLargePicturePlace)) {
        stretchTo(picture.get(), avatarSize);
        container->addChild(picture, 0, kAvatarTag);
        avatar[side] = picture.get();
    }
    if (auto holder = Util::createSprite("box_avatar_holder.png", kLargePicturePlace)) {
        container->addChild(holder, -1, kAvatarHolderTag);
        avatarHolder[side] = holder.get();
    }
    if (auto name =
            Util::createLabel(eng::Vec2(0, -50), nameFont, texts->getStringForKey("common_player_txt"), 35)) {
        name->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        Util::fitLabelWidth(name.get(), nameWidth);
        container->addChild(name, 1, kNameTag);
        nameLabel[side] = name.get();
    }
    // Left box: caption, then number; the right box mirrors it.
    const float m = isThis ? 1.f : -1.f;
    // On the left the caption ends at x -5 and the number starts at 30; on the right, with m at
    // -1, the caption starts at 5 and the number ends at -30. The anchors sit on these inner ends,
    // so longer texts grow outward and never over their partner.
    const eng::TextHAlignment captionAlign = isThis ? eng::TextHAlignment::RIGHT : eng::TextHAlignment::LEFT;
    const eng::TextHAlignment numberAlign = isThis ? eng::TextHAlignment::LEFT : eng::TextHAlignment::RIGHT;
    auto caption = [&](const char* key, float y, const eng::Color4B& colour) -> eng::Label* {
        auto label =
            Util::createLabel(eng::Vec2(-5 * m, y), font, texts->getStringForKey(key), 30, captionAlign);
        if (!label) return nullptr;
        label->setAnchorPoint(eng::Vec2(isThis ? 1.f : 0.f, 0.5f));
        label->setTextColor(colour);
        // Blue and red on the dark screen read only with a light edge.
        label->enableOutline(eng::Color4B(255, 255, 255, 255), 2);
        Util::fitLabelWidth(label.get(), captionWidth);
        container->addChild(label, 0);
        return label.get();
    };
    auto number = [&](float y, int tag) -> eng::Label* {
        auto label = Util::createLabel(eng::Vec2(30 * m, y), font, "0", 30, numberAlign);
        if (!label) return nullptr;
        label->setAnchorPoint(eng::Vec2(isThis ? 0.f : 1.f, 0.5f));
        // The tag lets fillLargeBoxes find the number through setLabelString.
        container->addChild(label, 2, tag);
        return label.get();
    };
    winTitle[side] = caption("scenemulti_room_win", -90, eng::Color4B(0, 0, 255, 255));
    loseTitle[side] = caption("scenemulti_room_lose", -130, eng::Color4B(255, 0, 0, 255));
    winValue[side] = number(-90, kWinValueTag);
    loseValue[side] = number(-130, kLoseValueTag);
}

void LayerProfile::fillLargeBoxes(const std::string& thisName, const std::string& otherName,
                                  eng::Texture2D* thisImage, eng::Texture2D* otherImage, int32_t thisWins,
                                  int32_t otherWins, int32_t thisLosses, int32_t otherLosses) {
    // Names and numbers are found by tag in the containers and pictures through avatar, so the
    // boxes must be built before this runs.
    eng::Node* left = playerNode[0];
    eng::Node* right = playerNode[1];
    if (!thisName.empty())
        setLabelString(left, kNameTag, thisName);
    else
        eng::log("cpp ##### player name null");
    if (!otherName.empty())
        setLabelString(right, kNameTag, otherName);
    else
        eng::log("cpp ##### player name null");
    if (thisImage)
        setPlayerProfileImage(thisImage, true);
    else
        eng::log("cpp ##### player texture 1 nulll");
    if (otherImage)
        setPlayerProfileImage(otherImage, false);
    else
        eng::log("cpp ##### player texture 2 nulll");
    // setLabelString does not fit widths, so the names are fitted here after both are set.
    Util::fitLabelWidth(nameLabel[0], nameWidth);
    Util::fitLabelWidth(nameLabel[1], nameWidth);
    setLabelString(left, kWinValueTag, std::to_string(thisWins));
    setLabelString(left, kLoseValueTag, std::to_string(thisLosses));
    setLabelString(right, kWinValueTag, std::to_string(otherWins));
    setLabelString(right, kLoseValueTag, std::to_string(otherLosses));
}

void LayerProfile::useLargeBoxes() {
    // Later calls of setPlayerProfileImage use this size too, so a replaced picture keeps the same
    // 150 x 150.
    avatarSize = eng::Size(150, 150);
    nameWidth = kLargeNameWidth;
    captionWidth = kLargeCaptionWidth;
}

void LayerProfile::placeLargeBoxes() {
    for (int side = 0; side < 2; ++side)
        if (playerNode[side]) playerNode[side]->setPosition(largeBoxPlace(side));
}

eng::Vec2 LayerProfile::largeBoxPlace(int side) {
    // In a window of 640 x 960 the boxes rest at (170, 580) and (470, 580); their distance of 300
    // is the same in every window.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    return eng::Vec2(side == 0 ? win.width / 2 - 150 : win.width / 2 + 150, win.height / 2 + 100);
}

void LayerProfile::coverWindow(eng::ui::Layout* screen) {
    screen->setContentSize(eng::Director::getInstance()->getWinSize());
    screen->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    screen->setBackGroundColor(eng::Color3B::BLACK);
    screen->setBackGroundColorOpacity(100);
    screen->setTouchEnabled(true);
    screen->setSwallowTouches(true);
}

// Works by difference: a centre going from (320, 480) to (320, 568) raises each child by 88. The
// area in before must be the one the children are laid out for now; applying the same change twice
// would move them twice.
void LayerProfile::followCentre(eng::Node* screen, const VisibleArea& area, const VisibleArea& before) {
    screen->setContentSize(area.size);
    const eng::Vec2 shift = area.centre() - before.centre();
    for (eng::Node* child : screen->getChildren()) child->setPosition(child->getPosition() + shift);
}

void LayerProfile::placeOnTop(eng::Node* screen, eng::Node* parent) {
    if (!screen || !parent) return;
    // Leaving the old parent may drop the last other reference, so this one keeps the screen alive
    // until the new parent holds it.
    eng::RefPtr<eng::Node> keep(screen);
    screen->setVisible(true);
    takeOff(screen);
    // A screen whose scene went away without taking it off keeps its stopped
    // actions registered; nothing of an earlier show may run on.
    screen->cleanup();
    parent->addChild(screen, kScreenZ);
    screen->setPosition(0, 0);
}

void LayerProfile::takeOff(eng::Node* screen) {
    if (!screen || !screen->getParent()) return;
    // Keeps the screen alive through its own removal; it may be freed on return if nothing else
    // holds it.
    eng::RefPtr<eng::Node> keep(screen);
    screen->removeFromParent();
}
