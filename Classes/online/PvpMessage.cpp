// Peer message texts and records. cereal writes the text, so it is byte for
// byte what the other device's archive writes and expects; reading goes
// through RapidJSON directly (project-wide: assertions throw, parsing is
// iterative) after the size, nesting and NUL checks, and the record bytes
// through a strict Base64 decoder instead of cereal's lenient one.
#include "online/PvpMessage.h"

#include <cereal/archives/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <array>
#include <exception>
#include <sstream>

#include "services/JsonGuard.h"

namespace PvpMessage {

namespace {

// Each row ties a kind to its wire spelling and its exact byte count. wireName, recordSize and
// readText all take their answers from this one table, so a new kind needs a row here before it
// can be sent or accepted.
struct KindInfo {
    dataType kind;
    const char* name;
    std::size_t size;
};

// Kind order is the order received names are compared in.
constexpr std::array<KindInfo, 5> kKinds{{
    {dataType::FindServer, "findserver", 8},
    {dataType::Start, "start", 12},
    {dataType::Score, "score", 20},
    {dataType::Message, "message", 4},
    {dataType::Result, "result", 12},
}};

// Null for a value with no row in the table; wireName turns that into "" and recordSize into 0.
const KindInfo* infoOf(dataType kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// ---- little-endian fields ----

void putInt32(std::string& out, std::size_t at, int32_t value) {
    // Shifting the unsigned copy keeps the byte split well defined for negative values: -2 becomes
    // 0xFFFFFFFE and is stored as FE FF FF FF, lowest byte first.
    auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFFu);
}

int32_t getInt32(const std::string& in, std::size_t at) {
    uint32_t u = 0;
    // The inner uint8_t cast matters where char is signed: a byte 0x80 would otherwise widen to
    // 0xFFFFFF80 and overwrite the higher bytes with ones.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    // Two's complement by definition since C++20.
    return static_cast<int32_t>(u);
}

uint8_t getUint8(const std::string& in, std::size_t at) {
    return static_cast<uint8_t>(in[at]);
}

// The string has its full size from the start, so the pack functions can write by offset, and the
// bytes they skip go out as zeros.
std::string zeroRecord(dataType kind) {
    return std::string(recordSize(kind), '\0');
}

// Has to pass before getInt32 or getUint8 is used, because neither checks its offset against the
// string's length.
bool sizeIs(const std::string& bytes, dataType kind) {
    return bytes.size() == recordSize(kind);
}

// ---- Base64 ----

int base64Value(unsigned char c) {
    // Yields 0 to 63. '=' is not in the alphabet and gives -1, which is how the decoder refuses
    // padding anywhere but at the end.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Finds a string member by exact name (embedded NULs included).
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* name) {
    const std::size_t len = std::char_traits<char>::length(name);
    // If a name occurs more than once, the first occurrence wins.
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
        if (m->name.GetStringLength() == len &&
            std::char_traits<char>::compare(m->name.GetString(), name, len) == 0)
            return &m->value;
    }
    return nullptr;
}

std::string notFound(const char* name) {
    return std::string("JSON Parsing failed - provided NVP (") + name + ") not found";
}

std::string notAString(const char* name) {
    return std::string("JSON Parsing failed - provided NVP (") + name + ") is not a string";
}

}  // namespace

const char* wireName(dataType kind) {
    const KindInfo* info = infoOf(kind);
    return info ? info->name : "";
}

std::size_t recordSize(dataType kind) {
    const KindInfo* info = infoOf(kind);
    return info ? info->size : 0;
}

// ---- records ----

std::string packRecord(const dataFindServer& r) {
    std::string out = zeroRecord(dataType::FindServer);
    // The number fills bytes 0 to 3; bytes 4 to 7 of the 8-byte record stay zero.
    putInt32(out, 0, r.randomNumber);
    return out;
}

std::string packRecord(const dataStart& r) {
    std::string out = zeroRecord(dataType::Start);
    // ready is a single byte, but winCount starts at offset 4, so bytes 1 to 3 are padding.
    out[0] = static_cast<char>(r.ready);
    putInt32(out, 4, r.winCount);
    putInt32(out, 8, r.loseCount);
    return out;
}

std::string packRecord(const dataScore& r) {
    std::string out = zeroRecord(dataType::Score);
    putInt32(out, 0, r.serverScore);
    putInt32(out, 4, r.clientScore);
    putInt32(out, 8, r.serverLines);
    putInt32(out, 12, r.clientLines);
    // The flag sits at byte 16, after four 4-byte numbers; bytes 17 to 19 pad the record to 20.
    out[16] = static_cast<char>(r.isNoMove);
    return out;
}

std::string packRecord(const dataMessage& r) {
    std::string out = zeroRecord(dataType::Message);
    putInt32(out, 0, r.messageIndex);
    return out;
}

std::string packRecord(const dataResult& r) {
    std::string out = zeroRecord(dataType::Result);
    putInt32(out, 0, r.winState);
    putInt32(out, 4, r.serverWins);
    putInt32(out, 8, r.clientWins);
    return out;
}

bool unpackRecord(const std::string& bytes, dataFindServer& into) {
    // The size test comes before the first assignment, so a refused record leaves no half-filled
    // fields behind.
    if (!sizeIs(bytes, dataType::FindServer)) return false;
    into.randomNumber = getInt32(bytes, 0);
    return true;
}

bool unpackRecord(const std::string& bytes, dataStart& into) {
    if (!sizeIs(bytes, dataType::Start)) return false;
    into.ready = getUint8(bytes, 0);
    into.winCount = getInt32(bytes, 4);
    into.loseCount = getInt32(bytes, 8);
    return true;
}

bool unpackRecord(const std::string& bytes, dataScore& into) {
    if (!sizeIs(bytes, dataType::Score)) return false;
    into.serverScore = getInt32(bytes, 0);
    into.clientScore = getInt32(bytes, 4);
    into.serverLines = getInt32(bytes, 8);
    into.clientLines = getInt32(bytes, 12);
    into.isNoMove = getUint8(bytes, 16);
    return true;
}

bool unpackRecord(const std::string& bytes, dataMessage& into) {
    if (!sizeIs(bytes, dataType::Message)) return false;
    into.messageIndex = getInt32(bytes, 0);
    return true;
}

bool unpackRecord(const std::string& bytes, dataResult& into) {
    if (!sizeIs(bytes, dataType::Result)) return false;
    into.winState = getInt32(bytes, 0);
    into.serverWins = getInt32(bytes, 4);
    into.clientWins = getInt32(bytes, 8);
    return true;
}

// ---- texts ----

std::string writeText(dataType kind, const std::string& recordBytes) {
    std::ostringstream out;
    {
        // The archive closes the object when it goes out of scope.
        cereal::JSONOutputArchive archive(out);
        // Members are written in call order, so "datatype" has to come before "data" for the text
        // to keep its fixed form.
        archive(cereal::make_nvp("datatype", std::string(wireName(kind))));
        archive.saveBinaryValue(recordBytes.data(), recordBytes.size(), "data");
    }
    // Must stay outside the block above: read any earlier, the text would lack its closing brace.
    return out.str();
}

// Collects six bits per character and emits a byte whenever eight are there. A 4-byte record
// arrives as 8 characters: two are padding, and the other six carry 36 bits, which is 32 of data
// plus 4 that must be zero.
bool base64DecodeStrict(const std::string& text, std::string& out) {
    out.clear();
    // An empty text passes and decodes to zero bytes; readText then refuses it by size.
    if (text.size() % 4 != 0) return false;
    std::size_t padding = 0;
    // At most two '=' count as padding. In "A===" the first '=' is left among the data characters
    // and fails the alphabet test.
    if (!text.empty() && text.back() == '=')
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    const std::size_t dataChars = text.size() - padding;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < dataChars; ++i) {
        int v = base64Value(static_cast<unsigned char>(text[i]));
        if (v < 0) return false;
        // Bits already emitted are not cleared; they move up and finally fall off the top. The
        // lowest bitCount bits are the pending ones, and bitCount goes 6, 12 to 4, 10 to 2, 8 to 0
        // over four characters.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<char>((bits >> bitCount) & 0xFFu));
        }
    }
    // Whatever is left over must be zero: an encoder never sets those bits,
    // so a text with them set is not the encoding of any record.
    return (bits & ((1u << bitCount) - 1u)) == 0;
}

// The result starts as Malformed, so the early returns only fill in the reason. Once a kind has
// matched, the status stays Accepted and a problem with "data" is reported through error alone;
// callers need to look at both.
Received readText(const std::string& text) {
    Received got;
    std::string reason;
    if (!JsonGuard::isAcceptable(text, &reason, kMaxTextBytes, kMaxNesting)) {
        got.error = reason;
        return got;
    }
    // A raw NUL ends RapidJSON's input early, which would hide what follows.
    if (text.find('\0') != std::string::npos) {
        got.error = "text holds a NUL byte";
        return got;
    }
    try {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError()) {
            got.error = rapidjson::GetParseError_En(doc.GetParseError());
            return got;
        }
        // Has to come before findMember, since walking the members of a value that is not an
        // object trips a RapidJSON assertion.
        if (!doc.IsObject()) {
            got.error = "text is not a JSON object";
            return got;
        }
        const rapidjson::Value* type = findMember(doc, "datatype");
        if (!type) {
            got.error = notFound("datatype");
            return got;
        }
        if (!type->IsString()) {
            got.error = notAString("datatype");
            return got;
        }
        const KindInfo* matched = nullptr;
        for (const auto& k : kKinds) {
            if (type->GetStringLength() == std::char_traits<char>::length(k.name) &&
                std::char_traits<char>::compare(type->GetString(), k.name, type->GetStringLength()) == 0) {
                matched = &k;
                break;
            }
        }
        if (!matched) {
            // error stays empty here; the status alone tells the caller.
            got.status = Received::Status::UnknownKind;
            return got;
        }
        // Set before "data" is looked at: an unusable payload still counts as a message of this
        // kind, with recordBytes left empty.
        got.status = Received::Status::Accepted;
        got.kind = matched->kind;
        const rapidjson::Value* data = findMember(doc, "data");
        std::string bytes;
        if (!data) {
            got.error = notFound("data");
        } else if (!data->IsString()) {
            got.error = notAString("data");
        } else if (!base64DecodeStrict(std::string(data->GetString(), data->GetStringLength()), bytes)) {
            got.error = "data is not standard Base64";
        } else if (bytes.size() != matched->size) {
            // Reached by valid Base64 of the wrong length, for example 8 decoded bytes under
            // "start", which needs 12.
            got.error = "Decoded binary data size does not match specified size";
        } else {
            got.recordBytes = std::move(bytes);
        }
    } catch (const std::exception& e) {
        // The exception may come after status was set to Accepted, so the whole result is rebuilt
        // and falls back to Malformed.
        got = Received{};
        got.error = e.what();
    }
    return got;
}

}  // namespace PvpMessage
