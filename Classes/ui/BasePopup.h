// The base of the popups a screen builds once, keeps as a hidden child and
// shows many times: a dark backdrop that swallows every touch while the popup
// is up, the show and hide animations (fade with a back-eased scale), a layer
// that blocks touches while the hide animation runs, one-shot listeners told
// when an animation has finished, and the end-of-hide hand-over to the
// popup queue.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/action_interval.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/render/layer_color.h"
#include "engine/render/sprite.h"
#include "ui/VisibleArea.h"

enum PopupStateType { POPUP_SHOWN = 0, POPUP_HIDDEN = 1 };

class BasePopup : public eng::Layer {
public:
    using StateListener = std::function<void(BasePopup*, PopupStateType)>;

    // The hide animation runs under this tag; a second hide waits for it.
    static constexpr int kHideSequenceTag = 2;
    static constexpr int kCloseButtonTag = 555;
    static constexpr int kDarkLayerZ = -1;
    static constexpr int kTouchBlockZ = 200;
    static constexpr float kFadeDuration = 0.2f;
    static constexpr float kScaleDuration = 0.4f;
    static constexpr float kHiddenScale = 0.4f;

    const char* getTypeName() const override { return "BasePopup"; }

    // The layer's own set-up, then the visible area copied and the popup made
    // invisible. Derived popups call it first from their own init.
    bool init() override;

    // A fade-in and a back-out scale to the full size, in this order.
    virtual eng::ActionList animationShowPopup();
    // A fade-out and a back-in scale to 0.4, in this order.
    virtual eng::ActionList animationHidePopup();
    virtual void playSoundOpenPopup() {}
    virtual void playSoundClosePopup() {}
    virtual float getMaxRatioPopup() { return 1.0f; }
    // The scale of the very first show's start.
    virtual float getMinRatioPopup() { return 0.6f; }
    // A touch began on the backdrop (it is swallowed either way).
    virtual void callback4Click2DarkLayer() {}
    // Puts a close button (tag 555, hides the popup) at the top-right corner
    // of the picture, when there is a picture and a close image.
    virtual eng::Sprite* createBgPopup(eng::Sprite* background, const std::string& closeNormal,
                                       const std::string& closePressed);
    // Stops the popup's actions, hides it at opacity 0 and forgets the state
    // listeners. The scale stays as it is.
    virtual void reset();
    // Moves the popup onto the parent (when it has another) at the z-order,
    // then shows it. A null parent does nothing.
    virtual void show(eng::Node* parent, int zOrder, bool cleanup);
    // Shows the popup with its animation, unless it is up or on its way up.
    virtual void show();
    // Queues the popup (PopupManager).
    virtual void showWithQueue(eng::Node* parent, bool keepAcrossScenes);
    // Hides the popup with its animation, unless it is hidden or hiding.
    virtual void hide();

    // Told once (0 shown, 1 hidden) per animation until the next reset.
    void addPopupEventListener(StateListener listener);

    bool isInShowAnimation() const { return inShowAnimation; }
    eng::LayerColor* getDarkLayer() const { return darkLayer.get(); }
    eng::LayerColor* getTouchBlockLayer() const { return touchBlockLayer.get(); }
    size_t getStateListenerCount() const { return stateListeners.size(); }

protected:
    eng::RefPtr<eng::LayerColor> darkLayer;
    std::vector<StateListener> stateListeners;
    eng::RefPtr<eng::LayerColor> touchBlockLayer;
    bool inShowAnimation = false;
    // The visible area when the popup was made; derived popups lay out on it.
    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;

private:
    void onShown();
    void onHidden();
    void notify(PopupStateType state);
    // A move onto another parent with clean-up drops the listeners of the
    // backdrop and the touch block; they are registered again before use.
    void relisten();

    eng::RefPtr<eng::EventListenerTouchOneByOne> darkListener_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> blockListener_;
    // Keeps the popup centred when the window changes shape after it was made.
    AreaLayout areaLayout_;
};
