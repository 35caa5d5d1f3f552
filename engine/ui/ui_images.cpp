// Picture helpers: sprites from files or frames.
#include "engine/ui/ui_images.h"

#include "engine/render/sprite.h"

namespace eng::ui::detail {

RefPtr<Node> makeImageNode(const std::string& name, TextureResType type) {
    if (name.empty()) return nullptr;
    RefPtr<Sprite> s =
        type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    return s;
}

RefPtr<Node> makePlainNode(const Size& size) {
    RefPtr<Sprite> s = Sprite::create();
    s->setTextureRect(Rect(Vec2(), size));
    return s;
}

}  // namespace eng::ui::detail
