/*
 * Keeps a single list of observers and delivers posts from it by exact name match. Removal first
 * clears an entry's alive flag and then erases it from the list. A post walks its own copy of the
 * shared pointers, so that flag is how it learns of a removal made by a handler.
 */
#include "engine/core/notification_center.h"

#include <algorithm>

namespace eng {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* center = new NotificationCenter();
    return center;
}

void NotificationCenter::addObserver(const void* target, Handler handler, const std::string& name, Ref* sender) {
    // The same target observing the same name twice keeps one entry.
    for (auto& o : observers_)
        if (o->alive && o->target == target && o->name == name) return;
    // The sender plays no part in the duplicate test above, so adding again with another sender or
    // handler changes nothing.
    observers_.push_back(std::make_shared<Observer>(Observer{target, std::move(handler), name, sender}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (auto& o : observers_)
        if (o->target == target && o->name == name) o->alive = false;
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const std::shared_ptr<Observer>& o) { return !o->alive; }),
                     observers_.end());
}

int NotificationCenter::removeAllObservers(const void* target) {
    int n = 0;
    for (auto& o : observers_)
        if (o->target == target && o->alive) {
            o->alive = false;
            ++n;
        }
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const std::shared_ptr<Observer>& o) { return !o->alive; }),
                     observers_.end());
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Shared ownership keeps an Observer valid after a handler erases it from observers_, and
    // nested adds cannot invalidate this loop.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (auto& o : observers_)
        if (o->name == name) snapshot.push_back(o);
    for (auto& o : snapshot) {
        // Tested per entry: if the first handler removes the second observer, the second is passed
        // over here.
        if (!o->alive) continue;
        if (object == nullptr || o->sender == nullptr || o->sender == object) {
            Handler h = o->handler;
            if (h) h(object);
        }
    }
}

}  // namespace eng
