// Shared set-up of the scene and popup tests: the built asset tree (sprite
// sheets, fonts, the English UI texts, sounds recorded by the audio back
// end), a fresh settings store, an empty popup queue and a new loading
// popup for every test, a recorder of the touches that reach the screen
// below the popups, and the frame clock stepped by hand.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/sprite_frame_cache.h"
#include "services/GameApplication.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "support/node_geometry.h"
#include "ui/PopupLoading.h"
#include "ui/PopupManager.h"
#include "ui_kit_fixture.h"

namespace ui_kit_test {

// A layer under the popups that claims every touch and counts what reaches it.
class BelowRecorder {
public:
    explicit BelowRecorder(eng::Node* parent, int zOrder = -10) {
        node_ = eng::Node::create();
        parent->addChild(node_, zOrder);
        listener_ = eng::EventListenerTouchOneByOne::create();
        listener_->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++began;
            return true;
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener_.get(), node_.get());
    }
    int began = 0;

private:
    eng::RefPtr<eng::Node> node_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
};

class PopupTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        if (!std::filesystem::exists(std::string(TARVOLIN_TEST_ASSET_DIR) +
                                     "/packer_plists/tarvolin_0.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        auto* fu = eng::FileUtils::getInstance();
        fu->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        fu->setSearchPaths(GameApplication::searchPaths());
        std::string data = scratchDir() + "popup_data";
        std::filesystem::create_directories(data);
        fu->setWritablePath(data);
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        SoundManager::resetForTests();
        eng::AudioEngine::clearRecord();
        auto* languages = MultiLanguageManager::getInstance();
        languages->metaData = DataMetaLanguage();
        languages->loadLanguageMetaData();
        LanguageManager::getInstance()->clearLanguagesMap();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        loadGameSpriteSheets();
        PopupManager::getInstance()->clearForTests();
        PopupLoading::destroyInstanceForTests();
    }
    void TearDown() override {
        PopupManager::getInstance()->clearForTests();
        PopupLoading::destroyInstanceForTests();
        LanguageManager::getInstance()->clearLanguagesMap();
        UiKitTest::TearDown();
    }

    static std::string text(const std::string& key) {
        return LanguageManager::getInstance()->getStringForKey(key);
    }
    static int clickSounds() {
        int n = 0;
        for (const auto& play : eng::AudioEngine::recordedPlays()) n += play.file == "sound/buttonclick.mp3";
        return n;
    }
    // The world position of a node's centre.
    static constexpr auto& centreOf = test_support::centreOf;
    // Where the PNGs of these tests go, to be looked at.
    static std::string pngDir() {
        std::string dir = std::string(TARVOLIN_BIN_DIR) + "/../ui_png/";
        std::filesystem::create_directories(dir);
        return dir;
    }
};

}  // namespace ui_kit_test
