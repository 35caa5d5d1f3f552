// The one modal wait screen of the process: a translucent sheet over the
// whole window that swallows every touch, a spinning icon, an optional
// message and an optional cancel button that appears after five seconds.
// Each show moves it onto the node given (a scene or a popup); once shown it
// stays up at least 0.25 s. A cancel action lives only while the popup stays
// on the node it was shown on: leaving that node (its scene replaced, its
// popup removed) forgets the action, so it can never reach a screen that is
// gone.
#pragma once

#include <functional>
#include <string>

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/ui/layout.h"
#include "ui/ButtonOpacity.h"
#include "ui/VisibleArea.h"

class PopupLoading : public eng::ui::Layout {
public:
    static constexpr int kIconTag = 0;
    static constexpr int kMessageTag = 1;
    static constexpr int kCancelTag = 2;
    static constexpr int kZOrder = 1000;
    static constexpr float kMinimumShownTime = 0.25f;
    static constexpr float kCancelDelay = 5.0f;

    // The popup, made on first use and kept for the process; null when it
    // cannot be made (the next call tries again).
    static PopupLoading* getInstance();
    const char* getTypeName() const override { return "PopupLoading"; }

    bool init() override;
    // Brings the popup up on the parent at z-order 1000. The text is shown
    // as given (already in the player's language); an empty text shows no
    // message, an empty action no cancel button. A null parent is refused.
    void show(eng::Node* parent, std::function<void()> cancel, const std::string& text);
    // Forgets the cancel action and takes the popup down: at once when it
    // has been up 0.25 s, else when that time is over.
    void hide();
    void resetCallback() { onCancel = nullptr; }

    void update(float dt) override;
    void onExit() override;

    float getShownTime() const { return shownTime; }
    bool hasCancelAction() const { return static_cast<bool>(onCancel); }
    eng::Sprite* getIcon() const { return icon_.get(); }
    eng::Label* getMessage() const { return message_.get(); }
    ButtonOpacity* getCancelButton() const { return cancelButton_.get(); }

    // Drops the process-wide popup, so the next getInstance makes a new one
    // (tests).
    static void destroyInstanceForTests();

private:
    void fitToVisibleArea(const VisibleArea& area);
    void startSpinning();

    std::function<void()> onCancel;
    float shownTime = 0;

    eng::RefPtr<eng::Sprite> icon_;
    eng::RefPtr<eng::Label> message_;
    eng::RefPtr<ButtonOpacity> cancelButton_;
    // Keeps the sheet on the whole window as it changes.
    AreaLayout areaLayout_;
};
