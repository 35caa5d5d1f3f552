// The UI texts of the current language, looked up by key in the language's
// UI text file (an object of key -> {"text": ...}). A file that fails to
// parse keeps the previous language's texts.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <rapidjson/document.h>

class LanguageManager {
public:
    static LanguageManager* getInstance();
    // Drops the service; the next getInstance() creates and loads it anew.
    static void resetForTests();

    // The text of the key; the empty text when the key is absent.
    std::string getStringForKey(std::string key) const;
    void reloadWithCurrentLanguage();
    void clearLanguagesMap() { languagesMap.clear(); }

    std::map<std::string, std::string> languagesMap;
    rapidjson::Document languageDocument;

private:
    LanguageManager() = default;
    static LanguageManager* _instance;
};
