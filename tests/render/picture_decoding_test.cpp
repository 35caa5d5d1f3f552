// Pictures decoded side by side (the sheets loaded at start): good ones
// become textures, a damaged one is refused without disturbing the others,
// and nothing the decoders leave behind outlives them (the sanitizer builds
// check that no memory is left at exit). A picture's decoded copy beside it
// is taken instead of decoding it, unless it is stale, torn or damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/picture_copy.h"
#include "render/render_fixture.h"

using namespace eng;
using render_test::scratchDir;

namespace {
class PictureDecodingTest : public render_test::RenderTest {};
}  // namespace

TEST_F(PictureDecodingTest, ADamagedPictureAmongGoodOnesIsRefusedAndTheRestLoad) {
    std::string good = render_test::solidPNG("decode_good.png", 8, 4, Color4B(10, 20, 30, 255));
    std::string other = render_test::solidPNG("decode_other.png", 2, 2, Color4B(200, 0, 0, 255));
    std::string torn = scratchDir() + "decode_torn.png";
    std::string bytes = FileUtils::getInstance()->getStringFromFile(good);
    // Makes sure that half the file is still more than the eight-byte PNG signature. The torn
    // picture then starts like a good one and fails later, while the garbage below fails from its
    // first byte.
    ASSERT_GT(bytes.size(), 40u);
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(bytes.substr(0, bytes.size() / 2), torn));
    std::string garbage = render_test::writeText("decode_garbage.png", "not a picture at all");

    auto* cache = TextureCache::getInstance();
    // The bad files stand between the good ones, so a failure that stopped the work or shifted the
    // results would cost the last picture its texture.
    cache->preloadImages({good, torn, garbage, other});
    ASSERT_TRUE(cache->getTextureForKey(good));
    EXPECT_EQ(cache->getTextureForKey(good)->getPixelsWide(), 8);
    ASSERT_TRUE(cache->getTextureForKey(other));
    EXPECT_EQ(cache->getTextureForKey(other)->getPixelsHigh(), 2);
    EXPECT_FALSE(cache->getTextureForKey(torn));
    EXPECT_FALSE(cache->getTextureForKey(garbage));
}

// ---- decoded copies beside the pictures ----

namespace {

// A picture whose every pixel differs, and its decoded pixels.
std::string patternPNG(const std::string& name, std::vector<uint8_t>& decoded) {
    // The values stay within a byte: 8 * 25 and 4 * 50 give 200, and the alpha falls no lower than
    // 255 - 72 - 52 = 131. The alpha varies too, so a copy that lost it would not match.
    std::string path = render_test::writePNG(name, 9, 5, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 25), static_cast<uint8_t>(y * 50), 77,
                       static_cast<uint8_t>(255 - x * 9 - y * 13));
    });
    int w = 0, h = 0;
    decoded = render_detail::decodePictureFile(path, w, h);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 5);
    return path;
}

std::vector<uint8_t> pixelsOf(const Texture2D* t) {
    // Takes whole rows by the pitch, padding included. Comparing the result with decoded pixels
    // thus also demands rows without padding.
    return std::vector<uint8_t>(t->getPixels(), t->getPixels() + t->getPitch() * t->getPixelsHigh());
}

std::string bytesOf(const std::string& path) { return FileUtils::getInstance()->getStringFromFile(path); }

// The log lines written while it lives.
struct Logged {
    std::vector<std::string> lines;
    Logged() {
        // The sink holds this object's address, so a Logged must stay where it was made, and the
        // destructor has to remove the sink before the vector is gone. It is set back to none, not
        // to an earlier sink, so two of these must not be nested.
        setLogSink([this](LogPriority, const std::string&, const std::string& text) { lines.push_back(text); });
    }
    ~Logged() { setLogSink(nullptr); }
};
// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next line reads it. An argument made from the same file is read in full before the file is
// opened and emptied here.
void putBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

TEST_F(PictureDecodingTest, APictureWithAGoodCopyBesideItIsTakenFromTheCopyAndStaysItsOwnOnceChanged) {
    std::vector<uint8_t> decoded;
    const std::string path = patternPNG("copied.png", decoded);
    // The copy is made from other (valid) pixels, so it shows which was read.
    std::vector<uint8_t> other = decoded;
    // The xor changes every byte, so these pixels cannot be mistaken for the decoded ones wherever
    // the two are compared.
    for (uint8_t& b : other) b = static_cast<uint8_t>(b ^ 0x5a);
    std::string error;
    ASSERT_TRUE(render_detail::writePictureCopy(path, other.data(), 9, 5, error)) << error;
    // Set up after the copy is written, so it records what loading alone says. A good copy must be
    // taken without a word.
    Logged log;
    RefPtr<Texture2D> t = Texture2D::createWithImageFile(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(pixelsOf(t.get()), other);
    EXPECT_TRUE(log.lines.empty());
    // The sheets' way in reads the copy too.
    auto* cache = TextureCache::getInstance();
    cache->preloadImages({path});
    ASSERT_TRUE(cache->getTextureForKey(path));
    EXPECT_EQ(pixelsOf(cache->getTextureForKey(path)), other);
    // Changed pixels are the texture's own: the copy on the disk stays.
    t->getMutablePixels()[0] = 1;
    t->markContentChanged();
    EXPECT_EQ(t->getPixels()[0], 1);
    EXPECT_EQ(pixelsOf(Texture2D::createWithImageFile(path).get()), other);
    cache->removeTextureForKey(path);
}

TEST_F(PictureDecodingTest, AStaleTornOrDamagedCopyIsRefusedWithALogLineAndThePictureIsDecoded) {
    struct Case {
        const char* name;
        // Gets both paths because one case spoils the picture and the others the copy. The text in
        // why has to appear in the log line, so each case must be refused for its own reason and
        // not for just any.
        std::function<void(const std::string& picture, const std::string& copy)> spoil;
        const char* why;
    };
    const Case cases[] = {
        {"the picture changed after the copy",
         [](const std::string& picture, const std::string&) {
             // writePNG takes a name inside the scratch directory, so the path is cut after its
             // last slash. The new picture has the same 9 x 5 size, so the size cannot give away
             // that the copy is stale.
             render_test::writePNG(picture.substr(picture.rfind('/') + 1), 9, 5,
                                   [](int x, int y) { return Color4B(static_cast<uint8_t>(x * 25), static_cast<uint8_t>(y * 50), 78, 200); });
         },
         "stale"},
        {"cut short", [](const std::string&, const std::string& copy) { putBytes(copy, bytesOf(copy).substr(0, 100)); },
         "torn"},
        {"shorter than a header", [](const std::string&, const std::string& copy) { putBytes(copy, "TVPIXEL1"); },
         "shorter than its header"},
        {"one pixel byte changed",
         [](const std::string&, const std::string& copy) {
             std::string b = bytesOf(copy);
             // Flips a single bit, the smallest damage there is, in a byte that must lie among the
             // pixels for the expected reason to be given.
             b[64 + 40] = static_cast<char>(b[64 + 40] ^ 1);
             putBytes(copy, b);
         },
         "damaged pixels"},
        {"not a copy at all",
         [](const std::string&, const std::string& copy) {
             std::string b = bytesOf(copy);
             b[0] = 'X';
             putBytes(copy, b);
         },
         "not a picture copy"},
        {"an impossible size",
         [](const std::string&, const std::string& copy) {
             std::string b = bytesOf(copy);
             // Read with the low byte first, these four bytes make 0x7fffffff, about two thousand
             // million. Such a size has to be refused before memory is asked for or a product with
             // it overflows.
             b[8] = b[9] = b[10] = static_cast<char>(0xff);
             b[11] = 0x7f;
             putBytes(copy, b);
         },
         "impossible size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> decoded;
        // Writes the picture anew for each case, and the copy is made anew after it, so nothing
        // spoilt by the case before is carried over.
        const std::string path = patternPNG("spoilt.png", decoded);
        std::string error;
        ASSERT_TRUE(render_detail::writePictureCopy(path, decoded.data(), 9, 5, error)) << error;
        const std::string copy = render_detail::pictureCopyPath(path);
        c.spoil(path, copy);
        int w = 0, h = 0;
        // Decoded again after the spoiling, because the first case replaces the picture and the
        // pixels in decoded are then out of date. This is what the texture must show.
        const std::vector<uint8_t> picture = render_detail::decodePictureFile(path, w, h);
        // Starts here so that the lines of the setup above are not counted.
        Logged log;
        RefPtr<Texture2D> t = Texture2D::createWithImageFile(path);
        ASSERT_TRUE(t);
        EXPECT_EQ(pixelsOf(t.get()), picture);
        // One refusal gives one line. The check must be fatal, since the lines below read the
        // first element.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(copy), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.why), std::string::npos) << log.lines[0];
    }
}
