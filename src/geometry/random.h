#pragma once

// The program's random sequence: exactly the values glibc's rand() gives after
// srand(seed), for every seed, so that scenes, colours and the draws a clipping run makes
// repeat those of the C library. glibc's default generator (TYPE_3 of random_r) keeps 31
// words over Z/2^32: seeded by w[0] = seed (0 taken as 1) and w[i] = 16807 w[i-1]
// mod 2147483647 for i < 31; then each step adds the word three places behind into the
// next word, r[i] = r[i-31] + r[i-3] over the words taken from w[3] round to w[2]. The
// first 310 sums are discarded and each value is a sum shifted right by one, in
// [0, kRandomMax].
//
// The recurrence is linear, so the state can also step ahead by a count without drawing
// each value (x^count modulo x^31 - x^28 - 1), in time logarithmic in the count.
//
// Each thread has its own state (thread_local), seeded with 1 until it is seeded, as
// rand() is before srand(). The program's sequence is the one of the main thread, where
// the scene, the tool and the clipping runs draw. Work on another thread (a clip run in
// the background, the pieces of a run spread over workers) draws from its own state and
// leaves the program's sequence alone; a run that must advance the program's sequence by
// the draws made elsewhere counts them and calls SkipRandom on the main thread.

#include <array>
#include <cstdint>

// glibc's RAND_MAX.
inline constexpr int kRandomMax = 2147483647;

// One generator state: the last 31 words of the recurrence. A value: copy it to save it.
class RandomState {
  public:
    constexpr explicit RandomState(unsigned seed = 1) { Seed(seed); }

    // As srand(seed) does.
    constexpr void Seed(unsigned seed) {
        if (seed == 0) {
            seed = 1;
        }
        m_Words[0] = seed;
        // 16807 word mod 2147483647 by Schrage's method, in glibc's signed arithmetic: the
        // word is a 32-bit signed integer, so a seed of 2^31 or more starts negative.
        std::int32_t word = static_cast<std::int32_t>(seed);
        for (int i = 1; i < kWords; ++i) {
            const std::int64_t hi = word / 127773;
            const std::int64_t lo = word % 127773;
            word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
            if (word < 0) {
                word += 2147483647;
            }
            m_Words[i] = static_cast<std::uint32_t>(word);
        }
        // glibc adds word 0 into word 3 first: the recurrence runs from word 3 on.
        m_Oldest = 3;
        for (int i = 0; i < 10 * kWords; ++i) {
            Next();
        }
    }

    // The next value, as rand() gives it.
    constexpr int Next() {
        // r[n + 31] = r[n] + r[n + 28] replaces r[n], the oldest word.
        const int lag = m_Oldest + kLag < kWords ? m_Oldest + kLag : m_Oldest + kLag - kWords;
        const std::uint32_t sum = m_Words[m_Oldest] + m_Words[lag];
        m_Words[m_Oldest] = sum;
        m_Oldest = m_Oldest + 1 < kWords ? m_Oldest + 1 : 0;
        return static_cast<int>(sum >> 1);
    }

    // As count calls of Next, in time logarithmic in count.
    void Skip(std::uint64_t count);

    // Same state: the same values follow.
    bool operator==(const RandomState& other) const;

  private:
    static constexpr int kWords = 31;
    static constexpr int kLag = 28;

    // m_Words[(m_Oldest + k) % 31] is r[n + k], k = 0 .. 30.
    std::array<std::uint32_t, kWords> m_Words{};
    int m_Oldest = 0;
};

// The calling thread's sequence: srand, rand and a step ahead by count draws.
void SeedRandom(unsigned seed);
int NextRandom();
// count values of the calling thread's sequence into values, in order: count NextRandom
// calls with the thread's state looked up once.
void NextRandoms(int* values, int count);
void SkipRandom(std::uint64_t count);

// The calling thread's state, to be put back later with RestoreRandom.
RandomState SaveRandom();
void RestoreRandom(const RandomState& state);
