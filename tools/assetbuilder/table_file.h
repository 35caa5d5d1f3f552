// The asset lists (manifest.txt, fonts.txt, ui_keys.txt) are plain tables:
// one row a line, columns split at blanks, "#" starts a comment. Shared by the
// asset builder and the asset tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace asset_tables {

inline std::vector<std::vector<std::string>> readTable(const std::filesystem::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> cols;
        for (std::string w; ls >> w;) cols.push_back(w);
        if (!cols.empty()) rows.push_back(cols);
    }
    return rows;
}

}  // namespace asset_tables
