// A clean world for the record and selection tests: a writable folder and an
// asset root of their own (with level files of chosen sizes), fresh settings
// stores, a recording host and a captured log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/UserDefaultEnc.h"
#include "services/host/HostCalls.h"
#include "services/host/NativeUtils.h"
#include "services/host/RecordingHostBackend.h"

// Gives a test its own temporary folder, points the process-wide file, settings, puzzle and host
// singletons at it, and puts them back afterwards. SetUp also writes three small packages, which a
// test can replace through withPackages. Log lines arrive in logLines through a sink that SetUp
// installs, and logged and clearLog read and empty that list under the same mutex. Host calls go
// to the host member, whose answers a test sets beforehand, as signedIn does.
class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("tarvolin_services_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that ended before TearDown may have left a folder of
        // the same name.
        fs::remove_all(dir);
        fs::create_directories(dir / "assets" / "lvs");
        fs::create_directories(dir / "data");
        auto* files = eng::FileUtils::getInstance();
        files->resetForTests();
        files->setAssetRoot((dir / "assets").string());
        files->setWritablePath((dir / "data").string());
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        PuzzleStoringManager::resetForTests();
        HostCalls::setBackend(&host);
        // The sink captures this and may be called from other threads, hence the lock around
        // logLines.
        eng::setLogSink([this](eng::LogPriority, const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(text);
        });
        withPackages({10, 12, 8});
    }

    void TearDown() override {
        // The sink and the backend both point into this fixture, so they are detached before it is
        // destroyed.
        eng::setLogSink(nullptr);
        HostCalls::setBackend(nullptr);
        PuzzleStoringManager::resetForTests();
        UserDefaultEnc::resetForTests();
        eng::UserDefault::resetForTests();
        eng::FileUtils::getInstance()->resetForTests();
        std::filesystem::remove_all(dir);
    }

    // Level files with these level counts; gifts at the given (package, level).
    void withPackages(const std::vector<int>& counts, const std::set<std::pair<int, int>>& gifts = {}) {
        auto* files = eng::FileUtils::getInstance();
        eng::ValueVector info;
        for (std::size_t p = 0; p < counts.size(); ++p) {
            SPackage package;
            package.id = static_cast<int32_t>(p);
            for (int l = 0; l < counts[p]; ++l) {
                auto level = std::make_unique<SLevel>();
                level->id = l;
                level->isRewardGift = gifts.count({static_cast<int>(p), l}) != 0;
                // An empty board of 19 rows by 10 columns; these tests need level counts and
                // gifts, not playable levels.
                level->boardMatrix = TableMatrix(19, std::vector<int16_t>(10, 0));
                package.levels[l] = std::move(level);
            }
            files->writeValueMapToFile(
                PuzzleStoringManager::packageToValueMap(package),
                (dir / "assets/lvs" / ("tarvolin.puzzle.pac" + std::to_string(p) + ".plist")).string());
            // The info file lists the level counts in package order. A second call with fewer
            // packages leaves the higher package files on disk, and only this shorter list says
            // they are gone.
            info.emplace_back(counts[p]);
        }
        files->writeValueVectorToFile(info, (dir / "assets/lvs/tarvolin.puzzle.info.plist").string());
        // Done after writing, so that packages read earlier are not served in place of the new
        // files.
        PuzzleStoringManager::resetForTests();
    }

    // The player record as a new process would start with it.
    GameDataManager* freshRecord() {
        auto* gdm = GameDataManager::getInstance();
        // Only userData is replaced; the manager object and the settings stores stay as they are.
        gdm->userData = gdm->initNewDataUser();
        return gdm;
    }

    void signedIn(bool yes) {
        HostResult r;
        r.b = yes;
        host.setAnswer(NativeUtils::kClassName, "isSignedIn", r);
    }

    // Matches only lines that begin with the prefix, in the order they were logged. Copies are
    // returned, so the caller can use them without holding the lock.
    std::vector<std::string> logged(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::vector<std::string> out;
        for (const auto& l : logLines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    void clearLog() {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.clear();
    }

    std::filesystem::path dir;
    RecordingHostBackend host;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

// The numbers are all of the same type, so a swapped pair would compile; the order is that of the
// fields assigned below.
inline dataUserInfo makeRecord(int32_t hint, int32_t gold, int32_t hs, int32_t win, int32_t lose,
                               std::vector<int32_t> stars) {
    dataUserInfo r;
    r.freeHint = hint;
    r.gold = gold;
    r.hsClassic = hs;
    r.winCount = win;
    r.loseCount = lose;
    for (int32_t s : stars) r.chapters.push_back({s});
    return r;
}
