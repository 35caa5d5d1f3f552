// Replays the committed fuzz seed corpora through the fuzz target bodies, so
// every seed (and every crash input once added to a corpus) stays covered by
// the ordinary suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/base/log.h"
#include "fuzz/fuzz_desktop_targets.h"
#include "fuzz/fuzz_targets.h"

namespace fs = std::filesystem;

namespace {

// Lists the regular files directly inside one corpus folder. The path climbs out of the test
// source directory into its sibling fuzz folder. Subfolders are skipped, and the order is whatever
// the file system returns, so nothing may depend on it.
std::vector<fs::path> corpus(const char* target) {
    std::vector<fs::path> files;
    fs::path dir = fs::path(TARVOLIN_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / target;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Stream buffer iterators hand over raw bytes without skipping whitespace, and they do not
    // convert to uint8_t, so the braces select the range constructor, not a two-element list.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class Body>
void replay(const char* target, Body body) {
    auto files = corpus(target);
    // An empty folder would make the loop below pass without testing anything. A failed ASSERT
    // returns from this helper at once, so it stands before the log sink is swapped.
    ASSERT_FALSE(files.empty());
    eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {});
    for (const auto& f : files) {
        auto bytes = bytesOf(f);
        EXPECT_TRUE(body(bytes.data(), bytes.size())) << f.filename();
    }
    // EXPECT_TRUE does not leave the loop, so a failing seed neither hides the later ones nor
    // skips this call.
    eng::setLogSink(nullptr);
}

}  // namespace

TEST(FuzzCorpus, RecordJsonSeedsKeepTheirInvariants) {
    replay("record_json", fuzzing::recordJson);
}

TEST(FuzzCorpus, LevelPlistSeedsKeepTheirInvariants) {
    replay("level_plist", fuzzing::levelPlist);
}

TEST(FuzzCorpus, MatrixStringSeedsKeepTheirInvariants) {
    replay("matrix_string", fuzzing::matrixString);
}

TEST(FuzzCorpus, SettingsValueSeedsKeepTheirInvariants) {
    replay("settings_value", fuzzing::settingsValue);
}

// The other parsers of outside input, one corpus each.
namespace {
struct Target {
    const char* corpus;
    bool (*body)(const uint8_t*, std::size_t);
};
// GoogleTest finds this overload through the namespace of Target and shows the corpus name for the
// parameter instead of its raw bytes.
void PrintTo(const Target& target, std::ostream* os) {
    *os << target.corpus;
}
class FuzzCorpusSeeds : public ::testing::TestWithParam<Target> {};
}  // namespace

TEST_P(FuzzCorpusSeeds, KeepTheirInvariants) {
    replay(GetParam().corpus, GetParam().body);
}

// The last argument turns the corpus name into the test name suffix, as in
// Parsers/FuzzCorpusSeeds.KeepTheirInvariants/ui_texts. Names must therefore be unique and limited
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Parsers, FuzzCorpusSeeds,
    ::testing::Values(Target{"settings_store", fuzzing::settingsStore}, Target{"ui_texts", fuzzing::uiTexts},
                      Target{"language_texts", fuzzing::languageTexts},
                      Target{"animation_xml", fuzzing::animationXml},
                      Target{"sprite_sheet", fuzzing::spriteSheet},
                      Target{"bitmap_font", fuzzing::bitmapFont}, Target{"script_file", fuzzing::scriptFile},
                      Target{"host_files", fuzzing::hostFiles}, Target{"room_wire", fuzzing::roomWire}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.corpus); });
