// The trivial SDL program the desktop program's start-up and idle window are
// compared with: headless, a software renderer on a 640 x 1136 surface that
// clears and flushes one frame; in a window (the default renderer, as the
// game makes it), a full-screen texture presented 60 times a second for the
// given seconds (0: the first frame only). "first frame drawn" goes to
// stderr once the first frame is out, as the game logs it.
//   trivial_sdl [--headless] [--seconds S]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    bool headless = false;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    }
    const int w = 640, h = 1136;
    if (SDL_Init(headless ? 0 : SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else {
        window = SDL_CreateWindow("trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
        if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (!renderer) return 1;
    // A full-screen picture, uploaded once.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = 0xff000000u | ((x * 0x10101u) ^ (static_cast<uint32_t>(y) << 8));
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_UpdateTexture(picture, nullptr, px.data(), w * 4);
    const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    bool first = true;
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) seconds = 0;
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        if (headless)
            SDL_RenderFlush(renderer);
        else
            SDL_RenderPresent(renderer);
        if (first) {
            std::fprintf(stderr, "trivial first frame drawn\n");
            first = false;
        }
        if (static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq) >= seconds) break;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(freq);
        if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
