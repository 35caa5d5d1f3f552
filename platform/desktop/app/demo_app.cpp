// The demo application and its one scene.
#include "demo_app.h"

#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"

namespace desktop {
namespace {

// A solid rectangle of its content size.
class Panel : public eng::Node {
public:
    static eng::RefPtr<Panel> create(const eng::Color4B& c, const eng::Size& size) {
        auto p = eng::makeRef<Panel>();
        p->color_ = c;
        p->setContentSize(size);
        p->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        return p;
    }
    const char* getTypeName() const override { return "Panel"; }
    void draw(eng::Renderer* r, const eng::AffineTransform& t, uint32_t) override {
        if (!r) return;
        eng::Rect world = t.applyRect(eng::Rect(eng::Vec2(), getContentSize()));
        eng::Color4B c = color_;
        c.a = static_cast<uint8_t>(c.a * getDisplayedOpacity() / 255);
        r->drawSolidRect(world, c);
    }

private:
    eng::Color4B color_;
};

class DemoApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* d = eng::Director::getInstance();
        if (!d->hasView()) d->createView("Tarvolin (engine demo)");
        d->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT);
        auto scene = eng::Scene::create();
        eng::Size vis = d->getVisibleSize();
        eng::Vec2 o = d->getVisibleOrigin();

        auto bg = Panel::create(eng::Color4B(24, 32, 56, 255), vis);
        bg->setName("background");
        bg->setPosition(o + eng::Vec2(vis.width / 2, vis.height / 2));
        scene->addChild(bg, -1);

        const eng::Color4B colours[] = {{230, 80, 70, 255}, {250, 190, 60, 255}, {90, 200, 120, 255},
                                        {70, 150, 230, 255}, {170, 100, 220, 255}};
        for (int k = 0; k < 5; ++k) {
            auto p = Panel::create(colours[k], eng::Size(100, 100));
            p->setName("tile" + std::to_string(k));
            p->setTag(k);
            p->setPosition(o + eng::Vec2(vis.width / 2 - 240 + k * 120, 700));
            p->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveBy::create(1.0f, eng::Vec2(0, 120)), eng::MoveBy::create(1.0f, eng::Vec2(0, -120)))));
            scene->addChild(p);
        }

        // A marker that follows the touch (the mouse on the desktop).
        auto marker = Panel::create(eng::Color4B(255, 255, 255, 200), eng::Size(60, 60));
        marker->setName("touch");
        marker->setVisible(false);
        scene->addChild(marker, 10);
        eng::Node* m = marker;
        auto touch = eng::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [m](eng::Touch* t, eng::Event*) {
            m->setVisible(true);
            m->setPosition(t->getLocation());
            return true;
        };
        touch->onTouchMoved = [m](eng::Touch* t, eng::Event*) { m->setPosition(t->getLocation()); };
        touch->onTouchEnded = [m](eng::Touch*, eng::Event*) { m->setVisible(false); };
        touch->onTouchCancelled = [m](eng::Touch*, eng::Event*) { m->setVisible(false); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, marker);

        auto keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [](eng::KeyCode k, eng::Event*) {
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
