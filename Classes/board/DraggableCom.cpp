/*
 * Turns the touches of one finger into callbacks and moves a node along with it. onEnter registers
 * a listener with the event dispatcher, and a touch that passes the hit test sets isDraging, which
 * the move and end handlers require before they act. The node that moves is the avatar when one is
 * set and the owner otherwise. A gesture finishes in the end handler, in a cancel or stopDragging,
 * or without a callback in onExit, and each of these clears isDraging.
 */
#include "board/DraggableCom.h"

#include "engine/engine.h"

eng::RefPtr<DraggableCom> DraggableCom::create() {
    return eng::makeRef<DraggableCom>();
}

DraggableCom::DraggableCom() {
    setName(COMPONENT_NAME);
}

DraggableCom::~DraggableCom() {
    unregisterListener();
}

void DraggableCom::setEnabled(bool enabled) {
    eng::Component::setEnabled(enabled);
    if (touchListener) touchListener->setEnabled(enabled);
}

eng::Node* DraggableCom::movingNode() const {
    return avatar ? avatar.get() : getOwner();
}

void DraggableCom::onEnter() {
    eng::Node* owner = getOwner();
    // A second enter keeps the listener already registered, so a touch is not reported twice.
    if (!owner || touchListener) return;
    touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    // setEnabled may have run while there was no listener to switch, so the current state is
    // copied here.
    touchListener->setEnabled(isEnabled());
    // A callback may remove the piece (and so this component) while a handler
    // runs: each handler holds a reference to the component until it returns.
    touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        eng::RefPtr<DraggableCom> keep(this);
        return handleTouchBegan(t);
    };
    touchListener->onTouchMoved = [this](eng::Touch* t, eng::Event*) {
        eng::RefPtr<DraggableCom> keep(this);
        handleTouchMoved(t);
    };
    touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        eng::RefPtr<DraggableCom> keep(this);
        handleTouchEnded(t);
    };
    touchListener->onTouchCancelled = [this](eng::Touch*, eng::Event*) {
        eng::RefPtr<DraggableCom> keep(this);
        handleTouchCancelled();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener,
                                                                                               owner);
}

void DraggableCom::onExit() {
    unregisterListener();
    // A gesture cannot outlive the listener that delivers its end.
    isDraging = false;
}

void DraggableCom::onRemove() {
    onExit();
}

void DraggableCom::unregisterListener() {
    if (!touchListener) return;
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
    touchListener = nullptr;
}

bool DraggableCom::handleTouchBegan(eng::Touch* touch) {
    eng::Node* owner = getOwner();
    // A second finger is refused during a drag; returning false keeps its later moves and its end
    // away from this listener.
    if (isDraging || !owner) return false;
    eng::Node* parent = owner->getParent();
    // The owner's bounding box and position are in its parent's space, so the touch is converted
    // to that space before the test.
    eng::Vec2 p = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    bool hit = onCheckBoundingBox ? onCheckBoundingBox(owner, p) : owner->getBoundingBox().containsPoint(p);
    isDraging = hit;
    if (!hit) return false;
    if (avatar) {
        avatar->setVisible(true);
        avatar->setPosition(owner->getPosition() + avatarOffset);
    }
    if (onTouched) onTouched(owner, p);
    return true;
}

void DraggableCom::handleTouchMoved(eng::Touch* touch) {
    if (!isDraging) return;
    eng::Vec2 d = touch->getDelta();
    eng::Node* moving = movingNode();
    if (moving) moving->setPosition(moving->getPosition() + d);
    if (onDrag) onDrag(getOwner(), d);
}

void DraggableCom::handleTouchEnded(eng::Touch*) {
    if (!isDraging) return;
    isDraging = false;
    eng::Node* owner = getOwner();
    eng::Node* moving = movingNode();
    if (onDrop) {
        // The drop reports where the moved node stands, which need not be the finger's position.
        bool handled = onDrop(owner, moving ? moving->getPosition() : eng::Vec2());
        if (!avatar) return;
        avatar->setVisible(false);
        if (handled) return;
    } else {
        if (!avatar) return;
        avatar->setVisible(false);
    }
    // Reached when the drop was not taken: the avatar is shown again, glides to the owner and then
    // hides.
    if (avatarReturnEffect && owner) {
        avatar->setVisible(true);
        eng::Node* a = avatar;
        avatar->runAction(eng::Sequence::create(eng::MoveTo::create(avatarReturnTime, owner->getPosition()),
                                                eng::CallFunc::create([a] { a->setVisible(false); })));
    }
}

void DraggableCom::handleTouchCancelled() {
    isDraging = false;
    if (avatar) avatar->setVisible(false);
    eng::Node* owner = getOwner();
    eng::Vec2 pos = avatar ? avatar->getPosition() : (owner ? owner->getPosition() : eng::Vec2());
    if (onTouchCancelled) onTouchCancelled(owner, pos);
}

void DraggableCom::stopDragging() {
    isDraging = false;
    handleTouchCancelled();
}
