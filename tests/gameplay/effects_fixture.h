// Shared set-up of the effect tests: a fresh headless director running a
// plain scene, the built asset tree with the game's search paths, its sprite
// sheets and animation files loaded as the start-up loads them, the recording
// audio back end, a fresh effects layer at z-order 4, and helpers that find
// effect nodes by the picture they show.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "gameplay/EffectManager.h"
#include "services/GameApplication.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"

namespace effects_test {

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/packer_plists/tarvolin_0.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        dir_ = fs::temp_directory_path() / ("tarvolin_effects_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        eng::setLogSink(
            [this](eng::LogPriority, const std::string&, const std::string& text) { logs.push_back(text); });
        eng::Director::getInstance()->reset();
        auto* fu = eng::FileUtils::getInstance();
        fu->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        fu->setSearchPaths(GameApplication::searchPaths());
        fu->setWritablePath(dir_.string());
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        eng::AudioEngine::clearRecord();
        SoundManager::resetForTests();
        loadGameSpriteSheets();
        loadGameAnimations();
        MultiLanguageManager::getInstance()->loadLanguageMetaData();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
        eng::setRandomSeed(1234);
        std::srand(1);

        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        // The gameplay scene's order: drop the last layer, make a new one.
        EffectManager::releaseInstance();
        effects = EffectManager::getInstance();
        effects->addToLayer(scene, 4, eng::Vec2::ZERO);
    }
    void TearDown() override {
        EffectManager::releaseInstance();
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        scene.reset();
        eng::AudioEngine::clearRecord();
        eng::setLogSink(nullptr);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    static void frames(int n) { eng::Director::getInstance()->stepFrames(n); }
    static eng::Size win() { return eng::Director::getInstance()->getWinSize(); }

    // The picture a sprite shows: its file or frame name.
    static std::string pictureOf(const eng::Node* node) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        if (!sprite) return "";
        return sprite->getFileName().empty() ? sprite->getFrameName() : sprite->getFileName();
    }
    // Children of the layer showing the picture.
    std::vector<eng::Sprite*> showing(const std::string& picture) const {
        std::vector<eng::Sprite*> out;
        for (eng::Node* child : effects->getChildren())
            if (pictureOf(child) == picture) out.push_back(static_cast<eng::Sprite*>(child));
        return out;
    }
    size_t countShowing(const std::string& picture) const { return showing(picture).size(); }
    // Children of the layer whose picture comes from the animation's frames
    // (an explosion node shows nothing until its delay is over).
    size_t countShowingPrefix(const std::string& prefix) const {
        size_t n = 0;
        for (eng::Node* child : effects->getChildren()) n += pictureOf(child).rfind(prefix, 0) == 0;
        return n;
    }
    template <class T>
    std::vector<T*> childrenOfType() const {
        std::vector<T*> out;
        for (eng::Node* child : effects->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        return out;
    }
    static int plays(const std::string& file) {
        int n = 0;
        for (const auto& p : eng::AudioEngine::recordedPlays()) n += p.file == file;
        return n;
    }

    std::filesystem::path dir_;
    std::vector<std::string> logs;
    eng::RefPtr<eng::Scene> scene;
    EffectManager* effects = nullptr;
};

}  // namespace effects_test
