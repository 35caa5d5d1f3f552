// Shared set-up of the gameplay scene tests: the built asset tree (sprite
// sheets, animations, fonts, texts, the shipped puzzle levels), a writable
// folder of the test's own, fresh settings store, player record, selection,
// popups and effects layer, the recording audio and host back ends, a
// captured log, and a finger and a back key that play the game as a player
// does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/notification_center.h"
#include "engine/engine.h"
#include "gameplay/EffectManager.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/LayerGameplayUI.h"
#include "gameplay/PopupCompleteLevel.h"
#include "gameplay/PopupOutOfMove.h"
#include "gameplay/PopupPause.h"
#include "gameplay/PopupRateNow.h"
#include "gameplay/SceneGameplay.h"
#include "gameplay/board_layer_fixture.h"
#include "online/PopupInvitation.h"
#include "services/GameApplication.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "support/node_geometry.h"
#include "services/host/AdmobHelper.h"
#include "services/host/HostCallbacks.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"
#include "services/host/RecordingHostBackend.h"
#include "ui/PopupLoading.h"
#include "ui/PopupManager.h"

namespace scenetest {

// What the sounds of the game are called in the recorded plays.
namespace sounds {
inline const char* const kClick = "sound/buttonclick.mp3";
inline const char* const kGameOver = "sound/gameover.mp3";
inline const char* const kHighScore = "sound/highscore.mp3";
inline const char* const kMoney = "sound/coincollect.mp3";
inline const char* const kLevelComplete = "sound/level_completed_02.mp3";
inline const char* const kLevelFail = "sound/level_fail.mp3";
}  // namespace sounds

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string assets = TARVOLIN_TEST_ASSET_DIR;
        if (!fs::exists(assets + "/packer_plists/tarvolin_0.plist") ||
            !fs::exists(assets + "/lvs/tarvolin.puzzle.info.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        dir = fs::temp_directory_path() / ("tarvolin_scene_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::setLogSink(
            [this](eng::LogPriority, const std::string&, const std::string& text) { logs.push_back(text); });

        auto* director = eng::Director::getInstance();
        director->reset();
        auto* files = eng::FileUtils::getInstance();
        files->setAssetRoot(assets);
        files->setSearchPaths(GameApplication::searchPaths());
        files->setWritablePath(dir.string());
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        eng::AudioEngine::stopAll();
        eng::AudioEngine::clearRecord();
        SoundManager::resetForTests();
        loadGameSpriteSheets();
        loadGameAnimations();
        useLanguage("en");

        PuzzleStoringManager::resetForTests();
        GameManager::resetForTests();
        auto* data = GameDataManager::getInstance();
        data->userData = data->initNewDataUser();
        PopupManager::getInstance()->clearForTests();
        PopupLoading::destroyInstanceForTests();
        PopupInvitation::destroyInstanceForTests();
        EffectManager::releaseInstance();
        HostCalls::setBackend(&host);
        AdmobHelper::getInstance()->setListener(nullptr);
        NativeUtils::setListener(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        eng::setRandomSeed(1234);
        std::srand(1);
    }

    void TearDown() override {
        if (dir.empty()) return;
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        EffectManager::releaseInstance();
        PopupInvitation::destroyInstanceForTests();
        PopupLoading::destroyInstanceForTests();
        PopupManager::getInstance()->clearForTests();
        AdmobHelper::getInstance()->setListener(nullptr);
        NativeUtils::setListener(nullptr);
        MultiPlayerHelpers::getInstance()->setListener(nullptr);
        HostCalls::setBackend(nullptr);
        GameManager::resetForTests();
        PuzzleStoringManager::resetForTests();
        UserDefaultEnc::resetForTests();
        eng::UserDefault::resetForTests();
        LanguageManager::getInstance()->clearLanguagesMap();
        eng::AudioEngine::clearRecord();
        eng::setLogSink(nullptr);
        std::filesystem::remove_all(dir);
    }

    // The texts and font of a language from now on ("en", "ru").
    static void useLanguage(const std::string& code) {
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", code);
        auto* languages = MultiLanguageManager::getInstance();
        languages->metaData = DataMetaLanguage();
        languages->loadLanguageMetaData();
        languages->reloadPuzzleLanguage();
        LanguageManager::getInstance()->clearLanguagesMap();
        LanguageManager::getInstance()->reloadWithCurrentLanguage();
    }

    // ---- starting games ----

    // A new gameplay scene of the mode, run as the first scene; the tray
    // (or the level) is in place when this returns.
    SceneGameplay* start(GameMode mode, int package = 0, int level = 0) {
        auto* selection = GameManager::getInstance();
        selection->setCurrentGameMode(mode);
        selection->setIsMultiPlayerGame(false);
        selection->setCurrentPackage(package);
        selection->setCurrentLevel(level);
        scene = SceneGameplay::create();
        EXPECT_TRUE(scene);
        if (!scene) return nullptr;
        eng::Director::getInstance()->runWithScene(scene);
        frames(70);
        return scene.get();
    }
    SceneGameplay* startClassic() { return start(GAME_MODE_CLASSIC); }
    SceneGameplay* startPuzzle(int package, int level) { return start(GAME_MODE_PUZZLE, package, level); }

    LayerGameplay* board() const { return scene->getLayerGameplay(); }
    LayerGameplayUI* hud() const { return scene->getLayerGameplayUI(); }
    TableCom* table() const { return board()->getTable(); }
    BlockCom* piece(int slot) const { return table()->getBlocks()[size_t(slot)]; }
    eng::Scene* running() const { return eng::Director::getInstance()->getRunningScene(); }

    // ---- the player's hands ----

    static void frames(int n) { eng::Director::getInstance()->stepFrames(n); }
    // The world position of a node's centre.
    static constexpr auto& centreOf = test_support::centreOf;
    static void seconds(double s) { eng::Director::getInstance()->stepSeconds(s); }
    static eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }
    // The node's box in window points.
    static eng::Rect worldBox(const eng::Node* node) {
        const eng::Vec2 low = node->convertToWorldSpace(eng::Vec2::ZERO);
        const eng::Vec2 high =
            node->convertToWorldSpace(eng::Vec2(node->getContentSize().width, node->getContentSize().height));
        return eng::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    }
    // A finger lands on the node's centre and lifts a frame later.
    static void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        eng::Vec2 at = centreOf(node);
        input()->touchBegan(0, at);
        frames(1);
        input()->touchEnded(0, at);
        frames(1);
    }
    static void backKey() {
        input()->keyPressed(eng::KeyCode::KEY_BACK);
        input()->keyReleased(eng::KeyCode::KEY_BACK);
        frames(1);
    }
    // Drags the tray piece so that its node stands at the drop offset
    // (column, row), then lets the animations of the move play.
    void drop(int slot, int col, int row, int settle = 30) {
        boardlayer::drop(table(), piece(slot), col, row);
        frames(settle);
    }
    // Plays up to `most` moves the board allows, each found afresh and let
    // settle; how many were played (fewer when the board ran out of moves).
    int playFoundMoves(int most, int settle = 75) {
        for (int move = 0; move < most; ++move) {
            int slot, col, row;
            if (!boardlayer::findMove(table(), slot, col, row)) return move;
            drop(slot, col, row, settle);
        }
        return most;
    }
    void dropAtHint(int i, int settle = 30) {
        BlockCom* p = piece(i);
        boardlayer::drop(table(), p, int(p->getHintAddtion().x), int(p->getHintAddtion().y));
        frames(settle);
    }
    // Plays the current puzzle level to its end by its hints; returns one
    // frame after the last piece has landed.
    void winByHints() {
        const int count = int(table()->getBlocks().size());
        for (int i = 0; i < count; ++i) dropAtHint(i, i + 1 < count ? 20 : 1);
    }

    // ---- what the game holds ----

    static dataUserInfo& record() { return GameDataManager::getInstance()->userData; }
    static std::string stored(const std::string& key) {
        return UserDefaultEnc::getInstance()->getStringForKey(key);
    }
    // What reached the device (the store as a new process would read it).
    static std::string onDevice(const std::string& key) {
        return UserDefaultEnc::decrypteData(eng::UserDefault::getInstance()->getStringForKey(key.c_str()));
    }
    // The record as the device holds it (what a killed process keeps).
    static dataUserInfo deviceRecord() {
        std::string text =
            UserDefaultEnc::decrypteData(eng::UserDefault::getInstance()->getStringForKey("userdata"));
        return GameDataManager::getInstance()->deserializeDataIn(text);
    }
    static int plays(const std::string& file) {
        int n = 0;
        for (const auto& p : eng::AudioEngine::recordedPlays()) n += p.file == file;
        return n;
    }
    std::vector<std::string> tracked() const {
        std::vector<std::string> labels;
        for (const auto& call : host.callsOf("googleTracking"))
            if (call.args.size() >= 4) labels.push_back(call.args[3].text);
        return labels;
    }
    int trackedCount(const std::string& label) const {
        int n = 0;
        for (const auto& l : tracked()) n += l == label;
        return n;
    }
    std::vector<int64_t> submittedScores() const {
        std::vector<int64_t> out;
        for (const auto& call : host.callsOf("submitScore"))
            if (call.args.size() >= 2) out.push_back(call.args[1].i);
        return out;
    }
    void answer(const char* className, const char* method, bool value) {
        HostResult r;
        r.b = value;
        host.setAnswer(className, method, r);
    }
    bool logged(const std::string& line) const {
        for (const auto& l : logs)
            if (l == line) return true;
        return false;
    }
    // Praise pictures on the effects layer.
    static size_t praiseShown() {
        size_t n = 0;
        for (eng::Node* child : EffectManager::getInstance()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child)) n += s->getFrameName().rfind("txt_", 0) == 0;
        return n;
    }
    // Nodes below `root` (itself included) of a type, in drawing order.
    template <class T>
    static std::vector<T*> find(eng::Node* root) {
        std::vector<T*> out;
        if (!root) return out;
        if (auto* t = dynamic_cast<T*>(root)) out.push_back(t);
        for (eng::Node* child : root->getChildren()) {
            auto more = find<T>(child);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    // Labels in the scene showing the text.
    std::vector<eng::Label*> labelsShowing(const std::string& text) const {
        std::vector<eng::Label*> out;
        for (eng::Label* l : find<eng::Label>(running()))
            if (l->getString() == text) out.push_back(l);
        return out;
    }

    std::filesystem::path dir;
    std::vector<std::string> logs;
    RecordingHostBackend host;
    eng::RefPtr<SceneGameplay> scene;
};

}  // namespace scenetest
