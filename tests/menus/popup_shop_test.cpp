// The coin shop: its panel, a rewarded video watched in it (through the
// recording host back end) paying once into the record's current gold with
// the count-up, the save to the device, the coin sound and "shopbuydone"; the
// listener slot held only while the shop is shown or its own video runs; the
// tile following the host's video; the language refresh; screenshots.
#include "menus/PopupShop.h"

#include <filesystem>

#include "engine/core/notification_center.h"
#include "services/GameDataManager.h"
#include "services/Util.h"
#include "services/host/HostCallbacks.h"
#include "services/host/HostCalls.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"
#include "services/host/RecordingHostBackend.h"
#include "platform/desktop/app/tree_dump.h"
#include "support/host_events.h"
#include "support/tree_boxes.h"
#include "ui/BaseScene.h"
#include "ui_kit/popup_fixture.h"

using namespace ui_kit_test;

namespace {

class PopupShopTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        if (IsSkipped()) return;
        // A writable folder of this test's own: the device store starts empty.
        char tmpl[] = "/tmp/tarvolin-shop-XXXXXX";
        const char* d = mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        dataDir = std::string(d) + "/";
        eng::FileUtils::getInstance()->setWritablePath(dataDir);
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        HostCalls::setBackend(&host);
        AdmobHelper::getInstance()->setListener(nullptr);
        auto* record = GameDataManager::getInstance();
        record->userData = record->initNewDataUser();
        eng::NotificationCenter::getInstance()->addObserver(
            this, [this](eng::Ref*) { ++buyDone; }, PopupShop::kNotificationBuyDone);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            eng::NotificationCenter::getInstance()->removeAllObservers(this);
            shop = nullptr;
            AdmobHelper::getInstance()->setListener(nullptr);
            HostCalls::setBackend(nullptr);
            UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "");
        }
        PopupTest::TearDown();
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    }

    void videoReady(bool ready) {
        HostResult r;
        r.b = ready;
        host.setAnswer(AdmobHelper::kClassName, "IsRewardLoaded", r);
    }
    void build(eng::Node* parent = nullptr) {
        shop = PopupShop::create();
        ASSERT_TRUE(shop);
        (parent ? parent : scene.get())->addChild(shop, 5);
    }
    void showAndSettle() {
        shop->Show();
        frames(30);
    }
    eng::ui::Widget* tile() const {
        return dynamic_cast<eng::ui::Widget*>(
            shop->getContentNode()->getChildByTag(PopupShop::kWatchVideoTag));
    }
    eng::ui::Widget* closeButton() const {
        return dynamic_cast<eng::ui::Widget*>(shop->getContentNode()->getChildByTag(PopupShop::kCloseTag));
    }
    eng::Label* title() const {
        return dynamic_cast<eng::Label*>(shop->getContentNode()->getChildByTag(PopupShop::kTitleTag));
    }
    // The host plays the video: opened, started, the reward (unless
    // skipped), closed; each event reaches the game on the next frame.
    void hostPlaysVideo(bool reward) {
        HostCallbacks::nativeRewardedVideoAdOpened();
        HostCallbacks::nativeRewardedVideoStarted();
        if (reward) HostCallbacks::nativeRewarded();
        HostCallbacks::nativeRewardedVideoAdClosed();
        frames(1);
    }
    int32_t gold() const { return GameDataManager::getInstance()->userData.gold; }
    // The texts of the language from now on, over a record of that many coins.
    static void inLanguage(const char* code, int32_t coins) {
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", code);
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        GameDataManager::getInstance()->userData.gold = coins;
    }
    // The record as the device holds it.
    std::string deviceRecord() const {
        return UserDefaultEnc::decrypteData(eng::UserDefault::getInstance()->getStringForKey("userdata"));
    }
    static int countPlays(const std::string& file) {
        int n = 0;
        for (const auto& p : eng::AudioEngine::recordedPlays()) n += p.file == file;
        return n;
    }
    int plusLabels() const {
        int n = 0;
        for (eng::Node* c : shop->getContentNode()->getChildren()) {
            auto* l = dynamic_cast<eng::Label*>(c);
            n += l && l->getString() == "+30";
        }
        return n;
    }

    RecordingHostBackend host;
    eng::RefPtr<PopupShop> shop;
    std::string dataDir;
    int buyDone = 0;
};

}  // namespace

TEST_F(PopupShopTest, ThePanelShowsTheTitleTheCoinsTheVideoTileAndTheCloseButton) {
    videoReady(true);
    GameDataManager::getInstance()->userData.gold = 120;
    build();
    EXPECT_FALSE(shop->isVisible());
    EXPECT_EQ(shop->getPopCloseType(), POPUP_CLOSE_BUTTONS_ONLY);
    showAndSettle();
    const eng::Size size = shop->getContentNode()->getContentSize();
    auto box = Util::createSprite("box_popup.png");
    ASSERT_TRUE(box);
    EXPECT_FLOAT_EQ(size.width, box->getContentSize().width);
    EXPECT_FLOAT_EQ(size.height, box->getContentSize().height * 1.3f);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(title()->getString(), text("popupshop_title"));
    EXPECT_EQ(title()->getPosition(), eng::Vec2(0, size.height / 2 - 70));
    EXPECT_EQ(shop->getCoins(), 120);
    EXPECT_EQ(shop->getCoinLabel()->getString(), "120");
    EXPECT_FLOAT_EQ(shop->getCoinLabel()->getTTFConfig().fontSize, 40);
    ASSERT_NE(tile(), nullptr);
    EXPECT_TRUE(tile()->isEnabled());
    // The only tile stands in the middle of the inner panel's room under
    // the counter row.
    EXPECT_FLOAT_EQ(tile()->getPositionX(), 0);
    float innerBottom = 0, barBottom = 0;
    for (eng::Node* c : shop->getContentNode()->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(c);
        if (sprite && sprite->getFrameName() == "mask_layer2.png") innerBottom = c->getBoundingBox().getMinY();
        if (sprite && sprite->getFrameName() == "pk_hud_star.png") barBottom = c->getBoundingBox().getMinY();
    }
    EXPECT_NEAR(tile()->getPositionY(), (innerBottom + barBottom) / 2, 4);
    ASSERT_NE(closeButton(), nullptr);
    EXPECT_EQ(closeButton()->getPosition(), eng::Vec2(size.width / 2 - 50, size.height / 2));
    EXPECT_TRUE(host.callsOf("LoadRewardAd").empty());

    // A touch outside the panel neither closes the shop nor reaches below.
    BelowRecorder below(scene.get());
    tap(eng::Vec2(10, 10));
    frames(30);
    EXPECT_TRUE(shop->isVisible());
    EXPECT_EQ(below.began, 0);

    tap(centreOf(closeButton()));
    EXPECT_EQ(clickSounds(), 1);
    frames(40);
    EXPECT_FALSE(shop->isVisible());
}

TEST_F(PopupShopTest, AVideoWatchedInTheShopPaysOnceIntoTheCurrentGoldCountsUpAndSaves) {
    videoReady(true);
    GameDataManager::getInstance()->userData.gold = 120;
    build();
    showAndSettle();
    tap(centreOf(tile()));
    ASSERT_EQ(host.callsOf("ShowRewardVideo").size(), 1u);
    auto tracking = host.callsOf("googleTracking");
    ASSERT_EQ(tracking.size(), 1u);
    EXPECT_EQ(tracking[0].args[1].text, "MainMenu");
    EXPECT_EQ(tracking[0].args[3].text, "EvtShop_WatchVideo");
    EXPECT_FALSE(shop->getRewarded());

    // While the video plays the record changes elsewhere (a cloud merge).
    GameDataManager::getInstance()->userData.gold = 200;
    eng::AudioEngine::clearRecord();
    host.clear();
    hostPlaysVideo(true);
    EXPECT_EQ(gold(), 230);
    EXPECT_EQ(shop->getCoins(), 230);
    EXPECT_EQ(buyDone, 1);
    EXPECT_EQ(countPlays("sound/coincollect.mp3"), 1);
    EXPECT_NE(deviceRecord().find("\"gold\": 230"), std::string::npos) << deviceRecord();
    EXPECT_FALSE(tile()->isEnabled());
    ASSERT_EQ(host.callsOf("LoadRewardAd").size(), 1u);
    EXPECT_EQ(host.callsOf("LoadRewardAd")[0].args[0].text, HostSettings::kRewardedAdUnitId);
    EXPECT_EQ(plusLabels(), 1);

    // The counter counts from the old gold to the new over one second.
    frames(30);
    int halfway = std::stoi(shop->getCoinLabel()->getString());
    EXPECT_GT(halfway, 200);
    EXPECT_LT(halfway, 230);
    frames(31);
    EXPECT_EQ(shop->getCoinLabel()->getString(), "230");
    frames(30);
    EXPECT_EQ(plusLabels(), 0);

    // A second close after the one reward pays nothing.
    HostCallbacks::nativeRewardedVideoAdClosed();
    frames(1);
    EXPECT_EQ(gold(), 230);
    EXPECT_EQ(buyDone, 1);
    // A loaded video makes the tile usable again.
    HostCallbacks::nativeRewardedVideoAdLoaded();
    frames(1);
    EXPECT_TRUE(tile()->isEnabled());
}

TEST_F(PopupShopTest, TheShopHearsVideosOnlyWhileShownOrWhileItsOwnVideoRuns) {
    videoReady(true);
    GameDataManager::getInstance()->userData.gold = 50;
    // The in-game HUD holds the slot; the shop is built on a hint it cannot pay.
    test_support::HostEventRecorder hud;
    AdmobHelper::getInstance()->setListener(&hud);
    build();
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), &hud);
    // The HUD's free-hint video pays nothing into the shop.
    hostPlaysVideo(true);
    EXPECT_EQ(gold(), 50);
    EXPECT_EQ(buyDone, 0);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"opened", "started", "rewarded", "closed"}));

    showAndSettle();
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), static_cast<AdmobListener*>(shop.get()));
    shop->Hide();
    frames(40);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), nullptr);
    hostPlaysVideo(true);
    EXPECT_EQ(gold(), 50);

    // A video started in the shop still pays when the shop closes before it ends.
    showAndSettle();
    tap(centreOf(tile()));
    shop->Hide();
    frames(40);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), static_cast<AdmobListener*>(shop.get()));
    hostPlaysVideo(true);
    EXPECT_EQ(gold(), 80);
    EXPECT_EQ(buyDone, 1);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), nullptr);

    // Destroying a shop that does not hold the slot leaves the holder in place.
    AdmobHelper::getInstance()->setListener(&hud);
    shop->removeFromParent();
    shop = nullptr;
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), &hud);
}

TEST_F(PopupShopTest, TheTileFollowsTheHostsVideo) {
    // No video when the shop is built: one is asked for and the tile is grey.
    videoReady(false);
    build();
    ASSERT_EQ(host.callsOf("LoadRewardAd").size(), 1u);
    showAndSettle();
    EXPECT_FALSE(tile()->isEnabled());
    HostCallbacks::nativeRewardedVideoAdLoaded();
    frames(1);
    EXPECT_TRUE(tile()->isEnabled());
    HostCallbacks::nativeRewardedVideoAdFailedToLoad();
    frames(1);
    EXPECT_FALSE(tile()->isEnabled());

    // A tap with no video ready only asks for one.
    tile()->setEnabled(true);
    host.clear();
    tap(centreOf(tile()));
    EXPECT_TRUE(host.callsOf("ShowRewardVideo").empty());
    EXPECT_EQ(host.callsOf("LoadRewardAd").size(), 1u);

    // A video closed before its reward grants nothing and asks for the next.
    host.clear();
    videoReady(true);
    hostPlaysVideo(false);
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(buyDone, 0);
    EXPECT_EQ(host.callsOf("LoadRewardAd").size(), 1u);

    // Shown again, the tile takes the host's answer.
    shop->Hide();
    frames(40);
    showAndSettle();
    EXPECT_TRUE(tile()->isEnabled());
}

TEST_F(PopupShopTest, ALanguageChangeRetextsTheShopAlsoWhileHidden) {
    videoReady(true);
    GameDataManager::getInstance()->userData.gold = 77;
    build();
    showAndSettle();
    shop->Hide();
    frames(40);
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "ru");
    LanguageManager::getInstance()->reloadWithCurrentLanguage();
    const std::string ruFont = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    ASSERT_NE(ruFont, MultiLanguageManager::getInstance()->getLanguageFontFileWithCode("en"));
    eng::NotificationCenter::getInstance()->postNotification(PopupShop::kNotificationChangeLanguage);
    EXPECT_EQ(title()->getString(), LanguageManager::getInstance()->getStringForKey("popupshop_title"));
    EXPECT_EQ(title()->getString(), "Магазин");
    EXPECT_EQ(title()->getTTFConfig().fontFilePath, ruFont);
    EXPECT_FLOAT_EQ(title()->getTTFConfig().fontSize, 80);
    EXPECT_EQ(title()->getTextColor(), eng::Color4B(0, 173, 255, 255));
    eng::Label* counter = shop->getCoinLabel();
    EXPECT_EQ(counter->getTTFConfig().fontFilePath, ruFont);
    EXPECT_FLOAT_EQ(counter->getTTFConfig().fontSize, 40);
    EXPECT_EQ(counter->getOutlineSize(), 2);
    EXPECT_EQ(counter->getOutlineColor(), eng::Color4B(0, 173, 255, 255));
    EXPECT_EQ(counter->getString(), "77");
}

TEST_F(PopupShopTest, ScreenshotsOfTheShopOverTheSharedBackground) {
    videoReady(true);
    for (const char* code : {"en", "ru"}) {
        SCOPED_TRACE(code);
        inLanguage(code, 1250);
        auto background = BaseScene::create();
        ASSERT_TRUE(background);
        background->initBG(true, true, true);
        eng::Director::getInstance()->replaceScene(background);
        frames(35);
        build(background.get());
        showAndSettle();
        std::string path = pngDir() + "popup_shop_" + code + ".png";
        draw();
        EXPECT_TRUE(renderer->saveToPNG(path));
        // A grant at the top of its rise, the counter counting up.
        shop->onAchieveCoin(30);
        frames(40);
        draw();
        EXPECT_TRUE(renderer->saveToPNG(pngDir() + "popup_shop_grant_" + code + ".png"));
        shop->removeFromParent();
        shop = nullptr;
    }
}

TEST_F(PopupShopTest, TheTitleTheCoinBarAndARisingGrantNeverShareAPlaceInEitherLanguage) {
    videoReady(true);
    for (const char* code : {"en", "ru"}) {
        SCOPED_TRACE(code);
        inLanguage(code, 1250);
        build();
        showAndSettle();
        const std::string titleText = text("popupshop_title");
        auto boxes = test_support::boxesOfDump(desktop::treeToJson(scene.get()));
        auto titles = test_support::shownWithText(boxes, titleText);
        auto bars = test_support::shownWithFrame(boxes, "pk_hud_star.png");
        auto coins = test_support::shownWithFrame(boxes, "ic_coin.png");
        auto counters = test_support::shownWithText(boxes, "1250");
        ASSERT_EQ(titles.size(), 1u);
        ASSERT_EQ(bars.size(), 1u);
        ASSERT_EQ(coins.size(), 1u);
        ASSERT_EQ(counters.size(), 1u);
        const test_support::DumpedBox title = titles[0];
        for (const auto& part : {bars[0], coins[0], counters[0]}) {
            SCOPED_TRACE(part.frame + part.text);
            EXPECT_FALSE(title.overlaps(part)) << "title " << title.bottom << ".." << title.top << ", below it "
                                               << part.bottom << ".." << part.top;
        }

        // A grant's "+30" rises beside the counter and fades; at no frame
        // of its flight does it cover the title or the counting number.
        shop->onAchieveCoin(30);
        int seen = 0;
        for (int frame = 0; frame < 100; ++frame) {
            frames(1);
            auto now = test_support::boxesOfDump(desktop::treeToJson(scene.get()));
            auto counter = test_support::shownWithText(now, shop->getCoinLabel()->getString());
            for (const auto& plus : test_support::shownWithText(now, "+30")) {
                ++seen;
                EXPECT_FALSE(title.overlaps(plus))
                    << "frame " << frame << ": +30 " << plus.bottom << ".." << plus.top << ", title from "
                    << title.bottom;
                for (const auto& count : counter)
                    EXPECT_FALSE(count.overlaps(plus)) << "frame " << frame << ": +30 from x " << plus.left
                                                       << ", the count " << count.text << " to " << count.right;
            }
        }
        EXPECT_GT(seen, 60);
        shop->removeFromParent();
        shop = nullptr;
    }
}
