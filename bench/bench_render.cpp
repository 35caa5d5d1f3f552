// Frame cost of the renderer at the 640 x 1136 design size with SDL's
// software renderer: a busy gameplay frame with a popup up, beside a raw SDL
// reference that draws the same quads with plain SDL calls in the same run,
// and an idle gameplay frame that nothing changed in.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/engine.h"

// ---- heap allocation counter (whole process) ----
// Replacing global new/delete with malloc/free is the point here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> g_allocs{0};
void* operator new(size_t n) {
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

using namespace eng;

namespace {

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

struct BusyScene {
    RefPtr<Texture2D> bg, sheet, panel;
    RefPtr<Scene> scene;
    std::vector<Label*> labels;
    std::vector<Rect> tileRects;  // the frames of the sheet (8 colours)

    void build() {
        bg = makeTexture(640, 1136, 1, true);
        sheet = makeTexture(512, 64, 2, false);
        panel = makeTexture(570, 350, 3, false);
        for (int i = 0; i < 8; ++i) tileRects.emplace_back(i * 64.0f, 0, 56, 56);
        scene = Scene::create();
        auto back = Sprite::createWithTexture(bg);
        back->setPosition(320, 568);
        scene->addChild(back, -1);
        auto board = Node::create();
        scene->addChild(board);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) {
                auto t = Sprite::createWithTexture(sheet, tileRects[(r * 10 + c) % 8]);
                t->setPosition(40 + c * 62.f, 300 + r * 56.f);
                board->addChild(t);
            }
        for (int i = 0; i < 27; ++i) {
            auto t = Sprite::createWithTexture(sheet, tileRects[i % 8]);
            t->setScale(0.5f);
            t->setPosition(60 + (i % 9) * 28.f + (i / 9) * 200.f, 120 + (i % 3) * 28.f);
            board->addChild(t);
        }
        const char* texts[] = {"1234", "BEST 5678", "LEVEL 01", "50", "+3", "Out of moves"};
        for (int i = 0; i < 6; ++i) {
            auto l = Label::createWithTTF(texts[i], "", 32 + i * 4.f);
            if (i % 2) l->enableOutline(Color4B(0, 227, 255, 255), 2);
            l->setPosition(320, 1000 - i * 40.f);
            scene->addChild(l, 2);
            labels.push_back(l);
        }
        auto dim = LayerColor::create(Color4B(0, 0, 0, 150));
        scene->addChild(dim, 3);
        auto box = Sprite::createWithTexture(panel);
        box->setPosition(320, 628);
        scene->addChild(box, 4);
    }
};

// The same picture with plain SDL calls: textures uploaded once, one copy per quad.
struct RawFrame {
    SDL_Renderer* r = nullptr;
    SDL_Texture *bg = nullptr, *sheet = nullptr, *panel = nullptr;
    std::vector<SDL_Texture*> labels;
    std::vector<SDL_FRect> labelRects;
    BusyScene* s = nullptr;

    void build(SDL_Renderer* renderer, BusyScene& scene) {
        r = renderer;
        s = &scene;
        bg = SDL_CreateTextureFromSurface(r, scene.bg->getSurface());
        sheet = SDL_CreateTextureFromSurface(r, scene.sheet->getSurface());
        panel = SDL_CreateTextureFromSurface(r, scene.panel->getSurface());
        for (SDL_Texture* t : {bg, sheet, panel}) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        for (Label* l : scene.labels) {
            Texture2D* t = l->getTexture();
            SDL_Texture* tex = SDL_CreateTextureFromSurface(r, t->getSurface());
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            labels.push_back(tex);
            float w = static_cast<float>(t->getPixelsWide()), h = static_cast<float>(t->getPixelsHigh());
            labelRects.push_back(SDL_FRect{l->getPositionX() - w / 2, 1136 - l->getPositionY() - h / 2, w, h});
        }
    }
    void draw() {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopyF(r, bg, nullptr, nullptr);
        auto tile = [&](int i, float cx, float cy, float size) {
            const Rect& fr = s->tileRects[static_cast<size_t>(i % 8)];
            SDL_Rect src{static_cast<int>(fr.origin.x), 0, 56, 56};
            SDL_FRect dst{cx - size / 2, 1136 - cy - size / 2, size, size};
            SDL_RenderCopyF(r, sheet, &src, &dst);
        };
        for (int row = 0; row < 10; ++row)
            for (int c = 0; c < 10; ++c) tile(row * 10 + c, 40 + c * 62.f, 300 + row * 56.f, 56);
        for (int i = 0; i < 27; ++i) tile(i, 60 + (i % 9) * 28.f + (i / 9) * 200.f, 120 + (i % 3) * 28.f, 28);
        for (size_t i = 0; i < labels.size(); ++i) SDL_RenderCopyF(r, labels[i], nullptr, &labelRects[i]);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 150);
        SDL_RenderFillRectF(r, nullptr);
        SDL_FRect box{320 - 285.f, 1136 - 628 - 175.f, 570, 350};
        SDL_RenderCopyF(r, panel, nullptr, &box);
        SDL_RenderFlush(r);
    }
};

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Engine and raw reference interleaved frame by frame, so both see the same
// machine load; the reported time is the engine's.
void BM_BusyFrameVsRawSDL(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->reset();
    auto engineTarget = OffscreenRenderer::create(640, 1136);
    auto rawTarget = OffscreenRenderer::create(640, 1136);
    BusyScene busy;
    busy.build();
    RawFrame raw;
    raw.build(rawTarget->getSDLRenderer(), busy);
    d->setRenderer(engineTarget.get());
    d->runWithScene(busy.scene);
    for (int i = 0; i < 20; ++i) {  // warm up: textures uploaded, buffers grown
        d->drawScene(true);
        raw.draw();
    }
    std::vector<double> eng, ref;
    eng.reserve(100000);
    ref.reserve(100000);
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        uint64_t a0 = g_allocs.load();
        double t0 = nowMs();
        d->drawScene(true);
        double t1 = nowMs();
        allocs += g_allocs.load() - a0;
        ++frames;
        raw.draw();
        double t2 = nowMs();
        eng.push_back(t1 - t0);
        ref.push_back(t2 - t1);
        state.SetIterationTime((t1 - t0) / 1000.0);
    }
    double em = percentile(eng, 0.5), rm = percentile(ref, 0.5);
    state.counters["engine_median_ms"] = em;
    state.counters["engine_p99_ms"] = percentile(eng, 0.99);
    state.counters["raw_median_ms"] = rm;
    state.counters["raw_p99_ms"] = percentile(ref, 0.99);
    state.counters["ratio"] = rm > 0 ? em / rm : 0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / frames : 0;
    state.counters["quads"] = engineTarget->getLastFrameStats().quads;
    state.counters["batches"] = engineTarget->getLastFrameStats().batches;
    d->reset();
    d->setRenderer(nullptr);
}
BENCHMARK(BM_BusyFrameVsRawSDL)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A gameplay-like scene at rest: no action, no change; each frame only runs
// the loop and finds nothing to draw.
void BM_IdleGameplayFrame(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->reset();
    auto target = OffscreenRenderer::create(640, 1136);
    BusyScene busy;
    busy.build();
    d->setRenderer(target.get());
    d->runWithScene(busy.scene);
    d->stepFrames(3);
    uint64_t drawnBefore = d->getDrawnFrames();
    uint64_t a0 = g_allocs.load();
    uint64_t frames = 0;
    for (auto _ : state) {
        d->mainLoop();
        ++frames;
    }
    state.counters["drawn_frames"] = static_cast<double>(d->getDrawnFrames() - drawnBefore);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(g_allocs.load() - a0) / frames : 0;
    d->reset();
    d->setRenderer(nullptr);
}
BENCHMARK(BM_IdleGameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
