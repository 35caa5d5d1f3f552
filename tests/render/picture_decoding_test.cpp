// Pictures decoded side by side (the sheets loaded at start): good ones
// become textures, a damaged one is refused without disturbing the others,
// and nothing the decoders leave behind outlives them (the sanitizer builds
// check that no memory is left at exit).
#include <gtest/gtest.h>

#include <string>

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
    ASSERT_GT(bytes.size(), 40u);
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(bytes.substr(0, bytes.size() / 2), torn));
    std::string garbage = render_test::writeText("decode_garbage.png", "not a picture at all");

    auto* cache = TextureCache::getInstance();
    cache->preloadImages({good, torn, garbage, other});
    ASSERT_TRUE(cache->getTextureForKey(good));
    EXPECT_EQ(cache->getTextureForKey(good)->getPixelsWide(), 8);
    ASSERT_TRUE(cache->getTextureForKey(other));
    EXPECT_EQ(cache->getTextureForKey(other)->getPixelsHigh(), 2);
    EXPECT_FALSE(cache->getTextureForKey(torn));
    EXPECT_FALSE(cache->getTextureForKey(garbage));
}
