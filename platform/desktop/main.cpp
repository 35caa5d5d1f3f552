// Desktop entry point: parses the options, picks the first scene they ask
// for and runs the game's application object.
#include <cstdio>

#include "app/desktop_app.h"
#include "editor/SceneEditor.h"
#include "online/SceneMultiplayer.h"
#include "services/FirstScene.h"
#include "services/GameApplication.h"

int main(int argc, char** argv) {
    desktop::Options options;
    std::string error;
    if (!desktop::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tarvolin: %s\n%s", error.c_str(), desktop::usageText());
        return 2;
    }
    if (options.help) {
        std::fputs(desktop::usageText(), stdout);
        return 0;
    }
    options.requiredAssets = GameApplication::requiredAssets();
    if (options.levelPackage > 0) startInPuzzleLevel(options.levelPackage - 1, options.level - 1);
    // Nothing in the game opens the level editor; this option does.
    if (options.editor) setFirstSceneFactory([] { return eng::RefPtr<eng::Scene>(SceneEditor::create()); });
    // A start straight in the online match's room menu.
    if (options.online) setFirstSceneFactory([] { return eng::RefPtr<eng::Scene>(SceneMultiplayer::create()); });
    return desktop::runDesktop(options, createGameApplication);
}
