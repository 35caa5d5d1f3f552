// The rating request that takes the game-over popup's place once, at the end
// of the first classic game that reaches 800. Rate opens the host's rating
// page; either button starts a new classic game. A finger resting outside
// the buttons lifts the box and the dimming off the final board.
#pragma once

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "ui/BasePopup.h"
#include "ui/ButtonOpacity.h"

class SceneGameplay;

class PopupRateNow : public BasePopup {
public:
    static eng::RefPtr<PopupRateNow> create();
    const char* getTypeName() const override { return "PopupRateNow"; }
    bool init() override;

    using BasePopup::show;
    void prepareAndShow(SceneGameplay* scene);

    void onRateClick();
    void onCloseClick();

    eng::Sprite* getBoxSprite() const { return boxSprite; }
    eng::Label* getTitleLabel() const { return titleLabel; }
    eng::Label* getDescriptionLabel() const { return descriptionLabel; }
    eng::Label* getPreviewLabel() const { return previewLabel; }
    ButtonOpacity* getRateButton() const { return rateButton; }
    ButtonOpacity* getCloseButton() const { return closeButton; }

private:
    SceneGameplay* gameplayScene = nullptr;
    eng::Sprite* boxSprite = nullptr;
    // The box spans the play column less a margin, on every area.
    AreaLayout areaLayout;
    eng::Label* titleLabel = nullptr;
    eng::Label* descriptionLabel = nullptr;
    eng::Label* previewLabel = nullptr;
    ButtonOpacity* rateButton = nullptr;
    ButtonOpacity* closeButton = nullptr;
};
