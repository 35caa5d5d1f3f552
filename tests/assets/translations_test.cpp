// Every language of the language list is complete and drawable: a UI text for
// every key of the English file with the same format placeholders, the puzzle
// texts of every English package at its position, and a glyph in the
// language's font for every letter of its texts.
#include <gtest/gtest.h>

#include <SDL_ttf.h>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "services/MultiLanguageManager.h"
#include "support/json_files.h"

namespace fs = std::filesystem;

namespace {

using test_support::json;
using test_support::readWithCereal;

// Compares the files of each listed language with the English ones, then looks up the characters
// of its texts in the font it names. The two comparison tests read the language files of the
// source tree, while the glyph test reads the built asset tree, where the fonts are, and skips
// without it. languageList starts those three tests; placeholders reduces a text to what must
// match, and textsOf and decodeUtf8 turn a language into code points for the font lookup. The last
// test runs the two text helpers on fixed strings and needs no files.
const fs::path kRoot = TARVOLIN_TEST_ASSET_DIR;
const fs::path kLanguages = fs::path(TARVOLIN_TEST_SOURCE_DIR) / ".." / "assets" / "languages";

// A failed read is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller still gets meta, holding whatever was read.
DataMetaLanguage languageList(const fs::path& dir) {
    DataMetaLanguage meta;
    std::string err;
    EXPECT_TRUE(readWithCereal(dir / "lgmeta.json", meta, err)) << err;
    return meta;
}

// Returns a copy of the first entry with code "en". Without one the test is marked failed but goes
// on with an empty entry, so callers must check what they load through it.
DataMetaLanguageContain english(const DataMetaLanguage& meta) {
    for (const auto& l : meta.Languages)
        if (l.LanguageCode == "en") return l;
    ADD_FAILURE() << "the language list has no English entry";
    return {};
}

// The printf conversions of a text in order ("%s", "%d", "%%" ...).
std::vector<std::string> placeholders(const std::string& text) {
    // Percent sign, flags, width, precision, then one letter or a second percent sign. A space
    // counts as a flag, so "50% off" yields "% o"; a literal percent sign has to be written "%%".
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z%])");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it)
        out.push_back(it->str());
    return out;
}

// Strict UTF-8 decoding; false on any malformed, overlong or surrogate sequence.
bool decodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 110 is 6 after shifting by 5, 1110 is 14,
        // 11110 is 30. A continuation byte such as 0x80 fits none and gets 0.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Keeps s[i + k] below inside the string when a sequence is cut off at the end.
        if (len == 0 || i + len > s.size()) return false;
        // Strips the length bits: for 0xD0 the mask is 0x1F and leaves 0x10, and the next byte
        // 0x9F makes it 0x41F.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Least code point that needs each length. 0xC0 0xAF decodes to 0x2F, below 0x80, so it is
        // overlong.
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += len;
    }
    return true;
}

// (where, text) of every text a language shows: its UI texts, its puzzle
// texts and its own name in the language chooser.
std::vector<std::pair<std::string, std::string>> textsOf(const fs::path& dir,
                                                         const DataMetaLanguageContain& l) {
    std::vector<std::pair<std::string, std::string>> texts{{"DisplayText", l.DisplayText}};
    const rapidjson::Document ui = json(dir / l.LanguageFile);
    EXPECT_TRUE(ui.IsObject()) << l.LanguageFile;
    // Members of a non-object must not be walked, and the EXPECT above does not stop. Entries
    // without a string "text" are passed over here.
    if (ui.IsObject())
        for (auto m = ui.MemberBegin(); m != ui.MemberEnd(); ++m)
            if (m->value.IsObject() && m->value.HasMember("text") && m->value["text"].IsString())
                texts.emplace_back(m->name.GetString(), m->value["text"].GetString());
    DataLanguagePuzzle puzzle;
    std::string err;
    EXPECT_TRUE(readWithCereal(dir / l.PuzzleLanguageFile, puzzle, err))
        << l.PuzzleLanguageFile << ": " << err;
    texts.emplace_back("PuzzleTitle", puzzle.PuzzleTitle);
    for (const auto& p : puzzle.Packages) {
        texts.emplace_back("PackageTitle " + std::to_string(p.PackageId), p.PackageTitle);
        texts.emplace_back("PackageDescription " + std::to_string(p.PackageId), p.PackageDescription);
    }
    return texts;
}

}  // namespace

TEST(Translations, EveryLanguageHasATextForEveryEnglishKeyWithTheSamePlaceholders) {
    const DataMetaLanguage meta = languageList(kLanguages);
    const rapidjson::Document en = json(kLanguages / english(meta).LanguageFile);
    ASSERT_TRUE(en.IsObject());
    // Counts the compared languages, so a list with English alone cannot pass by checking nothing.
    int others = 0;
    for (const auto& l : meta.Languages) {
        if (l.LanguageCode == "en") continue;
        ++others;
        SCOPED_TRACE(l.LanguageCode + " " + l.LanguageFile);
        EXPECT_FALSE(l.DisplayText.empty());
        const rapidjson::Document doc = json(kLanguages / l.LanguageFile);
        // ASSERT ends the whole test here, so languages later in the list go unchecked until this
        // one parses.
        ASSERT_TRUE(doc.IsObject()) << "does not parse as one JSON object";
        for (auto m = en.MemberBegin(); m != en.MemberEnd(); ++m) {
            const char* key = m->name.GetString();
            // FindMember reports a missing key through MemberEnd, where operator[] would assert;
            // the loop then goes on, so one run can name several missing keys.
            auto t = doc.FindMember(key);
            if (t == doc.MemberEnd()) {
                ADD_FAILURE() << "no text for \"" << key << "\"";
                continue;
            }
            ASSERT_TRUE(t->value.IsObject() && t->value.HasMember("text") && t->value["text"].IsString())
                << key;
            const std::string text = t->value["text"].GetString();
            EXPECT_FALSE(text.empty()) << key;
            // Compared as ordered lists: "%s %d" against "%d %s" fails, because printf takes its
            // arguments in order.
            EXPECT_EQ(placeholders(text), placeholders(m->value["text"].GetString())) << key << ": " << text;
        }
        // A key the English file does not have is a leftover no screen shows.
        for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
            EXPECT_TRUE(en.HasMember(m->name.GetString())) << "not an English key: " << m->name.GetString();
    }
    EXPECT_GT(others, 0) << "the language list holds English only";
}

TEST(Translations, EveryLanguageHasThePuzzleTextsOfEveryEnglishPackageAtItsPosition) {
    const DataMetaLanguage meta = languageList(kLanguages);
    DataLanguagePuzzle en;
    std::string err;
    ASSERT_TRUE(readWithCereal(kLanguages / english(meta).PuzzleLanguageFile, en, err)) << err;
    // With no English packages the loop below would compare nothing and pass.
    ASSERT_FALSE(en.Packages.empty());
    for (const auto& l : meta.Languages) {
        if (l.LanguageCode == "en") continue;
        SCOPED_TRACE(l.LanguageCode + " " + l.PuzzleLanguageFile);
        DataLanguagePuzzle p;
        ASSERT_TRUE(readWithCereal(kLanguages / l.PuzzleLanguageFile, p, err)) << err;
        EXPECT_FALSE(p.PuzzleTitle.empty());
        // Screens take a package's texts by position, so the lists line up.
        ASSERT_EQ(p.Packages.size(), en.Packages.size());
        for (size_t i = 0; i < en.Packages.size(); ++i) {
            EXPECT_EQ(p.Packages[i].PackageId, en.Packages[i].PackageId) << i;
            EXPECT_FALSE(p.Packages[i].PackageTitle.empty()) << i;
            // A description may be empty exactly where the English one is.
            EXPECT_EQ(p.Packages[i].PackageDescription.empty(), en.Packages[i].PackageDescription.empty())
                << i;
        }
    }
}

TEST(Translations, EveryLetterOfALanguageHasAGlyphInTheFontThatDrawsIt) {
    if (!fs::is_directory(kRoot / "fonts")) GTEST_SKIP() << "no built asset tree at " << kRoot;
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const fs::path dir = kRoot / "languages";
    // The temporary list lives through the loop because its Languages member is named directly.
    for (const auto& l : languageList(dir).Languages) {
        SCOPED_TRACE(l.LanguageCode + " in " + l.DisplayFont);
        const fs::path fontFile = kRoot / l.DisplayFont;
        TTF_Font* font = TTF_OpenFont(fontFile.c_str(), 32);
        ASSERT_NE(font, nullptr) << fontFile << ": " << TTF_GetError();
        int letters = 0;
        for (const auto& [where, text] : textsOf(dir, l)) {
            std::vector<uint32_t> cps;
            if (!decodeUtf8(text, cps)) {
                ADD_FAILURE() << where << " is not UTF-8";
                continue;
            }
            for (uint32_t cp : cps) {
                // A line break is layout and needs no glyph.
                if (cp == '\n') continue;
                ++letters;
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                    << where << ": no glyph for " << hex << " in \"" << text << "\"";
            }
        }
        // Catches a language whose files load but hold almost no text; spaces count as letters
        // too.
        EXPECT_GT(letters, 100);
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST(Translations, TheChecksSeeMalformedTextsAndPlaceholders) {
    // Guards the helpers: a decoder that accepted bad bytes or a placeholder
    // scan that missed a conversion would let the tests above pass vacuously.
    std::vector<uint32_t> cps;
    EXPECT_TRUE(decodeUtf8("Пауза!", cps));
    EXPECT_EQ(cps.size(), 6u);
    EXPECT_EQ(cps[0], 0x41Fu);
    // One case per rule: a cut-off sequence, an overlong form, a surrogate, a stray continuation
    // byte and a value above 0x10FFFF.
    for (const char* bad : {"\xD0", "\xC0\xAF", "\xED\xA0\x80", "a\x80", "\xF5\x80\x80\x80"}) {
        std::vector<uint32_t> ignored;
        EXPECT_FALSE(decodeUtf8(bad, ignored)) << bad;
    }
    EXPECT_EQ(placeholders("%s приглашает вас: %d%% и %.2f"),
              (std::vector<std::string>{"%s", "%d", "%%", "%.2f"}));
    EXPECT_TRUE(placeholders("Без подстановок").empty());
}
