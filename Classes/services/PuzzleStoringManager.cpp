// The puzzle level store and the conversion between level files and records.
// Package files come from the asset tree or from a folder the editor points
// at; both are untrusted: anything malformed reads as empty or is refused,
// never crashes.
#include "services/PuzzleStoringManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

// Keeps puzzle packages in memory, keyed by index, beside a list of level counts that says how
// many packages exist. The counts are read first, then the package files are parsed into records;
// a file that exists but fails to read is marked, and the mark blocks later changes that would
// write it. Operations that add, remove or edit records ask beginChange before they touch the
// maps, and save afterwards. An index serves as map key, stored id and, for packages, file number,
// so shifting an entry means changing key and id together. Pointers handed out stay owned by the
// maps and die with their entry.
PuzzleStoringManager* PuzzleStoringManager::s_instance = nullptr;

namespace {

constexpr const char* kFolder = "lvs";

// The parser hands back a raw pointer that this function owns; the grid is copied out before the
// unique_ptr frees it.
TableMatrix decodeGrid(const std::string& text) {
    std::unique_ptr<TableMatrix> grid(TableMatrix::fromMatrixString(text));
    if (grid) return *grid;
    // The empty text is a grid of zeros here, not a missing grid.
    std::unique_ptr<TableMatrix> zeros(TableMatrix::createFilled());
    return *zeros;
}

// Returns a reference into the map, or to one static empty vector, so callers can loop over it
// without a copy. The map must outlive the loop.
const eng::ValueVector& vectorOrEmpty(const eng::ValueMap& map, const char* key) {
    static const eng::ValueVector empty;
    auto it = map.find(key);
    if (it == map.end() || it->second.getType() != eng::Value::Type::VECTOR) return empty;
    return it->second.asValueVector();
}

// Looks the key up without operator[], which would need a mutable map and would insert the missing
// key.
const eng::Value& member(const eng::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? eng::Value::Null : it->second;
}

// The slash stays on the result: "lvs/a.plist" gives "lvs/", so a file name can be appended
// directly. A bare name gives "", which the write methods take as no folder to create.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- creation ----

PuzzleStoringManager* PuzzleStoringManager::getInstance() {
    // The counts must be in place before the packages are loaded, because loadAllPackages loops up
    // to the length of the info list.
    if (!s_instance) {
        s_instance = new PuzzleStoringManager();
        s_instance->loadInfo();
        s_instance->loadAllPackages(false);
    }
    return s_instance;
}

// Every package and level pointer obtained from the old store is invalid after this.
void PuzzleStoringManager::resetForTests() {
    delete s_instance;
    s_instance = nullptr;
}

// ---- file names and conversions ----

std::string PuzzleStoringManager::getInfoFileName() const {
    return basePath + kFolder + "/tarvolin.puzzle.info.plist";
}

// The 64 bytes are enough for any index: 20 characters before the number, at most 11 for the
// number with its sign, 6 after it and the terminator make 38.
std::string PuzzleStoringManager::getPackageFileName(int32_t package) const {
    char name[64];
    std::snprintf(name, sizeof name, "/tarvolin.puzzle.pac%d.plist", package);
    return basePath + kFolder + name;
}

// Writes the keys that valueMapToPackage reads, so a key renamed here must be renamed there too.
// The map index of a level is not written; its id alone carries the position through the file,
// which is why every move of a level also sets its id.
eng::ValueMap PuzzleStoringManager::packageToValueMap(const SPackage& package) {
    eng::ValueMap map;
    map["id"] = eng::Value(package.id);
    map["name"] = eng::Value(package.name);
    map["description"] = eng::Value(package.description);
    eng::ValueVector levels;
    for (const auto& [index, level] : package.levels) {
        if (!level) continue;
        eng::ValueMap l;
        l["id"] = eng::Value(level->id);
        l["name"] = eng::Value(level->name);
        l["description"] = eng::Value(level->description);
        l["boardMatrix"] = eng::Value(TableMatrix::toMatrixString(&level->boardMatrix));
        l["isRewardGift"] = eng::Value(level->isRewardGift);
        eng::ValueVector blocks;
        for (const auto& block : level->blocks) {
            if (!block) continue;
            eng::ValueMap b;
            b["id"] = eng::Value(block->id);
            b["matrix"] = eng::Value(TableMatrix::toMatrixString(&block->matrix));
            b["hintAddtionCoordinateX"] = eng::Value(block->hintAddtionCoordinateX);
            b["hintAddtionCoordinateY"] = eng::Value(block->hintAddtionCoordinateY);
            blocks.emplace_back(std::move(b));
        }
        l["blocks"] = eng::Value(std::move(blocks));
        levels.emplace_back(std::move(l));
    }
    map["levels"] = eng::Value(std::move(levels));
    return map;
}

// Builds the records from parsed data without judging them; whether the package id fits the file
// is checked by loadPackage.
std::unique_ptr<SPackage> PuzzleStoringManager::valueMapToPackage(const eng::ValueMap& map) {
    auto package = std::make_unique<SPackage>();
    package->id = member(map, "id").asInt();
    package->name = member(map, "name").asString();
    package->description = member(map, "description").asString();
    // A missing "levels" or "blocks", or an element that is not a dictionary,
    // reads as nothing.
    for (const auto& item : vectorOrEmpty(map, "levels")) {
        if (item.getType() != eng::Value::Type::MAP) continue;
        const eng::ValueMap& l = item.asValueMap();
        auto level = std::make_unique<SLevel>();
        level->id = member(l, "id").asInt();
        level->name = member(l, "name").asString();
        level->description = member(l, "description").asString();
        level->boardMatrix = decodeGrid(member(l, "boardMatrix").asString());
        level->isRewardGift = member(l, "isRewardGift").asBool();
        for (const auto& bitem : vectorOrEmpty(l, "blocks")) {
            if (bitem.getType() != eng::Value::Type::MAP) continue;
            const eng::ValueMap& b = bitem.asValueMap();
            auto block = std::make_unique<SBlock>();
            block->id = member(b, "id").asInt();
            block->matrix = decodeGrid(member(b, "matrix").asString());
            block->hintAddtionCoordinateX = member(b, "hintAddtionCoordinateX").asFloat();
            block->hintAddtionCoordinateY = member(b, "hintAddtionCoordinateY").asFloat();
            level->blocks.push_back(std::move(block));
        }
        // The level goes in under its own id, not its place in the file's list. Ids 0, 2, 1
        // therefore end up ordered 0, 1, 2, and when two levels share an id the later one replaces
        // the earlier.
        int32_t id = level->id;
        package->levels[id] = std::move(level);
    }
    return package;
}

// ---- reading ----

void PuzzleStoringManager::loadInfo() {
    auto* files = eng::FileUtils::getInstance();
    std::string name = getInfoFileName();
    // With no file the counts already held stay as they are, which setEditorPath relies on when it
    // switches to a folder without an info file.
    if (!files->isFileExist(name)) return;
    std::string error;
    eng::ValueVector counts = files->getValueVectorFromFile(name, error);
    // A successful read stores an empty text here and so lifts the read-only state of the folder.
    infoDamage = error;
    if (!error.empty())
        eng::log("cpp ##### PuzzleStoringManager %s cannot be read (%s): the folder is read-only",
                 pathForMessages(name).c_str(), error.c_str());
    // A count that is not a non-negative number reads as no levels.
    for (auto& v : counts) {
        int n = v.asInt();
        v = eng::Value(n < 0 ? 0 : n);
    }
    info = std::move(counts);
}

// Rebuilds the counts from the held packages rather than patching the old list. Packages 0 and 2
// held with 5 and 3 levels, and package 1 damaged with an old count of 4, give 5, 4, 3.
bool PuzzleStoringManager::saveInfo() {
    // A package whose file could not be read keeps its place and its count.
    std::map<int32_t, int> byIndex;
    for (const auto& [index, package] : packages)
        byIndex[index] = package ? static_cast<int>(package->levels.size()) : 0;
    // The old count comes from info, so this loop has to run before info is replaced below.
    for (const auto& [index, why] : damagedPackages)
        if (!byIndex.count(index)) byIndex[index] = getTotalLevelsOfPackage(index);
    eng::ValueVector counts;
    for (const auto& [index, count] : byIndex) counts.emplace_back(count);
    info = counts;
    return writeVector(counts, getInfoFileName());
}

int32_t PuzzleStoringManager::getTotalPackages() const {
    return static_cast<int32_t>(info.size());
}

int32_t PuzzleStoringManager::getTotalLevelsOfPackage(int32_t package) const {
    if (package < 0 || package >= getTotalPackages()) return 0;
    return info[static_cast<std::size_t>(package)].asInt();
}

// Returns the held record, or reads the file when nothing is held or a reload is asked for. Null
// means an empty info list, an absent file, or a file that was refused; a held record whose id
// does not match its index is dropped and also gives null.
SPackage* PuzzleStoringManager::loadPackage(int32_t package, bool reload) {
    if (info.empty()) return nullptr;
    auto* files = eng::FileUtils::getInstance();
    std::string name = getPackageFileName(package);
    if (!files->isFileExist(name)) {
        // An absent file holds nothing to protect, so its damage mark goes. The held record is
        // left alone here, even on a reload.
        damagedPackages.erase(package);
        return nullptr;
    }
    auto held = packages.find(package);
    if (held != packages.end() && !reload) {
        if (held->second && held->second->id == package) return held->second.get();
        packages.erase(held);
        return nullptr;
    }
    // The old record is freed before the file is read, so a reload that fails leaves nothing held,
    // and pointers from before the reload are invalid either way.
    if (held != packages.end()) packages.erase(held);
    std::string error;
    eng::ValueMap map = files->getValueMapFromFile(name, error);
    if (!error.empty()) {
        noteDamagedPackage(package, error);
        return nullptr;
    }
    std::unique_ptr<SPackage> loaded = valueMapToPackage(map);
    // A file numbered 2 that carries id 5 is refused and marked, since the rest of the store takes
    // id and index to be the same number.
    if (loaded->id != package) {
        eng::log("cpp ##### PuzzleStoringManager loadPackage refused %s: id %d", name.c_str(), loaded->id);
        noteDamagedPackage(package, "its id is " + std::to_string(loaded->id));
        return nullptr;
    }
    // The file reads well again, so changes to this package are allowed from here on.
    damagedPackages.erase(package);
    SPackage* result = loaded.get();
    packages[package] = std::move(loaded);
    return result;
}

// The result is copied from the map after loading, so it also lists a package that is held
// although its file is absent.
std::map<int32_t, SPackage*> PuzzleStoringManager::loadAllPackages(bool reload) {
    int32_t count = getTotalPackages();
    for (int32_t i = 0; i < count; ++i) loadPackage(i, reload);
    std::map<int32_t, SPackage*> copy;
    for (const auto& [index, package] : packages) copy[index] = package.get();
    return copy;
}

// Looks in memory before asking for the file. loadPackage alone would return null for a package
// whose file was never written, for example after a failed save, although its record is held.
SPackage* PuzzleStoringManager::heldOrLoaded(int32_t package) {
    auto held = packages.find(package);
    if (held != packages.end() && held->second) return held->second.get();
    return loadPackage(package, false);
}

SLevel* PuzzleStoringManager::loadLevel(int32_t package, int32_t level) {
    SPackage* p = heldOrLoaded(package);
    if (!p) return nullptr;
    auto it = p->levels.find(level);
    return it == p->levels.end() ? nullptr : it->second.get();
}

bool PuzzleStoringManager::getIsRewardGift(int32_t package, int32_t level) {
    SPackage* p = loadPackage(package, false);
    if (!p) return false;
    auto it = p->levels.find(level);
    return it != p->levels.end() && it->second && it->second->isRewardGift;
}

// Entry i is the level count of package i - 1, and entry 0 is 0, so the first package needs no
// stars. While there are no packages the list stays empty and is tried again on the next call.
std::vector<int32_t> PuzzleStoringManager::loadListStarForUnlockPackages() {
    // Built once from the level counts of the first request.
    if (starsToUnlock.empty()) {
        int32_t n = getTotalPackages();
        for (int32_t i = 0; i < n; ++i) starsToUnlock.push_back(i == 0 ? 0 : getTotalLevelsOfPackage(i - 1));
    }
    return starsToUnlock;
}

// Adds the entries up to and including the package. Level counts 10, 12, 8 give the list 0, 10,
// 12, so package 2 needs 22 stars. An index past the end gets the sum of the whole list.
int32_t PuzzleStoringManager::getNumberStarToUnlock(int32_t package) {
    if (package < 0) return 0;
    std::vector<int32_t> list = loadListStarForUnlockPackages();
    // Summed in 64 bits and capped at the end, because large counts from a file could overflow a
    // 32-bit sum.
    int64_t sum = 0;
    for (int32_t i = 0; i <= package && i < static_cast<int32_t>(list.size()); ++i)
        sum += list[static_cast<std::size_t>(i)];
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// Counts the levels really held, where levelCount answers from the info file; -1 keeps a package
// that cannot be loaded apart from one with no levels.
int32_t PuzzleStoringManager::Catalog::loadedLevelCount(int32_t p) const {
    SPackage* package = store.loadPackage(p, false);
    return package ? static_cast<int32_t>(package->levels.size()) : -1;
}

// ---- files that could not be read ----

void PuzzleStoringManager::noteDamagedPackage(int32_t package, const std::string& why) {
    // Logged when the mark is first set; a repeated failure replaces the reason without another
    // log line.
    if (!damagedPackages.count(package))
        eng::log("cpp ##### PuzzleStoringManager %s cannot be read (%s): it is not written to",
                 pathForMessages(getPackageFileName(package)).c_str(), why.c_str());
    damagedPackages[package] = why;
}

std::string PuzzleStoringManager::pathForMessages(const std::string& name) const {
    std::string found = eng::FileUtils::getInstance()->fullPathForFilename(name);
    return found.empty() ? name : found;
}

// A damaged info file refuses everything, whichever package is asked about. Otherwise, with
// packages 1 and 4 damaged, a change to package 2 passes on its own, but is refused because of 4
// when the later packages are rewritten too.
std::string PuzzleStoringManager::writeRefusal(int32_t package, bool laterPackagesToo) const {
    if (!infoDamage.empty())
        return pathForMessages(getInfoFileName()) + " could not be read (" + infoDamage + ")";
    for (const auto& [index, why] : damagedPackages) {
        if (index == package || (laterPackagesToo && package >= 0 && index > package))
            return pathForMessages(getPackageFileName(index)) + " could not be read (" + why + ")";
    }
    return std::string();
}

// Sets lastWriteOk to true for an accepted change; the write methods afterwards can only lower it.
// One failed write among several therefore still shows in lastChangeWritten. It has to run before
// the maps are altered, so that a refusal leaves them as they were.
bool PuzzleStoringManager::beginChange(int32_t package, bool laterPackagesToo) {
    lastRefusal = writeRefusal(package, laterPackagesToo);
    lastWriteOk = lastRefusal.empty();
    if (!lastWriteOk) eng::log("cpp ##### PuzzleStoringManager change refused: %s", lastRefusal.c_str());
    return lastWriteOk;
}

// ---- writing ----

std::string PuzzleStoringManager::writePathFor(const std::string& name) const {
    auto* files = eng::FileUtils::getInstance();
    if (!name.empty() && name.front() == '/') return name;
    std::string existing = files->fullPathForFilename(name);
    if (!existing.empty()) return existing;
    std::string infoPath = files->fullPathForFilename(getInfoFileName());
    // A package file that does not exist yet joins the info file: with the info file found in
    // /data/lvs/, the new file goes to /data/lvs/ under its own name, so the two are not split
    // between folders.
    if (!infoPath.empty()) return folderOf(infoPath) + fileNameOf(name);
    const std::string& root = files->getAssetRoot();
    if (root.empty()) return name;
    return root.back() == '/' ? root + name : root + "/" + name;
}

bool PuzzleStoringManager::writeMap(const eng::ValueMap& map, const std::string& name) {
    auto* files = eng::FileUtils::getInstance();
    std::string path = writePathFor(name);
    std::string folder = folderOf(path);
    // The folder is created first, and a failure there skips the write.
    bool ok = (folder.empty() || files->createDirectory(folder)) && files->writeValueMapToFile(map, path);
    if (!ok) {
        eng::log("cpp ##### PuzzleStoringManager cannot write %s", path.c_str());
        lastWriteOk = false;
    }
    return ok;
}

bool PuzzleStoringManager::writeVector(const eng::ValueVector& vec, const std::string& name) {
    auto* files = eng::FileUtils::getInstance();
    std::string path = writePathFor(name);
    std::string folder = folderOf(path);
    bool ok = (folder.empty() || files->createDirectory(folder)) && files->writeValueVectorToFile(vec, path);
    if (!ok) {
        eng::log("cpp ##### PuzzleStoringManager cannot write %s", path.c_str());
        lastWriteOk = false;
    }
    return ok;
}

// A package that is not held counts as success, as there is nothing to write. The file name comes
// from the index and the id inside from the record, so both must agree or loadPackage will refuse
// the file later.
bool PuzzleStoringManager::savePackage(int32_t package) {
    auto it = packages.find(package);
    if (it == packages.end() || !it->second) return true;
    return writeMap(packageToValueMap(*it->second), getPackageFileName(package));
}

bool PuzzleStoringManager::saveAllPackages() {
    bool ok = true;
    for (const auto& [index, package] : packages) {
        // The save stands before "&& ok" so that it still runs after an earlier failure; the other
        // way round, one failed package would keep the rest from being written.
        if (package) ok = savePackage(package->id) && ok;
    }
    return ok;
}

// ---- the editor's operations ----

void PuzzleStoringManager::setEditorPath(const std::string& path) {
    basePath = path;
    if (!basePath.empty() && basePath.back() != '/') basePath += '/';
    // A folder with an info file of its own replaces everything held: a
    // package of the old folder must not be counted in, or written into,
    // the new one.
    bool ownInfo = eng::FileUtils::getInstance()->isFileExist(getInfoFileName());
    // What could not be read in the folder before says nothing about this one.
    infoDamage.clear();
    // Cleared by hand because loadInfo returns early when the folder has no info file, and
    // loadPackage lifts marks just for the packages it visits.
    damagedPackages.clear();
    loadInfo();
    if (ownInfo) packages.clear();
    // Reloading takes the package files that exist under the new path. Where a file is absent,
    // loadPackage returns before it drops the held record, so a folder without an info file keeps
    // those packages.
    loadAllPackages(true);
}

bool PuzzleStoringManager::prepareEditorFolder(const std::string& path) {
    auto* files = eng::FileUtils::getInstance();
    std::string base = path;
    if (!base.empty() && base.back() != '/') base += '/';
    // This local hides the member of the same name; the counts held by the store are not touched
    // here.
    std::string info = base + kFolder + "/tarvolin.puzzle.info.plist";
    if (files->isFileExist(info)) return true;
    std::string folder = base + kFolder;
    // The folder ends in "lvs" and so is never empty, which front() needs. With the asset root
    // /assets, the path "mine" becomes /assets/mine/lvs.
    if (folder.front() != '/') {
        const std::string& root = files->getAssetRoot();
        folder = root.empty() ? folder : (root.back() == '/' ? root : root + "/") + folder;
    }
    bool ok = files->createDirectory(folder) &&
              files->writeValueVectorToFile(eng::ValueVector(), folder + "/tarvolin.puzzle.info.plist");
    if (!ok) eng::log("cpp ##### PuzzleStoringManager cannot write %s", info.c_str());
    return ok;
}

SPackage* PuzzleStoringManager::addNewPackage() {
    // -1 asks about the info file, so a damaged package elsewhere does not stop a new one from
    // being added.
    if (!beginChange(-1)) return nullptr;
    auto package = std::make_unique<SPackage>();
    package->id = getTotalPackages();
    // Taken before the move, which leaves the local pointer empty. The new id is the old package
    // count: with three counts, the package becomes number 3.
    SPackage* result = package.get();
    packages[package->id] = std::move(package);
    savePackage(result->id);
    saveInfo();
    return result;
}

void PuzzleStoringManager::removePackage(int32_t package) {
    int32_t count = getTotalPackages();
    if (package < 0 || package >= count) return;
    // Every later package moves down and is written under its new index.
    if (!beginChange(package, true)) return;
    packages.erase(package);
    // Runs upwards so that each target slot has been vacated before it is filled. Removing 1 of 4
    // moves 2 to 1, then 3 to 2. beginChange has already refused if this or a later package is
    // damaged, so the marks that remain belong to lower indices and need no shift.
    for (int32_t j = package + 1; j < count; ++j) {
        auto it = packages.find(j);
        if (it == packages.end()) continue;
        std::unique_ptr<SPackage> moved = std::move(it->second);
        packages.erase(it);
        if (moved) moved->id = j - 1;
        packages[j - 1] = std::move(moved);
    }
    packages.erase(count - 1);
    // The count list is rebuilt from the shifted keys, so this has to follow the loop.
    saveInfo();
    saveAllPackages();
}

// Opens a gap at the position and puts the level in it. If the package is not found or the change
// is refused, the passed level is destroyed with the parameter. With savePackageFile false, the
// info file already counts the new level while the package file waits for a later save.
void PuzzleStoringManager::insertLevel(int32_t package, int32_t position, std::unique_ptr<SLevel> level,
                                       bool savePackageFile) {
    if (!level) return;
    SPackage* p = heldOrLoaded(package);
    if (!p) return;
    if (!beginChange(package)) return;
    int32_t count = static_cast<int32_t>(p->levels.size());
    position = std::clamp(position, 0, count);
    // Runs downwards so that no level is overwritten. With levels 0 to 2 and position 1, level 2
    // moves to 3, then 1 to 2, and slot 1 is free.
    for (int32_t c = count - 1; c >= position; --c) {
        auto it = p->levels.find(c);
        if (it == p->levels.end()) continue;
        std::unique_ptr<SLevel> moved = std::move(it->second);
        p->levels.erase(it);
        if (moved) moved->id = c + 1;
        p->levels[c + 1] = std::move(moved);
    }
    level->id = position;
    p->levels[position] = std::move(level);
    saveInfo();
    if (savePackageFile) savePackage(package);
}

void PuzzleStoringManager::removeLevel(int32_t package, int32_t level) {
    SPackage* p = heldOrLoaded(package);
    if (!p) return;
    auto it = p->levels.find(level);
    if (it == p->levels.end()) return;
    if (!beginChange(package)) return;
    p->levels.erase(it);
    // The last index is the level count of the package (its map size before the removal).
    int32_t last = static_cast<int32_t>(p->levels.size());
    // Closes the gap from below. Removing level 1 of 0 to 3 leaves a size of 3, so levels 2 and 3
    // move to 1 and 2.
    for (int32_t b = level + 1; b <= last; ++b) {
        auto next = p->levels.find(b);
        if (next == p->levels.end()) continue;
        std::unique_ptr<SLevel> moved = std::move(next->second);
        p->levels.erase(next);
        if (moved) moved->id = b - 1;
        p->levels[b - 1] = std::move(moved);
    }
    saveInfo();
    savePackage(package);
}

// Passes empty texts, so replacing a level through this form clears its name and description.
SLevel* PuzzleStoringManager::saveOrAddLevel(int32_t package, int32_t level, const TableMatrix& board,
                                             std::vector<std::unique_ptr<SBlock>> pieces) {
    return saveOrAddLevel(package, level, board, std::move(pieces), std::string(), std::string());
}

// Replaces the level at this index or adds one there, without shifting its neighbours. A pointer
// to the replaced level is invalid afterwards; the returned one takes its place.
SLevel* PuzzleStoringManager::saveOrAddLevel(int32_t package, int32_t level, const TableMatrix& board,
                                             std::vector<std::unique_ptr<SBlock>> pieces,
                                             const std::string& name, const std::string& description) {
    SPackage* p = heldOrLoaded(package);
    if (!p) return nullptr;
    if (!beginChange(package)) return nullptr;
    // The board and the texts may be those of the level being replaced: the
    // new record copies them before the old one goes.
    auto created = std::make_unique<SLevel>();
    created->id = level;
    created->name = name;
    created->description = description;
    created->boardMatrix = board;
    created->blocks = std::move(pieces);
    auto it = p->levels.find(level);
    if (it != p->levels.end()) {
        // The gift flag is not a parameter, so it is carried over from the replaced level; a new
        // level starts without it.
        created->isRewardGift = it->second && it->second->isRewardGift;
        p->levels.erase(it);
    }
    SLevel* result = created.get();
    p->levels[level] = std::move(created);
    saveInfo();
    savePackage(package);
    return result;
}

// Changes the flag in place, so pointers to the level stay valid. The info file holds counts alone
// and is not rewritten.
void PuzzleStoringManager::setIsRewardGiftLevel(int32_t package, int32_t level, bool flag) {
    SPackage* p = loadPackage(package, false);
    if (!p) return;
    auto it = p->levels.find(level);
    if (it == p->levels.end() || !it->second) return;
    if (!beginChange(package)) return;
    it->second->isRewardGift = flag;
    savePackage(package);
}
