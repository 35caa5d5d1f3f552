// JSON form of the player record, exactly as cereal's JSON archive writes it
// (pretty-printed, "value0" wrapper, class versions), and the matching reader.
// The reader never throws: it reports failure and keeps what it read.
#pragma once

#include <cstddef>
#include <string>

#include "services/DataTypes.h"

namespace DataUserInfoCodec {

// Stored and cloud texts larger than this, or nested deeper, are refused
// before any parsing: a real record is a few hundred bytes, four levels deep.
constexpr std::size_t kMaxTextBytes = 1u << 20;
constexpr int kMaxNesting = 16;
// A longer chapter list is refused: its saved text would pass the size limit.
constexpr std::size_t kMaxChapters = 4096;

// The record's JSON text (no trailing line break).
std::string toJson(const dataUserInfo& record);

// Reads `text` into `into`, which holds the starting values (usually the
// new-player record). Members are found by name in any order. On the first
// broken rule reading stops, `into` keeps everything read so far, `error`
// (when given) receives the reader's message and the answer is false.
bool readJson(const std::string& text, dataUserInfo& into, std::string* error = nullptr);

// Whether the last readJson on this thread met a record or chapter version
// above the one this game writes (those members are then left unread).
bool lastReadSkippedNewerVersion();

}  // namespace DataUserInfoCodec
