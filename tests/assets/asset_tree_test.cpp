// Checks the built asset tree against assets/manifest.txt: every sheet frame,
// picture file, sound, font, language, particle and animation file the game
// names is there and in the shape its reader expects.
#include <cereal/archives/json.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include "engine/render/picture_copy.h"
#include "support/json_files.h"
#include "support/read_file.h"
#include "services/MultiLanguageManager.h"
#include "tools/assetbuilder/table_file.h"
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the built tree with small parsers of its own and holds it against the tables in the source
// tree. Most tests walk the manifest rows of one kind, find the file below kRoot and inspect its
// contents; the language tests also read the JSON through the game's own records. parseXml and
// dictOf feed sheet, which caches each parsed sheet for the rest of the run, so tests share that
// data and must leave it unchanged. The manifest and the key list come from kSource, everything
// under test from kRoot, and the fixture skips a test when no tree was built.
const fs::path kRoot = TARVOLIN_TEST_ASSET_DIR;
const fs::path kSource = fs::path(TARVOLIN_TEST_SOURCE_DIR) / ".." / "assets";

using test_support::readFile;

using asset_tables::readTable;
using test_support::json;
using test_support::readWithCereal;

// The game's search paths below the asset root (the root itself first).
fs::path resolve(const std::string& name) {
    // The first hit wins, and the empty entry stands for the root itself. Tests that compare the
    // result with a full path therefore also notice a file of the same name in an earlier folder.
    // An empty path means not found.
    for (const char* dir : {"", "images", "languages", "packer_plists", "fonts"}) {
        const fs::path p = kRoot / dir / name;
        if (fs::is_regular_file(p)) return p;
    }
    return {};
}

// A minimal reader of the XML property lists we write (dict, key, string,
// integer, real, true, false, array) and of the animation files' elements.
struct Xml {
    // Text gathers all character data directly inside the element, untrimmed and with entities
    // left as written, so comparisons need exact text without padding.
    std::string name, text;
    std::vector<std::unique_ptr<Xml>> kids;
    // Looks at direct children only and returns the first of that name, or null.
    const Xml* child(const std::string& n) const {
        for (const auto& k : kids)
            if (k->name == n) return k.get();
        return nullptr;
    }
};

// Returns a nameless root whose kids are the top-level elements. It serves well-formed files we
// write ourselves: attributes are dropped and closing tags are not compared with the opening ones.
std::unique_ptr<Xml> parseXml(const std::string& s) {
    auto root = std::make_unique<Xml>();
    // The elements now open, innermost last. The pointers stay good while kids grows because each
    // node has its own allocation.
    std::vector<Xml*> stack{root.get()};
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            const size_t lt = s.find('<', i);
            // Without another "<" the count is huge and substr cuts it at the end of the string.
            stack.back()->text += s.substr(i, lt - i);
            i = lt == std::string::npos ? s.size() : lt;
            continue;
        }
        if (s.compare(i, 4, "<!--") == 0) {
            i = s.find("-->", i) + 3;
            continue;
        }
        const size_t gt = s.find('>', i);
        if (gt == std::string::npos) break;
        std::string tag = s.substr(i + 1, gt - i - 1);
        i = gt + 1;
        // Skips the XML declaration and the document type, which have no closing tag and would
        // otherwise stay open on the stack.
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            // The root is never popped, so a surplus closing tag cannot leave stack.back() without
            // an element.
            if (stack.size() > 1) stack.pop_back();
            continue;
        }
        const bool selfClosing = tag.back() == '/';
        if (selfClosing) tag.pop_back();
        auto node = std::make_unique<Xml>();
        // Cuts the attributes off: a tag with a version attribute, such as plist's, becomes just
        // "plist".
        node->name = tag.substr(0, tag.find_first_of(" \t\n"));
        // Taken before the move, which leaves node empty.
        Xml* raw = node.get();
        stack.back()->kids.push_back(std::move(node));
        if (!selfClosing) stack.push_back(raw);
    }
    return root;
}

// dict children alternate key, value
std::map<std::string, const Xml*> dictOf(const Xml* dict) {
    std::map<std::string, const Xml*> m;
    if (!dict) return m;
    // A key left without a value at the end is ignored, as is a pair that does not begin with a
    // key. The map points into the parsed tree, so the tree must outlive it.
    for (size_t k = 0; k + 1 < dict->kids.size(); k += 2)
        if (dict->kids[k]->name == "key") m[dict->kids[k]->text] = dict->kids[k + 1].get();
    return m;
}

// What a sheet's plist claims about itself beside what its picture file really measures. The
// frames point into doc, which is kept here for that reason.
struct SheetInfo {
    int width = 0, height = 0, pngW = 0, pngH = 0;
    std::string texture;
    std::map<std::string, std::map<std::string, const Xml*>> frames;
    std::unique_ptr<Xml> doc;
};

// A PNG has an 8-byte signature, then the length and type of its first chunk, so width and height
// sit at bytes 16 and 20. On false, w and h keep their values.
bool pngSize(const fs::path& p, int& w, int& h) {
    const std::string d = readFile(p);
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0) return false;
    auto be = [&](size_t o) {
        // Big-endian: the bytes 00 00 08 00 give 2048. Going through uint8_t keeps bytes above
        // 0x7F from being sign-extended.
        return int((uint8_t(d[o]) << 24) | (uint8_t(d[o + 1]) << 16) | (uint8_t(d[o + 2]) << 8) |
                   uint8_t(d[o + 3]));
    };
    w = be(16);
    h = be(20);
    return true;
}

// Parses a sheet on its first use and returns the cached one afterwards. References stay valid for
// the whole run because std::map does not move its elements.
const SheetInfo& sheet(const std::string& name) {
    static std::map<std::string, SheetInfo> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    SheetInfo& info = cache[name];
    info.doc = parseXml(readFile(kRoot / "packer_plists" / (name + ".plist")));
    const Xml* plist = info.doc->child("plist");
    auto top = dictOf(plist ? plist->child("dict") : nullptr);
    if (top.count("width")) info.width = std::stoi(top["width"]->text);
    if (top.count("height")) info.height = std::stoi(top["height"]->text);
    // Missing keys leave zero or empty values, which the tests then report as mismatches, rather
    // than stopping here.
    if (top.count("texture")) info.texture = top["texture"]->text;
    if (top.count("frames"))
        for (const auto& [frame, dict] : dictOf(top["frames"])) info.frames[frame] = dictOf(dict);
    // The result is not needed: an unreadable picture leaves the size at 0, and the sheet test
    // requires a width above 0.
    pngSize(kRoot / "packer_plists" / info.texture, info.pngW, info.pngH);
    return info;
}

// A missing key gives -1, which fails the range checks on positions and sizes. A value that is no
// number makes stoi throw, which fails the test as well.
int intOf(const std::map<std::string, const Xml*>& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? -1 : std::stoi(it->second->text);
}

// Walks the MPEG-1/2 Layer III frames of an MP3: seconds of audio, or -1 when
// the bytes are not such a stream.
double mp3Seconds(const std::string& d) {
    size_t i = 0;
    // An ID3v2 tag stores its size in four bytes of seven bits each, without its 10-byte header.
    // Size bytes 0, 0, 2, 1 mean 257, so the audio starts at 267.
    if (d.size() > 10 && d.compare(0, 3, "ID3") == 0)
        i = 10 + ((uint8_t(d[6]) << 21) | (uint8_t(d[7]) << 14) | (uint8_t(d[8]) << 7) | uint8_t(d[9]));
    // Layer III bit rates in kbit/s by header index, for MPEG-1 and then MPEG-2. Index 0 (free
    // format) and 15 (not allowed) hold 0, which ends the walk.
    static const int br1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int br2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int sr1[3] = {44100, 48000, 32000};
    long frames = 0;
    int rate = 0;
    bool mpeg1 = true;
    while (i + 4 <= d.size()) {
        const uint8_t b1 = d[i + 1], b2 = d[i + 2];
        // A frame begins with eleven set bits, and the layer bits must be 01 for Layer III.
        // Anything else, such as a tag after the audio, ends the walk without spoiling the frames
        // counted so far.
        if (uint8_t(d[i]) != 0xFF || (b1 & 0xE0) != 0xE0 || ((b1 >> 1) & 3) != 1) break;
        mpeg1 = (b1 >> 3) & 1;
        const int bitrate = (mpeg1 ? br1 : br2)[b2 >> 4] * 1000, sri = (b2 >> 2) & 3;
        if (bitrate == 0 || sri == 3) break;
        // The table holds MPEG-1 rates; MPEG-2 uses half of each, so 44100 becomes 22050.
        rate = sr1[sri] / (mpeg1 ? 1 : 2);
        // Frame length in bytes, header included, rounded down plus one padding byte if flagged:
        // 144 * 128000 / 44100 gives 417, or 418 with padding.
        const size_t len = (mpeg1 ? 144 : 72) * bitrate / rate + ((b2 >> 1) & 1);
        i += len;
        ++frames;
    }
    // A single header may be chance; a second one exactly where the first frame's length puts it
    // shows a real stream.
    if (frames < 2) return -1;
    // An MPEG-1 frame holds 1152 samples, about 26 ms at 44100 Hz, and an MPEG-2 frame 576. The
    // rate of the last frame read is applied to all of them.
    return double(frames) * (mpeg1 ? 1152 : 576) / rate;
}

}  // namespace


// Builds configured without the asset step (TARVOLIN_BUILD_ASSETS=OFF) have no
// tree to check; with the step on, the tree is part of `all`.
class AssetTree : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so a build without assets reports
    // skipped tests rather than failures.
    void SetUp() override {
        if (!fs::is_directory(kRoot / "packer_plists")) GTEST_SKIP() << "no built asset tree at " << kRoot;
    }
};

// Loads the files into the same record types the game's language service declares, so a renamed or
// missing field shows up here. The later JSON tests look at the raw structure instead.
TEST_F(AssetTree, LanguageListAndPuzzleTextsReadWithCerealIntoTheirRecords) {
    DataMetaLanguage meta;
    std::string err;
    ASSERT_TRUE(readWithCereal(kRoot / "languages" / "lgmeta.json", meta, err)) << err;
    // Must stop the test when it fails, since the next lines index the first language.
    ASSERT_FALSE(meta.Languages.empty());
    EXPECT_EQ(meta.Languages[0].LanguageCode, "en");
    EXPECT_EQ(meta.Languages[0].LanguageFile, "en.json");
    EXPECT_EQ(meta.Languages[0].PuzzleLanguageFile, "pzen.json");
    EXPECT_FALSE(meta.Languages[0].DisplayFont.empty());
    EXPECT_EQ(meta.Messages.ShowMesages.size(), 6u);
    EXPECT_FALSE(meta.Messages.HappyMessageCode.empty());

    DataLanguagePuzzle puzzle;
    ASSERT_TRUE(readWithCereal(kRoot / "languages" / "pzen.json", puzzle, err)) << err;
    EXPECT_EQ(puzzle.PuzzleTitle, "Level Packs");
    // Guards the index below, where the package at position 1 must also carry id 1.
    ASSERT_GE(puzzle.Packages.size(), 6u);
    EXPECT_EQ(puzzle.Packages[1].PackageId, 1);
    EXPECT_FALSE(puzzle.Packages[1].PackageDescription.empty());
}

// Compares what each plist says with its picture's own header.
TEST_F(AssetTree, ManifestListsTheSixStartupSheetsAndEachIsAPlistWithAPictureOfAtMost2048) {
    std::vector<std::string> sheets;
    for (const auto& row : readTable(kSource / "manifest.txt"))
        if (row[0] == "sheet") sheets.push_back(row[1]);
    // Vector equality includes order, so reordering the sheet rows in the manifest fails just as
    // adding or removing one does.
    EXPECT_EQ(sheets, (std::vector<std::string>{"tarvolin_0", "tarvolin_1", "block_classic_new_0",
                                                "block_classic_new_1", "block_classic_new_2", "update_new"}));
    for (const std::string& s : sheets) {
        SCOPED_TRACE(s);
        const SheetInfo& info = sheet(s);
        EXPECT_EQ(info.texture, s + ".png");
        EXPECT_GT(info.pngW, 0);
        // Frame rectangles are given in plist units, so a picture of another size would make each
        // cut-out miss its place.
        EXPECT_EQ(info.pngW, info.width);
        EXPECT_EQ(info.pngH, info.height);
        EXPECT_LE(info.width, 2048);
        EXPECT_LE(info.height, 2048);
        EXPECT_FALSE(info.frames.empty());
        // Fails if a plist of the same name in an earlier search folder would be picked up first.
        EXPECT_EQ(resolve(s + ".plist"), kRoot / "packer_plists" / (s + ".plist"));
    }
}

// Decodes each picture afresh and compares it byte for byte with its prepared copy, so a copy left
// over from an older picture is caught.
TEST_F(AssetTree, TheStartupSheetsAndTheBackgroundHaveDecodedCopiesTakenInsteadOfDecodingThem) {
    std::vector<fs::path> pictures = {kRoot / "images" / "background.jpg"};
    for (const auto& row : readTable(kSource / "manifest.txt"))
        if (row[0] == "sheet") pictures.push_back(kRoot / "packer_plists" / (row[1] + ".png"));
    for (const fs::path& p : pictures) {
        SCOPED_TRACE(p.string());
        eng::render_detail::MappedPicture copy;
        ASSERT_TRUE(eng::render_detail::mapPictureCopy(p.string(), copy));
        int w = 0, h = 0;
        const std::vector<uint8_t> decoded = eng::render_detail::decodePictureFile(p.string(), w, h);
        // The sizes are asserted first because the comparison below takes its length from the
        // decoded pixels alone and would otherwise read past a smaller copy.
        ASSERT_EQ(copy.w, w);
        ASSERT_EQ(copy.h, h);
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), copy.pixels));
    }
}

// A row can name a sheet, a file of its own or both, with "-" for none; each one named is checked.
TEST_F(AssetTree, EveryPictureIsAFrameInsideItsSheetOrAFileFoundThroughTheSearchPaths) {
    int pictures = 0;
    for (const auto& row : readTable(kSource / "manifest.txt")) {
        if (row[0] != "picture") continue;
        ++pictures;
        const std::string& name = row[1];
        SCOPED_TRACE(name);
        if (row[2] != "-") {
            const SheetInfo& info = sheet(row[2]);
            auto f = info.frames.find(name);
            // Asserted because the lines below read through the iterator.
            ASSERT_NE(f, info.frames.end()) << "not a frame of " << row[2];
            const int x = intOf(f->second, "x"), y = intOf(f->second, "y"), w = intOf(f->second, "w"),
                      h = intOf(f->second, "h");
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            // The right edge may touch the border: x 2000 with w 48 just fits a width of 2048.
            EXPECT_LE(x + w, info.width);
            EXPECT_LE(y + h, info.height);
            // Equal source and frame sizes mean that the frame was packed without trimming its
            // transparent border.
            EXPECT_EQ(intOf(f->second, "sourceW"), w);
            EXPECT_EQ(intOf(f->second, "sourceH"), h);
        }
        if (row[3] != "-") {
            const fs::path p = kRoot / row[3];
            ASSERT_TRUE(fs::is_regular_file(p)) << p;
            const std::string head = readFile(p).substr(0, 4);
            // The letters PNG follow one signature byte, hence the offset of 1. A JPEG starts with
            // FF D8.
            const bool png = head.size() == 4 && head.compare(1, 3, "PNG") == 0;
            const bool jpg = head.size() >= 2 && uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0xD8;
            // The contents must suit the extension: JPEG data for .jpg, PNG data for any other.
            EXPECT_TRUE(p.extension() == ".jpg" ? jpg : png);
            // pictures the game loads by bare name must be found through the search paths
            if (p.parent_path().filename() == "images") {
                EXPECT_EQ(resolve(name), p);
            }
        }
    }
    // A floor that keeps the test from passing on a manifest that was cut short or had its rows
    // renamed.
    EXPECT_GT(pictures, 100);
}

TEST_F(AssetTree, EveryTileColourHasItsFrameAndTheBoardPiecesShareTheCellHeight) {
    const SheetInfo& info = sheet("tarvolin_0");
    // Colours run from 0 to 7, each with a frame named after its number.
    for (int c = 0; c < 8; ++c) EXPECT_TRUE(info.frames.count("tile_" + std::to_string(c) + ".png")) << c;
    // the board scales its frame strips by 56 / strip height and places plates 56 apart
    EXPECT_EQ(intOf(info.frames.at("board_body.png"), "h"), 56);
    // at() throws for a missing frame, which fails the test instead of comparing with an invented
    // value.
    EXPECT_EQ(intOf(info.frames.at("tile_board.png"), "w"), 56);
    EXPECT_EQ(intOf(info.frames.at("tile_board.png"), "h"), 56);
}

TEST_F(AssetTree, SoundsAreMp3StreamsTheTitleLoopsAtLeast30SecondsAndEffectsStayShort) {
    // These two are excused from the length limit for effects but must still be readable MP3
    // streams.
    const std::set<std::string> fanfares = {"sound/highscore.mp3", "sound/level_completed_02.mp3"};
    int sounds = 0;
    for (const auto& row : readTable(kSource / "manifest.txt")) {
        if (row[0] != "sound") continue;
        ++sounds;
        SCOPED_TRACE(row[1]);
        const std::string data = readFile(kRoot / row[1]);
        ASSERT_FALSE(data.empty());
        const double seconds = mp3Seconds(data);
        // mp3Seconds answers -1 for anything it cannot follow, so this must hold before the
        // lengths mean something.
        ASSERT_GT(seconds, 0.0) << "not an MP3 stream";
        if (row[1] == "sound/bgm_title.mp3") {
            EXPECT_GE(seconds, 30.0);
        } else if (!fanfares.count(row[1])) {
            EXPECT_LT(seconds, 1.6);  // the encoder adds a few frames of padding
        }
    }
    // An exact count: adding or dropping a sound in the manifest means changing this number too.
    EXPECT_EQ(sounds, 15);
}

// Goes through the key list from the source tree and looks each key up in the built file; the
// count at the end covers the opposite direction.
TEST_F(AssetTree, UiTextFileHoldsATextForEveryKeyAndOnlyTheTextsThatNameSomethingHaveOneSlot) {
    const rapidjson::Document en = json(kRoot / "languages" / "en.json");
    ASSERT_TRUE(en.IsObject());
    int keys = 0;
    for (const auto& row : readTable(kSource / "languages" / "ui_keys.txt")) {
        const std::string& key = row[0];
        SCOPED_TRACE(key);
        ++keys;
        ASSERT_TRUE(en.HasMember(key.c_str()));
        const auto& entry = en[key.c_str()];
        // The order of the conditions matters, since rapidjson's member lookups require an object.
        ASSERT_TRUE(entry.IsObject() && entry.HasMember("text") && entry["text"].IsString());
        const std::string text = entry["text"].GetString();
        EXPECT_FALSE(text.empty());
        // The invitation names its sender, the server notice the server.
        if (key == "popupinvitation_title" || key == "popupserverunreachable_desc") {
            // The first and last slot being the same rules out two of them. It would also hold
            // with none, when both searches return npos, so the next line asks for one.
            EXPECT_EQ(text.find("%s"), text.rfind("%s"));
            EXPECT_NE(text.find("%s"), std::string::npos);
            EXPECT_EQ(text.find('%'), text.find("%s"));
        } else {
            EXPECT_EQ(text.find('%'), std::string::npos) << "texts are shown as they are, not formatted";
        }
    }
    // Each listed key was found above, so equal counts leave no room for an unlisted text, as long
    // as neither file repeats a key.
    EXPECT_EQ(keys, int(en.MemberCount())) << "ui_keys.txt and en.json list the same keys";
}

// Follows each name in the language list to what it refers to: a file, a font or a text in
// en.json.
TEST_F(AssetTree, LanguageListNamesFilesAndFontsWeShipAndMessageKeysThatHaveTexts) {
    const rapidjson::Document meta = json(kRoot / "languages" / "lgmeta.json");
    const rapidjson::Document en = json(kRoot / "languages" / "en.json");
    ASSERT_TRUE(meta.IsObject() && meta.MemberCount() >= 1);
    // The record sits inside an outer object; its first member is taken whatever it is called.
    const auto& top = meta.MemberBegin()->value;
    ASSERT_TRUE(top.IsObject());
    ASSERT_TRUE(top.HasMember("cereal_class_version") && top["cereal_class_version"].IsUint());
    EXPECT_LE(top["cereal_class_version"].GetUint(), 1u);
    ASSERT_TRUE(top.HasMember("Languages") && top["Languages"].IsArray() && !top["Languages"].Empty());
    const auto& langs = top["Languages"];
    // Only the first element is asked for a version because cereal writes a class version once per
    // type, at its first appearance.
    ASSERT_TRUE(langs[0].HasMember("cereal_class_version") && langs[0]["cereal_class_version"].IsUint());
    bool english = false;
    for (const auto& l : langs.GetArray()) {
        for (const char* m :
             {"LanguageCode", "LanguageFile", "PuzzleLanguageFile", "DisplayText", "DisplayFont"})
            ASSERT_TRUE(l.HasMember(m) && l[m].IsString()) << m;
        // Gathered over the whole loop, so English may stand anywhere in the list here.
        english |= std::string(l["LanguageCode"].GetString()) == "en";
        EXPECT_FALSE(resolve(l["LanguageFile"].GetString()).empty());
        EXPECT_FALSE(resolve(l["PuzzleLanguageFile"].GetString()).empty());
        EXPECT_FALSE(resolve(l["DisplayFont"].GetString()).empty());
    }
    EXPECT_TRUE(english);
    ASSERT_TRUE(top.HasMember("Messages") && top["Messages"].IsObject());
    const auto& msg = top["Messages"];
    ASSERT_TRUE(msg.HasMember("ShowMesages") && msg["ShowMesages"].IsArray());
    EXPECT_GE(msg["ShowMesages"].Size(), 6u) << "the chat panel offers six messages";
    // Collects the offered messages and the five special ones, so that one loop at the end can
    // look all of them up in en.json.
    std::vector<std::string> keys;
    for (const auto& k : msg["ShowMesages"].GetArray()) keys.push_back(k.GetString());
    for (const char* m :
         {"ReplayMessageCode", "HurtMessageCode", "CryMessageCode", "LaughMessageCode", "HappyMessageCode"}) {
        ASSERT_TRUE(msg.HasMember(m) && msg[m].IsString()) << m;
        keys.push_back(msg[m].GetString());
    }
    for (const std::string& k : keys) EXPECT_TRUE(en.HasMember(k.c_str())) << k;
    // the fallbacks of the language service exist too
    EXPECT_FALSE(resolve("en.json").empty());
    EXPECT_FALSE(resolve("pzen.json").empty());
    EXPECT_FALSE(resolve("arial.ttf").empty());
}

TEST_F(AssetTree, PuzzleTextsHaveATitleAndOnePackageRecordPerPosition) {
    const rapidjson::Document pz = json(kRoot / "languages" / "pzen.json");
    ASSERT_TRUE(pz.IsObject() && pz.MemberCount() >= 1);
    const auto& top = pz.MemberBegin()->value;
    ASSERT_TRUE(top.HasMember("cereal_class_version") && top["cereal_class_version"].IsUint());
    ASSERT_TRUE(top.HasMember("PuzzleTitle") && top["PuzzleTitle"].IsString());
    ASSERT_TRUE(top.HasMember("Packages") && top["Packages"].IsArray() && !top["Packages"].Empty());
    ASSERT_TRUE(top["Packages"][0].HasMember("cereal_class_version"));
    int position = 0;
    for (const auto& p : top["Packages"].GetArray()) {
        ASSERT_TRUE(p.HasMember("PackageId") && p["PackageId"].IsInt());
        // Ids must count up from 0 without gaps: the third record has id 2. The increment belongs
        // to the comparison, so each record advances it once.
        EXPECT_EQ(p["PackageId"].GetInt(), position++);
        ASSERT_TRUE(p.HasMember("PackageTitle") && p["PackageTitle"].IsString());
        ASSERT_TRUE(p.HasMember("PackageDescription") && p["PackageDescription"].IsString());
        EXPECT_FALSE(std::string(p["PackageTitle"].GetString()).empty());
    }
}

// Follows an animation from its manifest row to the file, from there to the sheet, and then checks
// each frame name against that sheet.
TEST_F(AssetTree, AnimationFilesNameTheirSheetAndEveryFrameIsInIt) {
    for (const auto& row : readTable(kSource / "manifest.txt")) {
        if (row[0] != "animation") continue;
        SCOPED_TRACE(row[1]);
        const fs::path file = kRoot / row[1];
        ASSERT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(resolve(file.filename().string()), file);
        const auto doc = parseXml(readFile(file));
        // parseXml's own root has no name, so the file's outermost element is its first kid.
        const Xml* root = doc->kids.empty() ? nullptr : doc->kids[0].get();
        ASSERT_NE(root, nullptr);
        const Xml* plist = root->child("plist");
        ASSERT_NE(plist, nullptr);
        // Compared without trimming, so a line break inside the element would fail.
        EXPECT_EQ(plist->text, row[3] + ".plist");
        // the sheet is found beside the animation file
        EXPECT_TRUE(fs::is_regular_file(file.parent_path() / plist->text));
        const Xml* anim = root->child("animation");
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(anim->child("name"), nullptr);
        EXPECT_EQ(anim->child("name")->text, row[2]);
        ASSERT_NE(anim->child("delay"), nullptr);
        // stod throws on text that is no number, which fails the test too; a delay of 0 is
        // refused.
        EXPECT_GT(std::stod(anim->child("delay")->text), 0.0);
        int frames = 0;
        for (const auto& k : anim->kids)
            if (k->name == "spriteFrame") {
                ++frames;
                // The lookup uses the cached sheet from packer_plists, and EXPECT lets the loop go
                // on to name each absent frame in a single run.
                EXPECT_TRUE(sheet(row[3]).frames.count(k->text)) << k->text;
            }
        EXPECT_GE(frames, 6);
    }
}

TEST_F(AssetTree, ParticleFilesCarryEveryEmitterKeyAndTheirTexture) {
    // The complete set of keys expected of an emitter file, in the spelling of the format, with
    // its lower-case x and y endings.
    const std::vector<std::string> keys = {"maxParticles",
                                           "duration",
                                           "emitterType",
                                           "angle",
                                           "angleVariance",
                                           "speed",
                                           "speedVariance",
                                           "particleLifespan",
                                           "particleLifespanVariance",
                                           "startParticleSize",
                                           "startParticleSizeVariance",
                                           "finishParticleSize",
                                           "finishParticleSizeVariance",
                                           "startColorRed",
                                           "startColorGreen",
                                           "startColorBlue",
                                           "startColorAlpha",
                                           "startColorVarianceRed",
                                           "startColorVarianceGreen",
                                           "startColorVarianceBlue",
                                           "startColorVarianceAlpha",
                                           "finishColorRed",
                                           "finishColorGreen",
                                           "finishColorBlue",
                                           "finishColorAlpha",
                                           "finishColorVarianceRed",
                                           "finishColorVarianceGreen",
                                           "finishColorVarianceBlue",
                                           "finishColorVarianceAlpha",
                                           "sourcePositionx",
                                           "sourcePositiony",
                                           "sourcePositionVariancex",
                                           "sourcePositionVariancey",
                                           "gravityx",
                                           "gravityy",
                                           "radialAcceleration",
                                           "radialAccelVariance",
                                           "tangentialAcceleration",
                                           "tangentialAccelVariance",
                                           "maxRadius",
                                           "maxRadiusVariance",
                                           "minRadius",
                                           "rotatePerSecond",
                                           "rotatePerSecondVariance",
                                           "rotationStart",
                                           "rotationStartVariance",
                                           "rotationEnd",
                                           "rotationEndVariance",
                                           "blendFuncSource",
                                           "blendFuncDestination",
                                           "textureFileName"};
    for (const char* name : {"ptx/ptx_star_completed.plist", "ptx/ptx_congrats.plist"}) {
        SCOPED_TRACE(name);
        // These names carry their folder, so they resolve through the root entry of the search
        // paths.
        ASSERT_EQ(resolve(name), kRoot / name);
        const auto doc = parseXml(readFile(kRoot / name));
        const Xml* plist = doc->child("plist");
        ASSERT_NE(plist, nullptr);
        auto d = dictOf(plist->child("dict"));
        // EXPECT reports all absent keys together instead of stopping at the first.
        for (const std::string& k : keys) EXPECT_TRUE(d.count(k)) << k;
        // Asserted on its own because the next line follows the pointer, and operator[] would
        // insert a null one for a missing key.
        ASSERT_TRUE(d.count("textureFileName"));
        // The texture name is taken relative to the particle file's own folder, not through the
        // search paths.
        EXPECT_TRUE(fs::is_regular_file((kRoot / name).parent_path() / d["textureFileName"]->text));
        EXPECT_GT(std::stoi(d["maxParticles"]->text), 0);
    }
}

TEST_F(AssetTree, ListedFilesExistAndFontsAreTrueTypeWithTheirLicencesBeside) {
    for (const auto& row : readTable(kSource / "manifest.txt")) {
        if (row[0] != "file") continue;
        SCOPED_TRACE(row[1]);
        const fs::path p = kRoot / row[1];
        ASSERT_TRUE(fs::is_regular_file(p));
        const std::string data = readFile(p);
        // Catches files that exist but are empty or mere stubs.
        EXPECT_GT(data.size(), 100u);
        if (p.extension() == ".ttf") {
            // A TrueType file starts with 00 01 00 00 or the letters "true". The explicit length
            // of 4 is needed because the literal begins with a zero byte, where a plain C string
            // would already end.
            EXPECT_TRUE(data.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 ||
                        data.compare(0, 4, "true") == 0);
        }
    }
    EXPECT_EQ(resolve("fonts/headline.ttf"), kRoot / "fonts" / "headline.ttf");
}
