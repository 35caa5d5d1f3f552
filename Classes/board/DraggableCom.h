// Makes its owner node draggable with one finger and reports each step of the
// gesture (hit test, touched, drag delta, drop, cancel) to whoever set the
// callbacks; it decides nothing about the game. The touch listener exists
// while the owner is in the running scene and never swallows touches.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/node.h"

class DraggableCom : public eng::Component {
public:
    static constexpr const char* COMPONENT_NAME = "ComDraggable";

    static eng::RefPtr<DraggableCom> create();
    DraggableCom();
    ~DraggableCom() override;

    // Also switches the touch listener: a disabled component ignores touches.
    void setEnabled(bool enabled) override;

    virtual bool getIsDraging() const { return isDraging; }
    virtual eng::Node* getAvatar() const { return avatar; }
    virtual void setAvatar(eng::Node* node) { avatar = node; }
    virtual eng::Vec2 getAvatarOffset() const { return avatarOffset; }
    virtual void setAvatarOffset(const eng::Vec2& p) { avatarOffset = p; }
    virtual bool getAvatarReturnEffect() const { return avatarReturnEffect; }
    virtual void setAvatarReturnEffect(bool b) { avatarReturnEffect = b; }
    virtual float getAvatarReturnTime() const { return avatarReturnTime; }
    virtual void setAvatarReturnTime(float t) { avatarReturnTime = t; }
    virtual std::string getSfxTouch() const { return sfxTouch; }
    virtual void setSfxTouch(const std::string& s) { sfxTouch = s; }
    virtual std::string getSfxDrop() const { return sfxDrop; }
    virtual void setSfxDrop(const std::string& s) { sfxDrop = s; }

    // Ends the gesture as a cancel (also when idle).
    void stopDragging();

    void onEnter() override;
    void onExit() override;
    void onRemove() override;

    std::function<bool(eng::Node*, const eng::Vec2&)> onCheckBoundingBox;
    std::function<void(eng::Node*, const eng::Vec2&)> onTouched;
    std::function<void(eng::Node*, const eng::Vec2&)> onDrag;
    std::function<bool(eng::Node*, const eng::Vec2&)> onDrop;
    std::function<void(eng::Node*, const eng::Vec2&)> onTouchCancelled;

    eng::EventListenerTouchOneByOne* getTouchListener() const { return touchListener; }

private:
    bool handleTouchBegan(eng::Touch* touch);
    void handleTouchMoved(eng::Touch* touch);
    void handleTouchEnded(eng::Touch* touch);
    void handleTouchCancelled();
    void unregisterListener();
    eng::Node* movingNode() const;

    bool isDraging = false;
    eng::RefPtr<eng::Node> avatar;
    eng::Vec2 avatarOffset;
    bool avatarReturnEffect = false;
    float avatarReturnTime = 0.15f;
    std::string sfxTouch, sfxDrop;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;
};
