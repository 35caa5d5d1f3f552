// An online round's steady frames allocate nothing on the heap while a
// rocket flies: two real programs meet in a quick match through the
// fixture's nats-server, each under the allocation counter preloaded into
// it (headless: all threads but the NATS client's, whose keep-alives come
// every few seconds). Ann clears a line and counts the frames of her
// rocket on its way to Bob's avatar; Bob counts the frames of the rocket
// that comes at him when her score arrives.
//
// Ann's moves are rehearsed here on a classic game dealt as her round deals:
// her script seeds the shared random engine just before she asks for the
// quick match, and from there the program draws the two election numbers
// (the match reset by the quick game and again when the room starts) and
// then the round's tray. The rehearsal draws the same two and deals the same
// tray, and picks drops that fill one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "board/BoardCom.h"
#include "steady_frames/steady_fixture.h"
#include "support/read_file.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDealSeed = 4242;

// The room menu's quick match: the sign-in on the first press, then the
// match itself; `seed` lines come just before the second press. Headless
// frames run ahead of the wall clock, so the connection to the rooms server
// is awaited first: a press before it shows "No Internet".
const char* const kQuickMatchPress = "tap 320 658\n";
std::string signInForQuickMatch() {
    return std::string("await 30 cpp DesktopHost rooms: connected\n") + "wait 0.5\n" + kQuickMatchPress +
           "await 30 onLoadGameDataDoneCallback\n"
           "wait 0.6\n";
}
const char* const kRoundStarted = "await 90 ==========INIT PLAYER INFO DONE==========\n";

// One placement of a tray piece, as a drop offset.
struct Move {
    int slot = -1, col = 0, row = 0;
    bool clears = false;
};

class SteadyOnlineRound : public steady_frames::SteadyFramesTest {
protected:

    // The placement that fills one board line furthest (a full line at
    // once), the fullest lines counting next, then the lowest and leftmost.
    Move bestMove() const {
        const TableMatrix& board = *table()->getBoard()->getTableMatrix();
        Move best;
        long bestScore = LONG_MIN;
        const auto& pieces = table()->getBlocks();
        for (int slot = 0; slot < int(pieces.size()); ++slot) {
            BlockCom* piece = pieces[size_t(slot)];
            if (piece->getIsReadyToRelease()) continue;
            const TableMatrix& cells = *piece->getTableMatrix();
            for (int row = -TableMatrix::kRows; row < TableMatrix::kRows; ++row)
                for (int col = -TableMatrix::kCols; col < TableMatrix::kCols; ++col) {
                    if (!table()->checkDropBlockAvailable(piece, row, col)) continue;
                    int rowFill[TableMatrix::kRows] = {}, colFill[TableMatrix::kCols] = {};
                    int rowCells[TableMatrix::kRows] = {}, colCells[TableMatrix::kCols] = {};
                    for (int r = 0; r < TableMatrix::kRows; ++r)
                        for (int c = 0; c < TableMatrix::kCols; ++c) {
                            if (board[r][c] == 0) continue;  // no cell of the board
                            const int pr = r - row, pc = c - col;
                            const bool covered = pr >= 0 && pr < TableMatrix::kRows && pc >= 0 &&
                                                 pc < TableMatrix::kCols && cells[pr][pc] != 0;
                            ++rowCells[r], ++colCells[c];
                            if (board[r][c] >= 2 || covered) ++rowFill[r], ++colFill[c];
                        }
                    int fullest = 0;
                    long squares = 0;
                    bool clears = false;
                    for (int r = 0; r < TableMatrix::kRows; ++r) {
                        fullest = std::max(fullest, rowFill[r]);
                        squares += long(rowFill[r]) * rowFill[r];
                        clears = clears || (rowCells[r] > 0 && rowFill[r] == rowCells[r]);
                    }
                    for (int c = 0; c < TableMatrix::kCols; ++c) {
                        fullest = std::max(fullest, colFill[c]);
                        squares += long(colFill[c]) * colFill[c];
                        clears = clears || (colCells[c] > 0 && colFill[c] == colCells[c]);
                    }
                    const long score = (clears ? 1L << 40 : 0) + (long(fullest) << 24) + (squares << 6) -
                                       row * 10 - col;
                    if (score > bestScore) {
                        bestScore = score;
                        best = Move{slot, col, row, clears};
                    }
                }
        }
        return best;
    }

    // Both programs play their scripts at once, each under the counter.
    void playBoth(const std::string& annScript, const std::string& bobScript) {
        std::string cmd = "export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy;";
        for (const auto& [name, text] : {std::pair{"ann", annScript}, std::pair{"bob", bobScript}}) {
            const fs::path dir = work / name;
            fs::create_directories(dir / "data");
            tutorialDone(dir / "data");
            std::ofstream(out / (std::string("steady_online_") + name + ".txt")) << text;
            cmd += std::string(" (LD_PRELOAD=") + TARVOLIN_ALLOCATION_COUNTER + " " + TARVOLIN_GAME_BIN +
                   " --headless --online --data-dir " + (dir / "data").string() + " --player-name " +
                   (std::string(name) == "ann" ? "Ann" : "Bob") + " --nats-url " + url + " --script " +
                   (out / (std::string("steady_online_") + name + ".txt")).string() + " >/dev/null 2>" +
                   (dir / "log.txt").string() + "; echo $? >" + (dir / "status").string() + ") &";
        }
        cmd += " wait";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string log(const char* name) const { return test_support::readFile(work / name / "log.txt"); }
    int status(const char* name) const {
        const std::string s = test_support::readFile(work / name / "status");
        return s.empty() ? -1 : std::stoi(s);
    }
    static std::string tail(const std::string& text) {
        return text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
    }
};

}  // namespace

TEST_F(SteadyOnlineRound, ARocketInFlightAllocatesNothingOnEitherSideOfTheMatch) {
    // The rehearsal: a classic game whose tray is dealt as Ann's round deals it.
    tutorialDone(work / "rehearsal");
    launch(1);
    frames(1);
    playClassicFromTheMenu();
    eng::setRandomSeed(kDealSeed);
    eng::randomInt(0, INT32_MAX);
    eng::randomInt(0, INT32_MAX);
    game()->replaceGame(false);
    eng::Director::getInstance()->stepFrames(80);
    script.str("");

    // Drops until one fills a line; Ann counts her rocket's frames after it.
    bool cleared = false;
    for (int moves = 0; moves < 40 && !cleared; ++moves) {
        const Move m = bestMove();
        ASSERT_GE(m.slot, 0) << "no tray piece fits anywhere";
        const int score = game()->getLayerGameplayUI()->getCurrentScore();
        drop(table()->getBlocks()[size_t(m.slot)], m.col, m.row);
        if (m.clears) {
            frames(3);
            ASSERT_GE(game()->getLayerGameplayUI()->getCurrentScore(), score + 10) << "the drop cleared nothing";
            cleared = true;
        } else {
            frames(64);  // a third piece brings a new tray in
        }
    }
    ASSERT_TRUE(cleared) << "no line filled in 40 moves";
    // The rocket flies 0.7 s; the explosion at its end is a new animation.
    const std::string counted = "allocations begin\nframes 36\nallocations none\n";
    // Ann stays in the room until Bob has counted his frames and left.
    const std::string ann = signInForQuickMatch() + "seed " + std::to_string(kDealSeed) + "\n" +
                            kQuickMatchPress + kRoundStarted + script.str() + counted +
                            "await 60 (Event)->cpp SceneMultiplayer onPvPPeerLeft\n";
    // Bob waits, and counts from just after Ann's score reaches him.
    const std::string bob = signInForQuickMatch() + kQuickMatchPress + kRoundStarted +
                            "await 120 cpp PvpManager setDataScore\nframes 3\n" + counted;
    playBoth(ann, bob);

    for (const char* name : {"ann", "bob"}) {
        SCOPED_TRACE(name);
        const std::string text = log(name);
        EXPECT_EQ(status(name), 0) << tail(text);
        EXPECT_EQ(text.find("heap allocations in"), std::string::npos) << tail(text);
    }
    // Ann's drops were the rehearsal's: her clear went to Bob as an attack.
    EXPECT_NE(log("ann").find("cpp PvpManager serializeDataOut 3"), std::string::npos)
        << "Ann's round dealt other pieces than the rehearsal";
    EXPECT_NE(log("bob").find("cpp PvpManager setDataScore"), std::string::npos);
}
