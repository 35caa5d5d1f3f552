// The widget gallery: one scene that shows every UI widget in its usual
// states (buttons normal, pressed and disabled, check boxes, text fields, a
// scroll view, a list view, a page view with its indicator, a layout with a
// background colour). Its pictures are drawn in code (gallery_art.h), so it
// runs without the asset tree; the desktop program's scripted runs can show
// it and save a shot of it.
#pragma once

#include "engine/core/scene.h"

namespace gallery {

// Null only when a scene cannot be made.
eng::RefPtr<eng::Scene> createGalleryScene();

}  // namespace gallery
