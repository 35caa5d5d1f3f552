// PNG encoding into memory through an SDL_RWops of our own, then one atomic
// file replacement.
#include "engine/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace eng::render_detail {
namespace {

// The picture in memory with its write position, which may lie inside the bytes after a seek back,
// or beyond their end.
struct Buffer {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

Buffer& bufferOf(SDL_RWops* rw) {
    return *static_cast<Buffer*>(rw->hidden.unknown.data1);
}

Sint64 SDLCALL bufferSize(SDL_RWops* rw) {
    return static_cast<Sint64>(bufferOf(rw).bytes.size());
}

// A whence other than SET and CUR counts from the end. Only a target below 0 fails, leaving the
// position as it was; one past the end is accepted, and the next write fills the gap with zeros.
Sint64 SDLCALL bufferSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    Buffer& b = bufferOf(rw);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(b.pos)
                                          : static_cast<Sint64>(b.bytes.size());
    Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start of the picture");
    b.pos = static_cast<size_t>(to);
    return to;
}

// The stream is write-only, so a read yields nothing.
size_t SDLCALL bufferRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

size_t SDLCALL bufferWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    Buffer& b = bufferOf(rw);
    size_t n = size * count;
    // Grows only past the old end: with 100 bytes held, writing 20 at position 90 gives 110, while
    // 4 at position 10 overwrite in place.
    if (b.pos + n > b.bytes.size()) b.bytes.resize(b.pos + n);
    if (n) std::memcpy(b.bytes.data() + b.pos, data, n);
    b.pos += n;
    return count;
}

int SDLCALL bufferClose(SDL_RWops*) {
    return 0;
}

}  // namespace

bool savePNG(SDL_Surface* surface, const std::string& path) {
    if (!surface) return false;
    Buffer buffer;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = bufferSize;
    rw->seek = bufferSeek;
    rw->read = bufferRead;
    rw->write = bufferWrite;
    rw->close = bufferClose;
    rw->hidden.unknown.data1 = &buffer;
    // The 0 keeps SDL_image from closing the stream, so it is freed here on success and failure
    // alike.
    int rc = IMG_SavePNG_RW(surface, rw, 0);
    SDL_FreeRW(rw);
    if (rc != 0) {
        logPrint(LogPriority::Error, "render", "cannot encode %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return FileUtils::getInstance()->writeDataToFile(buffer.bytes, path);
}

}  // namespace eng::render_detail
