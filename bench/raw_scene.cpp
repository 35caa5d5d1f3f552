// The raw frame description, its file form and its plain SDL drawing.
#include "raw_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>

namespace bench {

namespace {

// The file opens with these eight raw bytes, with no terminating zero. Size, clear setting,
// pictures and frames follow in one fixed sequence without field tags, so save and load must
// change together, and a changed layout needs a changed mark for load to turn old files away.
const char kMagic[8] = {'T', 'V', 'R', 'A', 'W', 'F', 'R', '2'};

// Failure is sticky: after one short write, ok stays false and later calls write nothing, so save
// can check once at the end. A zero-length write counts as success, which a quad without triangles
// relies on.
struct Writer {
    std::FILE* f;
    bool ok = true;
    void bytes(const void* p, size_t n) { ok = ok && std::fwrite(p, 1, n, f) == n; }
    template <class T>
    void put(const T& v) {
        // Values go out as their bytes in memory, so writer and reader must agree on byte order
        // and struct layout. T must hold no pointers.
        bytes(&v, sizeof v);
    }
};

// Mirrors Writer: after a short read nothing more is read and get() returns zeros. A count or size
// must therefore be checked together with ok before it is used.
struct Reader {
    std::FILE* f;
    bool ok = true;
    void bytes(void* p, size_t n) { ok = ok && std::fread(p, 1, n, f) == n; }
    template <class T>
    T get() {
        T v{};
        bytes(&v, sizeof v);
        return v;
    }
};

}  // namespace

bool RawScene::save(const std::string& path) const {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    Writer w{f.get()};
    w.bytes(kMagic, sizeof kMagic);
    w.put(width);
    w.put(height);
    w.put(static_cast<uint8_t>(clear));
    w.put(clearColor);
    w.put(static_cast<uint32_t>(pictures.size()));
    for (const RawPicture& p : pictures) {
        w.put(p.w);
        w.put(p.h);
        w.put(static_cast<uint8_t>(p.linear));
        w.bytes(p.bgra.data(), p.bgra.size());
    }
    w.put(static_cast<uint32_t>(frames.size()));
    for (const std::vector<RawQuad>& quads : frames) {
        w.put(static_cast<uint32_t>(quads.size()));
        for (const RawQuad& q : quads) {
            w.put(q.picture);
            w.put(q.src);
            w.put(q.dst);
            // Enums are written as 32-bit integers so that their width in the file is fixed; load
            // casts them back.
            w.put(static_cast<int32_t>(q.flip));
            w.put(q.color);
            w.put(static_cast<int32_t>(q.blend));
            w.put(static_cast<uint32_t>(q.triangles.size()));
            w.bytes(q.triangles.data(), q.triangles.size() * sizeof(SDL_Vertex));
        }
    }
    return w.ok;
}

// Fills the scene in place, so after a false return it may hold a mix of old and new content and
// should not be drawn. Each count is checked against a limit before memory is sized from it, so a
// damaged file cannot ask for an arbitrary amount.
bool RawScene::load(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    Reader r{f.get()};
    char magic[sizeof kMagic];
    r.bytes(magic, sizeof magic);
    if (!r.ok || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return false;
    width = r.get<int>();
    height = r.get<int>();
    clear = r.get<uint8_t>() != 0;
    clearColor = r.get<SDL_Color>();
    if (!r.ok || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    uint32_t n = r.get<uint32_t>();
    if (!r.ok || n > 4096) return false;
    pictures.assign(n, RawPicture());
    for (RawPicture& p : pictures) {
        p.w = r.get<int>();
        p.h = r.get<int>();
        p.linear = r.get<uint8_t>() != 0;
        if (!r.ok || p.w <= 0 || p.h <= 0 || p.w > 16384 || p.h > 16384) return false;
        p.bgra.resize(static_cast<size_t>(p.w) * p.h * 4);
        r.bytes(p.bgra.data(), p.bgra.size());
    }
    const uint32_t frameCount = r.get<uint32_t>();
    // A scene without frames is refused because RawTarget takes the frame number modulo the number
    // of frames.
    if (!r.ok || frameCount == 0 || frameCount > 100000) return false;
    frames.assign(frameCount, {});
    for (std::vector<RawQuad>& quads : frames) {
        n = r.get<uint32_t>();
        if (!r.ok || n > (1u << 20)) return false;
        quads.assign(n, RawQuad());
        for (RawQuad& q : quads) {
            q.picture = r.get<int>();
            q.src = r.get<SDL_Rect>();
            q.dst = r.get<SDL_FRect>();
            q.flip = static_cast<SDL_RendererFlip>(r.get<int32_t>());
            q.color = r.get<SDL_Color>();
            q.blend = static_cast<SDL_BlendMode>(r.get<int32_t>());
            uint32_t t = r.get<uint32_t>();
            // -1 is the one negative index let through, for solid shapes. The upper bound matters
            // because RawTarget indexes pictures with this value without checking again.
            if (!r.ok || t > (1u << 20) || q.picture < -1 || q.picture >= static_cast<int>(pictures.size()))
                return false;
            q.triangles.resize(t);
            r.bytes(q.triangles.data(), t * sizeof(SDL_Vertex));
        }
    }
    // Catches a file that ends inside the last block read, which no check within the loops has
    // seen yet.
    return r.ok;
}

namespace {

// A quad drawn at its own size: one texel per pixel, upright, unflipped.
bool atOwnSize(const RawQuad& q) {
    // Sizes are compared after rounding: a 64-texel source drawn 63.6 pixels wide qualifies, one
    // drawn 63.4 wide rounds to 63 and goes through a cache instead.
    return q.picture >= 0 && q.triangles.empty() && q.flip == SDL_FLIP_NONE &&
           q.src.w == static_cast<int>(std::lround(q.dst.w)) && q.src.h == static_cast<int>(std::lround(q.dst.h));
}

SDL_Rect wholeRect(const SDL_FRect& r) {
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    return SDL_Rect{x0, y0, static_cast<int>(std::lround(r.x + r.w)) - x0, static_cast<int>(std::lround(r.y + r.h)) - y0};
}

// Adds the value's raw bytes to the key, so T should have no padding, whose contents could make
// equal values look different.
template <class T>
void append(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

// Turns every quad into a ready Op, so draw has no choices left beyond copy or fill. The scene is
// kept by pointer and read again by draw and bytesWritten, so it must outlive this target.
bool RawTarget::init(const RawScene& scene) {
    scene_ = &scene;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, scene.width, scene.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) return false;
    // The pictures as textures, one per picture and way of drawing it: SDL
    // reworks a texture's blitter (on the heap) when its blend mode or the
    // use of its colour or alpha modulation changes, so each texture keeps
    // one for good.
    std::map<std::tuple<int, int, bool, bool>, SDL_Texture*> variants;
    auto pictureTexture = [&](const RawQuad& q) -> SDL_Texture* {
        const bool tint = q.color.r != 255 || q.color.g != 255 || q.color.b != 255, fade = q.color.a != 255;
        // A new key starts as null, and the reference lets the creation below fill the map entry.
        // Only whether there is a tint or fade is part of the key: quads with alpha 200 and 100
        // share a texture, and draw sets the actual value before each copy.
        SDL_Texture*& t = variants[{q.picture, static_cast<int>(q.blend), tint, fade}];
        if (t) return t;
        const RawPicture& p = scene.pictures[static_cast<size_t>(q.picture)];
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, p.bgra.data(), p.w * 4);
        SDL_SetTextureScaleMode(t, p.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(t, q.blend);
        SDL_SetTextureColorMod(t, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(t, q.color.a);
        textures_.push_back(t);
        return t;
    };
    ops_.assign(scene.frames.size(), {});
    for (size_t f = 0; f < scene.frames.size(); ++f) {
        for (const RawQuad& q : scene.frames[f]) {
            Op op;
            op.blend = q.blend;
            if (q.picture < 0 && q.triangles.empty()) {
                op.dst = wholeRect(q.dst);
                op.color = q.color;
            } else if (atOwnSize(q)) {
                op.texture = pictureTexture(q);
                op.src = q.src;
                op.dst = wholeRect(q.dst);
                op.color = q.color;
            } else {
                // The op's colour stays white here because the tint is already in the cache;
                // setting it would apply the tint twice.
                op.texture = cacheFor(q, op.dst);
                op.src = SDL_Rect{0, 0, op.dst.w, op.dst.h};
            }
            // Must come before the texture check: cacheFor also returns null for an empty box, and
            // that quad should be skipped, not fail the whole init.
            if (op.dst.w <= 0 || op.dst.h <= 0) continue;
            if ((q.picture >= 0 || !q.triangles.empty()) && !op.texture) return false;
            ops_[f].push_back(op);
        }
    }
    // cacheFor leaves its last cache as the render target; this points drawing back at the
    // surface.
    SDL_SetRenderTarget(renderer_, nullptr);
    return true;
}

// Returns a texture owned by caches_ and sets box to where it belongs on the target. Null means
// either an empty box or a failed creation; init tells them apart by the box size.
SDL_Texture* RawTarget::cacheFor(const RawQuad& q, SDL_Rect& box) {
    // Where it lands, in whole pixels, and the drawing relative to that.
    std::vector<SDL_Vertex> local = q.triangles;
    if (!local.empty()) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const SDL_Vertex& v : local) {
            x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
            x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
        }
        // Rounds outward so that partly covered edge pixels fit. Vertices from x 10.3 to 20.6 give
        // box.x 10 and width 11.
        box = SDL_Rect{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
        box.w = static_cast<int>(std::ceil(x1)) - box.x;
        box.h = static_cast<int>(std::ceil(y1)) - box.y;
        // Keeps the fraction (10.3 becomes 0.3), so the shape rasterizes as it would in place. It
        // also lets the same shape moved by whole pixels find the same key.
        for (SDL_Vertex& v : local) {
            v.position.x -= static_cast<float>(box.x);
            v.position.y -= static_cast<float>(box.y);
        }
    } else {
        box = wholeRect(q.dst);
    }
    if (box.w <= 0 || box.h <= 0) return nullptr;
    // The position of the box is left out on purpose, so that equal drawings at different places
    // share one cache.
    std::string key;
    append(key, q.picture);
    append(key, q.src);
    append(key, q.flip);
    append(key, q.color);
    append(key, q.blend);
    append(key, box.w);
    append(key, box.h);
    for (const SDL_Vertex& v : local) append(key, v);
    auto known = cacheIndex_.find(key);
    if (known != cacheIndex_.end()) return caches_[known->second];

    SDL_Texture* cache =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, box.w, box.h);
    if (!cache) return nullptr;
    SDL_SetRenderTarget(renderer_, cache);
    // The cache starts fully transparent, since triangles need not cover the whole box.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_Texture* source = nullptr;
    if (q.picture >= 0) {
        const RawPicture& p = scene_->pictures[static_cast<size_t>(q.picture)];
        source = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
        if (!source) return nullptr;
        SDL_UpdateTexture(source, nullptr, p.bgra.data(), p.w * 4);
        SDL_SetTextureScaleMode(source, p.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        // Pixels go into the cache unblended, alpha included. The quad's blend mode is set on the
        // cache instead and applies once, when a frame copies it.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    }
    if (!local.empty()) {
        // The triangles' own colours carry the tint.
        SDL_RenderGeometry(renderer_, source, local.data(), static_cast<int>(local.size()), nullptr, 0);
    } else {
        // Reached only with a picture, as init handles solid rectangles itself, so source is not
        // null here.
        SDL_SetTextureColorMod(source, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(source, q.color.a);
        const SDL_Rect to{0, 0, box.w, box.h};
        SDL_RenderCopyEx(renderer_, source, &q.src, &to, 0, nullptr, q.flip);
    }
    // Carries out the queued drawing while the source texture still exists.
    SDL_RenderFlush(renderer_);
    if (source) SDL_DestroyTexture(source);
    SDL_SetTextureBlendMode(cache, q.blend);
    // The size before the push is the index the new cache gets.
    cacheIndex_[key] = caches_.size();
    caches_.push_back(cache);
    return cache;
}

// Goes from dependent to owner: textures belong to the renderer, and the renderer draws into the
// surface. The null checks cover an init that stopped early.
RawTarget::~RawTarget() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    for (SDL_Texture* t : caches_) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void RawTarget::draw(size_t frame) {
    const RawScene& s = *scene_;
    if (s.clear) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, s.clearColor.r, s.clearColor.g, s.clearColor.b, s.clearColor.a);
        SDL_RenderClear(renderer_);
    }
    // Frame numbers past the end wrap round, so a scene with one frame draws it every time.
    for (const Op& op : ops_[frame % ops_.size()]) {
        if (op.texture) {
            // Textures sharing a tint or fade variant may hold another quad's values, so they are
            // set before each copy. White and opaque variants were created with 255 and never
            // change, so the call is skipped.
            if (op.color.r != 255 || op.color.g != 255 || op.color.b != 255)
                SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
            if (op.color.a != 255) SDL_SetTextureAlphaMod(op.texture, op.color.a);
            SDL_RenderCopy(renderer_, op.texture, &op.src, &op.dst);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, op.blend);
            SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderFillRect(renderer_, &op.dst);
        }
    }
    // SDL may queue commands; flushing puts the pixels on the surface before returning, so a
    // caller's timing includes the work.
    SDL_RenderFlush(renderer_);
}

// Overlapping ops count each time. A fill 100 by 50 at x -20 adds 80 * 50 * 4 = 16000 bytes, and
// one wholly outside adds none.
uint64_t RawTarget::bytesWritten(size_t frame) const {
    const RawScene& s = *scene_;
    const SDL_Rect whole{0, 0, s.width, s.height};
    uint64_t bytes = s.clear ? static_cast<uint64_t>(s.width) * s.height * 4 : 0;
    for (const Op& op : ops_[frame % ops_.size()]) {
        SDL_Rect seen;
        if (SDL_IntersectRect(&op.dst, &whole, &seen)) bytes += static_cast<uint64_t>(seen.w) * seen.h * 4;
    }
    return bytes;
}

// Picks the nearest rank without interpolating, for q from 0 to 1. With four samples, 0.5 gives
// 1.5 + 0.5 = index 2, the upper of the middle two. An empty run gives 0.
double FrameTimes::percentile(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void printPerFrame(const FrameTimes& t, size_t cycle) {
    if (cycle == 0) return;
    for (size_t k = 0; k < cycle; ++k) {
        FrameTimes one;
        // With a cycle of 3 and seven samples, frame 0 takes samples 0, 3 and 6, and frame 1 takes
        // 1 and 4. A frame without samples prints 0.
        for (size_t i = k; i < t.ms.size(); i += cycle) one.ms.push_back(t.ms[i]);
        std::printf("frame %zu median_ms %.4f\n", k, one.percentile(0.5));
    }
}

double memcpyBytesPerMs(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    using Clock = std::chrono::steady_clock;
    std::vector<double> rates;
    for (int round = 0; round < 15; ++round) {
        const auto t0 = Clock::now();
        constexpr int kCopies = 8;
        for (int k = 0; k < kCopies; ++k) {
            // The direction alternates by round, so each buffer serves as source and as
            // destination.
            std::memcpy(round % 2 ? a.data() : b.data(), round % 2 ? b.data() : a.data(), bytes);
            // Keeps the copies from being folded away.
            asm volatile("" : : "r"(a.data()), "r"(b.data()) : "memory");
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // The first three rounds are warm-up and are dropped, leaving at most twelve rates. A
        // round the clock measured as zero is skipped to avoid dividing by it.
        if (round >= 3 && ms > 0) rates.push_back(static_cast<double>(bytes) * kCopies / ms);
    }
    std::sort(rates.begin(), rates.end());
    return rates.empty() ? 0 : rates[rates.size() / 2];
}

}  // namespace bench
