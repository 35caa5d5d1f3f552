// Writes the decoded copies of pictures in the built asset tree (see
// engine/render/picture_copy.h): for each argument under the asset root, a
// picture file or every PNG in a folder, its pixels as the engine decodes
// them, beside it. Exits 1 naming the first picture it could not do.
//   tarvolin_picturecopies ASSET_ROOT (FILE | FOLDER)...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/picture_copy.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ASSET_ROOT (FILE | FOLDER)...\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> pictures;
    for (int i = 2; i < argc; ++i) {
        const fs::path p = root / argv[i];
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            for (const auto& e : fs::directory_iterator(p, ec))
                if (e.path().extension() == ".png") pictures.push_back(e.path());
        } else {
            pictures.push_back(p);
        }
    }
    std::sort(pictures.begin(), pictures.end());
    for (const fs::path& p : pictures) {
        int w = 0, h = 0;
        const std::vector<uint8_t> pixels = eng::render_detail::decodePictureFile(p.string(), w, h);
        std::string error = "cannot decode it";
        if (pixels.empty() || !eng::render_detail::writePictureCopy(p.string(), pixels.data(), w, h, error)) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], p.c_str(), error.c_str());
            return 1;
        }
    }
    std::printf("%zu picture copies written\n", pictures.size());
    return 0;
}
