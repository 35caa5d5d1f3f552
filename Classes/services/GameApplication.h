// The game's application object: the launch steps (display, search paths,
// player record, texts, default ad listener, sprite sheets, animations, first
// scene), and what happens when the game goes to the background and back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"

class GameApplication : private eng::Application {
public:
    GameApplication();
    ~GameApplication() override;

    void initGLContextAttrs() override;
    // Starts decoding the sprite sheets while the window opens.
    void applicationWillLaunch() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The background step's saving, skipped when nothing changed: the
    // record goes into the settings cache when it differs from the cached
    // one, then the whole cache to the device when it holds changes the
    // device lacks.
    void applicationSaveChanges() override;

    // The running application object, if any.
    static GameApplication* current();
    // The asset folders the launch searches ("images", "languages", ...):
    // a platform checks its asset tree holds them before it starts the game.
    static const std::vector<std::string>& searchPaths();
    // Every folder and file of the asset tree that the launch and the first
    // screens need (relative to the tree's root): the search paths, the
    // level files' folder and info file, the language list, the sprite
    // sheets and the animation files.
    static const std::vector<std::string>& requiredAssets();

private:
    friend std::unique_ptr<eng::Application> createGameApplication();
};

// The six sprite sheets and the three frame-animation files, as the launch
// loads them (also for benchmarks and tests that build screens without it).
void loadGameSpriteSheets();
void loadGameAnimations();

// The application object for a platform that owns it (the desktop program).
std::unique_ptr<eng::Application> createGameApplication();

// The start-up entry the host's glue calls when it loads the library: makes a
// new application object and keeps it in the process-wide owner (an older
// one is destroyed after the new one is stored).
void gameApplicationStart();
// Destroys the owned application object (its destructor writes the settings).
void gameApplicationStop();
