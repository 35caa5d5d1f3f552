// Replays the peer message fuzz target's committed seeds (and every crash
// input once added there), so the ordinary suite keeps them covered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "fuzz/peer_message_target.h"
#include "support/read_file.h"

TEST(PeerMessageCorpus, EverySeedKeepsTheTargetsInvariants) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(TARVOLIN_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "peer_message";
    eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {});
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes = test_support::readFile(entry.path());
        EXPECT_TRUE(fuzzing::peerMessage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << entry.path().filename();
        ++seeds;
    }
    eng::setLogSink(nullptr);
    EXPECT_GT(seeds, 0);
}
