// A backend on SDL's software renderer that keeps what its target shows and
// draws again only the parts that changed since the last frame: every frame
// is submitted whole as usual, its drawing operations are compared with the
// last frame's (DamageList), and the clear and the batches are drawn once
// per changed rectangle, clipped to it. A frame drawn so is pixel for pixel
// the frame drawn whole. The whole target is drawn when there is no earlier
// frame on it, when its size or surface changed, when the director's display
// changed (Director::getDisplayChanges) and when the changes cover most of
// it. Subclasses own the target surface and show the drawn rectangles
// (a window's surface); createOffscreen makes one in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/damage_list.h"
#include "engine/render/sdl_renderer.h"

namespace eng {

class DamageRenderer : public SDLRenderer {
public:
    ~DamageRenderer() override;
    // A w x h target in memory, with an alpha channel (ARGB8888) or without
    // one as a window's surface has (RGB888); null when SDL cannot make it.
    static std::unique_ptr<DamageRenderer> createOffscreen(int w, int h, bool alpha = true);

    void endFrame() override;
    // Forgets what the target shows: the next frame draws all of it.
    void invalidate() { damage_.forget(); }
    // The rectangles the last frame drew and showed: none when nothing
    // changed, the whole target when it was drawn whole.
    const std::vector<PixelRect>& getLastDrawnRects() const { return damage_.rects(); }
    bool wasLastFrameWhole() const { return damage_.isWhole(); }
    // The surface drawn into (null when there is none).
    SDL_Surface* getSurface() { return directSurface(); }

protected:
    DamageRenderer();
    void clearTarget(const Color4B& c) override;
    void drawBatches(const std::vector<Vertex>& v, const std::vector<int>& idx, const std::vector<Batch>& batches,
                     const std::vector<PixelRect>& clips) override;
    void presentFrame() override;
    // Shows the drawn rectangles of the target (all of it when whole);
    // called only when something was drawn.
    virtual void showRects(const std::vector<PixelRect>& rects, bool whole) {
        (void)rects;
        (void)whole;
    }

private:
    // This frame's drawing operations into the damage list, and the box
    // each batch can touch.
    void collect(int w, int h);
    class TextureWatch : public Texture2D::Observer {
    public:
        explicit TextureWatch(DamageList& list) : list_(list) {}
        void textureDestroyed(const Texture2D* texture) override { list_.forgetTexture(texture); }

    private:
        DamageList& list_;
    };

    DamageList damage_;
    TextureWatch watch_{damage_};
    std::vector<PixelRect> batchBoxes_;
    std::vector<Batch> inRect_;        // the batches touching one rectangle
    std::vector<PixelRect> rectClips_;  // the frame's clips cut to one rectangle, then the rectangle
    uint64_t displayChanges_ = 0;
    int surfaceW_ = 0, surfaceH_ = 0;
    const void* surfacePixels_ = nullptr;
};

}  // namespace eng
