// A heap allocation counter loaded into the game program with LD_PRELOAD:
// it defines malloc, calloc, realloc and the aligned allocators, forwarding
// to glibc's own entry points, and counts every call per process and per
// thread. The program's script player reads the counts through
// tarvolin_allocation_counts (looked up by name, so the program runs the
// same without this library). With TARVOLIN_ALLOCATION_TRACE set, every
// allocation made while the program watches (tarvolin_allocation_watch)
// prints its call stack to stderr.
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
std::atomic<uint64_t> g_process{0};
std::atomic<bool> g_watching{false};
// Initial-exec: reading the counter never calls into the dynamic loader,
// which may allocate.
thread_local uint64_t t_thread __attribute__((tls_model("initial-exec"))) = 0;
thread_local bool t_tracing __attribute__((tls_model("initial-exec"))) = false;

void trace() {
    static const bool wanted = std::getenv("TARVOLIN_ALLOCATION_TRACE") != nullptr;
    if (!wanted || !g_watching.load(std::memory_order_relaxed) || t_tracing) return;
    t_tracing = true;  // backtrace() itself may allocate on its first call
    void* frames[32];
    const int n = backtrace(frames, 32);
    static const char kHead[] = "allocation while watched:\n";
    (void)!write(2, kHead, sizeof kHead - 1);
    backtrace_symbols_fd(frames, n, 2);
    t_tracing = false;
}

inline void countAllocation() {
    g_process.fetch_add(1, std::memory_order_relaxed);
    ++t_thread;
    trace();
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void tarvolin_allocation_counts(uint64_t* process, uint64_t* thisThread) {
    if (process) *process = g_process.load(std::memory_order_relaxed);
    if (thisThread) *thisThread = t_thread;
}

__attribute__((visibility("default"))) void tarvolin_allocation_watch(int on) {
    g_watching.store(on != 0, std::memory_order_relaxed);
}

}  // extern "C"

#include "malloc_interposers.h"
