// Readers of the shipped JSON files for tests: as a rapidjson
// document, or into a game record the way the game's cereal reader does.
#pragma once

#include <cereal/archives/json.hpp>
#include <rapidjson/document.h>

#include <exception>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/read_file.h"

namespace test_support {

inline rapidjson::Document json(const std::filesystem::path& p) {
    rapidjson::Document d;
    const std::string text = readFile(p);
    d.Parse(text.c_str(), text.size());
    return d;
}

template <class T>
bool readWithCereal(const std::filesystem::path& p, T& out, std::string& err) {
    try {
        std::istringstream in(readFile(p));
        cereal::JSONInputArchive ar(in);
        ar(out);  // the first top-level member, whatever its name
        return true;
    } catch (const std::exception& e) {
        err = e.what();
        return false;
    }
}

}  // namespace test_support
