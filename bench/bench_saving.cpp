// Saving benchmarks: the game's background step (the player record into the
// settings cache, then the whole cache to the device) with the keys a played
// classic game leaves in the store, every key changed since the last save or
// only one; and the desktop program's write of what changed, after a classic
// move and when nothing did. The data folder is a scratch folder under $TMPDIR (default /tmp),
// so the figures include the real fsyncs of that disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "services/GameApplication.h"
#include "services/GameDataManager.h"
#include "services/UserDefaultEnc.h"

namespace {

// The keys a classic game in progress holds, as the background step finds
// them (the record is added by the step itself).
const char* const kKeys[] = {"key_tutorialstep",  "key_langcode",
                             "key_music",         "key_sound",
                             "key_current_score", "key_rated",
                             "key_alreadysignin", "key_alreadysync",
                             "key_firstsignin",   "key_finish_classic_game",
                             "key_board_game",    "key_board_block_0",
                             "key_board_block_1", "key_board_block_2"};

struct Folder {
    std::string path;
    bool made = false;  // false: mkdtemp failed and path is /tmp itself, never removed
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvolin-bench-saving-XXXXXX";
        made = mkdtemp(base.data()) != nullptr;
        path = made ? base : std::string("/tmp");
        eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {});
        eng::FileUtils::getInstance()->setWritablePath(path);
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
    }
    ~Folder() {
        eng::FileUtils::getInstance()->setWritablePath("");
        eng::UserDefault::resetForTests();
        if (!made) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The background step as the application runs it.
void backgroundStep() {
    GameDataManager::getInstance()->saveDataLocal();
    UserDefaultEnc::getInstance()->storingAllStringMap();
}

void BM_BackgroundStepAllKeysChanged(benchmark::State& state) {
    Folder folder;
    auto* store = UserDefaultEnc::getInstance();
    auto* record = GameDataManager::getInstance();
    long n = 0;
    for (auto _ : state) {
        ++n;
        std::string v = std::to_string(n);
        for (const char* key : kKeys) store->setStringForKey(key, std::string(key) + v);
        record->userData.gold = static_cast<int32_t>(n);
        backgroundStep();
    }
}
BENCHMARK(BM_BackgroundStepAllKeysChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackgroundStepOneKeyChanged(benchmark::State& state) {
    Folder folder;
    auto* store = UserDefaultEnc::getInstance();
    for (const char* key : kKeys) store->setStringForKey(key, key);
    backgroundStep();
    long n = 0;
    for (auto _ : state) {
        store->setStringForKey("key_current_score", std::to_string(++n));
        backgroundStep();
    }
}
BENCHMARK(BM_BackgroundStepOneKeyChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// The desktop program's write between background steps, about once a
// second, after a classic move: the board, the tray and the score changed
// in the cache, and the best score in the record only.
void BM_SaveChangesAfterAClassicMove(benchmark::State& state) {
    Folder folder;
    auto app = createGameApplication();
    auto* store = UserDefaultEnc::getInstance();
    auto* record = GameDataManager::getInstance();
    for (const char* key : kKeys) store->setStringForKey(key, key);
    app->applicationSaveChanges();
    long n = 0;
    for (auto _ : state) {
        std::string v = std::to_string(++n);
        for (const char* key : {"key_board_game", "key_board_block_0", "key_current_score"})
            store->setStringForKey(key, std::string(key) + v);
        record->userData.hsClassic = static_cast<int32_t>(n);
        app->applicationSaveChanges();
    }
}
BENCHMARK(BM_SaveChangesAfterAClassicMove)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same when nothing changed: the check alone, no write.
void BM_SaveChangesNothingChanged(benchmark::State& state) {
    Folder folder;
    auto app = createGameApplication();
    auto* store = UserDefaultEnc::getInstance();
    for (const char* key : kKeys) store->setStringForKey(key, key);
    app->applicationSaveChanges();
    for (auto _ : state) app->applicationSaveChanges();
}
BENCHMARK(BM_SaveChangesNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
