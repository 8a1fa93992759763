#pragma once

// Counting rand() draws: seed, run the action, and compare the next value with a
// generator advanced by hand from the same seed.

#include <gtest/gtest.h>

#include "geometry/random.h"

template <typename Action>
::testing::AssertionResult DrawsExactly(long draws, Action action, unsigned seed = 12345u) {
    SeedRandom(seed);
    action();
    const int after = NextRandom();
    SeedRandom(seed);
    for (long i = 0; i < draws; ++i) {
        NextRandom();
    }
    if (NextRandom() == after) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the next rand() differs from the one " << draws << " draws after the seed";
}
