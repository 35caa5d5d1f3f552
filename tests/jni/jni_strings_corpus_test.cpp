// Replays the committed seed corpus of the JNI text conversions' fuzz target
// (no JVM needed: the conversions are plain functions).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_jni_targets.h"

TEST(FuzzCorpus, JniStringSeedsKeepTheirInvariants) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(TARVOLIN_SOURCE_DIR) / "fuzz" / "corpus" / "jni_strings";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(fuzzing::jniStrings(bytes.data(), bytes.size())) << entry.path().filename();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}
