// In-memory records of the puzzle level files: a package owns its levels, a
// level owns its pieces. Grids are 19 x 10 table-space grids.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/TableMatrix.h"

// One puzzle piece: its grid at its start place and the offset (columns, rows)
// that moves it onto its place in the level's solution.
struct SBlock {
    int32_t id = 0;
    TableMatrix matrix;
    float hintAddtionCoordinateX = 0.0f;
    float hintAddtionCoordinateY = 0.0f;
};

// One puzzle level: board (0 void, 1 empty, colour + 1 pre-filled) and pieces.
struct SLevel {
    int32_t id = 0;
    bool isRewardGift = false;
    std::string name;
    std::string description;
    TableMatrix boardMatrix;
    std::vector<std::unique_ptr<SBlock>> blocks;
};

// One package: its levels by level index; the map's size is the level count.
struct SPackage {
    int32_t id = 0;
    std::string name;
    std::string description;
    std::map<int32_t, std::unique_ptr<SLevel>> levels;
};
