// The base of the panel popups (confirm, settings, language, shop): a dim
// layer over the whole window, a panel node (contentNode) that fades and
// scales in and out, and a touch listener that swallows every touch while the
// popup is up. A touch that begins outside the panel may close it, by the
// popup's close type. Once Hide has begun the panel's buttons do nothing
// (wrap their handlers with whileShowing), and a touch the system cancels
// ends like a lifted finger.
#pragma once

#include <functional>

#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/render/layer_color.h"
#include "ui/VisibleArea.h"

// What a touch that begins outside the panel does.
enum ePopupCloseType { POPUP_CLOSE_OUTSIDE_TAP = 0, POPUP_CLOSE_BUTTONS_ONLY = 1 };

class BasePopupMulti : public eng::Layer {
public:
    static constexpr int kShowActionTag = 21;
    static constexpr int kHideActionTag = 22;
    static constexpr float kFadeDuration = 0.2f;
    static constexpr float kScaleDuration = 0.4f;
    static constexpr float kHiddenScale = 0.4f;

    const char* getTypeName() const override { return "BasePopupMulti"; }

    // The layer's set-up, the dim layer and the panel; the popup starts
    // invisible. Derived popups call it first from their own init.
    bool init() override;

    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch*, eng::Event*) {}
    virtual void onTouchEnded(eng::Touch*, eng::Event*) {}
    // A touch the system takes away ends as if the finger had lifted.
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event) { onTouchEnded(touch, event); }

    virtual ePopupCloseType getPopCloseType() { return popCloseType; }
    virtual void setPopCloseType(ePopupCloseType type) { popCloseType = type; }
    virtual void Show();
    virtual void Hide();
    virtual void todoAfterShow() {}
    // Makes the popup and its panel invisible.
    virtual void todoAfterHide();

    // Registers a new swallowing listener on the popup (replacing one still
    // registered).
    void SwallowTouchListener();

    bool getIsShowing() const { return isShowing; }
    eng::Node* getContentNode() const { return contentNode.get(); }
    eng::LayerColor* getBackgroundLayer() const { return backgroundLayer.get(); }
    eng::EventListenerTouchOneByOne* getTouchListener() const { return touchListener.get(); }
    // The panel runs its show or its hide animation.
    bool isAnimating() const;
    // The panel's rectangle in world space: centred on contentNode, of its
    // content size.
    eng::Rect getPanelRect() const;

    // The action, to run only while the popup is up: a button tapped after
    // Hide has begun, while the panel still shrinks on screen, does nothing.
    std::function<void()> whileShowing(std::function<void()> action);

protected:
    bool isShowing = false;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;
    eng::RefPtr<eng::LayerColor> backgroundLayer;
    eng::RefPtr<eng::Node> contentNode;
    ePopupCloseType popCloseType = POPUP_CLOSE_BUTTONS_ONLY;

private:
    void fitToVisibleArea(const VisibleArea& area);
    void removeTouchListener();

    // Keeps the dim layer on the whole window and the panel centred when the
    // window changes shape.
    AreaLayout areaLayout_;
};
