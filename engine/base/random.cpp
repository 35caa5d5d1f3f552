/*
 * Draws uniform numbers from one engine for the whole process, seeded from std::random_device on
 * first use until setRandomSeed() reseeds it.
 */
#include "engine/base/random.h"

namespace eng {

std::mt19937& randomEngine() {
    static std::mt19937 engine(std::random_device{}());
    return engine;
}

void setRandomSeed(uint32_t seed) { randomEngine().seed(seed); }

int randomInt(int lo, int hi) {
    if (hi < lo) return lo;
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(randomEngine());
}

float randomFloat(float lo, float hi) {
    // Written negated so that a NaN bound also returns lo.
    if (!(hi > lo)) return lo;
    std::uniform_real_distribution<float> dist(lo, hi);
    return dist(randomEngine());
}

}  // namespace eng
