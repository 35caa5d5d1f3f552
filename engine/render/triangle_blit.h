// Drawing textured or solid triangles straight into a 32-bit target surface
// (SDL's software renderer's), for everything that is not an upright
// rectangle: turned pictures, particles, fans and shapes. SDL's software
// renderer would blend each such triangle through a temporary surface made
// on the heap; here every pixel whose centre lies inside a triangle (edges
// by the top-left rule, so triangles sharing an edge never cover a pixel
// twice) takes its colour and texture coordinate from the corners, samples
// the texture (bilinear on premultiplied colour, or nearest for pictures set
// to pixel sampling, never reading outside the given texel rectangle) and
// is blended as the scaled pictures are. Nothing is allocated.
#pragma once

#include <cstddef>

#include "engine/render/scaled_blit.h"

namespace eng {

struct Vertex;

// Texels a triangle list may read: [x0, x1) x [y0, y1) in texture pixels.
struct TexelBounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Draws the triangles (three indices each, into verts, positions in target
// pixels) inside the clip rectangle and the target; a null texture draws
// the vertex colours alone.
void drawTriangleList(const Texture2D* texture, const TexelBounds& bounds, const Vertex* verts, const int* indices,
                      size_t indexCount, const PixelRect& clip, ScaledBlitter::Mode mode,
                      const ScaledBlitter::Target& target);

}  // namespace eng
