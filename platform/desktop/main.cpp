// Desktop entry point: parses the options and runs the game's application
// object (the engine demo until the game library provides one).
#include <cstdio>
#include <memory>

#include "app/demo_app.h"
#include "app/desktop_app.h"
#include "engine/core/application.h"

// The game's application object comes from the game library's factory,
//   std::unique_ptr<eng::Application> createGameApplication();
// declared in services/GameApplication.h. Including that header makes the
// reference strong, so the linker takes the factory out of the static game
// library; without it the weak reference stays null and the demo runs.
#if __has_include("services/GameApplication.h")
#include "editor/SceneEditor.h"
#include "online/SceneMultiplayer.h"
#include "services/FirstScene.h"
#include "services/GameApplication.h"
#else
std::unique_ptr<eng::Application> createGameApplication() __attribute__((weak));
#endif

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
#if __has_include("services/GameApplication.h")
    desktop::AppFactory factory = createGameApplication;
    options.requiredAssets = GameApplication::requiredAssets();
    if (options.levelPackage > 0) startInPuzzleLevel(options.levelPackage - 1, options.level - 1);
    // Nothing in the game opens the level editor; this option does.
    if (options.editor) setFirstSceneFactory([] { return eng::RefPtr<eng::Scene>(SceneEditor::create()); });
    // The room menu, until the main menu's online button leads there.
    if (options.online) setFirstSceneFactory([] { return eng::RefPtr<eng::Scene>(SceneMultiplayer::create()); });
#else
    desktop::AppFactory factory = createGameApplication ? desktop::AppFactory(createGameApplication)
                                                        : desktop::AppFactory(desktop::createDemoApplication);
#endif
    return desktop::runDesktop(options, factory);
}
