// A heap allocation counter loaded into the game program with LD_PRELOAD:
// it defines malloc, calloc, realloc and the aligned allocators, forwarding
// to glibc's own entry points, and counts every call per process, outside
// the online rooms' NATS client and per thread. The program's script player
// reads the counts through tarvolin_allocation_counts (looked up by name, so
// the program runs the same without this library). With
// TARVOLIN_ALLOCATION_TRACE set, every allocation made while the program
// watches (tarvolin_allocation_watch) prints its call stack to stderr.
//
// The NATS client's threads are those libnats starts (its pthread_create
// calls are seen here) and the one that connects through it (the rooms'
// own thread, seen at natsConnection_Connect): the messages they pass, a
// peer's keep-alive every few seconds among them, are theirs, not a frame's.
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<uint64_t> g_process{0}, g_outsideRooms{0};
std::atomic<bool> g_watching{false};
// Initial-exec: reading the counter never calls into the dynamic loader,
// which may allocate.
thread_local uint64_t t_thread __attribute__((tls_model("initial-exec"))) = 0;
thread_local bool t_tracing __attribute__((tls_model("initial-exec"))) = false;
thread_local bool t_rooms __attribute__((tls_model("initial-exec"))) = false;

void trace() {
    static const bool wanted = std::getenv("TARVOLIN_ALLOCATION_TRACE") != nullptr;
    if (!wanted || t_rooms || !g_watching.load(std::memory_order_relaxed) || t_tracing) return;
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
    if (!t_rooms) g_outsideRooms.fetch_add(1, std::memory_order_relaxed);
    ++t_thread;
    trace();
}

// A thread libnats starts: marked before its own start routine runs.
struct RoomsStart {
    void* (*routine)(void*);
    void* arg;
};
void* startRoomsThread(void* p) {
    const RoomsStart start = *static_cast<RoomsStart*>(p);
    __libc_free(p);
    t_rooms = true;
    return start.routine(start.arg);
}

bool calledFromNats(const void* returnAddress) {
    Dl_info info;
    return dladdr(returnAddress, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libnats");
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void tarvolin_allocation_counts(uint64_t* process, uint64_t* outsideRooms,
                                                                       uint64_t* thisThread) {
    if (process) *process = g_process.load(std::memory_order_relaxed);
    if (outsideRooms) *outsideRooms = g_outsideRooms.load(std::memory_order_relaxed);
    if (thisThread) *thisThread = t_thread;
}

__attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                          void* (*routine)(void*), void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!real) return EAGAIN;
    if (!calledFromNats(__builtin_return_address(0))) return real(thread, attr, routine, arg);
    auto* start = static_cast<RoomsStart*>(__libc_malloc(sizeof(RoomsStart)));
    if (!start) return EAGAIN;
    *start = RoomsStart{routine, arg};
    const int made = real(thread, attr, startRoomsThread, start);
    if (made != 0) __libc_free(start);
    return made;
}

// libnats's natsConnection_Connect (a status, 0 for success): the thread
// that connects is the rooms' own.
__attribute__((visibility("default"))) int natsConnection_Connect(void** connection, void* options) {
    using Connect = int (*)(void**, void*);
    static const Connect real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "natsConnection_Connect"));
    t_rooms = true;
    return real ? real(connection, options) : 1;
}

__attribute__((visibility("default"))) void tarvolin_allocation_watch(int on) {
    g_watching.store(on != 0, std::memory_order_relaxed);
}

}  // extern "C"

#include "malloc_interposers.h"
