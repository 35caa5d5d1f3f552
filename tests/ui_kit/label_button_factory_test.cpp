// The label and button factories and the switch of a label's or a button's
// text and font to the current language.
#include <filesystem>

#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/UserDefaultEnc.h"
#include "services/Util.h"
#include "ui_kit_fixture.h"

using namespace eng;
using namespace ui_kit_test;
using eng::ui::TextureResType;
namespace fs = std::filesystem;

namespace {

// A bitmap font whose one glyph 'A' is an 8 x 10 block; its own size is 10.
std::string writeBitmapFont(const std::string& name) {
    // The block fills the top left 8 x 10 pixels of the 16 x 16 page and the rest is transparent.
    // That is the area the char line below cuts out with x=0 y=0 width=8 height=10.
    writePNG("uikit_bm_page.png", 16, 16, [](int x, int y) {
        return x < 8 && y < 10 ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 0);
    });
    // The descriptor names its page by bare file name. Fonts written under different names share
    // that one page, which is written again with the same pixels on a second call.
    return writeText(name,
                     "info face=\"t\" size=10\ncommon lineHeight=12 base=10 scaleW=16 scaleH=16 pages=1\n"
                     "page id=0 file=\"uikit_bm_page.png\"\nchars count=1\n"
                     "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=9 page=0\n");
}

// Gives the tests a scratch asset tree with one language, "en", whose text file and font are
// known, plus two plain pictures for the buttons. The text and font switches can then be checked
// against fixed values.
class FactoryTest : public UiKitTest {
protected:
    // The order matters: folders first, then the paths that point at them, then the language file,
    // its entry and the stored code, and last the reload that reads them.
    void SetUp() override {
        UiKitTest::SetUp();
        auto* fu = FileUtils::getInstance();
        fs::create_directories(scratchDir() + "languages");
        fs::create_directories(scratchDir() + "data");
        fu->setAssetRoot(scratchDir());
        // The language entry below names uikit_en.json without a folder, so the languages folder
        // is made a search path.
        fu->setSearchPaths({"languages"});
        fu->setWritablePath(scratchDir() + "data");
        // The stores are reset after the writable path is set and before the language code is
        // stored in one of them.
        UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();

        // The current language: English, with its own copy of the default
        // font so that a switch to it is visible in the resolved font path.
        languageFont = scratchDir() + "uikit_language.ttf";
        // Without overwrite_existing the copy would throw when an earlier test had already left
        // the file there.
        fs::copy_file(Label::defaultFontPath(), languageFont, fs::copy_options::overwrite_existing);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reload reads the file.
        std::ofstream(scratchDir() + "languages/uikit_en.json")
            << R"({"popup_ok": {"text": "Fine"}, "title": {"text": "Settings"}})";
        auto* mlm = MultiLanguageManager::getInstance();
        // Starting from empty metadata leaves "en" as the one language on the list, so its font is
        // the one a switch can pick.
        mlm->metaData = DataMetaLanguage();
        mlm->metaData.Languages.push_back({"en", "uikit_en.json", "pzen.json", "ENGLISH", languageFont});
        // The code has to equal the first field of the entry pushed above, and it has to be stored
        // before the reload.
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "en");
        LanguageManager::getInstance()->clearLanguagesMap();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        // If the language did not load, this fatal check skips the test body, so the tests don't
        // fail later for a reason that is hard to see.
        ASSERT_EQ(LanguageManager::getInstance()->getStringForKey("popup_ok"), "Fine");

        // The size sets the centre that the icon tests expect: 200 / 2 = 100 and 80 / 2 = 40.
        normal = solidPNG("uikit_btn.png", 200, 80, Color4B(0, 0, 255, 255));
        icon = solidPNG("uikit_icon.png", 30, 30, Color4B(0, 255, 0, 255));
    }
    // The managers are singletons and outlive the test, so the language entry and the loaded texts
    // are dropped here, before the base fixture is torn down.
    void TearDown() override {
        MultiLanguageManager::getInstance()->metaData = DataMetaLanguage();
        LanguageManager::getInstance()->clearLanguagesMap();
        UiKitTest::TearDown();
    }
    std::string languageFont, normal, icon;
};

}  // namespace

// ---- labels ----

TEST_F(FactoryTest, CreateLabelTellsTheFontKindFromThePathIgnoringCase) {
    // The two names differ by case alone. On a file system that ignores case they are one file,
    // which does no harm as the contents are equal.
    std::string fnt = writeBitmapFont("uikit_bm.fnt");
    std::string upperFnt = writeBitmapFont("UIKIT_BM.FNT");
    // The last two rows have no known extension. "fonts/headline" shows that a slash alone does
    // not make a name a font file; it is taken as a system font name.
    struct Case {
        std::string fontPath;
        Label::LabelType kind;
    } cases[] = {
        {"fonts/headline.ttf", Label::LabelType::TTF},
        {"fonts/HEADLINE.TTF", Label::LabelType::TTF},
        {"fonts/Headline.Ttf", Label::LabelType::TTF},
        {fnt, Label::LabelType::BMFONT},
        {upperFnt, Label::LabelType::BMFONT},
        {"Arial", Label::LabelType::STRING_TEXTURE},
        {"fonts/headline", Label::LabelType::STRING_TEXTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontPath);
        auto label = Util::createLabel(Vec2(120, 340), c.fontPath, "AAA", 36, TextHAlignment::RIGHT,
                                       TextVAlignment::BOTTOM);
        // The label is used right below, so a missing one ends the whole test and not just this
        // row.
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getLabelType(), c.kind);
        EXPECT_EQ(label->getString(), "AAA");
        EXPECT_EQ(label->getPosition(), Vec2(120, 340));
        EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
        EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
        // A bitmap label reports its size through its own getter. The other two kinds, system
        // fonts included, report it through the TrueType configuration.
        if (c.kind == Label::LabelType::BMFONT)
            EXPECT_FLOAT_EQ(label->getBMFontSize(), 36);
        else
            EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 36);
        if (c.kind == Label::LabelType::TTF) {
            // The path is kept as it was given, upper case included; the case is ignored just for
            // telling the kind.
            EXPECT_EQ(label->getTTFConfig().fontFilePath, c.fontPath);
        }
        if (c.kind == Label::LabelType::STRING_TEXTURE) {
            EXPECT_EQ(label->getSystemFontName(), c.fontPath);
        }
    }
}

TEST_F(FactoryTest, BitmapFontLabelKeepsItsOwnSizeUnlessGivenOneAboveZero) {
    std::string fnt = writeBitmapFont("uikit_bm.fnt");
    // Zero and a negative size both fall back to the size=10 of the descriptor, while the 36 in
    // the test above is taken as given.
    for (float size : {0.0f, -5.0f}) {
        auto label = Util::createLabel(Vec2::ZERO, fnt, "A", size);
        ASSERT_TRUE(label);
        EXPECT_FLOAT_EQ(label->getBMFontSize(), 10);
    }
    // A bitmap font that cannot be read gives no label.
    EXPECT_FALSE(Util::createLabel(Vec2::ZERO, scratchDir() + "missing.fnt", "A", 20));
}

// Takes the three kinds of label in turn. Each gets a new font of its own kind and has to keep the
// size it was created with.
TEST_F(FactoryTest, ChangeLabelFontPathKeepsSizeAndStyles) {
    auto label = Util::createLabel(Vec2::ZERO, "fonts/a.ttf", "Score", 30);
    label->enableOutline(Color4B(0, 173, 255, 255), 2);
    label->enableBold();
    Util::changeLabelFontPath(label, languageFont);
    const TTFConfig& cfg = label->getTTFConfig();
    EXPECT_EQ(cfg.fontFilePath, languageFont);
    // The configured path is what was asked for and the resolved path is the file in use, so both
    // are compared.
    EXPECT_EQ(label->getResolvedFontPath(), languageFont);
    EXPECT_FLOAT_EQ(cfg.fontSize, 30);
    EXPECT_EQ(cfg.outlineSize, 2);
    EXPECT_TRUE(cfg.bold);

    auto system = Util::createLabel(Vec2::ZERO, "Arial", "Score", 24);
    // For a system-font label the path argument is a font name, not a file.
    Util::changeLabelFontPath(system, "Verdana");
    EXPECT_EQ(system->getSystemFontName(), "Verdana");
    EXPECT_FLOAT_EQ(system->getSystemFontSize(), 24);

    std::string fnt = writeBitmapFont("uikit_bm.fnt");
    auto bitmap = Util::createLabel(Vec2::ZERO, fnt, "A", 20);
    // The upper-case extension has to be accepted here as well. The size stays at the given 20 and
    // does not go back to the font's own 10.
    std::string other = writeBitmapFont("uikit_bm2.FNT");
    Util::changeLabelFontPath(bitmap, other);
    EXPECT_EQ(bitmap->getBMFontFilePath(), other);
    EXPECT_FLOAT_EQ(bitmap->getBMFontSize(), 20);

    // A null label has to be ignored; getting past this call is the whole check.
    Util::changeLabelFontPath(nullptr, languageFont);
}

// Unlike the plain font change above, the language switch carries over just the size: outline,
// bold and the other styles are gone afterwards.
TEST_F(FactoryTest, ChangeLanguageLbSetsTheKeysTextAndTheLanguageFontAtTheLabelsOwnSize) {
    auto label = Util::createLabel(Vec2::ZERO, "fonts/a.ttf", "old", 33);
    // Both styles are set beforehand so that their loss can be seen.
    label->enableOutline(Color4B(0, 0, 0, 255), 3);
    label->enableBold();
    Util::changeLanguageLb(label, "title", 99);
    EXPECT_EQ(label->getString(), "Settings");
    const TTFConfig& cfg = label->getTTFConfig();
    EXPECT_EQ(cfg.fontFilePath, languageFont);
    EXPECT_FLOAT_EQ(cfg.fontSize, 33);  // the size argument plays no part
    EXPECT_EQ(cfg.outlineSize, 0);
    EXPECT_FALSE(label->isOutlined());
    EXPECT_FALSE(cfg.bold || cfg.italics || cfg.underline || cfg.strikethrough || cfg.distanceFieldEnabled);
    EXPECT_EQ(cfg.glyphs, GlyphCollection::DYNAMIC);

    // The empty key keeps the text; a system-font label turns TrueType.
    auto system = Util::createLabel(Vec2::ZERO, "Arial", "Keep me", 28);
    Util::changeLanguageLb(system, "", 0);
    EXPECT_EQ(system->getString(), "Keep me");
    EXPECT_EQ(system->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(system->getTTFConfig().fontFilePath, languageFont);
    EXPECT_FLOAT_EQ(system->getTTFConfig().fontSize, 28);

    // A key without a text shows what the text service gives for it.
    Util::changeLanguageLb(system, "no_such_key", 0);
    // The expected text is asked from the service, so this test does not fix what an unknown key
    // yields, just that the label shows the same.
    EXPECT_EQ(system->getString(), LanguageManager::getInstance()->getStringForKey("no_such_key"));

    Util::changeLanguageLb(nullptr, "title", 0);
}

// A label shrinks to its room and grows back to its own size when a shorter
// text fits; no room at all (a button whose picture is missing) leaves it as
// it is, never turned over by a negative scale.
TEST_F(FactoryTest, FitLabelWidthShrinksToTheRoomAndLeavesALabelWithoutRoomAlone) {
    auto label = Util::createLabel(Vec2::ZERO, "fonts/a.ttf", "A long caption", 30);
    const float own = label->getContentSize().width;
    ASSERT_GT(own, 0);
    // The expected scale is room / own width, capped at 1: half the width gives 0.5, and the exact
    // width still counts as fitting. Rooms of 0 and -20 leave the scale as it was.
    struct Case {
        float room, scale;
    } cases[] = {{own * 2, 1.f}, {own / 2, 0.5f}, {own, 1.f}, {0, 1.f}, {-20, 1.f}};
    for (const Case& c : cases) {
        // Put back before each row, so that the rows without room start from 1 and can show that
        // nothing was changed.
        label->setScale(1.f);
        Util::fitLabelWidth(label.get(), c.room);
        EXPECT_FLOAT_EQ(label->getScaleX(), c.scale) << "room " << c.room;
        EXPECT_FLOAT_EQ(label->getScaleY(), c.scale) << "room " << c.room;
    }
    // A label shrunk before takes its own size again once it fits.
    label->setScale(0.25f);
    // The fit has to go by the unscaled width, so the 0.25 from before is replaced by 1 and not
    // built upon.
    Util::fitLabelWidth(label.get(), own * 2);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.f);
    Util::fitLabelWidth(nullptr, 10);
}

// ---- buttons ----

TEST_F(FactoryTest, CreateButtonMakesAnOpacityButtonThatClicksWithoutGrowing) {
    // Captured by reference in the button's callback, so it is declared before the button and
    // outlives it.
    int clicks = 0;
    auto b = Util::createButton(
        normal, "", "", Vec2(320, 600), 0.7f, [&](Ref*) { ++clicks; }, icon, 1.5f);
    ASSERT_TRUE(b);
    scene->addChild(b);
    EXPECT_STREQ(b->getTypeName(), "ButtonOpacity");
    EXPECT_EQ(b->getPosition(), Vec2(320, 600));
    EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
    EXPECT_FLOAT_EQ(b->getZoomScale(), 0);
    EXPECT_TRUE(b->isCascadeOpacityEnabled());
    EXPECT_TRUE(b->isCascadeColorEnabled());
    EXPECT_TRUE(b->isNormalImageLoaded());

    ASSERT_EQ(b->getChildrenCount(), 1u);
    auto* iconSprite = dynamic_cast<Sprite*>(b->getChildren()[0]);
    ASSERT_NE(iconSprite, nullptr);
    // This is the middle of the 200 x 80 picture in the button's own units; the button's scale of
    // 0.7 plays no part in it.
    EXPECT_EQ(iconSprite->getPosition(), Vec2(100, 40));
    EXPECT_FLOAT_EQ(iconSprite->getScale(), 1.5f);

    down(Vec2(320, 600));
    // The picture keeps its scale under the finger, which goes with the zoom scale of 0 above.
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.0f);
    // The press fade reaches the icon through the cascade.
    EXPECT_EQ(iconSprite->getDisplayedOpacity(), 175);
    up(Vec2(320, 600));
    EXPECT_EQ(clicks, 1);
}

TEST_F(FactoryTest, CreateButtonWithoutAnIconOrWithAMissingOneAddsNoChild) {
    // No name and a name that cannot be found are treated alike: the button is still made, without
    // a child.
    for (const std::string& iconName : {std::string(), std::string("no_such_icon.png")}) {
        SCOPED_TRACE(iconName);
        auto b = Util::createButton(normal, "", "", Vec2::ZERO, 1, nullptr, iconName, 1);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->getChildrenCount(), 0u);
    }
}

TEST_F(FactoryTest, CreateButtonTakesAllPicturesFromSpriteFramesWhenTheNormalOneIsNoFile) {
    // Four bytes for each of the 16 x 16 pixels; the size has to match the picture size given to
    // the texture.
    std::vector<uint8_t> px(16 * 16 * 4, 200);
    auto tex = Texture2D::createWithBGRA(px.data(), px.size(), 16, 16);
    ASSERT_TRUE(tex);
    for (const char* name : {"uikit_frame.png", "uikit_frame_down.png", "uikit_frame_off.png"})
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::create(tex, Rect(0, 0, 16, 16), false, Vec2::ZERO, Size(16, 16)), name);
    // The normal name is no file on disk but a cached frame, and that decides the source for all
    // three pictures.
    auto b = Util::createButton("uikit_frame.png", "uikit_frame_down.png", "uikit_frame_off.png");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isNormalImageLoaded());
    EXPECT_TRUE(b->isPressedImageLoaded());
    EXPECT_TRUE(b->isDisabledImageLoaded());
    // A file normal picture makes the others files too: frames are not found.
    auto mixed = Util::createButton(normal, "uikit_frame_down.png", "");
    // The same name was loaded as a pressed picture above; here it is looked for as a file and not
    // found.
    EXPECT_FALSE(mixed->isPressedImageLoaded());
}

TEST_F(FactoryTest, AddSpriteToButtonCentresThePictureOrAddsNothing) {
    auto b = Util::createButton(normal);
    Sprite* s = Util::addSpriteToButton(b, icon);
    ASSERT_NE(s, nullptr);
    // The button is the sprite's parent, and the caller gets a plain pointer to it.
    EXPECT_EQ(s->getParent(), b.get());
    EXPECT_EQ(s->getPosition(), Vec2(100, 40));
    EXPECT_EQ(Util::addSpriteToButton(b, "no_such_icon.png"), nullptr);
    EXPECT_EQ(Util::addSpriteToButton(b, ""), nullptr);
    // The two failed calls above must not leave a child behind, so the first sprite is still the
    // one child.
    EXPECT_EQ(b->getChildrenCount(), 1u);
    EXPECT_EQ(Util::addSpriteToButton(nullptr, icon), nullptr);
}

TEST_F(FactoryTest, ChangeLanguageButtonWithTheEmptyKeyKeepsTheTitleAndChangesTheFont) {
    auto b = Util::createButton(normal);
    b->setTitleFontName("Arial");
    b->setTitleFontSize(40);
    b->setTitleText("Play");
    // Fixes the starting kind, so that the TrueType title further down is known to come from the
    // switch.
    ASSERT_EQ(b->getTitleRenderer()->getLabelType(), Label::LabelType::STRING_TEXTURE);

    Util::changeLanguageButton(b, "");
    EXPECT_EQ(b->getTitleText(), "Play");
    // The button's own record of the font and the label that draws the title are checked
    // separately, since they have to agree.
    EXPECT_EQ(b->getTitleFontName(), languageFont);
    Label* title = b->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Play");
    EXPECT_EQ(title->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(title->getResolvedFontPath(), languageFont);

    Util::changeLanguageButton(b, "popup_ok");
    // With a real key both the stored title and the drawn text change to the entry in
    // uikit_en.json.
    EXPECT_EQ(b->getTitleText(), "Fine");
    EXPECT_EQ(b->getTitleRenderer()->getString(), "Fine");

    Util::changeLanguageButton(nullptr, "popup_ok");
}
