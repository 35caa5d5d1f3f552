// The raw frame description, its file form and its plain SDL drawing.
#include "raw_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bench {

namespace {

// Eight characters without a terminator, so it is written and compared by size, not as a string.
const char kMagic[8] = {'T', 'V', 'R', 'A', 'W', 'F', 'R', '1'};

// Writes to a file it does not own. After the first short write ok stays false and later calls do
// nothing, so save tests it once at the end.
struct Writer {
    std::FILE* f;
    bool ok = true;
    void bytes(const void* p, size_t n) { ok = ok && std::fwrite(p, 1, n, f) == n; }
    template <class T>
    void put(const T& v) {
        // Values go out as they lie in memory, so a file suits only builds with the same type
        // layout and byte order.
        bytes(&v, sizeof v);
    }
};

// The counterpart of Writer: once a read has failed, each later get returns a zeroed value.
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

// The order and width of the fields here are the file format; load must read them in exactly the
// same sequence.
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
        // The pixel byte count is not stored. load works it out as w * h * 4, so a 2 by 3 picture
        // must hold exactly 24 bytes.
        w.bytes(p.bgra.data(), p.bgra.size());
    }
    w.put(static_cast<uint32_t>(quads.size()));
    for (const RawQuad& q : quads) {
        w.put(q.picture);
        w.put(q.src);
        w.put(q.dst);
        w.put(static_cast<int32_t>(q.flip));
        w.put(q.color);
        w.put(static_cast<int32_t>(q.blend));
        w.put(static_cast<uint32_t>(q.triangles.size()));
        w.bytes(q.triangles.data(), q.triangles.size() * sizeof(SDL_Vertex));
    }
    return w.ok;
}

// Fills the members as it reads, so after a false return the scene may be partly overwritten.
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
    // Each count is checked before it sizes a vector, so a damaged file cannot ask for a huge
    // allocation here.
    if (!r.ok || n > 4096) return false;
    pictures.assign(n, RawPicture());
    for (RawPicture& p : pictures) {
        p.w = r.get<int>();
        p.h = r.get<int>();
        p.linear = r.get<uint8_t>() != 0;
        if (!r.ok || p.w <= 0 || p.h <= 0 || p.w > 16384 || p.h > 16384) return false;
        // The cast makes the product a size_t; at the largest accepted size, 16384 by 16384, it
        // comes to 1 GiB.
        p.bgra.resize(static_cast<size_t>(p.w) * p.h * 4);
        r.bytes(p.bgra.data(), p.bgra.size());
    }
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
        // A picture of -1 means none. With three pictures, -1 to 2 pass, which lets draw index its
        // textures without another check.
        if (!r.ok || t > (1u << 20) || q.picture < -1 || q.picture >= static_cast<int>(pictures.size()))
            return false;
        q.triangles.resize(t);
        r.bytes(q.triangles.data(), t * sizeof(SDL_Vertex));
    }
    return r.ok;
}

// Keeps a pointer to the scene, which must outlive this target because draw reads its quads each
// time. On failure, whatever was already created is left for the destructor.
bool RawTarget::init(const RawScene& scene) {
    scene_ = &scene;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, scene.width, scene.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) return false;
    for (const RawPicture& p : scene.pictures) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
        if (!t) return false;
        SDL_UpdateTexture(t, nullptr, p.bgra.data(), p.w * 4);
        SDL_SetTextureScaleMode(t, p.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        // Pushed in picture order, so a quad's picture number is also its texture index.
        textures_.push_back(t);
    }
    return true;
}

// Textures go before the renderer they belong to, and the renderer before the surface it draws
// into. The null tests cover an init that stopped early.
RawTarget::~RawTarget() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void RawTarget::draw() {
    const RawScene& s = *scene_;
    if (s.clear) {
        SDL_SetRenderDrawColor(renderer_, s.clearColor.r, s.clearColor.g, s.clearColor.b, s.clearColor.a);
        SDL_RenderClear(renderer_);
    }
    for (const RawQuad& q : s.quads) {
        SDL_Texture* t = q.picture >= 0 ? textures_[static_cast<size_t>(q.picture)] : nullptr;
        // Blend and colour settings stick to the texture, so they are set again for each quad that
        // uses it.
        if (t) {
            SDL_SetTextureBlendMode(t, q.blend);
            SDL_SetTextureColorMod(t, q.color.r, q.color.g, q.color.b);
            SDL_SetTextureAlphaMod(t, q.color.a);
        }
        // Triangles take precedence over src and dst. They are unindexed, three vertices each, and
        // carry their own colours; without a texture the blend mode comes from the renderer.
        if (!q.triangles.empty()) {
            if (!t) SDL_SetRenderDrawBlendMode(renderer_, q.blend);
            SDL_RenderGeometry(renderer_, t, q.triangles.data(), static_cast<int>(q.triangles.size()),
                               nullptr, 0);
        } else if (t) {
            if (q.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, t, &q.src, &q.dst);
            else
                SDL_RenderCopyExF(renderer_, t, &q.src, &q.dst, 0, nullptr, q.flip);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, q.blend);
            SDL_SetRenderDrawColor(renderer_, q.color.r, q.color.g, q.color.b, q.color.a);
            SDL_RenderFillRectF(renderer_, &q.dst);
        }
    }
    // SDL may queue draw commands; flushing makes their work happen within this call, and so
    // within any timing around it.
    SDL_RenderFlush(renderer_);
}

// Takes q from 0 to 1 and picks the nearest rank from a sorted copy, leaving ms in frame order.
// With five frames, 0.5 gives 2.5, cut to index 2, the middle one. No frames gives 0.
double FrameTimes::percentile(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace bench
