// cereal does the writing and the reading, so the text is byte for byte what
// its JSON archive produces. RapidJSON is configured project-wide to throw on a
// failed assertion and to parse iteratively; the size and nesting limits below
// are checked first because a deeply nested document is still destroyed
// recursively.
#include "services/DataUserInfoCodec.h"

#include "services/JsonGuard.h"

#include <cereal/archives/json.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <exception>
#include <stdexcept>
#include <sstream>

namespace {
thread_local bool t_skippedNewerVersion = false;
}

template <class Archive>
void serialize(Archive& ar, dataChapterInfo& chapter, std::uint32_t const version) {
    if (version <= 1) {
        ar(cereal::make_nvp("numberStar", chapter.numberStar));
    } else {
        t_skippedNewerVersion = true;
    }
}

// The chapter list, written exactly as cereal writes a vector; reading refuses
// a list longer than any record this game writes, before making room for it.
struct ChapterList {
    std::vector<dataChapterInfo>& chapters;
};

template <class Archive>
void save(Archive& ar, const ChapterList& list) {
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(list.chapters.size())));
    for (const auto& chapter : list.chapters) ar(chapter);
}

template <class Archive>
void load(Archive& ar, ChapterList& list) {
    cereal::size_type size = 0;
    ar(cereal::make_size_tag(size));
    if (size > DataUserInfoCodec::kMaxChapters) throw std::runtime_error("too many chapters");
    list.chapters.resize(static_cast<std::size_t>(size));
    for (auto& chapter : list.chapters) ar(chapter);
}

template <class Archive>
void serialize(Archive& ar, dataUserInfo& record, std::uint32_t const version) {
    if (version <= 1) {
        ChapterList chapters{record.chapters};
        ar(cereal::make_nvp("freeHint", record.freeHint), cereal::make_nvp("gold", record.gold),
           cereal::make_nvp("hsClassic", record.hsClassic), cereal::make_nvp("winCount", record.winCount),
           cereal::make_nvp("loseCount", record.loseCount), cereal::make_nvp("chapters", chapters));
    } else {
        t_skippedNewerVersion = true;
    }
}

CEREAL_CLASS_VERSION(dataChapterInfo, 1);
CEREAL_CLASS_VERSION(dataUserInfo, 1);

namespace DataUserInfoCodec {

namespace {

// Checks the shape limits without building anything: the size and bracket
// depth (shared guard), and that the text is one object (cereal would also
// accept an array).
bool prescan(const std::string& text, std::string* error) {
    if (!JsonGuard::isAcceptable(text, error, kMaxTextBytes, kMaxNesting)) return false;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{') {
        if (error) *error = "text is not a JSON object";
        return false;
    }
    return true;
}

}  // namespace

std::string toJson(const dataUserInfo& record) {
    std::ostringstream out;
    {
        // The archive closes the outer object when it goes out of scope.
        cereal::JSONOutputArchive archive(out);
        archive(record);
    }
    return out.str();
}

bool lastReadSkippedNewerVersion() {
    return t_skippedNewerVersion;
}

bool readJson(const std::string& text, dataUserInfo& into, std::string* error) {
    t_skippedNewerVersion = false;
    if (!prescan(text, error)) return false;
    try {
        std::istringstream in(text);
        cereal::JSONInputArchive archive(in);
        // Unnamed: the record is the first member, whatever its name.
        archive(into);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    } catch (...) {
        if (error) *error = "unknown reader failure";
        return false;
    }
    return true;
}

}  // namespace DataUserInfoCodec
