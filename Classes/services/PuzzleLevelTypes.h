// In-memory records of the puzzle level files: a package owns its levels, a
// level owns its pieces. Grids are 19 x 10 table-space grids.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if __has_include("board/TableMatrix.h")
#include "board/TableMatrix.h"
#else
#include <cstdlib>
// Until the board's grid type is in the tree: the same shape and text form.
class TableMatrix : public std::vector<std::vector<int16_t>> {
public:
    static constexpr int kRows = 19;
    static constexpr int kCols = 10;
    using std::vector<std::vector<int16_t>>::vector;
    TableMatrix() = default;
    static TableMatrix* createFilled(int rows = kRows, int cols = kCols, int16_t value = 0) {
        return new TableMatrix(static_cast<std::size_t>(rows), std::vector<int16_t>(static_cast<std::size_t>(cols), value));
    }
    static std::string toMatrixString(const TableMatrix* m) {
        std::string out;
        if (!m) return out;
        uint64_t word = 0;
        int n = 0;
        for (const auto& row : *m)
            for (int16_t v : row) {
                word |= static_cast<uint64_t>(v & 0xF) << (4 * n);
                if (++n == 16) {
                    out += (out.empty() ? "" : ",") + std::to_string(word);
                    word = 0;
                    n = 0;
                }
            }
        if (n) out += (out.empty() ? "" : ",") + std::to_string(word);
        return out;
    }
    static TableMatrix* fromMatrixString(const std::string& text) {
        if (text.empty()) return nullptr;
        TableMatrix* m = createFilled();
        std::size_t cell = 0, start = 0;
        while (cell < 190) {
            std::size_t comma = text.find(',', start);
            std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            uint64_t word = std::strtoull(piece.c_str(), nullptr, 0);
            for (int k = 0; k < 16 && cell < 190; ++k, ++cell)
                (*m)[cell / 10][cell % 10] = static_cast<int16_t>((word >> (4 * k)) & 0xF);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return m;
    }
};
#endif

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
