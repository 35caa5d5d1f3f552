/*
 * Makes the grids of tray pieces and keeps the view of a piece in step with its grid. Positive
 * cells become tile nodes under renderer and plain sprites under shadowRender, the drop preview.
 * changeMatrix and addOrRemoveCell recompute the bounding box before they rebuild, because the
 * view is centred on that box. Hint tiles hang under a third node and are built apart by
 * createHint, which reads hintAddtion, so that offset must be set first.
 */
#include "board/BlockCom.h"

#include <algorithm>

#include "engine/engine.h"
#include "services/Util.h"

namespace {
using Shape = std::vector<std::vector<int>>;

// The orientations field counts the different pictures that quarter turns can give: 1 for squares,
// 2 for bars, 4 for corners.
struct ShapeDef {
    Shape rows;  // bottom row first
    int orientations;
};

bool shapeFor(int shape, ShapeDef& out) {
    switch (shape) {
        case BLOCK_SINGLE:
            out = {{{1}}, 1};
            return true;
        case BLOCK_BAR_2:
            out = {{{1, 1}}, 2};
            return true;
        case BLOCK_BAR_3:
            out = {{{1, 1, 1}}, 2};
            return true;
        case BLOCK_BAR_4:
            out = {{{1, 1, 1, 1}}, 2};
            return true;
        case BLOCK_BAR_5:
            out = {{{1, 1, 1, 1, 1}}, 2};
            return true;
        case BLOCK_CORNER_3:
            // With the bottom row first, the empty cell of this corner lies at the lower right.
            out = {{{1, 0}, {1, 1}}, 4};
            return true;
        case BLOCK_CORNER_5:
            out = {{{1, 0, 0}, {1, 0, 0}, {1, 1, 1}}, 4};
            return true;
        case BLOCK_SQUARE_2:
            out = {{{1, 1}, {1, 1}}, 1};
            return true;
        case BLOCK_SQUARE_3:
            out = {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1};
            return true;
        default:
            return false;
    }
}

// One quarter turn clockwise as seen with row 0 at the bottom: h x w becomes
// w x h, new (m, r) = old (r, w - 1 - m).
Shape turnClockwise(const Shape& s) {
    // Traced on the small corner: {1,0},{1,1} becomes {0,1},{1,1}, so the gap moves from lower
    // right to lower left. A flat bar of 1 x 3 becomes 3 x 1.
    size_t h = s.size(), w = h ? s[0].size() : 0;
    Shape out(w, std::vector<int>(h, 0));
    for (size_t m = 0; m < w; ++m)
        for (size_t r = 0; r < h; ++r) out[m][r] = s[r][w - 1 - m];
    return out;
}
}  // namespace

TableMatrix* BlockCom::createTableMatrixForBlock(int shape, CellColorType color, int row0, int col0,
                                                 int turns) {
    ShapeDef def;
    if (!shapeFor(shape, def)) return nullptr;
    // The draw comes after the shape check, so an unknown shape takes nothing from the shared
    // random engine.
    if (turns < 0) turns = eng::randomInt(0, 3);
    // Turns are capped, not wrapped: a bar asked for 3 turns makes min(3, 1) = 1 and stands
    // upright, and a square never turns.
    int made = std::min(turns, def.orientations - 1);
    Shape s = def.rows;
    for (int i = 0; i < made; ++i) s = turnClockwise(s);
    TableMatrix* m = TableMatrix::createFilled();
    for (size_t r = 0; r < s.size(); ++r) {
        for (size_t c = 0; c < s[r].size(); ++c) {
            if (!s[r][c]) continue;
            int tr = row0 + int(r), tc = col0 + int(c);
            // Parts beyond the grid are cut off: a flat bar of five at column 8 keeps only columns
            // 8 and 9.
            if (tr < 0 || tr >= TableMatrix::kRows || tc < 0 || tc >= TableMatrix::kCols) continue;
            (*m)[tr][tc] = int16_t(color);
        }
    }
    return m;
}

eng::RefPtr<BlockCom> BlockCom::create(TableMatrix* matrix) {
    auto b = eng::RefPtr<BlockCom>::adopt(new BlockCom());
    if (!b->init(matrix)) return nullptr;
    return b;
}

BlockCom::BlockCom() {
    setName(COMPONENT_NAME);
}

BlockCom::~BlockCom() = default;

bool BlockCom::init(TableMatrix* matrix) {
    // Cleaning comes before the base class takes the grid, so GridCom never works with a value
    // that names no colour.
    replaceCellsOutside(matrix, 0, kMaxTileColor, 0);
    return GridCom::init(matrix);
}

void BlockCom::reloadBlocksUIAndCalculateBlockScore() {
    eng::Node* owner = getOwner();
    if (!owner || !tableMatrix) return;

    // On a rebuild the container nodes stay and only their children go, so pointers handed out by
    // getRenderer remain good.
    if (renderer) {
        renderer->removeAllChildren();
    } else {
        renderer = eng::Node::create();
        renderer->setCascadeOpacityEnabled(true);
        owner->addChild(renderer, 1);
    }
    // The scale must be back at 1 before tiles are placed, since the conversion to node space
    // below depends on it.
    renderer->setScale(1.0f);

    if (shadowRender) {
        shadowRender->removeAllChildren();
    } else if (owner->getParent()) {
        // The preview is a sibling of the piece node, not its child, so it can stay on the board
        // while the piece is dragged. That is why the owner needs a parent by now.
        shadowRender = eng::Node::create();
        shadowRender->setCascadeOpacityEnabled(true);
        shadowRender->setVisible(false);
        shadowRender->setOpacity(150);
        owner->getParent()->addChild(shadowRender);
    }

    // Placing the renderer at the middle of the box lets the piece scale about its own centre. It
    // must happen before convertToNodeSpace is used.
    renderer->setPosition(calculateNodePosition(middleRow(), middleCol()));

    cells.clear();
    blockScore = 0;
    numberAvailableCell = 0;
    isOnlyAvailableInHintAddition = false;

    for (size_t r = 0; r < tableMatrix->size(); ++r) {
        const auto& row = (*tableMatrix)[r];
        for (size_t c = 0; c < row.size(); ++c) {
            // Keys hold the column in x and the row in y, the reverse of the (row, col) argument
            // order. Empty cells get a key too, with a null tile.
            eng::Vec2 key{float(c), float(r)};
            cells[key] = nullptr;
            if (row[c] <= 0) continue;
            auto tileNode = eng::Node::create();
            auto cell = CellCom::create(row[c]);
            tileNode->addComponent(cell);
            tileNode->setCascadeOpacityEnabled(true);
            eng::Vec2 cellPos = calculateNodePosition(float(r), float(c));
            // At scale 1 this is the cell's screen position less the
            // renderer's position, so every tile shows on its own cell when
            // the piece node stands at the origin.
            eng::Vec2 pos = renderer->convertToNodeSpace(cellPos) + owner->getPosition();
            tileNode->setPosition(pos);
            renderer->addChild(tileNode);
            cells[key] = cell;
            ++blockScore;
            ++numberAvailableCell;
            if (shadowRender) {
                // Frame names count from 0 and colours from 1, so colour 1 uses frame 0. The copy
                // takes the tile's own position, which gives the preview the same layout as the
                // piece.
                if (auto copy = Util::createSprite(tileFrameName(row[c] - 1), pos))
                    shadowRender->addChild(copy);
            }
        }
    }
}

void BlockCom::changeMatrix(TableMatrix* matrix) {
    replaceCellsOutside(matrix, 0, kMaxTileColor, 0);
    adoptMatrix(matrix);
    calculateLimitCordinates();
    reloadBlocksUIAndCalculateBlockScore();
}

void BlockCom::addOrRemoveCell(int row, int col, CellColorType value) {
    if (!tableMatrix || row < 0 || row >= getRowCount() || col < 0 || col >= int((*tableMatrix)[row].size()))
        return;
    // A value that names no colour erases the cell, as 0 does.
    if (value < 0 || value > kMaxTileColor) value = 0;
    (*tableMatrix)[row][col] = int16_t(value);
    // The box comes first: adding or removing an outer cell shifts the middle that the rebuild
    // uses.
    calculateLimitCordinates();
    reloadBlocksUIAndCalculateBlockScore();
}

CellColorType BlockCom::getRepresentCellType() const {
    return cellAt(int(leftCoordinate.y), int(leftCoordinate.x));
}

void BlockCom::blurRenderer(bool blur) {
    if (renderer) renderer->setOpacity(blur ? 100 : 255);
}

void BlockCom::moveBackBlock(int actionTag) {
    eng::Node* owner = getOwner();
    if (!owner) return;
    // An earlier move still running would pull the node against the new one.
    owner->stopAllActions();
    auto move = eng::MoveTo::create(0.15f, startPosOwner);
    move->setTag(actionTag);
    owner->runAction(move);
}

void BlockCom::showShadowRenderAtPos(int row, int col) {
    if (!shadowRender) return;
    // The arguments are offsets added to the piece's own cells, not the place of its middle. A
    // flat bar of three at the grid origin has its middle at (0, 1); shown at (5, 2), it is
    // centred on row 5, column 3.
    shadowRender->setPosition(calculateNodePosition(middleRow() + float(row), middleCol() + float(col)));
    shadowRender->setVisible(true);
}

void BlockCom::hideShadow() {
    if (shadowRender) shadowRender->setVisible(false);
}

void BlockCom::removeShadow() {
    if (!shadowRender) return;
    shadowRender->removeFromParent();
    // Cleared so that the next rebuild makes a new preview node.
    shadowRender = nullptr;
}

void BlockCom::removeRenderer() {
    if (!renderer) return;
    // Only the view goes: the grid and both counts keep their values.
    renderer->removeFromParent();
    renderer = nullptr;
    // The tiles went with the renderer.
    for (auto& entry : cells) entry.second = nullptr;
}

void BlockCom::createHint(eng::Node* parent) {
    if (!tableMatrix) return;
    // The parent matters only on the first call; later calls refill the existing node where it
    // already hangs.
    if (hintNode) {
        hintNode->removeAllChildren();
    } else {
        if (!parent) return;
        hintNode = eng::Node::create();
        hintNode->setCascadeOpacityEnabled(true);
        parent->addChild(hintNode, 1);
    }
    hintNode->setVisible(false);
    for (size_t r = 0; r < tableMatrix->size(); ++r) {
        const auto& row = (*tableMatrix)[r];
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c] <= 0) continue;
            // The offset holds columns in x and rows in y: with (3, 6), the cell at row 0, column
            // 1 is hinted at row 6, column 4.
            eng::Vec2 pos = calculateNodePosition(float(r) + hintAddtion.y, float(c) + hintAddtion.x);
            if (auto sprite = Util::createSprite(tileFrameName(row[c] - 1), pos)) {
                sprite->setCascadeOpacityEnabled(true);
                hintNode->addChild(sprite);
            }
        }
    }
}

void BlockCom::showHint(bool keep) {
    if (!hintNode) return;
    hintNode->setVisible(true);
    // One blink lasts 0.1 + 0.2 + 0.1 + 0.2 = 0.6 s, so the three take 1.8 s before the callback
    // runs.
    auto blink = eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(0.2f),
                                       eng::FadeOut::create(0.1f), eng::DelayTime::create(0.2f));
    // The callback holds a plain pointer because the action runs on this same node; a RefPtr would
    // make node and action hold each other while it lasts.
    eng::Node* hint = hintNode;
    hintNode->runAction(
        eng::Sequence::create(eng::Repeat::create(blink, 3), eng::CallFunc::create([hint, keep] {
                                  if (keep) {
                                      // The last fade left the opacity at 0, so a hint that is
                                      // kept needs a new value to be seen.
                                      hint->setOpacity(120);
                                      hint->setVisible(true);
                                  } else {
                                      hint->setVisible(false);
                                  }
                              })));
}

void BlockCom::hideHint() {
    if (hintNode) hintNode->setVisible(false);
}
