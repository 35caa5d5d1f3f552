// The shipped second language through the game's own services: a launch with
// Russian stored starts in Russian, a change of language re-texts labels and
// buttons in the new language's font and back, and long Russian texts drawn by
// the label factory fit the boxes their screens give them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/layer_color.h"
#include "engine/render/sdl_renderer.h"
#include "services/GameApplication.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"
#include "startup_fixture.h"
#include "support/json_files.h"
#include "support/scratch_files.h"
#include "ui/ButtonOpacity.h"

namespace fs = std::filesystem;

namespace {

// Fixture for launches in a chosen language. It empties the language services, reads the shipped
// text files on its own as the expected values, and owns the application and the renderer so that
// it can take them down in a fixed order.
class LanguageSwitchTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        if (IsSkipped()) return;
        auto* mlm = MultiLanguageManager::getInstance();
        // These services are singletons and would carry texts from one test to the next; emptied,
        // they have to load what the launch asks for.
        mlm->metaData = DataMetaLanguage();
        mlm->puzzleData = DataLanguagePuzzle();
        mlm->clearLanguagesMap();
        LanguageManager::resetForTests();
        // Parsed apart from the game's services, so a mistake in their loading can't also change
        // the expected texts.
        ru_ = test_support::json(languages() / "ru.json");
        en_ = test_support::json(languages() / "en.json");
        ASSERT_TRUE(ru_.IsObject() && en_.IsObject());
    }
    static fs::path languages() { return fs::path(TARVOLIN_TEST_ASSET_DIR) / "languages"; }
    // Looks for the key first, because operator[] on a missing member is an assertion failure in
    // rapidjson; a missing key gives an empty string.
    static std::string textOf(const rapidjson::Document& doc, const char* key) {
        return doc.HasMember(key) ? doc[key]["text"].GetString() : "";
    }
    std::string ru(const char* key) const { return textOf(ru_, key); }
    std::string en(const char* key) const { return textOf(en_, key); }
    // Returns void because ASSERT_TRUE can only be used in such a function. The application is
    // kept in a member, as it has to outlive this call and stay until TearDown().
    void launch() {
        app_ = createGameApplication();
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
    }
    // What the language chooser does for a chosen row.
    static void choose(const std::string& code) {
        // The code is stored first, since both reloads go by the stored language. Screen texts and
        // puzzle texts belong to two services, and leaving one out would give a mix of languages.
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", code);
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        MultiLanguageManager::getInstance()->reloadPuzzleLanguage();
    }
    static std::string currentFont() {
        return MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    }

    void TearDown() override {
        app_.reset();  // stores the settings while the data folder is still there
        eng::Director::getInstance()->reset();
        // The director has only a plain pointer to the renderer, so it has to forget it before the
        // next line frees the object. The base class comes last because it clears away the folder
        // the application still writes to.
        eng::Director::getInstance()->setRenderer(nullptr);
        renderer_.reset();
        StartupFixture::TearDown();
    }

    std::unique_ptr<eng::Application> app_;
    std::unique_ptr<eng::OffscreenRenderer> renderer_;
    rapidjson::Document ru_, en_;
};

// The length check comes first because the subtraction is unsigned and would wrap around for a
// short s. With "/x/fonts/body.ttf" (17) and "fonts/body.ttf" (14), the comparison starts at index
// 3.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(LanguageSwitchTest, ALaunchWithRussianStoredStartsWithRussianTextsPuzzleTextsAndFont) {
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "ru");
    launch();
    auto* lm = LanguageManager::getInstance();
    for (const char* key : {"popupsetting_title", "popup_pause_title", "popupinvitation_title"}) {
        EXPECT_EQ(lm->getStringForKey(key), ru(key)) << key;
        // Guards the line above: if both languages had the same text, or both lacked the key, a
        // match wouldn't show which file was loaded.
        EXPECT_NE(ru(key), en(key)) << key;
    }
    EXPECT_EQ(currentFont(), "fonts/body_ru.ttf");
    // The name alone isn't enough; the font has to be found on the search path too.
    EXPECT_FALSE(eng::FileUtils::getInstance()->fullPathForFilename(currentFont()).empty());

    DataLanguagePuzzle shipped;
    std::string err;
    // Reads the shipped puzzle file directly, to compare it with what the launch loaded.
    ASSERT_TRUE(test_support::readWithCereal(languages() / "pzru.json", shipped, err)) << err;
    const DataLanguagePuzzle loaded = MultiLanguageManager::getInstance()->getPuzzleDatalanguage();
    EXPECT_EQ(loaded.PuzzleTitle, shipped.PuzzleTitle);
    // Stops here on different sizes, so that index 0 below isn't read from a shorter list.
    ASSERT_EQ(loaded.Packages.size(), shipped.Packages.size());
    EXPECT_EQ(loaded.Packages[0].PackageTitle, shipped.Packages[0].PackageTitle);
    // -1 means that no such line was logged during the launch.
    EXPECT_EQ(logIndex("Language file parsing error!"), -1);
    EXPECT_EQ(logIndex("cpp PvpManager"), -1);
}

TEST_F(LanguageSwitchTest, ChoosingALanguageReTextsLabelsAndButtonsInItsFontAndBack) {
    launch();
    // With no stored language the launch falls back to English, which the later comparisons start
    // from.
    ASSERT_EQ(MultiLanguageManager::getInstance()->getCurrentLanguageCode(), "en");
    auto* lm = LanguageManager::getInstance();
    auto label =
        Util::createLabel(eng::Vec2(320, 600), currentFont(), lm->getStringForKey("popupsetting_title"), 80,
                          eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    ASSERT_TRUE(label);
    auto button = Util::createButton("btn_empty_v3.png", "", "", eng::Vec2(320, 400), 0.7f, nullptr, "", 1);
    ASSERT_TRUE(button);
    Util::changeLanguageButton(button, "popupsetting_language");
    // Taken before the first switch, so that it holds the English title for the whole loop.
    const std::string englishPuzzleTitle =
        MultiLanguageManager::getInstance()->getPuzzleDatalanguage().PuzzleTitle;

    struct Step {
        const char* code;
        const char* font;
        bool russian;
    };
    // To Russian, back and to Russian again, so that a text or font left over from the step before
    // would be noticed in both directions.
    for (Step s : {Step{"ru", "fonts/body_ru.ttf", true}, Step{"en", "fonts/body.ttf", false},
                   Step{"ru", "fonts/body_ru.ttf", true}}) {
        SCOPED_TRACE(s.code);
        choose(s.code);
        // Existing labels and buttons don't follow the switch by themselves; each has to be given
        // its key again. With 0 as the last argument the label stays at its size of 80.
        Util::changeLanguageLb(label, "popupsetting_title", 0);
        Util::changeLanguageButton(button, "popupsetting_language");
        EXPECT_EQ(label->getString(), s.russian ? ru("popupsetting_title") : en("popupsetting_title"));
        EXPECT_EQ(label->getTTFConfig().fontFilePath, s.font);
        EXPECT_EQ(label->getTTFConfig().fontSize, 80);
        // The configuration holds the short name that was asked for, the resolved path the file
        // really opened, which is why just its end is compared.
        EXPECT_TRUE(endsWith(label->getResolvedFontPath(), s.font)) << label->getResolvedFontPath();
        EXPECT_EQ(button->getTitleText(),
                  s.russian ? ru("popupsetting_language") : en("popupsetting_language"));
        EXPECT_EQ(button->getTitleFontName(), s.font);
        const std::string title = MultiLanguageManager::getInstance()->getPuzzleDatalanguage().PuzzleTitle;
        // The title must differ from the English one exactly in the Russian steps, and match it
        // again after the switch back.
        EXPECT_EQ(title != englishPuzzleTitle, s.russian) << title;
    }
}

TEST_F(LanguageSwitchTest, LongRussianTextsFitTheBoxesOfTheirScreens) {
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "ru");
    launch();
    renderer_ = eng::OffscreenRenderer::create(640, 1136);
    ASSERT_TRUE(renderer_);
    auto* director = eng::Director::getInstance();
    // The director gets a plain pointer; the fixture's member keeps the renderer alive until
    // TearDown() has detached it.
    director->setRenderer(renderer_.get());
    auto scene = eng::Scene::create();
    director->replaceScene(scene);
    director->stepSeconds(1);  // past the fade between the scenes
    // Lowest layer: the background is at -2, the bands at -1 and the labels at the default 0, so
    // that the texts stay visible.
    scene->addChild(eng::LayerColor::create(eng::Color4B(30, 40, 70, 255)), -2);

    // Size, width of the box the text stands in (a button's scale already
    // applied), wrap width and most lines, as the screens lay them out.
    struct Case {
        const char* key;
        float size;
        float box;
        float wrap;
        int lines;
        bool bold;
    };
    // Where a button is drawn at scale 0.7, both size and box are scaled: 40 x 0.7 = 28 for the
    // text and 280 x 0.7 = 196 for the width.
    const Case cases[] = {
        {"popupconfirm_syncdata_title", 55, 570, 0, 1, true},             // confirm popup title
        {"popupconfirm_packlocked_description", 30, 400, 400, 3, false},  // confirm popup text
        {"popupinternetdisconnect_desc", 30, 400, 400, 3, false},
        {"popupconfirm_waiting_description", 30, 400, 400, 3, false},
        {"popupconfirm_syncdata_no", 40 * 0.7f, 280 * 0.7f, 0, 1, false},  // confirm popup button
        {"layer_mainmenu_btnpuzzle", 30, 184, 0, 1, false},                // main menu mode button
        {"scenemulti_invite", 40, 280, 0, 1, false},                       // online room menu button
        {"popup_complete_puzzle_lose", 56, 580, 0, 1, false},
        {"popup_rate_title", 62, 580, 0, 1, false},
        {"poup_rate_preview", 24, 640, 0, 1, false},
        {"popup_loadingenterinvitation_description", 50, 640, 0, 1, false},  // loading popup
    };
    // The y axis points up, so the column starts 30 below the upper edge and top goes down from
    // there.
    float top = 1136 - 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string text = LanguageManager::getInstance()->getStringForKey(c.key);
        // Stops if the launch didn't give the Russian text, since measuring another one would
        // prove nothing about this language.
        ASSERT_EQ(text, ru(c.key));
        auto label = Util::createLabel(eng::Vec2(320, 0), currentFont(), text, c.size,
                                       eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
        ASSERT_TRUE(label);
        if (c.wrap > 0) {
            // Has to come before the measuring below, because wrapping trades width for height.
            label->setMaxLineWidth(c.wrap);
            label->setLineHeight(40);
        }
        // Outline and bold are set before the size is read, so that the space they take counts as
        // well.
        label->enableOutline(eng::Color4B(75, 40, 3, 255), 3);
        if (c.bold) label->enableBold();
        EXPECT_TRUE(endsWith(label->getResolvedFontPath(), "fonts/body_ru.ttf"));
        const eng::Size size = label->getContentSize();
        EXPECT_LE(size.width, c.box) << text;
        // Allows 1.4 times the text size for a line, but at least 40. Three lines at size 30 may
        // be 3 x 42 = 126 high; one line at size 24 gets 40, not 33.6.
        EXPECT_LE(size.height, c.lines * std::max(40.f, c.size * 1.4f)) << text;
        // The band is exactly as wide as the box, so in the saved picture a text that is too long
        // sticks out of it.
        auto band = eng::LayerColor::create(eng::Color4B(70, 90, 140, 255), c.box, size.height);
        label->setPosition(320, top - size.height / 2);
        // A layer is placed by its lower left corner and the label by its centre. For a box of 570
        // the band starts at 320 - 285 = 35 and is centred under the text.
        band->setPosition(320 - c.box / 2, top - size.height);
        scene->addChild(band, -1);
        scene->addChild(label);
        // Moves below this text with a gap of 24, so that the samples don't overlap.
        top -= size.height + 24;
    }
    director->drawScene(true);
    // The picture is for looking at; the test itself only asks that it could be saved.
    const std::string png = test_support::scratchDir() + "long_russian_texts.png";
    EXPECT_TRUE(renderer_->saveToPNG(png));
    std::printf("drawn to %s\n", png.c_str());
}
