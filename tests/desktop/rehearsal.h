// Scripts for the desktop program, written by playing the same game here
// first: the game application runs in this process on a data folder of its
// own ("rehearsal"), every touch and frame is noted in the script as it is
// made, and with the same seed and the same frames the program then plays
// the same game (the game is deterministic). Tests derive from Rehearsal.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "gameplay/EffectManager.h"
#include "gameplay/LayerGameplayUI.h"
#include "gameplay/SceneGameplay.h"
#include "gameplay/board_layer_fixture.h"
#include "menus/SceneMainMenu.h"
#include "online/PopupInvitation.h"
#include "services/FirstScene.h"
#include "services/GameApplication.h"
#include "services/GameManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/UserDefaultEnc.h"
#include "support/node_geometry.h"
#include "ui/PopupLoading.h"
#include "ui/PopupManager.h"

namespace rehearsal {

namespace fs = std::filesystem;

class Rehearsal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/lvs/tarvolin.puzzle.info.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        work = fs::temp_directory_path() / ("tarvolin_rehearsal_" + std::to_string(::getpid()) + "_" +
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
    // Ends the rehearsal: the application goes, and with it what this
    // process knew; the script stays.
    void endRehearsal() {
        app.reset();
        eng::Director::getInstance()->reset();
        forgetEverything();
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
    eng::Scene* running() const { return eng::Director::getInstance()->getRunningScene(); }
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
    // A puzzle level solved: every piece in its order dropped on its hint,
    // half a second apart.
    void dropEveryPieceOnItsHint() {
        const size_t pieces = table()->getBlocks().size();
        for (size_t i = 0; i < pieces; ++i) {
            BlockCom* piece = table()->getBlocks()[i];
            drop(piece, int(piece->getHintAddtion().x), int(piece->getHintAddtion().y));
            frames(30);
        }
    }
    // A move that fits, if the tray has one; false when none does.
    bool playAMove() {
        int slot, col, row;
        if (!boardlayer::findMove(table(), slot, col, row)) return false;
        drop(table()->getBlocks()[size_t(slot)], col, row);
        return true;
    }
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
    // From the main menu into the classic game, its tray in place.
    void playClassicFromTheMenu() {
        auto* menu = dynamic_cast<SceneMainMenu*>(running());
        ASSERT_NE(menu, nullptr);
        tap(menu->getMenuLayer()->getClassicButton());
        frames(100);
        ASSERT_NE(game(), nullptr);
    }
    // The value the rehearsal's settings cache holds now.
    static std::string cached(const std::string& key) {
        return UserDefaultEnc::getInstance()->getStringForKey(key, "");
    }

    fs::path work;
    std::unique_ptr<eng::Application> app;
    std::ostringstream script;
};

}  // namespace rehearsal
