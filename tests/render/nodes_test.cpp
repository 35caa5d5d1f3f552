// Draw nodes, progress bars, particles, render targets, screen capture and
// frame animations, drawn off-screen.
#include "render_fixture.h"

using namespace eng;
using namespace render_test;

namespace {
// near() compares red, green and blue within 3 and leaves alpha out; the getPixel checks further
// down compare these colours with EXPECT_EQ, without a tolerance.
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kBlack(0, 0, 0, 255),
    kWhite(255, 255, 255, 255);

// Writes a particle plist and returns its path. The text in extra goes in after the defaults, so a
// key repeated there comes second, and the tests count on the second value being used: a duration
// of 0.5 replaces the -1. An emitterType of 0 gives the gravity mode and 1 the radius mode; the
// file carries keys for both. maxRadius and minRadius are equal, so a ring keeps its size.
std::string particleFile(const std::string& name, int emitterType, const std::string& extra) {
    std::string xml = "<plist version=\"1.0\"><dict>"
                      "<key>maxParticles</key><integer>50</integer>"
                      "<key>duration</key><real>-1</real>"
                      "<key>emitterType</key><integer>" +
                      std::to_string(emitterType) +
                      "</integer>"
                      "<key>angle</key><real>90</real><key>angleVariance</key><real>20</real>"
                      "<key>speed</key><real>100</real><key>speedVariance</key><real>10</real>"
                      "<key>particleLifespan</key><real>1</real><key>particleLifespanVariance</key><real>0</real>"
                      "<key>startParticleSize</key><real>8</real><key>finishParticleSize</key><real>4</real>"
                      "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0</real>"
                      "<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>"
                      "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0</real>"
                      "<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>1</real>"
                      "<key>gravityx</key><real>0</real><key>gravityy</key><real>-400</real>"
                      "<key>maxRadius</key><real>60</real><key>minRadius</key><real>60</real>"
                      "<key>rotatePerSecond</key><real>90</real>"
                      "<key>blendFuncSource</key><integer>770</integer>"
                      "<key>blendFuncDestination</key><integer>771</integer>" +
                      extra + "</dict></plist>";
    return writeText(name, xml);
}
}  // namespace

class NodesTest : public RenderTest {};

TEST_F(NodesTest, DrawNodeShapesFillWhereTheySay) {
    auto d = DrawNode::create(4);
    d->drawSolidRect(Vec2(100, 100), Vec2(200, 150), Color4F(1, 0, 0, 1));
    d->drawLine(Vec2(300, 100), Vec2(500, 100), Color4F(0, 1, 0, 1));  // 4 wide
    // The 10 is a radius, not a width: the band covers y 290 to 310 and its round end reaches x
    // 510, which is why 505 is still blue.
    d->drawSegment(Vec2(300, 300), Vec2(500, 300), 10, Color4F(0, 0, 1, 1));
    Vec2 tri[3] = {{100, 400}, {200, 400}, {150, 480}};
    d->drawPolygon(tri, 3, Color4F(1, 1, 1, 1), 3, Color4F(0, 1, 0, 1));
    d->drawDot(Vec2(400, 600), 20, Color4F(1, 0, 0, 1));
    d->drawRect(Vec2(100, 700), Vec2(200, 800), Color4F(1, 1, 1, 1));
    scene->addChild(d);
    draw();
    save("shapes");
    EXPECT_TRUE(near(at(150, 125), kRed));
    EXPECT_TRUE(near(at(201, 125), kBlack));
    EXPECT_TRUE(near(at(400, 101), kGreen));
    // The line is centred on y 100, so a width of 4 covers 98 to 102. Both sides are probed
    // inside, and 104 lies just beyond.
    EXPECT_TRUE(near(at(400, 99), kGreen));
    EXPECT_TRUE(near(at(400, 104), kBlack));
    EXPECT_TRUE(near(at(400, 308), kBlue));
    EXPECT_TRUE(near(at(505, 300), kBlue));  // round end
    EXPECT_TRUE(near(at(150, 430), kWhite));
    EXPECT_TRUE(near(at(150, 400), kGreen));  // border over the bottom edge
    EXPECT_TRUE(near(at(400, 615), kRed));
    // A dot of radius 20 around y 600 ends at 620, between the probes at 615 and 625.
    EXPECT_TRUE(near(at(400, 625), kBlack));
    EXPECT_TRUE(near(at(150, 700), kWhite));  // outline only
    EXPECT_TRUE(near(at(150, 750), kBlack));
    // Clearing drops the shapes while the node stays in the scene. at() reads rendered pixels, so
    // the change shows after another draw().
    d->clear();
    draw();
    EXPECT_TRUE(near(at(150, 125), kBlack));
}

TEST_F(NodesTest, AProgressBarShowsItsPercentageFromTheLeft) {
    std::string png = solidPNG("bar.png", 200, 20, kGreen);
    auto bar = ProgressBar::create(png);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::BAR);
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(100, 100);
    // Anchored at its bottom-left, the bar spans x 100 to 300, so half of it ends at 200. The
    // probes at 195 and 205 straddle that edge.
    bar->setPercentage(50);
    scene->addChild(bar);
    draw();
    save("bar");
    EXPECT_TRUE(near(at(105, 110), kGreen));
    EXPECT_TRUE(near(at(195, 110), kGreen));
    EXPECT_TRUE(near(at(205, 110), kBlack));
    // Values above 100 are clamped, not refused; the pixel at 295 shows the bar filled nearly to
    // its right end at 300.
    bar->setPercentage(150);
    EXPECT_EQ(bar->getPercentage(), 100);
    draw();
    EXPECT_TRUE(near(at(295, 110), kGreen));
    bar->setPercentage(0);
    draw();
    EXPECT_TRUE(near(at(105, 110), kBlack));
    // A radial timer at a quarter covers the top-right quarter.
    auto radial = ProgressTimer::create(Sprite::create(png));
    radial->setAnchorPoint(Vec2(0, 0));
    radial->setScaleY(10);  // 200 x 200 on screen
    radial->setPosition(300, 500);
    // The timer covers 300 to 500 by 500 to 700, so its centre is (400, 600). The three probes sit
    // in the top-right, top-left and bottom-right quarters; the last would turn green if the sweep
    // went past a quarter.
    radial->setPercentage(25);
    scene->addChild(radial);
    draw();
    EXPECT_TRUE(near(at(450, 650), kGreen));
    EXPECT_TRUE(near(at(350, 650), kBlack));
    EXPECT_TRUE(near(at(450, 550), kBlack));
}

TEST_F(NodesTest, GravityParticlesAreEmittedUpAndFall) {
    auto p = ParticleSystemQuad::create(particleFile("up.plist", 0, ""));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(p->getTotalParticles(), 50);
    EXPECT_EQ(p->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    p->setPosition(320, 500);
    scene->addChild(p);
    // A frame is a sixtieth of a second, so this is 0.25 s, less than the lifespan of 1 s. At
    // speed 100 against gravity -400 a particle rises 100 * 0.25 - 200 * 0.0625 = 12.5 points by
    // then, the top of its path.
    Director::getInstance()->stepFrames(15);
    EXPECT_GT(p->getParticleCount(), 5);
    draw();
    save("gravity");
    // Above the emitter red shows; far below nothing yet.
    int red = 0;
    // Angle and speed vary, so no single pixel is sure to be hit. The loops sample a grid above
    // the emitter and count reddish points instead.
    for (int y = 500; y < 600; y += 2)
        for (int x = 280; x < 360; x += 2) red += at(x, y).r > 100;
    EXPECT_GT(red, 10);
    // Two more seconds outlast the first particles, so the limit of 50 is checked while old ones
    // die and new ones are emitted.
    Director::getInstance()->stepFrames(120);
    EXPECT_LE(p->getParticleCount(), 50);
    // Stopping ends the emission but lets living particles finish. They last 1 s, or 60 frames, so
    // 70 frames leave a margin.
    p->stopSystem();
    Director::getInstance()->stepFrames(70);
    EXPECT_EQ(p->getParticleCount(), 0);
}

TEST_F(NodesTest, RadialParticlesCircleAtTheirRadiusAndTimedSystemsEnd) {
    auto p = ParticleSystemQuad::create(particleFile("ring.plist", 1, "<key>duration</key><real>0.5</real>"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    p->setPosition(320, 568);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    // 20 frames are a third of a second, still inside the 0.5 s of emission, so the ring is caught
    // while it is active.
    Director::getInstance()->stepFrames(20);
    draw();
    save("ring");
    EXPECT_TRUE(near(at(320, 568), kBlack));  // the centre stays empty
    EXPECT_GT(p->getParticleCount(), 0);
    // The scene drops its reference when the system removes itself; this one keeps the object
    // alive for the checks that follow.
    RefPtr<ParticleSystemQuad> keep = p;
    // Emission ends at 0.5 s and the last particle dies 1 s later, at about frame 90. The test has
    // stepped 140 by the end.
    Director::getInstance()->stepFrames(120);
    EXPECT_FALSE(keep->isActive());
    EXPECT_EQ(keep->getParticleCount(), 0);
    EXPECT_EQ(keep->getParent(), nullptr);  // removed itself when done
}

TEST_F(NodesTest, ParticleFilesThatCannotBeReadGiveNoSystemAndMissingTexturesADot) {
    EXPECT_FALSE(ParticleSystemQuad::create(scratchDir() + "none.plist"));
    EXPECT_FALSE(ParticleSystemQuad::create(writeText("torn.plist", "<plist><dict><key>max")));
    // Neither a missing picture nor an absurd count makes the file unusable: a texture is supplied
    // all the same, and the count is capped at MAX_PARTICLES.
    auto p = ParticleSystemQuad::create(
        particleFile("tex.plist", 0, "<key>textureFileName</key><string>nowhere.png</string>"
                                     "<key>maxParticles</key><integer>999999999</integer>"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->getTexture());
    EXPECT_LE(p->getTotalParticles(), ParticleSystem::MAX_PARTICLES);
    solidPNG("spark.png", 4, 4, kWhite);
    auto q = ParticleSystemQuad::create(particleFile("tex2.plist", 0, "<key>textureFileName</key><string>spark.png</string>"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->getTexture()->getPixelsWide(), 4);
}

TEST_F(NodesTest, ARenderTextureHoldsWhatWasDrawnIntoItAndSavesIt) {
    // saveToFile gets a bare name and puts it under the writable path, so that path must be set
    // first. TearDown resets it.
    FileUtils::getInstance()->setWritablePath(scratchDir());
    auto rt = RenderTexture::create(100, 50);
    ASSERT_TRUE(rt);
    EXPECT_FALSE(RenderTexture::create(0, 10));
    auto box = LayerColor::create(kBlue, 50, 50);
    box->setPosition(0, 0);
    // Drawing into the texture goes between begin and end. The clear paints it red, then the box
    // covers the left 50 of its 100 columns with blue.
    rt->beginWithClear(1, 0, 0, 1);
    rt->visitNode(box);
    rt->end();
    EXPECT_EQ(rt->getTexture()->getPixel(10, 10), kBlue);
    EXPECT_EQ(rt->getTexture()->getPixel(90, 10), kRed);
    ASSERT_TRUE(rt->saveToFile("rt.png"));
    auto back = Texture2D::createWithImageFile(scratchDir() + "rt.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixelsWide(), 100);
    EXPECT_EQ(back->getPixel(90, 40), kRed);
    // Its sprite shows it in the scene.
    rt->setPosition(320, 568);
    scene->addChild(rt);
    draw();
    // The sprite is centred on x 320 and spans 270 to 370, so x 280 shows texture column 10 and x
    // 360 column 90.
    EXPECT_TRUE(near(at(280, 568), kBlue));
    EXPECT_TRUE(near(at(360, 568), kRed));
    // A node drawn into it and then into the scene keeps its own place.
    auto inScene = LayerColor::create(kGreen, 20, 20);
    inScene->setPosition(500, 900);
    scene->addChild(inScene);
    draw();
    // The visit below runs with the texture as target. If it left a changed transform on the node,
    // the next scene draw would miss (510, 910).
    rt->begin();
    rt->visitNode(inScene);
    rt->end();
    draw();
    EXPECT_TRUE(near(at(510, 910), kGreen));
}

TEST_F(NodesTest, ScreenCaptureWritesThePictureOnTheNextFrame) {
    FileUtils::getInstance()->setWritablePath(scratchDir());
    auto l = LayerColor::create(kRed, 100, 100);
    scene->addChild(l);
    bool called = false, ok = false;
    std::string path;
    // The call only queues the request; the callback runs during the next frame. It captures
    // locals by reference, so they must outlive that frame.
    utils::captureScreen(
        [&](bool success, const std::string& p) {
            called = true;
            ok = success;
            path = p;
        },
        "battleresult.png");
    EXPECT_FALSE(called);
    Director::getInstance()->stepFrames(1);
    ASSERT_TRUE(called);
    EXPECT_TRUE(ok);
    EXPECT_EQ(path, scratchDir() + "battleresult.png");
    auto t = Texture2D::createWithImageFile(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelsWide(), 640);
    EXPECT_EQ(t->getPixelsHigh(), 1136);
    // Picture rows count from the top while world y counts from the bottom, so world y 50 is row
    // 1136 - 50 = 1086.
    EXPECT_EQ(t->getPixel(50, 1136 - 50), kRed);
    EXPECT_EQ(t->getPixel(150, 1136 - 50), kBlack);
    // An unwritable place reports failure.
    utils::captureScreen([&](bool success, const std::string&) { ok = success; }, "/nonexistent_dir/x.png");
    // ok is still true from the first capture, so finding it false proves that the callback ran
    // and reported the failure.
    Director::getInstance()->stepFrames(1);
    EXPECT_FALSE(ok);
}

TEST_F(NodesTest, AnimateStepsThroughFramesAndKeepsTheLast) {
    auto tex = Texture2D::createWithImageFile(
        writePNG("anim.png", 30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; }));
    ASSERT_TRUE(tex);
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(SpriteFrame::create(tex, Rect(i * 10.f, 0, 10, 10)));
        SpriteFrameCache::getInstance()->addSpriteFrame(frames.back(), "f" + std::to_string(i));
    }
    // Three frames of 0.1 s give the 0.3 s checked next.
    auto anim = Animation::createWithSpriteFrames({frames[0], frames[1], frames[2]}, 0.1f);
    EXPECT_NEAR(anim->getDuration(), 0.3f, 1e-6);
    AnimationCache::getInstance()->addAnimation(anim, "rgb");
    ASSERT_EQ(AnimationCache::getInstance()->getAnimation("rgb"), anim.get());
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("none"), nullptr);
    auto s = Sprite::create();
    s->setPosition(100, 100);
    scene->addChild(s);
    s->runAction(Animate::create(anim));
    Director::getInstance()->stepFrames(1);
    EXPECT_EQ(s->getSpriteFrame(), frames[0].get());
    EXPECT_TRUE(near(at(100, 100), kRed));  // drawn in the same frame
    Director::getInstance()->stepFrames(6);  // 0.1166 s
    EXPECT_EQ(s->getSpriteFrame(), frames[1].get());
    EXPECT_TRUE(near(at(100, 100), kGreen));
    // 37 frames in total are about 0.62 s, well past 0.3 s: the action has ended and left the last
    // frame in place.
    Director::getInstance()->stepFrames(30);
    EXPECT_EQ(s->getSpriteFrame(), frames[2].get());
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    // Restoring the original frame when asked.
    anim->setRestoreOriginalFrame(true);
    // The middle frame is neither the first nor the last of the animation, so ending on it can
    // only come from the restore.
    s->setSpriteFrame(frames[1]);
    s->runAction(Animate::create(anim));
    Director::getInstance()->stepFrames(30);
    EXPECT_EQ(s->getSpriteFrame(), frames[1].get());
    EXPECT_FALSE(Animate::create(nullptr));
}
