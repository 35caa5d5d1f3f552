// The director: visible area under the fixed-height policy, the virtual
// clock, and scene replacement through the 0.5 s fade (order of construction,
// enter and exit, input during the fade, destruction of the old scene).
#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;

namespace {

// Every RecordingScene appends here under its own name, so one list shows how the events of two
// scenes interleave. Tests clear it just before the part they compare, because the comparisons are
// mostly of the whole list.
std::vector<std::string> g_log;

// A scene that records its life into g_log and takes touches and keys.
class RecordingScene : public Scene {
public:
    // The reference made by new is adopted, not added to, so the returned RefPtr is the sole
    // owner. When init fails, that owner goes out of scope here: the scene is destroyed and the
    // caller gets nullptr.
    static RefPtr<RecordingScene> create(const std::string& name, bool initOk = true) {
        auto s = RefPtr<RecordingScene>::adopt(new RecordingScene(name));
        // Has to be set before init(), which reads it.
        s->initOk_ = initOk;
        if (!s->init()) return nullptr;
        return s;
    }
    explicit RecordingScene(std::string name) : name_(std::move(name)) {
        g_log.push_back(name_ + " constructed");
    }
    ~RecordingScene() override { g_log.push_back(name_ + " destroyed"); }
    bool init() override {
        // With initOk_ false the check stops before Scene::init(), so a failing scene registers no
        // listeners and logs no "init" line.
        if (!initOk_ || !Scene::init()) return false;
        g_log.push_back(name_ + " init");
        auto touch = EventListenerTouchOneByOne::create();
        // Returning true claims the touch. Without the claim the listener would not be told later
        // that the touch was cancelled.
        touch->onTouchBegan = [this](Touch*, Event*) {
            g_log.push_back(name_ + " touch");
            return true;
        };
        touch->onTouchCancelled = [this](Touch*, Event*) { g_log.push_back(name_ + " touch cancelled"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
        auto keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode, Event*) { g_log.push_back(name_ + " key"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
        return true;
    }
    // The entering callbacks log after the base class has done its work, the leaving ones before
    // it. A line thus marks the end of an entry but the beginning of an exit.
    void onEnter() override {
        Scene::onEnter();
        g_log.push_back(name_ + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        g_log.push_back(name_ + " shown");
    }
    void onExitTransitionDidStart() override {
        g_log.push_back(name_ + " leaving");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_log.push_back(name_ + " exit");
        Scene::onExit();
    }

private:
    std::string name_;
    bool initOk_ = true;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        // The reset comes before the clear, here and in TearDown, so that lines written by scenes
        // the reset lets go do not leak into the next test.
        director->reset();
        g_log.clear();
    }
    void TearDown() override {
        director->reset();
        g_log.clear();
    }
    void step(int n = 1) { director->stepFrames(n); }
    // Begins and ends in the same frame, with no step between, so it tells whether input is
    // accepted at exactly this moment of a fade.
    void tap() {
        director->getEventDispatcher()->touchBegan(0, Vec2(10, 10));
        director->getEventDispatcher()->touchEnded(0, Vec2(10, 10));
    }
    // Scenes log only the release; the press is sent first so that the release belongs to a key
    // that is down.
    void backKey() {
        director->getEventDispatcher()->keyPressed(KeyCode::KEY_BACK);
        director->getEventDispatcher()->keyReleased(KeyCode::KEY_BACK);
    }
    Director* director = nullptr;
};

TEST_F(DirectorTest, FixedHeightKeepsTheDesignHeightAndFollowsTheWindowsAspect) {
    struct Case {
        float w, h, visibleW, scale;
    };
    // The scale is window height / 1136 and the visible width is 1136 * w / h. For 1080x1920 that
    // gives 1136 * 1080 / 1920 = 639, one point narrower than the design.
    for (const Case& c : {Case{640, 1136, 640, 1}, Case{1080, 1920, 639, 1920 / 1136.f},
                          Case{1125, 2436, 1136 * 1125 / 2436.f, 2436 / 1136.f}, Case{320, 568, 640, 0.5f}}) {
        director->setFrameSize(c.w, c.h);
        director->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_HEIGHT);
        EXPECT_FLOAT_EQ(director->getVisibleSize().height, 1136) << c.w << "x" << c.h;
        EXPECT_NEAR(director->getVisibleSize().width, c.visibleW, 1e-2f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(director->getScaleFactor(), c.scale);
        EXPECT_EQ(director->getVisibleOrigin(), Vec2());
        EXPECT_EQ(director->getFrameSize(), Size(c.w, c.h));
    }
    // The window's top-left pixel is the visible area's top-left point.
    director->setFrameSize(320, 568);
    // Window y runs down and design y runs up. At scale 0.5 the window point (160, 568) on the
    // bottom edge becomes (160 / 0.5, (568 - 568) / 0.5) = (320, 0).
    EXPECT_TRUE(director->convertWindowToDesign(0, 0).fuzzyEquals(Vec2(0, 1136), 1e-3f));
    EXPECT_TRUE(director->convertWindowToDesign(160, 568).fuzzyEquals(Vec2(320, 0), 1e-3f));
}

TEST_F(DirectorTest, ExpandShowsTheWholeDesignAreaAndGrowsAlongTheWindowsLongerSide) {
    // Visible size for each window: 1136 high where the window is at least
    // as wide as 640:1136, else 640 wide and taller.
    struct Case {
        float w, h, visibleW, visibleH;
    };
    // The scale is the smaller of w / 640 and h / 1136. For 360x800 that is 0.5625, so the height
    // is 800 / 0.5625 = 1422.22; for 768x1024 it is 1024 / 1136, so the width is 768 * 1136 / 1024
    // = 852.
    for (const Case& c : {Case{640, 1136, 640, 1136}, Case{1280, 2272, 640, 1136}, Case{360, 800, 640, 1422.22f},
                          Case{400, 900, 640, 1440}, Case{540, 960, 640, 1137.78f}, Case{768, 1024, 852, 1136},
                          Case{1136, 640, 2016.4f, 1136}, Case{1920, 1080, 2019.56f, 1136}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        director->setFrameSize(c.w, c.h);
        director->setDesignResolutionSize(640, 1136, ResolutionPolicy::EXPAND);
        EXPECT_NEAR(director->getVisibleSize().width, c.visibleW, 1e-2f);
        EXPECT_NEAR(director->getVisibleSize().height, c.visibleH, 1e-2f);
        EXPECT_EQ(director->getVisibleOrigin(), Vec2());
        // The window's corners are the visible area's.
        EXPECT_TRUE(director->convertWindowToDesign(0, 0).fuzzyEquals(Vec2(0, c.visibleH), 1e-2f));
        EXPECT_TRUE(director->convertWindowToDesign(c.w, c.h).fuzzyEquals(Vec2(c.visibleW, 0), 1e-2f));
    }
}

TEST_F(DirectorTest, AChangeOfTheDisplayIsCountedPostedOnceAndCancelsHeldTouches) {
    director->setDesignResolutionSize(640, 1136, ResolutionPolicy::EXPAND);
    auto scene = Scene::create();
    director->runWithScene(scene);
    std::vector<std::string> touch;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        touch.push_back("began");
        return true;
    };
    listener->onTouchEnded = [&](Touch*, Event*) { touch.push_back("ended"); };
    listener->onTouchCancelled = [&](Touch*, Event*) { touch.push_back("cancelled"); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene.get());
    int posts = 0;
    // No count can equal -1, so a change whose notification never arrives cannot pass the
    // comparison below.
    int seenChanges = -1;
    NotificationCenter::getInstance()->addObserver(
        this,
        [&](Ref*) {
            ++posts;
            // Read inside the observer, so it shows the count as listeners see it while the
            // notification is being delivered.
            seenChanges = int(director->getDisplayChanges());
        },
        Director::kDisplayChangedNotification);

    struct Step {
        float w, h;
        bool changes;  // what the window shows is new
    };
    // Repeating a size is no change. Going from 400x900 to 800x1800 is one, although both show
    // 640x1440 points, because the scale doubles from 0.625 to 1.25.
    const Step steps[] = {{640, 1136, false}, {400, 900, true},   {400, 900, false},
                          {800, 1800, true},  {1920, 1080, true}, {1920, 1080, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        touch.clear();
        // The finger goes down before the resize, so it is held while the window changes.
        director->getEventDispatcher()->touchBegan(0, Vec2(10, 10));
        const uint64_t before = director->getDisplayChanges();
        const int postsBefore = posts;
        director->setFrameSize(s.w, s.h);
        EXPECT_EQ(director->getDisplayChanges(), before + (s.changes ? 1 : 0));
        EXPECT_EQ(posts, postsBefore + (s.changes ? 1 : 0));
        if (s.changes) {
            EXPECT_EQ(seenChanges, int(director->getDisplayChanges())) << "counted before it is posted";
        }
        director->getEventDispatcher()->touchEnded(0, Vec2(10, 10));
        // After a change the touch has already been cancelled, so the touchEnded above must add
        // nothing: the list is began, cancelled and not began, cancelled, ended.
        EXPECT_EQ(touch, (std::vector<std::string>{"began", s.changes ? "cancelled" : "ended"}));
    }
    // The observer captures locals of this test by reference, so it must be gone before they are.
    NotificationCenter::getInstance()->removeObserver(this, Director::kDisplayChangedNotification);
}

TEST_F(DirectorTest, EachFrameAdvancesTheClockByExactlyOneSixtieth) {
    director->runWithScene(Scene::create());
    step(60);
    EXPECT_EQ(director->getTotalFrames(), 60u);
    EXPECT_NEAR(director->getTotalTime(), 1.0, 1e-9);
    director->stepSeconds(0.7);
    // 0.7 s is 42 frames, on top of the 60 already run.
    EXPECT_EQ(director->getTotalFrames(), 102u);
}

TEST_F(DirectorTest, ReplacementConstructsTheNewSceneFirstAndDestroysTheOldOneAfterTheFade) {
    director->runWithScene(RecordingScene::create("A"));
    step();
    g_log.clear();
    director->replaceScene(RecordingScene::create("B"));
    // B is built while the argument is evaluated, before replaceScene runs. The call itself logs
    // nothing: A is not told to leave until the next frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B constructed", "B init"}));
    EXPECT_TRUE(director->isInTransition() || director->getRunningScene());
    step();  // the fade starts: B runs from here
    EXPECT_EQ(g_log, (std::vector<std::string>{"B constructed", "B init", "A leaving", "B enter"}));
    EXPECT_TRUE(director->isInTransition());
    g_log.clear();
    // The step above was frame 1 of the fade, so these bring it to 29, one short of the end.
    step(28);
    EXPECT_TRUE(g_log.empty()) << "A lives through the fade";
    step();  // 30 frames = 0.5 s
    // The test keeps no reference to A, so it is destroyed as soon as the director lets go of it,
    // and before B is told that it is fully shown.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A exit", "A destroyed", "B shown"}));
    EXPECT_FALSE(director->isInTransition());
}

TEST_F(DirectorTest, ActionsOfBothScenesRunDuringTheFade) {
    auto a = Scene::create();
    director->runWithScene(a);
    auto b = Scene::create();
    int aSteps = 0, bSteps = 0;
    // Ten seconds outlast the 0.5 s fade, so neither action can end by itself while the steps are
    // counted.
    a->runAction(ActionCustom::create(10.f, [&](Node*, float) { ++aSteps; }));
    b->runAction(ActionCustom::create(10.f, [&](Node*, float) { ++bSteps; }));
    director->replaceScene(b);
    step(10);
    EXPECT_EQ(aSteps, 10);
    // B's action was started before B was on stage, yet it counts all ten frames: the frame that
    // starts the fade already steps the new scene.
    EXPECT_EQ(bSteps, 10);
    // During the fade the running scene is still the old one; it switches to B when the 30th frame
    // ends the fade.
    EXPECT_EQ(director->getRunningScene(), a.get());
    step(20);
    EXPECT_EQ(director->getRunningScene(), b.get());
    EXPECT_FALSE(a->isRunning());
}

TEST_F(DirectorTest, TouchesAndKeysAreIgnoredDuringTheFadeAndGoToTheNewSceneAfter) {
    director->runWithScene(RecordingScene::create("A"));
    tap();
    backKey();
    // The first scene has nothing to fade from, so it is entered and shown at once, without a
    // single step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A constructed", "A init", "A enter", "A shown", "A touch",
                                               "A key"}));
    director->replaceScene(RecordingScene::create("B"));
    g_log.clear();
    tap();  // asked for, not yet started: the old scene is already on its way out
    backKey();
    // Covers frames 1 to 29, with input after each one. The step after the loop is the 30th and
    // ends the fade.
    for (int frame = 1; frame < 30; ++frame) {
        step();
        tap();
        backKey();
    }
    for (const auto& line : g_log) {
        EXPECT_EQ(line.find("touch"), std::string::npos) << line;
        EXPECT_EQ(line.find("key"), std::string::npos) << line;
    }
    step();
    g_log.clear();
    tap();
    backKey();
    EXPECT_EQ(g_log, (std::vector<std::string>{"B touch", "B key"}));
}

TEST_F(DirectorTest, FingerHeldWhenTheFadeStartsIsCancelled) {
    director->runWithScene(RecordingScene::create("A"));
    director->getEventDispatcher()->touchBegan(3, Vec2(5, 5));
    director->replaceScene(RecordingScene::create("B"));
    g_log.clear();
    step();
    // The log was cleared after the request, so this pins the cancellation to the frame that
    // starts the fade, ahead of A's "leaving" line.
    EXPECT_EQ(g_log.front(), "A touch cancelled");
    EXPECT_EQ(director->getEventDispatcher()->activeTouchCount(), 0u);
}

TEST_F(DirectorTest, SecondReplacementDuringAFadeIsTakenAfterIt) {
    director->runWithScene(RecordingScene::create("A"));
    director->replaceScene(RecordingScene::create("B"));
    step(10);
    director->replaceScene(RecordingScene::create("C"));
    g_log.clear();
    // 10 + 20 = 30 frames complete the fade to B. The waiting request for C neither shortens it
    // nor logs anything yet.
    step(20);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A exit", "A destroyed", "B shown"}));
    g_log.clear();
    step();
    // C's own fade takes a full 30 frames again: this one and the 29 below.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B leaving", "C enter"}));
    step(29);
    EXPECT_EQ(g_log.back(), "C shown");
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "B destroyed"), g_log.end());
    EXPECT_FALSE(director->isInTransition());
}

TEST_F(DirectorTest, SceneWhoseInitFailsChangesNothing) {
    auto a = RecordingScene::create("A");
    director->runWithScene(a);
    auto broken = RecordingScene::create("X", false);
    EXPECT_EQ(broken, nullptr);
    director->replaceScene(broken);
    director->replaceScene(nullptr);
    director->replaceScene(a);  // the shown scene cannot replace itself
    // Twice the length of a fade, so a wrongly accepted request would have had time to show.
    step(60);
    EXPECT_EQ(director->getRunningScene(), a.get());
    EXPECT_FALSE(director->isInTransition());
    g_log.clear();
    tap();
    EXPECT_EQ(g_log, std::vector<std::string>{"A touch"});
}

TEST_F(DirectorTest, SameSceneAskedForTwiceIsShownOnce) {
    director->runWithScene(RecordingScene::create("A"));
    auto b = RecordingScene::create("B");
    director->replaceScene(b);
    director->replaceScene(b);
    // Leaves room for a second fade after the first, in which B would enter again if the repeated
    // request had been queued.
    step(60);
    EXPECT_EQ(director->getRunningScene(), b.get());
    EXPECT_TRUE(b->isRunning());
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "B enter"), 1);
    g_log.clear();
    tap();
    EXPECT_EQ(g_log, std::vector<std::string>{"B touch"});
}

TEST_F(DirectorTest, ReplacedSceneHeldElsewhereSurvivesButIsCleanedUp) {
    auto a = Scene::create();
    director->runWithScene(a);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    director->replaceScene(Scene::create());
    step(30);
    // The schedule ticks in each fade frame, the last included. The ten frames after it add
    // nothing, even though the local reference keeps the scene alive.
    EXPECT_EQ(ticks, 30);
    step(10);
    EXPECT_EQ(ticks, 30);
    EXPECT_FALSE(a->isRunning());
    // Only the local variable still holds the scene; the director has dropped its own references.
    EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST_F(DirectorTest, EndAndDrawingSwitchesAreReported) {
    director->runWithScene(Scene::create());
    step();
    uint64_t drawn = director->getDrawnFrames();
    director->stopAnimation();
    director->setAlwaysDraw(true);
    step(5);
    // Stopping wins over setAlwaysDraw(true): five frames pass and none is drawn.
    EXPECT_EQ(director->getDrawnFrames(), drawn) << "no drawing while stopped";
    // One frame before the stop and five during it.
    EXPECT_EQ(director->getTotalFrames(), 6u) << "the clock keeps going";
    director->startAnimation();
    step();
    EXPECT_EQ(director->getDrawnFrames(), drawn + 1);
    EXPECT_FALSE(director->isEnded());
    director->end();
    // Reported at once, without another frame.
    EXPECT_TRUE(director->isEnded());
}

}  // namespace
