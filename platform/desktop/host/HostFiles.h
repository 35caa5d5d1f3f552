// The desktop stand-in's JSON files (the profile and the leaderboards in
// <data>/host/): outside input that a person or another program may have
// changed. Reading never throws; a text that is not a JSON object, or is too
// large or deep to take, is refused.
#pragma once

#include <string>

#include <rapidjson/document.h>

namespace desktop_host::host_files {

// The text as a JSON object in doc; false (doc an empty object) when it is
// not one.
bool parseObject(const std::string& text, rapidjson::Document& doc);
// Compact JSON text of a value (non-finite numbers as NaN and Infinity, as
// parseObject reads them).
std::string toJson(const rapidjson::Value& value);

// The profile's "signedIn" flag; false when absent or not a bool.
bool signedInOf(const rapidjson::Value& profile);

// The player's score on a board of a leaderboards object; -1 when there is
// none (no such board, no such player, or a value that is not a number).
long long scoreOf(const rapidjson::Value& boards, const std::string& board, const std::string& player);
// Raises the player's score on a board to score (a board keeps the best);
// members of that name that are not boards, and entries of the player that
// are not numbers, are replaced. True when the object changed.
bool raiseScore(rapidjson::Document& boards, const std::string& board, const std::string& player,
                long long score);

}  // namespace desktop_host::host_files
