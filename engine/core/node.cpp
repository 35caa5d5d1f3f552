#include "engine/core/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/core/component.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/touch.h"

namespace eng {

namespace detail {
// Starts true so that the first frame counts as changed.
bool g_drawDirty = true;
}

namespace {
// Shared by all nodes and raised before use, so 0 means a node was never added or reordered. Only
// the relative order of siblings matters, so gaps are harmless.
uint64_t g_arrivalCounter = 0;
}

RefPtr<Node> Node::create() { return makeRef<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Children outlive us only if someone else holds them; either way they
    // no longer have a parent.
    auto orphan = [](std::vector<Node*>& list) {
        // No exit handlers or cleanup run here. The links are cut before release, so a child that
        // survives through another owner does not point at a dead parent.
        for (Node* child : list) {
            child->parent_ = nullptr;
            child->protectedChild_ = false;
            child->release();
        }
        list.clear();
    };
    orphan(children_);
    if (protectedChildren_) orphan(*protectedChildren_);
    for (auto& c : components_) {
        c->onRemove();
        c->setOwner(nullptr);
    }
    components_.clear();
    Director* d = Director::getInstance();
    d->getActionManager()->forgetTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
}

// ---- tree ----

void Node::addChild(Node* child) { addChildHelper(child, child ? child->localZ_ : 0, INVALID_TAG, "", false); }
void Node::addChild(Node* child, int z) { addChildHelper(child, z, INVALID_TAG, "", false); }
// Sets the tag even when it is INVALID_TAG, so this overload can clear one. The overloads without
// a tag leave the child's own tag alone.
void Node::addChild(Node* child, int z, int tag) { addChildHelper(child, z, tag, "", true); }
void Node::addChild(Node* child, int z, const std::string& name) {
    addChildHelper(child, z, INVALID_TAG, name, false, true);
}

void Node::addChildHelper(Node* child, int z, int tag, const std::string& name, bool setTag, bool setName) {
    // Tested before the tag and name are written, so a refused child stays untouched.
    if (!canAdopt(child)) return;
    if (setTag) child->tag_ = tag;
    if (setName) child->name_ = name;
    attachChild(child, z, false);
}

void Node::addProtectedChild(Node* child, int z) {
    if (canAdopt(child)) attachChild(child, z, true);
}

// Besides null and self, a child that still has a parent is refused: it must be removed first, or
// two lists would hold it with a single parent_. The ancestor walk prevents cycles, which would
// make the loops that climb parent_ run forever.
bool Node::canAdopt(const Node* child) const {
    if (!child || child == this || child->parent_) return false;
    // A node cannot become its own descendant.
    for (const Node* p = parent_; p; p = p->parent_)
        if (p == child) return false;
    return true;
}

// The child's links, z-order and inherited look are all set before its enter handlers run, so
// those handlers see a fully attached node.
void Node::attachChild(Node* child, int z, bool asProtected) {
    // The list stores raw pointers, so this reference is counted by hand. It is given back by
    // detachChild, removeAllChildrenWithCleanup or the destructor.
    child->retain();
    if (asProtected && !protectedChildren_) protectedChildren_ = std::make_unique<std::vector<Node*>>();
    (asProtected ? *protectedChildren_ : children_).push_back(child);
    child->parent_ = this;
    child->protectedChild_ = asProtected;
    child->localZ_ = z;
    child->orderOfArrival_ = ++g_arrivalCounter;
    // The child's own transform is unchanged, but its cached modelView_ was not built from this
    // parent.
    child->modelViewDirty_ = true;
    reorderDirty_ = true;
    child->updateDisplayedOpacity(opacityForChild(asProtected));
    child->updateDisplayedColor(colorForChild(asProtected));
    childrenChanged();
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Looks at direct user children only and returns the first match in list order, which a sort can
// change. Asking for INVALID_TAG finds the first untagged child.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Climbs to the root. The result is null when the root is not a Scene, as in a tree that is not
// attached to one.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// The two removal methods each ignore the other kind of child, so the flag has to pick the right
// one.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (!parent_) return;
    if (protectedChild_)
        parent_->removeProtectedChild(this, cleanup);
    else
        parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child && child->parent_ == this && !child->protectedChild_) detachChild(child, cleanup);
}

void Node::removeProtectedChild(Node* child, bool cleanup) {
    if (child && child->parent_ == this && child->protectedChild_) detachChild(child, cleanup);
}

// The shared empty vector lets callers loop without a null check and without allocating a list for
// the node.
const std::vector<Node*>& Node::getProtectedChildren() const {
    static const std::vector<Node*> none;
    return protectedChildren_ ? *protectedChildren_ : none;
}

void Node::removeAllProtectedChildren() {
    while (!getProtectedChildren().empty()) removeProtectedChild(getProtectedChildren().back());
}

// The handlers and cleanup run while the child is still linked, so they can reach the parent and
// the scene. The list is chosen only afterwards, because a handler may have changed the child's
// place in the tree.
void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive through its exit handlers.
    RefPtr<Node> keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions and timers stay registered but paused by onExit, and resume when
    // the node enters again.
    if (cleanup) child->cleanup();
    // The exit handlers may have removed it already (or moved it elsewhere).
    if (child->parent_ != this) return;
    std::vector<Node*>& list = child->protectedChild_ ? *protectedChildren_ : children_;
    auto it = std::find(list.begin(), list.end(), child);
    // Happens while removeAllChildrenWithCleanup is at work: it has already emptied children_,
    // though the child's parent_ still points here. That loop then releases the reference.
    if (it == list.end()) return;
    list.erase(it);
    child->parent_ = nullptr;
    child->protectedChild_ = false;
    child->release();
    childrenChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

// Protected children are left in place. Swapping the list out first means handlers cannot disturb
// the loop, and a child they add lands in the fresh children_ and survives this call.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    old.swap(children_);
    for (Node* child : old) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
    childrenChanged();
}

// Works for both kinds of child. Even with an unchanged z the child gets a new arrival number and
// moves in front of its equals, whereas setLocalZOrder returns early in that case.
void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->localZ_ = z;
    child->orderOfArrival_ = ++g_arrivalCounter;
    reorderDirty_ = true;
    detail::markDrawDirty();
}

void Node::setLocalZOrder(int z) {
    if (localZ_ == z) return;
    if (parent_) {
        // Re-ordered nodes go in front of their equals, as if added anew.
        parent_->reorderChild(this, z);
        return;
    }
    localZ_ = z;
}

void Node::sortAllChildren() {
    // Removal does not raise this flag, since taking an element out of a sorted list leaves it
    // sorted.
    if (!reorderDirty_) return;
    auto byZThenArrival = [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    };
    // With A (z 0, arrival 5), B (z 0, arrival 6) and C (z -1, arrival 7) the order is C, A, B.
    // Reordering A to z 0 gives it arrival 8 and the order C, B, A.
    std::stable_sort(children_.begin(), children_.end(), byZThenArrival);
    if (protectedChildren_)
        std::stable_sort(protectedChildren_->begin(), protectedChildren_->end(), byZThenArrival);
    reorderDirty_ = false;
}

void Node::childrenChanged() { detail::markDrawDirty(); }

// ---- properties ----

void Node::setDirtyTransform() {
    transformDirty_ = true;
    // A separate flag is needed because any call to getNodeToParentTransform clears
    // transformDirty_, and visit must still learn that the world transform is stale.
    modelViewDirty_ = true;
    detail::markDrawDirty();
}

void Node::setPosition(const Vec2& p) {
    if (position_ == p) return;
    position_ = p;
    setDirtyTransform();
}

void Node::setAnchorPoint(const Vec2& a) {
    if (anchor_ == a) return;
    anchor_ = a;
    setDirtyTransform();
}

// Size enters the transform through the anchor: anchor (0.5, 0.5) on a 100 by 40 node is the point
// (50, 20).
void Node::setContentSize(const Size& s) {
    if (contentSize_ == s) return;
    contentSize_ = s;
    setDirtyTransform();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignoreAnchor_ == ignore) return;
    ignoreAnchor_ = ignore;
    setDirtyTransform();
}

// Writes both axes directly, without going through the virtual setScaleX and setScaleY. The
// two-argument overload does call them, so a subclass that watches scale must override all three.
void Node::setScale(float s) {
    if (scaleX_ == s && scaleY_ == s) return;
    scaleX_ = scaleY_ = s;
    setDirtyTransform();
}

void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float s) {
    if (scaleX_ == s) return;
    scaleX_ = s;
    setDirtyTransform();
}

void Node::setScaleY(float s) {
    if (scaleY_ == s) return;
    scaleY_ = s;
    setDirtyTransform();
}

void Node::setRotation(float degrees) {
    if (rotation_ == degrees) return;
    rotation_ = degrees;
    setDirtyTransform();
}

void Node::setVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    // A hidden node is skipped by visit and misses its ancestors' moves, so its world transform is
    // recomputed when it is shown again. That visit also passes the dirty flag on to its children.
    modelViewDirty_ = true;
    detail::markDrawDirty();
}

// ---- colour and opacity ----

void Node::setOpacity(uint8_t o) {
    realOpacity_ = o;
    updateDisplayedOpacity(parent_ ? parent_->opacityForChild(protectedChild_) : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so 255 * 255 does not overflow, and the division truncates:
    // own opacity 128 under a parent at 128 gives 16384 / 255 = 64.
    uint8_t d = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (d != displayedOpacity_) detail::markDrawDirty();
    displayedOpacity_ = d;
    for (Node* c : children_) c->updateDisplayedOpacity(opacityForChild(false));
    for (Node* c : getProtectedChildren()) c->updateDisplayedOpacity(opacityForChild(true));
}

void Node::setCascadeOpacityEnabled(bool e) {
    if (cascadeOpacity_ == e) return;
    cascadeOpacity_ = e;
    // Protected children are skipped because what they receive does not depend on this flag.
    for (Node* c : children_) c->updateDisplayedOpacity(opacityForChild(false));
}

void Node::setColor(const Color3B& c) {
    realColor_ = c;
    updateDisplayedColor(parent_ ? parent_->colorForChild(protectedChild_) : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Each channel is multiplied like opacity, so white from the parent leaves the node's own
    // colour unchanged.
    Color3B d(static_cast<uint8_t>(realColor_.r * p.r / 255), static_cast<uint8_t>(realColor_.g * p.g / 255),
              static_cast<uint8_t>(realColor_.b * p.b / 255));
    if (d != displayedColor_) detail::markDrawDirty();
    displayedColor_ = d;
    for (Node* c : children_) c->updateDisplayedColor(colorForChild(false));
    for (Node* c : getProtectedChildren()) c->updateDisplayedColor(colorForChild(true));
}

void Node::setCascadeColorEnabled(bool e) {
    if (cascadeColor_ == e) return;
    cascadeColor_ = e;
    for (Node* c : children_) c->updateDisplayedColor(colorForChild(false));
}

// ---- transforms ----

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return nodeToParent_;
    // Local point p maps to: position + R * S * (p - anchorInPoints).
    float rad = -rotation_ * 3.14159265358979f / 180.0f;  // clockwise on screen
    // At 90 degrees cr is 0 and sr is -1, so local (1, 0) maps to (0, -1), a clockwise turn with y
    // pointing up.
    float cr = std::cos(rad), sr = std::sin(rad);
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // Scale and rotation still pivot on the anchor point, so the corner meets the position exactly
    // when the node is unscaled and unrotated.
    if (ignoreAnchor_) pos += ap;  // the corner, not the anchor, sits at position
    AffineTransform t;
    t.a = cr * scaleX_;
    t.b = sr * scaleX_;
    t.c = -sr * scaleY_;
    t.d = cr * scaleY_;
    // Solves for the offset that puts the anchor at pos. With position (200, 100), anchor point
    // (50, 20), scale 2 and no rotation, tx = 200 - 100 = 100 and ty = 100 - 40 = 60.
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    nodeToParent_ = t;
    transformDirty_ = false;
    return nodeToParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform applies first. This
    // uses current values, while modelView_ holds those of the last visit.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

// Covers this node's content size only; children that stick out are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- lifecycle ----

namespace {

// The children and components of the nodes being walked, each walk's after
// the one that called it, in lists kept from walk to walk: once they have
// grown, a walk (and the removal of a node with children) allocates nothing.
thread_local std::vector<RefPtr<Node>> t_heldNodes;
thread_local std::vector<RefPtr<Component>> t_heldComponents;

// Calls fn on the items held from base on, then lets them go one by one from
// the end, each taken out of the list before it goes: a destructor may walk
// again.
template <class T, class Fn>
void walkHeld(std::vector<RefPtr<T>>& held, size_t base, Fn&& fn) {
    const size_t end = held.size();
    for (size_t i = base; i < end; ++i) fn(held[i].get());
    while (held.size() > base) {
        RefPtr<T> last = std::move(held.back());
        held.pop_back();
    }
}

template <class Fn>
void forEachHeldComponent(const std::vector<RefPtr<Component>>& components, Fn&& fn) {
    const size_t base = t_heldComponents.size();
    t_heldComponents.insert(t_heldComponents.end(), components.begin(), components.end());
    walkHeld(t_heldComponents, base, fn);
}

}  // namespace

template <class Fn>
void Node::forEachHeldChild(Fn&& fn) const {
    const size_t base = t_heldNodes.size();
    const std::vector<Node*>& own = getProtectedChildren();
    t_heldNodes.insert(t_heldNodes.end(), children_.begin(), children_.end());
    t_heldNodes.insert(t_heldNodes.end(), own.begin(), own.end());
    walkHeld(t_heldNodes, base, fn);
}

void Node::onEnter() {
    running_ = true;
    // Children may be added or removed by handlers: walk the list as it was.
    forEachHeldChild([this](Node* c) {
        if (c->parent_ == this && !c->running_) c->onEnter();
    });
    forEachHeldComponent(components_, [](Component* c) { c->onEnter(); });
    // Components are updated through their owner, also after a cleanup
    // (removal) unscheduled it and the node was added again.
    if (!components_.empty()) scheduleUpdate();
    resume();
}

void Node::onEnterTransitionDidFinish() {
    forEachHeldChild([this](Node* c) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachHeldChild([this](Node* c) {
        if (c->parent_ == this) c->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    pause();
    running_ = false;
    forEachHeldComponent(components_, [](Component* c) { c->onExit(); });
    forEachHeldChild([this](Node* c) {
        if (c->parent_ == this && c->running_) c->onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    forEachHeldChild([](Node* c) { c->cleanup(); });
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Passing paused_ lets an action be started on a node that has not entered yet; it waits for
    // resume.
    Director::getInstance()->getActionManager()->addAction(action, this, paused_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
// Only the action is passed, not this node, unlike the removals by tag.
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- scheduling ----

void Node::scheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    Director::getInstance()->getScheduler()->scheduleUpdate(this, paused_);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

// An override that does not call this base version stops the node's components from being updated.
void Node::update(float dt) {
    for (auto& c : components_)
        if (c->isEnabled()) c->update(dt);
}

void Node::schedule(ScheduleCallback fn, const std::string& key) { schedule(std::move(fn), 0.f, key); }

void Node::schedule(ScheduleCallback fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(ScheduleCallback fn, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(std::move(fn), this, interval, repeat, delay, paused_, key);
}

void Node::scheduleOnce(ScheduleCallback fn, float delay, const std::string& key) {
    schedule(std::move(fn), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllCallbacksForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

// Affects this node alone, not its children. paused_ is remembered so that actions and timers
// added later start held too.
void Node::pause() {
    paused_ = true;
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    // Off-stage nodes stay held: entering the running scene resumes them.
    if (!running_) return;
    // onEnter calls resume, so a pause made before the node enters the scene does not last.
    paused_ = false;
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---- components ----

bool Node::addComponent(Component* component) {
    // A component that already has an owner is refused as well, so it has to be removed from that
    // node first.
    if (!component || component->getOwner() || getComponent(component->getName())) return false;
    components_.emplace_back(component);
    component->setOwner(this);
    component->onAdd();
    if (running_) component->onEnter();
    // Components get per-frame updates through their owner's update.
    scheduleUpdate();
    return true;
}

Component* Node::getComponent(const std::string& name) const {
    for (auto& c : components_)
        if (c->getName() == name) return c.get();
    return nullptr;
}

bool Node::removeComponent(const std::string& name) { return removeComponent(getComponent(name)); }

bool Node::removeComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const RefPtr<Component>& c) { return c.get() == component; });
    if (!component || it == components_.end()) return false;
    // Holds the component through its last handlers. It is already out of the list, so
    // getComponent no longer finds it, but its owner stays set until onRemove has returned.
    RefPtr<Component> keep = *it;
    components_.erase(it);
    if (running_) keep->onExit();
    keep->onRemove();
    keep->setOwner(nullptr);
    return true;
}

void Node::removeAllComponents() {
    while (!components_.empty()) removeComponent(components_.back().get());
}

// ---- drawing ----

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // Skips the whole subtree and leaves the dirty flags up for a later visit.
    if (!visible_) return;
    uint32_t flags = parentFlags;
    // Moving one node recomputes it and, through the flag passed down, its visible descendants;
    // siblings and ancestors reuse their cached modelView_.
    if (modelViewDirty_ || transformDirty_ || (parentFlags & VISIT_TRANSFORM_DIRTY)) {
        modelView_ = parentTransform * getNodeToParentTransform();
        modelViewDirty_ = false;
        flags |= VISIT_TRANSFORM_DIRTY;
    }
    forEachInDrawOrder([&](Node* c) { c->visit(renderer, modelView_, flags); },
                       [&] { draw(renderer, modelView_, flags); });
}

// A plain node has no picture of its own; subclasses override this to draw between their
// negative-z and remaining children.
void Node::draw(Renderer*, const AffineTransform&, uint32_t) {}

}  // namespace eng
