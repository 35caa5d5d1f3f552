// Bodies of the fuzz targets, shared by the libFuzzer executables and by the
// ordinary test that replays the committed seed corpora. Each takes raw bytes,
// must never crash, and answers false when an invariant breaks.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <cereal/archives/json.hpp>

#include "Lib/AnimationLoader.h"
#include "board/TableMatrix.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/sax_parser.h"
#include "engine/platform/user_default.h"
#include "engine/render/bmfont.h"
#include "engine/render/png_file.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "services/DataUserInfoCodec.h"
#include "services/JsonGuard.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/UserDefaultEnc.h"

namespace fuzzing {

// The player record's JSON: whatever reads fully writes back to a text that
// reads to the same record.
inline bool recordJson(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    dataUserInfo record;
    record.chapters.resize(3);
    if (!DataUserInfoCodec::readJson(text, record)) return true;
    std::string again = DataUserInfoCodec::toJson(record);
    dataUserInfo back;
    return DataUserInfoCodec::readJson(again, back) && back == record &&
           DataUserInfoCodec::toJson(back) == again;
}

// A package file: read as a property list and converted to a package; the
// package written back and read again gives the same levels and grids.
inline bool levelPlist(const uint8_t* data, std::size_t size) {
    auto* files = eng::FileUtils::getInstance();
    const char* text = reinterpret_cast<const char*>(data);
    // The info file's array form goes through the same reader.
    files->getValueVectorFromData(text, size);
    std::unique_ptr<SPackage> first =
        PuzzleStoringManager::valueMapToPackage(files->getValueMapFromData(text, size));
    std::unique_ptr<SPackage> second =
        PuzzleStoringManager::valueMapToPackage(PuzzleStoringManager::packageToValueMap(*first));
    if (second->id != first->id || second->name != first->name ||
        second->levels.size() != first->levels.size())
        return false;
    for (const auto& [index, level] : first->levels) {
        auto it = second->levels.find(level->id);
        if (it == second->levels.end()) return false;
        const SLevel& b = *it->second;
        if (b.boardMatrix != level->boardMatrix || b.blocks.size() != level->blocks.size()) return false;
        if (b.boardMatrix.size() != 19) return false;
        for (std::size_t i = 0; i < b.blocks.size(); ++i)
            if (b.blocks[i]->matrix != level->blocks[i]->matrix) return false;
    }
    return true;
}

// A matrix string: the empty text is no grid, any other text a 19 x 10 grid
// of 4-bit cells whose text reads back to the same grid.
inline bool matrixString(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<TableMatrix> grid(TableMatrix::fromMatrixString(text));
    if (text.empty()) return grid == nullptr;
    if (!grid || grid->size() != 19) return false;
    for (const auto& row : *grid) {
        if (row.size() != 10) return false;
        for (int16_t v : row)
            if (v < 0 || v > 15) return false;
    }
    std::string again = TableMatrix::toMatrixString(grid.get());
    std::unique_ptr<TableMatrix> back(TableMatrix::fromMatrixString(again));
    return back && *back == *grid && TableMatrix::toMatrixString(back.get()) == again;
}

// A settings value as the device holds it: the lenient decoder takes any
// text, and what it gives encodes and decodes back to itself.
inline bool settingsValue(const uint8_t* data, std::size_t size) {
    std::string stored(reinterpret_cast<const char*>(data), size);
    std::string value = UserDefaultEnc::decrypteData(stored);
    if (UserDefaultEnc::decrypteData(UserDefaultEnc::encrypteData(value)) != value) return false;
    if (UserDefaultEnc::decrypteData(UserDefaultEnc::encrypteData(stored)) != stored) return false;
    // Values such as the saved board are matrix strings once decoded.
    std::unique_ptr<TableMatrix> grid(TableMatrix::fromMatrixString(value));
    return value.empty() == (grid == nullptr);
}

// The settings store file: whatever reads as a store writes back to a text
// that reads to the same values; a refused text yields no values.
inline bool settingsStore(const uint8_t* data, std::size_t size) {
    using Store = eng::UserDefault;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    Store::StoreText result = Store::parseStoreText(text, values);
    if (result == Store::StoreText::NOT_JSON || result == Store::StoreText::NOT_OBJECT) return values.empty();
    std::string again = Store::storeText(values);
    std::map<std::string, std::string> back;
    return Store::parseStoreText(again, back) == Store::StoreText::OK && back == values &&
           Store::storeText(back) == again;
}

// A UI text file: the cut text has no zero byte and ends at a brace; a
// parsed file answers every one of its keys.
inline bool uiTexts(const uint8_t* data, std::size_t size) {
    std::string text = LanguageManager::textOfFile(std::vector<uint8_t>(data, data + size));
    if (text.find('\0') != std::string::npos || (!text.empty() && text.back() != '}')) return false;
    rapidjson::Document doc;
    std::string reason;
    bool parsed = JsonGuard::parse(text, doc, &reason);
    if (parsed != reason.empty()) return false;
    const rapidjson::Value& object = doc;  // const iterators compare cleanly in C++20
    if (parsed && object.IsObject())
        for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m)
            LanguageManager::textIn(doc, std::string(m->name.GetString(), m->name.GetStringLength()));
    return true;
}

// A record as cereal writes it under its top-level name.
template <class Record>
std::string cerealText(const Record& record, const char* name) {
    std::ostringstream out;
    {
        cereal::JSONOutputArchive archive(out);
        archive(cereal::make_nvp(name, record));
    }
    return out.str();
}

// Reads text into a record; when it reads whole, the record written and
// read again is the same record.
template <class Record, class Read>
bool readsBackTheSame(const std::string& text, const char* name, Read read) {
    Record record;
    std::string error;
    if (!read(text, record, error)) return !error.empty();
    std::string again = cerealText(record, name);
    Record back;
    return read(again, back, error) && cerealText(back, name) == again;
}

// The language list and the puzzle texts: one input read as both.
inline bool languageTexts(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    return readsBackTheSame<DataMetaLanguage>(text, "metaData", MultiLanguageManager::readLanguageList) &&
           readsBackTheSame<DataLanguagePuzzle>(text, "puzzle", MultiLanguageManager::readPuzzleTexts);
}

// An animation file: whatever it holds, every delay read is a finite number.
inline bool animationXml(const uint8_t* data, std::size_t size) {
    AnimationXmlHandler handler;
    eng::SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&handler);
    parser.parse(reinterpret_cast<const char*>(data), size);
    handler.takeText();
    for (const Anime& a : handler.animates)
        if (!std::isfinite(a.delay)) return false;
    return true;
}

// A sprite sheet's frame data on a 64 x 32 picture: read and forgotten
// again, leaving no frame behind.
inline bool spriteSheet(const uint8_t* data, std::size_t size) {
    static eng::RefPtr<eng::Texture2D> texture = [] {
        std::vector<uint8_t> px(64 * 32 * 4, 0xFF);
        return eng::Texture2D::createWithBGRA(px.data(), px.size(), 64, 32);
    }();
    auto* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithData(std::string(reinterpret_cast<const char*>(data), size), texture.get(),
                                    "fuzz_sheet.plist");
    frames->removeSpriteFramesFromFile("fuzz_sheet.plist");
    return !frames->isSheetLoaded("fuzz_sheet.plist");
}

// A bitmap font with pages in a folder holding one 32 x 16 "page.png":
// every glyph kept lies on its page.
inline bool bitmapFont(const uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        char tmpl[] = "/tmp/tarvolin-fuzz-bmfont-XXXXXX";
        std::string dir = mkdtemp(tmpl) ? std::string(tmpl) + "/" : std::string("/tmp/");
        if (SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ABGR8888)) {
            SDL_FillRect(page, nullptr, 0xFFFFFFFF);
            eng::render_detail::savePNG(page, dir + "page.png");
            SDL_FreeSurface(page);
        }
        return dir;
    }();
    auto font = eng::BMFontConfiguration::parse(std::string(reinterpret_cast<const char*>(data), size),
                                                folder, "fuzz.fnt");
    if (!font) return true;
    if (!(font->getLineHeight() > 0) || !(font->getFontSize() > 0)) return false;
    for (uint32_t code = 0; code < 0x180; ++code) {
        const auto* g = font->glyph(code);
        if (!g) continue;
        eng::Texture2D* page = font->getPage(g->page);
        if (!page || g->rect.origin.x < 0 || g->rect.origin.y < 0 ||
            g->rect.getMaxX() > page->getPixelsWide() || g->rect.getMaxY() > page->getPixelsHigh())
            return false;
    }
    return true;
}

}  // namespace fuzzing
