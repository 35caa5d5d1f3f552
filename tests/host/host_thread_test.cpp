// The desktop host's task thread: tasks run in order of their due time, and
// the thread can be stopped while a task waits for its time.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/desktop/host/HostThread.h"

namespace {

using desktop_host::HostThread;
using namespace std::chrono_literals;

TEST(HostThreadTest, TasksRunByDueTimeThenByPosting) {
    std::mutex m;
    std::vector<int> order;
    {
        HostThread thread;
        auto note = [&](int k) {
            return [&, k] {
                std::lock_guard<std::mutex> lock(m);
                order.push_back(k);
            };
        };
        thread.post(note(3), 30ms);
        thread.post(note(1));
        thread.post(note(4), 30ms);
        thread.post(note(2), 10ms);
        thread.waitIdle();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(HostThreadTest, StoppingWhileATaskWaitsForItsTimeDropsIt) {
    // The sanitizer build catches a wait that outlives the waiting task.
    std::atomic<int> ran{0};
    for (int k = 0; k < 20; ++k) {
        HostThread thread;
        thread.post([&] { ++ran; }, 10s);
        std::this_thread::sleep_for(2ms);  // the thread now waits for that task
    }
    EXPECT_EQ(ran, 0);
}

}  // namespace
