/*
 * Reads the language list and the puzzle texts from cereal JSON into two member records, and
 * answers which files and font go with a language code. The code comes from the stored user
 * setting, is looked up in the loaded list and gives the puzzle file that reloadPuzzleLanguage
 * resolves and parses. So loadLanguageMetaData must run first for the list to have a say; until
 * then lookups give the English file names. Raw puzzle text is kept per full path, so going back
 * to a language parses again without reading the file again.
 */
#include "services/MultiLanguageManager.h"

#include <sstream>

#include <cereal/archives/json.hpp>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "services/JsonGuard.h"
#include "services/UserDefaultEnc.h"

namespace {
// Reads the first top-level member of a cereal JSON text into record, in
// place. Returns false (with the reason) when the text cannot be parsed or a
// member is missing or of the wrong type; what was read stays in record.
// The failure lines name the file: "<full path>: <reason>" stands for %s.
template <class Record>
bool readFirstMember(const std::string& text, Record& record, std::string& error) {
    // A refused text never reaches cereal, so record is untouched in this case.
    if (!JsonGuard::isAcceptable(text, &error)) return false;
    try {
        std::istringstream in(text);
        cereal::JSONInputArchive archive(in);
        // No name is given, so cereal takes the first member whatever it is called; the top names
        // passed to writeSample are not checked on reading.
        archive(record);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

template <class Record>
void writeSample(const Record& record, const char* topName, const std::string& fileName) {
    std::ostringstream out;
    {
        // The archive writes the closing brace in its destructor, so it must go out of scope
        // before out.str() is taken.
        cereal::JSONOutputArchive archive(out, cereal::JSONOutputArchive::Options(
                                                   324, cereal::JSONOutputArchive::Options::IndentChar::space, 4));
        archive(cereal::make_nvp(topName, record));
    }
    auto* fu = eng::FileUtils::getInstance();
    fu->writeStringToFile(out.str(), fu->getWritablePath() + fileName);
}
}  // namespace

bool MultiLanguageManager::readLanguageList(const std::string& text, DataMetaLanguage& into, std::string& error) {
    return readFirstMember(text, into, error);
}

bool MultiLanguageManager::readPuzzleTexts(const std::string& text, DataLanguagePuzzle& into, std::string& error) {
    return readFirstMember(text, into, error);
}

// ---- language list ----

void MultiLanguageManager::loadLanguageMetaData() {
    auto* fu = eng::FileUtils::getInstance();
    std::string path = fu->fullPathForFilename("lgmeta.json");
    if (path.empty()) return;
    std::string text = fu->getStringFromFile(path);
    std::string error;
    if (!readLanguageList(text, metaData, error))
        eng::log("cpp PvpManager loadLanguageMetaData ##### fail %s", (path + ": " + error).c_str());
}

// The first entry with the code wins. The pointer leads into metaData.Languages and is void after
// the next load, so callers copy the field at once.
const DataMetaLanguageContain* MultiLanguageManager::findLanguage(const std::string& code) const {
    for (const auto& l : metaData.Languages)
        if (l.LanguageCode == code) return &l;
    return nullptr;
}

// The index is the place in the list: with 8 entries, 7 gives the last one, while 8 or -1 gives a
// blank record.
DataMetaLanguageContain MultiLanguageManager::getMetaDataContainWithID(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= metaData.Languages.size()) return {};
    return metaData.Languages[static_cast<size_t>(index)];
}

std::string MultiLanguageManager::getCurrentLanguageCode() const {
    std::string code = UserDefaultEnc::getInstance()->getStringForKey("key_langcode", "");
    // A stored code is returned without checking it against the list; the file lookups handle an
    // unlisted one.
    if (!code.empty()) return code;
    return getLanguageCodeWith(0);
}

std::string MultiLanguageManager::getLanguageCodeWith(int) const { return "en"; }

std::string MultiLanguageManager::getLanguageFileWithCode(const std::string& code) const {
    const auto* l = findLanguage(code);
    // The fallback serves an unlisted code only: a listed language with an empty field returns
    // that empty string.
    return l ? l->LanguageFile : "en.json";
}

std::string MultiLanguageManager::getPuzzleLanguageFileWithCode(const std::string& code) const {
    const auto* l = findLanguage(code);
    return l ? l->PuzzleLanguageFile : "pzen.json";
}

std::string MultiLanguageManager::getLanguageFontFileWithCode(const std::string& code) const {
    const auto* l = findLanguage(code);
    return l ? l->DisplayFont : "arial.ttf";
}

void MultiLanguageManager::testCreateMultiMetaFile() {
    DataMetaLanguage sample;
    // The five strings fill the struct in declaration order, so reordering its fields changes what
    // is written here.
    for (int i = 0; i < 8; ++i) sample.Languages.push_back({"en", "en.json", "pzen.json", "ENGLISH", ""});
    sample.Messages.ShowMesages = {"message_goodluck", "message_wellplayed", "message_goodgame",
                                   "message_cry",      "message_laugh",      "message_hurt"};
    sample.Messages.ReplayMessageCode = "message_again";
    sample.Messages.HurtMessageCode = "message_hurt";
    sample.Messages.CryMessageCode = "message_cry";
    sample.Messages.LaughMessageCode = "message_laugh";
    sample.Messages.HappyMessageCode = "";
    writeSample(sample, "metaData", "lgmeta.json");
}

// ---- puzzle texts ----

void MultiLanguageManager::reloadPuzzleLanguage() {
    auto* fu = eng::FileUtils::getInstance();
    std::string path = fu->fullPathForFilename(getCurrentLanguagePuzzleFile());
    // With no file for the language, the texts loaded before stay in use.
    if (path.empty()) return;
    std::string text;
    auto it = languagesMap.find(path);
    // An empty cached text counts as a miss and is read again. Any other text is reused, even one
    // that failed to parse, until clearLanguagesMap is called.
    if (it != languagesMap.end() && !it->second.empty()) {
        text = it->second;
    } else {
        text = fu->getStringFromFile(path);
        languagesMap[path] = text;
    }
    std::string error;
    if (!readPuzzleTexts(text, puzzleData, error))
        eng::log("cpp PvpManager deserializeDataIn ##### fail %s", (path + ": " + error).c_str());
}

void MultiLanguageManager::testCreatePuzzleLanguage() {
    DataLanguagePuzzle sample;
    sample.PuzzleTitle = "Level Packs";
    // Ids match positions here because DataLanguagePuzzle::package picks by position and does not
    // look at PackageId.
    sample.Packages = {{0, "NewBie", "Learn how to put blocks"},      {1, "NewBie 2", "Learn how to put blocks"},
                       {2, "Amateur", "Keep on practice"},            {3, "Semi-pro", "A soon-to-be-pro gamer"},
                       {4, "Professional", "I wanna crown the Champion"}, {5, "Special", "Champion only"},
                       {6, "CommingSoon", ""}};
    writeSample(sample, "puzzle", "pzen.json");
}
