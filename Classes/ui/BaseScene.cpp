/*
 * Builds a scene's background from up to three pictures and keeps it fitted to the visible area.
 * initBG records the area and the sprites, and visit compares that area with the current one on
 * each draw, calling layoutBG only after a change. addBG and layoutBG are static and keep no
 * state, so another node can use them but must store the sprites and repeat the layout itself.
 */
#include "ui/BaseScene.h"

#include "services/Util.h"

namespace {
const char* const kBackground = "background.jpg";
const char* const kOverlay = "bg_overlay.png";

// Stretches the picture across the width; its height is never scaled.
void fitWidth(eng::Sprite* sprite, float width) {
    // The check avoids dividing by zero for a picture without width. A 640 wide picture on a 1280
    // wide area gets a scale of 2.
    float w = sprite->getContentSize().width;
    if (w > 0) sprite->setScaleX(width / w);
}
}  // namespace

eng::RefPtr<BaseScene> BaseScene::create() {
    return eng::makeRef<BaseScene>();
}

void BaseScene::initBG(bool background, bool bottom, bool top) {
    laidOn_ = VisibleArea::current();
    bg_ = addBG(this, background, bottom, top, laidOn_);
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
        fitWidth(sprites.background.get(), area.size.width);
    }
    // Five eighths of the bottom strip show above the bottom edge; two
    // thirds of the top strip show below the top edge.
    const float midX = area.origin.x + area.size.width / 2;
    if (sprites.bottom) {
        // A strip 160 high is centred 20 above the edge, so 100 of it show.
        sprites.bottom->setPosition(midX, area.origin.y + sprites.bottom->getContentSize().height / 8);
        fitWidth(sprites.bottom.get(), area.size.width);
    }
    if (sprites.top) {
        // A strip 240 high is centred 40 below the top edge, so 160 of it show.
        sprites.top->setPosition(midX,
                                 area.origin.y + area.size.height - sprites.top->getContentSize().height / 6);
        fitWidth(sprites.top.get(), area.size.width);
    }
}

void BaseScene::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform,
                      uint32_t parentFlags) {
    VisibleArea area = VisibleArea::current();
    if (area != laidOn_) {
        setContentSize(area.size);
        laidOn_ = area;
        layoutBG(bg_, area);
    }
    eng::Scene::visit(renderer, parentTransform, parentFlags);
}
