// Generates the shipped puzzle packages. Each level is built backwards from the
// solved (empty) board: one piece at a time is "un-placed", refilling the runs
// its placement clears, so playing the pieces in order at their hint places
// clears the board completely. Every level is then replayed forwards as a check,
// and its pieces get their start places: a tidy tray of one or two rows under
// the board, clear of the puzzle HUD's buttons (layoutTray).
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

// ---- room for the pieces ----
// A level is kept only when its pieces would fit side by side in the five
// rows under the board, a free cell round each where there is room, away
// from the HUD buttons' columns: a level whose pieces need more room than
// that would crowd the tray. The test measures on a coarse model of the
// screen (a 640 x 1136 screen, the table taken as centred, the buttons as
// boxes); where the pieces then start is decided by layoutTray below.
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

// The room test (see "room for the pieces"): the first free spot of each
// piece in rows 0 to 4, with a free cell round it where one fits.
bool roomForPieces(const std::vector<Piece>& pieces) {
    std::set<Cell> used;
    for (const auto& p : pieces) {
        bool placed = false;
        for (int margin = 1; margin >= 0 && !placed; --margin)
            for (int c = 0; c < kCols && !placed; ++c)
                for (int r = 0; r < 5 && !placed; ++r) {
                    auto cells = at(p.shape, {r, c});
                    bool free = std::all_of(cells.begin(), cells.end(), [&](Cell x) {
                        if (x.first > 4 || x.second >= kCols) return false;
                        for (int dr = -margin; dr <= margin; ++dr)
                            for (int dc = -margin; dc <= margin; ++dc)
                                if (used.count({x.first + dr, x.second + dc})) return false;
                        return true;
                    });
                    if (!free || !clearOfHudButtons(cells)) continue;
                    used.insert(cells.begin(), cells.end());
                    placed = true;
                }
        if (!placed) return false;
    }
    return true;
}

// ---- the tray ----
// The game draws a piece waiting in the tray at half size round the middle
// of its cells, and a finger takes it within half a cell of one of its
// tiles. The tray is laid out in table points: x = 56 * column and
// y = 56 * row from the lower left corner of cell (0, 0). The middle of the
// visible area is the point (280, 504) in every window shape, and the
// puzzle HUD's replay, video and hint buttons (124-point pictures at scale
// 0.7) stand 410 points below it, 180 points apart: their boxes are fixed
// in table points too.
namespace tray {

constexpr double kButtonHalf = 124 * 0.7 / 2;
constexpr double kButtonY = 504 - 410;
constexpr double kButtonXs[] = {280 - 180, 280, 280 + 180};
// A piece's picture keeps this far from a button's box, and its touch area
// off it.
constexpr double kButtonClearance = 8;
// The board's frame reaches 16 points under its lowest cells; a picture
// keeps 10 points under the frame.
constexpr double kBoardFrame = 16, kBoardClearance = 10;
// The rows' middle lines: a piece of odd height centres on its row's line,
// one of even height half a small tile higher (a half-size cell is 28
// points, and a piece's middle moves in steps of one cell).
constexpr double kLowerLine = 196, kUpperLine = 252, kHighLine = 308;

struct Item {
    int piece, w, h;
};
struct Spot {
    int piece, w, h;
    double x, y;  // middle of the piece's cells, table points
    double left() const { return x - 14.0 * w; }
    double right() const { return x + 14.0 * w; }
    double bottom() const { return y - 14.0 * h; }
    double top() const { return y + 14.0 * h; }
};
struct Row {
    double cost = 0;
    std::vector<Spot> spots;
};

bool overlaps(double l1, double b1, double r1, double t1, double l2, double b2, double r2, double t2) {
    return l1 < r2 && l2 < r1 && b1 < t2 && b2 < t1;
}

bool clearOfButtons(const Spot& s) {
    for (double bx : kButtonXs) {
        const double l = bx - kButtonHalf, r = bx + kButtonHalf;
        const double b = kButtonY - kButtonHalf, t = kButtonY + kButtonHalf;
        if (overlaps(s.left() - 14, s.bottom() - 14, s.right() + 14, s.top() + 14, l, b, r, t)) return false;
        const double m = kButtonClearance;
        if (overlaps(s.left(), s.bottom(), s.right(), s.top(), l - m, b - m, r + m, t + m)) return false;
    }
    return true;
}

// The narrowest gap two neighbours' pictures can have: their middles stand
// a whole number of cells apart, so the gap is one of 14, 28, 42 or 56
// points, set by the two widths.
int tightGap(int wa, int wb) {
    static const int gaps[4] = {56, 14, 28, 42};
    return gaps[(wa + wb) % 4];
}

double gapCost(int gap) {
    switch (gap) {
        case 14: return 10;
        case 28: return 0;
        case 42: return 2;
        case 56: return 6;
        default: return 14;
    }
}

// The cheapest layouts of the items in one row round `line`, pictures no
// higher than `top`: every order, every choice of tight or one cell wider
// gaps, every column of the first piece, and for tall pieces a cell higher
// or lower. Cost: the row's distance from the middle, the pieces' distance
// from the line, uneven or very narrow gaps, and pieces out of the level's
// order.
std::vector<Row> rowLayouts(std::vector<Item> items, double line, double top, std::size_t keep,
                            bool centreFlatOnly = false) {
    std::vector<Row> out;
    const int n = static_cast<int>(items.size());
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.piece < b.piece; });
    const std::vector<Item> order = items;
    do {
        std::vector<std::vector<double>> ys(static_cast<std::size_t>(n));
        bool any = true;
        for (int k = 0; k < n; ++k) {
            const Item& it = items[static_cast<std::size_t>(k)];
            const double target = it.h % 2 ? line : line + 28;
            std::vector<double> options = {target};
            if (it.h >= 3) {
                options.push_back(target - 56);
                if (it.h % 2) options.push_back(target + 56);
            }
            for (double y : options)
                if (y - 14.0 * it.h >= 0 && y + 14.0 * it.h <= top + 0.5) ys[static_cast<std::size_t>(k)].push_back(y);
            any = any && !ys[static_cast<std::size_t>(k)].empty();
        }
        if (!any) continue;
        double misplaced = 0;
        for (int k = 0; k < n; ++k) misplaced += items[static_cast<std::size_t>(k)].piece != order[static_cast<std::size_t>(k)].piece;
        for (int bumps = 0; bumps < (1 << std::max(0, n - 1)); ++bumps) {
            std::vector<int> gaps;
            for (int k = 0; k + 1 < n; ++k)
                gaps.push_back(tightGap(items[static_cast<std::size_t>(k)].w, items[static_cast<std::size_t>(k + 1)].w) +
                               ((bumps >> k) & 1) * 56);
            if (std::any_of(gaps.begin(), gaps.end(), [](int g) { return g > 70; })) continue;
            std::vector<double> xs = {0};
            for (int k = 0; k + 1 < n; ++k)
                xs.push_back(xs.back() + 14.0 * items[static_cast<std::size_t>(k)].w + gaps[static_cast<std::size_t>(k)] +
                             14.0 * items[static_cast<std::size_t>(k + 1)].w);
            double gapsCost = 0;
            for (int g : gaps) gapsCost += gapCost(g);
            if (!gaps.empty())
                gapsCost += 0.2 * (*std::max_element(gaps.begin(), gaps.end()) -
                                   *std::min_element(gaps.begin(), gaps.end()));
            const int w0 = items[0].w;
            for (int c0 = 0; c0 + w0 <= kCols; ++c0) {
                std::vector<Spot> spots;
                bool inside = true;
                for (int k = 0; k < n; ++k) {
                    const Item& it = items[static_cast<std::size_t>(k)];
                    const double x = 56.0 * c0 + 28.0 * w0 + xs[static_cast<std::size_t>(k)];
                    inside = inside && x >= 28.0 * it.w && x <= 56.0 * kCols - 28.0 * it.w;
                    spots.push_back({it.piece, it.w, it.h, x, 0});
                }
                if (!inside) continue;
                // In a row of two, a tall piece at an end stands beside the
                // rows: the flat pieces are what is centred.
                double lo = spots.front().left(), hi = spots.back().right();
                if (centreFlatOnly) {
                    double flo = 1e9, fhi = -1e9;
                    for (const Spot& sp : spots)
                        if (sp.h <= 2) {
                            flo = std::min(flo, sp.left());
                            fhi = std::max(fhi, sp.right());
                        }
                    if (flo < fhi) lo = flo, hi = fhi;
                }
                const double centring = std::abs((lo + hi) / 2 - 28.0 * kCols);
                // every choice of height for the pieces that have one
                std::vector<std::size_t> pick(static_cast<std::size_t>(n), 0);
                for (;;) {
                    double drift = 0;
                    bool clear = true;
                    for (int k = 0; k < n && clear; ++k) {
                        Spot& sp = spots[static_cast<std::size_t>(k)];
                        sp.y = ys[static_cast<std::size_t>(k)][pick[static_cast<std::size_t>(k)]];
                        drift += std::abs(sp.y - (sp.h % 2 ? line : line + 28));
                        clear = clearOfButtons(sp);
                    }
                    if (clear) out.push_back({centring * 1.2 + drift * 0.6 + gapsCost + misplaced * 0.3, spots});
                    int k = 0;
                    while (k < n && ++pick[static_cast<std::size_t>(k)] == ys[static_cast<std::size_t>(k)].size()) pick[static_cast<std::size_t>(k++)] = 0;
                    if (k == n) break;
                }
            }
        }
    } while (std::next_permutation(items.begin(), items.end(),
                                   [](const Item& a, const Item& b) { return a.piece < b.piece; }));
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.cost < b.cost; });
    if (out.size() > keep) out.resize(keep);
    return out;
}

// Two rows read as rows: no two pictures closer than 14 points, the flat
// pieces of the upper row wholly above those of the lower one, and a tall
// piece (three cells or more) only at either end of the tray, where it may
// reach into both rows.
bool rowsApart(const Row& upper, const Row& lower) {
    for (const Spot& a : upper.spots)
        for (const Spot& b : lower.spots) {
            if (overlaps(a.left() - 14, a.bottom() - 14, a.right() + 14, a.top() + 14, b.left(), b.bottom(),
                         b.right(), b.top()))
                return false;
            if (a.h <= 2 && b.h <= 2 && a.bottom() < b.top() + 14) return false;
        }
    std::vector<Spot> all = upper.spots;
    all.insert(all.end(), lower.spots.begin(), lower.spots.end());
    std::sort(all.begin(), all.end(), [](const Spot& a, const Spot& b) { return a.x < b.x; });
    for (std::size_t k = 1; k + 1 < all.size(); ++k)
        if (all[k].h >= 3) return false;
    return true;
}

}  // namespace tray

// Gives every piece its start place: a tidy tray under the board, in one
// row, or in two when one row would not fit, clear of the HUD's buttons
// and of the board. False when no such tray exists.
bool layoutTray(Level& level) {
    using namespace tray;
    const double top = 56.0 * boardBox(level.board).bot - kBoardFrame - kBoardClearance;
    std::vector<Item> items;
    for (std::size_t i = 0; i < level.pieces.size(); ++i) {
        const Piece& p = level.pieces[i];
        int w = 0, h = 0;
        for (auto [r, c] : p.shape) {
            h = std::max(h, r + 1);
            w = std::max(w, c + 1);
        }
        items.push_back({static_cast<int>(i), w, h});
    }
    std::vector<Spot> best;
    double bestCost = 0;
    // One row, low over the buttons, or a cell higher at a small cost.
    for (auto [line, extra] : {std::pair{kLowerLine, 0.0}, std::pair{kUpperLine, 25.0}}) {
        auto rows = rowLayouts(items, line, top, 1);
        if (!rows.empty() && (best.empty() || rows[0].cost + extra < bestCost)) {
            best = rows[0].spots;
            bestCost = rows[0].cost + extra;
        }
    }
    if (best.empty()) {
        const int n = static_cast<int>(items.size());
        for (int mask = 1; mask + 1 < (1 << n); ++mask) {
            std::vector<Item> up, low;
            for (int k = 0; k < n; ++k) ((mask >> k) & 1 ? up : low).push_back(items[static_cast<std::size_t>(k)]);
            for (auto [lowLine, upLine] : {std::pair{kLowerLine, kUpperLine}, std::pair{kLowerLine, kHighLine},
                                           std::pair{kLowerLine + 28, kHighLine}}) {
                const auto lows = rowLayouts(low, lowLine, top, 60, true);
                if (lows.empty()) continue;
                const auto ups = rowLayouts(up, upLine, top, 60, true);
                for (const Row& u : ups)
                    for (const Row& l : lows) {
                        if (!rowsApart(u, l)) continue;
                        const double cost = u.cost + l.cost + 4.0 * std::abs(static_cast<int>(up.size()) -
                                                                             static_cast<int>(low.size())) + 30;
                        if (best.empty() || cost < bestCost) {
                            best = u.spots;
                            best.insert(best.end(), l.spots.begin(), l.spots.end());
                            bestCost = cost;
                        }
                        break;
                    }
            }
        }
    }
    if (best.empty()) return false;
    for (const Spot& s : best) {
        Piece& p = level.pieces[static_cast<std::size_t>(s.piece)];
        p.start = {static_cast<int>(std::lround((s.y - 28.0 * s.h) / 56)),
                   static_cast<int>(std::lround((s.x - 28.0 * s.w) / 56))};
    }
    return true;
}

Level makeLevel(std::mt19937& rng, const Difficulty& d, const std::vector<std::vector<Cell>>& shapes) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (;;) {
        Level level;
        Grid state = makeShape(rng, d);
        Box box = boardBox(state);
        int count = pick(d.minPieces, d.maxPieces);
        std::vector<Piece> backwards;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            Grid before;
            Piece p;
            ok = unplace(rng, state, box, shapes, d.minCells, before, p);
            if (ok) {
                backwards.push_back(p);
                state = before;
            }
        }
        if (!ok || prefilledCount(state) < 3) continue;
        level.board = state;
        level.pieces.assign(backwards.rbegin(), backwards.rend());
        if (!solves(level)) continue;
        if (!roomForPieces(level.pieces) || !layoutTray(level)) continue;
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
