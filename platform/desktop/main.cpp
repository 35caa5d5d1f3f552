// Desktop entry point: parses the options and runs the game's application
// object (the engine demo until the game library provides one).
#include <cstdio>
#include <memory>

#include "app/demo_app.h"
#include "app/desktop_app.h"
#include "engine/core/application.h"

// The game library defines this; until it does, the demo runs.
std::unique_ptr<eng::Application> createGameApplication() __attribute__((weak));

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
    desktop::AppFactory factory = createGameApplication ? desktop::AppFactory(createGameApplication)
                                                        : desktop::AppFactory(desktop::createDemoApplication);
    return desktop::runDesktop(options, factory);
}
