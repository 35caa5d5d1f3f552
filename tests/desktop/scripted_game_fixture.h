// The scripted game fixture: a rehearsal (the game played here first, every
// touch, key and wait noted as a script line) whose script the program then
// plays headless in a data folder of its own, its screenshots kept in
// build/scripted_runs/.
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
#include "desktop/rehearsal.h"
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

class ScriptedGame : public rehearsal::Rehearsal {
protected:
    void SetUp() override {
        Rehearsal::SetUp();
        if (IsSkipped()) return;
        out = fs::path(TARVOLIN_BIN_DIR) / ".." / "scripted_runs";
        fs::create_directories(out);
    }
    void shot(const std::string& name) { script << "shot " << (out / name).string() << "\n"; }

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

    fs::path out;
    program_test::RunResult last;  // the last run's status and stderr
    bool windowed = false;          // the program plays in a window (SDL's dummy driver)
};

}  // namespace scripted_game
