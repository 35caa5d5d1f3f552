// An application object that runs the widget gallery as its only scene, so
// the desktop program (window, headless and scripted runs) can show it.
#pragma once

#include <memory>

#include "engine/core/application.h"

namespace gallery {

std::unique_ptr<eng::Application> createGalleryApplication();

}  // namespace gallery
