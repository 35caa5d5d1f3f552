// The gallery application: design resolution, then the gallery scene.
#include "support/gallery/gallery_app.h"

#include "engine/core/director.h"
#include "support/gallery/ui_gallery.h"

namespace gallery {

using namespace eng;

namespace {

// Starts the gallery inside an existing view, or creates one when there is none, and hands the
// finished scene to the director.
class GalleryApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        if (!d->hasView()) d->createView("Tarvolin widget gallery");
        d->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_HEIGHT);
        auto scene = createGalleryScene();
        // Returning false reports a failed launch to the caller, and no scene is run.
        if (!scene) return false;
        d->runWithScene(scene);
        return true;
    }
};

}  // namespace

std::unique_ptr<Application> createGalleryApplication() {
    return std::make_unique<GalleryApplication>();
}

}  // namespace gallery
