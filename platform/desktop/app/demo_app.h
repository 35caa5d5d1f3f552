// A small stand-in application: coloured panels that show the window works,
// that touches arrive where the mouse is, and that keys reach listeners.
// Used until the game provides its own application object.
#pragma once

#include <memory>

#include "engine/core/application.h"

namespace desktop {

std::unique_ptr<eng::Application> createDemoApplication();

}  // namespace desktop
