// The base of every screen scene: the shared background (a picture covering
// the visible area at its own aspect and a decorative strip along the bottom
// edge and, turned over, along the top edge, repeated sideways in a wide
// area). When the window changes shape the background is laid out again on
// the new visible area at once.
#pragma once

#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "ui/VisibleArea.h"

class BaseScene : public eng::Scene {
public:
    static eng::RefPtr<BaseScene> create();
    const char* getTypeName() const override { return "BaseScene"; }

    // Adds the background picture and the two strips, each by its flag, at
    // z-order 0 below everything the scene adds afterwards. Call it once,
    // after the scene is initialised and before adding its layers.
    virtual void initBG(bool background, bool bottom, bool top);

    // The pictures laid by initBG (null when not asked for).
    eng::Sprite* getBackgroundSprite() const { return bg_.background.get(); }
    eng::Sprite* getBottomOverlay() const { return bg_.bottom.get(); }
    eng::Sprite* getTopOverlay() const { return bg_.top.get(); }

    // The scene background's pictures on any node: the ones asked for (null
    // otherwise, or when a picture is missing), added to the parent at z 0
    // and laid on the area.
    struct BGSprites {
        eng::RefPtr<eng::Sprite> background, bottom, top;
    };
    static BGSprites addBG(eng::Node* parent, bool background, bool bottom, bool top,
                           const VisibleArea& area);
    // Places the pictures on the area: the background scaled evenly to cover
    // it, the strips along its width.
    static void layoutBG(const BGSprites& sprites, const VisibleArea& area);

private:
    BGSprites bg_;
    AreaLayout layout_;
};
