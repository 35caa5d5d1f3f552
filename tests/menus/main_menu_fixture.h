// Shared set-up of the main menu tests: the gameplay scene fixture (built
// assets, fresh store, record and selection, the recording host, captured
// log, a finger and a back key) with the main menu run as the first scene.
#pragma once

#include <string>

#include "gameplay/scene_fixture.h"
#include "menus/LayerMainMenu.h"
#include "menus/SceneMainMenu.h"
#include "ui/PopupConfirm.h"

namespace menus_test {

// A new main menu run as the first scene. Unless asked, no sign-in of its
// own starts (a later start with both keys false).
inline eng::RefPtr<SceneMainMenu> runMainMenu(bool firstStart = false) {
    if (!firstStart) UserDefaultEnc::getInstance()->setBoolForKey("key_firstsignin", false);
    auto menu = SceneMainMenu::create();
    EXPECT_TRUE(menu);
    if (menu) eng::Director::getInstance()->runWithScene(menu.get());
    return menu;
}

class MainMenuTest : public scenetest::SceneTest {
protected:
    void TearDown() override {
        menu = nullptr;
        scenetest::SceneTest::TearDown();
    }
    // A new main menu run as the first scene, one frame in. Unless asked,
    // no sign-in of its own starts (a later start with both keys false).
    SceneMainMenu* openMenu(bool firstStart = false) {
        menu = runMainMenu(firstStart);
        if (!menu) return nullptr;
        frames(1);
        return menu.get();
    }
    LayerMainMenu* layer() const { return menu ? menu->getMenuLayer() : nullptr; }
    PopupConfirm* quitConfirm() const {
        return dynamic_cast<PopupConfirm*>(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag));
    }
    PopupConfirm* cloudQuestion() const {
        return dynamic_cast<PopupConfirm*>(menu->getChildByTag(SceneMainMenu::kSyncDataTag));
    }
    static std::string text(const std::string& key) {
        return LanguageManager::getInstance()->getStringForKey(key);
    }
    static void pressBack() { input()->keyPressed(eng::KeyCode::KEY_BACK); }
    static void releaseBack() { input()->keyReleased(eng::KeyCode::KEY_BACK); }
    // The back key goes down and up, within one frame.
    static void back() {
        pressBack();
        releaseBack();
    }

    eng::RefPtr<SceneMainMenu> menu;
};

}  // namespace menus_test
