/*
 * Shows a rating request over a scene it remembers, and ends the same way for both buttons: the
 * popup hides and that scene starts a new game, with the rate button calling the host first. The
 * caller decides when to ask and records that it was done; nothing is stored here. The box is
 * fitted to the play column when built and again whenever the area changes.
 */
#include "gameplay/PopupRateNow.h"

#include "gameplay/GameplayWidgets.h"
#include "gameplay/SceneGameplay.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "services/host/NativeUtils.h"

using eng::Vec2;

namespace {

const eng::Color4B kTitleColor(0, 227, 255, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
// The description wraps inside the panel, with this margin on each side.
constexpr float kTextMargin = 50;

void click() {
    SoundManager::getInstance()->playSoundEffectBtnClick();
}

}  // namespace

eng::RefPtr<PopupRateNow> PopupRateNow::create() {
    return eng::makeRef<PopupRateNow>();
}

bool PopupRateNow::init() {
    if (!BasePopup::init()) return false;
    // Both lambdas read the members when they run, not now. The box and the preview label do not
    // exist yet, so capturing the pointers themselves would fix them at null.
    gameplay::addTouchToPreview(
        this, [this] { return static_cast<eng::Node*>(boxSprite); },
        [this] { gameplay::blinkPreviewLabel(previewLabel); });

    auto box = Util::createSprite("box_popup.png",
                                  visibleOrigin + Vec2(visibleSize.width / 2, visibleSize.height / 2 + 20));
    if (!box) return false;
    const eng::Size size = box->getContentSize();
    // Scales the box to the column width less 40: in a column of 640 a box of 750 gets 600 / 750 =
    // 0.8. The unscaled size is captured, so repeated fits do not add up, and the test keeps a
    // picture of zero width out of the division.
    auto fitBox = [box = box.get(), size](const VisibleArea& area) {
        if (size.width > 0) box->setScale((area.column().size.width - 40) / size.width);
    };
    // The first call fits the box to the area in force; follow repeats the fit for later areas.
    fitBox(areaLayout.builtOn());
    areaLayout.follow([fitBox](const VisibleArea& area, const VisibleArea&) { fitBox(area); });
    box->setCascadeOpacityEnabled(true);
    addChild(box);
    boxSprite = box.get();
    const Vec2 centre(size.width / 2, size.height / 2);

    if (auto label = gameplay::makeLabel(centre + Vec2(0, 200), gameplay::uiText("popup_rate_title"), 62)) {
        label->setTextColor(kTitleColor);
        box->addChild(label);
        titleLabel = label.get();
    }
    const Vec2 panelPos = centre + Vec2(0, 25);
    if (auto panel = Util::createSprite("mask_layer2.png", panelPos)) {
        panel->setScaleY(0.9f);
        box->addChild(panel);
    }
    if (auto label =
            gameplay::makeLabel(panelPos + Vec2(0, -15), gameplay::uiText("popup_rate_description"), 46)) {
        label->setTextColor(kWhite);
        label->enableOutline(kTitleColor, 2);
        // A box 700 wide leaves lines of 700 - 2 * 50 = 600. The width is in the box's own units,
        // so the text shrinks with the box and wraps the same at each scale.
        label->setMaxLineWidth(size.width - 2 * kTextMargin);
        box->addChild(label);
        descriptionLabel = label.get();
    }

    // Positions below are measured from the box's lower left corner.
    rateButton = gameplay::addIconButton(box, "btn_empty_v4.png", "", Vec2(size.width / 2, 100), 1.0f, 1.0f,
                                         [this] { onRateClick(); });
    if (rateButton) {
        Util::changeLanguageButton(rateButton, "popup_rate_close");
        rateButton->setTitleFontSize(35);
    }
    float closeWidth = 0;
    // The sprite serves only to measure the picture, because the button's place is needed before
    // the button exists. With a box of 700 and a picture of 80, x is 700 - 40 = 660, on the box's
    // top edge.
    if (auto probe = Util::createSprite("btn_close_0.png")) closeWidth = probe->getContentSize().width;
    if (auto close = Util::createButton("btn_close_0.png", "btn_close_1.png", "",
                                        Vec2(size.width - closeWidth / 2, size.height), 1.0f,
                                        [this](eng::Ref*) { onCloseClick(); })) {
        box->addChild(close);
        closeButton = close.get();
    }
    // The negative height places this line below the box; as a child it still moves and scales
    // with it.
    if (auto label =
            gameplay::makeLabel(Vec2(size.width / 2, -80), gameplay::uiText("poup_rate_preview"), 24)) {
        label->setTextColor(kTitleColor);
        box->addChild(label);
        previewLabel = label.get();
    }
    return true;
}

void PopupRateNow::prepareAndShow(SceneGameplay* scene) {
    gameplayScene = scene;
    show();
    gameplay::blinkPreviewLabel(previewLabel);
}

// The outcome of the rating is not waited for: the new game starts whatever the player does on the
// host's page.
void PopupRateNow::onRateClick() {
    click();
    NativeUtils::rateApp();
    hide();
    if (gameplayScene) gameplayScene->replaceGame(false);
}

// Closing uses up the request too, as the scene marks it done when the popup is shown and not when
// Rate is pressed.
void PopupRateNow::onCloseClick() {
    click();
    hide();
    if (gameplayScene) gameplayScene->replaceGame(false);
}
