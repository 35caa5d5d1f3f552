// One frame of the engine core (frame queue, actions, scheduler, visit) for a
// tree of 10,000 nodes that all run actions, without a renderer. The frame
// budget at 60 Hz is 16.7 ms; the core should use well under 2 ms of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "malloc_counter.h"

namespace {

using namespace eng;

constexpr int kLayers = 100;
constexpr int kPerLayer = 100;

// Builds the running scene: 100 layers of 100 nodes; every node runs an
// endless back-and-forth move, every other node also turns, every fifth
// fades, and each layer has a per-frame timer.
void buildScene(int* ticks) {
    Director* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    for (int l = 0; l < kLayers; ++l) {
        auto layer = Node::create();
        layer->setPosition(static_cast<float>(l % 10) * 60.f, static_cast<float>(l / 10) * 110.f);
        layer->setCascadeOpacityEnabled(true);
        scene->addChild(layer, l % 3 - 1);
        for (int i = 0; i < kPerLayer; ++i) {
            auto n = Node::create();
            n->setContentSize(Size(10, 10));
            n->setPosition(static_cast<float>(i % 10) * 6.f, static_cast<float>(i / 10) * 11.f);
            layer->addChild(n, i % 5);
            auto move = MoveBy::create(0.5f + 0.01f * static_cast<float>(i % 7), Vec2(5, 3));
            n->runAction(RepeatForever::create(Sequence::create(move, move->reverse())));
            if (i % 2 == 0) n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.f)));
            if (i % 5 == 0)
                n->runAction(RepeatForever::create(
                    Sequence::create(FadeTo::create(0.3f, 100), EaseSineOut::create(FadeIn::create(0.3f)))));
        }
        layer->schedule([ticks](float) { ++*ticks; }, "tick");
    }
    d->setAlwaysDraw(true);  // visit the whole tree every frame
    d->stepFrames(2);        // past the first-step set-up
}

void BM_FrameUpdateAndVisit10k(benchmark::State& state) {
    int ticks = 0;
    buildScene(&ticks);
    Director* d = Director::getInstance();
    uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        d->mainLoop();
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["nodes"] = kLayers * kPerLayer;
    state.counters["actions"] = static_cast<double>(d->getActionManager()->getNumberOfRunningActions());
    benchmark::DoNotOptimize(ticks);
    d->reset();
}
// The machine is shared: with --benchmark_repetitions the minimum is the
// figure least disturbed by other work.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_FrameUpdateAndVisit10k)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// The same tree when nothing moves: the visit alone, with clean transforms.
void BM_VisitStill10k(benchmark::State& state) {
    int ticks = 0;
    buildScene(&ticks);
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActions();
    d->stepFrames(1);
    for (auto _ : state) {
        d->drawScene(true);
    }
    d->reset();
}
BENCHMARK(BM_VisitStill10k)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// Actions alone.
void BM_ActionsStep10k(benchmark::State& state) {
    int ticks = 0;
    buildScene(&ticks);
    Director* d = Director::getInstance();
    for (auto _ : state) {
        d->getActionManager()->update(1.0f / 60.0f);
    }
    d->reset();
}
BENCHMARK(BM_ActionsStep10k)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

}  // namespace

BENCHMARK_MAIN();
