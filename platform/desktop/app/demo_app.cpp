// The demo application and its one scene.
#include "demo_app.h"

#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "engine/render/layer_color.h"

namespace desktop {
namespace {

// A centred square of solid colour.
eng::RefPtr<eng::LayerColor> panel(const eng::Color4B& c, float side) {
    auto p = eng::LayerColor::create(c, side, side);
    // Both calls are needed for a position to mean the square's middle: the first makes placement
    // heed the anchor, the second sets the anchor halfway along each side.
    p->setIgnoreAnchorPointForPosition(false);
    p->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return p;
}

// Everything is built once at launch and handed to the director; after that the scene lives
// through its actions and listeners, so the class keeps no fields.
class DemoApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* d = eng::Director::getInstance();
        // A view that already exists stays in use; one is created only when the director has none.
        if (!d->hasView()) d->createView("Tarvolin (engine demo)");
        // This must come before the visible size and origin are read, because the layout below is
        // worked out from them. The height stays 1136 while the visible width follows the window's
        // shape, so positions start from the middle of the width.
        d->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT);
        auto scene = eng::Scene::create();
        eng::Size vis = d->getVisibleSize();
        eng::Vec2 o = d->getVisibleOrigin();

        auto bg = eng::LayerColor::create(eng::Color4B(24, 32, 56, 255), vis.width, vis.height);
        bg->setName("background");
        bg->setPosition(o);
        // Order -1 draws the background behind the labels and tiles, which use the default order.
        scene->addChild(bg, -1);

        auto title = eng::Label::createWithTTF("Tarvolin", "", 72);
        title->setName("title");
        title->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        title->setPosition(o + eng::Vec2(vis.width / 2, 960));
        scene->addChild(title);
        auto hint = eng::Label::createWithTTF("drag anywhere - Escape quits", "", 28);
        hint->setName("hint");
        hint->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        hint->setPosition(o + eng::Vec2(vis.width / 2, 200));
        scene->addChild(hint);

        const eng::Color4B colours[] = {{230, 80, 70, 255}, {250, 190, 60, 255}, {90, 200, 120, 255},
                                        {70, 150, 230, 255}, {170, 100, 220, 255}};
        for (int k = 0; k < 5; ++k) {
            auto p = panel(colours[k], 100);
            p->setName("tile" + std::to_string(k));
            p->setTag(k);
            // With a visible width of 640 and the origin at 0, the centres fall at x = 80, 200,
            // 320, 440 and 560, which leaves gaps of 20 between squares 100 wide.
            p->setPosition(o + eng::Vec2(vis.width / 2 - 240 + k * 120, 700));
            // The two relative moves cancel out, so a tile is back at its start after two seconds
            // and does not drift however long it repeats.
            p->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveBy::create(1.0f, eng::Vec2(0, 120)), eng::MoveBy::create(1.0f, eng::Vec2(0, -120)))));
            scene->addChild(p);
        }

        // A marker that follows the touch (the mouse on the desktop).
        auto marker = panel(eng::Color4B(255, 255, 255, 200), 60);
        marker->setName("touch");
        marker->setVisible(false);
        scene->addChild(marker, 10);
        // The callbacks capture a plain pointer and so do not keep the marker alive; the scene
        // owns it as a child.
        eng::Node* m = marker;
        auto touch = eng::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [m](eng::Touch* t, eng::Event*) {
            m->setVisible(true);
            m->setPosition(t->getLocation());
            // Returning true claims the touch, which is what brings its later moves and its end to
            // this listener.
            return true;
        };
        touch->onTouchMoved = [m](eng::Touch* t, eng::Event*) { m->setPosition(t->getLocation()); };
        touch->onTouchEnded = [m](eng::Touch*, eng::Event*) { m->setVisible(false); };
        // A cancelled touch gets no end event, so without this the marker would stay on screen.
        touch->onTouchCancelled = [m](eng::Touch*, eng::Event*) { m->setVisible(false); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, marker);

        auto keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [](eng::KeyCode k, eng::Event*) {
            // The Escape key named in the hint has to arrive as KEY_BACK for this to end the run.
            if (k == eng::KeyCode::KEY_BACK) eng::Director::getInstance()->end();
        };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        eng::log("demo: entered the background");
        eng::Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override { eng::Director::getInstance()->startAnimation(); }
};

}  // namespace

std::unique_ptr<eng::Application> createDemoApplication() { return std::make_unique<DemoApplication>(); }

}  // namespace desktop
