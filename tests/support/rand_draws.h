#pragma once

// Counting rand() draws: seed, run the action, and compare the next value with a
// generator advanced by hand from the same seed.

#include <gtest/gtest.h>

#include <cstdlib>

template <typename Action>
::testing::AssertionResult DrawsExactly(long draws, Action action, unsigned seed = 12345u) {
    std::srand(seed);
    action();
    const int after = std::rand();
    std::srand(seed);
    for (long i = 0; i < draws; ++i) {
        std::rand();
    }
    if (std::rand() == after) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the next rand() differs from the one " << draws << " draws after the seed";
}
