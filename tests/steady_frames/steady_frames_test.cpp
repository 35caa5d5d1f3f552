#include <gtest/gtest.h>
TEST(SteadyFrames, Placeholder) {}
