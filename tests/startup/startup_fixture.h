// A fresh writable folder and the built asset tree for each test, with the
// services' caches emptied and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "services/UserDefaultEnc.h"

// Points the engine's singletons at the built assets and an empty writable folder, and records log
// text for tests derived from it. SetUp resets the director and the settings objects around the
// path changes, so a test starts without the previous one's scene or settings; TearDown detaches
// the log sink before anything else.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // GoogleTest still calls TearDown after a skip in SetUp, so it then runs with dir_ empty.
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/packer_plists/tarvolin_0.plist"))
            GTEST_SKIP() << "the asset tree was not built";
        dir_ = fs::temp_directory_path() /
               ("tarvolin_startup_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        eng::Director::getInstance()->reset();
        auto* fu = eng::FileUtils::getInstance();
        fu->setAssetRoot(TARVOLIN_TEST_ASSET_DIR);
        fu->setSearchPaths({});
        fu->setWritablePath(dir_.string());
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        eng::setLogSink([this](eng::LogPriority, const std::string&, const std::string& text) { logs_.push_back(text); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        eng::Director::getInstance()->reset();
        std::filesystem::remove_all(dir_);
    }
    std::string settingsText() const {
        std::ifstream in(dir_ / "settings.json");
        // A missing settings file gives an empty string, because reading from the unopened stream
        // yields no characters.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Index of the first captured line that starts with prefix, or -1.
    int logIndex(const std::string& prefix) const {
        for (size_t i = 0; i < logs_.size(); ++i)
            if (logs_[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }

    std::filesystem::path dir_;
    std::vector<std::string> logs_;
};
