// While an effect only moves (no node is made, no sound starts) a frame makes
// no heap allocation, with and without drawing; nor does a drawn frame of the
// gameplay scene with a piece dragged under the finger or a popup up. Global operator new is
// replaced in this test program to count allocations while a flag is up.
#include <atomic>
#include <cstdlib>
#include <new>

#include "effects_fixture.h"
#include "gameplay/EffectOpenGift.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/PopupPause.h"
#include "gameplay/SceneGameplay.h"
#include "gameplay/board_layer_fixture.h"
#include "services/GameManager.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* countedAlloc(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* countedAlignedAlloc(std::size_t n, std::align_val_t a) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t align = static_cast<std::size_t>(a);
    return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace

// The replacements pair malloc with free on both sides; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return countedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return countedAlloc(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = countedAlignedAlloc(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = countedAlignedAlloc(n, a)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using effects_test::EffectsTest;
using eng::Vec2;

class EffectsAllocationTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        if (IsSkipped()) return;
        // The engine's bookkeeping lists grow to their working size once per
        // process: let a batch of nodes finish their actions and go first.
        for (int i = 0; i < 64; ++i) {
            auto node = eng::Node::create();
            scene->addChild(node);
            node->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f), eng::RemoveSelf::create()));
            node->runAction(eng::DelayTime::create(0.02f));
        }
        frames(5);
    }
    // Steps the frames one by one and counts the allocations of each frame in
    // which only movement happened: no sound started, no node came or went
    // on the effect's layer.
    std::vector<long> allocationsPerQuietFrame(int count, bool drawing, eng::Node* layer) {
        std::vector<long> perFrame(count, 0);
        for (int i = 0; i < count; ++i) {
            const size_t soundsBefore = eng::AudioEngine::recordedPlays().size();
            const size_t nodesBefore = layer->getChildrenCount();
            const long before = g_allocations.load();
            g_counting = true;
            eng::Director::getInstance()->stepFrames(1);
            if (drawing) eng::Director::getInstance()->drawScene(true);
            g_counting = false;
            const bool event = eng::AudioEngine::recordedPlays().size() != soundsBefore ||
                               layer->getChildrenCount() != nodesBefore;
            perFrame[i] = event ? 0 : g_allocations.load() - before;
        }
        return perFrame;
    }
    // Every frame but the listed ones (a callback runs; and the frame after,
    // for the first step and draw of what it made) allocated nothing.
    static void expectNoAllocations(const std::vector<long>& perFrame, const std::vector<int>& eventFrames) {
        for (size_t i = 0; i < perFrame.size(); ++i) {
            const int frame = static_cast<int>(i) + 2;  // the first frame measured
            bool event = false;
            for (int e : eventFrames) event = event || frame == e || frame == e + 1;
            if (!event) {
                EXPECT_EQ(perFrame[i], 0) << "frame " << frame;
            }
        }
    }
};

TEST_F(EffectsAllocationTest, MovingEffectsAllocateNothingPerFrame) {
    // Each case starts its effects, lets one frame pass (the actions take
    // their first step), then counts frame by frame until its effects end.
    struct Case {
        const char* what;
        std::function<void(EffectManager*)> start;
        int frames;
        std::vector<int> eventFrames;
    } cases[] = {
        {"praise", [](EffectManager* e) { e->runTextEffect(Vec2(320, 760), 5, 0); }, 50, {}},
        {"own attack: praise, rocket, explosion",
         [](EffectManager* e) {
             e->runEffect(Vec2(100, 100), Vec2(100, 1700), Vec2(320, 904), 3, true, [] {});
         },
         150,
         {120}},
        {"incoming rocket",
         [](EffectManager* e) { e->runAttackMeAction(Vec2(320, 1000), Vec2(320, 200), 2, 0, 1.5f); },
         90,
         {}},
        {"barrage", [](EffectManager* e) { e->runUltraEffect(0, 0.5f); }, 106, {}},
        {"bomber", [](EffectManager* e) { e->runSuperEffect(Vec2(640, 600), Vec2(0, 600), 0, 3); }, 252, {}},
        {"free-hint flight",
         [](EffectManager* e) { e->runHintEffect(Vec2(320, 568), Vec2(560, 1060), [] {}); },
         134,
         {120}},
    };
    for (bool drawing : {false, true}) {
        std::unique_ptr<eng::OffscreenRenderer> renderer;
        if (drawing) {
            renderer = eng::OffscreenRenderer::create(640, 1136);
            ASSERT_TRUE(renderer);
            eng::Director::getInstance()->setRenderer(renderer.get());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (drawing ? ", drawn" : ""));
            c.start(effects);
            frames(1);
            if (drawing) eng::Director::getInstance()->drawScene(true);
            expectNoAllocations(allocationsPerQuietFrame(c.frames, drawing, effects), c.eventFrames);
            EXPECT_EQ(effects->getChildrenCount(), 0u);
        }
        eng::Director::getInstance()->setRenderer(nullptr);
    }
}

TEST_F(EffectsAllocationTest, TheOpeningGiftAllocatesOnlyWhenTheGiftsComeOutAndWhenDone) {
    auto popup = eng::Node::create();
    scene->addChild(popup, 5);
    auto gift = EffectOpenGift::create();
    gift->show({{EffectOpenGift::GIFT_HINT, 0, 2}, {EffectOpenGift::GIFT_COIN, 2, 200}}, popup,
               Vec2(320, 668), [] {});
    frames(1);
    expectNoAllocations(allocationsPerQuietFrame(240, false, gift), {48, 180});
}

TEST_F(EffectsAllocationTest, TheGameplaySceneAllocatesNothingPerFrameWithAPieceDraggedOrAPopupUp) {
    auto renderer = eng::OffscreenRenderer::create(640, 1136);
    ASSERT_TRUE(renderer);
    eng::Director::getInstance()->setRenderer(renderer.get());
    GameManager::resetForTests();
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    auto game = SceneGameplay::create();
    ASSERT_TRUE(game);
    eng::Director::getInstance()->replaceScene(game.get());
    frames(100);
    // A board mid-game.
    TableCom* table = game->getLayerGameplay()->getTable();
    for (int move = 0; move < 5; ++move) {
        int slot, col, row;
        ASSERT_TRUE(boardlayer::findMove(table, slot, col, row));
        boardlayer::drop(table, table->getBlocks()[size_t(slot)], col, row);
        frames(80);
    }
    auto countFrames = [&](int count, const std::function<void(int)>& beforeFrame) {
        long most = 0;
        for (int i = 0; i < count; ++i) {
            const long before = g_allocations.load();
            g_counting = true;
            beforeFrame(i);
            eng::Director::getInstance()->stepFrames(1);
            eng::Director::getInstance()->drawScene(true);
            g_counting = false;
            most = std::max(most, g_allocations.load() - before);
        }
        return most;
    };

    // A piece held and moved a little every frame, its preview following.
    BlockCom* held = nullptr;
    for (BlockCom* p : table->getBlocks())
        if (!p->getIsReadyToRelease()) held = p;
    ASSERT_NE(held, nullptr);
    auto* input = eng::Director::getInstance()->getEventDispatcher();
    Vec2 finger = boardlayer::grabPoint(table, held);
    input->touchBegan(0, finger);
    frames(20);
    countFrames(4, [&](int) { input->touchMoved(0, finger += Vec2(1, 0)); });
    EXPECT_EQ(countFrames(60, [&](int i) { input->touchMoved(0, finger += Vec2(i % 2 ? 2.f : -2.f, 1.f)); }),
              0);
    input->touchEnded(0, finger);
    frames(80);

    // The pause popup over the board, its own animations done.
    game->showPopupPause();
    frames(40);
    EXPECT_EQ(countFrames(60, [](int) {}), 0);
    eng::Director::getInstance()->setRenderer(nullptr);
}

}  // namespace
