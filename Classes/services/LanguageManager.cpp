#include "services/LanguageManager.h"

#include <rapidjson/error/en.h>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "services/JsonGuard.h"
#include "services/MultiLanguageManager.h"

LanguageManager* LanguageManager::_instance = nullptr;

LanguageManager* LanguageManager::getInstance() {
    if (!_instance) {
        _instance = new LanguageManager();
        _instance->reloadWithCurrentLanguage();
    }
    return _instance;
}

void LanguageManager::reloadWithCurrentLanguage() {
    std::string fileName = MultiLanguageManager::getInstance()->getCurrentLanguageFile();
    std::string text;
    auto it = languagesMap.find(fileName);
    if (it != languagesMap.end() && !it->second.empty()) {
        text = it->second;
    } else {
        std::vector<uint8_t> bytes = eng::FileUtils::getInstance()->getDataFromFile(fileName);
        size_t end = 0;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        text.assign(reinterpret_cast<const char*>(bytes.data()), end);
        // Whatever follows the last closing brace is not part of the object.
        size_t brace = text.rfind('}');
        text = brace == std::string::npos ? std::string() : text.substr(0, brace + 1);
        languagesMap[fileName] = text;
    }
    rapidjson::Document parsed;
    std::string reason;
    if (JsonGuard::isAcceptable(text, &reason)) {
        try {
            parsed.Parse(text.c_str(), text.size());
            if (parsed.HasParseError())
                reason = std::string(rapidjson::GetParseError_En(parsed.GetParseError())) + " at offset " +
                         std::to_string(parsed.GetErrorOffset());
        } catch (const std::exception& e) {
            reason = e.what();
        }
    }
    if (!reason.empty()) {
        // The fixed line, followed by the file and what is wrong with it.
        std::string shown = eng::FileUtils::getInstance()->fullPathForFilename(fileName);
        eng::log("Language file parsing error! %s: %s", (shown.empty() ? fileName : shown).c_str(), reason.c_str());
        return;
    }
    languageDocument.Swap(parsed);
}

std::string LanguageManager::getStringForKey(std::string key) const {
    if (!languageDocument.IsObject()) return std::string();
    for (auto m = languageDocument.MemberBegin(); m != languageDocument.MemberEnd(); ++m) {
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
        return std::string();
    }
    return std::string();
}
