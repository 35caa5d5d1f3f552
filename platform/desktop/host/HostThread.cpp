// Delayed task thread of the desktop host.
#include "platform/desktop/host/HostThread.h"

namespace desktop_host {

namespace {
// Bounds spare_: with 16 entries already kept, the next one is freed after use.
constexpr size_t kSpareEntries = 16;
}

// The thread can start before the reserve, but it touches spare_ only after a first post.
HostThread::HostThread() : thread_([this] { run(); }) { spare_.reserve(kSpareEntries); }

HostThread::~HostThread() {
    if (!thread_.joinable()) return;  // abandoned
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        tasks_.clear();
        spare_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void HostThread::post(std::function<void()> task, std::chrono::milliseconds delay) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        // Equal due times fall back to the sequence number: posts 4 and 5 run in that order.
        const auto key = std::make_pair(Clock::now() + delay, sequence_++);
        if (spare_.empty()) {
            tasks_.emplace(key, std::move(task));
        } else {
            Tasks::node_type entry = std::move(spare_.back());
            spare_.pop_back();
            entry.key() = key;
            entry.mapped() = std::move(task);
            tasks_.insert(std::move(entry));
        }
    }
    wake_.notify_all();
}

void HostThread::postFirst(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        // Sorts ahead of the due times post() gives; several such tasks keep their posting order.
        tasks_.emplace(std::make_pair(Clock::time_point::min(), sequence_++), std::move(task));
    }
    wake_.notify_all();
}

void HostThread::abandon() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    thread_.detach();
}

void HostThread::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A task still waiting out its delay counts as queued, so one that keeps posting itself holds
    // this wait until stop_.
    idle_.wait(lock, [this] { return stop_ || (tasks_.empty() && !running_); });
}

void HostThread::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (tasks_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto first = tasks_.begin();
        if (first->first.first > Clock::now()) {
            // A copy: the task, and its key, may be gone when the wait ends.
            Clock::time_point due = first->first.first;
            // A new post or a stop ends the wait early; the loop then looks at the front again.
            wake_.wait_until(lock, due);
            continue;
        }
        Tasks::node_type entry = tasks_.extract(first);
        std::function<void()> task = std::move(entry.mapped());
        if (spare_.size() < kSpareEntries) spare_.push_back(std::move(entry));
        // Set before the unlock: tasks_ may be empty by now, and waitIdle() would otherwise return
        // while the task runs.
        running_ = true;
        // The task runs unlocked because it may call post(), which takes the same mutex.
        lock.unlock();
        task();
        lock.lock();
        running_ = false;
    }
    idle_.notify_all();
}

}  // namespace desktop_host
