// Shared set-up of the settings panel and language chooser tests: the popup
// fixture of the UI kit (built assets, fresh settings store, English texts,
// recorded sounds, a new loading popup) on a scene with the shared
// background, a recording host that answers the sign-in state, and helpers
// that switch the language the way the game does.
#pragma once

#include <string>
#include <vector>

#include "engine/core/notification_center.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"
#include "services/host/RecordingHostBackend.h"
#include "ui/BaseScene.h"
#include "ui_kit/popup_fixture.h"

namespace menus_test {

class SettingsTest : public ui_kit_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        if (IsSkipped()) return;
        // A settings store of this test's own: what one test writes to the
        // device never reaches the next.
        std::string data = ui_kit_test::scratchDir() + "settings_data";
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        eng::FileUtils::getInstance()->setWritablePath(data);
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        SoundManager::resetForTests();
        LanguageManager::getInstance()->clearLanguagesMap();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        HostCalls::setBackend(&host);
        signedIn(false);
        auto menu = BaseScene::create();
        ASSERT_TRUE(menu);
        menu->initBG(true, true, false);
        eng::Director::getInstance()->replaceScene(menu.get());
        frames(31);  // past the fade
        ASSERT_EQ(eng::Director::getInstance()->getRunningScene(), menu.get());
        scene = menu;
        background = menu.get();
    }
    void TearDown() override {
        HostCalls::setBackend(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        PopupTest::TearDown();
    }

    void signedIn(bool yes) {
        HostResult r;
        r.b = yes;
        host.setAnswer(NativeUtils::kClassName, "isSignedIn", r);
    }
    size_t hostCalls(const std::string& method) const { return host.callsOf(method).size(); }

    // What the settings store's cache holds ("" for nothing).
    static std::string stored(const std::string& key) {
        return UserDefaultEnc::getInstance()->getStringForKey(key, "");
    }
    static std::string font() { return MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(); }
    // Counts "changelanguage" posts from now on.
    void countLanguagePosts() {
        eng::NotificationCenter::getInstance()->addObserver(
            this, [this](eng::Ref*) { ++languagePosts; }, "changelanguage");
    }
    // The click sounds among the plays recorded since the last clear.
    static std::vector<int> clickIds() {
        std::vector<int> ids;
        for (const auto& play : eng::AudioEngine::recordedPlays())
            if (play.file == "sound/buttonclick.mp3") ids.push_back(play.id);
        return ids;
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // The text of a key in the language file of that code, as shipped.
    static std::string shipped(const std::string& code, const std::string& key) {
        std::string saved = UserDefaultEnc::getInstance()->getStringForKey("key_langcode", "");
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", code);
        auto* lm = LanguageManager::getInstance();
        lm->reloadWithCurrentLanguage();
        std::string text = lm->getStringForKey(key);
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", saved);
        lm->reloadWithCurrentLanguage();
        return text;
    }

    RecordingHostBackend host;
    BaseScene* background = nullptr;
    int languagePosts = 0;
};

}  // namespace menus_test
