// A desktop game that ends without its background step loses seconds of
// play, not everything since it started: killed (SIGKILL) three seconds
// after a classic move, a puzzle win or coins from a video, the program has
// them on disk; SIGTERM, SIGINT and SIGHUP end a run, in a window or
// headless, with its save and status 0; and on X11 a window destroyed from
// outside, or the display connection lost, saves and ends with status 0.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/rehearsal.h"
#include "gameplay/LayerGameplayUI.h"
#include "gameplay/PopupCompleteLevel.h"
#include "services/DataUserInfoCodec.h"
#include "services/GameDataManager.h"
#include "support/json_files.h"
#include "support/nats_server.h"
#include "support/read_file.h"

#if defined(TARVOLIN_TEST_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ends a script: the marker file says the session reached its end, then the
// program runs at the wall clock's pace until something ends it.
std::string holdOn(const fs::path& marker) {
    return "tree " + marker.string() + "\nawait 120 ended from outside before this text is logged\n";
}

// A value the program left in its settings file ("" when none).
std::string storedSetting(const fs::path& dataDir, const std::string& key) {
    rapidjson::Document doc = test_support::json(dataDir / "settings.json");
    if (!doc.IsObject() || !doc.HasMember(key.c_str()) || !doc[key.c_str()].IsString()) return "";
    return UserDefaultEnc::decrypteData(doc[key.c_str()].GetString());
}

dataUserInfo storedRecord(const fs::path& dataDir) {
    dataUserInfo record;
    DataUserInfoCodec::readJson(storedSetting(dataDir, "userdata"), record, nullptr);
    return record;
}

// One run of the program, headless unless asked otherwise, on a data folder
// of its own; what it logs goes to a file.
class ProgramRun {
public:
    ProgramRun(const fs::path& dir, const std::string& name) : dir_(dir / name) { fs::create_directories(data()); }
    ~ProgramRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    fs::path data() const { return dir_ / "data"; }
    fs::path marker() const { return dir_ / "marker.json"; }
    std::string log() const { return test_support::readFile(dir_ / "log.txt"); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    void start(const std::string& script, const std::vector<std::string>& args, bool headless = true) {
        std::ofstream(dir_ / "script.txt") << script << holdOn(marker());
        std::vector<std::string> argv = {std::string(TARVOLIN_BIN_DIR) + "/tarvolin", "--data-dir", data().string(),
                                         "--script", (dir_ / "script.txt").string()};
        if (headless) argv.push_back("--headless");
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = test_support::spawnProcess(argv, "/dev/null", (dir_ / "log.txt").string());
        ASSERT_GT(pid_, 0);
    }
    bool reachedMarker() const { return fs::exists(marker()); }
    void signal(int signo) { kill(pid_, signo); }
    // The exit status once the program ends within the time (128 + the
    // signal when one ended it); -1 when it has not ended.
    int wait(std::chrono::seconds most) { return test_support::waitForExit(pid_, most); }

private:
    fs::path dir_;
    pid_t pid_ = -1;
};

// Waits until every run reached its marker and kills each one (SIGKILL)
// the given time after its marker appeared.
void killEachAfterItsMarker(std::vector<ProgramRun*> runs, std::chrono::milliseconds after) {
    std::vector<Clock::time_point> seen(runs.size());
    std::vector<bool> marked(runs.size(), false), killed(runs.size(), false);
    const auto until = Clock::now() + std::chrono::seconds(90);
    size_t left = runs.size();
    while (left > 0 && Clock::now() < until) {
        for (size_t i = 0; i < runs.size(); ++i) {
            if (!marked[i] && runs[i]->reachedMarker()) {
                marked[i] = true;
                seen[i] = Clock::now();
            }
            if (marked[i] && !killed[i] && Clock::now() >= seen[i] + after) {
                runs[i]->signal(SIGKILL);
                killed[i] = true;
                --left;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_TRUE(killed[i]) << "run " << i << " never reached its marker:\n" << runs[i]->log();
        EXPECT_EQ(runs[i]->wait(std::chrono::seconds(10)), 128 + SIGKILL);
    }
}

class NothingLost : public rehearsal::Rehearsal {
protected:
    // A classic game from the main menu and one move in it, rehearsed; the
    // script of it stays in `classicScript`, what the move left in the
    // cache in `classic`.
    struct Classic {
        std::string board, blocks[3], score;
    };
    void rehearseClassicMove(uint32_t seed) {
        tutorialDone(work / "rehearsal");
        launch(seed);
        frames(1);
        playClassicFromTheMenu();
        ASSERT_TRUE(playAMove());
        frames(30);
        classic.board = cached("key_board_game");
        for (int i = 0; i < 3; ++i) classic.blocks[i] = cached("key_board_block_" + std::to_string(i));
        classic.score = cached("key_current_score");
        ASSERT_NE(classic.score, "");
        ASSERT_NE(classic.score, "0");
        classicScript = script.str();
        script.str("");
        endRehearsal();
    }
    void expectClassicMoveOnDisk(const fs::path& dataDir) const {
        EXPECT_EQ(storedSetting(dataDir, "key_board_game"), classic.board);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(storedSetting(dataDir, "key_board_block_" + std::to_string(i)), classic.blocks[i]) << i;
        EXPECT_EQ(storedSetting(dataDir, "key_current_score"), classic.score);
        // The best score, raised in the record by the move alone.
        EXPECT_EQ(std::to_string(storedRecord(dataDir).hsClassic), classic.score);
    }

    Classic classic;
    std::string classicScript;
};

// The main menu's shop (its cart at the bottom right), its video tile (alone, in the middle), the
// desktop host's three-second video, and the coins it pays. The video loads
// on the wall clock, which headless frames run ahead of: the tile is pressed
// once it has.
const char* const kCoinsFromTheShopsVideo =
    "frames 60\ntap 560 188\nawait 20 cpp PopupShop onRewardedVideoAdLoaded\nwait 0.2\ntap 320 546\n"
    "await 20 cpp PopupShop onRewardedVideoAdClosed\nwait 0.5\n";

TEST_F(NothingLost, AGameKilledThreeSecondsAfterAMoveAWinOrCoinsHasThemOnDisk) {
    rehearseClassicMove(2024);
    // The first puzzle level, each piece dropped on its hint.
    eng::FileUtils::getInstance()->setWritablePath((work / "puzzle-rehearsal").string());
    startInPuzzleLevel(0, 0);
    launch(7);
    frames(30);
    ASSERT_EQ(game()->getGameMode(), GAME_MODE_PUZZLE);
    dropEveryPieceOnItsHint();
    frames(120);
    ASSERT_TRUE(game()->getPopupCompleteLevel()->isVisible());
    const std::string puzzleScript = script.str();
    endRehearsal();

    ProgramRun classicRun(work, "classic"), puzzleRun(work, "puzzle"), shopRun(work, "shop");
    tutorialDone(classicRun.data());
    tutorialDone(shopRun.data());
    classicRun.start(classicScript, {"--seed", "2024"});
    puzzleRun.start(puzzleScript, {"--seed", "7", "--level", "1:1"});
    shopRun.start(kCoinsFromTheShopsVideo, {});
    killEachAfterItsMarker({&classicRun, &puzzleRun, &shopRun}, std::chrono::milliseconds(3000));

    expectClassicMoveOnDisk(classicRun.data());
    const dataUserInfo won = storedRecord(puzzleRun.data());
    ASSERT_FALSE(won.chapters.empty());
    EXPECT_EQ(won.chapters[0].numberStar, 1);
    EXPECT_EQ(storedRecord(shopRun.data()).gold, 30) << shopRun.log();
}

TEST_F(NothingLost, ASignalEndsARunInAWindowOrHeadlessWithItsSaveAndStatusZero) {
    rehearseClassicMove(99);
    struct Case {
        const char* name;
        int signo;
        bool headless;
    } cases[] = {{"SIGTERM", SIGTERM, true}, {"SIGINT", SIGINT, true},   {"SIGHUP", SIGHUP, true},
                 {"SIGTERM", SIGTERM, false}, {"SIGINT", SIGINT, false}, {"SIGHUP", SIGHUP, false}};
    std::vector<std::unique_ptr<ProgramRun>> runs;
    for (const Case& c : cases) {
        runs.push_back(std::make_unique<ProgramRun>(work, std::string(c.name) + (c.headless ? "-headless" : "-window")));
        tutorialDone(runs.back()->data());
        runs.back()->start(classicScript, {"--seed", "99"}, c.headless);
    }
    // Each as soon as its move is made.
    const auto until = Clock::now() + std::chrono::seconds(60);
    std::vector<bool> sent(runs.size(), false);
    for (size_t done = 0; done < runs.size() && Clock::now() < until;) {
        for (size_t i = 0; i < runs.size(); ++i) {
            if (sent[i] || !runs[i]->reachedMarker()) continue;
            runs[i]->signal(cases[i].signo);
            sent[i] = true;
            ++done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].name) + (cases[i].headless ? " headless" : " in a window"));
        EXPECT_TRUE(sent[i]);
        EXPECT_EQ(runs[i]->wait(std::chrono::seconds(20)), 0) << runs[i]->log();
        EXPECT_TRUE(runs[i]->logged(std::string("cpp desktop ") + cases[i].name + ": saving and ending"));
        expectClassicMoveOnDisk(runs[i]->data());
    }
}

#if defined(TARVOLIN_TEST_X11)

// A virtual X display on a free display number, for as long as it lives.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = test_support::spawnProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                           "1280x1200x24", "-nolisten", "tcp"},
                                          "/dev/null", "/dev/null");
        close(fds[1]);
        std::string number;
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() { stop(); }
    const std::string& name() const { return name_; }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The top-level window of that title on the display, destroyed as another
// client (xdotool windowclose, say) does it; false when there was none.
bool destroyWindowTitled(const std::string& display, const std::string& title) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(d, children[i], &name) && name) {
                found = title == name;
                if (found) XDestroyWindow(d, children[i]);
                XFree(name);
            }
        }
        if (children) XFree(children);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return found;
}

TEST_F(NothingLost, OnX11AWindowDestroyedFromOutsideOrALostDisplaySavesAndEndsWithStatusZero) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    rehearseClassicMove(31);
    for (const bool loseDisplay : {false, true}) {
        SCOPED_TRACE(loseDisplay ? "the display is lost" : "the window is destroyed");
        VirtualDisplay display;
        ASSERT_FALSE(display.name().empty());
        ProgramRun run(work, loseDisplay ? "display-lost" : "window-destroyed");
        tutorialDone(run.data());
        // The window on the virtual display, at the wall clock's pace. The
        // libraries of a real display (D-Bus, the GL driver) keep memory to
        // the end, which a sanitizer build would count as leaks of the
        // program: this run is about how it ends, not about leaks.
        struct Kept {
            const char* name;
            bool was;
            std::string value;
        } kept[] = {{"DISPLAY", false, ""}, {"SDL_VIDEODRIVER", false, ""}, {"ASAN_OPTIONS", false, ""}};
        for (Kept& k : kept)
            if (const char* v = std::getenv(k.name)) k = {k.name, true, v};
        setenv("DISPLAY", display.name().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("ASAN_OPTIONS", ("detect_leaks=0:" + kept[2].value).c_str(), 1);
        run.start(classicScript, {"--seed", "31"}, false);
        for (const Kept& k : kept) k.was ? setenv(k.name, k.value.c_str(), 1) : unsetenv(k.name);
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (!run.reachedMarker() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(run.reachedMarker()) << run.log();
        if (loseDisplay)
            display.stop();
        else
            ASSERT_TRUE(destroyWindowTitled(display.name(), "TarvolinBattle"));
        EXPECT_EQ(run.wait(std::chrono::seconds(20)), 0) << run.log();
        EXPECT_TRUE(run.logged(loseDisplay ? "cpp desktop the display connection was lost: saving and ending"
                                           : "cpp desktop the window was destroyed: saving and ending"))
            << run.log();
        EXPECT_TRUE(run.logged("cpp GameApplication applicationDidEnterBackground"));
        expectClassicMoveOnDisk(run.data());
    }
}

#endif

}  // namespace
