#include "geometry/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

static_assert(kRandomMax == RAND_MAX, "the sequence is glibc's, whose RAND_MAX is 2^31 - 1");

// Seeds where glibc's seeding has edges: 0 taken as 1, the top bit set, Schrage's
// quotient and the modulus, then a few hundred drawn with a fixed generator.
std::vector<unsigned> Seeds() {
    std::vector<unsigned> seeds = {0u,          1u,          2u,          3u,
                                   127773u,     127772u,     2147483646u, 2147483647u,
                                   2147483648u, 4294967294u, UINT_MAX};
    std::mt19937 pick(2024u);
    for (int i = 0; i < 300; ++i) {
        seeds.push_back(static_cast<unsigned>(pick()));
    }
    return seeds;
}

// The values after srand(seed) and `skipped` calls of rand().
std::vector<int> LibraryValues(unsigned seed, std::uint64_t skipped, int count) {
    std::srand(seed);
    for (std::uint64_t i = 0; i < skipped; ++i) {
        std::rand();
    }
    std::vector<int> values(count);
    for (int& v : values) {
        v = std::rand();
    }
    return values;
}

std::vector<int> OurValues(int count) {
    std::vector<int> values(count);
    for (int& v : values) {
        v = NextRandom();
    }
    return values;
}

TEST(RandomSequence, GivesTheCLibrarySequenceForEverySeed) {
    for (const unsigned seed : Seeds()) {
        const std::vector<int> expected = LibraryValues(seed, 0, 400);
        SeedRandom(seed);
        EXPECT_EQ(OurValues(400), expected) << "seed " << seed;
    }
}

TEST(RandomSequence, StaysOnTheCLibrarySequenceOverLongRuns) {
    for (const unsigned seed : {1u, 0u, 77u, 3735928559u}) {
        std::srand(seed);
        SeedRandom(seed);
        long mismatches = 0;
        long first = -1;
        for (long i = 0; i < 3'000'000; ++i) {
            if (NextRandom() != std::rand()) {
                if (first < 0) {
                    first = i;
                }
                ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << "seed " << seed << ", first at draw " << first;
    }
}

// Drawn in batches of uneven sizes (none, one, a material's fifteen, past the 31-word
// window) the values run on exactly as single draws would.
TEST(RandomSequence, BatchesContinueTheSequence) {
    const int sizes[] = {0, 1, 15, 2, 31, 32, 0, 15, 97, 3};
    for (const unsigned seed : {1u, 0u, 40503u, UINT_MAX}) {
        SeedRandom(seed);
        NextRandom();
        std::vector<int> drawn;
        for (const int n : sizes) {
            std::vector<int> batch(static_cast<std::size_t>(n) + 1, -1);
            NextRandoms(batch.data(), n);
            EXPECT_EQ(batch.back(), -1) << "a batch of " << n << " wrote past its end";
            batch.pop_back();
            drawn.insert(drawn.end(), batch.begin(), batch.end());
        }
        drawn.push_back(NextRandom());
        const std::vector<int> all = LibraryValues(seed, 1, static_cast<int>(drawn.size()));
        EXPECT_EQ(drawn, all) << "seed " << seed;
    }
}

TEST(RandomSequence, StartsAsSeedOneOnEveryThread) {
    const std::vector<int> seedOne = LibraryValues(1u, 0, 50);
    std::vector<int> fresh;
    std::thread([&fresh] { fresh = OurValues(50); }).join();
    EXPECT_EQ(fresh, seedOne);
}

// Draws on another thread leave the calling thread's sequence where it was.
TEST(RandomSequence, ThreadsDrawFromTheirOwnState) {
    SeedRandom(9u);
    const std::vector<int> firstHalf = OurValues(10);
    std::thread([] {
        SeedRandom(123u);
        SkipRandom(1'000'000);
        OurValues(100);
    }).join();
    const std::vector<int> secondHalf = OurValues(10);
    std::vector<int> both = firstHalf;
    both.insert(both.end(), secondHalf.begin(), secondHalf.end());
    EXPECT_EQ(both, LibraryValues(9u, 0, 20));
}

TEST(RandomSequence, SkipEqualsSingleDraws) {
    // Either side of the step limit, around the 31-word window and the 310 discards,
    // and far past them.
    const std::uint64_t counts[] = {0,    1,    2,    30,   31,    32,        310,     344,
                                    1000, 4095, 4096, 4097, 65537, 1'000'007, 1u << 20};
    for (const unsigned seed : {1u, 0u, 2u, 40503u, UINT_MAX}) {
        for (const std::uint64_t n : counts) {
            SeedRandom(seed);
            SkipRandom(n);
            EXPECT_EQ(OurValues(40), LibraryValues(seed, n, 40))
                << "seed " << seed << ", skip " << n;
        }
    }
}

TEST(RandomSequence, SkipMatchesStepsFromAnyPosition) {
    // A state that has already drawn a count not a multiple of 31: the window starts
    // mid-array.
    RandomState stepped(31337u);
    for (int i = 0; i < 17; ++i) {
        stepped.Next();
    }
    RandomState jumped = stepped;
    for (long i = 0; i < (1L << 24) + 12345; ++i) {
        stepped.Next();
    }
    jumped.Skip((1ull << 24) + 12345);
    EXPECT_TRUE(jumped == stepped);
    EXPECT_EQ(jumped.Next(), stepped.Next());
}

// Counts too long to step through: jumps compose as counts add.
TEST(RandomSequence, LargeSkipsCompose) {
    struct Case {
        std::uint64_t a, b;
    };
    const Case cases[] = {
        {1ull << 40, 1ull << 40},       {(1ull << 40) + 7, 123'456'789},  {5, (1ull << 50) - 5},
        {1ull << 62, (1ull << 62) + 1}, {(1ull << 63) - 1, (1ull << 63)}, {4096, 4095},
    };
    for (const Case& c : cases) {
        RandomState split(5u);
        split.Skip(c.a);
        split.Skip(c.b);
        RandomState whole(5u);
        whole.Skip(c.a + c.b);
        EXPECT_TRUE(split == whole) << c.a << " + " << c.b;
        EXPECT_EQ(split.Next(), whole.Next()) << c.a << " + " << c.b;
    }
}

TEST(RandomSequence, SaveAndRestore) {
    SeedRandom(2718u);
    SkipRandom(1000);
    const RandomState saved = SaveRandom();
    const std::vector<int> following = OurValues(100);
    SeedRandom(1u);
    EXPECT_FALSE(SaveRandom() == saved);
    RestoreRandom(saved);
    EXPECT_TRUE(SaveRandom() == saved);
    EXPECT_EQ(OurValues(100), following);
    EXPECT_EQ(following, LibraryValues(2718u, 1000, 100));
}

// States compare by the values they give next, not by where their window starts.
TEST(RandomSequence, StatesCompareByWhatFollows) {
    RandomState stepped(8u), jumped(8u);
    EXPECT_TRUE(stepped == jumped);
    stepped.Next();
    EXPECT_FALSE(stepped == jumped);
    // One by one the window ends 4128 % 31 = 5 words on; the jump restarts it at 0.
    for (int i = 1; i < 4128; ++i) {
        stepped.Next();
    }
    jumped.Skip(4128);
    EXPECT_TRUE(stepped == jumped);
}

} // namespace
