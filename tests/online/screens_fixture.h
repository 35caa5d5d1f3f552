// Shared set-up of the online screens' tests: a fresh headless director
// running a plain scene, the built asset tree with the game's search paths,
// sprite sheets, animations and texts (English unless a test switches), the
// recording audio and host back ends, a captured log, and helpers to step
// frames, touch, find nodes by tag and draw off-screen pictures to look at.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Lib/AnimationLoader.h"
#include "engine/engine.h"
#include "gameplay/EffectManager.h"
#include "online/LayerGameResult.h"
#include "online/LayerInitPlayers.h"
#include "online/PvpManager.h"
#include "services/GameDataManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"
#include "services/host/RecordingHostBackend.h"
#include "ui/PopupLoading.h"

namespace online_test {

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/packer_plists/tarvolin_0.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        dir = fs::temp_directory_path() / ("tarvolin_online_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::setLogSink([this](eng::LogPriority, const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(text);
        });
        eng::Director::getInstance()->reset();
        auto* files = eng::FileUtils::getInstance();
        files->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        files->setSearchPaths({"images", "languages", "packer_plists", "fonts"});
        files->setWritablePath(dir.string());
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        HostCalls::setBackend(&host);
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        eng::AudioEngine::clearRecord();
        SoundManager::resetForTests();
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFiles(
            {"tarvolin_0.plist", "tarvolin_1.plist", "block_classic_new_0.plist", "block_classic_new_1.plist",
             "block_classic_new_2.plist", "update_new.plist"});
        for (const char* file : {"eff_bomb.xml", "eff_nuclear.xml", "eff_gift_box.xml"})
            AnimationLoader::getInstance()->loadAnimations(file);
        useLanguage("en");
        eng::setRandomSeed(1234);
        std::srand(1);
        auto* gdm = GameDataManager::getInstance();
        gdm->userData = gdm->initNewDataUser();
        PvpManager::getInstance()->resetMatch();
        PvpManager::getInstance()->resetRound();
        LayerInitPlayers::destroyInstanceForTests();
        LayerGameResult::destroyInstanceForTests();
        PopupLoading::destroyInstanceForTests();

        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }

    void TearDown() override {
        LayerInitPlayers::destroyInstanceForTests();
        LayerGameResult::destroyInstanceForTests();
        PopupLoading::destroyInstanceForTests();
        EffectManager::releaseInstance();
        PvpManager::getInstance()->resetMatch();
        PvpManager::getInstance()->resetRound();
        PvpManager::getInstance()->thisName.clear();
        PvpManager::getInstance()->thisImage = nullptr;
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        scene.reset();
        renderer.reset();
        HostCalls::setBackend(nullptr);
        eng::AudioEngine::clearRecord();
        eng::setLogSink(nullptr);
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Switches the texts and the language font ("en", "ru").
    void useLanguage(const std::string& code) {
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", code);
        MultiLanguageManager::getInstance()->loadLanguageMetaData();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
    }

    static void frames(int n) { eng::Director::getInstance()->stepFrames(n); }
    static eng::Size win() { return eng::Director::getInstance()->getWinSize(); }
    static eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }
    static void tap(eng::Vec2 p) {
        input()->touchBegan(0, p);
        frames(1);
        input()->touchEnded(0, p);
    }
    // Taps the middle of a node, wherever it is on screen.
    static void tapNode(const eng::Node* node) {
        ASSERT_TRUE(node);
        const eng::Size s = node->getContentSize();
        tap(node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2)));
    }

    static eng::Label* labelAt(const eng::Node* parent, int tag) {
        return parent ? dynamic_cast<eng::Label*>(parent->getChildByTag(tag)) : nullptr;
    }
    static std::string textAt(const eng::Node* parent, int tag) {
        eng::Label* label = labelAt(parent, tag);
        return label ? label->getString() : "<no label>";
    }
    static std::string text(const std::string& key) {
        return LanguageManager::getInstance()->getStringForKey(key);
    }

    // A picture of a given size made of raw pixels.
    static eng::RefPtr<eng::Texture2D> picture(int w, int h, uint32_t bgra = 0xff3080c0) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, bgra);
        return eng::Texture2D::createWithBGRA(reinterpret_cast<const uint8_t*>(pixels.data()),
                                              pixels.size() * 4, w, h);
    }

    static int plays(const std::string& file) {
        int n = 0;
        for (const auto& p : eng::AudioEngine::recordedPlays()) n += p.file == file;
        return n;
    }
    bool logged(const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        for (const auto& l : logLines)
            if (l == line) return true;
        return false;
    }
    int countLogged(const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        int n = 0;
        for (const auto& l : logLines) n += l == line;
        return n;
    }

    // The quick messages sent to the peer, decoded.
    std::vector<int32_t> sentMessageIndexes() const {
        std::vector<int32_t> out;
        for (const auto& call : host.callsOf("MultiSendMessage")) {
            PvpMessage::Received r = PvpMessage::readText(call.args.at(0).text);
            dataMessage m;
            if (r.kind == dataType::Message && PvpMessage::unpackRecord(r.recordBytes, m))
                out.push_back(m.messageIndex);
        }
        return out;
    }

    // Draws the running scene at the design size into build/bin/NAME.
    std::string shot(const std::string& name) {
        if (!renderer) {
            renderer = eng::OffscreenRenderer::create(640, 1136);
            eng::Director::getInstance()->setRenderer(renderer.get());
        }
        eng::Director::getInstance()->drawScene(true);
        std::string path = std::string(TARVOLIN_BIN_DIR) + "/" + name;
        EXPECT_TRUE(renderer->saveToPNG(path));
        return path;
    }

    std::filesystem::path dir;
    RecordingHostBackend host;
    std::mutex logMutex;
    std::vector<std::string> logLines;
    eng::RefPtr<eng::Scene> scene;
    std::unique_ptr<eng::OffscreenRenderer> renderer;
};

}  // namespace online_test
