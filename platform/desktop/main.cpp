// Desktop entry point (grows into the full desktop program).
#include "engine/engine.h"

int main() {
    auto* d = eng::Director::getInstance();
    auto scene = eng::Scene::create();
    d->runWithScene(scene);
    d->stepFrames(60);
    return 0;
}
