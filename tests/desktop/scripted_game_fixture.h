// The scripted game fixture: the game is played here first (the rehearsal),
// with the same seed and the same frames as the program will play them (the
// game is deterministic), every touch, key and wait noted as a script line;
// the program then plays that script headless in a data folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "desktop/program_fixture.h"
#include "gameplay/board_layer_fixture.h"
#include "gameplay/SceneGameplay.h"
#include "gameplay/LayerGameplayUI.h"
#include "gameplay/PopupCompleteLevel.h"
#include "gameplay/PopupOutOfMove.h"
#include "gameplay/PopupPause.h"
#include "engine/engine.h"
#include "gameplay/EffectManager.h"
#include "gameplay/LayerTutorial.h"
#include "gameplay/SceneTutorial.h"
#include "menus/SceneMainMenu.h"
#include "menus/ScenePuzzleMenu.h"
#include "online/PopupInvitation.h"
#include "platform/desktop/host/DesktopHost.h"
#include "services/FirstScene.h"
#include "services/GameApplication.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/PuzzleStoringManager.h"
#include "support/node_geometry.h"
#include "services/UserDefaultEnc.h"
#include "support/json_files.h"
#include "ui/PopupConfirm.h"
#include "ui/PopupLoading.h"
#include "ui/PopupManager.h"

namespace scripted_game {

namespace fs = std::filesystem;

class ScriptedGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/lvs/tarvolin.puzzle.info.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        out = fs::path(TARVOLIN_BIN_DIR) / ".." / "scripted_runs";
        fs::create_directories(out);
        work = fs::temp_directory_path() / ("tarvolin_scripted_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work);
        fs::create_directories(work / "rehearsal");
        fs::create_directories(work / "run");
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance()->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        eng::FileUtils::getInstance()->setWritablePath((work / "rehearsal").string());
        eng::AudioEngine::setBackend(eng::AudioEngine::Backend::RECORDING);
        forgetEverything();
    }
    void TearDown() override {
        app.reset();
        startInPuzzleLevel(-1, -1);
        eng::Director::getInstance()->reset();
        forgetEverything();
        if (!work.empty()) fs::remove_all(work);
    }
    // A new process knows nothing but its files.
    static void forgetEverything() {
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        GameManager::resetForTests();
        PuzzleStoringManager::resetForTests();
        PopupManager::getInstance()->clearForTests();
        PopupLoading::destroyInstanceForTests();
        PopupInvitation::destroyInstanceForTests();
        EffectManager::releaseInstance();
    }

    // ---- the rehearsal: the game played here, the script noted ----
    void launch(uint32_t seed) {
        eng::setRandomSeed(seed);
        app = createGameApplication();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }
    SceneGameplay* game() const {
        return dynamic_cast<SceneGameplay*>(eng::Director::getInstance()->getRunningScene());
    }
    TableCom* table() const { return game()->getLayerGameplay()->getTable(); }
    void frames(int n) {
        eng::Director::getInstance()->stepFrames(n);
        script << "frames " << n << "\n";
    }
    static std::string point(eng::Vec2 p) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f %.3f", p.x, p.y);
        return text;
    }
    // Picks the piece up, waits for the lift and drops it so that its node
    // stands at the drop offset (column, row), as a finger does.
    void drop(BlockCom* piece, int col, int row) {
        auto* input = eng::Director::getInstance()->getEventDispatcher();
        eng::Vec2 finger = boardlayer::grabPoint(table(), piece);
        input->touchBegan(0, finger);
        script << "down " << point(finger) << "\n";
        frames(12);
        finger = finger + (eng::Vec2(col * 56.f, row * 56.f) - piece->getOwner()->getPosition());
        input->touchMoved(0, finger);
        input->touchEnded(0, finger);
        script << "move " << point(finger) << "\nup " << point(finger) << "\n";
    }
    void shot(const std::string& name) { script << "shot " << (out / name).string() << "\n"; }
    // The world position of a node's centre.
    static constexpr auto& centreOf = test_support::centreOf;
    // A finger taps the node's centre; a key goes down and up.
    void tap(const eng::Node* node) {
        const eng::Vec2 at = centreOf(node);
        auto* input = eng::Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, at);
        eng::Director::getInstance()->stepFrames(1);
        input->touchEnded(0, at);
        script << "tap " << point(at) << "\n";
    }
    void backKey() {
        auto* input = eng::Director::getInstance()->getEventDispatcher();
        input->keyPressed(eng::KeyCode::KEY_BACK);
        input->keyReleased(eng::KeyCode::KEY_BACK);
        script << "key back\n";
    }
    // A profile whose tutorial is done and whose first start is over, so the
    // game opens on the main menu, which starts no sign-in of its own.
    static void tutorialDone(const fs::path& dataDir) {
        std::ofstream(dataDir / "settings.json")
            << "{\"key_tutorialstep\": \"" << UserDefaultEnc::encrypteData("3")
            << "\", \"key_firstsignin\": \"" << UserDefaultEnc::encrypteData("0") << "\"}";
    }
    eng::Scene* running() const { return eng::Director::getInstance()->getRunningScene(); }
    // From the main menu into the classic game, its tray in place.
    void playClassicFromTheMenu() {
        auto* menu = dynamic_cast<SceneMainMenu*>(running());
        ASSERT_NE(menu, nullptr);
        tap(menu->getMenuLayer()->getClassicButton());
        frames(100);
        ASSERT_NE(game(), nullptr);
    }

    // ---- the run: the program plays the script ----
    // env: a shell prefix for the program (see program_test::runProgram).
    int runProgram(const std::string& name, const std::string& args, const std::string& env = "") {
        script << "tree " << (work / "tree.json").string() << "\n";
        const fs::path file = out / name;
        std::ofstream(file) << script.str();
        last = program_test::runProgram(std::string(windowed ? "" : "--headless ") + "--data-dir " + (work / "run").string() + " --script " + file.string() +
                                            " " + args,
                                        env);
        return last.status;
    }
    rapidjson::Document tree(const std::string& name = "tree.json") const {
        return test_support::json(work / name);
    }
    // The first node of the type in the dump (depth first), or null.
    static const rapidjson::Value* findType(const rapidjson::Value& node, const std::string& type) {
        if (node.HasMember("type") && node["type"].GetString() == type) return &node;
        if (!node.HasMember("children")) return nullptr;
        for (const auto& child : node["children"].GetArray())
            if (const rapidjson::Value* hit = findType(child, type)) return hit;
        return nullptr;
    }
    static bool hasText(const rapidjson::Value& node, const std::string& text) {
        if (node.HasMember("text") && node["text"].GetString() == text) return true;
        if (!node.HasMember("children")) return false;
        for (const auto& child : node["children"].GetArray())
            if (hasText(child, text)) return true;
        return false;
    }
    // A settings value the program left on the device.
    std::string runSetting(const std::string& key) const {
        rapidjson::Document doc = test_support::json(work / "run" / "settings.json");
        if (!doc.IsObject() || !doc.HasMember(key.c_str())) return "";
        return UserDefaultEnc::decrypteData(doc[key.c_str()].GetString());
    }

    fs::path out, work;
    std::unique_ptr<eng::Application> app;
    std::ostringstream script;
    program_test::RunResult last;  // the last run's status and stderr
    bool windowed = false;          // the program plays in a window (SDL's dummy driver)
};

}  // namespace scripted_game
