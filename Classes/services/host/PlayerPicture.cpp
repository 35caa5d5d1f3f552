// Player pictures from raw pixels.
#include "services/host/PlayerPicture.h"

eng::RefPtr<PlayerTexture> makePlayerTexture(const uint8_t* bgra, size_t length, int width, int height) {
    if (!bgra || width <= 0 || height <= 0) return nullptr;
    // Widened before multiplying, so large sides cannot overflow int; 2 x 3 pixels need 24 bytes.
    uint64_t need = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    if (length < need) return nullptr;
    auto tex = eng::RefPtr<PlayerTexture>::adopt(new PlayerTexture());
    tex->width_ = width;
    tex->height_ = height;
    // Copies exactly the needed bytes; any surplus in the buffer is ignored.
    tex->bgra_.assign(bgra, bgra + need);
    return tex;
}
