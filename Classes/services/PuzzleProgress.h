// Puzzle progress rules over the player record: stars, package unlocks,
// package and level states, finishing a level, and the cloud merge rule.
// Pure functions; the level counts and gift flags come through LevelCatalog so
// the rules can be checked without level files.
#pragma once

#include <cstdint>

#include "services/DataTypes.h"

// What the rules need to know about the puzzle levels. Every answer is safe for
// any index: a package index outside the list has no levels and no gifts.
class LevelCatalog {
public:
    virtual ~LevelCatalog() = default;
    virtual int32_t packageCount() const = 0;
    virtual int32_t levelCount(int32_t package) const = 0;
    virtual bool isRewardGift(int32_t package, int32_t level) const = 0;
    // Stars over all packages needed to open `package`.
    virtual int32_t starsToUnlock(int32_t package) const = 0;
    // Levels held by the loaded package, or -1 when the package cannot be loaded.
    virtual int32_t loadedLevelCount(int32_t package) const = 0;
};

namespace PuzzleProgress {

// Stars of package p: 0 for an index outside the chapter list.
int32_t starsIn(const dataUserInfo& record, int32_t package);
// Sum over the packages of the catalog; entries past the package count are ignored.
int32_t allStars(const dataUserInfo& record, const LevelCatalog& catalog);
// A package index outside the catalog is never open.
bool isPackageUnlocked(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package);
bool isPackageCompleted(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package);
int32_t packageState(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package);
bool isLevelUnlocked(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package, int32_t level);
int32_t levelState(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package, int32_t level);
// Records a won level; true when the record changed (the next level opened).
bool finishLevel(dataUserInfo& record, const LevelCatalog& catalog, int32_t package, int32_t level);
// Lengthens the chapter list to `count` entries; never shortens it.
void initPackage(dataUserInfo& record, int32_t count);

// The puzzle level after (package, level): the next level of the package when
// it is open, else level 0 of the next package when that is open and holds
// levels. False (and the outputs untouched) when there is none.
bool nextLevel(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package, int32_t level,
               int32_t& nextPackage, int32_t& nextLevelIndex);

// Reconciliation of a local and a cloud record: free hints from the cloud, the
// larger of every other number, per chapter the larger star count, and the
// tail of the longer chapter list.
dataUserInfo mergeRecords(const dataUserInfo& local, const dataUserInfo& cloud);

}  // namespace PuzzleProgress
