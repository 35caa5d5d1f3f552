// Labels drawn off-screen: TrueType text shows, aligns, wraps and carries its
// outline and shadow; the picture is re-made only on change; bitmap fonts
// place their glyphs; letters come out as sprites; fonts fall back.
#include "render_fixture.h"

using namespace eng;
using namespace render_test;

namespace {

// Counts pixels in a world box that are close to a colour.
int countNear(OffscreenRenderer* r, const Rect& box, const Color4B& c, int tol = 40) {
    // Samples the centre of each unit square, hence the half added to x and y. The upper edges are
    // left out, so a box of 200 x 200 gives 40000 samples.
    int n = 0;
    for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
        for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
            if (near(r->getPixelAtWorld(Vec2(x + 0.5f, y + 0.5f)), c, tol)) ++n;
    return n;
}

// Leftmost world x in a box whose pixel is bright.
int leftmostBright(OffscreenRenderer* r, const Rect& box) {
    // Columns are the outer loop, so the first hit is the leftmost one. Red alone is tested, which
    // is enough for white text on the black background. The result is -1 if nothing is lit, which
    // lies below every lower bound it is compared with.
    for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
            if (r->getPixelAtWorld(Vec2(x + 0.5f, y + 0.5f)).r > 128) return x;
    return -1;
}

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kWhite(255, 255, 255, 255);

// A bitmap font: 'A' an 8 x 10 red block, 'B' a 6 x 10 green block on one
// 32 x 16 page; line height 12, size 10.
std::string writeBitmapFont() {
    // The two blocks touch at x 8 and the rest of the page is transparent, so a glyph cut one
    // pixel off would bring in its neighbour's colour or a gap.
    writePNG("bm_page.png", 32, 16, [](int x, int y) {
        if (y < 10 && x < 8) return kRed;
        if (y < 10 && x >= 8 && x < 14) return kGreen;
        return Color4B(0, 0, 0, 0);
    });
    // The space has no pixels and just an advance of 5. The kerning line pulls a B that follows an
    // A back by 1. The glyph with id 67 would need columns up to 38 and rows up to 20 on a 32 x 16
    // page.
    return writeText("bm.fnt",
                     "info face=\"test\" size=10 bold=0\n"
                     "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1\n"
                     "page id=0 file=\"bm_page.png\"\n"
                     "chars count=3\n"
                     "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0\n"
                     "char id=66 x=8 y=0 width=6 height=10 xoffset=0 yoffset=1 xadvance=7 page=0\n"
                     "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n"
                     "char id=67 x=30 y=10 width=8 height=10 xoffset=0 yoffset=0 xadvance=9 page=0\n"
                     "kerning first=65 second=66 amount=-1\n");
}

}  // namespace

class LabelTest : public RenderTest {};

TEST_F(LabelTest, TrueTypeTextIsVisibleInItsColour) {
    auto l = Label::createWithTTF("HELLO", "", 48);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getLabelType(), Label::LabelType::TTF);
    EXPECT_GT(l->getContentSize().width, 80);
    EXPECT_GT(l->getContentSize().height, 40);
    l->setTextColor(Color4B(0, 227, 255, 255));
    l->setPosition(320, 568);
    scene->addChild(l);
    draw();
    save("text");
    // The label is placed by its centre, so half the content size on each side gives the box it
    // claims to fill.
    Rect box(320 - l->getContentSize().width / 2, 568 - l->getContentSize().height / 2, l->getContentSize().width,
             l->getContentSize().height);
    // Glyph edges blend into the background, so a count of close pixels is asked for and not an
    // exact picture. The check below uses a wider tolerance, which makes it stricter: fainter
    // traces count as well.
    EXPECT_GT(countNear(renderer.get(), box, Color4B(0, 227, 255, 255), 30), 150);
    // Nothing of it outside its box.
    EXPECT_EQ(countNear(renderer.get(), Rect(0, 0, 640, 400), Color4B(0, 227, 255, 255), 60), 0);
}

TEST_F(LabelTest, MissingAndSystemFontsFallBackToTheDefaultFont) {
    auto missing = Label::createWithTTF("x", "fonts/none_such.ttf", 20);
    auto empty = Label::createWithTTF("x", "", 20);
    // A system label keeps the name it was asked for, although its glyphs come from the default
    // font.
    auto system = Label::createWithSystemFont("x", "Arial", 20);
    ASSERT_TRUE(missing && empty && system);
    EXPECT_EQ(missing->getResolvedFontPath(), Label::defaultFontPath());
    EXPECT_EQ(empty->getResolvedFontPath(), Label::defaultFontPath());
    EXPECT_EQ(system->getResolvedFontPath(), Label::defaultFontPath());
    EXPECT_EQ(system->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(system->getSystemFontName(), "Arial");
    EXPECT_GT(system->getContentSize().width, 0);
    // Both ended up with the same font and size, so the same text must measure the same.
    EXPECT_EQ(missing->getContentSize(), empty->getContentSize());
}

TEST_F(LabelTest, TheProgramsFallbackFontIsFoundThroughTheSearchPathsElseTheSystemFont) {
    // Read before the configuration is changed below; it is the value the last two checks expect
    // to come back.
    const std::string systemFont = Label::defaultFontPath();
    std::filesystem::create_directories(scratchDir() + "look");
    const std::string mono = scratchDir() + "look/fallback.ttf";
    // Relies on this DejaVu font being installed, because copy_file throws if the source is
    // missing. Overwriting lets the test run again in a scratch directory that already holds the
    // copy.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", mono,
                               std::filesystem::copy_options::overwrite_existing);
    FileUtils::getInstance()->setSearchPaths({scratchDir() + "look"});
    EngineConfig config;
    // A bare file name, so it can be found just through the search path set above; the result must
    // be the full path of the copy.
    config.fallbackFont = "fallback.ttf";
    setEngineConfig(config);
    EXPECT_EQ(Label::defaultFontPath(), mono);
    auto system = Label::createWithSystemFont("x", "Arial", 20);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getResolvedFontPath(), mono);
    // A fallback that is not there, or none at all: the system's own font.
    config.fallbackFont = "fonts/none_such.ttf";
    setEngineConfig(config);
    EXPECT_EQ(Label::defaultFontPath(), systemFont);
    // The configuration and the search paths are global, so both are put back. Left as they were,
    // later labels would look for their fallback font in the scratch directory.
    setEngineConfig(EngineConfig());
    FileUtils::getInstance()->setSearchPaths({});
    EXPECT_EQ(Label::defaultFontPath(), systemFont);
}

TEST_F(LabelTest, AlignmentPlacesLinesInsideTheBox) {
    // expectLeftBelow is the smallest and expectLeftAbove the largest x allowed. The box runs from
    // 100 to 500: text on the left starts near 100, centred text starts a little before the middle
    // at 300, and text on the right must start before 500 by its own width.
    struct Case {
        TextHAlignment h;
        int expectLeftBelow, expectLeftAbove;  // world x range of the first lit column
    } cases[] = {{TextHAlignment::LEFT, 100, 110}, {TextHAlignment::CENTER, 270, 300}, {TextHAlignment::RIGHT, 460, 495}};
    for (const auto& c : cases) {
        // The label of the previous case has to go, or its lit column could be found first.
        scene->removeAllChildren();
        auto l = Label::createWithTTF("II", "", 40, Size(400, 100), c.h, TextVAlignment::CENTER);
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(100, 500);
        EXPECT_EQ(l->getContentSize(), Size(400, 100));
        scene->addChild(l);
        draw();
        int left = leftmostBright(renderer.get(), Rect(100, 500, 400, 100));
        EXPECT_GE(left, c.expectLeftBelow) << static_cast<int>(c.h);
        EXPECT_LE(left, c.expectLeftAbove) << static_cast<int>(c.h);
    }
}

TEST_F(LabelTest, WrapWidthAndLineHeightMakeMoreLines) {
    auto one = Label::createWithTTF("one two three four five six", "", 30);
    // A height of 0 leaves the height to the text, while the width stays at the 150 asked for.
    // More than 2.5 times the height of one line means at least three lines.
    auto wrapped = Label::createWithTTF("one two three four five six", "", 30, Size(150, 0));
    ASSERT_TRUE(one && wrapped);
    EXPECT_EQ(wrapped->getContentSize().width, 150);
    EXPECT_GT(wrapped->getContentSize().height, one->getContentSize().height * 2.5f);
    float h = wrapped->getContentSize().height;
    // The number of lines does not change, so doubling the line height must double the content
    // height, give or take rounding.
    wrapped->setLineHeight(wrapped->getLineHeight() * 2);
    EXPECT_NEAR(wrapped->getContentSize().height, h * 2, 2);
    // A word wider than the box breaks between letters instead of overflowing.
    auto longWord = Label::createWithTTF("abcdefghijklmnopqrstuvwxyz", "", 30);
    // There is no space to break at, so the limit of 100 can only be met by splitting the word.
    // Here the limit is a maximum line width, not a box.
    longWord->setMaxLineWidth(100);
    EXPECT_GT(longWord->getContentSize().height, one->getContentSize().height * 2.5f);
    // Explicit line breaks count.
    auto lines = Label::createWithTTF("a\nb\nc", "", 30);
    EXPECT_NEAR(lines->getContentSize().height, 3 * lines->getLineHeight(), 1);
}

TEST_F(LabelTest, OutlineAndShadowShowInTheirColours) {
    auto l = Label::createWithTTF("H", "", 80);
    l->enableOutline(Color4B(0, 255, 0, 255), 4);
    // The shadow is shifted 8 to the right and 8 down. Letter and outline cover part of it, so
    // just the rim that sticks out can be counted as red.
    l->enableShadow(Color4B(255, 0, 0, 255), Size(8, -8));
    l->setPosition(320, 568);
    scene->addChild(l);
    draw();
    save("effects");
    Rect box(220, 468, 200, 200);
    EXPECT_GT(countNear(renderer.get(), box, kWhite, 30), 50);
    EXPECT_GT(countNear(renderer.get(), box, kGreen, 60), 50);
    EXPECT_GT(countNear(renderer.get(), box, kRed, 60), 20);
    // The label must be drawn again before looking, since the surface still holds the picture with
    // its effects.
    l->disableEffect();
    draw();
    EXPECT_EQ(countNear(renderer.get(), box, kGreen, 60), 0);
    // Bold text is wider.
    auto plain = Label::createWithTTF("WWW", "", 40);
    // Measured only, not drawn: the labels differ in nothing but boldness, so the extra width
    // comes from there.
    auto bold = Label::createWithTTF("WWW", "", 40);
    bold->enableBold();
    EXPECT_GT(bold->getContentSize().width, plain->getContentSize().width);
}

TEST_F(LabelTest, ThePictureIsRemadeOnlyWhenTextOrStyleChange) {
    auto l = Label::createWithTTF("12", "", 30);
    scene->addChild(l);
    draw();
    // Held, so that a new picture cannot take an old one's address.
    RefPtr<Texture2D> first = l->getTexture();
    ASSERT_TRUE(first);
    draw();
    // Neither the same text again nor a new position may cost a new picture; moving changes where
    // it is drawn, not what it holds.
    l->setString("12");
    l->setPosition(200, 200);
    draw();
    EXPECT_EQ(l->getTexture(), first);
    l->setString("123");
    // No draw comes between the change and the question, so getTexture itself must already answer
    // with the new picture.
    EXPECT_NE(l->getTexture(), first);
    // Held for the same reason as the first one, since the next check again compares addresses.
    RefPtr<Texture2D> second = l->getTexture();
    l->enableOutline(Color4B::BLACK, 2);
    EXPECT_NE(l->getTexture(), second);
}

TEST_F(LabelTest, BitmapFontGlyphsLandAtTheirAdvance) {
    std::string fnt = writeBitmapFont();
    auto l = Label::createWithBMFont(fnt, "AB A");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getLabelType(), Label::LabelType::BMFONT);
    // 'C' lies outside its page and is dropped; A(9) - 1 kerning + B(7) + space(5) + A(9).
    EXPECT_EQ(l->getContentSize(), Size(29, 12));
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(100, 100);
    scene->addChild(l);
    draw();
    save("bmfont");
    // Line top at y 112; A spans y 101..111 (yoffset 1), x 100..108.
    EXPECT_TRUE(near(at(104, 106), kRed)) << at(104, 106);
    EXPECT_TRUE(near(at(110, 106), kGreen)) << at(110, 106);  // B at 108 after kerning
    // The B at 108 advances by 7, so the space covers 115 to 120. The second A then spans 120 to
    // 128, and x 124 is its middle.
    EXPECT_TRUE(near(at(118, 106), Color4B(0, 0, 0, 255)));   // the space
    EXPECT_TRUE(near(at(124, 106), kRed));
    // All the glyphs come from one page, so they must go out together; the label is the only thing
    // in the scene.
    EXPECT_EQ(renderer->getLastFrameStats().batches, 1u);
    // A font size scales the glyphs.
    l->setBMFontSize(20);
    // The font is made for size 10, so 20 doubles everything: 29 x 12 becomes 58 x 24.
    EXPECT_EQ(l->getContentSize(), Size(58, 24));
    // Unreadable fonts give no label.
    EXPECT_FALSE(Label::createWithBMFont(scratchDir() + "none.fnt", "A"));
    // Unlike the missing file above, this one can be read but has neither a line height nor a page
    // to take glyphs from.
    std::string bad = writeText("bad.fnt", "info size=10\nchar id=65 x=0 y=0 width=8 height=10\n");
    EXPECT_FALSE(Label::createWithBMFont(bad, "A"));
}

TEST_F(LabelTest, LettersComeOutAsSpritesThatDrawInsteadOfTheLabel) {
    std::string fnt = writeBitmapFont();
    auto l = Label::createWithBMFont(fnt, "ABA");
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(100, 100);
    scene->addChild(l);
    int n = 0;
    while (l->getLetter(n)) ++n;
    // getLetter gives null past the end, which ends the loop above; three letters therefore mean
    // that indices 0 to 2 are valid. A negative index is answered with null too.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(l->getLetter(-1), nullptr);
    Sprite* b = l->getLetter(1);
    EXPECT_EQ(b->getContentSize(), Size(6, 10));
    // The green must leave y 106 and turn up at 156. If the label still drew its own text as well,
    // the old place would stay green.
    b->setPositionY(b->getPositionY() + 50);  // lift B alone
    draw();
    EXPECT_TRUE(near(at(104, 106), kRed));
    EXPECT_TRUE(near(at(110, 106), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(at(110, 156), kGreen)) << at(110, 156);

    auto t = Label::createWithTTF("Hi there", "", 40);
    t->setPosition(320, 800);
    scene->addChild(t);
    int m = 0;
    while (t->getLetter(m)) ++m;
    // "Hi there" has eight characters with its space, so a letter without pixels still takes an
    // index and the indices match those of the text.
    EXPECT_EQ(m, 8);
    EXPECT_GT(t->getLetter(0)->getContentSize().width, 10);
    draw();
    save("letters");
    EXPECT_GT(countNear(renderer.get(), Rect(220, 760, 200, 80), kWhite, 30), 100);
    // New text re-uses the letters.
    t->setString("Yo");
    // Eight letter sprites existed before. With two characters left, index 2 must give null even
    // though a sprite was once made for it.
    EXPECT_TRUE(t->getLetter(1));
    EXPECT_FALSE(t->getLetter(2));
}

TEST_F(LabelTest, UntrustedTextWithBrokenUtf8StillLaysOut) {
    // The bytes ff and fe cannot occur in UTF-8, and e2 82 begins a three-byte character whose
    // last byte is missing.
    std::string text = "ok \xff\xfe bad \xe2\x82 end";
    auto l = Label::createWithTTF(text, "", 20);
    ASSERT_TRUE(l);
    EXPECT_GT(l->getContentSize().width, 0);
    // The readable characters alone, spaces included, are 3 + 5 + 4 = 12, so the check holds
    // whether broken bytes are dropped or replaced. What it rules out is text cut off at the first
    // bad byte.
    EXPECT_GT(l->getStringLength(), 10);
    scene->addChild(l);
    draw();
}
