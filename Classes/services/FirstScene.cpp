#include "services/FirstScene.h"

#include "board/demo/BoardDemoScene.h"

// The tutorial and the main menu come with their own screens; until then
// the playable board stands in for both.
eng::RefPtr<eng::Scene> createTutorialScene() { return BoardDemoScene::create(); }
eng::RefPtr<eng::Scene> createMainMenuScene() { return BoardDemoScene::create(); }
