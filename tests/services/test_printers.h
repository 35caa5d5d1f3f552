// Readable gtest output for the record types.
#pragma once

#include <ostream>

#include "services/DataTypes.h"

// Writes the five numbers and then the stars in brackets, such as {3, 250, 960, 2, 5, [12, 0]},
// when a comparison fails.
inline void PrintTo(const dataUserInfo& r, std::ostream* os) {
    *os << "{" << r.freeHint << ", " << r.gold << ", " << r.hsClassic << ", " << r.winCount << ", "
        << r.loseCount << ", [";
    for (std::size_t i = 0; i < r.chapters.size(); ++i) *os << (i ? ", " : "") << r.chapters[i].numberStar;
    *os << "]}";
}
