// One frame of the engine core (frame queue, actions, scheduler, visit) for a
// tree of 10,000 nodes that all run actions, without a renderer. The frame
// budget at 60 Hz is 16.7 ms; the core should use well under 2 ms of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "malloc_counter.h"

namespace {

using namespace eng;

constexpr int kLayers = 100;
constexpr int kPerLayer = 100;

// What the i-th node of every layer runs, in the order it runs them: an
// endless back-and-forth move, on every other node also an endless turn, on
// every fifth also an endless fade out and back in. The scene and the loops
// it is compared with all follow this list.
enum class TweenKind : uint8_t { MOVE, TURN, FADE };
float moveSeconds(int i) {
    return 0.5f + 0.01f * static_cast<float>(i % 7);
}
constexpr Vec2 kMoveBy(5, 3);
constexpr float kTurnSeconds = 1.0f, kTurnDegrees = 90;
constexpr float kFadeHalfSeconds = 0.3f;
constexpr uint8_t kFadeLow = 100;
template <class Fn>
void forEachTween(int i, Fn&& fn) {
    fn(TweenKind::MOVE);
    if (i % 2 == 0) fn(TweenKind::TURN);
    if (i % 5 == 0) fn(TweenKind::FADE);
}

// Builds the running scene: 100 layers of 100 nodes running the tweens of
// forEachTween, and a per-frame timer on each layer.
void buildScene(int* ticks, std::vector<Node*>* made = nullptr) {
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
            if (made) made->push_back(n);
            forEachTween(i, [&](TweenKind t) {
                if (t == TweenKind::MOVE) {
                    auto move = MoveBy::create(moveSeconds(i), kMoveBy);
                    n->runAction(RepeatForever::create(Sequence::create(move, move->reverse())));
                } else if (t == TweenKind::TURN) {
                    n->runAction(RepeatForever::create(RotateBy::create(kTurnSeconds, kTurnDegrees)));
                } else {
                    n->runAction(RepeatForever::create(
                        Sequence::create(FadeTo::create(kFadeHalfSeconds, kFadeLow),
                                         EaseSineOut::create(FadeIn::create(kFadeHalfSeconds)))));
                }
            });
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
double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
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

// The work of the scene's actions written as a plain loop: one float per
// action, each eased from its start to its end over the action's duration
// and written to an array. Moves go back and forth, turns go round, fades
// have a linear half and an eased (sine-out) one, as in buildScene.
// Each of the loops below steps in a function of its own (never inlined),
// so that a profiler can count it apart:
//   valgrind --tool=callgrind --toggle-collect='*FlatTracks::step*' ...
struct PlainTweens {
    struct Tween {
        float elapsed, duration, from, to;
        bool pingPong, sine;
    };
    std::vector<Tween> tweens;
    std::vector<float> values;
    PlainTweens() {
        for (int l = 0; l < kLayers; ++l)
            for (int i = 0; i < kPerLayer; ++i)
                forEachTween(i, [&](TweenKind t) {
                    if (t == TweenKind::MOVE)
                        tweens.push_back({0, moveSeconds(i), 0, kMoveBy.x, true, false});
                    else if (t == TweenKind::TURN)
                        tweens.push_back({0, kTurnSeconds, 0, kTurnDegrees, false, false});
                    else
                        tweens.push_back({0, kFadeHalfSeconds, 255, kFadeLow, true, i % 10 == 0});
                });
        values.assign(tweens.size(), 0);
    }
    [[gnu::noinline]] void step(float dt) {
        for (size_t i = 0; i < tweens.size(); ++i) {
            Tween& t = tweens[i];
            t.elapsed += dt;
            if (t.elapsed >= t.duration) {
                t.elapsed -= t.duration;
                if (t.pingPong) std::swap(t.from, t.to);
            }
            float p = t.elapsed / t.duration;
            if (t.sine) p = std::sin(p * 1.5707963f);
            values[i] = t.from + (t.to - t.from) * p;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
};

// The same loop writing each eased float to the scene's nodes through their
// setters (a move's x, a turn, a fade) instead of to an array: what touching
// 10,000 nodes costs by itself, for comparison.
struct PlainIntoNodes {
    PlainTweens plain;
    std::vector<Node*> nodes;  // per tween
    std::vector<TweenKind> kinds;
    explicit PlainIntoNodes(const std::vector<Node*>& made) {
        for (size_t k = 0; k < made.size(); ++k)
            forEachTween(static_cast<int>(k % kPerLayer), [&](TweenKind t) {
                nodes.push_back(made[k]);
                kinds.push_back(t);
            });
    }
    [[gnu::noinline]] void step(float dt) {
        plain.step(dt);
        for (size_t i = 0; i < nodes.size(); ++i) {
            const float v = plain.values[i];
            if (kinds[i] == TweenKind::MOVE)
                nodes[i]->setPositionX(v);
            else if (kinds[i] == TweenKind::TURN)
                nodes[i]->setRotation(v);
            else
                nodes[i]->setOpacity(static_cast<uint8_t>(v));
        }
    }
};

// The least any stepper of buildScene's actions has to do while nodes are
// separate objects: a packed record per action holding its segments (the
// two halves of a back-and-forth, one turn, the two halves of a fade with
// its sine-out), a move that follows whatever else moved its node (it reads
// the node's position), the node's own setters, and one check per action
// that a setter's code did not stop the run. No lists per node, no pauses,
// no composites of any other shape: a floor for the actions' figure.
struct FlatTracks {
    struct Segment {
        float begin, duration;
        TweenKind kind;
        bool sine;
        float delta[2], start[2], previous[2];  // FADE: delta[0] is the target
    };
    struct Track {
        Node* node;
        float elapsed, length;
        uint8_t current, count;
        Segment segments[2];
    };
    std::vector<Track> tracks;
    uint64_t stops = 0;  // what a setter's game code would bump

    explicit FlatTracks(const std::vector<Node*>& made) {
        constexpr float kHalf = kFadeHalfSeconds, kLow = kFadeLow;
        for (size_t k = 0; k < made.size(); ++k) {
            Node* n = made[k];
            const int i = static_cast<int>(k % kPerLayer);
            forEachTween(i, [&](TweenKind t) {
                if (t == TweenKind::MOVE) {
                    const float d = moveSeconds(i);
                    const Vec2 p = n->getPosition();
                    auto move = [&](float begin, const Vec2& by) {
                        return Segment{begin, d, t, false, {by.x, by.y}, {p.x, p.y}, {p.x, p.y}};
                    };
                    tracks.push_back({n, 0, 2 * d, 0, 2, {move(0, kMoveBy), move(d, -kMoveBy)}});
                } else if (t == TweenKind::TURN) {
                    tracks.push_back(
                        {n, 0, kTurnSeconds, 0, 1, {{0, kTurnSeconds, t, false, {kTurnDegrees, 0}, {}, {}}}});
                } else {
                    tracks.push_back({n, 0, 2 * kHalf, 0, 2,
                                      {{0, kHalf, t, false, {kLow, 0}, {255, 0}, {}},
                                       {kHalf, kHalf, t, true, {255, 0}, {kLow, 0}, {}}}});
                }
            });
        }
    }
    [[gnu::noinline]] void step(float dt) {
        for (Track& t : tracks) {
            const uint64_t seen = stops;
            t.elapsed += dt;
            if (t.elapsed >= t.length) {
                t.elapsed -= t.length;
                t.current = 0;
            }
            Segment* s = &t.segments[t.current];
            if (t.elapsed >= s->begin + s->duration && t.current + 1 < t.count) ++s, ++t.current;
            float p = std::min(1.0f, (t.elapsed - s->begin) / s->duration);
            if (s->sine) p = std::sin(p * 1.5707963f);
            Node* n = t.node;
            if (s->kind == TweenKind::MOVE) {
                const Vec2 now = n->getPosition();
                s->start[0] += now.x - s->previous[0];
                s->start[1] += now.y - s->previous[1];
                const Vec2 next(s->start[0] + s->delta[0] * p, s->start[1] + s->delta[1] * p);
                s->previous[0] = next.x;
                s->previous[1] = next.y;
                n->setPosition(next);
            } else if (s->kind == TweenKind::TURN) {
                n->setRotation(s->start[0] + s->delta[0] * p);
            } else {
                n->setOpacity(static_cast<uint8_t>(s->start[0] + (s->delta[0] - s->start[0]) * p));
            }
            if (stops != seen) break;
        }
        benchmark::ClobberMemory();
    }
};

double nowUs() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Actions alone, beside the plain loop that eases as many floats, the same
// loop writing to the nodes and the flat stepper of the same actions,
// alternating step by step so that all see the same machine load; the
// reported time is the actions', the counters give the medians and the
// ratios to the plain loop.
void BM_ActionsStep10k(benchmark::State& state) {
    int ticks = 0;
    std::vector<Node*> made;
    buildScene(&ticks, &made);
    Director* d = Director::getInstance();
    PlainTweens plain;
    PlainIntoNodes intoNodes(made);
    FlatTracks flat(made);
    std::vector<double> actionsUs, plainUs, nodesUs, flatUs;
    for (auto* v : {&actionsUs, &plainUs, &nodesUs, &flatUs}) v->reserve(1 << 16);
    for (auto _ : state) {
        double t0 = nowUs();
        d->getActionManager()->update(1.0f / 60.0f);
        double t1 = nowUs();
        plain.step(1.0f / 60.0f);
        double t2 = nowUs();
        intoNodes.step(1.0f / 60.0f);
        double t3 = nowUs();
        flat.step(1.0f / 60.0f);
        double t4 = nowUs();
        actionsUs.push_back(t1 - t0);
        plainUs.push_back(t2 - t1);
        nodesUs.push_back(t3 - t2);
        flatUs.push_back(t4 - t3);
        state.SetIterationTime((t1 - t0) / 1e6);
    }
    const double a = median(actionsUs), p = median(plainUs), n = median(nodesUs), f = median(flatUs);
    state.counters["actions_us"] = a;
    state.counters["plain_loop_us"] = p;
    state.counters["ratio"] = p > 0 ? a / p : 0;
    state.counters["plain_into_nodes_us"] = n;
    state.counters["ratio_into_nodes"] = n > 0 ? a / n : 0;
    state.counters["plain_into_nodes_ratio"] = p > 0 ? n / p : 0;
    state.counters["flat_stepper_us"] = f;
    state.counters["flat_stepper_ratio"] = p > 0 ? f / p : 0;
    state.counters["floats"] = static_cast<double>(plain.tweens.size());
    state.counters["compact"] = static_cast<double>(d->getActionManager()->getNumberOfCompactActions());
    d->reset();
}
BENCHMARK(BM_ActionsStep10k)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", minimum);

}  // namespace

BENCHMARK_MAIN();
