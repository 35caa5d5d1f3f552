/*
 * Builds and runs the screen that ends a match between two players: a box for each, a winner or
 * draw caption, and buttons for a new match, closing and sharing. The win counts given to initData
 * become winnerState, and show then starts the animations that this state selects, so the data has
 * to be set before the screen is shown. The sharing flag spans a share from the tap through the
 * screen capture to a short hold, and the three buttons ignore taps while it is set. A finished,
 * failed or cancelled share ends in onLoadingCancel, which clears the flag and hides the loading
 * popup.
 */
#include "online/LayerGameResult.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "engine/render/render_texture.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"
#include "ui/BaseScene.h"
#include "ui/PopupLoading.h"
#include "ui/ProcessScreen.h"
#include "ui/VisibleArea.h"

namespace {
eng::Size windowSize() {
    return eng::Director::getInstance()->getWinSize();
}

// Where the winner and draw captions rest: 250 above the window's middle.
eng::Vec2 captionRest() {
    const eng::Size win = windowSize();
    return eng::Vec2(win.width / 2, win.height / 2 + 250);
}

void playClick() {
    SoundManager::getInstance()->playSoundEffectBtnClick(false, 1.0f);
}
}  // namespace

LayerGameResult* LayerGameResult::getInstance() {
    return ProcessScreen<LayerGameResult>::get();
}

void LayerGameResult::destroyInstanceForTests() {
    ProcessScreen<LayerGameResult>::destroyForTests();
}

bool LayerGameResult::init() {
    if (!eng::ui::Layout::init()) return false;
    useLargeBoxes();
    const eng::Size win = windowSize();
    const VisibleArea area = VisibleArea::current();
    coverWindow(this);

    background = BaseScene::addBG(this, true, true, true, area);
    makeContainers(this);
    if (auto winner = Util::createSprite("txt_winner.png", captionRest()))
        addChild(winner, 0, kWinnerCaptionTag);
    if (auto draw = Util::createSprite("txt_draw.png", captionRest())) addChild(draw, 0, kDrawCaptionTag);
    if (auto title = Util::createSprite("txt_result.png", eng::Vec2(win.width / 2, win.height / 2 + 400)))
        addChild(title, 0, kTitleTag);

    // One row per button, built by the loop below. The text keys appear again in onChangeLanguage,
    // matched there by tag, so a new button needs an entry in both tables.
    struct ButtonSpec {
        const char* picture;
        eng::Vec2 place;
        int tag;
        const char* key;
        void (LayerGameResult::*action)();
    };
    const ButtonSpec buttons[] = {
        {"btn_empty_v4.png", eng::Vec2(win.width / 2, win.height / 2 - 170), kNewMatchTag, "layer_result_new",
         &LayerGameResult::onReplayGame},
        {"btn_empty_v5.png", eng::Vec2(win.width / 2 - 100, win.height / 2 - 300), kCloseTag,
         "layer_result_close", &LayerGameResult::onQuit},
        {"btn_empty_v5.png", eng::Vec2(win.width / 2 + 100, win.height / 2 - 300), kShareTag,
         "layer_result_share", &LayerGameResult::onShareResult},
    };
    const std::string font = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    for (const ButtonSpec& spec : buttons) {
        // Copied out of the row because the table is a local of init, while the click callback
        // that captures the pointer runs long after init has returned.
        auto action = spec.action;
        auto button = Util::createButton(spec.picture, "", "", spec.place, 1.0f, [this, action](eng::Ref*) {
            // The action may take the screen off its parent and drop that reference; this one
            // keeps the object alive until the member function has returned.
            eng::RefPtr<LayerGameResult> keep(this);
            (this->*action)();
        });
        if (!button) continue;
        const eng::Size size = button->getContentSize();
        if (auto caption = Util::createLabel(eng::Vec2(size.width / 2, size.height / 2), font,
                                             LanguageManager::getInstance()->getStringForKey(spec.key), 45)) {
            caption->setTextColor(eng::Color4B(84, 213, 255, 255));
            // A dark edge keeps the light caption readable on the bright buttons.
            caption->enableOutline(eng::Color4B(16, 24, 72, 255), 2);
            // Translations differ in length, so the caption is fitted to the button's width less
            // the margin. The name it is added under is how onChangeLanguage finds it again.
            Util::fitLabelWidth(caption.get(), size.width - kCaptionMargin);
            button->addChild(caption, 0, kCaptionName);
        }
        addChild(button, 0, spec.tag);
    }
    resetProfile();
    areaLayout.follow([this](const VisibleArea& now, const VisibleArea& before) {
        followCentre(this, now, before);
        BaseScene::layoutBG(background, now);
    });
    return true;
}

// The base reset comes first, so the placing of the large boxes has the last word over it.
void LayerGameResult::resetProfile() {
    LayerProfile::resetProfile();
    placeLargeBoxes();
}

void LayerGameResult::initPlayerInfo(eng::Node* container, bool isThis) {
    if (!container) return;
    const int side = sideOf(isThis);
    buildLargeBox(container, isThis, kNameFont);
    if (nameLabel[side]) nameLabel[side]->setTextColor(eng::Color4B(255, 255, 255, 255));
    // The negative z-orders put the frame behind the box's content at 0 and the sparkle behind the
    // frame. The container owns both; the arrays only keep plain pointers, unset when a picture is
    // missing, hence the null tests wherever they are used.
    if (auto frame = Util::createSprite("box_avatar_winner.png", kLargePicturePlace)) {
        container->addChild(frame, -2, kWinnerFrameTag);
        winnerFrame[side] = frame.get();
    }
    if (auto sparkle = Util::createSprite("eff_sparter.png", kLargePicturePlace)) {
        container->addChild(sparkle, -3, kWinEffectTag);
        winEffect[side] = sparkle.get();
    }
}

void LayerGameResult::onChangeLanguage() {
    LayerProfile::onChangeLanguage();
    const std::pair<int, const char*> captions[] = {{kCloseTag, "layer_result_close"},
                                                    {kShareTag, "layer_result_share"},
                                                    {kNewMatchTag, "layer_result_new"}};
    for (const auto& [tag, key] : captions) {
        eng::Node* button = getChildByTag(tag);
        if (!button) continue;
        auto* caption = dynamic_cast<eng::Label*>(button->getChildByName(kCaptionName));
        relanguage(caption, key);
        // Fitted after the text is replaced, since the new language's caption has a width of its
        // own.
        Util::fitLabelWidth(caption, button->getContentSize().width - kCaptionMargin);
    }
}

void LayerGameResult::initData(const std::string& thisName, const std::string& otherName,
                               eng::Texture2D* thisImage, eng::Texture2D* otherImage, int32_t thisWins,
                               int32_t otherWins, int32_t thisLosses, int32_t otherLosses) {
    eng::log("cpp LayerGameResult initData");
    fillLargeBoxes(thisName, otherName, thisImage, otherImage, thisWins, otherWins, thisLosses, otherLosses);
    // An empty name leaves the earlier one in place, so the share message still has an opponent to
    // mention.
    if (!otherName.empty()) peerName = otherName;
    setEffectWin(thisWins, otherWins);
}

void LayerGameResult::setPlayerProfileWinlose(int32_t wins, int32_t losses, bool isThis) {
    LayerProfile::setPlayerProfileWinlose(wins, losses, isThis);
    // Only this player's record decides the result again, here from wins against losses: 3 wins
    // and 2 losses pass 3 as left and 2 as right, which gives winnerState -1.
    if (isThis) setEffectWin(wins, losses);
}

void LayerGameResult::setEffectWin(int32_t left, int32_t right) {
    // -1 means the left side (index 0) leads, 1 the right side, 0 a draw. With 2 against 5 the
    // state is 1, so side 1 gets the sparkle and frame and the winner caption shows; with 4
    // against 4 neither side does and the draw caption shows. Only visibility changes here; the
    // motion is chosen in onInitAnimation.
    winnerState = left > right ? -1 : left < right ? 1 : 0;
    for (int side = 0; side < 2; ++side) {
        const bool crowned = (side == 0 && winnerState < 0) || (side == 1 && winnerState > 0);
        if (winEffect[side]) winEffect[side]->setVisible(crowned);
        if (winnerFrame[side]) winnerFrame[side]->setVisible(crowned);
    }
    if (eng::Node* winner = getChildByTag(kWinnerCaptionTag)) winner->setVisible(winnerState != 0);
    if (eng::Node* draw = getChildByTag(kDrawCaptionTag)) draw->setVisible(winnerState == 0);
}

void LayerGameResult::show(eng::Node* parent) {
    if (!parent) return;
    // A share cut short by an earlier scene going away ends with it.
    sharing = false;
    placeOnTop(this, parent);
    onInitAnimation();
    onChangeLanguage();
}

void LayerGameResult::hide() {
    setVisible(false);
    takeOff(this);
}

void LayerGameResult::onInitAnimation() {
    const eng::Size win = windowSize();
    const eng::Vec2 rest = captionRest();
    eng::Node* winner = getChildByTag(kWinnerCaptionTag);
    eng::Node* draw = getChildByTag(kDrawCaptionTag);
    for (eng::Node* caption : {winner, draw}) {
        if (!caption) continue;
        // The endless actions of an earlier show would otherwise run on beside the new ones, and a
        // caption stopped in mid-swing would keep its tilt or size.
        caption->stopAllActions();
        caption->setPosition(rest);
        caption->setRotation(0);
        caption->setScale(1);
    }
    if (winnerState == 0 && draw) {
        draw->runAction(eng::MoveTo::create(0.5f, eng::Vec2(win.width / 2, win.height / 2 + 155)));
        // Runs beside the move. The half-second delay lets the caption arrive first, and as it is
        // inside the repeated sequence it also returns as a pause between pulses, one round taking
        // 1.25 seconds.
        draw->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.25f, 0.9f),
                                  eng::ScaleTo::create(0.25f, 1.1f), eng::ScaleTo::create(0.25f, 1.0f))));
    } else if (winnerState != 0 && winner) {
        // The caption slides 150 towards the winner's side: in a window 640 wide it ends at x 170
        // for the left player and 470 for the right.
        const float x = win.width / 2 + (winnerState < 0 ? -150 : 150);
        winner->runAction(eng::EaseBackOut::create(eng::MoveTo::create(1.f, eng::Vec2(x, rest.y))));
        winner->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::DelayTime::create(1.f), eng::RotateTo::create(0.25f, -5.f),
                                  eng::RotateTo::create(0.25f, 5.f), eng::RotateTo::create(0.25f, 0.f))));
    }
    // Both sides are animated whoever won; the visibility set by setEffectWin decides which one is
    // seen.
    for (int side = 0; side < 2; ++side) {
        if (eng::Sprite* sparkle = winEffect[side]) {
            sparkle->stopAllActions();
            sparkle->setRotation(0);
            sparkle->setScale(0);
            sparkle->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, 90.f)));
            sparkle->runAction(
                eng::Sequence::create(eng::DelayTime::create(0.5f),
                                      eng::EaseExponentialOut::create(eng::ScaleTo::create(1.f, 1.f))));
        }
        if (eng::Sprite* frame = winnerFrame[side]) {
            frame->stopAllActions();
            frame->setOpacity(0);
            frame->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.5f), eng::EaseExponentialOut::create(eng::FadeIn::create(1.f))));
        }
    }
    if (eng::Node* title = getChildByTag(kTitleTag)) {
        title->stopAllActions();
        // Starts 150 above the window's top edge and drops to the place init gave it.
        title->setPosition(win.width / 2, win.height + 150);
        title->runAction(eng::EaseExponentialOut::create(
            eng::MoveTo::create(1.f, eng::Vec2(win.width / 2, win.height / 2 + 400))));
    }
}

// ---- buttons and sharing ----

void LayerGameResult::onReplayGame() {
    if (sharing) return;
    // Posted while the screen is still up; the screen is taken off only after the observers have
    // been told.
    eng::NotificationCenter::getInstance()->postNotification("quickgame");
    playClick();
    hide();
}

void LayerGameResult::onQuit() {
    if (sharing) return;
    playClick();
    hide();
}

void LayerGameResult::onShareResult() {
    if (sharing) return;
    // Set before the popup and the capture start, because onAfterCaptured drops a result that
    // arrives while the flag is down.
    sharing = true;
    // Both callbacks hold this reference, so the screen outlives a capture that reports after it
    // was taken off its parent.
    eng::RefPtr<LayerGameResult> self(this);
    PopupLoading::getInstance()->show(
        this, [self] { self->onLoadingCancel(); }, "");
    playClick();
    eng::utils::captureScreen([self](bool ok, const std::string& path) { self->onAfterCaptured(ok, path); },
                              kCaptureFile);
}

std::string LayerGameResult::shareMessage(const std::string& name) {
    // The link is joined on after the name is inserted, so the insertion works on the format text
    // alone.
    return Util::insertName(kShareFormat, name) + HostSettings::kStoreLink;
}

void LayerGameResult::onAfterCaptured(bool succeeded, const std::string& path) {
    // The player cancelled the wait: nothing is shared.
    if (!sharing) return;
    if (!succeeded || path.empty()) {
        onLoadingCancel();
        return;
    }
    // The reported path is only tested for being empty; the share gets the same file name the
    // capture was asked to write.
    NativeUtils::shareGame(kShareTitle, shareMessage(peerName), kCaptureFile);
    // The popup and the flag stay for kShareHold seconds after the share is handed over, which
    // keeps a second tap from starting another one.
    runAction(eng::Sequence::create(eng::DelayTime::create(kShareHold),
                                    eng::CallFunc::create([this] { endSharing(); })));
}

void LayerGameResult::endSharing() {
    onLoadingCancel();
}

void LayerGameResult::onLoadingCancel() {
    // With the flag down the buttons work again, and a capture still under way finds it cleared
    // and shares nothing.
    sharing = false;
    PopupLoading::getInstance()->hide();
}
