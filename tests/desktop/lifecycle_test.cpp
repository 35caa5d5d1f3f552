// The desktop program's lifecycle and input: the background step runs before
// the application object is destroyed (script quit, window close), minimise
// is background/foreground, the mouse is touch 0 in design points, Escape and
// Backspace are the back key, focus loss cancels touches and writes what
// changed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/text_input.h"
#include "engine/platform/user_default.h"
#include "platform/desktop/app/desktop_app.h"
#include "platform/desktop/app/input.h"

using namespace eng;

namespace {

// Shared by the application object and the tests, and outlives both the object and the run: that
// is how the destructor's own entry can still be compared after `run` has returned. `SetUp`
// empties it, so entries don't carry over between tests.
std::vector<std::string> g_log;

class RecordingApp : public Application {
public:
    explicit RecordingApp(std::function<void()> onLaunch) : onLaunch_(std::move(onLaunch)) {}
    ~RecordingApp() override { g_log.push_back("destroyed"); }
    bool applicationDidFinishLaunching() override {
        g_log.push_back("launched");
        auto scene = Scene::create();
        auto* d = Director::getInstance();
        d->runWithScene(scene);
        auto touch = EventListenerTouchOneByOne::create();
        // Captures nothing, so each listener below can hold its own copy. Coordinates are rounded
        // to whole points, giving entries such as "began 0 320,0": what, touch id, x,y.
        auto note = [](const char* what, Touch* t) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s %d %.0f,%.0f", what, t->getId(), t->getLocation().x, t->getLocation().y);
            g_log.push_back(buf);
        };
        // Returning true accepts the touch; the moved, ended and cancelled entries the tests
        // expect belong to a touch accepted here.
        touch->onTouchBegan = [note](Touch* t, Event*) {
            note("began", t);
            return true;
        };
        touch->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
        touch->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
        touch->onTouchCancelled = [note](Touch* t, Event*) { note("cancelled", t); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
        auto keys = EventListenerKeyboard::create();
        // Only releases are logged, so a press and release pair leaves one entry, holding the key
        // code as a plain number.
        keys->onKeyReleased = [](KeyCode k, Event*) { g_log.push_back("key " + std::to_string(int(k))); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        // Comes after both listeners are in place; an empty function, as from `run(nullptr)`, is
        // skipped.
        if (onLaunch_) onLaunch_();
        return true;
    }
    void applicationDidEnterBackground() override {
        g_log.push_back("background");
        // What the game does in its background step: save.
        UserDefault::getInstance()->setStringForKey("saved_at_background", "yes");
    }
    void applicationWillEnterForeground() override { g_log.push_back("foreground"); }
    void applicationSaveChanges() override { g_log.push_back("save changes"); }

private:
    std::function<void()> onLaunch_;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        Director::getInstance()->reset();
        // `mkdtemp` replaces the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tarvolin-life-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        UserDefault::resetForTests();
        opt.dataDir = dir;
    }
    void TearDown() override {
        FileUtils::getInstance()->resetForTests();
        UserDefault::resetForTests();
        (void)std::system(("rm -rf '" + dir + "'").c_str());
        Director::getInstance()->reset();
    }
    // The application is built by the factory inside `runDesktop` and handed over as a
    // `unique_ptr`, so the run also decides when it is destroyed. A callback may capture the
    // test's locals by reference, since the tests call this and wait for its status.
    int run(std::function<void()> onLaunch) {
        return desktop::runDesktop(opt, [onLaunch] { return std::make_unique<RecordingApp>(onLaunch); });
    }
    std::string dir;
    desktop::Options opt;
};

void push(const SDL_Event& e) {
    // `SDL_PushEvent` takes a non-const pointer and copies the event into SDL's queue, so a local
    // is enough and nothing is handled until the queue is read.
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

void pushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    push(e);
}

void pushKey(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    push(e);
    // The same struct is sent again with only its type changed, so the release carries the key set
    // for the press.
    e.type = SDL_KEYUP;
    push(e);
}

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // `SDL_Event` is a union, so only the member that matches the type is filled in. The button
    // mask of a motion event stays 0 even in the middle of a drag; whether a move belongs to a
    // touch has to follow from the button events before it.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    push(e);
}

}  // namespace

TEST_F(LifecycleTest, ScriptQuitRunsTheBackgroundStepBeforeDestroyingTheApplication) {
    std::string script = dir + "/quit.txt";
    FileUtils::getInstance()->writeStringToFile("frames 2\nquit\n", script);
    opt.headless = true;
    opt.script = script;
    ASSERT_EQ(run(nullptr), 0);
    // Comparing the whole list checks the order and also that nothing else was logged, such as a
    // second background step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"launched", "background", "destroyed"}));
    UserDefault::resetForTests();
    // The path is set again after the reset and before the read, so the value is looked up in this
    // test's own folder.
    FileUtils::getInstance()->setWritablePath(dir);
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("saved_at_background"), "yes");
}

TEST_F(LifecycleTest, WindowEventsBecomeTouchesKeysAndLifecycleSteps) {
    opt.frames = 5;
    int ww = 0, wh = 0;
    Vec2 visible;
    // A failed assertion in this callback leaves only the callback, not the test. The sizes would
    // then still be 0, which the check on `ww` after the run catches.
    ASSERT_EQ(run([&] {
                  // There is no mouse focus when the pointer is outside the window; SDL numbers
                  // windows from 1, so the fallback is the first one created.
                  SDL_Window* w = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetWindowFromID(1);
                  ASSERT_NE(w, nullptr);
                  SDL_GetWindowSize(w, &ww, &wh);
                  visible = Vec2(Director::getInstance()->getVisibleSize().width,
                                 Director::getInstance()->getVisibleSize().height);
                  // Window y grows downwards and design y upwards: a press at y = `wh` is expected
                  // as 0, and a release at y = 0 as the full visible height.
                  pushMouse(SDL_MOUSEBUTTONDOWN, ww / 2, wh);  // bottom centre
                  pushMouse(SDL_MOUSEMOTION, ww / 2, 0);       // top centre
                  pushMouse(SDL_MOUSEBUTTONUP, ww / 2, 0);
                  pushMouse(SDL_MOUSEMOTION, 0, 0);  // no button: no touch
                  // Leaves a touch held down, so that the focus loss after it has something to
                  // cancel. It is touch 0 again, as the first one has ended.
                  pushMouse(SDL_MOUSEBUTTONDOWN, 0, wh);
                  pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
                  pushKey(SDLK_ESCAPE);
                  pushKey(SDLK_BACKSPACE);
                  pushKey(SDLK_KP_ENTER);
                  pushKey(SDLK_RETURN);
                  pushKey(SDLK_f);
                  pushWindow(SDL_WINDOWEVENT_MINIMIZED);
                  pushWindow(SDL_WINDOWEVENT_RESTORED);
                  // Quitting after the restore brings a second background step, hence "background"
                  // twice in the expected list.
                  SDL_Event quit{};
                  quit.type = SDL_QUIT;
                  push(quit);
              }),
              0);
    ASSERT_GT(ww, 0);
    char top[64], bottom[64];
    std::snprintf(bottom, sizeof bottom, "began 0 %.0f,0", visible.x / 2);
    std::snprintf(top, sizeof top, "ended 0 %.0f,%.0f", visible.x / 2, visible.y);
    // `top + 5` skips the word "ended". If `top` is "ended 0 320,1136", this makes "moved 0
    // 320,1136", because the drag and the release happen at the same point.
    std::vector<std::string> want{"launched", bottom, std::string("moved") + (top + 5),
                                  top, "began 0 0,0", "cancelled 0 0,0", "save changes",
                                  "key 6", "key 6", "key 35", "key 164", "key 129",
                                  "background", "foreground", "background", "destroyed"};
    EXPECT_EQ(g_log, want);
}

TEST(DesktopKeys, BackspaceDeletesTextWhileATextFieldTypes) {
    // Not initialised, so it is read only after a call that returned `KEY`; the checks for
    // `DELETE_TEXT` and `NONE` leave it alone.
    KeyCode k;
    EXPECT_EQ(desktop::translateKey(SDLK_BACKSPACE, false, k), desktop::KeyAction::KEY);
    EXPECT_EQ(k, KeyCode::KEY_BACK);
    EXPECT_EQ(desktop::translateKey(SDLK_BACKSPACE, true, k), desktop::KeyAction::DELETE_TEXT);
    EXPECT_EQ(desktop::translateKey(SDLK_KP_ENTER, true, k), desktop::KeyAction::KEY);
    EXPECT_EQ(k, KeyCode::KEY_ENTER);
    EXPECT_EQ(desktop::translateKey(SDLK_F5, false, k), desktop::KeyAction::NONE);
}

// The chooser's shortcut that completes a level listens for Enter: Return,
// which a player presses to confirm things, must not be Enter.
TEST(DesktopKeys, OnlyTheKeypadEnterIsEnter) {
    const struct {
        SDL_Keycode key;
        KeyCode code;
    } cases[] = {{SDLK_KP_ENTER, KeyCode::KEY_ENTER},
                 {SDLK_RETURN, KeyCode::KEY_RETURN},
                 {SDLK_RETURN2, KeyCode::KEY_RETURN}};
    for (const auto& c : cases) {
        // Each key must give the same code whether or not a text field is typing, unlike
        // Backspace.
        for (bool typing : {false, true}) {
            KeyCode k;
            EXPECT_EQ(desktop::translateKey(c.key, typing, k), desktop::KeyAction::KEY);
            EXPECT_EQ(k, c.code) << c.key;
        }
    }
}
