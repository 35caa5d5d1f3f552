// The gift-opening effect. The box's own action list carries the timeline
// (gifts out at 0.8 s, done at 3.0 s), so removing the box, as a second show
// does, also drops its pending steps.
#include "gameplay/EffectOpenGift.h"

#include "Lib/AnimationLoader.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "services/SoundManager.h"
#include "services/Util.h"

using eng::RefPtr;
using eng::Vec2;

RefPtr<EffectOpenGift> EffectOpenGift::create() {
    return eng::makeRef<EffectOpenGift>();
}

EffectOpenGift::~EffectOpenGift() = default;

bool EffectOpenGift::init() {
    return eng::Layer::init();
}

void EffectOpenGift::show(std::vector<GiftData> giftList, eng::Node* parent, const Vec2& position,
                          std::function<void()> done) {
    // A null parent leaves the effect where it is, and a show under the same parent skips the
    // move. For a real move, `keep` holds a reference, because leaving the old parent could drop
    // the last one before the new parent takes the effect.
    if (parent && getParent() != parent) {
        RefPtr<EffectOpenGift> keep(this);
        if (getParent()) removeFromParent();
        parent->addChild(this, 0);
    }
    gifts = std::move(giftList);
    onDone = done;

    // Starting over also stops a fade-out still running from an earlier hide.
    stopAllActions();
    // The fade of `hide` may have left the opacity anywhere between 255 and 0, so a new show has
    // to restore it.
    setOpacity(255);
    setPosition(position);
    // Takes away the old sparkle, box and gifts together, so gifts still in flight from the
    // previous show do not mix with the new ones.
    removeAllChildren();

    if (RefPtr<eng::Sprite> sparkle = Util::createSprite("eff_sparter.png", Vec2(0, -60))) {
        addChild(sparkle);
        sparkle->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, 90)));
    }

    RefPtr<eng::Sprite> box = eng::Sprite::create();
    box->setPosition(Vec2::ZERO);
    addChild(box);
    // Without the animation the box shows nothing, but its timeline still
    // runs, so the gifts come out and the owner hears that it is done.
    if (RefPtr<eng::ActionInterval> opening = AnimationLoader::getInstance()->getAnimate("effectgiftbox"))
        box->runAction(opening);
    // A second action on the same box, running beside the opening animation. The last step uses
    // its own copy of `done`, not the `onDone` member.
    box->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f),
                                         eng::CallFunc::create([this] { onGiftBoxOpened(); }),
                                         eng::DelayTime::create(2.2f), eng::CallFunc::create([done] {
                                             if (done) done();
                                         })));
}

void EffectOpenGift::onGiftBoxOpened() {
    SoundManager::getInstance()->playSoundEffectClaimGift(false, 1.0f);
    runEffectShowAllGift();
}

void EffectOpenGift::runEffectShowAllGift() {
    for (const GiftData& gift : gifts) runEffectShowGiftBaseOnGiftData(gift);
}

void EffectOpenGift::runEffectShowGiftBaseOnGiftData(GiftData gift) {
    // Slots 0 and 2 mirror each other in x, and slot 1 keeps x at 0, so it goes straight up.
    eng::BezierConfig curve;  // any other slot: every point at the origin
    switch (gift.slot) {
        case 0:
            curve = {Vec2(-100, 60), Vec2(-10, 20), Vec2(-30, 40)};
            break;
        case 1:
            curve = {Vec2(0, 60), Vec2(0, 20), Vec2(0, 40)};
            break;
        case 2:
            curve = {Vec2(100, 60), Vec2(10, 20), Vec2(30, 40)};
            break;
        default:
            break;
    }

    const char* picture = gift.type == GIFT_COIN   ? "pak_coin_01.png"
                          : gift.type == GIFT_HINT ? "ic_hint.png"
                                                   : nullptr;
    // Only this gift is skipped: the loop goes on with the others and the box's timeline still
    // reaches `done`.
    if (!picture) {
        eng::log("cpp ##### EffectOpenGift gift of unknown type %d not shown", static_cast<int>(gift.type));
        return;
    }
    RefPtr<eng::Sprite> item = Util::createSprite(picture, Vec2(0, -40));
    if (!item) return;
    // The amount label is a child of the picture, so without cascading it would show at full
    // strength while the picture is still invisible.
    item->setCascadeOpacityEnabled(true);
    item->setOpacity(0);
    addChild(item, 0);

    const eng::Size size = item->getContentSize();
    // The gap counts from the picture's centre. For a coin picture 80 wide the label starts at 40
    // + 50 = 90, and its left-middle anchor lets longer amounts grow to the right.
    const float labelGap = gift.type == GIFT_COIN ? 50 : 20;
    if (RefPtr<eng::Label> label = Util::createLabel(
            Vec2(size.width / 2 + labelGap, size.height / 2), "fonts/headline.ttf",
            "+" + std::to_string(gift.amount), 36, eng::TextHAlignment::LEFT, eng::TextVAlignment::CENTER)) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        item->addChild(label);
    }

    static const float kStartDelays[] = {0.f, 0.1f, 0.2f, 0.3f};
    // The index must stay within the four entries. The longest wait gives 0.3 + 0.2 + 0.8 = 1.3 s,
    // so the last gift lands about 2.1 s into the timeline, before `done` at 3.0 s.
    const float wait = kStartDelays[eng::randomInt(0, 3)];
    item->runAction(eng::Sequence::create(eng::DelayTime::create(wait), eng::FadeIn::create(0.2f),
                                          eng::EaseBackInOut::create(eng::BezierTo::create(0.8f, curve))));
}

void EffectOpenGift::hide() {
    setCascadeOpacityEnabled(true);
    // The removal comes after the fade in one sequence, so a `show` during the fade stops both and
    // the effect stays on screen.
    runAction(eng::Sequence::create(eng::FadeOut::create(0.3f), eng::RemoveSelf::create()));
}
