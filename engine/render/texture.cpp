// Texture loading (SDL2_image), the grey variant, the opacity flag, the
// observers that backends register, and the texture cache.
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/core/node.h"
#include "engine/render/asset_path.h"
#include "engine/render/picture_copy.h"

namespace eng {

namespace {
// Makes BGRA textures from picture files or memory and caches them by key, for loaded files the
// full path. A texture's data_ points either into its own pixels_ or into memory kept alive by
// mapping_. Background jobs only decode pixels; finishLoading waits for them, builds the textures
// and puts them in the cache. The cache's lookups, additions and removals call it first, so they
// see every started picture. Observers are told when a texture is destroyed.
std::vector<Texture2D::Observer*>& observers() {
    // The list is never deleted, so a texture destroyed while the program exits can still walk it.
    static auto* list = new std::vector<Texture2D::Observer*>();
    return *list;
}

// A picture file's pixels: its decoded copy mapped when there is a good
// one, else the file decoded.
struct PictureLoad {
    // Filled only when no decoded copy could be mapped; texture() picks the source by whether
    // mapped.pixels is set.
    std::vector<uint8_t> pixels;
    render_detail::MappedPicture mapped;
    int w = 0, h = 0;
    void load(const std::string& path) {
        if (render_detail::mapPictureCopy(path, mapped)) {
            w = mapped.w;
            h = mapped.h;
            return;
        }
        pixels = render_detail::decodePictureFile(path, w, h);
    }
    // Moves the pixels or the mapping out, so it can be called only once per load. A load that
    // left the size at 0 gives null.
    RefPtr<Texture2D> texture() {
        if (mapped.pixels) return Texture2D::createWithMappedBGRA(std::move(mapped.mapping), mapped.pixels, w, h);
        return Texture2D::createWithBGRA(std::move(pixels), w, h);
    }
};
}  // namespace

// Null and repeated observers are ignored, so each one hears of a destroyed texture once.
void Texture2D::addObserver(Observer* observer) {
    if (observer && std::find(observers().begin(), observers().end(), observer) == observers().end())
        observers().push_back(observer);
}

void Texture2D::removeObserver(Observer* observer) {
    auto& list = observers();
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    // Runs before the members are released, so the texture's fields are still readable in the
    // callback. A callback must not add or remove observers, as that would change the list during
    // this loop.
    for (Observer* o : observers()) o->textureDestroyed(this);
}

bool Texture2D::adopt(std::vector<uint8_t>&& pixels, int w, int h) {
    // The buffer must match exactly, 24 bytes for 2 x 3; on refusal neither the texture nor the
    // caller's vector has changed.
    if (w <= 0 || h <= 0 || pixels.size() != static_cast<size_t>(w) * h * 4) return false;
    pixels_ = std::move(pixels);
    mapping_.reset();
    data_ = pixels_.data();
    width_ = w;
    height_ = h;
    return true;
}

// Nothing is copied: the texture holds the mapping for as long as it reads from it. No length is
// passed, so the caller must make sure that w * h * 4 bytes are there. The limit is 2^28 pixels,
// which 16384 x 16384 just meets.
RefPtr<Texture2D> Texture2D::createWithMappedBGRA(std::shared_ptr<const void> mapping, const uint8_t* pixels, int w,
                                                  int h) {
    if (!mapping || !pixels || w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > (1ull << 28))
        return nullptr;
    RefPtr<Texture2D> t = RefPtr<Texture2D>::adopt(new Texture2D());
    t->mapping_ = std::move(mapping);
    t->data_ = pixels;
    t->width_ = w;
    t->height_ = h;
    return t;
}

// Mapped pixels are read-only here, so the first call copies them into pixels_. The copy must come
// before the mapping is released, because data_ points into it. After writing, call
// markContentChanged, or the grey variant and the opacity flag still describe the old pixels.
uint8_t* Texture2D::getMutablePixels() {
    if (mapping_) {
        pixels_.assign(data_, data_ + byteCount());
        mapping_.reset();
        data_ = pixels_.data();
    }
    return pixels_.data();
}

RefPtr<Texture2D> Texture2D::createWithBGRA(std::vector<uint8_t>&& pixels, int w, int h) {
    if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > (1ull << 28)) return nullptr;
    RefPtr<Texture2D> t = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!t->adopt(std::move(pixels), w, h)) return nullptr;
    return t;
}

RefPtr<Texture2D> Texture2D::createWithBGRA(const uint8_t* data, size_t len, int w, int h) {
    if (!data || w <= 0 || h <= 0) return nullptr;
    // Refuse sizes whose byte count does not fit, before multiplying.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > (1ull << 28)) return nullptr;
    size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // Bytes beyond the needed ones are allowed and ignored.
    if (len < need) return nullptr;
    return createWithBGRA(std::vector<uint8_t>(data, data + need), w, h);
}

RefPtr<Texture2D> Texture2D::createWithImageFile(const std::string& fullPath) {
    if (fullPath.empty()) return nullptr;
    PictureLoad load;
    load.load(fullPath);
    if (load.w == 0) {
        logPrint(LogPriority::Warn, "render", "cannot decode image %s: %s", fullPath.c_str(), IMG_GetError());
        return nullptr;
    }
    RefPtr<Texture2D> t = load.texture();
    if (t) t->path_ = fullPath;
    return t;
}

// Built on first use and kept until markContentChanged. Without pixels, or if the variant cannot
// be made, the texture itself is returned, so the result is never null.
Texture2D* Texture2D::getGreyscaleVariant() {
    if (grey_) return grey_.get();
    if (!data_) return this;
    std::vector<uint8_t> g(byteCount());
    for (size_t i = 0; i < g.size(); i += 4) {
        const uint8_t* p = data_ + i;  // b, g, r, a
        // The weights add up to 256, so the shift by 8 keeps the result within a byte: white stays
        // 255 and pure red becomes 76.
        uint8_t l = static_cast<uint8_t>((p[2] * 77 + p[1] * 150 + p[0] * 29) >> 8);
        g[i + 0] = l;
        g[i + 1] = l;
        g[i + 2] = l;
        g[i + 3] = p[3];
    }
    grey_ = createWithBGRA(std::move(g), width_, height_);
    if (!grey_) return this;
    grey_->linear_ = linear_;
    return grey_.get();
}

void Texture2D::markContentChanged() {
    // The new version makes isOpaque scan again on its next call.
    ++version_;
    grey_.reset();
    detail::markDrawDirty();
}

bool Texture2D::isOpaque() const {
    // The scan runs once per content version; later calls return the stored answer.
    if (opaqueVersion_ != version_) {
        opaqueVersion_ = version_;
        opaque_ = data_ != nullptr;
        // Starts at the first alpha byte and stops at the first one below 255. A texture without
        // pixels counts as not opaque.
        for (size_t i = 3, n = byteCount(); opaque_ && i < n; i += 4) opaque_ = data_[i] == 255;
    }
    return opaque_;
}

Color4B Texture2D::getPixel(int x, int y) const {
    if (!data_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B::TRANSPARENT;
    const uint8_t* p = data_ + static_cast<size_t>(y) * getPitch() + static_cast<size_t>(x) * 4;
    return Color4B(p[2], p[1], p[0], p[3]);
}

// ---- cache ----

TextureCache* TextureCache::getInstance() {
    static auto* cache = new TextureCache();
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    // Done before the lookup, so a picture still being decoded is taken from its job rather than
    // decoded a second time.
    finishLoading();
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
    // Failures are not remembered; the next request tries the file again.
    if (!t) return nullptr;
    textures_[full] = t;
    return t.get();
}

// Pictures loading on SDL's own threads (a decoder that fails sets SDL's
// error text, which SDL keeps per thread and frees only when one of its
// threads ends), one thread a picture.
struct TextureCache::Loading {
    struct Job {
        std::string path;
        PictureLoad out;
        SDL_Thread* thread = nullptr;
    };
    // Each job has its own allocation because its thread holds a pointer to it, which must stay
    // valid while this vector grows.
    std::vector<std::unique_ptr<Job>> jobs;
};

// Skips names that are empty, not found, already cached, repeated in the list or already being
// loaded. It does not wait, so a second call adds its jobs to the batch that is still running.
void TextureCache::startLoading(const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    for (const std::string& file : files) {
        std::string full = file.empty() ? std::string() : render_detail::fullPathFor(file);
        if (full.empty() || textures_.count(full)) continue;
        if (std::find(paths.begin(), paths.end(), full) != paths.end()) continue;
        bool loading = false;
        if (loading_)
            for (const auto& job : loading_->jobs) loading = loading || job->path == full;
        if (!loading) paths.push_back(full);
    }
    if (paths.empty()) return;
    // The loaders are set up once here, not raced for by the workers.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (!loading_) loading_ = std::make_unique<Loading>();
    auto load = [](void* data) -> int {
        auto* job = static_cast<Loading::Job*>(data);
        job->out.load(job->path);
        return 0;
    };
    for (std::string& path : paths) {
        auto job = std::make_unique<Loading::Job>();
        job->path = std::move(path);
        job->thread = SDL_CreateThread(load, "picture", job.get());
        // If no thread can be started, the picture is decoded right here; the job then has nothing
        // to wait for in finishLoading.
        if (!job->thread) load(job.get());
        loading_->jobs.push_back(std::move(job));
    }
}

void TextureCache::finishLoading() {
    if (!loading_) return;
    // Taking the batch out first leaves loading_ empty, so a nested call returns at once.
    std::unique_ptr<Loading> done = std::move(loading_);
    for (auto& job : done->jobs) {
        // The worker writes job->out, so it may be read only after this wait.
        if (job->thread) SDL_WaitThread(job->thread, nullptr);
        RefPtr<Texture2D> t = job->out.texture();
        // A picture that failed is passed over without a log line; a later addImage tries it again
        // and logs the failure.
        if (!t) continue;
        t->path_ = job->path;
        textures_[job->path] = t;
    }
}

TextureCache::TextureCache() = default;
// Waits for the threads, which would otherwise write into jobs already freed.
TextureCache::~TextureCache() { finishLoading(); }

void TextureCache::preloadImages(const std::vector<std::string>& files) {
    startLoading(files);
    finishLoading();
}

void TextureCache::preloadImagesInBackground(const std::vector<std::string>& files) { startLoading(files); }

// The key is used as given, not resolved to a path, and replaces an earlier texture under it. A
// null texture or an empty key is ignored.
void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    finishLoading();
    if (!key.empty() && texture) textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    // Even a const lookup has to bring in finished pictures first, hence the cast.
    const_cast<TextureCache*>(this)->finishLoading();
    auto it = textures_.find(file);
    // The exact key comes first, for textures added under a free name; the resolved path is tried
    // after that.
    if (it != textures_.end()) return it->second.get();
    std::string full = render_detail::fullPathFor(file);
    it = textures_.find(full);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    finishLoading();
    if (!texture) return;
    // Goes through the whole map because one texture may be stored under several keys. Only
    // pointers are compared, so it does not matter if an erase destroys the texture.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

// Removes the texture under all its keys, not just this one; an unknown name gives null, which
// removeTexture ignores.
void TextureCache::removeTextureForKey(const std::string& file) {
    Texture2D* t = getTextureForKey(file);
    removeTexture(t);
}

void TextureCache::removeAllTextures() {
    // Without this, pictures still loading would enter the cache again after it was cleared.
    finishLoading();
    textures_.clear();
}

}  // namespace eng
