// Textures and the texture cache. A texture keeps its pixels in memory (so
// sizes and pixels are known headless): its own buffer, or a picture file's
// decoded copy mapped from the disk (picture_copy.h), read only. Drawing
// backends keep their own copies, keyed by the texture, and hear when a
// texture goes away. Whether a picture is opaque (no alpha below 255) is
// known from its pixels, so opaque pictures can be drawn without blending.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {

class Texture2D : public Ref {
public:
    // Backends that hold copies of textures (uploaded pictures) implement
    // this to drop a copy when its texture is destroyed.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void textureDestroyed(const Texture2D* texture) = 0;
    };
    static void addObserver(Observer* observer);
    static void removeObserver(Observer* observer);

    Texture2D();
    ~Texture2D() override;

    // Raw pixels, 4 bytes each in the order blue, green, red, alpha, rows
    // top first. Null for a zero size or a buffer shorter than w * h * 4.
    static RefPtr<Texture2D> createWithBGRA(const uint8_t* data, size_t len, int w, int h);
    // The same, taking over a buffer of exactly w * h * 4 bytes.
    static RefPtr<Texture2D> createWithBGRA(std::vector<uint8_t>&& pixels, int w, int h);
    // The same, reading w * h * 4 bytes at pixels for as long as the texture
    // keeps mapping (a mapped file).
    static RefPtr<Texture2D> createWithMappedBGRA(std::shared_ptr<const void> mapping, const uint8_t* pixels, int w,
                                                  int h);
    // PNG or JPEG (or anything SDL2_image reads) at a full path, or its
    // decoded copy beside it when there is a good one; null on failure.
    static RefPtr<Texture2D> createWithImageFile(const std::string& fullPath);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::string& getPath() const { return path_; }

    // The same picture in grey (luma), made on first use and kept.
    Texture2D* getGreyscaleVariant();
    // Smooth (linear) or pixel (nearest) sampling when scaled.
    void setAntiAliasTexParameters() { linear_ = true; }
    void setAliasTexParameters() { linear_ = false; }
    bool isAntiAliased() const { return linear_; }

    // Pixels in memory, 32-bit BGRA, rows of getPitch() bytes, top first.
    // Callers that change them through getMutablePixels call
    // markContentChanged so backends upload them again.
    const uint8_t* getPixels() const { return data_; }
    // Mapped pixels are copied into a buffer of the texture's own first.
    uint8_t* getMutablePixels();
    size_t getPitch() const { return static_cast<size_t>(width_) * 4; }
    void markContentChanged();
    // Counts content changes; a backend copy made at another version is stale.
    uint32_t getVersion() const { return version_; }
    // No pixel with alpha below 255 (worked out once per content version).
    bool isOpaque() const;
    // Colour of one pixel (x right, y down); transparent outside.
    Color4B getPixel(int x, int y) const;

private:
    bool adopt(std::vector<uint8_t>&& pixels, int w, int h);
    size_t byteCount() const { return static_cast<size_t>(width_) * height_ * 4; }

    std::vector<uint8_t> pixels_;
    // Keeps mapped pixels readable; data_ points at them or into pixels_.
    std::shared_ptr<const void> mapping_;
    const uint8_t* data_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string path_;
    RefPtr<Texture2D> grey_;
    uint32_t version_ = 1;
    bool linear_ = true;
    mutable uint32_t opaqueVersion_ = 0;  // version_ the flag below was worked out for
    mutable bool opaque_ = false;

    friend class TextureCache;
};

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    static TextureCache* getInstance();
    // The texture of an image file found through the search paths, loaded
    // once; null (and a log line) when missing or undecodable.
    Texture2D* addImage(const std::string& file);
    // Loads the image files not cached yet, decoding them side by side on
    // worker threads (the textures are made on the calling thread). Missing
    // or undecodable files are skipped; addImage then logs them.
    void preloadImages(const std::vector<std::string>& files);
    // The same, returning at once: the pictures load while the caller goes
    // on, and become textures (on the frame thread) when the cache is next
    // used, or at finishLoading.
    void preloadImagesInBackground(const std::vector<std::string>& files);
    // Waits for the pictures loading in the background and keeps them.
    void finishLoading();
    // Registers a texture under a key (e.g. a generated picture).
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& file) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

private:
    struct Loading;
    void startLoading(const std::vector<std::string>& files);

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    std::unique_ptr<Loading> loading_;
};

}  // namespace eng
