/*
 * Shows the result of a puzzle level, won or lost, and leads on to the next level, a replay, the
 * menu or sharing. init builds the widgets once; prepareAndShow then sets them up for each result,
 * first clearing what an earlier showing left behind. A star drops and lands with sound, on a win
 * also with particles, while the title and the buttons fade in on timers. When there are gifts,
 * the gift effect plays first and its callback drops the star. Timed steps carry tags so that they
 * can be stopped without touching other actions.
 */
#include "gameplay/PopupCompleteLevel.h"

#include <cstdio>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "gameplay/GameplayWidgets.h"
#include "gameplay/SceneGameplay.h"
#include "services/GameManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"

using eng::Vec2;

namespace {

const eng::Color4B kTitleOutline(0, 173, 255, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
constexpr float kBoxWidth = 580;
// Tags of the popup's own timed steps.
constexpr int kShowerTag = 41;
constexpr int kFadeInTag = 42;

void click() {
    SoundManager::getInstance()->playSoundEffectBtnClick();
}

// Creates the particles stopped and hidden, so nothing plays before startParticles. The parent
// keeps them alive, which makes the plain pointer usable as long as the box exists. If the file
// cannot be loaded the result is null, which startParticles and hideParticles accept.
eng::ParticleSystem* addParticles(eng::Node* parent, const char* file, const Vec2& pos) {
    auto particles = eng::ParticleSystemQuad::create(file);
    if (!particles) return nullptr;
    particles->setPosition(pos);
    particles->stopSystem();
    particles->setVisible(false);
    parent->addChild(particles);
    return particles.get();
}

// Restarting the system makes it play from the beginning each time, as the same particles serve
// every showing of the popup.
void startParticles(eng::ParticleSystem* particles) {
    if (!particles) return;
    particles->setVisible(true);
    particles->resetSystem();
}

}  // namespace

eng::RefPtr<PopupCompleteLevel> PopupCompleteLevel::create() {
    return eng::makeRef<PopupCompleteLevel>();
}

bool PopupCompleteLevel::init() {
    if (!BasePopup::init()) return false;
    auto box = Util::createSprite("box_popup.png",
                                  visibleOrigin + Vec2(visibleSize.width / 2, visibleSize.height / 2 + 60));
    if (!box) return false;
    const eng::Size size = box->getContentSize();
    // Brings any picture to a width of 580: one 725 wide is scaled by 0.8. The widgets below are
    // children of the box, so their offsets are in unscaled picture units and shrink or grow with
    // it. The test avoids dividing by zero.
    if (size.width > 0) box->setScale(kBoxWidth / size.width);
    // Lets a change of the box's opacity reach the widgets inside it.
    box->setCascadeOpacityEnabled(true);
    addChild(box);
    boxSprite = box.get();
    const Vec2 centre(size.width / 2, size.height / 2);

    if (auto label =
            gameplay::makeLabel(centre + Vec2(0, 220), gameplay::uiText("popup_complete_puzzle_win"), 56)) {
        label->setTextColor(kWhite);
        label->enableOutline(kTitleOutline, 4);
        box->addChild(label);
        titleLabel = label.get();
    }
    if (auto panel = Util::createSprite("mask_layer2.png", centre + Vec2(0, 40))) box->addChild(panel);
    const Vec2 starPos = centre + Vec2(0, 100);
    if (auto star = Util::createSprite("ic_puzzle_star.png", starPos)) {
        star->setScale(kStarScale);
        box->addChild(star);
        starSprite = star.get();
    }
    nextButton = gameplay::addIconButton(box, "btn_empty_v4.png", "ic_next.png", centre + Vec2(0, -40), 1.0f,
                                         0.8f, [this] { onNextClick(); });
    const Vec2 home = centre + Vec2(0, -180);
    homeButton = gameplay::addIconButton(box, "btn_empty_v1.png", "ic_home.png", home, 1.0f, 1.0f,
                                         [this] { onHomeClick(); });
    shareButton = gameplay::addIconButton(box, "btn_empty_v1.png", "ic_share.png", home + Vec2(150, 0), 1.0f,
                                          1.0f, [this] { onShareClick(); });
    replayButton = gameplay::addIconButton(box, "btn_empty_v1.png", "ic_replay.png", home + Vec2(-150, 0),
                                           1.0f, 1.0f, [this] { onReplayClick(); });
    starParticles = addParticles(box, "ptx/ptx_star_completed.plist", starPos);
    congratsParticles = addParticles(box, "ptx/ptx_congrats.plist",
                                     Vec2(starPos.x, visibleOrigin.y + visibleSize.height - 360));
    return true;
}

// Looked up by tag and not stored, so it gives null once the effect has been removed instead of a
// stale pointer.
EffectOpenGift* PopupCompleteLevel::getGiftEffect() const {
    return dynamic_cast<EffectOpenGift*>(getChildByTag(kGiftEffectTag));
}

// The popup is reused, so anything still running from the last result has to go first: a leftover
// gift effect, a pending shower, visible particles and the share guard. The gifts are taken by
// value and moved into the effect, so they must not be read after that.
void PopupCompleteLevel::prepareAndShow(SceneGameplay* scene, bool win, std::vector<GiftData> gifts) {
    show();
    gameplayScene = scene;
    if (eng::Node* old = getChildByTag(kGiftEffectTag)) old->removeFromParent();
    stopAllActionsByTag(kShowerTag);
    hideParticles();
    gameplay::clearShareGuard(this, sharing);

    if (titleLabel)
        titleLabel->setString(
            gameplay::uiText(win ? "popup_complete_puzzle_win" : "popup_complete_puzzle_lose"));
    if (starSprite) Util::changeTexture(starSprite, win ? "ic_puzzle_star.png" : "ic_puzzle_star_fail.png");
    // The same call is made with true here, just to learn whether the button can be used, and with
    // false when the button is pressed.
    if (nextButton) nextButton->setEnabled(GameManager::getInstance()->nextLevelPuzzleMode(true));

    float titleDelay = 0;
    // A negative delay means no shower, which is how a lost level goes without one.
    float showerDelay = -1;
    if (starSprite) {
        // Stops a drop still under way from an earlier showing; its closing callback would
        // otherwise play the wrong landing. It also makes the star visible again, as a win with
        // gifts hides it.
        starSprite->stopAllActions();
        starSprite->setVisible(true);
    }
    if (!win) {
        // A duration of 0 puts the star in place at once, so the fail sound comes without a wait.
        dropStar(0, false);
    } else if (gifts.empty()) {
        titleDelay = kTitleDelayWin;
        showerDelay = kShowerDelayWin;
        dropStar(kStarLandTime, true);
    } else {
        titleDelay = kTitleDelayGifts;
        showerDelay = kShowerDelayGifts;
        if (starSprite) starSprite->setVisible(false);
        if (auto gift = EffectOpenGift::create()) {
            gift->setCascadeOpacityEnabled(true);
            gift->setTag(kGiftEffectTag);
            // In the popup's own space, which moves with the visible centre.
            const Vec2 middle = visibleOrigin + Vec2(visibleSize.width / 2, visibleSize.height / 2);
            EffectOpenGift* effect = gift.get();
            // The star stays hidden until the effect reports back; only then is the effect hidden
            // and the star dropped, so the two do not overlap. The title and shower do not wait
            // for this callback but run on their own longer delays.
            effect->show(std::move(gifts), this, middle + Vec2(0, 100),
                         [this, effect] {
                             effect->hide();
                             if (starSprite) starSprite->setVisible(true);
                             dropStar(kStarLandTime, true);
                         });
        }
    }
    if (showerDelay >= 0) {
        auto shower =
            eng::Sequence::create(eng::DelayTime::create(showerDelay),
                                  eng::CallFunc::create([this] { startParticles(congratsParticles); }));
        // The shower runs on the popup and not on the star, so stopping the star's actions leaves
        // it alone; the tag is what lets hide and the next showing cancel it.
        shower->setTag(kShowerTag);
        runAction(shower.get());
    }

    fadeInAfter(titleLabel, titleDelay);
    // The buttons follow the title one step apart in the order next, replay, home, share: the
    // first together with the title, the last three steps later. A missing button leaves its gap,
    // so the others keep their times.
    const float steps[] = {0, kButtonStep, 2 * kButtonStep, 3 * kButtonStep};
    ButtonOpacity* order[] = {nextButton, replayButton, homeButton, shareButton};
    for (int i = 0; i < 4; ++i) {
        if (!order[i]) continue;
        order[i]->setVisible(false);
        fadeInAfter(order[i], titleDelay + steps[i]);
    }
}

// Stops only an earlier fade of the same node, found by its tag. Show is part of the sequence
// because prepareAndShow hides the buttons; fading in alone would leave them invisible.
void PopupCompleteLevel::fadeInAfter(eng::Node* node, float delay) {
    if (!node) return;
    node->stopAllActionsByTag(kFadeInTag);
    node->setOpacity(0);
    auto fade = eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create(),
                                      eng::FadeIn::create(kFadeInTime));
    fade->setTag(kFadeInTag);
    node->runAction(fade.get());
}

// Shrinks or grows the star from its start scale to its resting scale, then lands it. Without a
// star picture it lands immediately, so the sound and the particles do not depend on the picture.
void PopupCompleteLevel::dropStar(float duration, bool win) {
    if (!starSprite) {
        starLanded(win);
        return;
    }
    starSprite->setScale(kStarStartScale);
    starSprite->runAction(eng::Sequence::create(eng::ScaleTo::create(duration, kStarScale),
                                                eng::CallFunc::create([this, win] { starLanded(win); })));
}

void PopupCompleteLevel::starLanded(bool win) {
    if (win) {
        SoundManager::getInstance()->playSoundEffectLevelComplete();
        startParticles(starParticles);
    } else {
        SoundManager::getInstance()->playSoundEffectLevelFail();
    }
}

// Besides closing, cancels the pending shower and hides the particles.
void PopupCompleteLevel::hide() {
    BasePopup::hide();
    // Next can be pressed before the shower is due: a shower started on the
    // hidden popup would still be running when it shows a lost level.
    stopAllActionsByTag(kShowerTag);
    hideParticles();
}

void PopupCompleteLevel::hideParticles() {
    for (eng::ParticleSystem* particles : {starParticles, congratsParticles})
        if (particles) particles->setVisible(false);
}

void PopupCompleteLevel::onNextClick() {
    click();
    // Has to come before replaceGame. Replay makes the very same replaceGame call, so this line is
    // all that makes the new game a different level.
    GameManager::getInstance()->nextLevelPuzzleMode(false);
    if (gameplayScene) gameplayScene->replaceGame(false);
    hide();
}

void PopupCompleteLevel::onReplayClick() {
    gameplay::trackButton("EvtGameOver_Replay");
    click();
    if (gameplayScene) gameplayScene->replaceGame(false);
    hide();
}

// Unlike next and replay, this leaves the popup open, as the whole scene is being left.
void PopupCompleteLevel::onHomeClick() {
    gameplay::trackButton("EvtGameOver_BackMenu");
    click();
    if (gameplayScene) gameplayScene->gotoPuzzleMenuScene();
}

void PopupCompleteLevel::onShareClick() {
    click();
    gameplay::guardedShare(this, sharing, [] {
        gameplay::trackButton("EvtGameOver_Share");
        auto* selection = GameManager::getInstance();
        char text[256];
        // Level and package are counted from 0, so the first level of the first package reads
        // "Level 1 of Package 1". The link is joined on afterwards as a string and does not count
        // against the 256 characters.
        std::snprintf(text, sizeof text,
                      "I have just completed Level %d of Package %d in Tarvolin Classic. Join with me now! ",
                      selection->getCurrentLevel() + 1, selection->getCurrentPackage() + 1);
        NativeUtils::shareGame("Tarvolin Classic: Multiplayer!", std::string(text) + HostSettings::kStoreLink,
                               "");
    });
}
