// Bodies of the fuzz targets, shared by the libFuzzer executables and by the
// ordinary test that replays the committed seed corpora. Each takes raw bytes,
// must never crash, and answers false when an invariant breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/file_utils.h"
#include "services/DataUserInfoCodec.h"
#include "services/PuzzleStoringManager.h"
#include "services/UserDefaultEnc.h"
#include "board/TableMatrix.h"

namespace fuzzing {

// The player record's JSON: whatever reads fully writes back to a text that
// reads to the same record.
inline bool recordJson(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    dataUserInfo record;
    record.chapters.resize(3);
    if (!DataUserInfoCodec::readJson(text, record)) return true;
    std::string again = DataUserInfoCodec::toJson(record);
    dataUserInfo back;
    return DataUserInfoCodec::readJson(again, back) && back == record &&
           DataUserInfoCodec::toJson(back) == again;
}

// A package file: read as a property list and converted to a package; the
// package written back and read again gives the same levels and grids.
inline bool levelPlist(const uint8_t* data, std::size_t size) {
    auto* files = eng::FileUtils::getInstance();
    const char* text = reinterpret_cast<const char*>(data);
    // The info file's array form goes through the same reader.
    files->getValueVectorFromData(text, size);
    std::unique_ptr<SPackage> first =
        PuzzleStoringManager::valueMapToPackage(files->getValueMapFromData(text, size));
    std::unique_ptr<SPackage> second =
        PuzzleStoringManager::valueMapToPackage(PuzzleStoringManager::packageToValueMap(*first));
    if (second->id != first->id || second->name != first->name ||
        second->levels.size() != first->levels.size())
        return false;
    for (const auto& [index, level] : first->levels) {
        auto it = second->levels.find(level->id);
        if (it == second->levels.end()) return false;
        const SLevel& b = *it->second;
        if (b.boardMatrix != level->boardMatrix || b.blocks.size() != level->blocks.size()) return false;
        if (b.boardMatrix.size() != 19) return false;
        for (std::size_t i = 0; i < b.blocks.size(); ++i)
            if (b.blocks[i]->matrix != level->blocks[i]->matrix) return false;
    }
    return true;
}

// A matrix string: the empty text is no grid, any other text a 19 x 10 grid
// of 4-bit cells whose text reads back to the same grid.
inline bool matrixString(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<TableMatrix> grid(TableMatrix::fromMatrixString(text));
    if (text.empty()) return grid == nullptr;
    if (!grid || grid->size() != 19) return false;
    for (const auto& row : *grid) {
        if (row.size() != 10) return false;
        for (int16_t v : row)
            if (v < 0 || v > 15) return false;
    }
    std::string again = TableMatrix::toMatrixString(grid.get());
    std::unique_ptr<TableMatrix> back(TableMatrix::fromMatrixString(again));
    return back && *back == *grid && TableMatrix::toMatrixString(back.get()) == again;
}

// A settings value as the device holds it: the lenient decoder takes any
// text, and what it gives encodes and decodes back to itself.
inline bool settingsValue(const uint8_t* data, std::size_t size) {
    std::string stored(reinterpret_cast<const char*>(data), size);
    std::string value = UserDefaultEnc::decrypteData(stored);
    if (UserDefaultEnc::decrypteData(UserDefaultEnc::encrypteData(value)) != value) return false;
    if (UserDefaultEnc::decrypteData(UserDefaultEnc::encrypteData(stored)) != stored) return false;
    // Values such as the saved board are matrix strings once decoded.
    std::unique_ptr<TableMatrix> grid(TableMatrix::fromMatrixString(value));
    return value.empty() == (grid == nullptr);
}

}  // namespace fuzzing
