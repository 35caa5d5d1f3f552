#include "ui/BaseScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "services/Util.h"

namespace {
const char* const kBackground = "background.jpg";
const char* const kOverlay = "bg_overlay.png";

// The background covers the area at its own aspect: scaled evenly until
// both sides reach the edges, the rest cut off.
void cover(eng::Sprite* sprite, const eng::Size& area) {
    const eng::Size picture = sprite->getContentSize();
    if (picture.width <= 0 || picture.height <= 0) return;
    sprite->setScale(std::max(area.width / picture.width, area.height / picture.height));
}

// A strip spans the width: squeezed sideways into a narrower area, and in a
// wider one repeated side by side (copies as its children, left and right of
// it), never stretched.
void span(eng::Sprite* sprite, float width) {
    const eng::Size picture = sprite->getContentSize();
    if (picture.width <= 0) return;
    sprite->setScaleX(width < picture.width ? width / picture.width : 1.0f);
    const int each = width > picture.width ? int(std::ceil((width / picture.width - 1) / 2)) : 0;
    std::vector<eng::Node*> copies(sprite->getChildren().begin(), sprite->getChildren().end());
    for (size_t k = 2 * size_t(each); k < copies.size(); ++k) copies[k]->removeFromParent();
    for (int k = 0; k < 2 * each; ++k) {
        eng::Node* copy = size_t(k) < copies.size() ? copies[size_t(k)] : nullptr;
        if (!copy) {
            auto made = Util::createSprite(sprite->getFileName().empty() ? sprite->getFrameName()
                                                                         : sprite->getFileName());
            if (!made) return;
            sprite->addChild(made.get(), 0);
            copy = made.get();
        }
        const int step = k % 2 == 0 ? -(k / 2 + 1) : k / 2 + 1;
        copy->setPosition(picture.width / 2 + float(step) * picture.width, picture.height / 2);
    }
}
}  // namespace

eng::RefPtr<BaseScene> BaseScene::create() {
    return eng::makeRef<BaseScene>();
}

void BaseScene::initBG(bool background, bool bottom, bool top) {
    bg_ = addBG(this, background, bottom, top, layout_.laidOn());
    layout_.follow([this](const VisibleArea& area, const VisibleArea&) {
        setContentSize(area.size);
        layoutBG(bg_, area);
    });
}

BaseScene::BGSprites BaseScene::addBG(eng::Node* parent, bool background, bool bottom, bool top,
                                      const VisibleArea& area) {
    BGSprites sprites;
    if (background) {
        sprites.background = Util::createSprite(kBackground);
        if (sprites.background) parent->addChild(sprites.background, 0);
    }
    if (bottom) {
        sprites.bottom = Util::createSprite(kOverlay);
        if (sprites.bottom) parent->addChild(sprites.bottom, 0);
    }
    if (top) {
        sprites.top = Util::createSprite(kOverlay);
        if (sprites.top) {
            sprites.top->setRotation(180);
            parent->addChild(sprites.top, 0);
        }
    }
    // Pictures that were not asked for or failed to load stay null, and layoutBG skips them.
    layoutBG(sprites, area);
    return sprites;
}

void BaseScene::layoutBG(const BGSprites& sprites, const VisibleArea& area) {
    if (sprites.background) {
        sprites.background->setPosition(area.centre());
        cover(sprites.background.get(), area.size);
    }
    // Five eighths of the bottom strip show above the bottom edge; two
    // thirds of the top strip show below the top edge.
    const float midX = area.origin.x + area.size.width / 2;
    if (sprites.bottom) {
        sprites.bottom->setPosition(midX, area.origin.y + sprites.bottom->getContentSize().height / 8);
        span(sprites.bottom.get(), area.size.width);
    }
    if (sprites.top) {
        sprites.top->setPosition(midX,
                                 area.origin.y + area.size.height - sprites.top->getContentSize().height / 6);
        span(sprites.top.get(), area.size.width);
    }
}
