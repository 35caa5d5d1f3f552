#include "online/LayerInitPlayers.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "ui/ProcessScreen.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"

namespace {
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
    return ProcessScreen<LayerInitPlayers>::get();
}

void LayerInitPlayers::destroyInstanceForTests() {
    ProcessScreen<LayerInitPlayers>::destroyForTests();
}

bool LayerInitPlayers::init() {
    if (!eng::ui::Layout::init()) return false;
    useLargeBoxes();
    const eng::Size win = windowSize();
    coverWindow(this);
    makeContainers(this);
    resetProfile();
    if (auto versus = Util::createSprite("ic_versus.png", eng::Vec2(win.width / 2, win.height / 2 + 155)))
        addChild(versus, 0, kVersusTag);
    if (auto fight = Util::createSprite("txt_fight.png", eng::Vec2(win.width / 2, win.height / 2 + 350)))
        addChild(fight, 0, kFightTag);
    areaLayout.follow([this](const VisibleArea& area, const VisibleArea& before) { followCentre(this, area, before); });
    return true;
}

void LayerInitPlayers::resetProfile() {
    eng::log("cpp LayerInitPlayers resetProfile");
    LayerProfile::resetProfile();
    placeLargeBoxes();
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
    // With no parent the call ends before the callback is stored, so finished is never run.
    if (!parent) return;
    onFinished = std::move(finished);
    placeOnTop(this, parent);
    onInitAnimation();
    // The kept instance may hold texts from an earlier language, so they are refreshed on each
    // show.
    onChangeLanguage();
}

// Only takes the layer off; it does not run onFinished, which is called from the timer in
// onInitAnimation.
void LayerInitPlayers::hide() {
    setVisible(false);
    takeOff(this);
}

void LayerInitPlayers::onInitAnimation() {
    eng::log("cpp LayerInitPlayers onInitAnimation");
    const eng::Size win = windowSize();
    // The boxes slide in from the two edges and settle.
    const std::array<eng::Vec2, 2> rest{largeBoxPlace(0), largeBoxPlace(1)};
    const float boxY = rest[0].y;
    // Each box starts 150 beyond its own edge: in a window 720 wide, at x -150 and 870. Both are
    // already at their resting height, so the slide is purely horizontal.
    const std::array<eng::Vec2, 2> start{eng::Vec2(-150, boxY), eng::Vec2(win.width + 150, boxY)};
    for (int side = 0; side < 2; ++side) {
        if (eng::Node* container = playerNode[side]) {
            // Actions left from an earlier show would compete with the new move for the position.
            container->stopAllActions();
            container->setPosition(start[side]);
            container->runAction(eng::EaseBackOut::create(eng::MoveTo::create(0.5f, rest[side])));
        }
    }
    for (int side = 0; side < 2; ++side) {
        // The captions and numbers start invisible and get both fades at once. The two do not
        // collide, because each begins with its own delay: one works from 0.5 s to 1.0 s, the
        // other from 2.0 s to 2.5 s. The casts give the list a single element type.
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
            // The previous run faded these to nothing, so full opacity has to be restored or they
            // would stay invisible.
            early->setOpacity(255);
            early->runAction(fadeOut());
        }
    }
    if (eng::Node* versus = getChildByTag(kVersusTag)) {
        versus->stopAllActions();
        versus->setOpacity(255);
        versus->setScale(0);
        // The icon reaches full size at 0.95 s (0.2 + 0.75), well before its fade begins at 2.0 s.
        versus->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.2f), eng::EaseExponentialOut::create(eng::ScaleTo::create(0.75f, 1.f))));
        versus->runAction(fadeOut());
    }
    if (eng::Node* fight = getChildByTag(kFightTag)) {
        const float y = win.height / 2 + 350;
        fight->stopAllActions();
        fight->setOpacity(255);
        fight->setPosition(win.width + 200, y);
        // The caption arrives just right of the middle at 1.25 s, rests until 1.5 s and leaves by
        // the left edge at 2.5 s. The fade covers the last half second of that exit.
        fight->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.25f),
            eng::EaseExponentialOut::create(eng::MoveTo::create(1.f, eng::Vec2(win.width / 2 + 20, y))),
            eng::DelayTime::create(0.25f),
            eng::EaseExponentialIn::create(eng::MoveTo::create(1.f, eng::Vec2(-win.width - 200, y)))));
        fight->runAction(fadeOut());
    }
    // kDuration matches the 2.5 s at which the fades and the caption's sweep end. If one of these
    // times changes, the others have to follow, or the layer goes too early or lingers empty.
    runAction(eng::Sequence::create(eng::DelayTime::create(kDuration), eng::CallFunc::create([this] {
                                        // The callback or hide may drop the last other reference
                                        // to the layer, so this one keeps it alive to the end of
                                        // the lambda.
                                        eng::RefPtr<LayerInitPlayers> keep(this);
                                        // The callback may show the intro again; it keeps its own copy.
                                        std::function<void()> done = onFinished;
                                        if (done) done();
                                        hide();
                                    })));
}
