// Value types shared by the board components: tile colours, piece shapes and
// the game mode that selects the tray hit test.
#pragma once

#include <cstdint>

#include "engine/base/geometry.h"
// GameMode: classic (also the tutorial and the online match) or puzzle.
#include "services/GameManager.h"

// A tile colour; 0 is none. Colour n shows "tile_%d.png" with n - 1.
using CellColorType = int32_t;
// The highest tile colour (eight tile pictures, "tile_0.png" to "tile_7.png").
constexpr CellColorType kMaxTileColor = 8;

// Shapes of generated pieces.
enum BlockDefaulType : int32_t {
    BLOCK_SINGLE = 2,
    BLOCK_BAR_2 = 3,
    BLOCK_BAR_3 = 4,
    BLOCK_BAR_4 = 5,
    BLOCK_BAR_5 = 6,
    BLOCK_CORNER_3 = 7,
    BLOCK_CORNER_5 = 8,
    BLOCK_SQUARE_2 = 9,
    BLOCK_SQUARE_3 = 10,
};

// Orders grid points (x = column, y = row) by x, then by y.
struct PointLess {
    bool operator()(const eng::Vec2& a, const eng::Vec2& b) const {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};
