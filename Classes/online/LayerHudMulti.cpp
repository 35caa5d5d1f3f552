#include "online/LayerHudMulti.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"

namespace {
const eng::Color4B kCaptionColor(0, 227, 255, 255);
const eng::Color4B kNameColor(234, 206, 70, 255);
const eng::Color4B kRoundsColor(217, 237, 0, 255);
const eng::Color4B kRoundsOutline(0, 78, 151, 255);

// Makes a label in the current language's font and adds it to parent, which then owns it. A
// negative tag means the label gets none. The result is null when no label could be made, so
// callers check it before styling.
eng::Label* addLabel(eng::Node* parent, const eng::Vec2& pos, const std::string& text, float size, int z,
                     int tag = -1) {
    auto label =
        Util::createLabel(pos, MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(), text, size);
    if (!label) return nullptr;
    if (tag >= 0)
        parent->addChild(label, z, tag);
    else
        parent->addChild(label, z);
    return label.get();
}
}  // namespace

bool LayerHudMulti::init() {
    if (!eng::Layer::init()) return false;
    // Pictures here are always 70 x 70.
    avatarSize = eng::Size(kAvatarSide, kAvatarSide);
    // Between the avatar and the round count; captions left of their numbers.
    nameWidth = 130;
    captionWidth = 72;
    makeContainers(this);
    resetProfile();
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (auto versus = Util::createSprite("ic_versus.png", eng::Vec2(win.width / 2, win.height - 80))) {
        addChild(versus, 0, kVersusTag);
        areaLayout.pin(versus.get(), AreaLayout::X::CENTRE, AreaLayout::Y::TOP);
    }
    areaLayout.follow();
    return true;
}

void LayerHudMulti::resetProfile() {
    LayerProfile::resetProfile();
    if (!playerNode[0] || !playerNode[1]) return;
    // The two boxes keep to the play column's top corners.
    const VisibleArea& built = areaLayout.builtOn();
    const float b = playerNode[1]->getContentSize().width;
    playerNode[0]->setPosition(built.left() + b / 2, built.top() - 70);
    playerNode[1]->setPosition(built.right() - b / 2, built.top() - 70);
    areaLayout.pin(playerNode[0], AreaLayout::X::LEFT, AreaLayout::Y::TOP);
    areaLayout.pin(playerNode[1], AreaLayout::X::RIGHT, AreaLayout::Y::TOP);
}

eng::Vec2 LayerHudMulti::getPlayerWorldPos(bool isThis) const {
    const eng::Sprite* sprite = avatar[sideOf(isThis)];
    // Without an avatar on a parent the answer is the zero point, which a caller cannot tell from
    // a real position there.
    if (!sprite || !sprite->getParent()) return eng::Vec2::ZERO;
    // The sprite's position is given in its parent's space, so the parent has to do the
    // conversion.
    return sprite->getParent()->convertToWorldSpace(sprite->getPosition());
}

void LayerHudMulti::initPlayerInfo(eng::Node* container, bool isThis) {
    eng::log("cpp LayerHudMulti initPlayerInfo");
    if (!container) return;
    const int side = sideOf(isThis);
    // The right box mirrors the left one about its container's centre.
    const float m = isThis ? 1.f : -1.f;

    if (auto box = Util::createSprite("box_avatar.png")) {
        box->setScaleX(m);
        // resetProfile reads this size to place the boxes, so it has to come from the box picture.
        container->setContentSize(box->getContentSize());
        container->addChild(box, -1);
    }
    if (auto picture = Util::createSprite("user.png", eng::Vec2(-93 * m, 0))) {
        stretchTo(picture.get(), avatarSize);
        container->addChild(picture, 0, kAvatarTag);
        avatar[side] = picture.get();
    }
    const std::string playerText = LanguageManager::getInstance()->getStringForKey("common_player_txt");
    if (auto* name = addLabel(container, eng::Vec2(15 * m, 31), playerText, 22, 2, kNameTag)) {
        name->setTextColor(kNameColor);
        name->enableOutline(eng::Color4B(0, 0, 255, 255), 1);
        nameLabel[side] = name;
    }
    if (auto back = Util::createSprite("bar_HP_back.png", eng::Vec2(25 * m, -40))) {
        back->setScaleX(m);
        container->addChild(back, 0);
    }
    if (auto top = Util::createSprite("bar_HP_top.png")) {
        auto bar = eng::ProgressTimer::create(top.get());
        bar->setType(eng::ProgressTimer::Type::BAR);
        // The bar changes in width only, and the midpoint at x 0 fixes its left end, so it empties
        // towards the left. On the right side the negative scale flips this, and the bar empties
        // towards the right.
        bar->setBarChangeRate(eng::Vec2(1, 0));
        bar->setMidpoint(eng::Vec2(0, 1));
        bar->setPosition(25 * m, -40);
        bar->setScaleX(m);
        bar->setPercentage(100);
        container->addChild(bar, 1, kHpBarTag);
        hpBar[side] = bar.get();
    }

    // Captions toward the box's middle, numbers beside them.
    const eng::TextHAlignment captionAlign = isThis ? eng::TextHAlignment::LEFT : eng::TextHAlignment::RIGHT;
    // The anchor is the caption's outer end, so text grows towards the box's centre. A caption of
    // the full 72 covers x -50 to 22 on the left side and -22 to 50 on the right, with its number
    // centred at 40 or -40.
    const eng::Vec2 captionAnchor(isThis ? 0.f : 1.f, 0.5f);
    auto caption = [&](const char* key, float y) {
        eng::Label* label = addLabel(container, eng::Vec2(-50 * m, y),
                                     LanguageManager::getInstance()->getStringForKey(key), 20, 1);
        if (!label) return label;
        label->setAlignment(captionAlign);
        label->setAnchorPoint(captionAnchor);
        label->setTextColor(kCaptionColor);
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 1);
        Util::fitLabelWidth(label, captionWidth);
        return label;
    };
    auto number = [&](const char* text, float y) {
        eng::Label* label = addLabel(container, eng::Vec2(40 * m, y), text, 20, 1);
        if (!label) return label;
        label->setTextColor(kCaptionColor);
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 1);
        return label;
    };
    winTitle[side] = caption("scenemulti_room_win", 5);
    // The digits here and for the losses are placeholders until real totals are set.
    totalWinValue[side] = number("12", 5);
    loseTitle[side] = caption("scenemulti_room_lose", -22);
    totalLoseValue[side] = number("123", -22);

    if (auto* rounds = addLabel(container, eng::Vec2(100 * m, 0), "0", 60, 2, kWinValueTag)) {
        rounds->setTextColor(kRoundsColor);
        rounds->enableOutline(kRoundsOutline, 3);
        // In this HUD winValue is the large count of rounds won; the lifetime numbers are in
        // totalWinValue and totalLoseValue.
        winValue[side] = rounds;
    }
}
