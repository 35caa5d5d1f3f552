// The player record: free hints, coins, best classic score, online results and
// the progress of every puzzle package. Plain value types; their JSON form is
// written and read by DataUserInfoCodec.
#pragma once

#include <cstdint>
#include <vector>

// Progress of one puzzle package: the number of completed levels. Levels are
// completed in order, so this is also the index of the next level to play.
struct dataChapterInfo {
    int32_t numberStar = 0;

    bool operator==(const dataChapterInfo&) const = default;
};

// The player record of this device.
struct dataUserInfo {
    int32_t freeHint = 0;
    int32_t gold = 0;
    int32_t hsClassic = 0;
    int32_t winCount = 0;
    int32_t loseCount = 0;
    // Entry i is the progress of puzzle package i.
    std::vector<dataChapterInfo> chapters;

    bool operator==(const dataUserInfo&) const = default;
};

// State of one puzzle level as the chooser shows it.
enum LevelState : int32_t {
    LEVEL_STATE_CURRENT = 0,
    LEVEL_STATE_COMPLETED = 1,
    LEVEL_STATE_LOCKED = 2,
    LEVEL_STATE_GIFT = 3,
};

// State of one puzzle package.
enum PackageState : int32_t {
    PACKAGE_STATE_UNLOCKED = 0,
    PACKAGE_STATE_COMPLETED = 1,
    PACKAGE_STATE_LOCKED = 2,
};
