// The one shared Mersenne-twister engine all game content draws from; tests
// seed it to replay a run exactly.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

std::mt19937& randomEngine();
void setRandomSeed(uint32_t seed);
// A uniform integer in [lo, hi] (both included) from the shared engine.
int randomInt(int lo, int hi);
// A uniform float in [lo, hi) from the shared engine.
float randomFloat(float lo, float hi);

}  // namespace eng
