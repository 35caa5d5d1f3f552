// The language list ("lgmeta.json"), the current language and its files and
// font, and the puzzle texts of the current language. The list and the puzzle
// texts are cereal JSON records read in place: a failure part-way keeps what
// was read before it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "services/Singleton.h"

struct DataMetaLanguageContain {
    std::string LanguageCode;
    std::string LanguageFile;
    std::string PuzzleLanguageFile;
    std::string DisplayText;
    std::string DisplayFont;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version) {
        if (version > 1) return;
        ar(CEREAL_NVP(LanguageCode), CEREAL_NVP(LanguageFile), CEREAL_NVP(PuzzleLanguageFile),
           CEREAL_NVP(DisplayText), CEREAL_NVP(DisplayFont));
    }
};

struct DataMessageContain {
    std::vector<std::string> ShowMesages;
    std::string ReplayMessageCode;
    std::string HurtMessageCode;
    std::string CryMessageCode;
    std::string LaughMessageCode;
    std::string HappyMessageCode;

    template <class Archive>
    void serialize(Archive& ar) {
        ar(CEREAL_NVP(ShowMesages), CEREAL_NVP(ReplayMessageCode), CEREAL_NVP(HurtMessageCode),
           CEREAL_NVP(CryMessageCode), CEREAL_NVP(LaughMessageCode), CEREAL_NVP(HappyMessageCode));
    }
};

struct DataMetaLanguage {
    std::vector<DataMetaLanguageContain> Languages;
    DataMessageContain Messages;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version) {
        if (version > 1) return;
        ar(CEREAL_NVP(Languages), CEREAL_NVP(Messages));
    }
};

struct DataLanguagePackage {
    int32_t PackageId = 0;
    std::string PackageTitle;
    std::string PackageDescription;

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version) {
        if (version > 1) return;
        ar(CEREAL_NVP(PackageId), CEREAL_NVP(PackageTitle), CEREAL_NVP(PackageDescription));
    }
};

struct DataLanguagePuzzle {
    std::string PuzzleTitle = "Empty";
    std::vector<DataLanguagePackage> Packages;

    // The texts of the package at the index; empty ones for an index
    // outside the list.
    DataLanguagePackage package(int32_t i) const {
        if (i < 0 || static_cast<size_t>(i) >= Packages.size()) return DataLanguagePackage();
        return Packages[static_cast<size_t>(i)];
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version) {
        if (version > 1) return;
        ar(CEREAL_NVP(PuzzleTitle), CEREAL_NVP(Packages));
    }
};

CEREAL_CLASS_VERSION(DataMetaLanguageContain, 1)
CEREAL_CLASS_VERSION(DataMetaLanguage, 1)
CEREAL_CLASS_VERSION(DataLanguagePackage, 1)
CEREAL_CLASS_VERSION(DataLanguagePuzzle, 1)

class MultiLanguageManager : public Singleton<MultiLanguageManager> {
public:
    // ---- language list ----
    void loadLanguageMetaData();
    DataMetaLanguage getMetaDataLanguage() const { return metaData; }
    DataMetaLanguageContain getMetaDataContainWithID(int32_t index) const;
    std::string getCurrentLanguageCode() const;
    // The device language plays no part: every value gives "en".
    std::string getLanguageCodeWith(int deviceLanguage) const;
    std::string getLanguageFileWithCode(const std::string& code) const;
    std::string getPuzzleLanguageFileWithCode(const std::string& code) const;
    std::string getLanguageFontFileWithCode(const std::string& code) const;
    std::string getCurrentLanguageFile() const { return getLanguageFileWithCode(getCurrentLanguageCode()); }
    std::string getCurrentLanguagePuzzleFile() const { return getPuzzleLanguageFileWithCode(getCurrentLanguageCode()); }
    std::string getCurrentLanguageFontFile() const { return getLanguageFontFileWithCode(getCurrentLanguageCode()); }
    std::vector<std::string> getShowMessages() const { return metaData.Messages.ShowMesages; }
    std::string getReplayMessage() const { return metaData.Messages.ReplayMessageCode; }
    std::string getHurtMessage() const { return metaData.Messages.HurtMessageCode; }
    std::string getCryMessage() const { return metaData.Messages.CryMessageCode; }
    std::string getLaughtMessage() const { return metaData.Messages.LaughMessageCode; }
    std::string getHappyMessage() const { return metaData.Messages.HappyMessageCode; }
    // Writes a sample language list into the writable directory.
    void testCreateMultiMetaFile();

    // ---- puzzle texts ----
    void reloadPuzzleLanguage();
    DataLanguagePuzzle getPuzzleDatalanguage() const { return puzzleData; }
    void clearLanguagesMap() { languagesMap.clear(); }
    // Writes a sample puzzle text file into the writable directory.
    void testCreatePuzzleLanguage();

    DataLanguagePuzzle puzzleData;
    DataMetaLanguage metaData;
    std::map<std::string, std::string> languagesMap;

    // ---- the file formats ----
    // Reads a language list or puzzle text file's text into the record, in
    // place, as the loaders do: false with the reader's message when reading
    // stopped early (what was read before stays).
    static bool readLanguageList(const std::string& text, DataMetaLanguage& into, std::string& error);
    static bool readPuzzleTexts(const std::string& text, DataLanguagePuzzle& into, std::string& error);

private:
    const DataMetaLanguageContain* findLanguage(const std::string& code) const;
};
