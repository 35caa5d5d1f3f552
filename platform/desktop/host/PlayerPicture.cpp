// Player pictures from names.
#include "platform/desktop/host/PlayerPicture.h"

namespace desktop_host {

std::vector<int32_t> pictureOfName(const std::string& name, int side) {
    uint32_t h = 2166136261u;
    // The hash runs over the raw bytes with unsigned wraparound, so equal names get equal colours
    // on each machine.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    uint32_t bg = 0xFF000000u | (h & 0x7F7F7F);
    // The mask leaves each background channel at most 0x7F; adding 0x60 gives at most 0xDF, so
    // nothing carries into the next channel.
    uint32_t fg = 0xFF000000u | ((h & 0x7F7F7F) + 0x606060);
    std::vector<int32_t> px(static_cast<size_t>(side) * side);
    float r = side * 0.35f, c = (side - 1) / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float dx = x - c, dy = y - c;
            px[static_cast<size_t>(y) * side + x] =
                static_cast<int32_t>(dx * dx + dy * dy <= r * r ? fg : bg);
        }
    return px;
}

}  // namespace desktop_host
