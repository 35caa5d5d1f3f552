// Scripted runs: parsing, playback against the director, and the program's
// own exit status and output files.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/platform/text_input.h"
#include "desktop/program_fixture.h"
#include "support/json_files.h"
#include "platform/desktop/app/script.h"

using namespace desktop;
using Kind = ScriptCommand::Kind;

// The script is one literal on purpose, since comments, blank lines, padding and a carriage return
// all have to be handled side by side with real commands. The checks further down pick commands by
// index, counting commands and not source lines.
TEST(ScriptParse, ReadsEveryCommandWithItsArguments) {
    const std::string src =
        "# a comment line\n"
        "\n"
        "wait 0.5   # trailing comment\n"
        "frames 3\n"
        "down 10 20\n"
        "move 11.5 -2\n"
        "up 12 22\n"
        "cancel\n"
        "tap 320 568\n"
        "drag 1 2 3 4 0.25\n"
        "key back\n"
        "key enter\n"
        "key Q\n"
        "text Hello # not a comment\r\n"
        "background\n"
        "foreground\n"
        "shot out.png\n"
        "tree tree.json\n"
        "resize 1280 720\n"
        "seed 4294967295\n"
        "quit\n";
    Script s;
    std::string err;
    ASSERT_TRUE(parseScript(src, s, err)) << err;
    std::vector<Kind> kinds;
    for (const auto& c : s.commands) kinds.push_back(c.kind);
    std::vector<Kind> want{Kind::WAIT, Kind::FRAMES, Kind::DOWN,  Kind::MOVE,       Kind::UP,
                           Kind::CANCEL, Kind::TAP,  Kind::DRAG,  Kind::KEY,        Kind::KEY,
                           Kind::KEY,  Kind::TEXT,   Kind::BACKGROUND, Kind::FOREGROUND, Kind::SHOT,
                           Kind::TREE, Kind::RESIZE, Kind::SEED, Kind::QUIT};
    // Fatal on a mismatch, because the indexed checks below would otherwise read the wrong command
    // or run past the end of the vector.
    ASSERT_EQ(kinds, want);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_DOUBLE_EQ(s.commands[0].seconds, 0.5);
    EXPECT_EQ(s.commands[1].frames, 3);
    EXPECT_FLOAT_EQ(s.commands[3].a.x, 11.5f);
    EXPECT_FLOAT_EQ(s.commands[3].a.y, -2.0f);
    EXPECT_FLOAT_EQ(s.commands[7].b.y, 4.0f);
    EXPECT_DOUBLE_EQ(s.commands[7].seconds, 0.25);
    EXPECT_EQ(s.commands[10].text, "Q");
    // In a text command the # belongs to the text, whereas after "wait 0.5" it opens a comment.
    // The carriage return before the newline is dropped, so scripts with CRLF endings type the
    // same text.
    EXPECT_EQ(s.commands[11].text, "Hello # not a comment");
    EXPECT_EQ(s.commands[14].text, "out.png");
    EXPECT_EQ(s.commands[16].width, 1280);
    EXPECT_EQ(s.commands[16].height, 720);
    // 4294967295 is the largest unsigned 32-bit value and must survive parsing intact; one more is
    // refused in the next test.
    EXPECT_EQ(s.commands[17].seed, 4294967295u);
}

TEST(ScriptParse, BadLinesAreRefusedNamingTheLine) {
    struct Case {
        const char* src;
        const char* error;
    };
    // The table probes both sides of a rule: too few and too many arguments, fractions where whole
    // numbers are due, and values just past a limit, such as 99 and 8193 for resize or 4294967296
    // for seed.
    const Case cases[] = {
        {"wait 1\njump 3 4\n", "line 2: unknown command 'jump'"},
        {"tap 1\n", "line 1: tap needs a point"},
        {"tap 1 2 3\n", "line 1: tap needs a point"},
        {"wait x\n", "line 1: wait needs seconds"},
        {"wait -1\n", "line 1: wait needs seconds"},
        {"frames 1.5\n", "line 1: frames needs a whole number"},
        {"\n\ndrag 1 2 3 4\n", "line 3: drag needs two points and seconds"},
        {"key escape\n", "line 1: unknown key 'escape'"},
        {"shot\n", "line 1: shot needs a file name"},
        {"quit now\n", "line 1: quit takes no arguments"},
        {"down nan 1\n", "line 1: down needs a point"},
        // A coordinate no float holds, as a fuzzer found.
        {"move 1 5e95\n", "line 1: move needs a point"},
        {"drag 320 150 320 5888888888888888888888888888888888888888800 0.5\n", "line 1: drag needs two points"},
        {"await\n", "line 1: await needs seconds and a text"},
        {"await 5\n", "line 1: await needs seconds and a text"},
        {"await soon Server\n", "line 1: await needs seconds and a text"},
        {"await 0 Server\n", "line 1: await needs seconds and a text"},
        {"resize 400\n", "line 1: resize needs the window's width and height"},
        {"resize 400.5 900\n", "line 1: resize needs the window's width and height"},
        {"resize 99 900\n", "line 1: resize needs the window's width and height"},
        {"resize 400 8193\n", "line 1: resize needs the window's width and height"},
        {"seed -1\n", "line 1: seed needs a whole number"},
        {"seed 4294967296\n", "line 1: seed needs a whole number"},
        {"seed 2.5\n", "line 1: seed needs a whole number"},
    };
    for (const auto& c : cases) {
        // Adds the script text to a failure message, since the loop would otherwise not say which
        // case broke.
        SCOPED_TRACE(c.src);
        Script s;
        std::string err;
        EXPECT_FALSE(parseScript(c.src, s, err));
        // rfind from position 0 is a prefix test, so a message may go on after the expected words.
        // That lets the drag case with the huge coordinate list only "drag needs two points".
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
}

namespace {

// Frames on the director, as the desktop program runs them headless.
class DirectorHost : public ScriptHost {
public:
    // The count goes up after the main loop and before onFrame, so a callback that tests for frame
    // 3 runs once the third frame is complete. Events sent between frames carry the number of
    // frames finished so far.
    void frame() override {
        eng::Director::getInstance()->mainLoop();
        ++frames;
        if (onFrame) onFrame();
    }
    // The name fail.png stands for a screenshot that can't be saved; nothing is written for other
    // names either, the path is just noted.
    bool saveScreenshot(const std::string& path) override {
        shots.push_back(path);
        return path != "fail.png";
    }
    void enterBackground() override { lifecycle.push_back("background"); }
    void enterForeground() override { lifecycle.push_back("foreground"); }
    bool resize(int width, int height) override {
        eng::Director::getInstance()->setFrameSize(float(width), float(height));
        return true;
    }
    // The host does not end a run itself, so in these tests a run stops through the script: its
    // end, a quit or a failing command.
    bool finished() const override { return false; }
    int frames = 0;
    std::function<void()> onFrame;
    std::vector<std::string> shots, lifecycle;
};

// Touches, keys and typed text all land in one events list, so a test can compare the order
// between the kinds and not just within each. GoogleTest builds a new fixture for each test, so
// the list and the frame count start empty.
class ScriptPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* d = eng::Director::getInstance();
        // The director is a singleton shared by the tests of this process, so it is reset before
        // this test's scene and listeners go in.
        d->reset();
        scene = eng::Scene::create();
        d->runWithScene(scene);
        auto touch = eng::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            log("began", t);
            return true;
        };
        touch->onTouchMoved = [this](eng::Touch* t, eng::Event*) { log("moved", t); };
        touch->onTouchEnded = [this](eng::Touch* t, eng::Event*) { log("ended", t); };
        touch->onTouchCancelled = [this](eng::Touch* t, eng::Event*) { log("cancelled", t); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
        auto keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](eng::KeyCode k, eng::Event*) { events.push_back("press " + std::to_string(int(k))); };
        keys->onKeyReleased = [this](eng::KeyCode k, eng::Event*) {
            events.push_back("release " + std::to_string(int(k)));
        };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        // The sink captures this fixture, as the listeners do, which is why TearDown resets the
        // text input and the director while the fixture still exists.
        eng::TextInput::setTextSink([this](const std::string& s) { events.push_back("text " + s); });
    }
    void TearDown() override {
        eng::TextInput::reset();
        eng::Director::getInstance()->reset();
    }
    // Writes an event as kind, touch id, position and frames finished, for example "ended 0 10,20
    // @1". Positions are rounded to whole units, so scripts here use points and drag steps that
    // come out whole.
    void log(const char* what, eng::Touch* t) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %d %.0f,%.0f @%d", what, t->getId(), t->getLocation().x,
                      t->getLocation().y, host.frames);
        events.push_back(buf);
    }
    // Parses and runs a script, returning runScript's status, 0 for success. A parse failure is
    // recorded with EXPECT because the fatal ASSERT macros can't be used in a function that
    // returns a value; the run then goes on with whatever was parsed.
    int play(const std::string& src, bool& quit, std::string& err) {
        Script s;
        EXPECT_TRUE(parseScript(src, s, err)) << err;
        // The watch is made before the run and kept in a local until it ends, as runScript gets
        // just a raw pointer to it.
        std::unique_ptr<LogWatch> watch = watchLogsFor(s);
        return runScript(s, host, watch.get(), quit, err);
    }

    eng::RefPtr<eng::Scene> scene;
    DirectorHost host;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(ScriptPlayTest, TouchesKeysTextAndFramesArriveInScriptOrder) {
    bool quit = false;
    std::string err;
    // The drag of 30,60 over three frames moves 10,20 a frame. The wait of 0.1 s takes six more,
    // so the next touch goes down at 1 + 3 + 6 = frame 10. The frames after quit are there to show
    // that they don't run.
    ASSERT_EQ(play("tap 10 20\n"
                   "drag 0 0 30 60 0.05\n"
                   "wait 0.1\n"
                   "down 5 5\nmove 6 6\ncancel\n"
                   "key back\nkey enter\nkey b\n"
                   "text héllo wörld\n"
                   "background\nforeground\n"
                   "frames 2\n"
                   "quit\n"
                   "frames 100\n",
                   quit, err),
              0)
        << err;
    EXPECT_TRUE(quit);
    // The end of the drag and its last move share frame 4, and down, move and cancel share frame
    // 10: apart from tap and drag, touch commands take no frame of their own.
    std::vector<std::string> want{
        "began 0 10,20 @0", "ended 0 10,20 @1",                                            // tap: one frame apart
        "began 0 0,0 @1",   "moved 0 10,20 @2",  "moved 0 20,40 @3", "moved 0 30,60 @4",  // 0.05 s = 3 frames
        "ended 0 30,60 @4", "began 0 5,5 @10",   "moved 0 6,6 @10",  "cancelled 0 6,6 @10",
        "press 6",          "release 6",         "press 35",         "release 35",
        "press 125",        "release 125",       "text héllo wörld",
    };
    EXPECT_EQ(events, want);
    // The total also shows that keys, text and the lifecycle commands ran no frames.
    EXPECT_EQ(host.frames, 12);  // 1 + 3 + 6 + 2; nothing after quit
    EXPECT_EQ(host.lifecycle, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(ScriptPlayTest, AwaitRunsFramesUntilEachAwaitedLineIsLoggedOrTimesOut) {
    // A peer that answers on the third frame, and twice more on the tenth.
    host.onFrame = [this] {
        // The first await asks for ">>>>> Server" while the logged line starts with "cpp", so a
        // match anywhere in the line is enough.
        if (host.frames == 3) eng::log("cpp >>>>> Server");
        if (host.frames == 10) {
            eng::log("cpp ##### room lost # twice");
            eng::log("cpp ##### room lost # twice");
        }
    };
    // Parsed here and not through play(), because the test also looks at the parsed commands.
    Script s;
    std::string err;
    ASSERT_TRUE(parseScript("await 5 >>>>> Server\n"
                            "await 5   cpp ##### room lost # twice  \n"
                            "await 5 cpp ##### room lost # twice\n"
                            "await 0.2 cpp ##### room lost # twice\n",
                            s, err))
        << err;
    // Spaces around the awaited text are trimmed, and its # signs are kept as in a text command.
    EXPECT_EQ(s.commands[1].text, "cpp ##### room lost # twice");
    bool quit = false;
    // The temporary watch lives until the end of the full expression, so it outlasts the runScript
    // call that uses it. The status is 1 because the last await times out.
    EXPECT_EQ(runScript(s, host, watchLogsFor(s).get(), quit, err), 1);
    // Each await takes one line: the fourth finds none left and times out.
    EXPECT_EQ(err.rfind("line 4: no log line with 'cpp ##### room lost # twice' within 1 s", 0), 0u) << err;
    // The second and third awaits need the lines logged on the tenth frame, so a smaller count
    // would mean they were met too early.
    EXPECT_GE(host.frames, 10);
    // Paced at the wall clock: 0.2 s of waiting is a dozen frames or so, not thousands.
    EXPECT_LT(host.frames, 10 + 60);
}

// The touch goes down at frame 0 and is still held when the resize comes after one frame. It is
// cancelled at that point, and the later up finds no touch to end, so no "ended" event follows.
TEST_F(ScriptPlayTest, ResizeChangesTheWindowBetweenFramesAndEndsAHeldTouch) {
    bool quit = false;
    std::string err;
    ASSERT_EQ(play("down 5 5\nframes 1\nresize 400 900\nup 5 5\nframes 1\n", quit, err), 0) << err;
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize(), eng::Size(400, 900));
    EXPECT_EQ(events, (std::vector<std::string>{"began 0 5,5 @0", "cancelled 0 5,5 @1"}));
    EXPECT_EQ(host.frames, 2);
}

TEST_F(ScriptPlayTest, AFailedScreenshotStopsTheRunNamingTheLine) {
    bool quit = false;
    std::string err;
    // The first shot succeeds and one frame runs; the failing shot then ends the run, so the five
    // frames after it are not played and the count stays at 1. Quit stays false, which tells a
    // failure from a script that asked to stop.
    EXPECT_NE(play("shot a.png\nframes 1\nshot fail.png\nframes 5\n", quit, err), 0);
    EXPECT_EQ(err.rfind("line 3:", 0), 0u) << err;
    EXPECT_EQ(host.frames, 1);
    EXPECT_FALSE(quit);
}

// ---- the program itself ----

using program_test::ProgramTest;
using program_test::RunResult;
using program_test::runProgram;

TEST_F(ProgramTest, UnknownScriptCommandExitsNonZeroNamingTheLine) {
    write("bad.txt", "wait 0.1\n\nfly 1 2\n");
    RunResult r = runProgram("--headless --data-dir " + dir + " --script " + dir + "/bad.txt");
    EXPECT_NE(r.status, 0);
    // Searched for anywhere in stderr, since the program may write other lines before it.
    EXPECT_NE(r.err.find("line 3: unknown command 'fly'"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, BadOptionsAreRefused) {
    // The strings pass through a shell, so the quoted pair after --player-name reaches the program
    // as an empty argument. The rest are missing values, malformed numbers, values out of range
    // and an unknown option.
    for (const char* args :
         {"--frames", "--frames ten", "--seed -1", "--wobble", "--nats-url", "--player-name ''", "--level 0:1",
          "--level 2", "--level a:b", "--window", "--window 400", "--window 400x", "--window 99x900",
          "--window 400x9000", "--window 400*900"}) {
        SCOPED_TRACE(args);
        RunResult r = runProgram(std::string("--headless ") + args);
        // An exact status, so that a crash or a failure of another kind doesn't count as a
        // refusal.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
    }
}

TEST_F(ProgramTest, HeadlessRunSavesTheLastFrameAndTheTreeWithoutADisplay) {
    // The script quits well before the 60 frames are up, yet out.png, asked for on the command
    // line, must still be written at the end.
    write("s.txt", "wait 0.2\ntree " + dir + "/tree.json\nshot " + dir + "/mid.png\nquit\n");
    RunResult r = runProgram("--headless --frames 60 --screenshot " + dir + "/out.png --data-dir " + dir +
                             "/data --script " + dir + "/s.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* png : {"/out.png", "/mid.png"}) {
        SDL_Surface* s = IMG_Load((dir + png).c_str());
        // IMG_Load gives null for a missing or unreadable image, and the size checks below would
        // dereference it.
        ASSERT_NE(s, nullptr) << png;
        EXPECT_EQ(s->w, 640);
        EXPECT_EQ(s->h, 1136);
        SDL_FreeSurface(s);
    }
    rapidjson::Document doc = test_support::json(dir + "/tree.json");
    ASSERT_FALSE(doc.HasParseError());
    // Looking up a member by name needs an object in rapidjson, so this stops the test before the
    // lookups below.
    ASSERT_TRUE(doc.IsObject());
    // The root is the running scene, whichever class the game runs.
    std::string rootType = doc["type"].GetString();
    EXPECT_NE(rootType.find("Scene"), std::string::npos) << rootType;
    EXPECT_TRUE(doc["children"].IsArray());
    EXPECT_GT(doc["children"].Size(), 0u);

    // The root tells what the window shows.
    EXPECT_EQ(doc["window"]["w"].GetInt(), 640);
    EXPECT_EQ(doc["window"]["h"].GetInt(), 1136);
    EXPECT_DOUBLE_EQ(doc["visibleArea"]["w"].GetDouble(), 640);
    EXPECT_DOUBLE_EQ(doc["visibleArea"]["h"].GetDouble(), 1136);

    // Without a script: --frames alone, then exit 0.
    RunResult plain = runProgram("--headless --frames 60 --screenshot " + dir + "/plain.png --data-dir " + dir);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(access((dir + "/plain.png").c_str(), F_OK), 0);
}

// One run visits three window shapes. After the first resize the tree is dumped before a frame and
// the screenshot taken after one, so the layout is checked at once and the picture once it has
// been drawn.
TEST_F(ProgramTest, WindowSetsTheHeadlessFrameAndResizeChangesItMidRun) {
    // A phone of today's shape, then a landscape laptop, then a narrow phone.
    write("s.txt", "wait 0.5\nshot " + dir + "/phone.png\ntree " + dir + "/phone.json\nresize 1280 720\n" +
                       "tree " + dir + "/laptop.json\nframes 1\nshot " + dir + "/laptop.png\nresize 360 800\n" +
                       "frames 1\ntree " + dir + "/narrow.json\nquit\n");
    RunResult r = runProgram("--headless --window 400x900 --data-dir " + dir + "/data --script " + dir + "/s.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    struct Shot {
        const char* png;
        int w, h;
    };
    // Screenshots have the window's size in pixels, not the size of the design area.
    for (const Shot& shot : {Shot{"/phone.png", 400, 900}, Shot{"/laptop.png", 1280, 720}}) {
        SDL_Surface* s = IMG_Load((dir + shot.png).c_str());
        ASSERT_NE(s, nullptr) << shot.png;
        EXPECT_EQ(s->w, shot.w);
        EXPECT_EQ(s->h, shot.h);
        SDL_FreeSurface(s);
    }
    struct Tree {
        const char* file;
        int w, h;
        double visibleW, visibleH;
    };
    // The whole design area shows: taller than 1136 in the narrow windows,
    // wider than 640 in the landscape one.
    for (const Tree& t : {Tree{"/phone.json", 400, 900, 640, 1440}, Tree{"/laptop.json", 1280, 720, 2019.56, 1136},
                          Tree{"/narrow.json", 360, 800, 640, 1422.22}}) {
        SCOPED_TRACE(t.file);
        rapidjson::Document doc = test_support::json(dir + t.file);
        ASSERT_TRUE(doc.IsObject());
        EXPECT_EQ(doc["window"]["w"].GetInt(), t.w);
        EXPECT_EQ(doc["window"]["h"].GetInt(), t.h);
        EXPECT_DOUBLE_EQ(doc["visibleArea"]["x"].GetDouble(), 0);
        // The expected sizes are rounded to two decimals, hence the tolerance of 0.01.
        EXPECT_NEAR(doc["visibleArea"]["w"].GetDouble(), t.visibleW, 0.01);
        EXPECT_NEAR(doc["visibleArea"]["h"].GetDouble(), t.visibleH, 0.01);
        // The scene covers the area at once, before a frame is drawn.
        EXPECT_NEAR(doc["w"].GetDouble(), t.visibleW, 0.01);
    }
}
