// The UI texts of the current language, looked up by key in the language's
// UI text file (an object of key -> {"text": ...}). A file that fails to
// parse keeps the previous language's texts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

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

    // ---- the file format ----
    // The text of a UI text file's bytes: up to the first zero byte, cut
    // after the last "}" (the empty text when there is none).
    static std::string textOfFile(const std::vector<uint8_t>& bytes);
    // The text of key in a parsed file: the first member of that name, its
    // first "text" member; "" when absent or of another kind.
    static std::string textIn(const rapidjson::Document& doc, const std::string& key);

private:
    LanguageManager() = default;
    static LanguageManager* _instance;
};
