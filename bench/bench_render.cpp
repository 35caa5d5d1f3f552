// Frame cost of the renderer at the 640 x 1136 design size on SDL's software
// renderer, for each scene in kScenes: a steady frame beside a plain SDL
// reference drawing the same quads in the same run (frame by frame, so both
// see the same machine load), an idle frame that nothing changed in, and a
// frame of a drag under the finger. Heap allocations are counted at malloc
// (bench/malloc_counter.cpp), SDL's own included.
//
// The reference is not drawn from the engine's state: each scene is recorded
// once into a RawScene (pictures and rectangle copies, as a plain SDL program
// would issue them: opaque pictures unblended, no clear under a picture that
// covers the target, the pictures' own filtering) and drawn with plain SDL
// calls the way a careful hand-written program would (raw_scene.h: pictures
// at their own size copied, scaled or turned ones drawn once into caches).
// The same description can be written to a file for the separate
// raw_sdl_frames program; bench/paired_frames.py runs both as whole
// processes, alternating, and reports the ratios:
//   bench_render --dump-scene=busy --out=FILE
//   bench_render --process-run=busy --frames=N   (prints one summary line;
//                --shot=FILE saves the last frame as PNG, --per-frame the
//                median time of each frame of a cycle scene's cycle)
// Scenes whose frames differ ("classic_clear", "online_attack") play a cycle
// of frames: the scene is built and settled again before each cycle (not
// timed), so every cycle draws the same frames, which is what is recorded.
// To add a scene, write a builder and add it to kScenes. "gameplay",
// "gameplay_drag", "classic_clear" and "online_attack" are the game's own
// scenes (bench/gameplay_scene.cpp).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "gameplay_scene.h"
#include "malloc_counter.h"
#include "raw_scene.h"

using namespace eng;

namespace {

constexpr int kWidth = 640, kHeight = 1136;

RefPtr<Texture2D> makeTexture(int w, int h, uint32_t seed, bool opaque) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 3 + seed);
            p[1] = static_cast<uint8_t>(y * 5 + seed * 7);
            p[2] = static_cast<uint8_t>((x ^ y) + seed * 13);
            // Rounded corners on tiles so blending is really exercised.
            bool corner = !opaque && ((x < 4 || x >= w - 4) && (y < 4 || y >= h - 4));
            p[3] = opaque ? 255 : corner ? 0 : 230;
        }
    return Texture2D::createWithBGRA(px.data(), px.size(), w, h);
}

// ---- scenes ----

struct BuiltScene {
    RefPtr<Scene> scene;
    Node* dragged = nullptr;  // moved by the drag benchmark's finger, if any
    std::vector<RefPtr<Texture2D>> textures;
    // Run once the scene runs, before the frames are measured (the game's
    // scenes let their start animations end there).
    std::function<void(BuiltScene&)> settle;
    // Steady frames show the dragged node held by a finger that moved it by
    // this much (none when zero); the drag benchmark moves it itself.
    Vec2 held;
    // Frames of a cycle (0: a steady scene), and what happens before each.
    int cycle = 0;
    std::function<void(int frame)> step;
};

// The board (100 tiles), the tray below it (27 half-size tiles) and six
// labels, two of them outlined, over an opaque background.
BuiltScene buildBoard() {
    BuiltScene b;
    RefPtr<Texture2D> bg = makeTexture(kWidth, kHeight, 1, true), sheet = makeTexture(512, 64, 2, false);
    b.textures = {bg, sheet};
    std::vector<Rect> tiles;  // the frames of the sheet (8 colours)
    for (int i = 0; i < 8; ++i) tiles.emplace_back(i * 64.0f, 0, 56, 56);
    b.scene = Scene::create();
    auto back = Sprite::createWithTexture(bg);
    back->setPosition(320, 568);
    b.scene->addChild(back, -1);
    auto board = Node::create();
    b.scene->addChild(board);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            auto t = Sprite::createWithTexture(sheet, tiles[(r * 10 + c) % 8]);
            t->setPosition(40 + c * 62.f, 300 + r * 56.f);
            board->addChild(t);
        }
    for (int i = 0; i < 27; ++i) {
        auto t = Sprite::createWithTexture(sheet, tiles[i % 8]);
        t->setScale(0.5f);
        t->setPosition(60 + (i % 9) * 28.f + (i / 9) * 200.f, 120 + (i % 3) * 28.f);
        board->addChild(t);
    }
    const char* texts[] = {"1234", "BEST 5678", "LEVEL 01", "50", "+3", "Out of moves"};
    for (int i = 0; i < 6; ++i) {
        auto l = Label::createWithTTF(texts[i], "", 32 + i * 4.f);
        if (i % 2) l->enableOutline(Color4B(0, 227, 255, 255), 2);
        l->setPosition(320, 1000 - i * 40.f);
        b.scene->addChild(l, 2);
    }
    return b;
}

// The board with a popup up: the screen dimmed and a panel over it.
BuiltScene buildBusy() {
    BuiltScene b = buildBoard();
    RefPtr<Texture2D> panel = makeTexture(570, 350, 3, false);
    b.textures.push_back(panel);
    b.scene->addChild(LayerColor::create(Color4B(0, 0, 0, 150)), 3);
    auto box = Sprite::createWithTexture(panel);
    box->setPosition(320, 628);
    b.scene->addChild(box, 4);
    return b;
}

// The board with a piece of four tiles under the finger, drawn a little
// smaller than the board's tiles (so its pictures are scaled) and following
// every move of the touch.
BuiltScene buildDrag() {
    BuiltScene b = buildBoard();
    Texture2D* sheet = b.textures[1];
    auto piece = Node::create();
    piece->setScale(0.8f);
    piece->setPosition(300, 700);
    for (int i = 0; i < 4; ++i) {
        auto t = Sprite::createWithTexture(sheet, Rect(3 * 64.0f, 0, 56, 56));
        t->setPosition(i < 3 ? i * 56.f : 0, i < 3 ? 0 : 56.f);
        piece->addChild(t);
    }
    b.scene->addChild(piece, 5);
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    Node* p = piece;
    listener->onTouchMoved = [p](Touch* t, Event*) { p->setPosition(p->getPosition() + t->getDelta()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, piece);
    b.dragged = piece;
    return b;
}

// The game's own gameplay scene: a classic board mid-game under its HUD,
// with the pause popup up, or (for the drag) a tray piece under the finger,
// held over the middle of the board in steady frames; the finger node only
// marks where the touch begins.
BuiltScene buildGameplay(bool pauseUp) {
    BuiltScene b;
    b.scene = bench::makeGameplayScene();
    if (!b.scene) {
        std::fprintf(stderr, "no asset tree for the gameplay scene: build the assets first\n");
        b.scene = Scene::create();
    }
    auto finger = Node::create();
    b.scene->addChild(finger);
    b.dragged = finger.get();
    b.settle = [pauseUp](BuiltScene& built) {
        built.dragged->setPosition(bench::settleGameplayScene(built.scene.get(), pauseUp));
    };
    if (!pauseUp) b.held = Vec2(61, 466);
    return b;
}
BuiltScene buildGameplayPopup() {
    return buildGameplay(true);
}
BuiltScene buildGameplayDrag() {
    return buildGameplay(false);
}

// The game's scene or, without the asset tree, an empty one.
RefPtr<Scene> orEmpty(RefPtr<Scene> scene) {
    if (scene) return scene;
    std::fprintf(stderr, "no asset tree for the game's scenes: build the assets first\n");
    return Scene::create();
}

// A classic row clearing (its tiles pulse and spin away, 0.65 s from their
// delays) while the next piece follows the finger round the board.
BuiltScene buildClassicClear() {
    BuiltScene b;
    b.scene = orEmpty(bench::makeClassicClearScene());
    b.settle = [](BuiltScene& built) { bench::settleClassicClearScene(built.scene.get()); };
    b.cycle = 45;
    b.step = bench::moveClassicFinger;
    return b;
}

// An online round with the opponent's rocket on its 0.7 s way to this
// player's avatar.
BuiltScene buildOnlineAttack() {
    BuiltScene b;
    b.scene = orEmpty(bench::makeOnlineAttackScene());
    b.settle = [](BuiltScene& built) { bench::settleOnlineAttackScene(built.scene.get()); };
    b.cycle = 38;
    return b;
}

struct SceneEntry {
    const char* name;
    BuiltScene (*build)();
    bool drags;  // builds a dragged node: the scene has a drag frame
};
const SceneEntry kScenes[] = {
    {"busy", buildBusy, false},
    {"drag", buildDrag, true},
    {"gameplay", buildGameplayPopup, false},
    {"gameplay_drag", buildGameplayDrag, true},
    {"classic_clear", buildClassicClear, false},
    {"online_attack", buildOnlineAttack, false},
};

const SceneEntry* findScene(const std::string& name) {
    for (const SceneEntry& s : kScenes)
        if (name == s.name) return &s;
    return nullptr;
}

// ---- recording a scene as plain SDL calls ----

// Draws nothing: turns each frame's batches into the copies a plain SDL
// program would make, with the software backend's whole-pixel corners.
class Recorder : public Renderer {
public:
    Recorder() { setSnapUprightQuads(true); }
    Size getTargetPixelSize() const override { return Size(kWidth, kHeight); }
    bench::RawScene scene;

protected:
    void drawBatches(const std::vector<Vertex>& v, const std::vector<int>& idx,
                     const std::vector<Batch>& batches, const std::vector<PixelRect>&) override {
        scene.width = kWidth;
        scene.height = kHeight;
        scene.frames.emplace_back();
        std::vector<bench::RawQuad>& quads = scene.frames.back();
        for (const Batch& b : batches) {
            const Vertex* base = v.data() + b.firstVertex;
            const int* ix = idx.data() + b.firstIndex;
            for (uint32_t i = 0; i < b.indexCount;) {
                // Two triangles (bl, br, tl), (br, tr, tl) of an upright rectangle are one copy.
                if (i + 6 <= b.indexCount && addRect(quads, b, base, ix + i)) {
                    i += 6;
                    continue;
                }
                // Any other quad's two triangles, or one triangle, drawn as one picture.
                const uint32_t n = i + 6 <= b.indexCount && isQuad(ix + i) ? 6 : 3;
                bench::RawQuad q = common(b, base[ix[i]].color);
                for (uint32_t k = 0; k < n; ++k) {
                    const Vertex& s = base[ix[i + k]];
                    q.triangles.push_back(
                        SDL_Vertex{{s.x, s.y}, {s.color.r, s.color.g, s.color.b, s.color.a}, {s.u, s.v}});
                }
                quads.push_back(q);
                i += n;
            }
        }
    }

private:
    static bool isQuad(const int* ix) {
        const int want[6] = {0, 1, 2, 1, 3, 2};
        for (int k = 0; k < 6; ++k)
            if (ix[k] - ix[0] != want[k]) return false;
        return true;
    }
    bench::RawQuad common(const Batch& b, const Color4B& c) {
        bench::RawQuad q;
        q.picture = pictureFor(b.texture);
        q.color = SDL_Color{c.r, c.g, c.b, c.a};
        q.blend = static_cast<SDL_BlendMode>(sdlBlendModeFor(b.blend));
        return q;
    }
    bool addRect(std::vector<bench::RawQuad>& quads, const Batch& b, const Vertex* base, const int* ix) {
        if (!isQuad(ix)) return false;
        const Vertex* q = base + ix[0];  // bl, br, tl, tr
        for (int k = 1; k < 4; ++k)
            if (!(q[k].color == q[0].color)) return false;
        const bool upright = q[1].y == q[0].y && q[2].x == q[0].x && q[1].x != q[0].x && q[2].y != q[0].y;
        const bool alignedUV = q[1].u != q[0].u && q[2].v != q[0].v && q[1].v == q[0].v && q[2].u == q[0].u;
        if (!upright || (b.texture && !alignedUV)) return false;
        bench::RawQuad r = common(b, q[0].color);
        float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
        float y0 = std::min(q[0].y, q[2].y), y1 = std::max(q[0].y, q[2].y);
        r.dst = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
        if (b.texture) {
            int flip = SDL_FLIP_NONE;
            if ((q[1].x > q[0].x) != (q[1].u > q[0].u)) flip |= SDL_FLIP_HORIZONTAL;
            if ((q[2].y > q[0].y) != (q[2].v > q[0].v)) flip |= SDL_FLIP_VERTICAL;
            r.flip = static_cast<SDL_RendererFlip>(flip);
            float tw = static_cast<float>(b.texture->getPixelsWide()),
                  th = static_cast<float>(b.texture->getPixelsHigh());
            int u0 = static_cast<int>(std::lround(std::min(q[0].u, q[1].u) * tw));
            int u1 = static_cast<int>(std::lround(std::max(q[0].u, q[1].u) * tw));
            int v0 = static_cast<int>(std::lround(std::min(q[0].v, q[2].v) * th));
            int v1 = static_cast<int>(std::lround(std::max(q[0].v, q[2].v) * th));
            r.src = SDL_Rect{u0, v0, u1 - u0, v1 - v0};
        }
        quads.push_back(r);
        return true;
    }
    int pictureFor(Texture2D* t) {
        if (!t) return -1;
        auto it = pictures_.find(t);
        if (it != pictures_.end()) return it->second;
        bench::RawPicture p;
        p.w = t->getPixelsWide();
        p.h = t->getPixelsHigh();
        p.linear = t->isAntiAliased();
        p.bgra.assign(t->getPixels(), t->getPixels() + t->getPitch() * p.h);
        scene.pictures.push_back(std::move(p));
        return pictures_[t] = static_cast<int>(scene.pictures.size()) - 1;
    }
    std::map<const Texture2D*, int> pictures_;
};

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The software target every run of this process draws into.
OffscreenRenderer* target() {
    static std::unique_ptr<OffscreenRenderer> t = OffscreenRenderer::create(kWidth, kHeight);
    return t.get();
}

// The director running a scene on a software target, drawing every frame.
struct EngineRun {
    BuiltScene built;
    bool holding = false;
    // With hold, a scene's held node is picked up and moved before frames
    // are measured, and stays held.
    EngineRun(const SceneEntry& s, bool hold) {
        Director* d = Director::getInstance();
        d->reset();
        d->setRenderer(target());
        built = s.build();
        d->runWithScene(built.scene);
        if (built.settle) built.settle(built);
        if (hold && built.dragged && built.held != Vec2()) {
            const Vec2 start = built.dragged->getPosition();
            d->getEventDispatcher()->touchBegan(1, start);
            d->stepFrames(12);  // the piece has floated up to the finger
            d->getEventDispatcher()->touchMoved(1, start + built.held);
            d->stepFrames(5);
            holding = true;
        }
        d->setAlwaysDraw(true);
        // A steady scene's textures uploaded, copies made, buffers grown; a
        // cycle starts on its first frame.
        if (built.cycle == 0) d->stepFrames(3);
    }
    ~EngineRun() {
        Director* d = Director::getInstance();
        if (holding) d->getEventDispatcher()->touchCancelled(1, built.dragged->getPosition() + built.held);
        d->getEventDispatcher()->cancelAllTouches();
        d->setAlwaysDraw(false);
        d->reset();
        d->setRenderer(nullptr);
    }
    // One frame: a cycle's step, then the loop (not inlined: a profiler can
    // collect from it alone).
    __attribute__((noinline)) void frame(int k) {
        if (built.step) built.step(k);
        Director::getInstance()->mainLoop();
    }
};

// The scene's frames as plain SDL calls: a steady scene's one frame, or
// every frame of a cycle.
bench::RawScene recordScene(const SceneEntry& s) {
    EngineRun run(s, true);
    Recorder rec;
    Director* d = Director::getInstance();
    d->setRenderer(&rec);
    if (run.built.cycle == 0) {
        d->drawScene(true);
    } else {
        for (int k = 0; k < run.built.cycle; ++k) {
            run.frame(k);
            if (k == 0) rec.scene.clear = rec.getLastFrameStats().cleared;
        }
    }
    if (run.built.cycle == 0) rec.scene.clear = rec.getLastFrameStats().cleared;
    d->setRenderer(target());
    Color4B c = rec.getClearColor();
    rec.scene.clearColor = SDL_Color{c.r, c.g, c.b, c.a};
    return rec.scene;
}

// ---- benchmarks ----

// Engine and reference interleaved frame by frame; the reported time is the
// engine's.
void BM_Frame(benchmark::State& state, const SceneEntry* s) {
    bench::RawScene raw = recordScene(*s);
    EngineRun run(*s, true);
    Director* d = Director::getInstance();
    bench::RawTarget ref;
    if (!ref.init(raw)) {
        state.SkipWithError("no software renderer for the reference");
        return;
    }
    for (int i = 0; i < 20; ++i) {
        d->mainLoop();
        ref.draw(0);
    }
    bench::FrameTimes eng, rawTimes;
    eng.ms.reserve(100000);
    rawTimes.ms.reserve(100000);
    uint64_t engAllocs = 0, rawAllocs = 0;
    for (auto _ : state) {
        uint64_t a0 = bench::allocationCount();
        double t0 = nowMs();
        d->mainLoop();
        double t1 = nowMs();
        uint64_t a1 = bench::allocationCount();
        ref.draw(0);
        double t2 = nowMs();
        engAllocs += a1 - a0;
        rawAllocs += bench::allocationCount() - a1;
        eng.ms.push_back(t1 - t0);
        rawTimes.ms.push_back(t2 - t1);
        state.SetIterationTime((t1 - t0) / 1000.0);
    }
    const double frames = static_cast<double>(std::max<size_t>(1, eng.ms.size()));
    double em = eng.percentile(0.5), rm = rawTimes.percentile(0.5);
    double ep = eng.percentile(0.99), rp = rawTimes.percentile(0.99);
    state.counters["engine_median_ms"] = em;
    state.counters["engine_p99_ms"] = ep;
    state.counters["raw_median_ms"] = rm;
    state.counters["raw_p99_ms"] = rp;
    state.counters["ratio"] = rm > 0 ? em / rm : 0;
    state.counters["ratio_p99"] = rp > 0 ? ep / rp : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(engAllocs) / frames;
    state.counters["raw_allocs_per_frame"] = static_cast<double>(rawAllocs) / frames;
    state.counters["quads"] = target()->getLastFrameStats().quads;
    state.counters["batches"] = target()->getLastFrameStats().batches;
}

// A scene at rest: no action, no change; each frame only runs the loop and
// finds nothing to draw.
void BM_IdleFrame(benchmark::State& state, const SceneEntry* s) {
    EngineRun run(*s, true);
    Director* d = Director::getInstance();
    d->setAlwaysDraw(false);
    d->stepFrames(3);
    uint64_t drawnBefore = d->getDrawnFrames();
    uint64_t a0 = bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        d->mainLoop();
        ++frames;
    }
    state.counters["drawn_frames"] = static_cast<double>(d->getDrawnFrames() - drawnBefore);
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(bench::allocationCount() - a0) / static_cast<double>(frames) : 0;
}

// A finger holding the scene's dragged node and moving every frame: one
// touch move, then the frame (drawn because the node moved).
void BM_DragFrame(benchmark::State& state, const SceneEntry* s) {
    EngineRun run(*s, false);
    Director* d = Director::getInstance();
    d->setAlwaysDraw(false);
    EventDispatcher* events = d->getEventDispatcher();
    Vec2 start = run.built.dragged->getPosition();
    events->touchBegan(1, start);
    // Round and round a small circle, at fractional points.
    int step = 0;
    auto move = [&] {
        float a = static_cast<float>(step++ % 90) * (6.2831853f / 90.0f);
        events->touchMoved(1, start + Vec2(std::cos(a) * 37.3f, std::sin(a) * 23.7f));
        d->mainLoop();
    };
    for (int i = 0; i < 200; ++i) move();  // every position of the circle seen twice
    uint64_t drawnBefore = d->getDrawnFrames();
    uint64_t a0 = bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        move();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(bench::allocationCount() - a0) / static_cast<double>(frames) : 0;
    state.counters["drawn_frames"] = static_cast<double>(d->getDrawnFrames() - drawnBefore);
    events->touchEnded(1, start);
}

// ---- whole-process runs for bench/paired_frames.py ----

void printSummary(const char* side, const bench::FrameTimes& t, uint64_t allocs) {
    std::printf("%s frames %zu median_ms %.4f p99_ms %.4f allocs_per_frame %.2f\n", side, t.ms.size(),
                t.percentile(0.5), t.percentile(0.99),
                t.ms.empty() ? 0.0 : static_cast<double>(allocs) / static_cast<double>(t.ms.size()));
}

// Times every frame; a cycle scene is built again before each cycle (a
// first cycle warms up, untimed). Allocations are counted over the timed
// frames only.
int processRun(const SceneEntry& s, int frames, int warmup, const std::string& shot, bool perFrame) {
    bench::FrameTimes t;
    t.ms.reserve(static_cast<size_t>(frames));
    uint64_t allocs = 0;
    bool warm = false;
    while (static_cast<int>(t.ms.size()) < frames) {
        EngineRun run(s, true);
        const int cycle = run.built.cycle;
        if (!warm) {
            for (int i = 0; cycle == 0 && i < warmup; ++i) run.frame(i);
            warm = true;
            if (cycle > 0) {
                for (int k = 0; k < cycle; ++k) run.frame(k);
                continue;
            }
        }
        const int n = cycle == 0 ? frames : std::min(cycle, frames - static_cast<int>(t.ms.size()));
        const uint64_t a0 = bench::allocationCount();
        for (int k = 0; k < n; ++k) {
            double t0 = nowMs();
            run.frame(k);
            t.ms.push_back(nowMs() - t0);
        }
        allocs += bench::allocationCount() - a0;
        if (!shot.empty() && static_cast<int>(t.ms.size()) >= frames && !target()->saveToPNG(shot)) return 1;
    }
    printSummary("engine", t, allocs);
    if (perFrame) {
        EngineRun run(s, true);
        bench::printPerFrame(t, static_cast<size_t>(run.built.cycle));
    }
    return 0;
}

int dumpScene(const SceneEntry& s, const std::string& out) {
    bench::RawScene raw = recordScene(s);
    if (!raw.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    size_t quads = 0;
    for (const auto& f : raw.frames) quads += f.size();
    std::printf("%s: %zu pictures, %zu frames, %zu quads, clear %s\n", out.c_str(), raw.pictures.size(),
                raw.frames.size(), quads, raw.clear ? "yes" : "no");
    return 0;
}

bool flagValue(const char* arg, const char* name, std::string& value) {
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    value = arg + n + 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string processScene, dump, out, shot, frames = "600", warmup = "60";
    bool perFrame = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--per-frame") == 0) {
            perFrame = true;
            continue;
        }
        if (i > 0 &&
            (flagValue(argv[i], "--process-run", processScene) || flagValue(argv[i], "--dump-scene", dump) ||
             flagValue(argv[i], "--out", out) || flagValue(argv[i], "--frames", frames) ||
             flagValue(argv[i], "--warmup", warmup) || flagValue(argv[i], "--shot", shot)))
            continue;
        rest.push_back(argv[i]);
    }
    if (!processScene.empty() || !dump.empty()) {
        const SceneEntry* s = findScene(processScene.empty() ? dump : processScene);
        if (!s) {
            std::fprintf(stderr, "no scene named %s\n", (processScene.empty() ? dump : processScene).c_str());
            return 2;
        }
        if (!dump.empty()) return dumpScene(*s, out.empty() ? dump + ".rawscene" : out);
        return processRun(*s, std::max(1, std::atoi(frames.c_str())), std::max(0, std::atoi(warmup.c_str())),
                          shot, perFrame);
    }
    for (const SceneEntry& s : kScenes) {
        // Cycle scenes are measured by whole-process runs only.
        if (std::string(s.name) == "classic_clear" || std::string(s.name) == "online_attack") continue;
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + s.name).c_str(), BM_Frame, &s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);
        benchmark::RegisterBenchmark((std::string("BM_IdleFrame/") + s.name).c_str(), BM_IdleFrame, &s)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const SceneEntry& s : kScenes)
        if (s.drags)
            benchmark::RegisterBenchmark((std::string("BM_DragFrame/") + s.name).c_str(), BM_DragFrame, &s)
                ->Unit(benchmark::kMillisecond);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
