// The desktop host's own thread: tasks run in order of their due time, each
// after its delay. Host callbacks fired from here cross to the frame thread
// exactly as a phone host's do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace desktop_host {

class HostThread {
public:
    HostThread();
    ~HostThread();  // drops what has not run yet and joins

    void post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Runs before everything queued (after the task running now).
    void postFirst(std::function<void()> task);
    // Drops what has not run yet and lets the thread end on its own after
    // the task it runs now, never waiting for it. The object must then stay
    // alive until the process ends (its thread still uses it).
    void abandon();
    // Blocks until no task is queued or running (tests).
    void waitIdle();

private:
    void run();
    using Clock = std::chrono::steady_clock;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    // Keyed by due time, then by order of posting.
    using Tasks = std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>>;
    Tasks tasks_;
    // Entries of tasks that have run, kept for the next posts: a task that
    // posts itself again (a periodic tick) allocates nothing.
    std::vector<Tasks::node_type> spare_;
    uint64_t sequence_ = 0;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace desktop_host
