// The plain SDL side of the paired frame benchmark: draws the frames recorded
// by bench_render (--dump-scene) with nothing but SDL calls on SDL's software
// renderer, as a careful hand-written program would (see raw_scene.h), and
// prints the same one-line summary as bench_render's --process-run, with the
// target bytes a frame writes and what a plain memcpy copies per millisecond
// in this process (the memory floor of a frame). No engine code is linked in.
//   raw_sdl_frames FILE [--frames=N] [--warmup=N] [--per-frame]
// (--per-frame: also the median time of each frame of the recorded cycle)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "malloc_counter.h"
#include "raw_scene.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SCENE_FILE [--frames=N] [--warmup=N]\n", argv[0]);
        return 2;
    }
    int frames = 600, warmup = 60;
    bool perFrame = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--per-frame") == 0) perFrame = true;
        if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::max(1, std::atoi(argv[i] + 9));
        if (std::strncmp(argv[i], "--warmup=", 9) == 0) warmup = std::max(0, std::atoi(argv[i] + 9));
    }
    bench::RawScene scene;
    if (!scene.load(argv[1])) {
        std::fprintf(stderr, "cannot read the scene %s\n", argv[1]);
        return 1;
    }
    bench::RawTarget target;
    if (!target.init(scene)) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    const size_t cycle = scene.frames.size();
    for (int i = 0; i < warmup; ++i) target.draw(static_cast<size_t>(i) % cycle);
    bench::FrameTimes t;
    t.ms.reserve(static_cast<size_t>(frames));
    using Clock = std::chrono::steady_clock;
    uint64_t a0 = bench::allocationCount();
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        target.draw(static_cast<size_t>(i) % cycle);
        t.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    uint64_t allocs = bench::allocationCount() - a0;
    double bytes = 0;
    for (size_t f = 0; f < cycle; ++f) bytes += static_cast<double>(target.bytesWritten(f));
    bytes /= static_cast<double>(cycle);
    const double rate = bench::memcpyBytesPerMs(static_cast<size_t>(scene.width) * scene.height * 4);
    std::printf("raw frames %zu median_ms %.4f p99_ms %.4f allocs_per_frame %.2f bytes_per_frame %.0f "
                "memcpy_bytes_per_ms %.0f caches %zu\n",
                t.ms.size(), t.percentile(0.5), t.percentile(0.99),
                static_cast<double>(allocs) / static_cast<double>(t.ms.size()), bytes, rate, target.cacheTextures());
    if (perFrame) bench::printPerFrame(t, cycle);
    return 0;
}
