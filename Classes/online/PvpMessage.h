// The bytes two devices of an online match exchange: five fixed-size records,
// each sent as a JSON object {"datatype": <kind name>, "data": <Base64 of the
// record>}. Every received byte comes from another person's program: texts
// are size and nesting checked before parsing, Base64 is decoded strictly and
// a record is only unpacked from exactly its own number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The kind of a peer message.
enum class dataType : int32_t {
    FindServer = 1,  // "findserver": the election number
    Start = 2,       // "start": ready for a round, with lifetime totals
    Score = 3,       // "score": the running score of the sender's role
    Message = 4,     // "message": a quick chat index
    Result = 5,      // "result": the round result decided by the server
};

// Records. Field defaults are the values a record holds when its "data" was
// unusable, so a handler always receives a complete record.
struct dataFindServer {
    int32_t randomNumber = 0;
};

struct dataStart {
    uint8_t ready = 0;
    int32_t winCount = 0;
    int32_t loseCount = 0;
};

struct dataScore {
    int32_t serverScore = 0;
    int32_t clientScore = 0;
    int32_t serverLines = 0;
    int32_t clientLines = 0;
    uint8_t isNoMove = 0;
};

struct dataMessage {
    int32_t messageIndex = 0;
};

struct dataResult {
    int32_t winState = 3;  // undecided
    int32_t serverWins = 0;
    int32_t clientWins = 0;
};

namespace PvpMessage {

// A real message is under 100 bytes and one level deep; anything larger or
// deeper is refused before it reaches the parser.
constexpr std::size_t kMaxTextBytes = 4096;
constexpr int kMaxNesting = 8;

// The wire name of a kind ("" for a value outside the five).
const char* wireName(dataType kind);
// The record size of a kind in bytes (0 outside the five).
std::size_t recordSize(dataType kind);

// Little-endian record bytes, padding and reserved bytes zero.
std::string packRecord(const dataFindServer& r);
std::string packRecord(const dataStart& r);
std::string packRecord(const dataScore& r);
std::string packRecord(const dataMessage& r);
std::string packRecord(const dataResult& r);

// Unpacks `bytes` when it is exactly the record's size; otherwise `into`
// keeps its values and the answer is false. Padding is ignored.
bool unpackRecord(const std::string& bytes, dataFindServer& into);
bool unpackRecord(const std::string& bytes, dataStart& into);
bool unpackRecord(const std::string& bytes, dataScore& into);
bool unpackRecord(const std::string& bytes, dataMessage& into);
bool unpackRecord(const std::string& bytes, dataResult& into);

// The message text for a kind and its record bytes, exactly as cereal's JSON
// archive writes a string member "datatype" and a binary member "data".
std::string writeText(dataType kind, const std::string& recordBytes);

// Standard Base64 (RFC 4648), decoded strictly: only the alphabet, a length that is a multiple of four,
// padding only at the end and no stray bits in the last character. False on any deviation, with `out`
// unspecified.
bool base64DecodeStrict(const std::string& text, std::string& out);

// What a received text turned out to be.
struct Received {
    enum class Status {
        Malformed,    // not one JSON object, too large or deep, no string "datatype"
        UnknownKind,  // a "datatype" that names none of the five kinds
        Accepted,     // one of the five kinds; see dataError
    };
    Status status = Status::Malformed;
    dataType kind = dataType::FindServer;
    // Malformed: why. Accepted: why "data" could not be used (the record's
    // preset values apply then); empty when recordBytes holds the record.
    std::string error;
    std::string recordBytes;
};

// Parses a received text. Never throws.
Received readText(const std::string& text);

}  // namespace PvpMessage
