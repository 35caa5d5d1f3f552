// A process killed while it saves the player record: on the next start the
// record is the old or the new one, whole, never a torn mix. The test runs
// this very executable again as the saving process (the child test below)
// and kills it at random moments, or lets it kill itself at the worst moment
// of a file replacement (the new file complete, not yet renamed into place).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "services/services_fixture.h"

namespace {

// Every saved record is built from one counter, so a record that mixes two
// saves, or lost a part, shows at once.
dataUserInfo recordOf(int32_t n) {
    std::vector<int32_t> stars;
    for (int32_t i = 0; i < n % 9; ++i) stars.push_back(n);
    return makeRecord(n, n, n, n, n, stars);
}

int32_t counterOf(const dataUserInfo& r) {
    return r.gold;
}

void pointAt(const std::string& folder) {
    auto* files = eng::FileUtils::getInstance();
    files->resetForTests();
    files->setAssetRoot(folder);
    files->setWritablePath(folder);
    eng::UserDefault::resetForTests();
    UserDefaultEnc::resetForTests();
    PuzzleStoringManager::resetForTests();
}

}  // namespace

// The saving process: continues from the stored record and saves a new one
// as fast as it can until it is killed.
TEST(RecordCrashChild, SavesUntilKilled) {
    const char* folder = std::getenv("TARVOLIN_CRASH_DIR");
    if (!folder) GTEST_SKIP() << "runs only as the child of the crash test";
    pointAt(folder);
    eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {});
    if (const char* killAt = std::getenv("TARVOLIN_CRASH_AT_WRITE")) {
        int target = std::atoi(killAt);
        eng::FileUtils::setWriteHookForTests([target](const std::string&, const std::string&) {
            static int writes = 0;
            if (++writes == target) ::raise(SIGKILL);
        });
    }
    auto* gdm = GameDataManager::getInstance();
    gdm->openDataLocal();
    for (int32_t n = counterOf(gdm->userData) + 1;; ++n) {
        gdm->userData = recordOf(n);
        gdm->saveDataLocal();
        UserDefaultEnc::getInstance()->storingKey("userdata");
    }
}

class RecordCrash : public ServicesFixture {};

TEST_F(RecordCrash, AProcessKilledWhileSavingLeavesTheOldOrTheNewRecord) {
    std::string folder = (dir / "crash").string();
    std::filesystem::create_directories(folder);
    std::mt19937 rng(20261227);
    int32_t last = 0;
    for (int round = 0; round < 16; ++round) {
        bool worstMoment = round % 2 == 1;
        int writeToDieAt = std::uniform_int_distribution<int>(1, 40)(rng);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::setenv("TARVOLIN_CRASH_DIR", folder.c_str(), 1);
            std::string at = std::to_string(writeToDieAt);
            if (worstMoment) ::setenv("TARVOLIN_CRASH_AT_WRITE", at.c_str(), 1);
            ::execl("/proc/self/exe", "test_services", "--gtest_filter=RecordCrashChild.SavesUntilKilled",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!worstMoment) {
            // Long enough for the child to start and save a few times.
            int ms = std::uniform_int_distribution<int>(150, 400)(rng);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        // The next start.
        pointAt(folder);
        clearLog();
        auto* gdm = GameDataManager::getInstance();
        gdm->openDataLocal();
        int32_t n = counterOf(gdm->userData);
        EXPECT_TRUE(logged("cpp GameDataManager deserializeDataIn ##### fail").empty()) << "round " << round;
        EXPECT_TRUE(gdm->getKeptDamagedRecordPath().empty()) << "round " << round;
        EXPECT_EQ(gdm->userData, recordOf(n)) << "round " << round;
        EXPECT_GE(n, last) << "round " << round;
        last = n;
    }
    // The children did save: the record moved on.
    EXPECT_GT(last, 0);
}
