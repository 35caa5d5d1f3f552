#include "online/LayerInitPlayers.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"

namespace {
eng::RefPtr<LayerInitPlayers>& instanceSlot() {
    static eng::RefPtr<LayerInitPlayers> instance;
    return instance;
}

eng::Size windowSize() {
    return eng::Director::getInstance()->getWinSize();
}

// The box elements fade out together between 2.0 s and 2.5 s.
eng::RefPtr<eng::Action> fadeOut() {
    return eng::Sequence::create(eng::DelayTime::create(2.0f), eng::FadeOut::create(0.5f));
}
// The captions and numbers fade in between 0.5 s and 1.0 s.
eng::RefPtr<eng::Action> fadeIn() {
    return eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeIn::create(0.5f));
}
}  // namespace

LayerInitPlayers* LayerInitPlayers::getInstance() {
    eng::RefPtr<LayerInitPlayers>& instance = instanceSlot();
    if (!instance) instance = eng::makeRef<LayerInitPlayers>();
    return instance.get();
}

void LayerInitPlayers::destroyInstanceForTests() {
    eng::RefPtr<LayerInitPlayers>& instance = instanceSlot();
    if (instance) takeOff(instance.get());
    instance = nullptr;
}

bool LayerInitPlayers::init() {
    if (!eng::ui::Layout::init()) return false;
    avatarSize = eng::Size(150, 150);
    nameWidth = kLargeNameWidth;
    captionWidth = kLargeCaptionWidth;
    const eng::Size win = windowSize();
    setContentSize(win);
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor(eng::Color3B::BLACK);
    setBackGroundColorOpacity(100);
    setTouchEnabled(true);
    setSwallowTouches(true);
    for (int side = 0; side < 2; ++side) {
        auto container = eng::Node::create();
        addChild(container, 0, side == 0 ? kLeftContainerTag : kRightContainerTag);
        playerNode[side] = container.get();
    }
    resetProfile();
    if (auto versus = Util::createSprite("ic_versus.png", eng::Vec2(win.width / 2, win.height / 2 + 155)))
        addChild(versus, 0, kVersusTag);
    if (auto fight = Util::createSprite("txt_fight.png", eng::Vec2(win.width / 2, win.height / 2 + 350)))
        addChild(fight, 0, kFightTag);
    return true;
}

void LayerInitPlayers::resetProfile() {
    eng::log("cpp LayerInitPlayers resetProfile");
    LayerProfile::resetProfile();
    const eng::Size win = windowSize();
    if (playerNode[0]) playerNode[0]->setPosition(win.width / 2 - 150, win.height / 2 + 100);
    if (playerNode[1]) playerNode[1]->setPosition(win.width / 2 + 150, win.height / 2 + 100);
}

void LayerInitPlayers::initPlayerInfo(eng::Node* container, bool isThis) {
    eng::log("cpp LayerInitPlayers initPlayerInfo");
    if (!container) return;
    buildLargeBox(container, isThis, MultiLanguageManager::getInstance()->getCurrentLanguageFontFile());
}

void LayerInitPlayers::initData(const std::string& thisName, const std::string& otherName,
                                eng::Texture2D* thisImage, eng::Texture2D* otherImage, int32_t thisWins,
                                int32_t otherWins, int32_t thisLosses, int32_t otherLosses) {
    eng::log("cpp LayerInitPlayers initData");
    fillLargeBoxes(thisName, otherName, thisImage, otherImage, thisWins, otherWins, thisLosses, otherLosses);
}

void LayerInitPlayers::show(eng::Node* parent, std::function<void()> finished) {
    eng::log("cpp LayerInitPlayers show");
    if (!parent) return;
    onFinished = std::move(finished);
    placeOnTop(this, parent);
    onInitAnimation();
    onChangeLanguage();
}

void LayerInitPlayers::hide() {
    setVisible(false);
    takeOff(this);
}

void LayerInitPlayers::onInitAnimation() {
    eng::log("cpp LayerInitPlayers onInitAnimation");
    const eng::Size win = windowSize();
    const float boxY = win.height / 2 + 100;

    // The boxes slide in from the two edges and settle.
    const std::array<eng::Vec2, 2> start{eng::Vec2(-150, boxY), eng::Vec2(win.width + 150, boxY)};
    const std::array<eng::Vec2, 2> rest{eng::Vec2(win.width / 2 - 150, boxY),
                                        eng::Vec2(win.width / 2 + 150, boxY)};
    for (int side = 0; side < 2; ++side) {
        if (eng::Node* container = playerNode[side]) {
            container->stopAllActions();
            container->setPosition(start[side]);
            container->runAction(eng::EaseBackOut::create(eng::MoveTo::create(0.5f, rest[side])));
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (eng::Node* late :
             {static_cast<eng::Node*>(winTitle[side]), static_cast<eng::Node*>(winValue[side]),
              static_cast<eng::Node*>(loseTitle[side]), static_cast<eng::Node*>(loseValue[side])}) {
            if (!late) continue;
            late->stopAllActions();
            late->setOpacity(0);
            late->runAction(fadeIn());
            late->runAction(fadeOut());
        }
        for (eng::Node* early :
             {static_cast<eng::Node*>(avatar[side]), static_cast<eng::Node*>(avatarHolder[side]),
              static_cast<eng::Node*>(nameLabel[side])}) {
            if (!early) continue;
            early->stopAllActions();
            early->setOpacity(255);
            early->runAction(fadeOut());
        }
    }
    if (eng::Node* versus = getChildByTag(kVersusTag)) {
        versus->stopAllActions();
        versus->setOpacity(255);
        versus->setScale(0);
        versus->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.2f), eng::EaseExponentialOut::create(eng::ScaleTo::create(0.75f, 1.f))));
        versus->runAction(fadeOut());
    }
    if (eng::Node* fight = getChildByTag(kFightTag)) {
        const float y = win.height / 2 + 350;
        fight->stopAllActions();
        fight->setOpacity(255);
        fight->setPosition(win.width + 200, y);
        fight->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.25f),
            eng::EaseExponentialOut::create(eng::MoveTo::create(1.f, eng::Vec2(win.width / 2 + 20, y))),
            eng::DelayTime::create(0.25f),
            eng::EaseExponentialIn::create(eng::MoveTo::create(1.f, eng::Vec2(-win.width - 200, y)))));
        fight->runAction(fadeOut());
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(kDuration), eng::CallFunc::create([this] {
                                        eng::RefPtr<LayerInitPlayers> keep(this);
                                        // The callback may show the intro again; it keeps its own copy.
                                        std::function<void()> done = onFinished;
                                        if (done) done();
                                        hide();
                                    })));
}
