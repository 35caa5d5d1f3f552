// Picture helpers: sprites from files or frames.
#include "engine/ui/ui_images.h"

#include <algorithm>
#include <cctype>

#include "engine/render/sprite.h"

namespace eng::ui::detail {

// Builds sprites from a picture name or a bare size, and tells font files from system font names
// by their ending.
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

bool isTrueTypeName(const std::string& name) {
    // For a shorter name, size() - 4 would wrap to a huge offset and substr would throw.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf";
}

}  // namespace eng::ui::detail
