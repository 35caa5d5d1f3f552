// The player record of this device: kept in memory, stored as cereal JSON in
// the settings store under "userdata", uploaded as the cloud saved game and
// reconciled with a cloud copy; plus the puzzle progress rules that read it.
// Frame thread only. Callers change userData's fields in place and then call
// saveDataLocal (and saveDataCloud).
#pragma once

#include <cstdint>
#include <string>

#include "services/DataTypes.h"
#include "services/Singleton.h"

class GameDataManager : public Singleton<GameDataManager> {
    friend class Singleton<GameDataManager>;

public:
    ~GameDataManager() override = default;

    dataUserInfo userData;

    // ---- the record ----
    // Five zeros and one empty chapter per package of the level store.
    dataUserInfo initNewDataUser();
    dataUserInfo getUserData() const { return userData; }
    void setUserData(const dataUserInfo& data) { userData = data; }
    std::string serializeDataOut(const dataUserInfo& data) const;
    std::string serializeCurrentDataOut() const;
    // The record read from the text over the new-player record; a failure is
    // logged and keeps what was read. userData is not touched.
    dataUserInfo deserializeDataIn(const std::string& text);

    // ---- saving ----
    // Loads userData from the settings store. A stored text that cannot be
    // read completely, or that is not empty on the device but decodes to
    // nothing, is first kept aside as a file in the writable folder, so the
    // next save never destroys the only copy: the record's JSON text as
    // userdata.damaged-<n>.json, or the device's text as it stands as
    // userdata.damaged-<n>.base64 when that does not decode whole.
    void openDataLocal();
    // Sets "userdata" in the settings cache; it reaches the device with the
    // store's next write of that key or of the whole cache.
    void saveDataLocal();
    // saveDataLocal when userData differs from the record in the cache;
    // true when it did.
    bool saveDataLocalIfChanged();
    void saveDataCloud();
    void fetchDataCloud();
    void handleDataConflict(const std::string& cloudText);
    dataUserInfo compareAndMergeData(const dataUserInfo& local, const dataUserInfo& cloud) const;
    void countWinUp();
    void countLoseUp();

    // Name of the file that openDataLocal keeps a damaged stored record in
    // ("" unless the last openDataLocal kept one).
    const std::string& getKeptDamagedRecordPath() const { return keptDamagedPath; }

    // ---- puzzle progress ----
    int getStartCollectedIn(int package) const;
    int getAllStarCollected() const;
    bool isPackageUnlocked(int package) const;
    bool isPackageCompleted(int package) const;
    int getPackageState(int package) const;
    bool isLevelUnlocked(int package, int level) const;
    int getLevelState(int package, int level) const;
    void finishLevel(int package, int level);
    void initPackage(int count);

private:
    GameDataManager();
    // Reads text over `base`; answers whether every member was read.
    bool readRecord(const std::string& text, dataUserInfo& base, bool logFailure);
    // Keeps text in userdata.damaged-<n><suffix> in the writable folder.
    void keepDamagedRecord(const std::string& text, const char* suffix);

    std::string keptDamagedPath;
    // The record as it was when last known to match the cache's text, so the
    // frequent "did anything change" check compares members instead of
    // writing the record out (which allocates) every time.
    dataUserInfo lastCached;
    bool lastCachedValid = false;
};
