/*
 * Builds the widgets of the chosen game form and keeps plain pointers to them, which stay null for
 * widgets that form lacks. The running score lives in its label's text alone: it is parsed, raised
 * and written back. Coins, free hints and the best score live in the player record, which the
 * methods here read or change. Pause, replay and hint presses are passed to the parent scene,
 * while a watched video pays in two events: onRewarded sets a flag and onRewardedVideoAdClosed
 * grants the hint. init must run before initUIBaseOnGameMode, which places widgets on the area
 * measured there.
 */
#include "gameplay/LayerGameplayUI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "gameplay/EffectManager.h"
#include "gameplay/GameplayWidgets.h"
#include "gameplay/SceneGameplay.h"
#include "services/GameDataManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "services/host/HostSettings.h"

using eng::Vec2;

namespace {

const eng::Color4B kScoreOutline(0, 227, 255, 255);
const eng::Color4B kPriceOutline(0, 173, 255, 255);
const eng::Color4B kCaptionColor(214, 214, 214, 255);
const eng::Color4B kCaptionShadow(75, 75, 75, 255);
const eng::Color4B kWhite(255, 255, 255, 255);

constexpr float kPuzzleButtonScale = 0.7f;
constexpr float kCoinBarScaleX = 1.65f;

// Hands out a reference, so an assignment through it changes the shared player record itself and
// not a copy.
dataUserInfo& record() {
    return GameDataManager::getInstance()->userData;
}

void click() {
    SoundManager::getInstance()->playSoundEffectBtnClick();
}

}  // namespace

eng::RefPtr<LayerGameplayUI> LayerGameplayUI::create() {
    return eng::makeRef<LayerGameplayUI>();
}

// onExit already gives the slot up; doing it here as well keeps the helper from holding a pointer
// to a destroyed HUD.
LayerGameplayUI::~LayerGameplayUI() {
    AdmobHelper::getInstance()->clearListener(this);
}

bool LayerGameplayUI::init() {
    if (!eng::Layer::init()) return false;
    auto* director = eng::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();

    // The picture's width decides how far the button stands from the right
    // edge: all of it inside the visible area.
    float pauseWidth = 0;
    // This sprite is made only to be measured and goes away with the if. Half its width is
    // subtracted below, so a button centred there has its right side on the edge: a picture 100
    // wide on an area ending at x 720 is centred at x 670.
    if (auto probe = Util::createSprite("btn_pause_0.png")) pauseWidth = probe->getContentSize().width;
    auto pause = Util::createButton(
        "btn_pause_0.png", "btn_pause_1.png", "",
        Vec2(visibleOrigin.x + visibleSize.width - pauseWidth / 2, visibleOrigin.y + visibleSize.height / 2 + 450),
        1.0f,
        [this](eng::Ref*) { onPauseClick(); });
    if (pause) {
        addChild(pause);
        pauseButton = pause.get();
        areaLayout.pin(pauseButton, AreaLayout::X::RIGHT, AreaLayout::Y::CENTRE);
    }
    areaLayout.follow();
    rewarded = false;
    return true;
}

void LayerGameplayUI::onEnter() {
    eng::Layer::onEnter();
    AdmobHelper::getInstance()->setListener(this);
}

// The button state is read from the helper and not remembered, because a video may have loaded or
// been used up while another listener received the events.
void LayerGameplayUI::takeVideoSlotBack() {
    if (!isRunning()) return;
    auto* ads = AdmobHelper::getInstance();
    ads->setListener(this);
    setBtnAdrewardEnable(ads->isRewardLoaded());
}

void LayerGameplayUI::onExit() {
    AdmobHelper::getInstance()->clearListener(this);
    eng::Layer::onExit();
}

// Gives null while the HUD has no parent or hangs under another kind of node, so callers test the
// result before using it.
SceneGameplay* LayerGameplayUI::scene() const {
    return dynamic_cast<SceneGameplay*>(getParent());
}

// Pins only the children added during this call, which is why their number is taken first: the
// pause button was pinned to the right edge in init and must keep that rule. A mode that is
// neither classic nor puzzle adds nothing and the loop does not run.
void LayerGameplayUI::initUIBaseOnGameMode(int mode) {
    const size_t before = getChildren().size();
    if (mode == GAME_MODE_CLASSIC)
        initClassicUI();
    else if (mode == GAME_MODE_PUZZLE)
        initPuzzleUI();
    // The counters and the puzzle buttons stand by the board, on the middle
    // of the area; the level caption and the coin bar keep to its top left.
    for (size_t k = before; k < getChildren().size(); ++k) {
        eng::Node* child = getChildren()[k];
        const bool topLeft = std::find(topLeftGroup.begin(), topLeftGroup.end(), child) != topLeftGroup.end();
        areaLayout.pin(child, topLeft ? AreaLayout::X::LEFT : AreaLayout::X::CENTRE,
                       topLeft ? AreaLayout::Y::TOP : AreaLayout::Y::CENTRE);
    }
}

// ---- the two forms ----

void LayerGameplayUI::initClassicUI() {
    const Vec2 centre = visibleOrigin + Vec2(visibleSize.width / 2, visibleSize.height / 2);
    const Vec2 cup = centre + Vec2(0, 430);
    if (auto sprite = Util::createSprite("icon_cup.png", cup)) {
        sprite->setScale(0.5f);
        addChild(sprite);
        cupSprite = sprite.get();
    }
    // The anchor is the middle of the right side, so a longer score grows to the left, away from
    // the cup. The best score mirrors this with a left anchor and grows to the right.
    if (auto label = gameplay::makeLabel(cup + Vec2(-50, -20), "0", 60, eng::TextHAlignment::RIGHT)) {
        label->setAnchorPoint(Vec2(1, 0.5f));
        label->enableOutline(kScoreOutline, 2);
        addChild(label);
        scoreLabel = label.get();
    }
    if (auto label = gameplay::makeLabel(cup + Vec2(50, -20), "0", 60, eng::TextHAlignment::LEFT)) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->enableOutline(kScoreOutline, 2);
        addChild(label);
        bestLabel = label.get();
    }
}

void LayerGameplayUI::initPuzzleUI() {
    const Vec2 centre = visibleOrigin + Vec2(visibleSize.width / 2, visibleSize.height / 2);
    const Vec2 caption(visibleOrigin.x + 30, visibleOrigin.y + visibleSize.height - 50);
    if (auto label = gameplay::makeLabel(caption, "LEVEL 01", 48, eng::TextHAlignment::LEFT)) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setTextColor(kCaptionColor);
        label->enableShadow(kCaptionShadow, eng::Size(5, -5), 0);
        addChild(label);
        levelLabel = label.get();
    }

    // The coin bar stands 50 points under the caption unless the caption's
    // box (its font's height) reaches lower: then just clear of it.
    Vec2 barPos = caption + Vec2(0, -50);
    // The caption is anchored at half its height, so its box reaches half its height below its
    // position. With the caption at y 1000 and a box 60 high, the lower edge is 970; a bar picture
    // 50 high then needs its middle at 945, which is lower than the usual 950 and is taken.
    if (levelLabel)
        if (auto probe = Util::createSprite("pk_hud_star.png"))
            barPos.y = std::min(barPos.y, levelLabel->getBoundingBox().getMinY() -
                                              probe->getContentSize().height / 2);
    if (auto bar = Util::createSprite("pk_hud_star.png", barPos)) {
        bar->setAnchorPoint(Vec2(0, 0.5f));
        // Only the width is stretched. The coin and the number are therefore added to the HUD and
        // not to the bar, whose children would be stretched with it.
        bar->setScaleX(kCoinBarScaleX);
        addChild(bar);
        if (auto coin = Util::createSprite("ic_coin.png", barPos + Vec2(25, 0))) {
            coin->setScale(0.5f);
            addChild(coin);
        }
        // getContentSize gives the unscaled width, so the stretch is applied by hand to find the
        // right end that the coin number is aligned to.
        const float barWidth = bar->getContentSize().width * kCoinBarScaleX;
        if (auto label = gameplay::makeLabel(Vec2(barPos.x + barWidth - 20, barPos.y - 2), "0", 32,
                                             eng::TextHAlignment::RIGHT)) {
            label->setAnchorPoint(Vec2(1, 0.5f));
            addChild(label);
            coinLabel = label.get();
        }
    }

    // This has to stay between the coin bar and the buttons: whatever exists now, except the pause
    // button, is taken as top-left, and whatever is added later is pinned to the centre by
    // initUIBaseOnGameMode.
    for (size_t k = 0; k < getChildren().size(); ++k)
        if (getChildren()[k] != pauseButton) topLeftGroup.push_back(getChildren()[k]);

    const Vec2 videoPos = centre + Vec2(0, -410);
    auto makeButton = [this](const char* icon, const Vec2& pos, std::function<void()> onClick) {
        return gameplay::addIconButton(this, "btn_empty_v2.png", icon, pos, kPuzzleButtonScale, 1.0f,
                                       std::move(onClick));
    };
    videoButton = makeButton("ic_video_rewarded.png", videoPos, [this] { onWatchVideoClick(); });
    replayButton = makeButton("ic_replay.png", videoPos + Vec2(-180, 0), [this] { onReplayClick(); });
    hintButton = makeButton("ic_hint.png", videoPos + Vec2(180, 0), [this] { onHintClick(); });

    if (hintButton) {
        const eng::Size button = hintButton->getContentSize();
        const Vec2 hint = hintButton->getPosition();
        if (auto box = Util::createSprite("box_hint.png")) {
            const eng::Size size = box->getContentSize();
            box->setPosition(hint + Vec2(kPuzzleButtonScale * button.width - size.width / 2 - 25,
                                         kPuzzleButtonScale * button.height - size.height / 2 - 40));
            box->setScale(0.5f);
            addChild(box);
            // The counter is a child of the box, so its position is in the box's own unscaled
            // space and it shares the box's scale: size 48 appears as 24.
            if (auto label = gameplay::makeLabel(Vec2(size.width / 2, size.height / 2), "0", 48)) {
                box->addChild(label);
                hintCountLabel = label.get();
            }
        }
        // Distance from the button's middle down to the price: half the scaled height, less 15 to
        // stay inside the lower edge. A button 200 high at scale 0.7 gives 70 - 15 = 55.
        float below = button.height * hintButton->getScaleY() / 2 - 15;
        if (auto label = gameplay::makeLabel(Vec2(hint.x, hint.y - below), "50", 30)) {
            label->setTextColor(kWhite);
            label->enableOutline(kPriceOutline, 2);
            // The price goes under the bulb where its place would cover it.
            if (auto bulb = Util::createSprite("ic_hint.png")) {
                const float bulbHalf = bulb->getContentSize().height * hintButton->getScaleY() / 2;
                // The larger distance wins. With a bulb 120 high at scale 0.7 and a label 36 high,
                // 42 + 18 = 60 replaces the 55 found above, so the price touches the bulb's lower
                // edge without covering it.
                below = std::max(below, bulbHalf + label->getContentSize().height / 2);
                label->setPositionY(hint.y - below);
            }
            addChild(label);
            priceLabel = label.get();
        }
    }

    // With no video ready one is requested, and the button stays disabled until
    // onRewardedVideoAdLoaded enables it. If a video is already loaded the button is left as it
    // was made.
    if (!AdmobHelper::getInstance()->isRewardLoaded()) {
        AdmobHelper::getInstance()->loadRewardAd(HostSettings::kRewardedAdUnitId);
        if (videoButton) videoButton->setEnabled(false);
    }
}

// ---- the classic score ----

void LayerGameplayUI::resetCurrentScore() {
    if (scoreLabel) scoreLabel->setString("0");
}

// Reads the number back from the label, so nothing else may be written into it. The puzzle form
// has no such label and gets 0.
int64_t LayerGameplayUI::getCurrentScore() const {
    return scoreLabel ? gameplay::parseDecimal(scoreLabel->getString()) : 0;
}

void LayerGameplayUI::setHighestScore(int64_t score) {
    if (bestLabel) bestLabel->setString(std::to_string(score));
}

// The sum is made in 64 bits, so adding to a large score cannot overflow 32 bits. Without a score
// label nothing is counted and 0 is returned.
int64_t LayerGameplayUI::increaseCurrentScore(int32_t delta) {
    if (!scoreLabel) return 0;
    const int64_t old = getCurrentScore();
    const int64_t total = old + delta;
    scoreLabel->setString(std::to_string(total));
    // The best label holds the best as it stood when the game started.
    const int64_t best = bestLabel ? gameplay::parseDecimal(bestLabel->getString()) : 0;
    // True only for the placement that crosses the old best, since the best label is not changed
    // here. With a best of 100, going from 95 to 105 celebrates; the next step starts at 105,
    // above 100, and stays quiet. A best of 0 means there is nothing to beat.
    if (best > 0 && old <= best && total > best) {
        if (SceneGameplay* s = scene()) s->showHighScoreEffect();
        SoundManager::getInstance()->playSoundEffectHighScore();
    }
    // Runs on each gain above the old best, not just the first, so the record keeps up with the
    // score. The record's field is narrower than the total, hence the cap at INT32_MAX.
    if (total > best) record().hsClassic = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    return total;
}

// ---- the puzzle widgets ----

void LayerGameplayUI::setLevelTxt(int32_t package, int32_t level) {
    if (!levelLabel) return;
    const std::string title =
        MultiLanguageManager::getInstance()->getPuzzleDatalanguage().package(package).PackageTitle;
    char number[24];
    // The level is counted from 0, and the precision of 2 pads with a zero: level 0 gives " 01",
    // level 11 gives " 12" and level 99 gives " 100".
    std::snprintf(number, sizeof number, " %.2d", level + 1);
    levelLabel->setString(title + number);
}

void LayerGameplayUI::reloadHintLabel() {
    if (hintCountLabel) hintCountLabel->setString(std::to_string(record().freeHint));
}

void LayerGameplayUI::reloadCoinLabel() {
    countLabelTo(coinLabel, static_cast<float>(record().gold));
}

void LayerGameplayUI::reloadPriceLabel(float price) {
    countLabelTo(priceLabel, price);
}

// The start value is what the label shows now, even in the middle of an earlier count, so a second
// change continues without a jump. The earlier count must be stopped first, or two actions would
// write to the same label in turn. Fractions are cut off, so only whole numbers appear and can be
// parsed again.
void LayerGameplayUI::countLabelTo(eng::Label* label, float target) {
    if (!label) return;
    label->stopAllActions();
    const float from = static_cast<float>(gameplay::parseDecimal(label->getString()));
    label->runAction(eng::ActionFloat::create(kCountDuration, from, target, [label](float value) {
                         label->setString(std::to_string(static_cast<long long>(std::trunc(value))));
                     }).get());
}

void LayerGameplayUI::setEnabledPuzzleModeBtns(bool enabled) {
    // Only the puzzle form has these buttons together.
    if (!levelLabel) return;
    for (ButtonOpacity* button : {hintButton, pauseButton, replayButton, videoButton})
        if (button) button->setEnabled(enabled);
}

void LayerGameplayUI::setBtnAdrewardEnable(bool enabled) {
    if (!videoButton) return;
    videoButton->setEnabled(enabled);
    eng::log("cpp LayerGameplayUI setBtnAdrewardEnable");
}

// ---- buttons ----

void LayerGameplayUI::onPauseClick() {
    click();
    if (SceneGameplay* s = scene()) s->showPopupPause();
}

void LayerGameplayUI::onReplayClick() {
    click();
    if (SceneGameplay* s = scene()) s->replaceGame(false);
}

// A press with no video loaded only asks for one; it does not start by itself once loaded, and the
// player has to press again.
void LayerGameplayUI::onWatchVideoClick() {
    click();
    auto* ads = AdmobHelper::getInstance();
    if (ads->isRewardLoaded()) {
        gameplay::trackButton("EvtPuzzle_WatchVideo");
        // A shop built over this game may hold the slot; this video's reward
        // belongs to the HUD.
        ads->setListener(this);
        ads->showRewardAd();
    } else {
        ads->loadRewardAd(HostSettings::kRewardedAdUnitId);
    }
}

void LayerGameplayUI::onHintClick() {
    gameplay::trackButton("EvtPuzzle_UseHint");
    click();
    // The scene decides how a hint is paid for and reports nothing back, so the price is found by
    // comparing the coins before and after. From 120 down to 70 shows "-50"; if the coins did not
    // change, no label appears.
    const int64_t before = record().gold;
    if (SceneGameplay* s = scene()) s->hintClicked();
    const int64_t spent = before - record().gold;
    if (spent >= 1) showSpentCoins(static_cast<int32_t>(spent));
}

void LayerGameplayUI::showSpentCoins(int32_t spent) {
    SoundManager::getInstance()->playSoundEffectMoneyCollect();
    if (!hintButton) return;
    auto label = gameplay::makeLabel(hintButton->getPosition(), "-" + std::to_string(spent), 36);
    if (!label) return;
    label->setTextColor(kWhite);
    label->enableOutline(kPriceOutline, 2);
    addChild(label, 0, kSpentLabelTag);
    // The rise takes 0.5 s and the fade ends at 0.3 + 0.15 = 0.45 s, so the label is already
    // invisible when it stops. RemoveSelf comes last in the outer sequence and takes it off the
    // HUD, so labels do not pile up.
    label->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(0.5f, Vec2(0, 150)),
                           eng::Sequence::create(eng::DelayTime::create(0.3f), eng::FadeOut::create(0.15f))),
        eng::RemoveSelf::create()));
}

// ---- rewarded video ----

void LayerGameplayUI::onRewarded() {
    eng::log("cpp LayerGameplayUI onRewarded");
    rewarded = true;
}

// Closing without a reward skips the grant but still prepares the next video.
void LayerGameplayUI::onRewardedVideoAdClosed() {
    if (rewarded) {
        // The record changes before the animation starts, so the hint counts even if the animation
        // never finishes; only the label waits for it. At INT32_MAX the counter stays put instead
        // of overflowing.
        if (record().freeHint < INT32_MAX) record().freeHint += 1;
        // The callback may run after the scene has dropped the HUD. Holding a reference in it
        // keeps the labels that refresh touches alive until then.
        eng::RefPtr<LayerGameplayUI> self(this);
        auto refresh = [self] {
            self->reloadHintLabel();
            self->reloadCoinLabel();
        };
        if (hintButton) {
            eng::Size win = eng::Director::getInstance()->getWinSize();
            EffectManager::getInstance()->runHintEffect(Vec2(win.width / 2, win.height / 2),
                                                        hintButton->getPosition(), refresh);
        } else {
            // Nothing to fly to: the counters (if any) change at once.
            refresh();
        }
        // Cleared so that the next video, if closed early, does not pay for this one.
        rewarded = false;
    }
    // The video just shown is used up, so the button waits for onRewardedVideoAdLoaded, which
    // follows from the request below.
    setBtnAdrewardEnable(false);
    AdmobHelper::getInstance()->loadRewardAd(HostSettings::kRewardedAdUnitId);
}

void LayerGameplayUI::onRewardedVideoAdFailedToLoad() {
    setBtnAdrewardEnable(false);
    eng::log("cpp LayerGameplayUI onRewardedVideoAdFailedToLoad");
}

void LayerGameplayUI::onRewardedVideoAdLoaded() {
    setBtnAdrewardEnable(true);
    eng::log("cpp LayerGameplayUI onRewardedVideoAdLoaded");
}

void LayerGameplayUI::onRewardedVideoAdOpened() {
    setBtnAdrewardEnable(false);
    eng::log("cpp LayerGameplayUI onRewardedVideoAdOpened");
}

void LayerGameplayUI::onRewardedVideoStarted() {
    setBtnAdrewardEnable(false);
    eng::log("cpp LayerGameplayUI onRewardedVideoStarted");
}

void LayerGameplayUI::onRewardedVideoAdLeftApplication() {
    eng::log("cpp LayerGameplayUI onRewardedVideoAdLeftApplication");
}
