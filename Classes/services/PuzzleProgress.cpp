// The progress rules: stars unlock packages, levels are completed in order.
#include "services/PuzzleProgress.h"

#include <algorithm>

namespace PuzzleProgress {

namespace {

bool isKnownPackage(const LevelCatalog& catalog, int32_t package) {
    return package >= 0 && package < catalog.packageCount();
}

}  // namespace

// The star count has two meanings in these rules: how many levels are completed, and the index of
// the next level to play.
int32_t starsIn(const dataUserInfo& record, int32_t package) {
    if (package < 0 || static_cast<std::size_t>(package) >= record.chapters.size()) return 0;
    return record.chapters[static_cast<std::size_t>(package)].numberStar;
}

int32_t allStars(const dataUserInfo& record, const LevelCatalog& catalog) {
    // Summed wide: a damaged record may hold huge counts.
    int64_t total = 0;
    int32_t count = catalog.packageCount();
    for (int32_t p = 0; p < count; ++p) total += starsIn(record, p);
    // Two chapters of 2,000,000,000 stars add up to 4,000,000,000 and come back as 2,147,483,647,
    // not as a wrapped negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

bool isPackageUnlocked(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package) {
    if (!isKnownPackage(catalog, package)) return false;
    // Stars from every package count towards the threshold, and reaching it exactly is enough.
    return allStars(record, catalog) >= catalog.starsToUnlock(package);
}

bool isPackageCompleted(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package) {
    if (!isKnownPackage(catalog, package)) return false;
    return starsIn(record, package) == catalog.levelCount(package);
}

// The lock is tested first, so a locked package shows as locked even when its star count equals
// its level count.
int32_t packageState(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package) {
    if (!isPackageUnlocked(record, catalog, package)) return PACKAGE_STATE_LOCKED;
    if (isPackageCompleted(record, catalog, package)) return PACKAGE_STATE_COMPLETED;
    return PACKAGE_STATE_UNLOCKED;
}

bool isLevelUnlocked(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package,
                     int32_t level) {
    // With 3 stars, levels 0 to 3 are open and 4 is not. The level is not compared with the
    // package's level count here; nextLevel does that before it calls.
    return isPackageUnlocked(record, catalog, package) && starsIn(record, package) >= level;
}

// The package lock plays no part. With 3 stars, level 2 is completed, 3 is current and 4 is
// locked, unless 3 or 4 is a gift.
int32_t levelState(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package, int32_t level) {
    int32_t stars = starsIn(record, package);
    if (level < stars) return LEVEL_STATE_COMPLETED;
    // A gift shows ahead of everything not yet completed, the next level included.
    if (catalog.isRewardGift(package, level)) return LEVEL_STATE_GIFT;
    if (level == stars) return LEVEL_STATE_CURRENT;
    return LEVEL_STATE_LOCKED;
}

bool finishLevel(dataUserInfo& record, const LevelCatalog& catalog, int32_t package, int32_t level) {
    if (!isPackageUnlocked(record, catalog, package)) return false;
    int32_t stars = starsIn(record, package);
    // Only the next level in order earns a star, so replaying a completed level leaves the record
    // as it was.
    if (level != stars) return false;
    if (stars >= catalog.levelCount(package)) return false;
    // starsIn gives 0 for a missing chapter, so level 0 can get this far without an entry to write
    // to; initPackage has to make one first.
    if (package < 0 || static_cast<std::size_t>(package) >= record.chapters.size()) return false;
    record.chapters[static_cast<std::size_t>(package)].numberStar = stars + 1;
    return true;
}

void initPackage(dataUserInfo& record, int32_t count) {
    // The sign is tested before the cast, since a negative count would turn into a huge size.
    if (count > 0 && record.chapters.size() < static_cast<std::size_t>(count)) {
        record.chapters.resize(static_cast<std::size_t>(count));
    }
}

bool nextLevel(const dataUserInfo& record, const LevelCatalog& catalog, int32_t package, int32_t level,
               int32_t& nextPackage, int32_t& nextLevelIndex) {
    int32_t held = catalog.loadedLevelCount(package);
    if (held < 0) return false;
    // Widened before adding, so a level of INT32_MAX does not overflow.
    int64_t next = int64_t{level} + 1;
    if (next < held) {
        if (!isLevelUnlocked(record, catalog, package, static_cast<int32_t>(next))) return false;
        nextPackage = package;
        nextLevelIndex = static_cast<int32_t>(next);
        return true;
    }
    // Only next == held, the step after the last level, leads to another package. The INT32_MAX
    // test keeps package + 1 in range.
    if (next > held || package == INT32_MAX) return false;
    int32_t following = package + 1;
    if (!isLevelUnlocked(record, catalog, following, 0)) return false;
    if (following >= catalog.packageCount()) return false;
    // An empty following package ends the search; the one after it is not tried.
    if (catalog.levelCount(following) <= 0) return false;
    nextPackage = following;
    nextLevelIndex = 0;
    return true;
}

dataUserInfo mergeRecords(const dataUserInfo& local, const dataUserInfo& cloud) {
    dataUserInfo merged;
    merged.freeHint = cloud.freeHint;
    merged.gold = std::max(local.gold, cloud.gold);
    merged.hsClassic = std::max(local.hsClassic, cloud.hsClassic);
    merged.winCount = std::max(local.winCount, cloud.winCount);
    merged.loseCount = std::max(local.loseCount, cloud.loseCount);
    // The longer list supplies the tail and the loop settles the shared part: {3, 1} and {2, 4, 5}
    // merge to {3, 4, 5}.
    const auto& longer = local.chapters.size() >= cloud.chapters.size() ? local.chapters : cloud.chapters;
    std::size_t common = std::min(local.chapters.size(), cloud.chapters.size());
    merged.chapters = longer;
    for (std::size_t i = 0; i < common; ++i) {
        merged.chapters[i].numberStar = std::max(local.chapters[i].numberStar, cloud.chapters[i].numberStar);
    }
    return merged;
}

}  // namespace PuzzleProgress
