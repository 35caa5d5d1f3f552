// Textures and the texture cache. A texture keeps its pixels in memory (so
// sizes and pixels are known headless) and uploads them lazily to whichever
// SDL renderer draws it; a changed picture is uploaded again on next use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <unordered_map>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;

    // Raw pixels, 4 bytes each in the order blue, green, red, alpha, rows
    // top first. Null for a zero size or a buffer shorter than w * h * 4.
    static RefPtr<Texture2D> createWithBGRA(const uint8_t* data, size_t len, int w, int h);
    // PNG or JPEG (or anything SDL2_image reads) at a full path; null on failure.
    static RefPtr<Texture2D> createWithImageFile(const std::string& fullPath);
    // Takes ownership of the surface (converted to 32-bit BGRA); null on failure.
    static RefPtr<Texture2D> createWithSurface(SDL_Surface* surface);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::string& getPath() const { return path_; }

    // The same picture in grey (luma), made on first use and kept.
    Texture2D* getGreyscaleVariant();
    // Smooth (linear) or pixel (nearest) sampling when scaled.
    void setAntiAliasTexParameters() { linear_ = true; ++version_; }
    void setAliasTexParameters() { linear_ = false; ++version_; }

    // Pixels in memory, 32-bit BGRA; callers that change them call
    // markContentChanged so backends upload them again.
    SDL_Surface* getSurface() const { return surface_; }
    void markContentChanged();
    // Colour of one pixel (x right, y down); transparent outside.
    Color4B getPixel(int x, int y) const;

    // The backend texture for an SDL renderer, created or refreshed as needed.
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer);
    // Drops every backend texture made for a renderer that goes away.
    static void forgetRenderer(SDL_Renderer* renderer);

private:
    bool adopt(SDL_Surface* s);
    void releaseBackend();

    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string path_;
    RefPtr<Texture2D> grey_;
    uint32_t version_ = 1;
    bool linear_ = true;
    SDL_Renderer* backendOwner_ = nullptr;
    SDL_Texture* backend_ = nullptr;
    uint32_t backendVersion_ = 0;

    friend class TextureCache;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    // The texture of an image file found through the search paths, loaded
    // once; null (and a log line) when missing or undecodable.
    Texture2D* addImage(const std::string& file);
    // Loads the image files not cached yet, decoding them side by side on
    // worker threads (the textures are made on the calling thread). Missing
    // or undecodable files are skipped; addImage then logs them.
    void preloadImages(const std::vector<std::string>& files);
    // Registers a texture under a key (e.g. a generated picture).
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& file) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

private:
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace eng
