// An application object that runs the widget gallery as its only scene, so
// the desktop program (window, headless and scripted runs) can show it.
#pragma once

#include <memory>

#include "engine/core/application.h"

namespace eng::ui {

std::unique_ptr<Application> createGalleryApplication();

}  // namespace eng::ui
