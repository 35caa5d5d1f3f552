// Texture loading (SDL2_image), the grey variant, lazy upload to SDL
// renderers, and the texture cache.
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/base/log.h"
#include "engine/core/node.h"
#include "engine/render/asset_path.h"

namespace eng {

namespace {
// Every live texture, so a renderer that goes away can be forgotten.
std::unordered_set<Texture2D*>& liveTextures() {
    static auto* set = new std::unordered_set<Texture2D*>();
    return *set;
}
}  // namespace

Texture2D::Texture2D() { liveTextures().insert(this); }

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    releaseBackend();
    if (surface_) SDL_FreeSurface(surface_);
}

void Texture2D::releaseBackend() {
    if (backend_) SDL_DestroyTexture(backend_);
    backend_ = nullptr;
    backendOwner_ = nullptr;
    backendVersion_ = 0;
}

void Texture2D::forgetRenderer(SDL_Renderer* renderer) {
    // The renderer destroys its textures itself; only forget the handles.
    for (Texture2D* t : liveTextures()) {
        if (t->backendOwner_ == renderer) {
            t->backend_ = nullptr;
            t->backendOwner_ = nullptr;
            t->backendVersion_ = 0;
        }
    }
}

bool Texture2D::adopt(SDL_Surface* s) {
    if (!s) return false;
    SDL_Surface* conv = s;
    if (s->format->format != SDL_PIXELFORMAT_BGRA32) {
        conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
        SDL_FreeSurface(s);
        if (!conv) return false;
    }
    if (conv->w <= 0 || conv->h <= 0) {
        SDL_FreeSurface(conv);
        return false;
    }
    SDL_SetSurfaceBlendMode(conv, SDL_BLENDMODE_BLEND);
    surface_ = conv;
    width_ = conv->w;
    height_ = conv->h;
    return true;
}

RefPtr<Texture2D> Texture2D::createWithSurface(SDL_Surface* surface) {
    RefPtr<Texture2D> t = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!t->adopt(surface)) return nullptr;
    return t;
}

RefPtr<Texture2D> Texture2D::createWithBGRA(const uint8_t* data, size_t len, int w, int h) {
    if (!data || w <= 0 || h <= 0) return nullptr;
    // Refuse sizes whose byte count does not fit, before multiplying.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > (1ull << 28)) return nullptr;
    size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (len < need) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_BGRA32);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    data + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
    return createWithSurface(s);
}

RefPtr<Texture2D> Texture2D::createWithImageFile(const std::string& fullPath) {
    if (fullPath.empty()) return nullptr;
    SDL_Surface* s = IMG_Load(fullPath.c_str());
    if (!s) {
        logPrint(LogPriority::Warn, "render", "cannot decode image %s: %s", fullPath.c_str(), IMG_GetError());
        return nullptr;
    }
    RefPtr<Texture2D> t = createWithSurface(s);
    if (t) t->path_ = fullPath;
    return t;
}

Texture2D* Texture2D::getGreyscaleVariant() {
    if (grey_) return grey_.get();
    if (!surface_) return this;
    SDL_Surface* g = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_BGRA32);
    if (!g) return this;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
        uint8_t* dst = static_cast<uint8_t*>(g->pixels) + static_cast<size_t>(y) * g->pitch;
        for (int x = 0; x < width_; ++x) {
            const uint8_t* p = src + x * 4;  // b, g, r, a
            uint8_t l = static_cast<uint8_t>((p[2] * 77 + p[1] * 150 + p[0] * 29) >> 8);
            dst[x * 4 + 0] = l;
            dst[x * 4 + 1] = l;
            dst[x * 4 + 2] = l;
            dst[x * 4 + 3] = p[3];
        }
    }
    grey_ = createWithSurface(g);
    if (!grey_) return this;
    grey_->linear_ = linear_;
    return grey_.get();
}

void Texture2D::markContentChanged() {
    ++version_;
    grey_.reset();
    detail::markDrawDirty();
}

Color4B Texture2D::getPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B::TRANSPARENT;
    const uint8_t* p = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch + x * 4;
    return Color4B(p[2], p[1], p[0], p[3]);
}

SDL_Texture* Texture2D::getSDLTexture(SDL_Renderer* renderer) {
    if (!renderer || !surface_) return nullptr;
    if (backend_ && backendOwner_ == renderer && backendVersion_ == version_) return backend_;
    if (backend_ && backendOwner_ == renderer) {
        // Same renderer, changed pixels: refresh in place.
        int w = 0, h = 0;
        SDL_QueryTexture(backend_, nullptr, nullptr, &w, &h);
        if (w == width_ && h == height_ && SDL_UpdateTexture(backend_, nullptr, surface_->pixels, surface_->pitch) == 0) {
            SDL_SetTextureScaleMode(backend_, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            backendVersion_ = version_;
            return backend_;
        }
    }
    releaseBackend();
    backend_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!backend_) return nullptr;
    SDL_UpdateTexture(backend_, nullptr, surface_->pixels, surface_->pitch);
    SDL_SetTextureScaleMode(backend_, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    backendOwner_ = renderer;
    backendVersion_ = version_;
    return backend_;
}

// ---- cache ----

TextureCache* TextureCache::getInstance() {
    static auto* cache = new TextureCache();
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    // Keyed by full path: the same name may mean another file after the
    // search paths change.
    std::string full = render_detail::fullPathFor(file);
    if (full.empty()) {
        logPrint(LogPriority::Warn, "render", "image not found: %s", file.c_str());
        return nullptr;
    }
    auto fit = textures_.find(full);
    if (fit != textures_.end()) return fit->second.get();
    RefPtr<Texture2D> t = Texture2D::createWithImageFile(full);
    if (!t) return nullptr;
    textures_[full] = t;
    return t.get();
}

void TextureCache::preloadImages(const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    for (const std::string& file : files) {
        std::string full = file.empty() ? std::string() : render_detail::fullPathFor(file);
        if (full.empty() || textures_.count(full)) continue;
        if (std::find(paths.begin(), paths.end(), full) == paths.end()) paths.push_back(full);
    }
    if (paths.empty()) return;
    // The loaders are set up once here, not raced for by the workers.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    std::vector<SDL_Surface*> surfaces(paths.size(), nullptr);
    // SDL's own threads: a decoder that fails sets SDL's error text, which
    // SDL keeps per thread and frees only when one of its threads ends.
    struct Job {
        const std::string* path;
        SDL_Surface** out;
    };
    std::vector<Job> jobs;
    for (size_t i = 0; i < paths.size(); ++i) jobs.push_back({&paths[i], &surfaces[i]});
    auto decode = [](void* data) -> int {
        auto* job = static_cast<Job*>(data);
        SDL_Surface* s = IMG_Load(job->path->c_str());
        if (s && s->format->format != SDL_PIXELFORMAT_BGRA32) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
            SDL_FreeSurface(s);
            s = conv;
        }
        *job->out = s;
        return 0;
    };
    std::vector<SDL_Thread*> workers;
    for (Job& job : jobs) {
        SDL_Thread* t = SDL_CreateThread(decode, "picture", &job);
        if (t)
            workers.push_back(t);
        else
            decode(&job);
    }
    for (SDL_Thread* t : workers) SDL_WaitThread(t, nullptr);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!surfaces[i]) continue;
        RefPtr<Texture2D> t = Texture2D::createWithSurface(surfaces[i]);
        if (!t) continue;
        t->path_ = paths[i];
        textures_[paths[i]] = t;
    }
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!key.empty() && texture) textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    std::string full = render_detail::fullPathFor(file);
    it = textures_.find(full);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    Texture2D* t = getTextureForKey(file);
    removeTexture(t);
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace eng
