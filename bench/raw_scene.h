// Frames as a careful plain SDL program draws them: pictures (BGRA pixels,
// their filtering) and, per frame in drawing order, what lands on the
// target: rectangle copies with a source rectangle, a destination rectangle,
// colour and alpha modulation and a blend mode, solid rectangles, or
// triangles where a picture is not an upright rectangle. Nothing here knows
// the engine: the same description is drawn by the render benchmark's
// in-process reference and by the separate raw_sdl_frames program, which
// reads it from a file the benchmark writes.
//
// RawTarget draws it the way a hand-written SDL program that cares about its
// frame time would: a picture at its own size is copied with SDL_RenderCopy;
// a picture drawn scaled, flipped, turned or as triangles is drawn once, at
// start, into a cache texture of its own (with its tint baked in), which each
// frame copies at its own size. Nothing is allocated per frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RawPicture {
    int w = 0, h = 0;
    bool linear = true;
    std::vector<uint8_t> bgra;  // w * h * 4 bytes, rows top first
};

struct RawQuad {
    int picture = -1;  // -1: a solid rectangle (or solid triangles) in the colour
    SDL_Rect src{};    // texels (picture quads)
    SDL_FRect dst{};   // target pixels
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // Filled when the quad is not an upright rectangle: its triangles.
    std::vector<SDL_Vertex> triangles;
};

struct RawScene {
    int width = 0, height = 0;
    bool clear = true;  // false when the first quad hides the whole target
    SDL_Color clearColor{0, 0, 0, 255};
    std::vector<RawPicture> pictures;
    // One list of quads per frame; a steady scene has one frame.
    std::vector<std::vector<RawQuad>> frames;

    bool save(const std::string& path) const;
    bool load(const std::string& path);
};

// A software-rendered target with the scene's pictures uploaded and its
// caches drawn once; each draw(frame) is one frame of plain SDL copies.
class RawTarget {
public:
    bool init(const RawScene& scene);
    ~RawTarget();
    void draw(size_t frame);
    SDL_Surface* surface() const { return surface_; }
    // Target bytes a frame writes: the clear and every copy and fill, clipped
    // to the target.
    uint64_t bytesWritten(size_t frame) const;
    size_t cacheTextures() const { return caches_.size(); }

private:
    struct Op {
        SDL_Texture* texture = nullptr;  // null: a solid fill
        SDL_Rect src{}, dst{};
        SDL_Color color{255, 255, 255, 255};
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    };
    SDL_Texture* cacheFor(const RawQuad& q, SDL_Rect& box);

    const RawScene* scene_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<SDL_Texture*> caches_;
    std::map<std::string, size_t> cacheIndex_;
    std::vector<std::vector<Op>> ops_;
};

// Frame time statistics of one run.
struct FrameTimes {
    std::vector<double> ms;
    double percentile(double q) const;
};
// Prints the median time of each frame of a cycle of the given length
// ("frame K median_ms T"), the run's frames taken in cycle order.
void printPerFrame(const FrameTimes& t, size_t cycle);

// Bytes a plain memcpy copies per millisecond between two buffers of the
// given size: the median of a few timed rounds, in this process, now.
double memcpyBytesPerMs(size_t bytes);

}  // namespace bench
