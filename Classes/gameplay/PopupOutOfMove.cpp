/*
 * Lays out the score box once in init and refills it on every prepareAndShow, which also submits
 * the score. The leaderboard button has two paths: a signed-in player sees the board directly,
 * while for others a wait screen comes up and a sign-in starts. The flag waitingForSignIn ties
 * that request to its answer, and is cleared either by onSignInResult or by the wait screen's own
 * callback, whichever comes first.
 */
#include "gameplay/PopupOutOfMove.h"

#include <algorithm>
#include <climits>

#include "gameplay/GameplayWidgets.h"
#include "gameplay/SceneGameplay.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"
#include "ui/PopupLoading.h"

using eng::Vec2;

namespace {

const eng::Color4B kScoreColor(0, 227, 255, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
constexpr float kBoxWidth = 580;
constexpr float kScorePanelHeight = 130;

void click() {
    SoundManager::getInstance()->playSoundEffectBtnClick();
}

}  // namespace

eng::RefPtr<PopupOutOfMove> PopupOutOfMove::create() {
    return eng::makeRef<PopupOutOfMove>();
}

bool PopupOutOfMove::init() {
    if (!BasePopup::init()) return false;
    // Both lambdas read the members when they run, not now, so it does no harm that the box and
    // the preview label are created further down.
    gameplay::addTouchToPreview(
        this, [this] { return static_cast<eng::Node*>(boxSprite); },
        [this] { gameplay::blinkPreviewLabel(previewLabel); });

    auto box = Util::createSprite("box_popup.png",
                                  visibleOrigin + Vec2(visibleSize.width / 2, visibleSize.height / 2 + 60));
    if (!box) return false;
    const eng::Size size = box->getContentSize();
    // Offsets inside the box are in its unscaled units: at a box scale of 0.8, a step of 150
    // covers 120 in the popup.
    if (size.width > 0) box->setScale(kBoxWidth / size.width);
    box->setCascadeOpacityEnabled(true);
    addChild(box);
    boxSprite = box.get();
    // Positions inside the box are measured from its centre.
    const Vec2 centre(size.width / 2, size.height / 2);

    const Vec2 titlePos = centre + Vec2(0, 210);
    const Vec2 panelPos = titlePos + Vec2(0, -100);
    // The score's backdrop, 130 high behind the texts; it keeps its own
    // width, inside the box's border.
    if (auto panel = Util::createSprite("mask_layer2.png", panelPos)) {
        // Only the height is stretched: a texture 100 high gets a vertical scale of 1.3 to reach
        // 130. A zero height is left alone, as it cannot be divided by.
        const float height = panel->getContentSize().height;
        if (height > 0) panel->setScaleY(kScorePanelHeight / height);
        box->addChild(panel);
    }
    if (auto title = gameplay::makeLabel(titlePos, gameplay::uiText("popup_outofmove_title"), 66)) {
        title->setTextColor(kWhite);
        box->addChild(title);
    }
    if (auto label = gameplay::makeLabel(panelPos + Vec2(0, 30), "0", 66)) {
        label->setTextColor(kScoreColor);
        box->addChild(label);
        scoreLabel = label.get();
    }
    if (auto label = gameplay::makeLabel(panelPos + Vec2(0, -30), "", 46)) {
        label->setTextColor(kWhite);
        box->addChild(label);
        bestLabel = label.get();
    }

    // The positions below chain from this one. Home is 40 under the centre, which puts Replay at
    // 190 and the preview text at 370 under it, so moving Home moves the whole group.
    const Vec2 home = centre + Vec2(0, -40);
    homeButton = gameplay::addIconButton(box, "btn_empty_v1.png", "ic_home.png", home, 1.1f, 0.8f,
                                         [this] { onHomeClick(); });
    leaderboardButton = gameplay::addIconButton(box, "btn_empty_v1.png", "ic_rank.png", home + Vec2(-150, 0),
                                                1.1f, 0.8f, [this] { onLeaderboardClick(); });
    shareButton = gameplay::addIconButton(box, "btn_empty_v1.png", "ic_share.png", home + Vec2(150, 0), 1.1f,
                                          0.8f, [this] { onShareClick(); });
    const Vec2 replay = home + Vec2(0, -150);
    replayButton = gameplay::addIconButton(box, "btn_empty_v3.png", "ic_replay.png", replay, 1.0f, 1.0f,
                                           [this] { onReplayClick(); });
    if (auto label = gameplay::makeLabel(replay + Vec2(0, -180), gameplay::uiText("poup_rate_preview"), 24)) {
        label->setTextColor(kScoreColor);
        box->addChild(label);
        previewLabel = label.get();
    }
    return true;
}

void PopupOutOfMove::prepareAndShow(SceneGameplay* scene, int64_t score, int64_t best) {
    show();
    gameplayScene = scene;
    if (scoreLabel) scoreLabel->setString(std::to_string(score));
    if (bestLabel)
        bestLabel->setString(gameplay::uiText("popup_outofmove_best") + " " + std::to_string(best));
    gameplay::blinkPreviewLabel(previewLabel);
    // Only the share text uses this narrowed copy; the label and the leaderboard call get the full
    // score. Clamping turns 3000000000 into 2147483647, where a bare cast would wrap to a negative
    // number.
    lastScore = static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
    // A new game over may share at once, whatever the last one did.
    gameplay::clearShareGuard(this, sharing);
    NativeUtils::submitScore(HostSettings::kLeaderboardClassic, score);
}

void PopupOutOfMove::onHomeClick() {
    gameplay::trackButton("EvtGameOver_BackMenu");
    click();
    if (gameplayScene) gameplayScene->gotoMainMenuScene();
}

void PopupOutOfMove::onReplayClick() {
    gameplay::trackButton("EvtGameOver_Replay");
    click();
    if (gameplayScene) gameplayScene->replaceGame(false);
    hide();
}

void PopupOutOfMove::onShareClick() {
    click();
    // The score is read through the popup when the callback runs, so it is the one stored by the
    // latest prepareAndShow.
    gameplay::guardedShare(this, sharing, [this] {
        gameplay::trackButton("EvtGameOver_Share");
        NativeUtils::shareGame(gameplay::kShareTitle, gameplay::shareMessage(lastScore), "");
    });
}

void PopupOutOfMove::onLeaderboardClick() {
    click();
    if (NativeUtils::isSignedIn()) {
        NativeUtils::showLeaderboard(HostSettings::kLeaderboardClassic);
        return;
    }
    // Set before signIn is called, because onSignInResult drops an answer that arrives while the
    // flag is false. The sign-in goes ahead even when there is no wait screen to show.
    waitingForSignIn = true;
    PopupLoading* loading = PopupLoading::getInstance();
    if (loading) {
        loading->show(
            this,
            [this] {
                // Once this has run, a late answer to the sign-in is ignored. The wait screen is
                // fetched again instead of captured, so no old pointer is used.
                waitingForSignIn = false;
                if (PopupLoading* l = PopupLoading::getInstance()) l->hide();
            },
            gameplay::uiText("popup_loadingsignin_description"));
    }
    NativeUtils::signIn();
}

// The result itself is not used: success and failure both just end the wait, and the player
// presses the button again to see the board. The early return keeps an answer nobody here waits
// for from closing a wait screen that another caller opened.
void PopupOutOfMove::onSignInResult(bool) {
    if (!waitingForSignIn) return;
    waitingForSignIn = false;
    if (PopupLoading* loading = PopupLoading::getInstance()) loading->hide();
}
