// Text helpers, the sprite factory's file-or-frame rule and the back key.
#include <gtest/gtest.h>

#include <fstream>

#include "board/test_support.h"
#include "services/Helper4String.h"
#include "services/Util.h"

namespace {

using V = std::vector<std::string>;

// Each separator adds a piece, so "4,5," gives three with an empty last one and "," gives two
// empty ones. Empty text is the exception: it gives no pieces, not one empty piece.
TEST(StringHelpersTest, SplitKeepsAnEmptyLastPieceAndGivesNothingForEmptyText) {
    EXPECT_EQ(Helper4String::splitString("1,22,333", ","), (V{"1", "22", "333"}));
    EXPECT_EQ(Helper4String::splitString("4,5,", ","), (V{"4", "5", ""}));
    EXPECT_EQ(Helper4String::splitString("", ","), V{});
    EXPECT_EQ(Helper4String::splitString(",", ","), (V{"", ""}));
    EXPECT_EQ(Helper4String::splitString("a::b", "::"), (V{"a", "b"}));
    // An empty separator never splits; the whole text comes back as one piece.
    EXPECT_EQ(Helper4String::splitString("abc", ""), V{"abc"});
}

TEST(StringHelpersTest, FileNamesReplacingCaseAndContainment) {
    EXPECT_EQ(Helper4String::getFileNameFromPath("lvs/sub/tarvolin.plist"), "tarvolin.plist");
    EXPECT_EQ(Helper4String::getFileNameFromPath("bare.png"), "bare.png");
    EXPECT_EQ(Helper4String::getFileNameFromPath("dir/"), "");
    // Text that was just put in isn't searched again. The three letters a of "banana" each become
    // "aa", and the scan goes on behind them; otherwise it would never end.
    EXPECT_EQ(Helper4String::replaceString("banana", "a", "aa"), "baanaanaa");
    // An empty search text matches nothing here, so the input comes back unchanged.
    EXPECT_EQ(Helper4String::replaceString("banana", "", "x"), "banana");
    // Mode 1 raises and mode 0 lowers. Just the ASCII letters change: the two bytes of the
    // accented letter pass through, so UTF-8 text stays valid.
    EXPECT_EQ(Helper4String::upcaseOrLowcaseString("Mixed \xc3\xa9 1", 1), "MIXED \xc3\xa9 1");
    EXPECT_EQ(Helper4String::upcaseOrLowcaseString("Mixed", 0), "mixed");
    EXPECT_TRUE(Helper4String::isStringContain("anything", ""));
    EXPECT_FALSE(Helper4String::isStringContain("abc", "abd"));
    EXPECT_FALSE(Helper4String::FormatWithCommas(1234567).empty());
}

class SpriteFactoryTest : public testsupport::EngineTest {};

TEST_F(SpriteFactoryTest, EmptyOrUnknownNamesGiveNoSprite) {
    EXPECT_EQ(Util::createSprite(""), nullptr);
    EXPECT_EQ(Util::createSprite("no_such_picture.png"), nullptr);
    EXPECT_EQ(Util::getDefaultTextureResType(), 0);
    EXPECT_EQ(Util::getCellSize(), eng::Size(56, 56));
}

TEST_F(SpriteFactoryTest, AFrameMakesASpriteAtThePosition) {
    auto s = Util::createSprite("tile_3.png", eng::Vec2(10, 20));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getPosition(), eng::Vec2(10, 20));
    EXPECT_EQ(s->getFrameName(), "tile_3.png");
    // 1 stands for a sprite frame and 0 for a picture file, as the test with both under one name
    // shows.
    EXPECT_EQ(Util::getTextureResType("tile_3.png"), 1);
    EXPECT_TRUE(Util::changeTexture(s, "tile_5.png"));
    EXPECT_EQ(s->getFrameName(), "tile_5.png");
    // A failed change returns false and leaves the sprite with the frame it had, so callers
    // needn't restore it.
    EXPECT_FALSE(Util::changeTexture(s, "missing.png"));
    EXPECT_EQ(s->getFrameName(), "tile_5.png");
}

TEST_F(SpriteFactoryTest, ANameThatIsAFileIsAlwaysTakenAsTheFile) {
    // A tiny valid PNG (1 x 1) under the same name as a frame.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
        0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    std::string path = writableDir + "both.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    // The frame is registered under the full path of the file, so that both lookups could succeed
    // and the order between them decides.
    testsupport::addFrame(path);
    EXPECT_EQ(Util::getTextureResType(path), 0);
    auto s = Util::createSprite(path);
    ASSERT_TRUE(s);
    // The empty frame name proves that the sprite was built from the file and not from the frame
    // of the same name.
    EXPECT_EQ(s->getFrameName(), "");
}

TEST_F(SpriteFactoryTest, AColourSpriteIsAPlainRectangleOfTheGivenSize) {
    auto s =
        ResourcesUtils::createColorSprite(eng::Rect(0, 0, 30, 12), eng::Color3B(10, 20, 30), eng::Vec2(5, 6));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), eng::Size(30, 12));
    EXPECT_EQ(s->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(s->getPosition(), eng::Vec2(5, 6));
}

TEST_F(SpriteFactoryTest, TheBackKeyRunsTheCallbackOnRelease) {
    int backs = 0;
    // The callback holds a reference to backs, so the counter has to live as long as keys are
    // sent.
    Util::registerKeyBack(layer, [&] { ++backs; });
    input()->keyPressed(eng::KeyCode::KEY_BACK);
    // Pressing alone does nothing. The release of the back key runs the callback once, and the
    // release of another key is ignored, so the count ends at 1.
    EXPECT_EQ(backs, 0);
    input()->keyReleased(eng::KeyCode::KEY_BACK);
    input()->keyReleased(eng::KeyCode::KEY_ENTER);
    EXPECT_EQ(backs, 1);
}

}  // namespace
