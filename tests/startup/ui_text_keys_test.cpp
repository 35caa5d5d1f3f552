// Every UI text key the game's code looks up has an English text: the keys are
// read from the sources (lookups and relabelling calls with a literal key) and
// checked against the shipped "en.json".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <rapidjson/document.h>

#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using test_support::readFile;

std::set<std::string> keysUsedInCode() {
    const fs::path classes = fs::path(TARVOLIN_TEST_SOURCE_DIR) / ".." / "Classes";
    // LanguageManager lookups and the localized label and button helpers.
    const std::regex lookup(R"(LanguageManager::getInstance\(\)\s*->\s*getStringForKey\(\s*"([^"]+)\")");
    const std::regex relabel(R"(changeLanguage(?:Button|Lb)\([^;"]*?,\s*"([^"]+)\")");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(classes)) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = readFile(entry.path());
        for (const std::regex* re : {&lookup, &relabel})
            for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

}  // namespace

TEST(UiTextKeysTest, EveryKeyTheCodeLooksUpHasAnEnglishText) {
    const fs::path en = fs::path(TARVOLIN_TEST_SOURCE_DIR) / ".." / "assets" / "languages" / "en.json";
    ASSERT_TRUE(fs::exists(en)) << en;
    rapidjson::Document doc;
    std::string text = readFile(en);
    doc.Parse(text.c_str(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsObject());
    for (const std::string& key : keysUsedInCode()) {
        auto m = doc.FindMember(key.c_str());
        ASSERT_NE(m, doc.MemberEnd()) << "en.json has no text for \"" << key << "\"";
        ASSERT_TRUE(m->value.IsObject() && m->value.HasMember("text") && m->value["text"].IsString()) << key;
        EXPECT_GT(m->value["text"].GetStringLength(), 0u) << key;
    }
}

TEST(UiTextKeysTest, TheScanFindsKeysInTheWaysTheCodeWritesThem) {
    // Guards the scan itself: a pattern that stopped matching would make the
    // test above pass vacuously.
    const std::regex lookup(R"(LanguageManager::getInstance\(\)\s*->\s*getStringForKey\(\s*"([^"]+)\")");
    const std::regex relabel(R"(changeLanguage(?:Button|Lb)\([^;"]*?,\s*"([^"]+)\")");
    std::smatch m;
    std::string a = R"(auto t = LanguageManager::getInstance()->getStringForKey("popup_pause_title");)";
    ASSERT_TRUE(std::regex_search(a, m, lookup));
    EXPECT_EQ(m[1], "popup_pause_title");
    std::string b = R"(Util::changeLanguageButton(btnReplay, "popup_gameover_btnreplay");)";
    ASSERT_TRUE(std::regex_search(b, m, relabel));
    EXPECT_EQ(m[1], "popup_gameover_btnreplay");
    std::string c = R"(Util::changeLanguageLb(lbTitle, "popup_rate_title", 0);)";
    ASSERT_TRUE(std::regex_search(c, m, relabel));
    EXPECT_EQ(m[1], "popup_rate_title");
}

