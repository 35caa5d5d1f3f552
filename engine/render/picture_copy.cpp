// Decoded picture copies: decoding, the checksum, writing and mapping.
#include "engine/render/picture_copy.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/pixel_lanes.h"

namespace eng::render_detail {

namespace {

// Decodes pictures to tightly packed BGRA rows and keeps such pixels in a file that can be mapped
// back. writePictureCopy stamps its header with the length and checksum of the encoded picture and
// a checksum of the pixels; mapPictureCopy computes the same values again and hands out the pixels
// only when they agree. The two must therefore keep the same field offsets and the same
// pictureChecksum. No state is shared between calls except the files themselves.
constexpr char kMagic[8] = {'T', 'V', 'P', 'I', 'X', 'E', 'L', '1'};
// The fields end at byte 40. A mapping starts on a page boundary, so pixels at offset 64 are
// 64-byte aligned.
constexpr size_t kHeader = 64;
// Checked both when writing and when mapping: at most 16384 * 16384 * 4 = 2^30 bytes of pixels, so
// the size products cannot overflow.
constexpr int kMaxSide = 16384;

// Filled field by field with readLE, never laid over the file's bytes, so struct padding and host
// byte order do not matter.
struct Header {
    uint32_t w = 0, h = 0;
    uint64_t pictureSize = 0, pictureSum = 0, pixelSum = 0;
};

template <class T>
T readLE(const uint8_t* p) {
    T v = 0;
    // Widened to T before the shift, since a promoted int could not be shifted by 32 or more.
    // Bytes 80 02 00 00 (hex) give 0x280 = 640.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(p[i]) << (8 * i);
    return v;
}

template <class T>
void writeLE(uint8_t* p, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

#if !ENG_SSE2_PIXELS
// The little-endian 64-bit word at p: one load where the host is
// little-endian, as ARM phones are.
uint64_t wordLE(const uint8_t* p) {
    if constexpr (std::endian::native != std::endian::little) return readLE<uint64_t>(p);
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
#endif

// The whole file; false when it cannot be read.
bool readWhole(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart. An empty file
    // succeeds with an empty vector.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

std::vector<uint8_t> decodePictureFile(const std::string& path, int& w, int& h) {
    std::vector<uint8_t> out;
    w = h = 0;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return out;
    SDL_Surface* conv = s;
    if (s->format->format != SDL_PIXELFORMAT_BGRA32) {
        // The conversion makes a new surface, so the loaded one is freed at once, whether or not
        // it worked.
        conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
        SDL_FreeSurface(s);
        if (!conv) return out;
    }
    if (conv->w > 0 && conv->h > 0) {
        w = conv->w;
        h = conv->h;
        out.resize(static_cast<size_t>(w) * h * 4);
        // Row by row, because a surface's pitch may be larger than w * 4; the result has no gaps
        // between rows.
        for (int y = 0; y < h; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * w * 4,
                        static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                        static_cast<size_t>(w) * 4);
    }
    SDL_FreeSurface(conv);
    return out;
}

uint64_t pictureChecksum(const uint8_t* data, size_t n) {
    // Fletcher's sums over pairs of 64-bit words: the words added up, and
    // those running sums added up, so a word changed, lost or moved changes
    // the result; as fast as the bytes come from memory. Lane 0 sums the
    // first little-endian word of each 16 bytes, lane 1 the second, both
    // modulo 2^64. The value is stored in the copies' files, so every
    // target computes the same lanes.
#if ENG_SSE2_PIXELS
    __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        a = _mm_add_epi64(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
        // Adding a after its update makes order count: first words 1 then 2 give a = 3, b = 1 + 3
        // = 4, while 2 then 1 give b = 2 + 3 = 5.
        b = _mm_add_epi64(b, a);
    }
    uint64_t la[2], lb[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(la), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lb), b);
#else
    size_t i = 0;
    uint64_t la[2] = {0, 0}, lb[2] = {0, 0};
    for (; i + 16 <= n; i += 16) {
        la[0] += wordLE(data + i);
        la[1] += wordLE(data + i + 8);
        lb[0] += la[0];
        lb[1] += la[1];
    }
#endif
    constexpr uint64_t kPrime = 0x100000001b3ull;
    // The length is mixed in because zero words leave the lanes at 0: 16 and 32 zero bytes would
    // otherwise give the same sum.
    uint64_t sum = 0xcbf29ce484222325ull ^ static_cast<uint64_t>(n);
    for (uint64_t v : {la[0], la[1], lb[0], lb[1]}) sum = (sum ^ v) * kPrime;
    // The bytes after the last whole block: with n = 40, two blocks are summed above and bytes 32
    // to 39 here.
    for (; i < n; ++i) sum = (sum ^ data[i]) * kPrime;
    return sum;
}

std::string pictureCopyPath(const std::string& picturePath) { return picturePath + ".pixels"; }

// bgra must hold w * h * 4 bytes without row gaps, decoded from the picture file's present
// content; neither is checked here.
bool writePictureCopy(const std::string& picturePath, const uint8_t* bgra, int w, int h, std::string& error) {
    if (!bgra || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "no pixels";
        return false;
    }
    std::vector<uint8_t> picture;
    if (!readWhole(picturePath, picture)) {
        error = std::string("cannot read the picture: ") + std::strerror(errno);
        return false;
    }
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    uint8_t header[kHeader] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    writeLE<uint32_t>(header + 8, static_cast<uint32_t>(w));
    writeLE<uint32_t>(header + 12, static_cast<uint32_t>(h));
    writeLE<uint64_t>(header + 16, picture.size());
    writeLE<uint64_t>(header + 24, pictureChecksum(picture.data(), picture.size()));
    writeLE<uint64_t>(header + 32, pictureChecksum(bgra, bytes));
    const std::string path = pictureCopyPath(picturePath);
    // The process id keeps two processes writing the same copy apart, and the same directory lets
    // rename replace the old copy in one step.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = std::string("cannot write ") + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(header, 1, kHeader, f) == kHeader && std::fwrite(bgra, 1, bytes, f) == bytes;
    // Each call stands left of "&& ok" so that it runs even after a failure; fclose must always
    // release f. The flush hands stdio's buffer to the kernel before fsync, and both come before
    // the rename, so the final name is not given to unwritten data.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool mapPictureCopy(const std::string& picturePath, MappedPicture& out) {
    const std::string path = pictureCopyPath(picturePath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto refuse = [&](const char* why) {
        logPrint(LogPriority::Warn, "render", "picture copy %s refused (%s): decoding the picture instead",
                 path.c_str(), why);
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("not a readable file");
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // Checked before mapping, because the reads below touch the header without further bounds
    // checks.
    if (size < kHeader) {
        ::close(fd);
        return refuse("shorter than its header");
    }
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) return refuse("cannot be mapped");
    // Owns the mapping from here on, so each later refusal unmaps it on return. It does not need
    // the descriptor, which is already closed.
    std::shared_ptr<const void> mapping(base, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    const auto* bytes = static_cast<const uint8_t*>(base);
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return refuse("not a picture copy");
    Header hd;
    hd.w = readLE<uint32_t>(bytes + 8);
    hd.h = readLE<uint32_t>(bytes + 12);
    hd.pictureSize = readLE<uint64_t>(bytes + 16);
    hd.pictureSum = readLE<uint64_t>(bytes + 24);
    hd.pixelSum = readLE<uint64_t>(bytes + 32);
    if (hd.w == 0 || hd.h == 0 || hd.w > kMaxSide || hd.h > kMaxSide) return refuse("impossible size");
    const size_t pixelBytes = static_cast<size_t>(hd.w) * hd.h * 4;
    // An exact match, which also keeps the pixel checksum inside the mapping: a 2 x 3 picture
    // needs 64 + 24 = 88 bytes.
    if (size != kHeader + pixelBytes) return refuse("torn: its length does not match its size");
    std::vector<uint8_t> picture;
    if (!readWhole(picturePath, picture)) return refuse("its picture cannot be read");
    // The length is compared first, so a picture of another size is refused without summing its
    // bytes.
    if (picture.size() != hd.pictureSize || pictureChecksum(picture.data(), picture.size()) != hd.pictureSum)
        return refuse("stale: made from another picture");
    if (pictureChecksum(bytes + kHeader, pixelBytes) != hd.pixelSum) return refuse("damaged pixels");
    // out is touched only after every check has passed; a refusal leaves it as the caller had it.
    out.mapping = std::move(mapping);
    out.pixels = bytes + kHeader;
    out.w = static_cast<int>(hd.w);
    out.h = static_cast<int>(hd.h);
    return true;
}

}  // namespace eng::render_detail
