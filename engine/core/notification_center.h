// Named notifications between screens. An observer is a target (any object
// address), a handler, a name and an optional sender filter; it runs when the
// posted object or its filter is null, or when they are equal. A post
// delivers to a snapshot of the observers: one added while handling waits for
// the next post, one removed while handling is skipped. Frame-thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Ref;

class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;
    static NotificationCenter* getInstance();

    // One observer per target and name: adding it again keeps the first.
    void addObserver(const void* target, Handler handler, const std::string& name, Ref* sender = nullptr);
    void removeObserver(const void* target, const std::string& name);
    // Removes every observer of the target; returns how many.
    int removeAllObservers(const void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount() const { return observers_.size(); }

private:
    struct Observer {
        const void* target;
        Handler handler;
        std::string name;
        Ref* sender;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace eng
