// The scheduler on the virtual clock: keyed one-shot and interval callbacks,
// replacement and cancelling by key, per-node updates, pausing, and the
// thread-safe hand-over to the frame thread.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

using SchedulerTest = EngineTest;

// At the fixture's step of 1/60 s, 0.7 s is 42 frames. After 41 steps only about 0.683 s have
// passed, so the callback must still be silent. Once it has run, its key is free again, and the
// 100 further steps show that it does not repeat.
TEST_F(SchedulerTest, OneShotAfterSevenTenthsOfASecondFiresOnFrameFortyTwo) {
    auto node = addNode();
    std::vector<uint64_t> firedOn;
    node->scheduleOnce([&](float) { firedOn.push_back(director->getTotalFrames()); }, 0.7f,
                       "schedule_out_of_move");
    EXPECT_TRUE(node->isScheduled("schedule_out_of_move"));
    step(41);
    EXPECT_TRUE(firedOn.empty());
    step();
    EXPECT_EQ(firedOn, std::vector<uint64_t>{42});
    EXPECT_FALSE(node->isScheduled("schedule_out_of_move"));
    step(100);
    EXPECT_EQ(firedOn.size(), 1u);
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesTheOldCallbackAndItsTiming) {
    auto node = addNode();
    std::vector<std::string> log;
    node->scheduleOnce([&](float) { log.push_back("old"); }, 0.5f, "k");
    step(20);
    // The first timer would be due on frame 30. Replacing it after frame 20 restarts the full half
    // second, so the new one is due on frame 20 + 30 = 50. The 29 steps end on frame 49, well past
    // the old due time.
    node->scheduleOnce([&](float) { log.push_back("new"); }, 0.5f, "k");
    step(29);
    EXPECT_TRUE(log.empty()) << "the old timing is gone too";
    step();
    EXPECT_EQ(log, std::vector<std::string>{"new"});
}

TEST_F(SchedulerTest, UnschedulingAKeyCancelsItAndLeavesOtherKeys) {
    auto node = addNode();
    int a = 0, b = 0;
    node->scheduleOnce([&](float) { ++a; }, 0.1f, "a");
    node->scheduleOnce([&](float) { ++b; }, 0.1f, "b");
    step(3);
    node->unschedule("a");
    // A key that was never scheduled is ignored, and the timer under "b" keeps its timing.
    node->unschedule("missing");
    step(10);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

// 0.8 s is 48 frames, hence 48, 96, 144. For the limited timer the delay of 0.1 s gives frame 6,
// and each interval of 0.05 s adds 3 frames. The repeat count leaves out the first run, so 2 means
// three calls.
TEST_F(SchedulerTest, IntervalCallbackRunsEveryIntervalWithRepeatsAndDelay) {
    auto node = addNode();
    std::vector<uint64_t> forever, limited;
    node->schedule([&](float) { forever.push_back(director->getTotalFrames()); }, 0.8f, "tick");
    // Once after 0.1 s, then twice more every 0.05 s.
    node->schedule([&](float) { limited.push_back(director->getTotalFrames()); }, 0.05f, 2, 0.1f, "limited");
    step(150);
    EXPECT_EQ(forever, (std::vector<uint64_t>{48, 96, 144}));
    EXPECT_EQ(limited, (std::vector<uint64_t>{6, 9, 12}));
}

TEST_F(SchedulerTest, CallbackThatReschedulesItsOwnKeyRunsTheNewOneFromTheNextFrame) {
    auto node = addNode();
    std::vector<uint64_t> frames;
    // Held in a named std::function so that the body can schedule itself again. It is captured by
    // reference and must therefore outlive the steps below.
    std::function<void(float)> again = [&](float) {
        frames.push_back(director->getTotalFrames());
        // The key is reused while its own callback is still running. The new timer does not count
        // the current frame, so a run on frame 3 leads to 3 + 3 = 6, not 5. The third run
        // schedules nothing, which ends the chain.
        if (frames.size() < 3) node->scheduleOnce(again, 0.05f, "again");
    };
    node->scheduleOnce(again, 0.05f, "again");
    step(20);
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 6, 9}));
}

TEST_F(SchedulerTest, TimerScheduledFromAnActionCallBackCountsFromTheNextFrame) {
    auto node = addNode();
    uint64_t fired = 0;
    node->runAction(Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([&] {
            node->scheduleOnce([&](float) { fired = director->getTotalFrames(); }, 0.7f, "later");
        })));
    step(100);
    // The action reaches its callback on frame 6. The timer's 42 frames begin with frame 7, so it
    // fires on 48. Counting the step of frame 6 as well would give 47.
    EXPECT_EQ(fired, 6u + 42u);
}

TEST_F(SchedulerTest, PerFrameUpdateGetsTheFrameStepUntilUnscheduled) {
    struct Ticker : Node {
        std::vector<float> dts;
        void update(float dt) override { dts.push_back(dt); }
    };
    auto t = RefPtr<Ticker>::adopt(new Ticker());
    scene->addChild(t);
    t->scheduleUpdate();
    t->scheduleUpdate();  // twice is once
    step(3);
    // Scheduling twice must not double the calls: three frames give three entries, not six.
    ASSERT_EQ(t->dts.size(), 3u);
    EXPECT_FLOAT_EQ(t->dts[0], 1.0f / 60.0f);
    t->unscheduleUpdate();
    step(3);
    EXPECT_EQ(t->dts.size(), 3u);
    t->scheduleUpdate();
    step();
    EXPECT_EQ(t->dts.size(), 4u);
}

TEST_F(SchedulerTest, PausedNodeSkipsItsCallbacksAndSchedulesMadeWhilePausedWait) {
    auto node = addNode();
    int ticks = 0, once = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    step(2);
    node->pause();
    // With no delay this would be due on the very next frame, so only the pause holds it back.
    node->scheduleOnce([&](float) { ++once; }, 0.f, "once");
    step(5);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(once, 0);
    node->resume();
    step();
    // One frame after resuming adds one tick. The five paused frames are not made up for.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, RemovalWithCleanupCancelsTheNodesCallbacks) {
    auto node = addNode();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    step();
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
    // The local reference kept the node alive through the removal. Adding it back to the scene
    // does not revive the cancelled timer, so the count stays at 1 over three more frames.
    scene->addChild(node);
    step(3);
    EXPECT_EQ(ticks, 1);
}

// The newcomer is created right after the victim is freed and may get the same address, with the
// same key. Any bookkeeping left under the old address would then show up as missing or extra
// ticks.
TEST_F(SchedulerTest, NodeDestroyedByAnotherCallbackIsNotCalledAgainAndANewNodeStartsClean) {
    auto victim = addNode();
    int victimTicks = 0, newcomerTicks = 0;
    victim->schedule([&](float) { ++victimTicks; }, "tick");
    RefPtr<Node> newcomer;
    auto killer = addNode();
    killer->scheduleOnce(
        [&](float) {
            victim->removeFromParent();
            victim = nullptr;  // destroyed here
            newcomer = addNode();
            newcomer->schedule([&](float) { ++newcomerTicks; }, "tick");
        },
        0.f, "kill");
    step(4);
    // The victim may tick once on frame 1 if its callback comes before the killer's, so this check
    // does not depend on their order.
    EXPECT_LE(victimTicks, 1);
    // Created during frame 1, the newcomer starts on the next frame and ticks on frames 2, 3 and
    // 4.
    EXPECT_EQ(newcomerTicks, 3);
}

TEST_F(SchedulerTest, FunctionQueuedFromAnotherThreadRunsAtTheStartOfTheNextFrameOnTheFrameThread) {
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    // A start value that no frame here can have, so a function that never ran is not mistaken for
    // one on frame 1.
    uint64_t frameSeen = 999;
    std::thread host([&] {
        director->runOnFrameThread([&] {
            ranOn = std::this_thread::get_id();
            frameSeen = director->getTotalFrames();
            ++runs;
        });
    });
    // Joining first makes sure the function is queued before the step, and that nothing ran during
    // the call itself.
    host.join();
    EXPECT_EQ(runs.load(), 0) << "nothing runs on the calling thread";
    step();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(frameSeen, 1u) << "within the first frame after the call";
    step();
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(SchedulerTest, ManyThreadsQueueingAtOnceLoseNothing) {
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) director->runOnFrameThread([&] { ++runs; });
        });
    // All 8 × 200 = 1600 calls are queued once the threads have joined, so a single frame must
    // drain the whole queue.
    for (auto& t : threads) t.join();
    step();
    EXPECT_EQ(runs.load(), 1600);
}

// If draining went on until the queue was empty, the inner function would run in the same frame,
// and a function that queues itself again would never let the frame end.
TEST_F(SchedulerTest, FunctionQueuedWhileTheQueueDrainsWaitsForTheFollowingFrame) {
    int outer = 0, inner = 0;
    director->runOnFrameThread([&] {
        ++outer;
        director->runOnFrameThread([&] { ++inner; });
    });
    step();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    step();
    EXPECT_EQ(inner, 1);
}

}  // namespace
