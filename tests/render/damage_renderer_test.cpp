// The partial redraw: a frame drawn only where it changed is, pixel for
// pixel, the frame drawn whole, whatever changed (pictures moved, turned,
// scaled, faded, retextured, relabelled, reordered, clipped, particles, a
// scene fade), on a target with or without alpha and at a scale that puts
// pictures between pixels; a small change draws a small rectangle, and a
// frame whose pictures are the same as the last one's draws nothing.
#include <cstring>

#include "render_fixture.h"

using namespace eng;
using namespace render_test;

namespace {

// One target the whole suite runs on. The size serves both as the director's frame size and as the
// size of the two off-screen surfaces, so one surface pixel is one frame pixel; the name becomes
// the suffix of the test's name.
struct Target {
    const char* name;
    int w, h;
    bool alpha;
};

// The nodes the changes act on. The references keep a node alive after it leaves the scene, so the
// "removed" change cannot leave w.bar dangling. otherFrame and otherTexture are not shown at
// first; they are what the sprite is switched to later.
struct World {
    RefPtr<Sprite> back, sprite, turned;
    RefPtr<Label> label;
    RefPtr<LayerColor> layer;
    RefPtr<DrawNode> shapes;
    RefPtr<ProgressTimer> bar;
    RefPtr<ui::Layout> clip;
    RefPtr<Sprite> clipped;
    RefPtr<SpriteFrame> otherFrame;
    RefPtr<Texture2D> otherTexture;
};

// One edit and the number of frames compared after it. Two frames cover an edit that is done at
// once; an action needs enough of them to run to its end and a little past it. At 60 frames a
// second a 0.3 s turn takes 18 frames, so it is given 20.
struct Change {
    const char* what;
    std::function<void(World&)> apply;
    int frames = 2;
};

}  // namespace

class DamageRendererTest : public ::testing::TestWithParam<Target> {
protected:
    // The frame size has to be known and a renderer set before the scene runs. The closing step(2)
    // draws and compares the first frames, so each test starts from a partial target that already
    // holds a complete picture.
    void SetUp() override {
        Director* d = Director::getInstance();
        d->reset();
        d->setFrameSize(static_cast<float>(GetParam().w), static_cast<float>(GetParam().h));
        d->setDesignResolutionSize(640, 1136, ResolutionPolicy::EXPAND);
        partial = DamageRenderer::createOffscreen(GetParam().w, GetParam().h, GetParam().alpha);
        whole = DamageRenderer::createOffscreen(GetParam().w, GetParam().h, GetParam().alpha);
        ASSERT_TRUE(partial && whole);
        // The director gets a bare pointer while the fixture keeps ownership. Outside the swap in
        // step(), the director's renderer is the partial one.
        d->setRenderer(partial.get());
        scene = Scene::create();
        d->runWithScene(scene);
        build();
        step(2);
    }
    void TearDown() override {
        Director* d = Director::getInstance();
        d->reset();
        // The director is a singleton that outlives the fixture, so it must let go of the renderer
        // before partial is destroyed below. The sizes are put back for the same reason: the next
        // test may count on 640 x 1136.
        d->setRenderer(nullptr);
        d->setFrameSize(640, 1136);
        d->setDesignResolutionSize(640, 1136, ResolutionPolicy::EXPAND);
        // The nodes and textures are released while both renderers still exist, and the caches are
        // emptied so that the next target decodes the pictures afresh.
        w = World();
        scene.reset();
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        partial.reset();
        whole.reset();
    }
    void build() {
        // Red grows by 4 a column and green by 4 a row, up to 252, so no two pixels of the picture
        // are alike and a background patch redrawn from the wrong place shows as a difference.
        std::string grad = writePNG("damage_back.png", 64, 64, [](int x, int y) {
            return Color4B(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 120, 255);
        });
        // The left half is opaque red; the right half is blue with an alpha from 0 in the top row
        // to 230 in the last. Translucent pixels matter here: blended a second time over their own
        // old result they come out stronger, which the comparison catches.
        std::string two = writePNG("damage_two.png", 24, 24, [](int x, int y) {
            return x < 12 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, static_cast<uint8_t>(y * 10));
        });
        w.back = Sprite::create(grad);
        w.back->setAnchorPoint(Vec2(0, 0));
        // 64 pixels times 10 and times 17.75 cover the 640 x 1136 design area, so there is an
        // opaque picture behind everything else.
        w.back->setScale(640 / 64.0f, 1136 / 64.0f);
        scene->addChild(w.back);
        Texture2D* tex = TextureCache::getInstance()->addImage(two);
        w.otherFrame = SpriteFrame::create(tex, Rect(12, 0, 12, 24));
        w.otherTexture = Texture2D::createWithImageFile(solidPNG("damage_green.png", 20, 20, Color4B(0, 255, 0, 200)));
        w.sprite = Sprite::createWithTexture(tex);
        w.sprite->setPosition(100, 100);
        scene->addChild(w.sprite);
        w.turned = Sprite::createWithTexture(tex);
        w.turned->setPosition(500, 900);
        w.turned->setRotation(30);
        w.turned->setScale(3);
        scene->addChild(w.turned);
        w.label = Label::createWithTTF("7", "", 30);
        w.label->setPosition(300, 300);
        scene->addChild(w.label);
        w.layer = LayerColor::create(Color4B(0, 0, 0, 100), 50, 50);
        // This translucent square overlaps the sprite, which covers about 88 to 112 on both axes.
        // The two z order changes therefore alter pixels and not just the order of the children.
        w.layer->setPosition(90, 90);
        scene->addChild(w.layer);
        w.shapes = DrawNode::create();
        w.shapes->drawDot(Vec2(200, 700), 20, Color4F(1, 1, 0, 0.5f));
        scene->addChild(w.shapes);
        w.bar = ProgressTimer::create(Sprite::createWithTexture(tex));
        w.bar->setType(ProgressTimer::Type::BAR);
        w.bar->setPercentage(50);
        w.bar->setPosition(400, 400);
        scene->addChild(w.bar);
        w.clip = ui::Layout::create();
        w.clip->setContentSize(Size(60, 60));
        w.clip->setPosition(Vec2(420, 200));
        w.clip->setClippingEnabled(true);
        w.clipped = Sprite::createWithTexture(tex);
        // The 24 pixel picture becomes 96 units wide, centred in a 60 unit box, so it reaches from
        // -18 to 78 and is cut on all four sides. Any drawing outside the clip would show.
        w.clipped->setScale(4);
        w.clipped->setPosition(30, 30);
        w.clip->addChild(w.clipped);
        scene->addChild(w.clip);
    }
    // Frames as the program runs them, each drawn in part into one target
    // and whole into the other; the two agree after every frame.
    void step(int n) {
        Director* d = Director::getInstance();
        for (int i = 0; i < n; ++i) {
            // The loop advances the actions and draws into the partial target if the director
            // finds something to draw. The second drawing below starts from the same state of the
            // scene, which is what makes the two surfaces comparable.
            d->mainLoop();
            // Without this the reference could itself be drawn in part, and both targets could
            // then share the same mistake.
            whole->invalidate();
            d->setRenderer(whole.get());
            d->drawScene(true);
            // The partial renderer must be back before the next mainLoop, or that frame's changes
            // would go into the reference and the partial target would miss them.
            d->setRenderer(partial.get());
            expectSame();
        }
    }
    void expectSame() {
        SDL_Surface* a = partial->getSurface();
        SDL_Surface* b = whole->getSurface();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->w, b->w);
        ASSERT_EQ(a->h, b->h);
        for (int y = 0; y < a->h; ++y) {
            // Rows are found by the pitch because a surface may pad them; just the w * 4 bytes of
            // real pixels are compared, as padding may differ.
            const uint32_t* pa = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(a->pixels) + y * a->pitch);
            const uint32_t* pb = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(b->pixels) + y * b->pitch);
            if (std::memcmp(pa, pb, static_cast<size_t>(a->w) * 4) == 0) continue;
            // This is reached when the row differs somewhere. The walk finds the first differing
            // pixel so that the failure names its place and frame.
            for (int x = 0; x < a->w; ++x)
                ASSERT_EQ(pa[x], pb[x]) << "pixel " << x << "," << y << " of frame "
                                        << Director::getInstance()->getTotalFrames();
        }
    }
    // Pixels drawn in the last frame, summed over its rectangles; a pixel under two overlapping
    // rectangles counts twice. The sum is 64-bit so that large targets do not overflow it.
    int64_t drawnArea() const {
        int64_t a = 0;
        for (const PixelRect& r : partial->getLastDrawnRects()) a += static_cast<int64_t>(r.w) * r.h;
        return a;
    }

    std::unique_ptr<DamageRenderer> partial, whole;
    RefPtr<Scene> scene;
    World w;
};

TEST_P(DamageRendererTest, EveryKindOfChangeDrawnInPartLooksAsDrawnWhole) {
    // The changes pile up on one scene, so their order matters: "sprite shown" undoes "sprite
    // hidden", and "texture pixels" shows because "sprite texture" gave the sprite that texture
    // earlier. A new change must still be visible after all those above it.
    const Change changes[] = {
        {"sprite moved", [](World& w) { w.sprite->setPosition(131, 97); }},
        {"sprite frame", [](World& w) { w.sprite->setSpriteFrame(w.otherFrame); }},
        {"sprite texture", [](World& w) { w.sprite->setTexture(w.otherTexture); }},
        {"sprite rect", [](World& w) { w.sprite->setTextureRect(Rect(0, 0, 5, 5)); }},
        {"sprite grey", [](World& w) { w.turned->setGreyscale(true); }},
        {"sprite flip", [](World& w) { w.turned->setFlippedY(true); }},
        {"sprite colour", [](World& w) { w.turned->setColor(Color3B(10, 200, 30)); }},
        {"sprite opacity", [](World& w) { w.turned->setOpacity(90); }},
        {"sprite blend", [](World& w) { w.turned->setBlendFunc(BlendFunc::ADDITIVE); }},
        {"sprite hidden", [](World& w) { w.layer->setVisible(false); }},
        {"sprite shown", [](World& w) { w.layer->setVisible(true); }},
        {"scaled and turned", [](World& w) { w.turned->runAction(RotateBy::create(0.3f, 90)); }, 20},
        {"squash", [](World& w) { w.turned->runAction(ScaleTo::create(0.2f, 0.7f, 1.6f)); }, 14},
        {"moving across", [](World& w) { w.sprite->runAction(MoveBy::create(0.25f, Vec2(237.3f, 61.7f))); }, 17},
        {"fading", [](World& w) { w.label->runAction(FadeTo::create(0.2f, 40)); }, 14},
        {"label text", [](World& w) { w.label->setString("1234"); }},
        {"label colour", [](World& w) { w.label->setTextColor(Color4B(1, 200, 3, 255)); }},
        {"label outline", [](World& w) { w.label->enableOutline(Color4B::BLACK, 2); }},
        {"layer colour", [](World& w) { w.layer->setColor(Color3B(200, 1, 1)); }},
        {"layer size", [](World& w) { w.layer->changeWidth(70); }},
        {"shape added", [](World& w) { w.shapes->drawDot(Vec2(210, 690), 9, Color4F(1, 0, 1, 1)); }},
        {"progress", [](World& w) { w.bar->setPercentage(80); }},
        {"texture pixels",
         [](World& w) {
             // 20 pixels of 4 bytes in 10 rows are 800 bytes, the first half of the 20 x 20
             // picture. The sprite shows its first 5 x 5 pixels by now, so they are among those
             // rewritten. The write goes through a plain pointer, hence the call that marks the
             // content as changed.
             std::memset(w.otherTexture->getMutablePixels(), 0x80, 20 * 4 * 10);
             w.otherTexture->markContentChanged();
         }},
        {"z order", [](World& w) { w.layer->setLocalZOrder(-1); }},
        {"z order back", [](World& w) { w.sprite->setLocalZOrder(5); }},
        {"clipped picture moved", [](World& w) { w.clipped->runAction(MoveBy::create(0.2f, Vec2(17, -9))); }, 14},
        {"clip moved", [](World& w) { w.clip->setPosition(Vec2(411, 230)); }},
        {"removed", [](World& w) { w.bar->removeFromParent(); }},
        {"particles",
         [](World& w) {
             auto p = ParticleSystemQuad::createWithTotalParticles(30);
             p->setLife(0.2f);
             p->setEmissionRate(100);
             p->setDuration(0.2f);
             p->setSpeed(200);
             p->setPosition(320, 500);
             // A change is handed the World and not the scene, so the scene is reached through the
             // background's parent. The tree then keeps the particles alive.
             w.back->getParent()->addChild(p);
         },
         30},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(w);
        step(c.frames);
        // An ASSERT inside expectSame returns from that function alone. Without this check every
        // later change would fail too and bury the first one.
        if (HasFatalFailure()) return;
    }
}

TEST_P(DamageRendererTest, ASceneFadeAndTheSceneAfterItLookAsDrawnWhole) {
    auto next = Scene::create();
    auto layer = LayerColor::create(Color4B(30, 60, 90, 255));
    next->addChild(layer);
    auto s = Sprite::createWithTexture(w.otherTexture);
    s->setPosition(320, 568);
    // The endless turn keeps something changing after the fade. With a still picture the last
    // frame would have nothing to draw, and the check at the end would say little about partial
    // drawing.
    s->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    next->addChild(s);
    Director::getInstance()->replaceScene(next);
    // Frames of the fade and frames after it are both compared, so a part left over from the old
    // scene would show.
    step(45);
    EXPECT_FALSE(partial->wasLastFrameWhole()) << "after the fade only the turning picture is drawn";
}

TEST_P(DamageRendererTest, ASmallChangeDrawsASmallRectangleAndAnUnchangedFrameNothing) {
    w.sprite->setPosition(110, 100);
    step(1);
    ASSERT_FALSE(partial->wasLastFrameWhole());
    EXPECT_GT(drawnArea(), 0);
    // A move by 10 units touches about 34 x 24 = 816 square units, old and new place together. The
    // limit is 14540 pixels on the larger target and 7352 on the smaller, so the margin is wide,
    // yet a whole redraw fails.
    EXPECT_LT(drawnArea(), static_cast<int64_t>(GetParam().w) * GetParam().h / 50);
    // Marked as changed, but every picture the same as before: the
    // director draws the frame, and nothing of it is drawn again.
    w.sprite->setPosition(120, 100);
    // The detour through 120 is needed: setting the position to the value it already has would not
    // mark the node as changed, and the director would skip the frame.
    w.sprite->setPosition(110, 100);
    const uint64_t drawn = Director::getInstance()->getDrawnFrames();
    // Called directly and not through step(), whose forced drawing into the reference would be a
    // second one and blur the count.
    Director::getInstance()->mainLoop();
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), drawn + 1);
    EXPECT_TRUE(partial->getLastDrawnRects().empty());
}

TEST_P(DamageRendererTest, ADisplayChangeDrawsTheWholeTarget) {
    // Away and back: every picture where it was, but the display changed.
    Director* d = Director::getInstance();
    // The size ends where it began and still matches the surfaces, so the comparison in step()
    // stays valid.
    d->setFrameSize(static_cast<float>(GetParam().w + 10), static_cast<float>(GetParam().h));
    d->setFrameSize(static_cast<float>(GetParam().w), static_cast<float>(GetParam().h));
    step(1);
    EXPECT_TRUE(partial->wasLastFrameWhole());
    // An ordinary change afterwards must be drawn in part again: the demand for a whole frame
    // lasts for one frame.
    w.sprite->setPosition(130, 100);
    step(1);
    EXPECT_FALSE(partial->wasLastFrameWhole());
}

INSTANTIATE_TEST_SUITE_P(Targets, DamageRendererTest,
                         ::testing::Values(Target{"DesignSizeWithAlpha", 640, 1136, true},
                                           Target{"WindowSurfaceBetweenPixels", 455, 808, false}),
                         [](const ::testing::TestParamInfo<Target>& i) { return std::string(i.param.name); });
