// The language chooser: its rows and texts, the cover that keeps touches off
// for a moment after it is shown and after each selection, a selection that
// re-texts every open screen at once (hidden ones too: a settings panel and
// the shop), Cancel going back to the language it was opened with, OK
// keeping the choice, and the odd lists (a code twice, no languages, a row
// the list no longer has).
#include "menus/PopupLanguage.h"

#include <cmath>

#include "engine/platform/user_default.h"
#include "menus/PopupSetting.h"
#include "menus/PopupShop.h"
#include "settings_fixture.h"

using namespace eng;
using menus_test::SettingsTest;

namespace {

// Builds the chooser on a shown settings panel, beside a second settings panel and a shop that are
// never shown, so one selection can be checked on visible and hidden screens alike. Tests call
// open() first, then drive the chooser through tapRow() and tapButton() and compare stored code,
// highlights and texts.
class PopupLanguageTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // A skip in the base set-up does not end this function by itself. The members then stay
        // null, which TearDown copes with.
        if (IsSkipped()) return;
        // Records touches that get through to what lies beneath; tests expect its count to stay 0
        // even for taps the cover refuses.
        below = std::make_unique<ui_kit_test::BelowRecorder>(scene.get());
        // The chooser's one opener: the settings panel, on the menu.
        settings = PopupSetting::create();
        ASSERT_TRUE(settings);
        scene->addChild(settings, 19);
        settings->Show();
        seconds(0.5);
        // Other observers that are never shown.
        hiddenSettings = PopupSetting::create();
        scene->addChild(hiddenSettings, 20);
        shop = PopupShop::create();
        ASSERT_TRUE(shop);
        scene->addChild(shop, 21);
        chooser = PopupLanguage::create();
        ASSERT_TRUE(chooser);
        settings->addChild(chooser, PopupSetting::kLanguageChooserZ);
    }
    // Releases the references before the base fixture tears down. Left to the destructor, they
    // would keep the nodes alive until after that tear-down.
    void TearDown() override {
        chooser = nullptr;
        settings = nullptr;
        hiddenSettings = nullptr;
        shop = nullptr;
        below.reset();
        SettingsTest::TearDown();
    }
    // Shows the chooser and waits out its animation and its cover.
    void open() {
        chooser->Show();
        // Half a second is well beyond the cover's 0.2 s, so a tap right after open() is taken.
        seconds(0.5);
        ASSERT_FALSE(chooser->getIsLoading());
    }
    // Finds a row by its language code, which is the row's name. The first match wins, so a code
    // listed twice never yields its later row; an unknown code gives null.
    ui::Widget* row(const std::string& code) const {
        for (ui::Widget* r : chooser->getLanguageList()->getItems())
            if (r->getName() == code) return r;
        return nullptr;
    }
    void tapRow(const std::string& code) {
        ui::Widget* r = row(code);
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE(r) << code;
        tap(centreOf(r));
    }
    // One flag per row in list order, so comparing with {false, true} checks the number of rows as
    // well as which one is highlighted.
    std::vector<bool> highlights() const {
        std::vector<bool> shown;
        for (ui::Widget* r : chooser->getLanguageList()->getItems())
            shown.push_back(r->getChildByName(PopupLanguage::kHighlightName)->isVisible());
        return shown;
    }
    Label* title() const {
        return dynamic_cast<Label*>(chooser->getContentNode()->getChildByTag(PopupLanguage::kTitleTag));
    }
    ui::Button* chooserButton(int tag) const {
        return dynamic_cast<ui::Button*>(chooser->getContentNode()->getChildByTag(tag));
    }
    static Label* settingsTitle(PopupSetting* panel) {
        return dynamic_cast<Label*>(panel->getContentNode()->getChildByTag(PopupSetting::kTitleTag));
    }
    // Reads the puzzle language data held by the manager, not a label, so it shows whether that
    // data was reloaded along with the screens.
    static std::string puzzleTitle() {
        return MultiLanguageManager::getInstance()->getPuzzleDatalanguage().PuzzleTitle;
    }
    void tapButton(int tag) { tap(centreOf(chooserButton(tag))); }
    // Every text of both panels is in the language of the code.
    void expectTextsIn(const std::string& code) {
        // Russian has a font file of its own; any other code passed here is expected in the common
        // one.
        const std::string fontFile = code == "ru" ? "fonts/body_ru.ttf" : "fonts/body.ttf";
        EXPECT_EQ(title()->getString(), shipped(code, "popuplanguage_title"));
        EXPECT_EQ(title()->getTTFConfig().fontFilePath, fontFile);
        EXPECT_EQ(chooserButton(PopupLanguage::kOkTag)->getTitleText(), shipped(code, "popuplanguage_ok"));
        EXPECT_EQ(chooserButton(PopupLanguage::kCancelTag)->getTitleText(),
                  shipped(code, "popuplanguage_cancel"));
        EXPECT_EQ(chooserButton(PopupLanguage::kOkTag)->getTitleFontName(), fontFile);
        // The same checks run on the shown panel and the hidden one, so a re-text that skipped
        // invisible screens would fail here.
        for (PopupSetting* panel : {settings.get(), hiddenSettings.get()}) {
            EXPECT_EQ(settingsTitle(panel)->getString(), shipped(code, "popupsetting_title"));
            EXPECT_EQ(settingsTitle(panel)->getTTFConfig().fontFilePath, fontFile);
            auto* tutorial = dynamic_cast<ui::Button*>(
                panel->getContentNode()->getChildByTag(PopupSetting::kTutorialButtonTag));
            EXPECT_EQ(tutorial->getTitleText(), shipped(code, "popupsetting_tutorial"));
        }
        auto* shopTitle = dynamic_cast<Label*>(shop->getContentNode()->getChildByTag(PopupShop::kTitleTag));
        ASSERT_TRUE(shopTitle);
        EXPECT_EQ(shopTitle->getString(), shipped(code, "popupshop_title"));
        EXPECT_EQ(shopTitle->getTTFConfig().fontFilePath, fontFile);
        // No widget is involved here: the current language's lookup itself must give the text of
        // the code.
        EXPECT_EQ(text("popupsetting_music"), shipped(code, "popupsetting_music"));
    }

    RefPtr<PopupSetting> settings, hiddenSettings;
    RefPtr<PopupShop> shop;
    RefPtr<PopupLanguage> chooser;
    std::unique_ptr<ui_kit_test::BelowRecorder> below;
};

}  // namespace

// Positions are measured from the middle of the panel. With a panel 600 high, the title would
// stand at y = 220 and both buttons at y = -195.
TEST_F(PopupLanguageTest, EveryLanguageHasARowInItsOwnFontAndTheCurrentOneIsHighlighted) {
    EXPECT_FALSE(chooser->isVisible());
    open();
    Node* panel = chooser->getContentNode();
    const Size box = panel->getContentSize();
    EXPECT_GT(box.width, 0);
    EXPECT_EQ(chooser->getPopCloseType(), POPUP_CLOSE_BUTTONS_ONLY);
    EXPECT_EQ(title()->getPosition(), Vec2(0, box.height / 2 - 80));
    EXPECT_FLOAT_EQ(title()->getTTFConfig().fontSize, 80);
    EXPECT_EQ(title()->getTextColor(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(title()->getOutlineColor(), Color4B(0, 173, 255, 255));
    EXPECT_EQ(title()->getOutlineSize(), 4);
    for (auto [tag, x] :
         {std::pair{PopupLanguage::kOkTag, -125.0f}, std::pair{PopupLanguage::kCancelTag, 125.0f}}) {
        ui::Button* b = chooserButton(tag);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->getPosition(), Vec2(x, 105 - box.height / 2));
        EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
        EXPECT_FLOAT_EQ(b->getTitleFontSize(), 40);
        EXPECT_EQ(b->getLocalZOrder(), 1);
    }
    EXPECT_EQ(chooserButton(PopupLanguage::kOkTag)->getTitleText(), text("popuplanguage_ok"));
    EXPECT_EQ(chooserButton(PopupLanguage::kCancelTag)->getTitleText(), text("popuplanguage_cancel"));

    ui::ListView* list = chooser->getLanguageList();
    EXPECT_EQ(list->getParent(), panel);
    EXPECT_EQ(list->getPosition(), Vec2(0, 25));
    EXPECT_FLOAT_EQ(list->getContentSize().width, box.width - 20);
    // A copy of the language list; row i must match entry i, so the order counts too.
    const DataMetaLanguage meta = MultiLanguageManager::getInstance()->getMetaDataLanguage();
    ASSERT_EQ(list->getItems().size(), meta.Languages.size());
    ASSERT_GE(meta.Languages.size(), 2u);
    for (size_t i = 0; i < meta.Languages.size(); ++i) {
        const DataMetaLanguageContain& entry = meta.Languages[i];
        SCOPED_TRACE(entry.LanguageCode);
        ui::Widget* r = list->getItems()[i];
        EXPECT_EQ(r->getName(), entry.LanguageCode);
        // Rows are 80 high, so the caption's y of 40 with a vertical anchor of 0.5 centres it, and
        // its left edge stands at x = 150.
        EXPECT_EQ(r->getContentSize(), Size(box.width - 20, 80));
        // The caption is told apart by its type alone; with several labels in a row the last would
        // be taken.
        Label* caption = nullptr;
        for (Node* c : r->getChildren())
            if (auto* l = dynamic_cast<Label*>(c)) caption = l;
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->getString(), entry.DisplayText);
        EXPECT_EQ(caption->getTTFConfig().fontFilePath, entry.DisplayFont);
        EXPECT_EQ(caption->getPosition(), Vec2(150, 40));
        EXPECT_EQ(caption->getAnchorPoint(), Vec2(0, 0.5f));
    }
    EXPECT_EQ(highlights(), (std::vector<bool>{true, false}));
    EXPECT_EQ(chooser->getSelectedIndex(), 0);
    // With nothing stored the first row is highlighted, yet the opened code stays empty. Cancel
    // relies on that difference to restore "never chosen" rather than "en".
    EXPECT_EQ(chooser->getOpenedLanguageCode(), "");

    // Opened with Russian stored, the Russian row is the highlighted one.
    chooser->Hide();
    seconds(0.5);
    // Written straight to the store with no selection made, so the highlight can follow only if
    // showing the chooser reads the store again.
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "ru");
    open();
    EXPECT_EQ(highlights(), (std::vector<bool>{false, true}));
    EXPECT_EQ(chooser->getOpenedLanguageCode(), "ru");
}

TEST_F(PopupLanguageTest, TouchesDoNothingForAFifthOfASecondAfterShowWhileTheSpinnerTurns) {
    chooser->Show();
    ui::Layout* cover = chooser->getLoadingOverlay();
    EXPECT_TRUE(chooser->getIsLoading());
    EXPECT_TRUE(cover->isVisible());
    // Three times the 640 by 1136 design size, because the cover itself turns. Its half width of
    // 960 exceeds the window's half diagonal of about 652, so no angle uncovers a corner.
    EXPECT_EQ(cover->getContentSize(), Size(640 * 3, 1136 * 3));
    EXPECT_EQ(cover->getBackGroundColorOpacity(), 60);
    EXPECT_EQ(cover->getPosition(), Vec2(320, 568));
    frames(3);
    ASSERT_TRUE(row("ru"));
    tapRow("ru");  // down, a frame, up
    frames(3);
    // Three frames, one within the tap and three more make 7. At 60 frames a second a full turn
    // gives 360 * 7 / 60 = 42 degrees, the same as 90 * 7 / 15.
    EXPECT_NEAR(cover->getRotation(), 90.0f * 7 / 15, 1e-2);  // a full turn a second
    tapButton(PopupLanguage::kCancelTag);
    EXPECT_EQ(stored("key_langcode"), "");
    EXPECT_TRUE(chooser->getIsShowing());
    EXPECT_EQ(highlights(), (std::vector<bool>{true, false}));
    EXPECT_EQ(below->began, 0);

    // The Cancel tap took the eighth frame, so these five end at 13 frames, just past the 12 that
    // make 0.2 s.
    frames(5);  // 0.2 s after the show
    EXPECT_FALSE(chooser->getIsLoading());
    EXPECT_FALSE(cover->isVisible());
    // The same tap that was refused above now selects, so it was the cover that stopped it.
    tapRow("ru");
    EXPECT_EQ(stored("key_langcode"), "ru");
}

TEST_F(PopupLanguageTest, ASelectionReTextsEveryScreenAtOnceAndASecondOneWithinTheCoverIsIgnored) {
    ASSERT_FALSE(hiddenSettings->isVisible());
    ASSERT_FALSE(shop->isVisible());
    open();
    // Counting starts after the chooser is open, so posts and clicks from the set-up do not reach
    // the totals.
    countLanguagePosts();
    AudioEngine::clearRecord();
    // Loads the puzzle texts first, so that the English title is a real baseline for the
    // comparisons after each selection.
    MultiLanguageManager::getInstance()->reloadPuzzleLanguage();
    const std::string englishPuzzles = puzzleTitle();

    tapRow("ru");
    EXPECT_EQ(stored("key_langcode"), "ru");
    EXPECT_EQ(languagePosts, 1);
    EXPECT_EQ(clickIds().size(), 1u);
    EXPECT_EQ(highlights(), (std::vector<bool>{false, true}));
    EXPECT_EQ(chooser->getSelectedIndex(), 1);
    expectTextsIn("ru");
    EXPECT_NE(puzzleTitle(), englishPuzzles);
    EXPECT_TRUE(chooser->getIsLoading());

    frames(2);
    tapRow("en");  // still under the cover
    EXPECT_EQ(stored("key_langcode"), "ru");
    EXPECT_EQ(languagePosts, 1);

    // Two frames, one in the refused tap and these twelve make 15, or 0.25 s since the selection.
    // The cover is gone, provided the refused tap did not renew it.
    seconds(0.2);
    tapRow("en");
    EXPECT_EQ(stored("key_langcode"), "en");
    EXPECT_EQ(languagePosts, 2);
    expectTextsIn("en");
    EXPECT_EQ(puzzleTitle(), englishPuzzles);
    EXPECT_FALSE(hiddenSettings->isVisible());
    EXPECT_FALSE(shop->isVisible());
    EXPECT_EQ(below->began, 0);
}

// Each selection shows the cover again. If each showing added another rotation to those already
// running, the cover would turn faster with every choice.
TEST_F(PopupLanguageTest, SelectionsInARowLeaveTheSpinnerAtOneTurnASecond) {
    open();
    for (const char* code : {"ru", "en", "ru"}) {
        tapRow(code);
        // Longer than the 0.2 s cover, so the next tap is taken and really starts the spinner
        // again.
        seconds(0.3);
    }
    ui::Layout* cover = chooser->getLoadingOverlay();
    chooser->showLoading(0);
    // The angle may be left over from earlier turns, so the difference is measured. Two rotations
    // running together would give 720 instead of 360.
    const float start = cover->getRotation();
    seconds(1);
    EXPECT_NEAR(cover->getRotation() - start, 360, 1e-2);
    EXPECT_TRUE(chooser->getIsLoading());  // no delay: it stays up
    chooser->hideLoading();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(chooser->getLanguageList()->isEnabled());
}

// Each round starts from emptied stores, opens a new chooser, makes the listed taps and cancels.
// What counts is the language at opening, not the one before the last tap: opened with "en" and
// tapped ru, en, ru, it must end at "en".
TEST_F(PopupLanguageTest, CancelGoesBackToTheLanguageItWasOpenedWith) {
    struct Case {
        const char* opened;  // nullptr: never chosen
        std::vector<const char*> taps;
        const char* restored;
        const char* texts;
    };
    // In the first two rows the stored code returns to empty while the texts are English, the
    // fallback when nothing was chosen.
    const Case cases[] = {
        {nullptr, {"ru"}, "", "en"},
        {nullptr, {}, "", "en"},
        {"ru", {"en"}, "ru", "ru"},
        {"en", {"ru", "en", "ru"}, "en", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened ? c.opened : "(never chosen)");
        // Both stores are reset, so the language of the previous round cannot leak in. The code is
        // stored and the texts reloaded before the new chooser is made.
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        if (c.opened) UserDefaultEnc::getInstance()->setStringForKey("key_langcode", c.opened);
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        // The previous chooser loses this reference but stays a hidden child of the settings
        // panel.
        chooser = PopupLanguage::create();
        settings->addChild(chooser, PopupSetting::kLanguageChooserZ);
        open();
        for (const char* code : c.taps) {
            tapRow(code);
            seconds(0.25);
        }
        countLanguagePosts();
        AudioEngine::clearRecord();
        // Marker entries in both text caches; finding the maps empty afterwards proves that the
        // button cleared them, whatever they held before.
        LanguageManager::getInstance()->languagesMap["sentinel.json"] = "{}";
        MultiLanguageManager::getInstance()->languagesMap["sentinel.json"] = "{}";

        tapButton(PopupLanguage::kCancelTag);
        EXPECT_EQ(stored("key_langcode"), c.restored);
        EXPECT_EQ(MultiLanguageManager::getInstance()->getCurrentLanguageCode(), c.texts);
        EXPECT_EQ(languagePosts, 1);  // also when nothing was selected
        EXPECT_EQ(clickIds().size(), 1u);
        EXPECT_TRUE(LanguageManager::getInstance()->languagesMap.empty());
        EXPECT_TRUE(MultiLanguageManager::getInstance()->languagesMap.empty());
        expectTextsIn(c.texts);
        seconds(0.5);
        EXPECT_FALSE(chooser->isVisible());
        // It stays on the settings panel, hidden.
        EXPECT_EQ(chooser->getParent(), settings.get());
        // Takes off this round's counter and zeroes it, so the next round again expects exactly
        // one post.
        NotificationCenter::getInstance()->removeAllObservers(this);
        languagePosts = 0;
    }
}

TEST_F(PopupLanguageTest, OkKeepsTheChoiceWhichReachesTheDeviceWithTheNextFlush) {
    open();
    tapRow("ru");
    seconds(0.25);
    countLanguagePosts();
    AudioEngine::clearRecord();
    LanguageManager::getInstance()->languagesMap["sentinel.json"] = "{}";
    MultiLanguageManager::getInstance()->languagesMap["sentinel.json"] = "{}";
    tapButton(PopupLanguage::kOkTag);
    // Had this tap been taken, the stored code would go back to empty and a post and a second
    // click would be counted.
    tapButton(PopupLanguage::kCancelTag);  // on the shrinking panel: ignored
    EXPECT_EQ(stored("key_langcode"), "ru");
    // The selection has already re-texted the screens, so OK has nothing to announce; Cancel, by
    // contrast, posts once.
    EXPECT_EQ(languagePosts, 0);
    EXPECT_EQ(clickIds().size(), 1u);
    EXPECT_TRUE(LanguageManager::getInstance()->languagesMap.empty());
    EXPECT_TRUE(MultiLanguageManager::getInstance()->languagesMap.empty());
    expectTextsIn("ru");
    seconds(0.5);
    EXPECT_FALSE(chooser->isVisible());

    // Only the settings cache holds it until the store is written out.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("key_langcode", ""), "");
    // Writing the store out puts the encrypted value under the plain key name, hence the
    // comparison with encrypteData.
    ASSERT_TRUE(UserDefaultEnc::getInstance()->storingAllStringMap());
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("key_langcode", ""),
              UserDefaultEnc::encrypteData("ru"));
}

TEST_F(PopupLanguageTest, OddListsAreShownAsTheyAre) {
    auto* languages = MultiLanguageManager::getInstance();
    // A copy to put back at the end, since the list belongs to a shared manager that the test
    // edits in place.
    const DataMetaLanguage shippedList = languages->metaData;
    DataMetaLanguageContain second = shippedList.Languages[1];
    second.DisplayText = "RUSSIAN AGAIN";

    // A code twice: its later row is highlighted.
    languages->metaData.Languages = {shippedList.Languages[0], shippedList.Languages[1], second};
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "ru");
    open();
    EXPECT_EQ(highlights(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(chooser->getSelectedIndex(), 2);

    // A code no entry has: the first row.
    chooser->Hide();
    seconds(0.5);
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "xx");
    open();
    EXPECT_EQ(highlights(), (std::vector<bool>{true, false, false}));

    // A row the language list no longer has: highlighted behind the cover,
    // nothing stored, reloaded or posted.
    languages->metaData.Languages.resize(1);
    countLanguagePosts();
    // Taken by index, because row("ru") would return the earlier row with the same code.
    ui::Widget* last = chooser->getLanguageList()->getItems()[2];
    tap(centreOf(last));
    EXPECT_EQ(highlights(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(chooser->getIsLoading());
    EXPECT_EQ(stored("key_langcode"), "xx");
    EXPECT_EQ(languagePosts, 0);

    // No languages at all: no rows and nothing highlighted.
    languages->metaData.Languages.clear();
    chooser->reloadListUI();
    EXPECT_TRUE(chooser->getLanguageList()->getItems().empty());
    // Index 0 is also the value for an empty list, so it does not prove that a row exists.
    EXPECT_EQ(chooser->getSelectedIndex(), 0);
    // Without this, later tests in the same process could meet an empty language list.
    languages->metaData = shippedList;
}
