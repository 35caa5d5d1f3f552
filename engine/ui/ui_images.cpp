// Picture helpers: sprites from files or frames.
#include "engine/ui/ui_images.h"

#if __has_include("engine/render/sprite.h")
#include "engine/render/sprite.h"
#define ENG_UI_HAS_SPRITE 1
#endif

namespace eng::ui::detail {

RefPtr<Node> makeImageNode(const std::string& name, TextureResType type) {
    if (name.empty()) return nullptr;
#ifdef ENG_UI_HAS_SPRITE
    RefPtr<Sprite> s = type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    return s;
#else
    (void)type;
    return nullptr;
#endif
}

RefPtr<Node> makePlainNode(const Size& size) {
#ifdef ENG_UI_HAS_SPRITE
    RefPtr<Sprite> s = Sprite::create();
    s->setTextureRect(Rect(Vec2(), size));
    return s;
#else
    RefPtr<Node> n = Node::create();
    n->setContentSize(size);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    return n;
#endif
}

}  // namespace eng::ui::detail
