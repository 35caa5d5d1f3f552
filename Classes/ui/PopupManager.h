// The process-wide queue of single-instance popups: each queued popup is
// shown once no queued popup is on screen, on the node it was queued for (or
// on the running scene, when it was queued to survive a change of scene).
// Every popup's hide ends by telling the queue, so the next one comes up.
#pragma once

#include <deque>
#include <memory>

#include "engine/base/ref.h"
#include "engine/core/node.h"
#include "ui/BasePopup.h"

// One queued request. The queue keeps the popup and its node alive while the
// request waits, so an entry never points at a destroyed node.
struct PopupQueueStruct {
    eng::RefPtr<BasePopup> popup;
    eng::RefPtr<eng::Node> parent;
    int sceneTag = eng::Node::INVALID_TAG;
    bool keepAcrossScenes = false;
};

class PopupManager {
public:
    static PopupManager* getInstance();

    // Queues the popup for the node and shows it when its turn has come. A
    // null popup is refused: it could never leave the queue.
    void pushBackShowPopup(BasePopup* popup, eng::Node* parent, bool keepAcrossScenes);
    // Drops the front entry when it is the popup's; then, unless doNotCheck,
    // shows the next one whose turn has come.
    void popFrontShowPopup(BasePopup* popup, bool doNotCheck);
    void checkAndShowPopupInQueue();
    bool isPopupInQueue(BasePopup* popup) const;
    // Drops every entry that was not queued to survive a change of scene.
    void reset();

    size_t getQueueLength() const { return queue.size(); }
    // Empties the queue without showing anything (tests).
    void clearForTests() { queue.clear(); }

private:
    PopupManager();
    void initPopups() {}

    std::deque<std::unique_ptr<PopupQueueStruct>> queue;
};
