// Generates the shipped puzzle packages. Each level is built backwards from the
// solved (empty) board: one piece at a time is "un-placed", refilling the runs
// its placement clears, so playing the pieces in order at their hint places
// clears the board completely. Every level is then replayed forwards as a check.
// Output: tarvolin.puzzle.info.plist and tarvolin.puzzle.pac%d.plist, XML
// property lists whose grids are matrix strings. Deterministic (fixed seeds).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds puzzle levels as grids of small numbers and writes them out as XML. In a board 0 is void,
// 1 a free cell and 2 or more a filled one. For each package main seeds a generator and calls
// makeLevel, which draws an empty board, steps back from it with unplace, reverses the pieces into
// play order, replays them with solves and finds their tray places. unplace and solves both go
// through play and fullRunCells, so they share one rule for clearing. The draws come from that
// generator in a fixed order, so an added or moved draw changes the levels that follow.
constexpr int kRows = 19;
constexpr int kCols = 10;
using Grid = std::array<std::array<int, kCols>, kRows>;
using Cell = std::pair<int, int>;  // (row, column)

// ---- piece shapes (cells relative to the bottom-left corner) ----
std::vector<std::vector<Cell>> pieceShapes() {
    // unplace picks shapes by index, so adding or reordering entries changes the generated levels.
    // Offsets are never negative, and the cells a shape has in any one row or column adjoin, which
    // unplace relies on.
    std::vector<std::vector<Cell>> s;
    s.push_back({{0, 0}});
    for (int n = 2; n <= 5; ++n) {
        std::vector<Cell> h, v;
        for (int i = 0; i < n; ++i) {
            h.push_back({0, i});
            v.push_back({i, 0});
        }
        s.push_back(h);
        s.push_back(v);
    }
    // Corners of 3 and of 5 cells in their four turns.
    s.push_back({{0, 0}, {1, 0}, {0, 1}});
    s.push_back({{0, 0}, {0, 1}, {1, 1}});
    s.push_back({{1, 0}, {1, 1}, {0, 1}});
    s.push_back({{0, 0}, {1, 0}, {1, 1}});
    s.push_back({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}});
    s.push_back({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}});
    s.push_back({{2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}});
    s.push_back({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    s.push_back({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    std::vector<Cell> sq3;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sq3.push_back({r, c});
    s.push_back(sq3);
    return s;
}

// ---- the play rules: fit, place, clear full runs ----
bool inGrid(int r, int c) {
    return r >= 0 && r < kRows && c >= 0 && c < kCols;
}
// Does no bounds check; callers test inGrid first or loop within the grid.
bool isFilled(const Grid& b, int r, int c) {
    return b[r][c] >= 2;
}

// Holds inclusive limits. The defaults have top below bot and right below left, so loops over an
// empty box do nothing.
struct Box {
    int bot = 0, top = -1, left = 0, right = -1;
};

Box boardBox(const Grid& b) {
    Box box;
    bool any = false;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (!b[r][c]) continue;
            if (!any) {
                // The order is bot, top, left, right. Rows are scanned upwards, so the first cell
                // found fixes bot for good, while the other three can still grow.
                box = {r, r, c, c};
                any = true;
            }
            box.left = std::min(box.left, c);
            box.right = std::max(box.right, c);
            box.top = std::max(box.top, r);
        }
    return box;
}

bool fits(const Grid& b, const std::vector<Cell>& cells) {
    // inGrid comes first because the reads after it would otherwise leave the array. Void and
    // filled cells both refuse the piece.
    for (auto [r, c] : cells)
        if (!inGrid(r, c) || b[r][c] == 0 || isFilled(b, r, c)) return false;
    return true;
}

// Full runs of the rows and columns the placed cells touch, as the table scans them.
std::vector<Cell> fullRunCells(const Grid& b, const Box& box, std::vector<Cell> placed) {
    // The list is passed by value, so sorting it leaves the caller's cells alone.
    std::sort(placed.begin(), placed.end());
    std::vector<Cell> out;
    // Remember which lines were scanned, so a 2 x 2 piece causes four scans, not eight.
    std::set<int> rowsDone, colsDone;
    auto scan = [&](bool column, int fixed) {
        int from = column ? box.bot : box.left, to = column ? box.top : box.right;
        std::vector<Cell> run;
        bool full = true;
        // Closes the current run: it is kept if it has cells and all are filled, then the state is
        // reset for the next one.
        auto flush = [&] {
            if (!run.empty() && full) out.insert(out.end(), run.begin(), run.end());
            run.clear();
            full = true;
        };
        for (int i = from; i <= to; ++i) {
            int r = column ? i : fixed, c = column ? fixed : i;
            // A void cell cuts the line into separate runs. In 3 3 0 1 3 the first two cells are a
            // full run, while the last two are not.
            if (b[r][c] == 0) {
                flush();
                continue;
            }
            run.push_back({r, c});
            if (!isFilled(b, r, c)) full = false;
        }
        // A run that reaches the edge of the box meets no void cell, so it has to be closed here.
        flush();
    };
    for (auto [r, c] : placed) {
        if (colsDone.insert(c).second) scan(true, c);
        if (rowsDone.insert(r).second) scan(false, r);
    }
    // A cell where a full row and a full column cross is listed twice, which does no harm as play
    // just sets it to 1 both times.
    return out;
}

// Places the cells (which must fit) with the given board value and clears what completes.
void play(Grid& b, const Box& box, const std::vector<Cell>& cells, int value) {
    // The value must be 2 or more, or the cells would not count as filled in the scan that
    // follows.
    for (auto [r, c] : cells) b[r][c] = value;
    // The whole list is gathered before the first cell is cleared, so a row and a column completed
    // by the same piece both go. Clearing during the scan would break the second one.
    for (auto [r, c] : fullRunCells(b, box, cells)) b[r][c] = 1;
}

bool hasFullRun(const Grid& b, const Box& box) {
    // Passing all non-void cells as placed makes fullRunCells scan every row and column that has
    // any.
    std::vector<Cell> all;
    for (int r = box.bot; r <= box.top; ++r)
        for (int c = box.left; c <= box.right; ++c)
            if (b[r][c]) all.push_back({r, c});
    return !fullRunCells(b, box, all).empty();
}

// Compares void, free and filled but not the colour: 3 matches 7, while 1 and 3 differ.
bool sameFill(const Grid& a, const Grid& b) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (isFilled(a, r, c) != isFilled(b, r, c) || (a[r][c] == 0) != (b[r][c] == 0)) return false;
    return true;
}

// ---- the screen around the tray ----
// Table space on the 640 x 1136 design screen: 56-point cells, the 10 x 19
// grid centred, row 0 at the bottom.
constexpr double kCellPoints = 56;
// Gives 40, and the bottom margin below gives 36.
constexpr double kGridLeft = (640 - kCols * kCellPoints) / 2;
constexpr double kGridBottom = (1136 - kRows * kCellPoints) / 2;
// The puzzle HUD's replay, video and hint buttons: 124-point pictures at
// scale 0.7, centred 180 points apart, 410 points below the middle.
constexpr double kButtonHalf = 124 * 0.7 / 2;
// Comes to 158 up from the bottom of the screen, and the centres below lie at 140, 320 and 500.
constexpr double kButtonY = 1136 / 2 - 410;
constexpr double kButtonXs[] = {320 - 180, 320, 320 + 180};

// A tray piece is drawn at half size round the middle of its cells, and each
// tile takes the touches within half a cell of it; that area must not cover
// a HUD button.
bool clearOfHudButtons(const std::vector<Cell>& cells) {
    // The limits start crossed over, so the first cell sets all four.
    int r0 = kRows, r1 = -1, c0 = kCols, c1 = -1;
    for (auto [r, c] : cells) {
        r0 = std::min(r0, r);
        r1 = std::max(r1, r);
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
    }
    // The + 1 takes the middle of the cells, not their corners: a single cell in column 0 gives 40
    // + 28 = 68.
    const double midX = kGridLeft + kCellPoints * (c0 + c1 + 1) / 2;
    const double midY = kGridBottom + kCellPoints * (r0 + r1 + 1) / 2;
    // At half size the tiles are 28 points apart, so for n cells the outermost centre is (n - 1) *
    // 14 from the middle. Half a cell of touch, 28, brings that to n * 14 + 14, which is 56 for
    // three cells.
    const double halfW = (c1 - c0 + 1) * kCellPoints / 4 + kCellPoints / 4;
    const double halfH = (r1 - r0 + 1) * kCellPoints / 4 + kCellPoints / 4;
    // Two areas overlap when they do so on both axes. A single cell reaches 28 and a button 43.4,
    // so the limit is 71.4: at column 1, row 2 it is 16 and 18 from the first button and is
    // refused, while in column 3 it is 84 from the nearest centre and passes.
    for (double x : kButtonXs)
        if (std::abs(midX - x) < halfW + kButtonHalf && std::abs(midY - kButtonY) < halfH + kButtonHalf)
            return false;
    return true;
}

// ---- levels ----
struct Piece {
    // Offsets from the corner, which need not be a cell of the piece itself: one of the three-cell
    // corners leaves (0, 0) open.
    std::vector<Cell> shape;  // relative cells
    // The tray matrix holds this value, but a piece placed on the board is stored as colour + 1.
    int colour = 2;           // piece grid value, 2 to 8
    Cell solution;            // bottom-left corner on the board
    Cell start;               // bottom-left corner in the tray
};

struct Level {
    Grid board{};
    std::vector<Piece> pieces;  // in play order
    bool gift = false;
};

std::vector<Cell> at(const std::vector<Cell>& shape, Cell corner) {
    std::vector<Cell> out;
    for (auto [r, c] : shape) out.push_back({r + corner.first, c + corner.second});
    return out;
}

// main fills this by position, so the order of the fields matters.
struct Difficulty {
    int minRows, maxRows, minCols, maxCols;
    int minPieces, maxPieces;
    int holes;     // void cells punched into the board
    int minCells;  // smallest piece
};

Grid makeShape(std::mt19937& rng, const Difficulty& d) {
    // The standard does not fix which numbers this distribution or std::shuffle yields, so the
    // same seed can give other levels with another standard library.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Grid g{};
    int h = pick(d.minRows, d.maxRows), w = pick(d.minCols, d.maxCols);
    // Centres the board in rows 6 to 14, above the tray's rows 0 to 4. A height of 5 starts at row
    // 8, and a width of 5 at column 2.
    int r0 = 6 + (9 - h) / 2, c0 = (kCols - w) / 2;
    for (int r = r0; r < r0 + h; ++r)
        for (int c = c0; c < c0 + w; ++c) g[r][c] = 1;
    // Two draws can hit the same cell, so holes is an upper limit. The ranges need a board of at
    // least 3 by 3.
    for (int i = 0; i < d.holes; ++i) {
        // Holes only inside the board so it stays one piece.
        int r = pick(r0 + 1, r0 + h - 2), c = pick(c0 + 1, c0 + w - 2);
        g[r][c] = 0;
    }
    return g;
}

// One backward step: finds a board before and a piece whose placement turns it
// into `after`, clearing at least one run.
bool unplace(std::mt19937& rng, const Grid& after, const Box& box,
             const std::vector<std::vector<Cell>>& shapes, int minCells, Grid& before, Piece& piece) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Each rejected draw uses up one attempt; when they run out, makeLevel starts over with a new
    // board.
    for (int attempt = 0; attempt < 4000; ++attempt) {
        const auto& shape = shapes[static_cast<std::size_t>(pick(0, static_cast<int>(shapes.size()) - 1))];
        if (static_cast<int>(shape.size()) < minCells) continue;
        Cell corner{pick(box.bot, box.top), pick(box.left, box.right)};
        std::vector<Cell> cells = at(shape, corner);
        // Cells already filled in after are welcome here, since this piece may be what filled
        // them.
        bool onBoard = std::all_of(cells.begin(), cells.end(), [&](Cell x) {
            return inGrid(x.first, x.second) && after[x.first][x.second];
        });
        if (!onBoard) continue;
        // Candidate runs through the piece: its rows and columns cut at void cells.
        std::vector<std::vector<Cell>> runs;
        // Keeps one run for each row and column the piece touches, even when several of its cells
        // share that line.
        std::set<std::pair<bool, int>> seen;
        for (auto [r, c] : cells) {
            for (bool column : {true, false}) {
                if (!seen.insert({column, column ? c : r}).second) continue;
                std::vector<Cell> run;
                // Walk out from the piece cell both ways to the void or the box edge.
                int fixed = column ? c : r, pos = column ? r : c;
                // lo and hi start at the piece's cell and move outwards, so the run always
                // contains it.
                int lo = pos, hi = pos;
                auto val = [&](int i) { return column ? after[i][fixed] : after[fixed][i]; };
                int minI = column ? box.bot : box.left, maxI = column ? box.top : box.right;
                while (lo - 1 >= minI && val(lo - 1)) --lo;
                while (hi + 1 <= maxI && val(hi + 1)) ++hi;
                for (int i = lo; i <= hi; ++i) run.push_back(column ? Cell{i, fixed} : Cell{fixed, i});
                runs.push_back(run);
            }
        }
        std::shuffle(runs.begin(), runs.end(), rng);
        // One time in four two runs are chosen to complete together, otherwise one.
        int take = std::min<int>(static_cast<int>(runs.size()), pick(0, 3) == 0 ? 2 : 1);
        // Works the clearing backwards. If a run is 1 1 1 1 in after and the piece covers its
        // middle, full becomes 5 5 5 5 and before 5 1 1 5. Placing the piece completes the run,
        // which clears back to 1 1 1 1.
        Grid full = after;
        // The range is that of a placed piece, colour 2 to 8 plus one. Cells already filled keep
        // their colour.
        int prefillColour = pick(3, 9);
        for (int i = 0; i < take; ++i)
            for (auto [r, c] : runs[static_cast<std::size_t>(i)])
                if (!isFilled(full, r, c)) full[r][c] = prefillColour;
        // The piece's cells must be free before it lands.
        before = full;
        for (auto [r, c] : cells) before[r][c] = 1;
        // Play clears a run as soon as it is full, so a board that already holds one could not
        // come up between two moves.
        if (hasFullRun(before, box)) continue;
        if (!fits(before, cells)) continue;
        piece.shape = shape;
        piece.colour = pick(2, 8);
        piece.solution = corner;
        // Plays on a copy, as before has to go back to the caller unplayed.
        Grid check = before;
        play(check, box, cells, piece.colour + 1);
        // Turns down a step whose result is not after: a chosen run may hold cells that should
        // have stayed filled, or the piece may complete another run as well.
        if (!sameFill(check, after)) continue;
        return true;
    }
    // before and piece can hold leftovers of a rejected attempt now, so they count only when the
    // result is true.
    return false;
}

bool solves(const Level& level) {
    Grid b = level.board;
    // One box serves the whole replay, because play never turns a cell into void or back.
    Box box = boardBox(b);
    for (const auto& p : level.pieces) {
        auto cells = at(p.shape, p.solution);
        if (!fits(b, cells)) return false;
        play(b, box, cells, p.colour + 1);
    }
    // Passing needs an empty board at the end, not just pieces that fit.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (isFilled(b, r, c)) return false;
    return true;
}

int prefilledCount(const Grid& g) {
    int n = 0;
    for (const auto& row : g)
        for (int v : row) n += v >= 2;
    return n;
}

// Tries whole levels until one passes all checks. There is no limit on the tries, so the
// difficulty must be one that can be met. Discarded tries also draw from rng, which still repeats
// exactly for the same seed.
Level makeLevel(std::mt19937& rng, const Difficulty& d, const std::vector<std::vector<Cell>>& shapes) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (;;) {
        Level level;
        Grid state = makeShape(rng, d);
        Box box = boardBox(state);
        int count = pick(d.minPieces, d.maxPieces);
        std::vector<Piece> backwards;
        bool ok = true;
        // Starts at the solved, empty board; each before becomes the after of the next step, so
        // the board fills up as pieces are added.
        for (int i = 0; i < count && ok; ++i) {
            Grid before;
            Piece p;
            ok = unplace(rng, state, box, shapes, d.minCells, before, p);
            if (ok) {
                backwards.push_back(p);
                state = before;
            }
        }
        // Also drops boards that start with fewer than three filled cells.
        if (!ok || prefilledCount(state) < 3) continue;
        level.board = state;
        // The piece found last is played first: A, B, C found backwards are stored as C, B, A.
        level.pieces.assign(backwards.rbegin(), backwards.rend());
        if (!solves(level)) continue;
        // Tray places in rows 0 to 4: the first free spot clear of the HUD's
        // buttons, keeping a free cell between pieces where there is room.
        std::set<Cell> used;
        bool allPlaced = true;
        for (auto& p : level.pieces) {
            bool placed = false;
            // Searches the whole tray with a free cell around the piece, then again without one.
            // Columns are tried from the left and, within a column, rows from the bottom.
            for (int margin = 1; margin >= 0 && !placed; --margin)
                for (int c = 0; c < kCols && !placed; ++c)
                    for (int r = 0; r < 5 && !placed; ++r) {
                        auto cells = at(p.shape, {r, c});
                        bool free = std::all_of(cells.begin(), cells.end(), [&](Cell x) {
                            // r and c start at 0, so the upper limits are enough.
                            if (x.first > 4 || x.second >= kCols) return false;
                            // With margin 1 this covers the cell and its eight neighbours, with
                            // margin 0 just the cell. Neighbours outside the grid are never in
                            // used.
                            for (int dr = -margin; dr <= margin; ++dr)
                                for (int dc = -margin; dc <= margin; ++dc)
                                    if (used.count({x.first + dr, x.second + dc})) return false;
                            return true;
                        });
                        if (!free || !clearOfHudButtons(cells)) continue;
                        p.start = {r, c};
                        // Later pieces keep clear of these cells, so the play order also decides
                        // who gets the first places.
                        used.insert(cells.begin(), cells.end());
                        placed = true;
                    }
            allPlaced = allPlaced && placed;
        }
        // A piece without a tray place discards the whole level.
        if (!allPlaced) continue;
        return level;
    }
}

// ---- writing ----
std::string matrixString(const Grid& g) {
    // Packs cells four bits each, sixteen to a number, row 0 first. The 190 cells fill eleven
    // numbers and leave 14 cells for a twelfth.
    std::string out;
    uint64_t word = 0;
    int inWord = 0;
    auto flush = [&] {
        if (!out.empty()) out += ",";
        out += std::to_string(word);
        word = 0;
        inWord = 0;
    };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // The first cell takes the lowest bits, so cells 1, 0, 2 give 1 + 2 * 256 = 513. Four
            // bits hold 0 to 15, and the largest value used here is 9.
            word |= static_cast<uint64_t>(g[r][c] & 0xF) << (4 * inWord);
            if (++inWord == 16) flush();
        }
    // Writes the last, partly filled number; its unused high bits stay 0.
    if (inWord) flush();
    return out;
}

// Enough for text between tags, where quotes need no escape, but not for attribute values. Going
// character by character keeps an added & from being escaped again.
std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char ch : s) {
        if (ch == '&')
            o += "&amp;";
        else if (ch == '<')
            o += "&lt;";
        else if (ch == '>')
            o += "&gt;";
        else
            o += ch;
    }
    return o;
}

const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

std::string ind(int n) {
    return std::string(static_cast<std::size_t>(n) * 4, ' ');
}

std::string packageXml(int id, const std::string& name, const std::string& description,
                       const std::vector<Level>& levels) {
    std::string x = kHeader;
    x += "<dict>\n";
    x += ind(1) + "<key>id</key>\n" + ind(1) + "<integer>" + std::to_string(id) + "</integer>\n";
    x += ind(1) + "<key>name</key>\n" + ind(1) + "<string>" + xmlEscape(name) + "</string>\n";
    x += ind(1) + "<key>description</key>\n" + ind(1) + "<string>" + xmlEscape(description) + "</string>\n";
    x += ind(1) + "<key>levels</key>\n" + ind(1) + "<array>\n";
    // Ids count from 0 in the file, while the level names count from 1.
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const Level& level = levels[l];
        x += ind(2) + "<dict>\n";
        x += ind(3) + "<key>id</key>\n" + ind(3) + "<integer>" + std::to_string(l) + "</integer>\n";
        x += ind(3) + "<key>name</key>\n" + ind(3) + "<string>Level " + std::to_string(l + 1) + "</string>\n";
        x += ind(3) + "<key>description</key>\n" + ind(3) + "<string></string>\n";
        x += ind(3) + "<key>boardMatrix</key>\n" + ind(3) + "<string>" + matrixString(level.board) +
             "</string>\n";
        x += ind(3) + "<key>isRewardGift</key>\n" + ind(3) + (level.gift ? "<true/>\n" : "<false/>\n");
        x += ind(3) + "<key>blocks</key>\n" + ind(3) + "<array>\n";
        for (std::size_t b = 0; b < level.pieces.size(); ++b) {
            const Piece& p = level.pieces[b];
            // Each block gets a full-size grid of its own, with the piece at its tray place and 0
            // elsewhere.
            Grid g{};
            for (auto [r, c] : at(p.shape, p.start)) g[r][c] = p.colour;
            x += ind(4) + "<dict>\n";
            x += ind(5) + "<key>id</key>\n" + ind(5) + "<integer>" + std::to_string(b) + "</integer>\n";
            x += ind(5) + "<key>matrix</key>\n" + ind(5) + "<string>" + matrixString(g) + "</string>\n";
            // The hint is a distance in cells from tray to board, not a position: solution column
            // 4 and start column 1 give 3. X counts columns, and Y below counts rows.
            x += ind(5) + "<key>hintAddtionCoordinateX</key>\n" + ind(5) + "<real>" +
                 std::to_string(p.solution.second - p.start.second) + "</real>\n";
            x += ind(5) + "<key>hintAddtionCoordinateY</key>\n" + ind(5) + "<real>" +
                 std::to_string(p.solution.first - p.start.first) + "</real>\n";
            x += ind(4) + "</dict>\n";
        }
        x += ind(3) + "</array>\n";
        x += ind(2) + "</dict>\n";
    }
    x += ind(1) + "</array>\n";
    x += "</dict>\n</plist>\n";
    return x;
}

bool writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the line ends the same on all platforms. If opening fails, the write does
    // nothing and the check at the end reports it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: levelgen OUTPUT_DIR\n";
        return 2;
    }
    std::string dir = argv[1];
    // The file names are appended directly, so the separator must be there. The directory has to
    // exist, as opening a file does not create it.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    struct PackageSpec {
        const char* name;
        const char* description;
        Difficulty difficulty;
        int levels;
        uint32_t seed;
    };
    // The first row reads: 4 to 5 rows, 4 to 5 columns, 2 to 3 pieces, no holes, pieces of at
    // least 2 cells, then 12 levels and the seed. The position in this table becomes the package
    // id and file number, so reordering renames the files.
    const PackageSpec packages[] = {
        {"Newbie", "Learn how to place blocks", {4, 5, 4, 5, 2, 3, 0, 2}, 12, 1101},
        {"Newbie 2", "More first steps", {5, 6, 5, 6, 3, 3, 0, 2}, 12, 2202},
        {"Amateur", "Keep on practising", {5, 7, 5, 7, 3, 4, 0, 3}, 12, 3303},
        {"Semi-pro", "A soon-to-be-pro player", {6, 7, 6, 7, 4, 4, 2, 3}, 12, 4404},
        {"Professional", "Ready for the crown?", {6, 8, 6, 8, 4, 5, 3, 3}, 12, 5505},
        {"Special", "Champions only", {8, 9, 8, 10, 5, 6, 4, 3}, 12, 6606},
    };
    auto shapes = pieceShapes();
    std::vector<int> counts;
    int id = 0;
    for (const auto& spec : packages) {
        // A fresh generator for each package means that changing one package's settings leaves the
        // others as they were.
        std::mt19937 rng(spec.seed);
        std::vector<Level> levels;
        for (int l = 0; l < spec.levels; ++l) {
            Level level = makeLevel(rng, spec.difficulty, shapes);
            // Every fifth level pays a gift on its first clear.
            level.gift = (l % 5) == 4;
            levels.push_back(level);
        }
        char name[64];
        std::snprintf(name, sizeof name, "tarvolin.puzzle.pac%d.plist", id);
        if (!writeFile(dir + name, packageXml(id, spec.name, spec.description, levels))) {
            std::cerr << "cannot write " << dir << name << "\n";
            return 1;
        }
        counts.push_back(spec.levels);
        ++id;
    }
    // Lists the level counts in package order. It is written last, so a failed package ends the
    // run before this file is touched.
    std::string info = kHeader;
    info += "<array>\n";
    for (int c : counts) info += ind(1) + "<integer>" + std::to_string(c) + "</integer>\n";
    info += "</array>\n</plist>\n";
    if (!writeFile(dir + "tarvolin.puzzle.info.plist", info)) {
        std::cerr << "cannot write the info file\n";
        return 1;
    }
    std::cout << "wrote " << counts.size() << " packages to " << dir << "\n";
    return 0;
}
