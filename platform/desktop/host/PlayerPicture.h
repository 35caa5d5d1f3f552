// A player's picture made on this machine from the name alone: the local
// profile's and every peer's. Pictures never travel between players.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop_host {

constexpr int kPictureSide = 64;

// side x side pixels, row by row, each 0xAARRGGBB (bytes blue, green, red,
// alpha in memory): a light disc on a dark colour taken from the name.
std::vector<int32_t> pictureOfName(const std::string& name, int side = kPictureSide);

}  // namespace desktop_host
