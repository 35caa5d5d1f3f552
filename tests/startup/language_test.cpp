// The language list, the current language, the puzzle texts and the UI texts:
// file layouts, lookups, fallbacks, and what a damaged file leaves in force.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/UserDefaultEnc.h"

namespace fs = std::filesystem;

namespace {

// Runs the language services against JSON files written into a temporary folder per test, then
// compares their lookups and the captured log lines with expected values. MultiLanguageManager
// reads lgmeta.json into metaData and combines it with the code stored under key_langcode to
// choose a puzzle text file, while LanguageManager loads the UI texts of that same current
// language. The managers are singletons, so SetUp has to redirect FileUtils and reset their data
// before a test loads anything. A test that switches language writes the files, loads the list,
// stores the code, reloads and then looks up.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tarvolin_lang_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder name can repeat between runs, so files left by a run that ended before
        // TearDown are removed first; a stale lgmeta.json would spoil the missing-file test.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "languages");
        auto* fu = eng::FileUtils::getInstance();
        fu->setAssetRoot(dir_.string());
        // With this search path the services find a file by its bare name, such as "en.json", in
        // the folder that write() fills.
        fu->setSearchPaths({"languages"});
        fu->setWritablePath((dir_ / "data").string());
        eng::setLogSink([this](eng::LogPriority, const std::string&, const std::string& text) { logs_.push_back(text); });
        // Each test starts with a fresh language service and current language.
        auto* mlm = MultiLanguageManager::getInstance();
        // These objects outlive the fixture. Without the reset, a list or puzzle texts loaded by
        // one test would hide the fallbacks that another test expects.
        mlm->metaData = DataMetaLanguage();
        mlm->puzzleData = DataLanguagePuzzle();
        mlm->languagesMap.clear();
        UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "");
    }
    void TearDown() override {
        // The sink captures this, so it has to be removed before the fixture object is destroyed;
        // a later log line would otherwise reach a dead logs_.
        eng::setLogSink(nullptr);
        fs::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before a manager reads it. Writing an existing name replaces its content, and binary
        // mode keeps the bytes and line ends as given.
        std::ofstream(dir_ / "languages" / name, std::ios::binary) << text;
    }
    // Counts lines by their beginning, because the failure lines go on with a file path that
    // differs from run to run. rfind with position 0 tests the start of the line without searching
    // the rest.
    int countLogs(const std::string& prefix) const {
        int n = 0;
        for (auto& l : logs_)
            if (l.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // The first line with this beginning ("" when none).
    std::string logLine(const std::string& prefix) const {
        for (auto& l : logs_)
            if (l.rfind(prefix, 0) == 0) return l;
        return std::string();
    }
    std::string fileOf(const std::string& name) const { return (dir_ / "languages" / name).string(); }

    fs::path dir_;
    std::vector<std::string> logs_;
};

// Only the first entry carries cereal_class_version, and the later ones are read under it. The
// third repeats "de" with different values, so a lookup that let the last entry win would show up
// as "second.json".
const char* kTwoLanguages = R"({
    "metaData": {
        "cereal_class_version": 1,
        "Languages": [
            {"cereal_class_version": 1, "LanguageCode": "en", "LanguageFile": "en.json",
             "PuzzleLanguageFile": "pzen.json", "DisplayText": "ENGLISH", "DisplayFont": "fonts/headline.ttf"},
            {"DisplayFont": "", "DisplayText": "DEUTSCH", "PuzzleLanguageFile": "pzde.json",
             "LanguageFile": "de.json", "LanguageCode": "de", "extra": 5},
            {"LanguageCode": "de", "LanguageFile": "second.json", "PuzzleLanguageFile": "x.json",
             "DisplayText": "X", "DisplayFont": "x.ttf"}
        ],
        "Messages": {"ShowMesages": ["message_goodluck", "message_cry"], "ReplayMessageCode": "message_again",
                     "HurtMessageCode": "message_hurt", "CryMessageCode": "message_cry",
                     "LaughMessageCode": "message_laugh", "HappyMessageCode": "message_happy"}
    }
})";

}  // namespace

TEST_F(LanguageTest, LookupsAnswerFromTheFirstEntryOfACodeAndFallBackOtherwise) {
    write("lgmeta.json", kTwoLanguages);
    auto* mlm = MultiLanguageManager::getInstance();
    mlm->loadLanguageMetaData();
    ASSERT_EQ(mlm->getMetaDataLanguage().Languages.size(), 3u);
    EXPECT_EQ(mlm->getCurrentLanguageCode(), "en");
    EXPECT_EQ(mlm->getCurrentLanguageFontFile(), "fonts/headline.ttf");
    // Members in another order and extra members read the same; the first
    // entry of a code answers; an empty font stays empty.
    EXPECT_EQ(mlm->getLanguageFileWithCode("de"), "de.json");
    EXPECT_EQ(mlm->getLanguageFontFileWithCode("de"), "");
    // An unknown code gets the English file names, but its font is "arial.ttf" and not the
    // "fonts/headline.ttf" of the English entry. The fallback is therefore a set of fixed answers,
    // not a redirect to the first entry.
    EXPECT_EQ(mlm->getLanguageFileWithCode("xx"), "en.json");
    EXPECT_EQ(mlm->getPuzzleLanguageFileWithCode("xx"), "pzen.json");
    EXPECT_EQ(mlm->getLanguageFontFileWithCode("xx"), "arial.ttf");
    // The stored code is consulted at lookup time, so changing it takes effect without loading the
    // list again.
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "de");
    EXPECT_EQ(mlm->getCurrentLanguagePuzzleFile(), "pzde.json");
    // The ID is a zero-based position in the list. With three entries, -1 and 3 lie just outside
    // the valid range 0 to 2 and give a blank entry; 1 is the first "de" entry.
    EXPECT_EQ(mlm->getMetaDataContainWithID(-1).LanguageCode, "");
    EXPECT_EQ(mlm->getMetaDataContainWithID(3).LanguageCode, "");
    EXPECT_EQ(mlm->getMetaDataContainWithID(1).DisplayText, "DEUTSCH");
    EXPECT_EQ(mlm->getShowMessages(), (std::vector<std::string>{"message_goodluck", "message_cry"}));
    EXPECT_EQ(mlm->getHappyMessage(), "message_happy");
    EXPECT_EQ(countLogs("cpp PvpManager loadLanguageMetaData"), 0);
}

// An absent list is a normal state and stays silent, unlike a damaged one, which logs one fail
// line. Callers still get usable file and font names.
TEST_F(LanguageTest, AMissingListFileLeavesEveryFallbackInForceWithoutALog) {
    auto* mlm = MultiLanguageManager::getInstance();
    mlm->loadLanguageMetaData();
    EXPECT_TRUE(mlm->getMetaDataLanguage().Languages.empty());
    EXPECT_EQ(mlm->getCurrentLanguageFile(), "en.json");
    EXPECT_EQ(mlm->getCurrentLanguageFontFile(), "arial.ttf");
    EXPECT_TRUE(logs_.empty());
}

// The version is required in the first element, so reading fails there. The list has already been
// sized to 2 by then, which leaves two blank entries, and Messages comes after the failure and is
// not reached.
TEST_F(LanguageTest, AFirstElementWithoutItsClassVersionLeavesEmptyEntriesAndNoMessages) {
    write("lgmeta.json", R"({"metaData": {"cereal_class_version": 1, "Languages": [
        {"LanguageCode": "en", "LanguageFile": "en.json", "PuzzleLanguageFile": "pzen.json",
         "DisplayText": "ENGLISH", "DisplayFont": ""},
        {"LanguageCode": "de", "LanguageFile": "de.json", "PuzzleLanguageFile": "pzde.json",
         "DisplayText": "DEUTSCH", "DisplayFont": ""}],
        "Messages": {"ShowMesages": ["a"], "ReplayMessageCode": "r", "HurtMessageCode": "h",
                     "CryMessageCode": "c", "LaughMessageCode": "l", "HappyMessageCode": "y"}}})");
    auto* mlm = MultiLanguageManager::getInstance();
    mlm->loadLanguageMetaData();
    auto meta = mlm->getMetaDataLanguage();
    ASSERT_EQ(meta.Languages.size(), 2u);
    EXPECT_EQ(meta.Languages[0].LanguageCode, "");
    EXPECT_TRUE(meta.Messages.ShowMesages.empty());
    EXPECT_EQ(countLogs("cpp PvpManager loadLanguageMetaData ##### fail "), 1);
}

// Reading goes member by member into the live data with no rollback. Entry 0 is complete, entry 1
// has stored "de" when the number 7 turns up where LanguageFile needs a string, and that field and
// Messages stay empty.
TEST_F(LanguageTest, AWrongTypeStopsReadingAndKeepsWhatCameBefore) {
    write("lgmeta.json", R"({"metaData": {"cereal_class_version": 1, "Languages": [
        {"cereal_class_version": 1, "LanguageCode": "en", "LanguageFile": "en.json",
         "PuzzleLanguageFile": "pzen.json", "DisplayText": "ENGLISH", "DisplayFont": ""},
        {"LanguageCode": "de", "LanguageFile": 7, "PuzzleLanguageFile": "pzde.json",
         "DisplayText": "DEUTSCH", "DisplayFont": ""}],
        "Messages": {"ShowMesages": ["a"], "ReplayMessageCode": "r", "HurtMessageCode": "h",
                     "CryMessageCode": "c", "LaughMessageCode": "l", "HappyMessageCode": "y"}}})");
    auto* mlm = MultiLanguageManager::getInstance();
    mlm->loadLanguageMetaData();
    auto meta = mlm->getMetaDataLanguage();
    ASSERT_EQ(meta.Languages.size(), 2u);
    EXPECT_EQ(meta.Languages[0].DisplayText, "ENGLISH");
    EXPECT_EQ(meta.Languages[1].LanguageCode, "de");
    EXPECT_EQ(meta.Languages[1].LanguageFile, "");
    EXPECT_TRUE(meta.Messages.ShowMesages.empty());
    EXPECT_EQ(countLogs("cpp PvpManager loadLanguageMetaData ##### fail "), 1);
    // The fail line has to name the full path of the file, followed by a colon and a space, so
    // that the log tells which file is damaged.
    EXPECT_NE(logLine("cpp PvpManager loadLanguageMetaData ##### fail ").find(fileOf("lgmeta.json") + ": "),
              std::string::npos);
}

// A newer record version counts as something to skip, not as damage, hence no fail line.
TEST_F(LanguageTest, AVersionAboveOneSkipsTheRecordWithoutALog) {
    write("lgmeta.json", R"({"metaData": {"cereal_class_version": 2, "Languages": []}})");
    auto* mlm = MultiLanguageManager::getInstance();
    mlm->loadLanguageMetaData();
    EXPECT_TRUE(mlm->getMetaDataLanguage().Languages.empty());
    EXPECT_TRUE(logs_.empty());
}

TEST_F(LanguageTest, PuzzleTextsAreReadInPlaceAndAFailurePartWayKeepsTheRest) {
    write("pzen.json", R"({"puzzle": {"cereal_class_version": 1, "PuzzleTitle": "Level Packs", "Packages": [
        {"cereal_class_version": 1, "PackageId": 0, "PackageTitle": "A", "PackageDescription": "a"},
        {"PackageTitle": "B", "PackageId": 1, "PackageDescription": "b"},
        {"PackageId": 2, "PackageTitle": "C", "PackageDescription": "c"}]}})");
    auto* mlm = MultiLanguageManager::getInstance();
    // No list has been loaded yet, so the current language falls back to English and its puzzle
    // file to "pzen.json".
    mlm->reloadPuzzleLanguage();
    auto p = mlm->getPuzzleDatalanguage();
    EXPECT_EQ(p.PuzzleTitle, "Level Packs");
    ASSERT_EQ(p.Packages.size(), 3u);
    EXPECT_EQ(p.Packages[1].PackageTitle, "B");

    // A second language with a damaged second package and a longer list.
    write("pzde.json", R"({"puzzle": {"cereal_class_version": 1, "PuzzleTitle": "Pakete", "Packages": [
        {"cereal_class_version": 1, "PackageId": 0, "PackageTitle": "D0", "PackageDescription": "d0"},
        {"PackageId": "1", "PackageTitle": "D1", "PackageDescription": "d1"},
        {"PackageId": 2, "PackageTitle": "D2", "PackageDescription": "d2"},
        {"PackageId": 3, "PackageTitle": "D3", "PackageDescription": "d3"}]}})");
    // The list is needed from here on: without an entry for "de" the code would resolve to the
    // fallback file and pzde.json would not be opened.
    write("lgmeta.json", R"({"metaData": {"cereal_class_version": 1, "Languages": [
        {"cereal_class_version": 1, "LanguageCode": "de", "LanguageFile": "de.json",
         "PuzzleLanguageFile": "pzde.json", "DisplayText": "DEUTSCH", "DisplayFont": ""}],
        "Messages": {"ShowMesages": [], "ReplayMessageCode": "", "HurtMessageCode": "",
                     "CryMessageCode": "", "LaughMessageCode": "", "HappyMessageCode": ""}}})");
    mlm->loadLanguageMetaData();
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "de");
    mlm->reloadPuzzleLanguage();
    // p is a copy made before the reload, so it has to be fetched again to show the new texts.
    p = mlm->getPuzzleDatalanguage();
    EXPECT_EQ(p.PuzzleTitle, "Pakete");
    // The list grows from 3 to 4 before its elements are read. Package 0 is overwritten, then the
    // string "1" in place of a numeric PackageId stops reading before D1 is stored, giving D0, B,
    // C and a blank fourth title.
    ASSERT_EQ(p.Packages.size(), 4u);
    EXPECT_EQ(p.Packages[0].PackageTitle, "D0");
    EXPECT_EQ(p.Packages[1].PackageTitle, "B");  // from the damaged package on, the old texts stay
    EXPECT_EQ(p.Packages[2].PackageTitle, "C");
    EXPECT_EQ(p.Packages[3].PackageTitle, "");   // added by the longer list
    EXPECT_EQ(countLogs("cpp PvpManager deserializeDataIn ##### fail "), 1);
    EXPECT_NE(logLine("cpp PvpManager deserializeDataIn ##### fail ").find(fileOf("pzde.json") + ": "),
              std::string::npos);
}

TEST_F(LanguageTest, APuzzleTextFileIsReadOnceWhileCached) {
    write("pzen.json", R"({"puzzle": {"cereal_class_version": 1, "PuzzleTitle": "One", "Packages": []}})");
    auto* mlm = MultiLanguageManager::getInstance();
    mlm->reloadPuzzleLanguage();
    // The file on disk changes but the next reload still answers "One", because the text already
    // read is reused until clearLanguagesMap drops it.
    write("pzen.json", R"({"puzzle": {"cereal_class_version": 1, "PuzzleTitle": "Two", "Packages": []}})");
    mlm->reloadPuzzleLanguage();
    EXPECT_EQ(mlm->getPuzzleDatalanguage().PuzzleTitle, "One");
    mlm->clearLanguagesMap();
    mlm->reloadPuzzleLanguage();
    EXPECT_EQ(mlm->getPuzzleDatalanguage().PuzzleTitle, "Two");
}

TEST_F(LanguageTest, UiTextsIgnoreTrailingBytesAndAnswerTheFirstOfADuplicatedKey) {
    write("en.json", "{\"popup_pause_title\": {\"text\": \"PAUSED\", \"x\": 1},\n"
                     " \"dup\": {\"text\": \"first\"}, \"dup\": {\"text\": \"second\"},\n"
                     " \"bad\": 5, \"badtext\": {\"text\": 5}}\n\ntrailing junk");
    auto* lm = LanguageManager::getInstance();
    // SetUp does not reset LanguageManager, so an en.json cached by an earlier test has to be
    // dropped before the reload.
    lm->clearLanguagesMap();
    lm->reloadWithCurrentLanguage();
    EXPECT_EQ(lm->getStringForKey("popup_pause_title"), "PAUSED");
    EXPECT_EQ(lm->getStringForKey("dup"), "first");
    // Keys are case-sensitive. A key that is absent, whose value is not an object, or whose "text"
    // is not a string gives an empty string instead of an error.
    EXPECT_EQ(lm->getStringForKey("POPUP_PAUSE_TITLE"), "");
    EXPECT_EQ(lm->getStringForKey("missing"), "");
    EXPECT_EQ(lm->getStringForKey("bad"), "");
    EXPECT_EQ(lm->getStringForKey("badtext"), "");
}

TEST_F(LanguageTest, AUiTextFileThatFailsToParseKeepsThePreviousTexts) {
    write("en.json", R"({"hello": {"text": "Hello"}})");
    auto* lm = LanguageManager::getInstance();
    lm->clearLanguagesMap();
    lm->reloadWithCurrentLanguage();
    // The English text must be in force first, since the loop below proves that it survives each
    // failed load.
    ASSERT_EQ(lm->getStringForKey("hello"), "Hello");
    write("lgmeta.json", R"({"metaData": {"cereal_class_version": 1, "Languages": [
        {"cereal_class_version": 1, "LanguageCode": "de", "LanguageFile": "de.json",
         "PuzzleLanguageFile": "pzde.json", "DisplayText": "DEUTSCH", "DisplayFont": ""}],
        "Messages": {"ShowMesages": [], "ReplayMessageCode": "", "HurtMessageCode": "",
                     "CryMessageCode": "", "LaughMessageCode": "", "HappyMessageCode": ""}}})");
    MultiLanguageManager::getInstance()->loadLanguageMetaData();
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "de");
    // The three cases are an object cut off before its closing braces, text that is not JSON, and
    // an empty file.
    for (const char* broken : {"{\"hello\": {\"text\": \"Hallo\"", "no brace at all", ""}) {
        write("de.json", broken);
        // Clearing the map forces the rewritten de.json to be read in each round. "Hello" still
        // answers afterwards, so the texts in force are kept apart from this cache.
        lm->clearLanguagesMap();
        // Emptied per round so that the expected count of 1 belongs to this broken file alone.
        logs_.clear();
        lm->reloadWithCurrentLanguage();
        EXPECT_EQ(lm->getStringForKey("hello"), "Hello") << broken;
        EXPECT_EQ(countLogs("Language file parsing error!"), 1) << broken;
        EXPECT_NE(logLine("Language file parsing error!").find(fileOf("de.json") + ": "), std::string::npos)
            << logLine("Language file parsing error!");
    }
}
