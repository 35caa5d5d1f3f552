// The drawing seam between the node tree and a backend. Nodes submit
// textured, coloured triangles in world (design) space during visit; the
// renderer batches them and hands them to its backend at the end of the frame.
#pragma once

#include "engine/base/geometry.h"

namespace eng {

class Renderer {
public:
    virtual ~Renderer() = default;
    // Starts a frame (clears the target).
    virtual void beginFrame() = 0;
    // Flushes everything submitted since beginFrame to the backend.
    virtual void endFrame() = 0;
    // A solid rectangle in world space (used by the scene fade).
    virtual void drawSolidRect(const Rect& worldRect, const Color4B& color) = 0;
};

}  // namespace eng
