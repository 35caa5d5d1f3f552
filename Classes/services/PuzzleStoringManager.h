// The puzzle level store: reads the info file and every package file once, at
// its creation, and answers the game's questions about packages and levels.
// The level editor is its only writer; every change is written back at once,
// each file replaced atomically. Frame thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/value.h"
#include "services/PuzzleLevelTypes.h"
#include "services/PuzzleProgress.h"

class PuzzleStoringManager {
public:
    static PuzzleStoringManager* getInstance();
    // Forgets the store so that the next getInstance reads the files again (tests).
    static void resetForTests();

    // ---- the game's questions ----
    int32_t getTotalPackages() const;
    // 0 for an index outside the info list.
    int32_t getTotalLevelsOfPackage(int32_t package) const;
    SPackage* loadPackage(int32_t package, bool reload);
    // Index to package for the packages 0 to count - 1; entries may be null.
    // The packages stay owned by the store.
    std::map<int32_t, SPackage*> loadAllPackages(bool reload);
    SLevel* loadLevel(int32_t package, int32_t level);
    bool getIsRewardGift(int32_t package, int32_t level);
    std::vector<int32_t> loadListStarForUnlockPackages();
    int32_t getNumberStarToUnlock(int32_t package);

    // ---- files ----
    void loadInfo();
    bool saveInfo();
    std::string getInfoFileName() const;
    std::string getPackageFileName(int32_t package) const;
    static eng::ValueMap packageToValueMap(const SPackage& package);
    static std::unique_ptr<SPackage> valueMapToPackage(const eng::ValueMap& map);

    // ---- the editor's operations ----
    // A non-empty directory without a trailing '/' gets one. When the folder
    // has an info file, only its packages are held afterwards; without one
    // the store keeps what it held.
    void setEditorPath(const std::string& path);
    const std::string& getEditorPath() const { return basePath; }
    // Makes a folder ready to be the base path: when it has no info file
    // yet, its "lvs" folder and an empty info file are written, so that the
    // switch starts on an empty store there. False when that fails (logged).
    // Relative folders lie below the asset root, where writes would go.
    bool prepareEditorFolder(const std::string& path);
    bool savePackage(int32_t package);
    bool saveAllPackages();
    SPackage* addNewPackage();
    void removePackage(int32_t package);
    // Takes the level over; position is cut to the level count.
    void insertLevel(int32_t package, int32_t position, std::unique_ptr<SLevel> level, bool savePackageFile);
    void removeLevel(int32_t package, int32_t level);
    // Copies the board, takes the pieces over; null when the package cannot be found.
    SLevel* saveOrAddLevel(int32_t package, int32_t level, const TableMatrix& board,
                           std::vector<std::unique_ptr<SBlock>> pieces);
    // The same, with the level's name and description given, so that one
    // write keeps the texts of an edited level.
    SLevel* saveOrAddLevel(int32_t package, int32_t level, const TableMatrix& board,
                           std::vector<std::unique_ptr<SBlock>> pieces, const std::string& name,
                           const std::string& description);
    void setIsRewardGiftLevel(int32_t package, int32_t level, bool flag);

    // False when a file write of the last editor operation failed (the
    // change then stands in memory only), or when the operation was refused;
    // logged with "cpp ##### ".
    bool lastChangeWritten() const { return lastWriteOk; }

    // ---- files that could not be read ----
    // A level file that exists but cannot be read (not a property list, a
    // root of the wrong kind, a package whose id is not its file's number)
    // is never written over: the store keeps it byte for byte until it reads
    // well again (a reload, a folder switch). A damaged info file makes the
    // whole folder read-only; a damaged package file refuses every change
    // that would write it.
    bool isInfoDamaged() const { return !infoDamage.empty(); }
    bool isPackageDamaged(int32_t package) const { return damagedPackages.count(package) != 0; }
    // Why a change that writes the package's file (-1: only the info file)
    // cannot be made, naming the file that could not be read; "" when it
    // can. laterPackagesToo: the change rewrites every package after it too.
    std::string writeRefusal(int32_t package, bool laterPackagesToo = false) const;
    // The refusal of the last editor operation; "" when it was not refused.
    const std::string& lastChangeRefusal() const { return lastRefusal; }

    // The store as the progress rules see it.
    const LevelCatalog& catalog() const { return catalog_; }

private:
    PuzzleStoringManager() : catalog_(*this) {}

    class Catalog : public LevelCatalog {
    public:
        explicit Catalog(PuzzleStoringManager& s) : store(s) {}
        int32_t packageCount() const override { return store.getTotalPackages(); }
        int32_t levelCount(int32_t p) const override { return store.getTotalLevelsOfPackage(p); }
        bool isRewardGift(int32_t p, int32_t l) const override { return store.getIsRewardGift(p, l); }
        int32_t starsToUnlock(int32_t p) const override { return store.getNumberStarToUnlock(p); }
        int32_t loadedLevelCount(int32_t p) const override;

    private:
        PuzzleStoringManager& store;
    };

    SPackage* heldOrLoaded(int32_t package);
    // Where a file of the given name is written: the file that was read when
    // it exists, else beside the info file, else below the asset root.
    std::string writePathFor(const std::string& name) const;
    bool writeMap(const eng::ValueMap& map, const std::string& name);
    bool writeVector(const eng::ValueVector& vec, const std::string& name);
    // Starts an editor operation; false (the refusal noted and logged) when
    // it would write over a file that could not be read.
    bool beginChange(int32_t package, bool laterPackagesToo = false);
    // Marks a package file that exists but could not be read.
    void noteDamagedPackage(int32_t package, const std::string& why);
    // The full path of a level file, for messages.
    std::string pathForMessages(const std::string& name) const;

    static PuzzleStoringManager* s_instance;

    eng::ValueVector info;
    std::map<int32_t, std::unique_ptr<SPackage>> packages;
    std::vector<int32_t> starsToUnlock;
    std::string basePath;
    bool lastWriteOk = true;
    std::string lastRefusal;
    // Why the info file could not be read ("" when it was, or is absent),
    // and the packages whose files could not be read, with the reason.
    std::string infoDamage;
    std::map<int32_t, std::string> damagedPackages;
    Catalog catalog_;
};
