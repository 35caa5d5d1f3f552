// Host files: parsing with the JSON guard, and the leaderboard rules on the
// parsed object. Names may repeat in a JSON object; the first member of a
// name is the one that counts, as in every lookup here.
#include "platform/desktop/host/HostFiles.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "services/JsonGuard.h"

namespace desktop_host::host_files {
namespace {

rapidjson::Value nameOf(const std::string& s, rapidjson::Document::AllocatorType& alloc) {
    return rapidjson::Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), alloc);
}

// A name to look up with, not copied.
rapidjson::Value keyOf(const std::string& name) {
    return rapidjson::Value(rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size())));
}

// Removes the members of that name before the first one that passes keep;
// true when there is one.
template <class Keep>
bool keepOnly(rapidjson::Value& object, const std::string& name, Keep keep, bool& changed) {
    rapidjson::Value key = keyOf(name);
    bool found = false;
    // "<", not "!=": C++20's reversed comparisons make RapidJSON's "!=" ambiguous.
    for (auto m = object.MemberBegin(); m < object.MemberEnd();) {
        if (m->name != key) {
            ++m;
        } else if (!found && keep(m->value)) {
            found = true;
            ++m;
        } else if (!found) {
            m = object.EraseMember(m);
            changed = true;
        } else {
            ++m;  // a later duplicate is never looked at
        }
    }
    return found;
}

}  // namespace

bool parseObject(const std::string& text, rapidjson::Document& doc) {
    rapidjson::Document parsed;
    if (JsonGuard::parse(text, parsed) && parsed.IsObject()) {
        doc.Swap(parsed);
        return true;
    }
    doc.SetObject();
    return false;
}

std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buf;
    // Numbers too large for a double read as infinities (the reader takes
    // "Infinity" too); they are written the same way, so a file that was
    // read can always be written back whole.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteNanAndInfFlag>
        w(buf);
    if (!value.Accept(w)) return std::string();
    return std::string(buf.GetString(), buf.GetSize());
}

bool signedInOf(const rapidjson::Value& profile) {
    if (!profile.IsObject()) return false;
    auto m = profile.FindMember("signedIn");
    return m != profile.MemberEnd() && m->value.IsBool() && m->value.GetBool();
}

long long scoreOf(const rapidjson::Value& boards, const std::string& board, const std::string& player) {
    if (!boards.IsObject()) return -1;
    auto b = boards.FindMember(keyOf(board));
    if (b == boards.MemberEnd() || !b->value.IsObject()) return -1;
    auto entry = b->value.FindMember(keyOf(player));
    if (entry == b->value.MemberEnd() || !entry->value.IsInt64()) return -1;
    return entry->value.GetInt64();
}

bool raiseScore(rapidjson::Document& boards, const std::string& board, const std::string& player,
                long long score) {
    if (!boards.IsObject()) boards.SetObject();
    auto& alloc = boards.GetAllocator();
    bool changed = false;
    if (!keepOnly(
            boards, board, [](const rapidjson::Value& v) { return v.IsObject(); }, changed)) {
        boards.AddMember(nameOf(board, alloc), rapidjson::Value(rapidjson::kObjectType), alloc);
        changed = true;
    }
    rapidjson::Value& entries = boards.FindMember(keyOf(board))->value;
    if (keepOnly(
            entries, player, [](const rapidjson::Value& v) { return v.IsInt64(); }, changed)) {
        rapidjson::Value& best = entries.FindMember(keyOf(player))->value;
        if (best.GetInt64() >= score) return changed;
        best.SetInt64(score);
        return true;
    }
    entries.AddMember(nameOf(player, alloc), rapidjson::Value(int64_t{score}), alloc);
    return true;
}

}  // namespace desktop_host::host_files
