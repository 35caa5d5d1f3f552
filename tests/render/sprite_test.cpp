// Textures, the sprite-frame cache and sprites drawn off-screen: where a
// frame lands, how turned and trimmed frames show, opacity, order, grey.
#include "render_fixture.h"

using namespace eng;
using namespace render_test;

namespace {

// Builds small sheets of flat colours, loads them through the texture and frame caches, draws
// sprites and layers off-screen and compares single pixels with the expected colour. The drawing
// tests share one path: set-up loads a sheet made by writeSheet, nodes go into the scene, draw()
// renders it and at() reads a world point back. World y grows upwards, while sheet and texture
// rectangles count y down from the top-left corner. Colour checks through near() allow 3 steps per
// channel and ignore alpha. Points are mostly picked a pixel or more inside or outside an expected
// edge, so changing a position or size means working out the points again.
const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kYellow(255, 255, 0, 255), kWhite(255, 255, 255, 255),
    kBlack(0, 0, 0, 255), kGreen(0, 255, 0, 255);

// A 64 x 64 sheet: "red.png" 32 x 32 at the top-left; "turned.png" shown as
// 32 x 16 (left half blue, right half yellow) stored turned clockwise at
// (32, 0); "trim.png", a 16 x 16 white square trimmed from a 32 x 32 source
// whose picture sat in its top-right quarter.
std::string writeSheet(const std::string& stem) {
    // The picture must agree with the frame rectangles written into the plist further down; moving
    // a patch here means moving its frame too. A clockwise turn brings the left side to the top,
    // so the blue left half of the turned frame is stored at y 0 to 15 and the yellow right half
    // at y 16 to 31.
    writePNG(stem + ".png", 64, 64, [](int x, int y) {
        if (x < 32 && y < 32) return kRed;
        if (x >= 32 && x < 48 && y < 32) return y < 16 ? kBlue : kYellow;
        if (x < 16 && y >= 32 && y < 48) return kWhite;
        return Color4B(0, 0, 0, 0);
    });
    // Writes one frame's plist entry. w and h are the size as stored in the sheet, sw and sh the
    // size of the untrimmed, upright picture, so a turned frame has them swapped: 16 x 32 stored,
    // 32 x 16 shown. ox and oy run from the centre of the source to the centre of the trimmed
    // part, y upwards: a 16 x 16 part in the top-right quarter of a 32 x 32 source has 8, 8.
    auto frame = [](const char* name, int x, int y, int w, int h, float ox, float oy, bool rot, int sw, int sh) {
        char buf[600];
        // snprintf cuts an entry that does not fit the buffer, which would tear the XML, so a much
        // longer frame name needs a larger buffer.
        snprintf(buf, sizeof buf,
                 "<key>%s</key><dict><key>x</key><integer>%d</integer><key>y</key><integer>%d</integer>"
                 "<key>w</key><integer>%d</integer><key>h</key><integer>%d</integer>"
                 "<key>offsetX</key><real>%g</real><key>offsetY</key><real>%g</real>"
                 "<key>rotated</key><%s/><key>sourceW</key><integer>%d</integer>"
                 "<key>sourceH</key><integer>%d</integer></dict>",
                 name, x, y, w, h, ox, oy, rot ? "true" : "false", sw, sh);
        return std::string(buf);
    };
    // The last frame is wrong on purpose: 60 + 16 = 76 reaches past the 64-pixel texture. The
    // sheet must still load without it.
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>format</key><integer>1</integer>"
                      "<key>texture</key><string>" +
                      stem + ".png</string><key>width</key><integer>64</integer><key>height</key><integer>64</integer>"
                             "<key>frames</key><dict>" +
                      frame("red.png", 0, 0, 32, 32, 0, 0, false, 32, 32) +
                      frame("turned.png", 32, 0, 16, 32, 0, 0, true, 32, 16) +
                      frame("trim.png", 0, 32, 16, 16, 8, 8, false, 32, 32) +
                      frame("outside.png", 60, 60, 16, 16, 0, 0, false, 16, 16) + "</dict></dict></plist>";
    return writeText(stem + ".plist", xml);
}

}  // namespace

// Creation from raw pixels gives null unless both sides are above zero, the pointer is set and the
// buffer holds width x height x 4 bytes, here 2 x 3 x 4 = 24.
TEST(Texture2DTest, RawPixelsNeedASizeAndAFullBuffer) {
    std::vector<uint8_t> px(2 * 3 * 4, 0);
    px[0] = 10, px[1] = 20, px[2] = 30, px[3] = 255;  // b, g, r, a of the first pixel
    EXPECT_FALSE(Texture2D::createWithBGRA(px.data(), px.size(), 0, 3));
    EXPECT_FALSE(Texture2D::createWithBGRA(px.data(), px.size(), 2, 0));
    EXPECT_FALSE(Texture2D::createWithBGRA(px.data(), px.size() - 1, 2, 3));
    EXPECT_FALSE(Texture2D::createWithBGRA(nullptr, 24, 2, 3));
    // 2^20 x 2^20 x 4 is 2^42 bytes, which wraps to 0 in 32-bit arithmetic and would then seem to
    // fit in 24 bytes; the size has to be computed wide enough to be refused.
    EXPECT_FALSE(Texture2D::createWithBGRA(px.data(), px.size(), 1 << 20, 1 << 20));
    auto t = Texture2D::createWithBGRA(px.data(), px.size(), 2, 3);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelsWide(), 2);
    EXPECT_EQ(t->getPixelsHigh(), 3);
    EXPECT_EQ(t->getContentSize(), Size(2, 3));
    // The bytes are stored blue first and Color4B takes red first, so 10, 20, 30 reads back as 30,
    // 20, 10.
    EXPECT_EQ(t->getPixel(0, 0), Color4B(30, 20, 10, 255));
}

TEST(Texture2DTest, ImageFilesKnowTheirSizeWithoutADisplayAndMissingOnesGiveNull) {
    std::string png = solidPNG("size_probe.png", 7, 5, kRed);
    Texture2D* t = TextureCache::getInstance()->addImage(png);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelsWide(), 7);
    EXPECT_EQ(t->getPixelsHigh(), 5);
    // The same pointer, not merely an equal picture: a second request for a path is answered from
    // the cache.
    EXPECT_EQ(TextureCache::getInstance()->addImage(png), t);  // loaded once
    EXPECT_EQ(TextureCache::getInstance()->addImage(scratchDir() + "nope.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage(""), nullptr);
    // A file that exists but does not decode gives null just as an absent file or an empty path
    // does.
    std::string junk = writeText("junk.png", "not a picture");
    EXPECT_EQ(TextureCache::getInstance()->addImage(junk), nullptr);
    EXPECT_FALSE(Sprite::create(scratchDir() + "nope.png"));
    // This test has no fixture to tidy up after it, so it empties the shared cache itself. The
    // bare pointer t is not used past this point.
    TextureCache::getInstance()->removeAllTextures();
}

TEST(Texture2DTest, JpegFilesLoad) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 9, 4, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 255));
    std::string path = scratchDir() + "probe.jpg";
    ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0);
    SDL_FreeSurface(s);
    auto t = Texture2D::createWithImageFile(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelsWide(), 9);
    // JPEG is lossy, so the blue of 255 is only expected to stay above 200, not to return exactly.
    EXPECT_GT(t->getPixel(4, 2).b, 200);
}

class SpriteFrameCacheTest : public RenderTest {};

// Frames belong to the plist that brought them in, not to the texture they are cut from. Two
// sheets over one texture show the difference: removing the first must leave the second's frame
// usable.
TEST_F(SpriteFrameCacheTest, SheetFramesAreFoundByNameAndRemovedPerSheet) {
    std::string plist = writeSheet("sheet_a");
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    EXPECT_TRUE(cache->hasSpriteFrame("red.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("outside.png"));  // lies outside its texture: skipped
    SpriteFrame* turned = cache->getSpriteFrameByName("turned.png");
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->isRotated());
    // The rectangle is reported as shown, 32 x 16, although the sheet stores it as 16 x 32.
    EXPECT_EQ(turned->getRect().size, Size(32, 16));  // shown size
    EXPECT_EQ(turned->getOriginalSize(), Size(32, 16));
    EXPECT_EQ(cache->getSpriteFrameByName("trim.png")->getOffset(), Vec2(8, 8));
    EXPECT_EQ(cache->getSpriteFrameByName("missing.png"), nullptr);
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("missing.png"));

    // This sheet leaves out the format, and its frame has no offset, turn or source size; it must
    // load all the same, so those keys are optional.
    std::string other = writeText("sheet_b.plist", R"(<plist version="1.0"><dict><key>texture</key><string>sheet_a.png</string>
      <key>frames</key><dict><key>b.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>
      <key>w</key><integer>4</integer><key>h</key><integer>4</integer></dict></dict></dict></plist>)");
    ASSERT_TRUE(cache->addSpriteFramesWithFile(other));
    cache->removeSpriteFramesFromFile(plist);
    EXPECT_FALSE(cache->hasSpriteFrame("red.png"));
    EXPECT_TRUE(cache->hasSpriteFrame("b.png"));
}

// Two levels of damage are kept apart: a fault in the sheet itself refuses the whole file, while a
// fault in one frame's numbers drops that frame only.
TEST_F(SpriteFrameCacheTest, DamagedSheetsAreRefused) {
    auto* cache = SpriteFrameCache::getInstance();
    // A good texture under this name lets the cases that point at it fail for their own fault,
    // such as missing frames or an unknown format, and not for want of a picture.
    solidPNG("tex_ok.png", 8, 8, kRed);
    const char* cases[] = {
        "<plist><dict><key>frames</key>",                                                         // torn XML
        "<plist version=\"1.0\"><dict><key>texture</key><string>tex_ok.png</string></dict></plist>",  // no frames
        "<plist version=\"1.0\"><dict><key>frames</key><dict/></dict></plist>",                     // no texture
        "<plist version=\"1.0\"><dict><key>texture</key><string>absent.png</string><key>frames</key><dict/></dict></plist>",
        "<plist version=\"1.0\"><dict><key>texture</key><string>../tex_ok.png</string><key>frames</key><dict/></dict></plist>",
        ("<plist version=\"1.0\"><dict><key>format</key><integer>7</integer><key>texture</key><string>tex_ok.png</string>"
         "<key>frames</key><dict/></dict></plist>"),
    };
    int i = 0;
    for (const char* xml : cases) {
        // Each case gets a file name of its own, bad_0.plist upwards, so none is answered with
        // what was read for an earlier one.
        std::string p = writeText("bad_" + std::to_string(i++) + ".plist", xml);
        EXPECT_FALSE(cache->addSpriteFramesWithFile(p)) << xml;
    }
    EXPECT_FALSE(cache->addSpriteFramesWithFile(scratchDir() + "no_such.plist"));
    // Frames with broken numbers are skipped, the others kept.
    std::string mixed = writeText("mixed.plist", R"(<plist version="1.0"><dict><key>texture</key><string>tex_ok.png</string>
      <key>frames</key><dict>
        <key>nan.png</key><dict><key>x</key><real>nan</real><key>y</key><integer>0</integer><key>w</key><integer>2</integer><key>h</key><integer>2</integer></dict>
        <key>text.png</key><dict><key>x</key><string>zero</string><key>y</key><integer>0</integer><key>w</key><integer>2</integer><key>h</key><integer>2</integer></dict>
        <key>neg.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>w</key><integer>-2</integer><key>h</key><integer>2</integer></dict>
        <key>ok.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>w</key><integer>2</integer><key>h</key><integer>2</integer></dict>
      </dict></dict></plist>)");
    // Loading reports success though three of the four frames are dropped; a caller that needs a
    // certain frame has to ask for it by name.
    EXPECT_TRUE(cache->addSpriteFramesWithFile(mixed));
    EXPECT_TRUE(cache->hasSpriteFrame("ok.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("nan.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("text.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("neg.png"));
}

class SpriteDrawTest : public RenderTest {
protected:
    // The base set-up comes first, since it prepares the director and renderer. A failed ASSERT in
    // SetUp makes GoogleTest skip the test body, so the tests may use the sheet's frames without
    // checking the load again.
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(writeSheet("sheet_draw")));
    }
};

TEST_F(SpriteDrawTest, ASheetFrameLandsAtItsPositionWithItsSize) {
    auto s = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(32, 32));
    EXPECT_EQ(s->getFrameName(), "red.png");
    s->setPosition(100, 200);  // anchor in the middle: covers 84..116 x 184..216
    scene->addChild(s);
    draw();
    save("frame");
    EXPECT_TRUE(near(at(85, 185), kRed)) << at(85, 185);
    EXPECT_TRUE(near(at(115, 215), kRed));
    EXPECT_TRUE(near(at(100, 200), kRed));
    EXPECT_TRUE(near(at(83, 200), kBlack));
    EXPECT_TRUE(near(at(117, 200), kBlack));
    EXPECT_TRUE(near(at(100, 183), kBlack));
    EXPECT_TRUE(near(at(100, 217), kBlack));

    // Scale and anchor move the quad as the node's transform says.
    s->setAnchorPoint(Vec2(0, 0));
    // With the anchor at the lower left corner and a scale of 2, the 32-pixel square now covers
    // 100..164 x 200..264: 163, 263 is just inside and x 165 just outside.
    s->setScale(2);
    draw();
    EXPECT_TRUE(near(at(163, 263), kRed));
    EXPECT_TRUE(near(at(165, 200), kBlack));
}

TEST_F(SpriteDrawTest, TurnedAndTrimmedFramesShowUprightAtTheirOffset) {
    auto turned = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->getContentSize(), Size(32, 16));
    turned->setPosition(200, 300);  // 184..216 x 292..308
    scene->addChild(turned);
    auto trim = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->getContentSize(), Size(32, 32));
    trim->setPosition(400, 500);  // box 384..416 x 484..516; picture in the top-right quarter
    scene->addChild(trim);
    draw();
    save("turned");
    EXPECT_TRUE(near(at(188, 300), kBlue)) << at(188, 300);
    EXPECT_TRUE(near(at(212, 300), kYellow)) << at(212, 300);
    // The trimmed part's centre is 400 + 8, 500 + 8, so the white square covers 400..416 x
    // 500..516. The rest of the 32 x 32 box is empty and shows the black background.
    EXPECT_TRUE(near(at(410, 510), kWhite)) << at(410, 510);
    EXPECT_TRUE(near(at(390, 490), kBlack));
    EXPECT_TRUE(near(at(390, 510), kBlack));

    // Flipping mirrors picture and offset.
    turned->setFlippedX(true);
    // Flipping negates the offset as well as mirroring the texels: the centre moves from 408 to
    // 392 and the square covers x 384..400. Mirroring the texels alone would leave a plain white
    // square where it was.
    trim->setFlippedX(true);
    draw();
    EXPECT_TRUE(near(at(188, 300), kYellow));
    EXPECT_TRUE(near(at(212, 300), kBlue));
    EXPECT_TRUE(near(at(390, 510), kWhite));
    EXPECT_TRUE(near(at(410, 510), kBlack));
}

TEST_F(SpriteDrawTest, OpacityCascadesToChildrenOnlyWhenEnabled) {
    auto parent = Sprite::createWithSpriteFrameName("red.png");
    parent->setPosition(100, 100);
    auto child = LayerColor::create(Color4B(255, 255, 255, 255), 20, 20);
    // Child positions count from the parent's lower left corner, which is at 84, 84 for a 32-pixel
    // sprite centred on 100, 100. The child therefore covers 184..204 x 84..104, and 194, 94 is
    // its middle.
    child->setPosition(100, 0);  // beside the parent, in its space
    parent->addChild(child);
    scene->addChild(parent);
    parent->setOpacity(128);
    draw();
    // Red at opacity 128 over black gives 255 x 128 / 255 = 128. The child's white turns to grey
    // 128 by the same sum once the parent's opacity reaches it.
    EXPECT_TRUE(near(at(100, 100), Color4B(128, 0, 0, 255))) << at(100, 100);
    EXPECT_TRUE(near(at(194, 94), kWhite)) << at(194, 94);  // not cascading yet
    parent->setCascadeOpacityEnabled(true);
    draw();
    save("cascade");
    EXPECT_TRUE(near(at(194, 94), Color4B(128, 128, 128, 255))) << at(194, 94);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setOpacity(0);
    draw();
    EXPECT_TRUE(near(at(100, 100), kBlack));
    EXPECT_TRUE(near(at(194, 94), kBlack));
}

TEST_F(SpriteDrawTest, ZOrderThenInsertionOrderDecideWhatIsOnTop) {
    // Three overlapping squares at one spot; the last drawn shows.
    auto a = LayerColor::create(kRed, 40, 40);
    auto b = LayerColor::create(kGreen, 40, 40);
    auto c = LayerColor::create(kBlue, 40, 40);
    for (auto* l : {a.get(), b.get(), c.get()}) l->setPosition(300, 300);
    scene->addChild(a, 1);
    scene->addChild(b, 1);
    scene->addChild(c, 0);
    draw();
    EXPECT_TRUE(near(at(320, 320), kGreen)) << at(320, 320);  // equal z: added later on top
    c->setLocalZOrder(2);
    draw();
    EXPECT_TRUE(near(at(320, 320), kBlue));
    // Blue and red now share z 2. Red was added to the scene first, so it can only win because
    // reordering puts it behind blue in the order of arrival.
    scene->reorderChild(a, 2);  // reordering counts as a new arrival
    draw();
    EXPECT_TRUE(near(at(320, 320), kRed));
    // Negative z children draw below their parent.
    auto parent = LayerColor::create(kWhite, 40, 40);
    parent->setPosition(100, 600);
    auto under = LayerColor::create(kRed, 40, 40);
    // The child lies exactly under its parent, same size and corner, so any red at the checked
    // point would mean it was drawn on top.
    parent->addChild(under, -1);
    scene->addChild(parent);
    draw();
    save("zorder");
    EXPECT_TRUE(near(at(120, 620), kWhite));
}

TEST_F(SpriteDrawTest, AGreyscaleSpriteHasEqualChannels) {
    // Three bands of 10 pixels; centred on x 320 the picture covers 305..335, so 310, 320 and 330
    // are the middles of the bands.
    std::string png = writePNG("colours.png", 30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
    auto s = Sprite::create(png);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getFileName(), png);
    s->setPosition(320, 568);
    scene->addChild(s);
    draw();
    EXPECT_TRUE(near(at(310, 568), kRed));
    s->setGreyscale(true);
    draw();
    save("grey");
    for (float x : {310.f, 320.f, 330.f}) {
        Color4B c = at(x, 568);
        EXPECT_EQ(c.r, c.g) << x;
        EXPECT_EQ(c.g, c.b) << x;
        EXPECT_GT(c.r, 10) << x;
    }
    // Red and green must give different greys, so the channels are weighted: a plain average would
    // make both 255 / 3 = 85.
    EXPECT_NE(at(310, 568).r, at(320, 568).r);  // still shading, not flat
    s->setGreyscale(false);
    s->setFlippedX(true);
    draw();
    EXPECT_TRUE(near(at(310, 568), kBlue));
    EXPECT_TRUE(near(at(330, 568), kRed));
    s->setFlippedX(false);
    // Turned a quarter: the left third is now on top.
    s->setRotation(90);
    draw();
    EXPECT_TRUE(near(at(320, 578), kRed)) << at(320, 578);
    EXPECT_TRUE(near(at(320, 558), kBlue)) << at(320, 558);
    s->setRotation(0);
    s->setGreyscale(false);
    draw();
    EXPECT_TRUE(near(at(330, 568), kBlue));
}

TEST_F(SpriteDrawTest, EmptyAndColourSpritesAndTextureRects) {
    auto empty = Sprite::create();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getTexture(), nullptr);
    scene->addChild(empty);
    // An untextured sprite with a rectangle is a plain box in its colour.
    auto box = Sprite::create();
    // Without a texture the rectangle only gives the size: 50 x 30 around 100, 100 covers x
    // 75..125, so 126 is already background.
    box->setTextureRect(Rect(0, 0, 50, 30));
    box->setColor(Color3B(0, 255, 0));
    box->setPosition(100, 100);
    scene->addChild(box);
    // A texture rectangle shows only that part of the texture.
    auto part = Sprite::create(writeSheet("sheet_rect").substr(0, 0) + scratchDir() + "sheet_rect.png", Rect(32, 16, 16, 16));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getContentSize(), Size(16, 16));
    part->setPosition(300, 100);
    scene->addChild(part);
    draw();
    EXPECT_TRUE(near(at(100, 100), kGreen));
    EXPECT_TRUE(near(at(126, 100), kBlack));
    EXPECT_TRUE(near(at(300, 100), kYellow));
    // Changing the frame changes size and picture.
    ASSERT_TRUE(part->setSpriteFrame("red.png"));
    // An unknown name returns false and leaves the sprite as it was, which the 32 x 32 size below
    // confirms.
    EXPECT_FALSE(part->setSpriteFrame("none.png"));
    EXPECT_EQ(part->getContentSize(), Size(32, 32));
    draw();
    EXPECT_TRUE(near(at(300, 100), kRed));
}

// Nodes that cannot show are counted as culled and never become quads: ten sprites left of the
// screen, the nearest ending at x -84, and one with opacity 0 make the 11.
TEST_F(SpriteDrawTest, OffScreenAndInvisibleNodesAreNotSubmitted) {
    for (int i = 0; i < 10; ++i) {
        auto s = Sprite::createWithSpriteFrameName("red.png");
        s->setPosition(-100.f - i * 50, 300);
        scene->addChild(s);
    }
    auto shown = Sprite::createWithSpriteFrameName("red.png");
    shown->setPosition(320, 300);
    scene->addChild(shown);
    auto clear = Sprite::createWithSpriteFrameName("red.png");
    clear->setPosition(320, 400);
    clear->setOpacity(0);
    scene->addChild(clear);
    draw();
    EXPECT_EQ(renderer->getLastFrameStats().quads, 1u);
    EXPECT_GE(renderer->getLastFrameStats().culled, 11u);
}

// Consecutive quads with one texture join a batch, whichever frames they show. The last sprite
// uses the sheet again but may not join the first batch, since it must be drawn after the layer
// between them: 20 + 1 + 1 quads in 3 batches.
TEST_F(SpriteDrawTest, QuadsOfOneTextureShareABatch) {
    for (int i = 0; i < 20; ++i) {
        auto s = Sprite::createWithSpriteFrameName(i % 2 ? "red.png" : "trim.png");
        s->setPosition(40.f + i * 20, 300);
        scene->addChild(s);
    }
    auto dim = LayerColor::create(Color4B(0, 0, 0, 100));
    scene->addChild(dim);
    auto top = Sprite::createWithSpriteFrameName("red.png");
    top->setPosition(320, 800);
    scene->addChild(top);
    draw();
    EXPECT_EQ(renderer->getLastFrameStats().quads, 22u);
    EXPECT_EQ(renderer->getLastFrameStats().batches, 3u);  // sheet, colour layer, sheet
}

TEST_F(SpriteDrawTest, ClipRectanglesCutDrawing) {
    auto l = LayerColor::create(kRed, 200, 200);
    l->setPosition(100, 100);
    scene->addChild(l);
    // The frame is driven by hand instead of through draw(), because the clip has to be pushed
    // between beginFrame and the visit.
    renderer->beginFrame();
    renderer->pushClip(Rect(150, 150, 50, 50));
    scene->visit(renderer.get(), AffineTransform::IDENTITY, 0);
    renderer->popClip();
    renderer->endFrame();
    EXPECT_TRUE(near(at(175, 175), kRed));
    // Both black points lie inside the red layer, which covers 100..300 each way, and outside the
    // clip of 150..200, so only the clip can keep them black.
    EXPECT_TRUE(near(at(120, 120), kBlack));
    EXPECT_TRUE(near(at(250, 250), kBlack));
}

TEST_F(SpriteDrawTest, APictureDrawnAfterAClippedShapeIsNotCutByThatShapesClip) {
    // The shape is drawn by SDL under its clip; the picture after it, copied
    // straight into the target, shows outside that clip.
    auto shape = LayerColor::create(kRed, 200, 200);
    auto picture = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_TRUE(picture);
    picture->setPosition(400, 400);
    // The second round starts with whatever clip state the first one left behind, so a clip that
    // leaks from one frame into the next shows up as well.
    for (int frame = 0; frame < 2; ++frame) {
        renderer->beginFrame();
        renderer->pushClip(Rect(0, 0, 50, 50));
        shape->visit(renderer.get(), AffineTransform::IDENTITY, 0);
        renderer->popClip();
        picture->visit(renderer.get(), AffineTransform::IDENTITY, 0);
        renderer->endFrame();
        EXPECT_TRUE(near(at(25, 25), kRed)) << frame;
        EXPECT_TRUE(near(at(100, 100), kBlack)) << frame;
        EXPECT_TRUE(near(at(400, 400), kRed)) << frame;
    }
}

// NullRenderer still counts the quads it is given, so the visit of the scene can be checked
// without pixels. With no renderer at all, drawScene only has to return.
TEST_F(SpriteDrawTest, NullRendererAndNoRendererDrawNothingAndDoNotCrash) {
    auto s = Sprite::createWithSpriteFrameName("red.png");
    s->setPosition(100, 100);
    scene->addChild(s);
    NullRenderer null;
    Director::getInstance()->setRenderer(&null);
    Director::getInstance()->drawScene(true);
    EXPECT_EQ(null.getLastFrameStats().quads, 1u);
    Director::getInstance()->setRenderer(nullptr);
    Director::getInstance()->drawScene(true);
    // The director is handed bare pointers and null is a local, so the fixture's renderer goes
    // back in before the test ends.
    Director::getInstance()->setRenderer(renderer.get());
}

// Repeats the simplest sprite check on a real window. The window is half the 640 x 1136 design
// size, so the 32-pixel square becomes 16 pixels and covers 152..168 x 276..292.
TEST_F(SpriteDrawTest, AWindowRendererDrawsThroughSDLRenderGeometry) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver";
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(win);
    {
        // The renderer lives in an inner block so that it is destroyed before SDL_DestroyWindow
        // takes away the window it draws to.
        auto wr = WindowRenderer::create(win, "software", false);
        ASSERT_TRUE(wr);
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_BATCHING), "1");
        EXPECT_EQ(wr->getTargetPixelSize(), Size(320, 568));
        auto s = Sprite::createWithSpriteFrameName("red.png");
        s->setPosition(320, 568);  // the design centre: the window centre at half scale
        scene->addChild(s);
        Director::getInstance()->setRenderer(wr.get());
        Director::getInstance()->drawScene(true);
        // The dummy video driver presents into the window's surface.
        SDL_Surface* ws = SDL_GetWindowSurface(win);
        ASSERT_TRUE(ws);
        auto pixel = [ws](int x, int y) {
            // pitch is in bytes, so dividing by 4 turns the row offset into 32-bit pixels; this
            // holds only for a surface with 4 bytes per pixel.
            uint32_t p = static_cast<uint32_t*>(ws->pixels)[y * ws->pitch / 4 + x];
            uint8_t r, g, b;
            SDL_GetRGB(p, ws->format, &r, &g, &b);
            return Color4B(r, g, b, 255);
        };
        EXPECT_TRUE(near(pixel(160, 284), kRed)) << pixel(160, 284);
        EXPECT_TRUE(near(pixel(150, 284), kBlack)) << pixel(150, 284);
        EXPECT_EQ(wr->getLastFrameStats().quads, 1u);
        // Must come before the block closes: wr is destroyed there, and the director would be left
        // pointing at it.
        Director::getInstance()->setRenderer(renderer.get());
    }
    SDL_DestroyWindow(win);
}
