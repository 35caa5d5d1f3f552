// Idle frames: once drawn, a tree where nothing changed is not drawn again,
// and any change to a drawn node, a running action, live particles or a
// scene change brings drawing back on the very next frame.
#include "render_fixture.h"

using namespace eng;
using namespace render_test;

namespace {

// The nodes the changes act on, each with a starting value that the change then departs from. The
// references also keep otherTexture alive, which no node shows at first.
struct World {
    RefPtr<Sprite> sprite;
    RefPtr<Label> label;
    RefPtr<LayerColor> layer;
    RefPtr<DrawNode> shapes;
    RefPtr<ProgressTimer> bar;
    RefPtr<SpriteFrame> otherFrame;
    RefPtr<Texture2D> otherTexture;
};

struct Change {
    const char* what;
    std::function<void(World&)> apply;
};

}  // namespace

// Measures drawing by the director's count of drawn frames. The tests compare differences of that
// count and not its absolute value, since SetUp has already drawn.
class IdleFrameTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Red on the left and blue on the right, so the point 5 units left of the sprite's centre
        // is red wherever the sprite stands. The action test uses that to see that the picture has
        // moved along.
        std::string png = writePNG("idle.png", 20, 20, [](int x, int) { return x < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); });
        Texture2D* tex = TextureCache::getInstance()->addImage(png);
        ASSERT_TRUE(tex);
        w.otherFrame = SpriteFrame::create(tex, Rect(10, 0, 10, 20));
        w.otherTexture = Texture2D::createWithImageFile(solidPNG("idle2.png", 20, 20, Color4B(0, 255, 0, 255)));
        w.sprite = Sprite::createWithTexture(tex);
        w.sprite->setPosition(100, 100);
        scene->addChild(w.sprite);
        w.label = Label::createWithTTF("7", "", 30);
        w.label->setPosition(300, 300);
        scene->addChild(w.label);
        w.layer = LayerColor::create(Color4B(0, 0, 0, 100), 50, 50);
        scene->addChild(w.layer);
        w.shapes = DrawNode::create();
        scene->addChild(w.shapes);
        w.bar = ProgressTimer::create(Sprite::createWithTexture(tex));
        w.bar->setType(ProgressTimer::Type::BAR);
        w.bar->setPosition(400, 400);
        scene->addChild(w.bar);
        // Gets the first drawing of the new nodes out of the way, so a test begins with a tree
        // that has already been shown.
        Director::getInstance()->stepFrames(2);
    }
    uint64_t drawn() const { return Director::getInstance()->getDrawnFrames(); }
    World w;
};

TEST_F(IdleFrameTest, NothingChangedMeansNothingDrawn) {
    uint64_t before = drawn();
    Director::getInstance()->stepFrames(30);
    EXPECT_EQ(drawn(), before);
    // Setting a value to what it already is changes nothing either.
    w.sprite->setPosition(100, 100);
    // These repeat the starting values. SetUp sets neither greyscale nor percentage, so the test
    // also relies on false and 0 being their defaults.
    w.sprite->setGreyscale(false);
    w.label->setString("7");
    w.bar->setPercentage(0);
    Director::getInstance()->stepFrames(1);
    EXPECT_EQ(drawn(), before);
}

TEST_F(IdleFrameTest, AnyChangeDrawsOnTheSameFrame) {
    // The edits pile up on the same nodes. "sprite hidden" comes after the other sprite edits, so
    // those are made on a visible sprite. The sprite that uses otherTexture is hidden by the time
    // its pixels are marked, so the mark must bring a drawing whether or not a visible node shows
    // the texture. Likewise an empty child counts although it has nothing to draw.
    const Change changes[] = {
        {"sprite frame", [](World& w) { w.sprite->setSpriteFrame(w.otherFrame); }},
        {"sprite texture", [](World& w) { w.sprite->setTexture(w.otherTexture); }},
        {"sprite rect", [](World& w) { w.sprite->setTextureRect(Rect(0, 0, 5, 5)); }},
        {"sprite grey", [](World& w) { w.sprite->setGreyscale(true); }},
        {"sprite flip", [](World& w) { w.sprite->setFlippedY(true); }},
        {"sprite colour", [](World& w) { w.sprite->setColor(Color3B(10, 20, 30)); }},
        {"sprite opacity", [](World& w) { w.sprite->setOpacity(17); }},
        {"sprite blend", [](World& w) { w.sprite->setBlendFunc(BlendFunc::ADDITIVE); }},
        {"sprite moved", [](World& w) { w.sprite->setPosition(101, 100); }},
        {"sprite hidden", [](World& w) { w.sprite->setVisible(false); }},
        {"label text", [](World& w) { w.label->setString("8"); }},
        {"label colour", [](World& w) { w.label->setTextColor(Color4B(1, 2, 3, 255)); }},
        {"label outline", [](World& w) { w.label->enableOutline(Color4B::BLACK, 2); }},
        {"label shadow", [](World& w) { w.label->enableShadow(); }},
        {"label box", [](World& w) { w.label->setDimensions(100, 50); }},
        {"layer colour", [](World& w) { w.layer->setColor(Color3B(1, 1, 1)); }},
        {"layer size", [](World& w) { w.layer->changeWidth(70); }},
        {"shape added", [](World& w) { w.shapes->drawDot(Vec2(10, 10), 3, Color4F(1, 1, 1, 1)); }},
        {"progress", [](World& w) { w.bar->setPercentage(40); }},
        {"texture pixels", [](World& w) { w.otherTexture->markContentChanged(); }},
        {"child added", [](World& w) { w.layer->addChild(Node::create()); }},
        {"z order", [](World& w) { w.label->setLocalZOrder(5); }},
    };
    for (const Change& c : changes) {
        // This frame takes up whatever the previous change still had to draw; the next one must
        // then be idle. Without that proof a drawing left over from the last change could pass for
        // the answer to this one.
        Director::getInstance()->stepFrames(1);
        uint64_t before = drawn();
        Director::getInstance()->stepFrames(1);
        ASSERT_EQ(drawn(), before) << "idle before: " << c.what;
        c.apply(w);
        Director::getInstance()->stepFrames(1);
        // Exactly one more: the change is drawn in the frame right after it, not a frame later and
        // not twice.
        EXPECT_EQ(drawn(), before + 1) << c.what;
    }
}

TEST_F(IdleFrameTest, ARunningActionDrawsEveryFrameAndStopsWhenDone) {
    // 0.1 s is about 6 frames at 60 a second. The first 1 + 5 frames must each be drawn, the next
    // 10 give the action time to finish, and the 10 after that must draw nothing.
    w.sprite->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    uint64_t before = drawn();
    Director::getInstance()->stepFrames(1);
    EXPECT_EQ(drawn(), before + 1);
    Director::getInstance()->stepFrames(5);
    EXPECT_EQ(drawn(), before + 6);
    // The picture follows the action on each frame.
    EXPECT_TRUE(near(at(w.sprite->getPositionX() - 5, 100), Color4B(255, 0, 0, 255))) << at(w.sprite->getPositionX() - 5, 100);
    Director::getInstance()->stepFrames(10);
    uint64_t after = drawn();
    Director::getInstance()->stepFrames(10);
    EXPECT_EQ(drawn(), after);
}

TEST_F(IdleFrameTest, LiveParticlesKeepDrawingUntilTheLastOneDies) {
    auto p = ParticleSystemQuad::createWithTotalParticles(20);
    // Emission stops after 0.1 s but the particles live on, so drawing has to follow the living
    // particles and not the emitter's own duration.
    p->setLife(0.2f);
    p->setEmissionRate(100);
    p->setDuration(0.1f);
    p->setPosition(320, 568);
    scene->addChild(p);
    uint64_t before = drawn();
    Director::getInstance()->stepFrames(10);
    EXPECT_EQ(drawn(), before + 10);
    Director::getInstance()->stepFrames(30);  // all dead by now
    EXPECT_EQ(p->getParticleCount(), 0);
    // The count is taken after the check that no particle is left, so the five frames below test
    // an empty emitter that is still in the scene.
    uint64_t after = drawn();
    Director::getInstance()->stepFrames(5);
    EXPECT_EQ(drawn(), after);
    // A hidden emitter does not keep the screen busy.
    p->setVisible(false);
    // The restart would normally bring new particles and so new drawing; hidden, it must not. Two
    // frames pass before counting because hiding the node is itself a change.
    p->resetSystem();
    Director::getInstance()->stepFrames(2);
    after = drawn();
    Director::getInstance()->stepFrames(5);
    EXPECT_EQ(drawn(), after);
}

TEST_F(IdleFrameTest, TheFrameInWhichTheLastParticleDiesIsDrawnWithoutIt) {
    // An opaque blue backdrop beneath the other nodes gives the tested point a known colour, so
    // the last check can ask for it with no tolerance. The point 500, 800 lies clear of the nodes
    // made in SetUp.
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)), -10);
    auto p = ParticleSystemQuad::createWithTotalParticles(5);
    p->setLife(0.2f);
    p->setLifeVar(0);
    p->setEmissionRate(50);
    p->setDuration(0.05f);
    // Without speed the particles do not fly off, and at size 40 they cover the tested point. With
    // no spread in their life, each lives for the same time.
    p->setSpeed(0);
    p->setSpeedVar(0);
    p->setStartSize(40);
    p->setPosition(500, 800);
    scene->addChild(p);
    Director::getInstance()->stepFrames(3);
    // Needed for the loop below to mean anything: with no particle alive it would end at once, and
    // the point would be blue without anything having died.
    ASSERT_GT(p->getParticleCount(), 0);
    EXPECT_FALSE(near(at(500, 800), Color4B(0, 0, 255, 255))) << "a particle shows";
    while (p->getParticleCount() > 0) Director::getInstance()->stepFrames(1);
    // The loop stops on the very frame in which the count reaches 0, and no further frame is run.
    // The picture read here is that frame's, so a drawing skipped because nothing is alive any
    // more would leave the particle on the screen.
    EXPECT_TRUE(near(at(500, 800), Color4B(0, 0, 255, 255), 0)) << "the last particle still shows: " << at(500, 800);
}

TEST_F(IdleFrameTest, ASceneChangeDrawsAtOnce) {
    uint64_t before = drawn();
    auto next = Scene::create();
    next->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    Director::getInstance()->replaceScene(next);
    Director::getInstance()->stepFrames(1);
    EXPECT_EQ(drawn(), before + 1);
    // Enough frames for the fade to end. After that the new scene itself must be the running one,
    // and being still it must go idle like any other.
    Director::getInstance()->stepFrames(40);  // through the fade
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next.get());
    EXPECT_TRUE(near(at(320, 568), Color4B(0, 255, 0, 255)));
    uint64_t after = drawn();
    Director::getInstance()->stepFrames(3);
    EXPECT_EQ(drawn(), after);
}
