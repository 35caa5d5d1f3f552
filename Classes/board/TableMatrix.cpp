#include "board/TableMatrix.h"

#include <cerrno>
#include <cstdlib>

#include "services/Helper4String.h"
#include "services/UserDefaultEnc.h"

TableMatrix* TableMatrix::createFilled(int rows, int cols, int16_t value) {
    auto* m = new TableMatrix();
    m->assign(rows > 0 ? rows : 0, std::vector<int16_t>(cols > 0 ? cols : 0, value));
    return m;
}

std::string TableMatrix::toMatrixString(const TableMatrix* matrix) {
    std::string text;
    if (!matrix) return text;
    uint64_t word = 0;
    int inWord = 0;
    auto flush = [&] {
        if (!text.empty()) text += ',';
        text += std::to_string(word);
        word = 0;
        inWord = 0;
    };
    for (const auto& row : *matrix) {
        for (int16_t cell : row) {
            // Only the low nibble is stored, so a bad value can never spill
            // into the neighbouring cells of the word.
            word |= (uint64_t(uint16_t(cell)) & 0xF) << (4 * inWord);
            if (++inWord == 16) flush();
        }
    }
    if (inWord > 0) flush();
    return text;
}

TableMatrix* TableMatrix::fromMatrixString(const std::string& text) {
    if (text.empty()) return nullptr;
    TableMatrix* m = createFilled(kRows, kCols, 0);
    int cell = 0;
    const int total = kRows * kCols;
    for (const std::string& piece : Helper4String::splitString(text, ",")) {
        // Automatic base ("0x" hexadecimal, leading "0" octal); reading stops
        // at the first character outside the number, and a piece that does
        // not start with a number reads as 0.
        errno = 0;
        uint64_t word = std::strtoull(piece.c_str(), nullptr, 0);
        for (int k = 0; k < 16; ++k) {
            if (cell >= total) return m;
            (*m)[cell / kCols][cell % kCols] = int16_t((word >> (4 * k)) & 0xF);
            ++cell;
        }
    }
    return m;
}

void TableMatrix::storingTableMatrixToUserDefault(const TableMatrix* matrix, const std::string& key) {
    UserDefaultEnc::getInstance()->setStringForKey(key, toMatrixString(matrix));
}

TableMatrix* TableMatrix::getTableMatrixFromUserDefault(const std::string& key) {
    return fromMatrixString(UserDefaultEnc::getInstance()->getStringForKey(key, ""));
}
