// ImageView: one picture as a widget.
#include "engine/ui/image_view.h"

#include "engine/base/log.h"

namespace eng::ui {

// Shows one picture through a sprite held as a protected child, and takes the sprite's size as its
// own on each load.
RefPtr<ImageView> ImageView::create() {
    return makeRef<ImageView>();
}

RefPtr<ImageView> ImageView::create(const std::string& name, TextureResType type) {
    RefPtr<ImageView> v = create();
    if (v) v->loadTexture(name, type);
    return v;
}

bool ImageView::loadTexture(const std::string& name, TextureResType type) {
    if (sprite_) removeProtectedChild(sprite_.get());
    sprite_.reset();
    // Stored before loading, so getFileName gives the requested name even after a failed load.
    name_ = name;
    if (!name.empty())
        sprite_ =
            type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    if (!sprite_) {
        if (!name.empty())
            logPrint(LogPriority::Warn, "ui", "image view picture not found: %s", name.c_str());
        // An empty name also ends here, without a warning: the view shrinks to zero size and the
        // result is false.
        setContentSize(Size());
        return false;
    }
    addProtectedChild(sprite_.get(), -1);
    setContentSize(sprite_->getContentSize());
    sprite_->setPosition(Vec2(contentSize_.width / 2, contentSize_.height / 2));
    return true;
}

}  // namespace eng::ui
