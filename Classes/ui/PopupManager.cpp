/*
 * Popups wait in a deque, and only the front one can be shown. Each entry notes the tag of the
 * scene that was running when it was queued; when its turn comes, a different tag means it is
 * dropped or, if it was queued to survive, moved to the running scene. Taking the front entry off
 * normally triggers the next check, which keeps the queue moving.
 */
#include "ui/PopupManager.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "ui/BasePopup.h"

namespace {
// Scenes are told apart by tag alone, so two scenes with the same tag count as the same one.
int runningSceneTag() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? scene->getTag() : eng::Node::INVALID_TAG;
}
}  // namespace

PopupManager* PopupManager::getInstance() {
    // Lives until the process ends.
    static PopupManager* const instance = new PopupManager();
    return instance;
}

PopupManager::PopupManager() {
    initPopups();
}

void PopupManager::pushBackShowPopup(BasePopup* popup, eng::Node* parent, bool keepAcrossScenes) {
    if (!popup) {
        eng::log("cpp ##### PopupManager pushBackShowPopup without a popup");
        return;
    }
    auto entry = std::make_unique<PopupQueueStruct>();
    entry->popup = popup;
    entry->parent = parent;
    entry->sceneTag = runningSceneTag();
    entry->keepAcrossScenes = keepAcrossScenes;
    queue.push_back(std::move(entry));
    checkAndShowPopupInQueue();
}

void PopupManager::popFrontShowPopup(BasePopup* popup, bool doNotCheck) {
    if (queue.empty() || queue.front()->popup.get() != popup) return;
    // Off the queue before it is freed: freeing may release the last
    // reference of a popup or node.
    std::unique_ptr<PopupQueueStruct> front = std::move(queue.front());
    queue.pop_front();
    front.reset();
    if (!doNotCheck) checkAndShowPopupInQueue();
}

void PopupManager::checkAndShowPopupInQueue() {
    if (queue.empty() || !queue.front()->popup) return;
    PopupQueueStruct& front = *queue.front();
    BasePopup* popup = front.popup.get();
    // On screen or still closing: its hidden step comes back here.
    if (popup->isVisible() || popup->isInShowAnimation()) return;
    if (front.sceneTag == runningSceneTag()) {
        popup->show(front.parent.get(), 0, true);
    } else if (!front.keepAcrossScenes) {
        // Frees the entry that front refers to and calls this method again for the next one, so
        // neither front nor popup may be used afterwards.
        popFrontShowPopup(popup, false);
    } else {
        front.parent = eng::Director::getInstance()->getRunningScene();
        popup->show(front.parent.get(), 0, true);
    }
}

bool PopupManager::isPopupInQueue(BasePopup* popup) const {
    for (const auto& entry : queue)
        if (entry->popup.get() == popup) return true;
    return false;
}

void PopupManager::reset() {
    std::deque<std::unique_ptr<PopupQueueStruct>> kept;
    // Kept entries move over in their old order and leave null pointers behind, which go away with
    // the dropped ones.
    for (auto& entry : queue)
        if (entry->keepAcrossScenes) kept.push_back(std::move(entry));
    // Dropped entries are freed after the queue is consistent again.
    std::deque<std::unique_ptr<PopupQueueStruct>> dropped;
    dropped.swap(queue);
    queue.swap(kept);
    dropped.clear();
    checkAndShowPopupInQueue();
}
