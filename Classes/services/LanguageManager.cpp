/*
 * Loads the current language's text file, caches its trimmed text by file name, and answers
 * lookups from the parsed document. A reload asks MultiLanguageManager for the file name, so the
 * language must be chosen before it runs. Lookups themselves never load anything.
 */
#include "services/LanguageManager.h"

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "services/JsonGuard.h"
#include "services/MultiLanguageManager.h"

LanguageManager* LanguageManager::_instance = nullptr;

LanguageManager* LanguageManager::getInstance() {
    if (!_instance) {
        _instance = new LanguageManager();
        // Loading happens only at creation; after a language change someone has to call the reload
        // again.
        _instance->reloadWithCurrentLanguage();
    }
    return _instance;
}

void LanguageManager::resetForTests() {
    delete _instance;
    _instance = nullptr;
}

void LanguageManager::reloadWithCurrentLanguage() {
    std::string fileName = MultiLanguageManager::getInstance()->getCurrentLanguageFile();
    std::string text;
    auto it = languagesMap.find(fileName);
    // An empty cached text counts as missing, so a file that gave nothing is read again on the
    // next reload. Any other text is reused, even one that failed to parse, until the map is
    // cleared.
    if (it != languagesMap.end() && !it->second.empty()) {
        text = it->second;
    } else {
        text = textOfFile(eng::FileUtils::getInstance()->getDataFromFile(fileName));
        languagesMap[fileName] = text;
    }
    // Parsed into a separate document, because parsing straight into languageDocument would lose
    // the working texts on an error.
    rapidjson::Document parsed;
    std::string reason;
    if (!JsonGuard::parse(text, parsed, &reason)) {
        // The fixed line, followed by the file and what is wrong with it.
        std::string shown = eng::FileUtils::getInstance()->fullPathForFilename(fileName);
        eng::log("Language file parsing error! %s: %s", (shown.empty() ? fileName : shown).c_str(), reason.c_str());
        return;
    }
    // Exchanges the two trees without copying; the previous texts are freed with the local
    // document on return.
    languageDocument.Swap(parsed);
}

std::string LanguageManager::textOfFile(const std::vector<uint8_t>& bytes) {
    size_t end = 0;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    std::string text(reinterpret_cast<const char*>(bytes.data()), end);
    // Whatever follows the last closing brace is not part of the object.
    size_t brace = text.rfind('}');
    // For example, {"a":{}} followed by stray bytes is cut back to {"a":{}}, which the parser
    // would otherwise reject.
    return brace == std::string::npos ? std::string() : text.substr(0, brace + 1);
}

std::string LanguageManager::getStringForKey(std::string key) const { return textIn(languageDocument, key); }

std::string LanguageManager::textIn(const rapidjson::Document& doc, const std::string& key) {
    // Also covers the time before any successful load, when the document is still null and has no
    // members to walk.
    if (!doc.IsObject()) return std::string();
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        // Comparing lengths first keeps "play" from matching "player", and the explicit sizes also
        // handle names that contain zero bytes.
        if (key.size() != m->name.GetStringLength() || key.compare(0, key.size(), m->name.GetString(), key.size()) != 0)
            continue;
        // An entry that is not an object, or whose text is not a string,
        // reads as the empty text.
        const rapidjson::Value& entry = m->value;
        if (!entry.IsObject()) return std::string();
        for (auto t = entry.MemberBegin(); t != entry.MemberEnd(); ++t) {
            if (std::string(t->name.GetString(), t->name.GetStringLength()) != "text") continue;
            if (!t->value.IsString()) return std::string();
            return std::string(t->value.GetString(), t->value.GetStringLength());
        }
        // The first entry with the key decides: without a "text" member the result is empty, and a
        // later duplicate of the key is not tried.
        return std::string();
    }
    return std::string();
}
