// The drawing seam between the node tree and a backend. Nodes submit
// textured, coloured triangles in world (design) space during visit; the
// renderer maps them to target pixels, merges neighbours that share texture,
// blending and clip into batches, and hands the batches to its backend at the
// end of the frame. The base class has no backend at all (the null renderer
// of logic tests): it still batches and counts, then drops the frame.
// Nodes skip themselves when fully transparent, empty, or outside the view
// or the current clip. Vertex, index and batch buffers are kept from frame to
// frame, so steady frames make no heap allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/scaled_blit.h"
#include "engine/render/triangle_blit.h"

namespace eng {

class Texture2D;

// Blending as a pair of GL factor numbers (the particle files store these).
struct BlendFunc {
    static constexpr uint32_t ZERO = 0, ONE = 1, SRC_ALPHA = 0x302, ONE_MINUS_SRC_ALPHA = 0x303, DST_ALPHA = 0x304,
                              ONE_MINUS_DST_ALPHA = 0x305, DST_COLOR = 0x306, ONE_MINUS_SRC_COLOR = 0x301;
    uint32_t src = SRC_ALPHA, dst = ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA (our textures)
    static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
    static const BlendFunc DISABLE;                  // ONE, ZERO
};

// One vertex as the backend consumes it: position (pixels once submitted),
// colour, normalised texture coordinate. Same layout as SDL_Vertex.
struct Vertex {
    float x = 0, y = 0;
    Color4B color;
    float u = 0, v = 0;
};

// Integer pixel rectangle, y down (the backend's clip rectangles).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Renderer {
public:
    Renderer();
    virtual ~Renderer();

    // Starts a frame: forgets what was submitted and takes the view from the
    // director unless one was set.
    virtual void beginFrame();
    // Clears the target (unless the first thing drawn is opaque and covers
    // all of it) and hands everything submitted since beginFrame to the
    // backend.
    virtual void endFrame();
    // A solid rectangle in world space (used by the scene fade).
    virtual void drawSolidRect(const Rect& worldRect, const Color4B& color);

    // ---- target and view ----
    // Size of the target in pixels (the null renderer uses the design size).
    virtual Size getTargetPixelSize() const;
    // World rectangle (design points) shown on the whole target. Without one
    // the director's visible rectangle is used.
    void setWorldView(const Rect& world);
    void clearWorldView() { hasFixedView_ = false; }
    const Rect& getWorldView() const { return view_; }
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    // Whether beginFrame clears the target (render targets that draw on
    // top of what they hold turn it off).
    void setClearOnBegin(bool on) { clearOnBegin_ = on; }
    const Color4B& getClearColor() const { return clearColor_; }
    // Whether the corners of quads upright on the target are rounded to
    // whole pixels. Backends that draw such quads as integer rectangle copies
    // (SDL's software renderer) turn it on: rounding each corner on its own
    // gives neighbours that share an edge the same pixel boundary, where the
    // copy's own truncation of position and size leaves one-pixel gaps
    // between them at fractional scales.
    void setSnapUprightQuads(bool on) { snapUprightQuads_ = on; }
    bool getSnapUprightQuads() const { return snapUprightQuads_; }
    // Whether upright textured quads drawn at another size than their
    // texels, flipped, turned, tinted or faded are handed to the backend as
    // placed pictures (DirectQuad) instead of triangles, and everything else
    // that is not an upright rectangle (turned quads, shapes, fans) as
    // batches of their own to be drawn by drawTriangleList. Backends that
    // can draw them straight into their target turn it on, together with
    // the corner snapping.
    void setScaledBlits(bool on) { scaledBlits_ = on; }
    bool getScaledBlits() const { return scaledBlits_; }

    // ---- submission (during visit) ----
    // True when a world-space box cannot show on the target (outside the
    // view or the current clip): the caller skips it.
    bool isCulled(const Rect& worldBox);
    // A textured (or, with a null texture, solid) quad. Corners in world
    // space in the order bottom-left, bottom-right, top-left, top-right; uv
    // normalised. Greyscale draws the texture's grey variant. Opaque
    // textures and solid colours at full opacity are drawn without blending
    // when the blend function is one of the two alpha blends.
    void drawQuad(Texture2D* texture, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color,
                  const BlendFunc& blend, bool greyscale = false);
    // Triangles in world space; indices refer to verts.
    void drawTriangles(Texture2D* texture, const Vertex* verts, size_t count, const uint16_t* indices,
                       size_t indexCount, const BlendFunc& blend, bool greyscale = false);

    // Readies what the backend keeps of the texture (its own copy), which
    // it would otherwise make on the texture's first draw.
    virtual void prepareTexture(Texture2D*) {}

    // Scissor clipping in world space; nested clips intersect.
    void pushClip(const Rect& worldRect);
    void popClip();
    bool isClipping() const { return !clipStack_.empty(); }

    // ---- statistics of the last finished frame ----
    struct Stats {
        uint32_t batches = 0;
        uint32_t triangles = 0;
        uint32_t quads = 0;
        uint32_t culled = 0;
        bool cleared = false;  // the target was cleared before drawing
    };
    const Stats& getLastFrameStats() const { return lastStats_; }
    // Called by nodes that skip themselves (fully transparent, off-screen).
    void noteCulled() { ++stats_.culled; }

protected:
    struct Batch {
        Texture2D* texture = nullptr;
        BlendFunc blend;
        int clip = -1;  // index into clipRects_, -1 for none
        uint32_t firstVertex = 0, vertexCount = 0;
        uint32_t firstIndex = 0, indexCount = 0;  // indices relative to firstVertex
        int direct = -1;  // index into directQuads_: placed pictures, no triangles
        uint32_t directCount = 1;  // how many, from direct on (several only for plain copies)
        // Triangles the backend draws itself (drawTriangleList), reading
        // only these texels: one submission each.
        bool raster = false;
        TexelBounds bounds;
    };
    // A picture placed on the target with whole-pixel corners (see
    // setScaledBlits): drawn with its top-left pixel at (x, y).
    struct DirectQuad {
        Texture2D* texture = nullptr;
        BlitPlacement placement;
        int x = 0, y = 0;
        Color4B color;
    };
    // Backend hooks. clearTarget runs in beginFrame; drawBatches in endFrame.
    virtual void clearTarget(const Color4B&) {}
    virtual void drawBatches(const std::vector<Vertex>&, const std::vector<int>&, const std::vector<Batch>&,
                             const std::vector<PixelRect>&) {}
    virtual void presentFrame() {}

    // A new batch in the current clip, starting at the current vertex and index.
    Batch& newBatch(Texture2D* texture, const BlendFunc& blend);
    // Starts a batch unless the last one shares the state.
    Batch& batchFor(Texture2D* texture, const BlendFunc& blend, uint32_t newVertices);
    // Starts a batch of triangles for drawTriangleList reading the texels
    // under the texture coordinates of verts.
    Batch& rasterBatchFor(Texture2D* texture, const BlendFunc& blend, const Vertex* verts, size_t count);
    Vec2 toPixels(const Vec2& world) const {
        return {(world.x - view_.origin.x) * sx_, pixelH_ - (world.y - view_.origin.y) * sy_};
    }
    void updateView();

    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Batch> batches_;
    std::vector<DirectQuad> directQuads_;
    std::vector<PixelRect> clipRects_;
    struct ClipEntry {
        Rect world;
        int index;
    };
    std::vector<ClipEntry> clipStack_;
    Rect view_;
    Rect cullRect_;  // the view, narrowed by the current clip
    bool hasFixedView_ = false;
    float sx_ = 1, sy_ = 1, pixelW_ = 0, pixelH_ = 0;
    Color4B clearColor_ = Color4B::BLACK;
    bool clearOnBegin_ = true;
    bool snapUprightQuads_ = false;
    bool scaledBlits_ = false;
    bool clearPending_ = false, firstCoversTarget_ = false;
    Stats stats_, lastStats_;
};

// Asks the director's renderer, if any, to ready the texture for drawing
// (Renderer::prepareTexture): nodes call it when they take a picture, so
// that its first frame on screen, maybe in the middle of an animation,
// allocates nothing.
void prepareForDrawing(Texture2D* texture);

// The renderer without a backend, for logic tests.
class NullRenderer : public Renderer {};

}  // namespace eng
