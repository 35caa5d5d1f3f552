// A player's picture as a texture made from the host's BGRA pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/ref.h"

// Until textures from raw pixels exist in the engine, the picture keeps its
// pixels here; makePlayerTexture is the one place that makes it.
class PlayerTexture : public eng::Ref {
public:
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    const std::vector<uint8_t>& getData() const { return bgra_; }

private:
    friend eng::RefPtr<PlayerTexture> makePlayerTexture(const uint8_t*, size_t, int, int);
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bgra_;
};

// Null when a side is not positive or the buffer is shorter than w x h x 4 bytes.
eng::RefPtr<PlayerTexture> makePlayerTexture(const uint8_t* bgra, size_t length, int width, int height);
