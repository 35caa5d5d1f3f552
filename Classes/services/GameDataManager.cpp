// The player record's life: new-player record, local and cloud saving, the
// cloud reconciliation, online results and the puzzle progress rules.
// Saved texts and cloud texts are untrusted: whatever cannot be read is
// logged and never allowed to wipe what the player has.
#include "services/GameDataManager.h"

#include <climits>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "services/DataUserInfoCodec.h"
#include "services/PuzzleProgress.h"
#include "services/PuzzleStoringManager.h"
#include "services/UserDefaultEnc.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"

namespace {

constexpr const char* kUserDataKey = "userdata";

const LevelCatalog& levels() {
    return PuzzleStoringManager::getInstance()->catalog();
}

int32_t addOne(int32_t v) {
    return v == INT32_MAX ? v : v + 1;
}

}  // namespace

GameDataManager::GameDataManager() {
    userData = initNewDataUser();
}

// ---- the record ----

dataUserInfo GameDataManager::initNewDataUser() {
    dataUserInfo record;
    int32_t packages = PuzzleStoringManager::getInstance()->getTotalPackages();
    if (packages > 0) record.chapters.resize(static_cast<std::size_t>(packages));
    return record;
}

std::string GameDataManager::serializeDataOut(const dataUserInfo& data) const {
    return DataUserInfoCodec::toJson(data);
}

std::string GameDataManager::serializeCurrentDataOut() const {
    return serializeDataOut(userData);
}

bool GameDataManager::readRecord(const std::string& text, dataUserInfo& base, bool logFailure) {
    std::string error;
    bool ok = DataUserInfoCodec::readJson(text, base, &error);
    if (!ok && logFailure) eng::log("cpp GameDataManager deserializeDataIn ##### fail %s", error.c_str());
    return ok;
}

dataUserInfo GameDataManager::deserializeDataIn(const std::string& text) {
    dataUserInfo result = initNewDataUser();
    if (text.empty()) return result;
    readRecord(text, result, true);
    return result;
}

// ---- saving ----

void GameDataManager::keepDamagedRecord(const std::string& text, const char* suffix) {
    auto* files = eng::FileUtils::getInstance();
    std::string prefix = files->getWritablePath() + "userdata.damaged-";
    std::string path = files->keepDamagedCopy(text, prefix, suffix);
    if (path.empty()) {
        eng::log("cpp ##### GameDataManager openDataLocal cannot keep the unreadable record in %s*%s", prefix.c_str(),
                 suffix);
        return;
    }
    keptDamagedPath = path;
    eng::log("cpp >>>>> GameDataManager openDataLocal kept the unreadable record in %s", path.c_str());
}

void GameDataManager::openDataLocal() {
    keptDamagedPath.clear();
    lastCachedValid = false;
    std::string text = UserDefaultEnc::getInstance()->getStringForKey(kUserDataKey, "");
    // The device's own text: when the record came from it but does not
    // decode whole, that text is what must be kept, not what it decodes to.
    std::string stored = UserDefaultEnc::getStoredText(kUserDataKey);
    bool fromDevice = UserDefaultEnc::decrypteData(stored) == text;
    bool keepStored = fromDevice && !stored.empty() && !UserDefaultEnc::isCompleteBase64(stored);
    dataUserInfo result = initNewDataUser();
    if (text.empty()) {
        // Not a new player: a stored text that decodes to nothing (damaged
        // at its first character) is kept before a save replaces it.
        if (keepStored) {
            eng::log("cpp ##### GameDataManager openDataLocal stored record does not decode");
            keepDamagedRecord(stored, ".base64");
        }
    } else {
        bool complete = readRecord(text, result, true);
        // A record this game could not read whole (damaged, or written by a
        // newer version) is kept before any save can replace it.
        if (!complete || DataUserInfoCodec::lastReadSkippedNewerVersion())
            keepStored ? keepDamagedRecord(stored, ".base64") : keepDamagedRecord(text, ".json");
    }
    userData = result;
    // Known to match the cache only when the cache's text is exactly what
    // this record writes out (a new player's, an older version's or a
    // damaged text is not).
    lastCached = userData;
    lastCachedValid = !text.empty() && serializeCurrentDataOut() == text;
}

void GameDataManager::saveDataLocal() {
    std::string text = serializeCurrentDataOut();
    UserDefaultEnc::getInstance()->setStringForKey(kUserDataKey, text);
    eng::log("cpp saveDataLocal %s", text.c_str());
    lastCached = userData;
    lastCachedValid = true;
}

bool GameDataManager::saveDataLocalIfChanged() {
    if (lastCachedValid && userData == lastCached) return false;
    if (UserDefaultEnc::getInstance()->getStringForKey(kUserDataKey, "") == serializeCurrentDataOut()) {
        lastCached = userData;
        lastCachedValid = true;
        return false;
    }
    saveDataLocal();
    return true;
}

void GameDataManager::saveDataCloud() {
    eng::log("cpp GameDataManager saveDataCloud");
    if (!NativeUtils::isSignedIn()) return;
    NativeUtils::saveGameDataDrive(serializeCurrentDataOut(), HostSettings::kSavedGameDescription,
                                   HostSettings::kSavedGameName, true);
}

void GameDataManager::fetchDataCloud() {
    NativeUtils::loadGameDataDrive(HostSettings::kSavedGameName);
}

void GameDataManager::handleDataConflict(const std::string& cloudText) {
    eng::log("cpp GameDataManager handleDataConflict  %s", cloudText.c_str());
    if (cloudText.empty()) {
        dataUserInfo local = userData;
        NativeUtils::saveGameDataDrive(serializeDataOut(local), HostSettings::kSavedGameDescription,
                                       HostSettings::kSavedGameName, true);
        return;
    }
    eng::log("cpp >>>>> already have  file -> merge data");
    dataUserInfo local = userData;
    // The cloud record is read over the local one: members the cloud text
    // does not deliver (damaged, or from a newer version) keep the local
    // values instead of new-player zeros, so a bad cloud copy costs nothing.
    dataUserInfo cloud = local;
    bool complete = readRecord(cloudText, cloud, true);
    if (!complete || DataUserInfoCodec::lastReadSkippedNewerVersion()) {
        eng::log(
            "cpp ##### GameDataManager handleDataConflict cloud record incomplete, unread fields stay local");
    }
    setUserData(compareAndMergeData(local, cloud));
    saveDataLocal();
}

dataUserInfo GameDataManager::compareAndMergeData(const dataUserInfo& local,
                                                  const dataUserInfo& cloud) const {
    return PuzzleProgress::mergeRecords(local, cloud);
}

void GameDataManager::countWinUp() {
    userData.winCount = addOne(userData.winCount);
    NativeUtils::submitScore(HostSettings::kLeaderboardOnline, userData.winCount);
    saveDataLocal();
    saveDataCloud();
}

void GameDataManager::countLoseUp() {
    userData.loseCount = addOne(userData.loseCount);
    saveDataLocal();
    saveDataCloud();
}

// ---- puzzle progress ----

int GameDataManager::getStartCollectedIn(int package) const {
    return PuzzleProgress::starsIn(userData, package);
}

int GameDataManager::getAllStarCollected() const {
    return PuzzleProgress::allStars(userData, levels());
}

bool GameDataManager::isPackageUnlocked(int package) const {
    return PuzzleProgress::isPackageUnlocked(userData, levels(), package);
}

bool GameDataManager::isPackageCompleted(int package) const {
    return PuzzleProgress::isPackageCompleted(userData, levels(), package);
}

int GameDataManager::getPackageState(int package) const {
    return PuzzleProgress::packageState(userData, levels(), package);
}

bool GameDataManager::isLevelUnlocked(int package, int level) const {
    return PuzzleProgress::isLevelUnlocked(userData, levels(), package, level);
}

int GameDataManager::getLevelState(int package, int level) const {
    return PuzzleProgress::levelState(userData, levels(), package, level);
}

void GameDataManager::finishLevel(int package, int level) {
    if (!PuzzleProgress::finishLevel(userData, levels(), package, level)) return;
    char label[64];
    std::snprintf(label, sizeof label, "EvtPuzzleReachLevel_%d_%d", package, level);
    NativeUtils::googleTracking("", "GamePlay", "Button", label, 0);
}

void GameDataManager::initPackage(int count) {
    PuzzleProgress::initPackage(userData, count);
}
