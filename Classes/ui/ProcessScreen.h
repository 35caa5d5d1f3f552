// The one instance of a process-wide screen (the wait popup, the invitation
// banner, the versus intro, the match result): made on first use and kept for
// the process, so that moving it from scene to scene never frees it; null
// while its initialisation fails (the next call tries again).
#pragma once

#include "engine/base/ref.h"

template <class Screen>
class ProcessScreen {
public:
    static Screen* get() {
        eng::RefPtr<Screen>& instance = slot();
        if (!instance) instance = eng::makeRef<Screen>();
        return instance.get();
    }
    // Takes the instance off its scene and drops it: the next get makes a
    // new one (tests).
    static void destroyForTests() {
        eng::RefPtr<Screen>& instance = slot();
        if (instance && instance->getParent()) instance->removeFromParent();
        instance = nullptr;
    }

private:
    static eng::RefPtr<Screen>& slot() {
        static eng::RefPtr<Screen> instance;
        return instance;
    }
};
