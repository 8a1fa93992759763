#include "random.h"

namespace {

constexpr int kWords = 31;

// A polynomial of degree below 31 over Z/2^32, coefficient of x^i at [i]: a remainder
// modulo x^31 - x^28 - 1, the characteristic polynomial of r[i] = r[i-31] + r[i-3].
using Remainder = std::array<std::uint32_t, kWords>;

Remainder Square(const Remainder& a) {
    std::array<std::uint32_t, 2 * kWords - 1> t{};
    for (int i = 0; i < kWords; ++i) {
        t[2 * i] += a[i] * a[i];
        const std::uint32_t twice = 2 * a[i];
        for (int j = i + 1; j < kWords; ++j) {
            t[i + j] += twice * a[j];
        }
    }
    // x^k = x^(k-3) + x^(k-31), from the top down so that every term lands below x^31.
    for (int k = 2 * kWords - 2; k >= kWords; --k) {
        t[k - 3] += t[k];
        t[k - kWords] += t[k];
    }
    Remainder r;
    for (int i = 0; i < kWords; ++i) {
        r[i] = t[i];
    }
    return r;
}

Remainder TimesX(const Remainder& a) {
    Remainder r;
    const std::uint32_t top = a[kWords - 1];
    for (int i = kWords - 1; i > 0; --i) {
        r[i] = a[i - 1];
    }
    r[0] = top;
    r[28] += top;
    return r;
}

// x^count modulo the characteristic polynomial, by squaring from the highest bit down.
Remainder PowerOfX(std::uint64_t count) {
    Remainder r{};
    r[0] = 1;
    int bit = 63;
    while (bit > 0 && ((count >> bit) & 1u) == 0) {
        --bit;
    }
    for (; bit >= 0; --bit) {
        r = Square(r);
        if ((count >> bit) & 1u) {
            r = TimesX(r);
        }
    }
    return r;
}

// Below this many draws stepping one by one is cheaper than the jump.
constexpr std::uint64_t kStepLimit = 4096;

// Seeded with 1 at compile time, as rand() is before any srand().
constinit thread_local RandomState t_State{1u};

} // namespace

void RandomState::Skip(std::uint64_t count) {
    if (count < kStepLimit) {
        for (std::uint64_t i = 0; i < count; ++i) {
            Next();
        }
        return;
    }
    // With x^count = sum c[j] x^j, r[n + count + k] = sum c[j] r[n + k + j]: the window
    // r[n] .. r[n + 60] gives the 31 words count draws ahead.
    const Remainder c = PowerOfX(count);
    std::array<std::uint32_t, 2 * kWords - 1> e;
    for (int k = 0; k < kWords; ++k) {
        e[k] = m_Words[(m_Oldest + k) % kWords];
    }
    for (int k = kWords; k < 2 * kWords - 1; ++k) {
        e[k] = e[k - kWords] + e[k - 3];
    }
    for (int k = 0; k < kWords; ++k) {
        std::uint32_t word = 0;
        for (int j = 0; j < kWords; ++j) {
            word += c[j] * e[k + j];
        }
        m_Words[k] = word;
    }
    m_Oldest = 0;
}

bool RandomState::operator==(const RandomState& other) const {
    for (int k = 0; k < kWords; ++k) {
        if (m_Words[(m_Oldest + k) % kWords] != other.m_Words[(other.m_Oldest + k) % kWords]) {
            return false;
        }
    }
    return true;
}

void SeedRandom(unsigned seed) {
    t_State.Seed(seed);
}

int NextRandom() {
    return t_State.Next();
}

void NextRandoms(int* values, int count) {
    RandomState& state = t_State;
    for (int i = 0; i < count; ++i) {
        values[i] = state.Next();
    }
}

void SkipRandom(std::uint64_t count) {
    t_State.Skip(count);
}

RandomState SaveRandom() {
    return t_State;
}

void RestoreRandom(const RandomState& state) {
    t_State = state;
}
