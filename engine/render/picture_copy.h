// Decoded copies of picture files: a picture's pixels kept beside it, as the
// engine decodes them (BGRA, rows top first), in "<picture>.pixels", made by
// the asset build so that a start maps the sprite sheets instead of
// decoding them. A copy names the picture it was made from (its size and a
// checksum of its bytes) and carries a checksum of its own pixels: a copy
// that is stale (the picture changed), torn or damaged is refused with a log
// line, and the picture is decoded as if there were no copy.
//
// The file: "TVPIXEL1", then little-endian u32 width, u32 height, u64
// picture size, u64 picture checksum, u64 pixel checksum, zero padding to 64
// bytes, then width * height * 4 bytes of pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::render_detail {

// A picture's pixels as the engine decodes every picture file (SDL2_image,
// converted to BGRA); empty when the file cannot be read or decoded.
std::vector<uint8_t> decodePictureFile(const std::string& path, int& w, int& h);

// A 64-bit checksum of the bytes (not for security: it tells a damaged or
// different file from the right one).
uint64_t pictureChecksum(const uint8_t* data, size_t n);

// The copy's file beside a picture.
std::string pictureCopyPath(const std::string& picturePath);

// Writes the copy of the picture's decoded pixels beside it (a temporary file
// renamed into place); false, with the reason, when it cannot.
bool writePictureCopy(const std::string& picturePath, const uint8_t* bgra, int w, int h, std::string& error);

// A copy mapped into memory: its pixels stay readable while mapping lives.
struct MappedPicture {
    std::shared_ptr<const void> mapping;
    const uint8_t* pixels = nullptr;
    int w = 0, h = 0;
};

// Maps the picture's copy when there is one that matches the picture and is
// whole. False when there is none (silently) or it is refused (with a log
// line naming the copy and why).
bool mapPictureCopy(const std::string& picturePath, MappedPicture& out);

}  // namespace eng::render_detail
