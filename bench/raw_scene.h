// A frame as a plain SDL program draws it: pictures (BGRA pixels, their
// filtering) and, in drawing order, rectangle copies with a source rectangle,
// a destination rectangle, colour and alpha modulation and a blend mode, or
// triangles where a quad is not an upright rectangle. Nothing here knows the
// engine: the same description is drawn by the render benchmark's in-process
// reference and by the separate raw_sdl_frames program, which reads it from
// a file the benchmark writes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct RawPicture {
    int w = 0, h = 0;
    bool linear = true;
    std::vector<uint8_t> bgra;  // w * h * 4 bytes, rows top first
};

struct RawQuad {
    int picture = -1;  // -1: a solid rectangle in the colour
    SDL_Rect src{};    // texels (picture quads)
    SDL_FRect dst{};   // target pixels
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // Filled when the quad is not an upright rectangle: drawn as triangles.
    std::vector<SDL_Vertex> triangles;
};

struct RawScene {
    int width = 0, height = 0;
    bool clear = true;  // false when the first quad hides the whole target
    SDL_Color clearColor{0, 0, 0, 255};
    std::vector<RawPicture> pictures;
    std::vector<RawQuad> quads;

    bool save(const std::string& path) const;
    bool load(const std::string& path);
};

// A software-rendered target with the scene's pictures uploaded once; each
// draw() is one frame of plain SDL calls.
class RawTarget {
public:
    bool init(const RawScene& scene);
    ~RawTarget();
    void draw();
    SDL_Surface* surface() const { return surface_; }

private:
    const RawScene* scene_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
};

// Frame time statistics of one run.
struct FrameTimes {
    std::vector<double> ms;
    double percentile(double q) const;
};

}  // namespace bench
