// The settings panel and the language chooser drawn off-screen over the
// menu's shared background, in English and in Russian, saved as pictures to
// look at (build/ui_png/settings_*.png, language_*.png); every text stays
// inside the box it stands in.
#include "menus/PopupLanguage.h"
#include "menus/PopupSetting.h"
#include "settings_fixture.h"

using namespace eng;
using menus_test::SettingsTest;

namespace {

// Opens the settings panel and the language chooser once per language, saves pictures of them,
// then measures labels and buttons against the box around them. Each pass runs in a fixed order:
// load the language, create and show the panel, let time pass, draw, measure. The measurements use
// node sizes and not the saved pixels, so a text that is too wide fails even if nobody looks at
// the picture. The panel is removed at the end of a pass, so the next language does not draw over
// it.
class SettingsScreensTest : public SettingsTest {
protected:
    void inLanguage(const std::string& code) {
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", code);
        // The reload takes no argument, so the code has to be stored under its key first.
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
    }
    std::string save(const std::string& name) {
        // Drawing first makes the saved picture show the nodes as they stand now, after the time
        // the caller let pass.
        draw();
        std::string path = pngDir() + name;
        EXPECT_TRUE(renderer->saveToPNG(path));
        return path;
    }
    // The width a label takes on screen, in panel points.
    static float widthOf(Node* node) { return node->getContentSize().width * node->getScaleX(); }
    // A button's title fits the button's picture, with a margin each side.
    static void expectTitleFits(ui::Button* button) {
        // A failed ASSERT leaves only this helper; the calling test goes on and still measures its
        // other nodes.
        ASSERT_TRUE(button);
        SCOPED_TRACE(button->getTitleText());
        EXPECT_FALSE(button->getTitleText().empty());
        EXPECT_LE(button->getTitleRenderer()->getContentSize().width, button->getContentSize().width - 40);
        EXPECT_LE(button->getTitleRenderer()->getContentSize().height, button->getContentSize().height);
    }
};

}  // namespace

TEST_F(SettingsScreensTest, TheSettingsPanelInBothLanguages) {
    for (const char* code : {"en", "ru"}) {
        SCOPED_TRACE(code);
        inLanguage(code);
        auto panel = PopupSetting::create();
        scene->addChild(panel, 19);
        SoundManager::getInstance()->setCanPlayBackgroundMusic(true);
        SoundManager::getInstance()->setCanPlaySoundEffect(false);
        signedIn(true);
        panel->Show();
        seconds(0.5);
        save(std::string("settings_") + code + ".png");

        Node* content = panel->getContentNode();
        const Size box = content->getContentSize();
        auto* title = dynamic_cast<Label*>(content->getChildByTag(PopupSetting::kTitleTag));
        EXPECT_LE(widthOf(title), box.width - 160);  // clear of the close button
        // The toggle is centred at x = 140 and the labels at x = -50. With a toggle 100 wide its
        // left edge is 90, so a label may reach 80 at most, which allows a half width of 130.
        const float toggleLeft = 140 - panel->getMusicToggle()->getContentSize().width / 2;
        // Starts at the icons' centre and grows to the widest icon's right edge: a 60 wide icon
        // gives -170, so labels must begin at -160 or further right.
        float iconRight = -200;
        for (Node* c : content->getChildren())
            if (c->getPosition().x == -200) iconRight = std::max(iconRight, -200 + widthOf(c) / 2);
        for (int tag :
             {PopupSetting::kMusicLabelTag, PopupSetting::kSoundLabelTag, PopupSetting::kServiceLabelTag}) {
            auto* line = dynamic_cast<Label*>(content->getChildByTag(tag));
            ASSERT_TRUE(line);
            SCOPED_TRACE(line->getString());
            EXPECT_GE(-50 - widthOf(line) / 2, iconRight + 10);
            EXPECT_LE(-50 + widthOf(line) / 2, toggleLeft - 10);
        }
        expectTitleFits(dynamic_cast<ui::Button*>(content->getChildByTag(PopupSetting::kTutorialButtonTag)));
        expectTitleFits(dynamic_cast<ui::Button*>(content->getChildByTag(PopupSetting::kLanguageButtonTag)));
        panel->removeFromParent();
    }
}

TEST_F(SettingsScreensTest, TheLanguageChooserInBothLanguages) {
    for (const char* code : {"en", "ru"}) {
        SCOPED_TRACE(code);
        inLanguage(code);
        auto panel = PopupSetting::create();
        scene->addChild(panel, 19);
        panel->Show();
        seconds(0.5);
        auto chooser = PopupLanguage::create();
        // The chooser is a child of the panel, so removing the panel at the end takes the chooser
        // away too.
        panel->addChild(chooser, PopupSetting::kLanguageChooserZ);
        chooser->Show();
        frames(6);  // under the cover, the spinner turning
        save(std::string("language_") + code + "_cover.png");
        seconds(0.5);
        save(std::string("language_") + code + ".png");

        Node* content = chooser->getContentNode();
        const Size box = content->getContentSize();
        auto* title = dynamic_cast<Label*>(content->getChildByTag(PopupLanguage::kTitleTag));
        EXPECT_LE(widthOf(title), box.width - 40);
        expectTitleFits(dynamic_cast<ui::Button*>(content->getChildByTag(PopupLanguage::kOkTag)));
        expectTitleFits(dynamic_cast<ui::Button*>(content->getChildByTag(PopupLanguage::kCancelTag)));
        ui::ListView* list = chooser->getLanguageList();
        for (ui::Widget* row : list->getItems())
            for (Node* c : row->getChildren())
                if (auto* caption = dynamic_cast<Label*>(c)) {
                    SCOPED_TRACE(caption->getString());
                    // The caption is taken to start 150 from the row's left edge and must stop 20
                    // before the list's right edge: in a list 500 wide it may be 330 wide.
                    EXPECT_LE(150 + widthOf(caption), list->getContentSize().width - 20);
                    EXPECT_LE(caption->getContentSize().height, PopupLanguage::kRowHeight);
                }
        panel->removeFromParent();
    }
}
