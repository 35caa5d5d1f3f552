// The game binary itself, killed (SIGKILL) at random moments while it saves:
// during the background step's write of the settings store, and while it
// writes screenshots and tree dumps, and while the level editor writes level
// files. After every kill each file the game writes must parse and be either
// its old version or its new one whole.
//
// Every round starts the headless game on a data folder whose store holds
// values in a stale form the game reads but writes back otherwise, so its
// first background step changes every key it writes: a kill between two
// keys of one save would leave a store that is neither the old nor the new
// one. The new versions come from the same start run to its end without a
// kill (runs are seeded, on the virtual clock). TARVOLIN_KILLS sets the
// number of rounds (default 20); the long form is scripts/kill_test.sh.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/rehearsal.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "services/DataUserInfoCodec.h"
#include "services/PuzzleStoringManager.h"
#include "services/UserDefaultEnc.h"
#include "support/nats_server.h"
#include "support/read_file.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Store = std::map<std::string, std::string>;

namespace {

constexpr int kShots = 6;

// The session: launch, the background step (the store is rewritten), then
// screenshots and a tree dump between frames, then quit (a second
// background step, which finds nothing changed). The reference session
// writes each picture to a file of its own.
std::string session(const std::string& folder, bool reference) {
    std::string s = "frames 2\nbackground\nforeground\n";
    for (int k = 0; k < kShots; ++k) {
        std::string name = reference ? "ref_shot_" + std::to_string(k) + ".png" : "shot.png";
        s += "shot " + folder + "/" + name + "\nframes 3\n";
    }
    s += "tree " + folder + (reference ? "/ref_tree.json" : "/tree.json") + "\nquit\n";
    return s;
}

// A value as the device holds it, then with bytes the lenient decoder
// ignores: the game reads the same value and writes it back without them.
std::string stale(const std::string& value, int round) {
    return UserDefaultEnc::base64_encode(value) + "#round-" + std::to_string(round);
}

struct GameRun {
    int status = -1;     // exit status, or -signal when killed
    int events = 0;      // file events seen in the watched folders
    std::string killOn;  // the file of the event the kill followed
    bool killed() const { return status == -SIGKILL; }
};

// The file a kill followed, as the figures count it: what "x.tmp-..."
// becomes once renamed.
std::string savedFile(const std::string& name) {
    return name.substr(0, name.find(".tmp-"));
}

// Runs the game on script. The folders are watched for the file events of
// a save (a temporary file created or closed, a file renamed into place);
// killAfter > 0 kills the game delayUs after the killAfter-th of them.
GameRun runGame(const std::string& dataDir, const std::vector<std::string>& watched,
                const std::string& script, int killAfter, int delayUs, bool editor = false) {
    int notes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const auto& folder : watched)
        inotify_add_watch(notes, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    int out[2];
    if (notes < 0 || pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string bin = std::string(TARVOLIN_BIN_DIR) + "/tarvolin";
        if (editor)
            execl(bin.c_str(), bin.c_str(), "--headless", "--editor", "--seed", "7", "--data-dir",
                  dataDir.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        else
            execl(bin.c_str(), bin.c_str(), "--headless", "--seed", "7", "--data-dir", dataDir.c_str(),
                  "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The pipe closes when the game ends: its write end is the child's only.
    close(out[1]);
    GameRun run;
    bool armed = false, killed = false;
    Clock::time_point killAt;
    for (;;) {
        int wait = -1;
        if (armed && !killed) {
            if (Clock::now() >= killAt) {
                kill(child, SIGKILL);
                killed = true;
            } else {
                wait = 0;  // a busy wait of at most a few milliseconds
            }
        }
        pollfd p[2] = {{out[0], POLLIN, 0}, {notes, POLLIN, 0}};
        if (poll(p, 2, wait) < 0) break;
        if (p[1].revents & POLLIN) {
            alignas(inotify_event) char buf[4096];
            ssize_t n = read(notes, buf, sizeof buf);
            for (ssize_t at = 0; at < n;) {
                auto* e = reinterpret_cast<inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (++run.events == killAfter && !armed) {
                    armed = true;
                    run.killOn = e->len ? savedFile(e->name) : std::string();
                    killAt = Clock::now() + std::chrono::microseconds(delayUs);
                }
            }
        }
        if (p[0].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            if (read(out[0], buf, sizeof buf) <= 0) break;
        }
    }
    close(out[0]);
    close(notes);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    return run;
}

Store readStore(const std::string& path, bool& ok) {
    Store values;
    ok = eng::UserDefault::parseStoreText(test_support::readFile(path), values) ==
         eng::UserDefault::StoreText::OK;
    return values;
}

bool writeStore(const std::string& path, const Store& values) {
    return eng::FileUtils::getInstance()->writeStringToFile(eng::UserDefault::storeText(values), path);
}

int killCount() {
    const char* n = std::getenv("TARVOLIN_KILLS");
    int kills = n ? std::atoi(n) : 20;
    return kills > 0 ? kills : 20;
}

}  // namespace

TEST(KillTest, AKilledGameLeavesEveryFileItWritesOldOrNewAndWhole) {
    char tmpl[] = "/tmp/tarvolin-kill-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl, data = root + "/data", refData = root + "/reference-data";
    const std::string shot = root + "/shot.png", tree = root + "/tree.json";
    auto* files = eng::FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(data));
    ASSERT_TRUE(files->createDirectory(refData));
    ASSERT_TRUE(files->writeStringToFile(session(root, true), root + "/reference.txt"));
    ASSERT_TRUE(files->writeStringToFile(session(root, false), root + "/session.txt"));

    // A first run without kills: which keys the game writes, and how many
    // file events the saves of a session make.
    GameRun first = runGame(refData, {root, refData}, root + "/reference.txt", 0, 0);
    ASSERT_EQ(first.status, 0);
    bool ok = false;
    std::set<std::string> keys;
    for (const auto& entry : readStore(refData + "/settings.json", ok)) keys.insert(entry.first);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(keys.count("userdata") && keys.count("key_tutorialstep")) << keys.size();
    ASSERT_GT(first.events, 4);

    // Two old stores take turns; the new versions of each come from the
    // same start, seeded alike, run to its end on a copy of the data folder.
    struct Version {
        Store before, after;
        std::set<std::string> pictures;
        std::string tree;
    };
    std::map<int, Version> versions;
    auto versionOf = [&](int variant) -> const Version& {
        auto it = versions.find(variant);
        if (it != versions.end()) return it->second;
        Version v;
        // Every value the game writes, stale; the record differs by variant.
        dataUserInfo record;
        record.gold = 100 + variant;
        record.hsClassic = 1000 * (variant + 1);
        record.chapters.resize(3, dataChapterInfo{variant + 2});
        for (const auto& key : keys)
            v.before[key] = stale(key == "userdata" ? DataUserInfoCodec::toJson(record) : "", variant);
        v.before["key_tutorialstep"] = stale("0", variant);
        v.before["key_not_read_by_the_game"] = stale("kept as it is", variant);
        fs::remove_all(refData);
        files->createDirectory(refData);
        writeStore(refData + "/settings.json", v.before);
        bool read = runGame(refData, {}, root + "/reference.txt", 0, 0).status == 0;
        v.after = readStore(refData + "/settings.json", read);
        EXPECT_TRUE(read);
        for (int k = 0; k < kShots; ++k)
            v.pictures.insert(test_support::readFile(root + "/ref_shot_" + std::to_string(k) + ".png"));
        v.tree = test_support::readFile(root + "/ref_tree.json");
        return versions.emplace(variant, std::move(v)).first->second;
    };

    std::mt19937 rng(20261227);
    const int rounds = killCount();
    int storeOld = 0, storeNew = 0, leftovers = 0, shotsSeen = 0, endedFirst = 0;
    std::map<std::string, int> killsOn;  // kills by the file being saved
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Version& version = versionOf(round % 2);
        const Store& before = version.before;
        const Store& after = version.after;
        ASSERT_TRUE(writeStore(data + "/settings.json", before));
        // The old versions of the picture and the tree: what is there now.
        std::set<std::string> pictures = version.pictures;
        pictures.insert(test_support::readFile(shot));
        const std::set<std::string> trees{test_support::readFile(tree), version.tree};

        // After a random file event of the saves, within a couple of
        // milliseconds: every other round one of the store's own (its write
        // is the session's first: temporary created, closed, renamed).
        int event = std::uniform_int_distribution<int>(1, round % 2 ? 3 : first.events)(rng);
        int delay = std::uniform_int_distribution<int>(0, 2000)(rng);
        GameRun run = runGame(data, {root, data}, root + "/session.txt", event, delay);
        ASSERT_TRUE(run.killed() || run.status == 0) << run.status;
        if (run.killed())
            ++killsOn[run.killOn];
        else
            ++endedFirst;

        Store now = readStore(data + "/settings.json", ok);
        ASSERT_TRUE(ok);
        if (now == before) {
            ++storeOld;
        } else {
            ++storeNew;
            EXPECT_EQ(now, after) << "the store mixes two saves";
        }
        for (const auto& e : fs::directory_iterator(data)) {
            std::string name = e.path().filename().string();
            EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
            leftovers += name.find(".tmp-") != std::string::npos;
        }
        if (fs::exists(shot)) {
            ++shotsSeen;
            EXPECT_TRUE(pictures.count(test_support::readFile(shot))) << "a picture that is no whole frame";
        }
        if (fs::exists(tree)) {
            EXPECT_TRUE(trees.count(test_support::readFile(tree))) << "a tree dump that is no whole one";
        }
        for (const auto& e : fs::directory_iterator(root))
            leftovers += e.path().filename().string().find(".tmp-") != std::string::npos;
    }
    // A last run without a kill cleans what the killed writers left.
    GameRun last = runGame(data, {data}, root + "/session.txt", 0, 0);
    EXPECT_EQ(last.status, 0);
    for (const auto& folder : {root, data})
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    // Most rounds must have been killed, or the test shows nothing.
    EXPECT_GT(rounds - endedFirst, rounds / 2);
    std::string during;
    for (const auto& [file, n] : killsOn) during += " " + file + " " + std::to_string(n) + ";";
    std::printf(
        "kill test: %d rounds, %d killed, %d ended before their kill; kills during the save of:%s "
        "store found old %d, new %d times; %d screenshots checked; %d temporary files of killed writers seen\n",
        rounds, rounds - endedFirst, endedFirst, during.c_str(), storeOld, storeNew, shotsSeen, leftovers);
    fs::remove_all(root);
}

namespace {

// An editor session that writes the level files at every step: a new
// package and a new level in a folder of its own, the board's cells, a piece
// with its solution and start places (places on the editor's 1800 x 1136
// view, see docs/scripts.md).
std::string editorSession(const std::string& levels) {
    return "wait 0.5\ntap 1500 557\nwait 0.7\ntap 1000 150\ntext " + levels +
           "\ntap 1000 80\nwait 0.2\ntap 200 1006\nwait 0.2\ntap 600 1006\nwait 0.2\ntap 1600 500\nwait 0.7\n"
           "tap 1500 957\ntap 1500 607\ndrag 648 372 1096 372 0.5\ntap 1500 757\ntap 1495 157\ntap 1500 757\n"
           "tap 1650 307\ntap 1500 757\ndrag 648 92 1152 204 0.5\nwait 0.3\ntap 1500 757\ntap 1500 557\n"
           "drag 1152 372 648 92 0.5\nwait 0.3\ntap 1500 757\nquit\n";
}

// A level file as the game writes it: it parses, and reading and writing it
// again gives the same bytes (a torn or mixed file cannot).
bool isWholeLevelFile(const fs::path& file) {
    auto* files = eng::FileUtils::getInstance();
    const std::string text = test_support::readFile(file);
    if (file.filename() == "tarvolin.puzzle.info.plist") {
        eng::ValueVector counts = files->getValueVectorFromData(text.data(), text.size());
        return !counts.empty() && files->valueVectorToPlistString(counts) == text;
    }
    eng::ValueMap map = files->getValueMapFromData(text.data(), text.size());
    if (map.empty()) return false;
    auto package = PuzzleStoringManager::valueMapToPackage(map);
    return files->valueMapToPlistString(PuzzleStoringManager::packageToValueMap(*package)) == text;
}

}  // namespace

TEST(KillTest, AKilledEditorLeavesEveryLevelFileWhole) {
    if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/packer_plists/tarvolin_0.plist"))
        GTEST_SKIP() << "the asset tree was not built";
    char tmpl[] = "/tmp/tarvolin-kill-editor-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl, data = root + "/data", levels = root + "/levels", lvs = levels + "/lvs";
    auto* files = eng::FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(data));
    ASSERT_TRUE(files->createDirectory(lvs));
    ASSERT_TRUE(files->writeStringToFile(editorSession(levels), root + "/editor.txt"));

    // A first run without a kill: how many file events its saves make. Every
    // later session adds a package more.
    GameRun first = runGame(data, {lvs}, root + "/editor.txt", 0, 0, true);
    ASSERT_EQ(first.status, 0);
    ASSERT_GT(first.events, 6);

    std::mt19937 rng(20261228);
    const int rounds = std::max(1, killCount() / 2);
    int checked = 0, leftovers = 0, killed = 0;
    std::set<std::string> killedOn;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int event = std::uniform_int_distribution<int>(1, first.events)(rng);
        int delay = std::uniform_int_distribution<int>(0, 2000)(rng);
        GameRun run = runGame(data, {lvs}, root + "/editor.txt", event, delay, true);
        ASSERT_TRUE(run.killed() || run.status == 0) << run.status;
        if (run.killed()) {
            ++killed;
            killedOn.insert(run.killOn);
        }
        for (const auto& e : fs::directory_iterator(lvs)) {
            std::string name = e.path().filename().string();
            if (name.find(".tmp-") != std::string::npos) {
                ++leftovers;
                continue;
            }
            ++checked;
            EXPECT_TRUE(isWholeLevelFile(e.path())) << name << " is no whole level file";
        }
    }
    EXPECT_GT(killed, rounds / 2);
    std::printf(
        "kill test (editor): %d rounds, %d killed during the save of %zu different level files; "
        "%d level files checked; %d temporary files of killed writers seen\n",
        rounds, killed, killedOn.size(), checked, leftovers);
    fs::remove_all(root);
}

namespace {

// The classic game's part of the store: the board, the tray and the score.
struct PlayState {
    std::string board, blocks[3], score;
    bool operator==(const PlayState&) const = default;
};

const char* const kPlayKeys[] = {"key_board_game", "key_board_block_0", "key_board_block_1", "key_board_block_2",
                                 "key_current_score"};

template <class Read>
PlayState playState(Read read) {
    PlayState s;
    s.board = read(kPlayKeys[0]);
    for (int i = 0; i < 3; ++i) s.blocks[i] = read(kPlayKeys[1 + i]);
    s.score = read(kPlayKeys[4]);
    return s;
}

// The games of this phase: in a window of SDL's invisible driver, so that
// the script is played at the wall clock's pace, one move a second.
class KillTestDuringPlay : public rehearsal::Rehearsal {
protected:
    static constexpr int kMoves = 14;
    static constexpr int kAtOnce = 4;  // games played side by side

    std::string marker(const fs::path& marks, size_t m) const {
        return (marks / ("mark_" + std::to_string(m) + ".json")).string();
    }
    // Plays the classic game in the rehearsal, noting every state the cache
    // passes through. A marker file goes out right after each drop and once
    // the move has settled; markAt holds the state each one stands for.
    void rehearse(uint32_t seed) {
        tutorialDone(work / "rehearsal");
        launch(seed);
        auto note = [this] {
            PlayState now = playState([](const char* key) { return cached(key); });
            if (states.empty() || !(states.back() == now)) states.push_back(now);
        };
        auto mark = [this] {
            script << "tree " << marker("MARKS", markAt.size()) << "\n";
            markAt.push_back(int(states.size()) - 1);
        };
        note();
        frames(1);
        playClassicFromTheMenu();
        note();
        for (int k = 0; k < kMoves; ++k) {
            if (!playAMove()) break;
            note();
            mark();
            for (int f = 0; f < 48; ++f) {
                frames(1);
                note();
            }
            mark();
        }
        script << "await 120 killed before this text is logged\n";
        ASSERT_GE(markAt.size(), 16u);
        endRehearsal();
    }

    std::vector<PlayState> states;
    std::vector<int> markAt;  // index in states of what marker m stands for
};

}  // namespace

TEST_F(KillTestDuringPlay, AGameKilledDuringPlayHasEveryStateOlderThanTwoSecondsOnDisk) {
    rehearse(2024);
    std::string text = script.str();
    std::mt19937 rng(20261229);
    const int rounds = std::max(kAtOnce, killCount() / 5);
    int killed = 0, checked = 0, behind = 0, storeWrites = 0, moves = 0;
    double playSeconds = 0;
    std::vector<double> lags;  // ms from the newest state on disk to the kill
    for (int first = 0; first < rounds; first += kAtOnce) {
        struct Game {
            fs::path dir;
            pid_t pid = -1;
            int seen = 0;  // markers seen so far
            std::vector<Clock::time_point> at;
            Clock::time_point killAt;
            bool dead = false;
            ino_t store = 0;  // the store file's inode: each write makes a new one
            int writes = 0;
        };
        std::vector<Game> games(size_t(std::min(kAtOnce, rounds - first)));
        const auto start = Clock::now();
        for (size_t g = 0; g < games.size(); ++g) {
            Game& game = games[g];
            game.dir = work / ("play-" + std::to_string(first + int(g)));
            fs::create_directories(game.dir / "data");
            fs::create_directories(game.dir / "marks");
            tutorialDone(game.dir / "data");
            std::string mine = text;
            for (size_t at; (at = mine.find("MARKS")) != std::string::npos;)
                mine.replace(at, 5, (game.dir / "marks").string());
            std::ofstream(game.dir / "script.txt") << mine;
            // Between the first move (about two seconds in) and the last.
            game.killAt =
                start + std::chrono::milliseconds(std::uniform_int_distribution<int>(2500, 16000)(rng));
            game.pid = test_support::spawnProcess(
                {std::string(TARVOLIN_BIN_DIR) + "/tarvolin", "--seed", "2024", "--data-dir",
                 (game.dir / "data").string(), "--script", (game.dir / "script.txt").string()},
                "/dev/null", "/dev/null");
            ASSERT_GT(game.pid, 0);
        }
        for (size_t left = games.size(); left > 0 && Clock::now() < start + std::chrono::seconds(90);) {
            for (Game& game : games) {
                if (game.dead) continue;
                while (game.seen < int(markAt.size()) && fs::exists(marker(game.dir / "marks", size_t(game.seen)))) {
                    game.at.push_back(Clock::now());
                    ++game.seen;
                }
                struct stat st {};
                if (::stat((game.dir / "data" / "settings.json").c_str(), &st) == 0 && st.st_ino != game.store) {
                    game.writes += game.store != 0;
                    game.store = st.st_ino;
                }
                if (Clock::now() >= game.killAt) {
                    kill(game.pid, SIGKILL);
                    game.killAt = Clock::now();
                    game.dead = true;
                    --left;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (Game& game : games) {
            SCOPED_TRACE(game.dir.string());
            int status = 0;
            waitpid(game.pid, &status, 0);
            ASSERT_TRUE(game.dead);
            killed += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // Writes during play: from the first move to the kill.
            if (game.seen > 0) {
                storeWrites += game.writes;
                playSeconds += std::chrono::duration<double>(game.killAt - game.at[0]).count();
                moves += (game.seen + 1) / 2;
            }
            // The store parses, and holds a state the game went through...
            bool ok = false;
            Store stored = readStore((game.dir / "data" / "settings.json").string(), ok);
            ASSERT_TRUE(ok);
            const PlayState onDisk = playState([&](const char* key) {
                auto it = stored.find(key);
                return it == stored.end() ? std::string() : UserDefaultEnc::decrypteData(it->second);
            });
            int index = -1;
            for (int i = int(states.size()) - 1; i >= 0 && index < 0; --i)
                if (states[size_t(i)] == onDisk) index = i;
            ASSERT_GE(index, 0) << "a state the game never had";
            ++checked;
            // ...none older than the last one reached two seconds before the
            // kill. The oldest state reached but missing tells how far behind
            // the disk was.
            for (int m = 0; m < game.seen; ++m) {
                const auto age = game.killAt - game.at[size_t(m)];
                if (markAt[size_t(m)] <= index) continue;
                EXPECT_LT(age, std::chrono::seconds(2)) << "the state of marker " << m << " was lost";
                ++behind;
                lags.push_back(std::chrono::duration<double, std::milli>(age).count());
                break;
            }
        }
    }
    EXPECT_EQ(killed, rounds);
    std::sort(lags.begin(), lags.end());
    std::printf(
        "kill test (play): %d games killed during play at random moments, %d stores checked, each whole; "
        "%d lacked the newest change, whose oldest missing state had been reached %.0f ms before the kill at "
        "the most (median %.0f ms); the limit is 2000 ms. The store was written %d times in %.0f s of play "
        "(%d moves, one a second)\n",
        killed, checked, behind, lags.empty() ? 0.0 : lags.back(), lags.empty() ? 0.0 : lags[lags.size() / 2],
        storeWrites, playSeconds, moves);
}

