// A grid of table space: a list of rows (row 0 is the bottom row), each a list
// of 16-bit cells (column 0 first). Grids are made on the heap and belong to
// whoever they are handed to. The matrix string is a grid's one text form:
// 4 bits a cell, 16 cells to a 64-bit word (first cell in the lowest bits),
// words in decimal joined by ",".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TableMatrix : public std::vector<std::vector<int16_t>> {
public:
    static constexpr int kRows = 19;
    static constexpr int kCols = 10;

    using std::vector<std::vector<int16_t>>::vector;
    TableMatrix() = default;
    // A rows x cols grid of the value (19 x 10 of zeros by default).
    static TableMatrix* createFilled(int rows = kRows, int cols = kCols, int16_t value = 0);

    // Writes the grid's matrix string under the key in the settings store
    // (cache only); a null grid writes the empty text. The grid stays the
    // caller's.
    static void storingTableMatrixToUserDefault(const TableMatrix* matrix, const std::string& key);
    // A new 19 x 10 grid read from the key, owned by the caller; null when the
    // key holds the empty text.
    static TableMatrix* getTableMatrixFromUserDefault(const std::string& key);

    // The text form itself, for the level files and the editor.
    static std::string toMatrixString(const TableMatrix* matrix);
    // Null for the empty text, else a new 19 x 10 grid.
    static TableMatrix* fromMatrixString(const std::string& text);
};
