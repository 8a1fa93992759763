// The C-library conversions that the WebAssembly build uses must give what <charconv>
// gives natively: the same shortest text for every float, the same tokens accepted.
#include "geometry/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A failed conversion yields an empty string, so it shows up as a mismatch against any real text.
std::string CharconvText(float value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

// The function under test returns the end of what it wrote, and the string is built from that
// pointer pair; returning the start of the buffer therefore reads as empty text.
std::string CLibraryText(float value) {
    char buffer[64];
    return std::string(buffer, c_library::ShortestFloatText(buffer, buffer + sizeof buffer, value));
}

// Copying the bytes reinterprets the pattern without breaking aliasing rules; any pattern is
// allowed, including those of NaN and infinity.
float FromBits(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(FloatText, ShortestTextMatchesCharconv) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.5f,
                                 1e-5f,
                                 0.1f,
                                 1.0f / 3,
                                 123456.0f,
                                 1e7f,
                                 1e8f,
                                 123456792.0f,
                                 1e20f,
                                 3.4028235e38f,
                                 1.17549435e-38f,
                                 1e-45f,
                                 2.5f,
                                 100.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    // The range runs from the smallest subnormal, 2^-149, to the largest finite power of two,
    // 2^127; the neighbour below each is added too, which for 2^-149 is zero.
    for (int e = -149; e <= 127; ++e) { // every power of two: the rounding interval is lopsided
        values.push_back(std::ldexp(1.0f, e));
        values.push_back(std::nextafter(std::ldexp(1.0f, e), 0.0f));
    }
    // The fixed seed draws the same bit patterns on every run, so a reported mismatch can be
    // reproduced.
    std::mt19937 random(27);
    for (int i = 0; i < 200000; ++i) {
        const float value = FromBits(static_cast<std::uint32_t>(random()));
        // Random patterns also hit NaN and infinity; those are dropped here, and the two
        // infinities are listed by hand above.
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    std::uniform_real_distribution<float> scene(-10.0f, 10.0f); // coordinates of a run
    for (int i = 0; i < 100000; ++i) {
        values.push_back(scene(random));
    }
    int mismatches = 0;
    for (const float value : values) {
        // The count rises only when the texts differ, and goes on past ten while the detailed
        // reports stop there.
        if (CLibraryText(value) != CharconvText(value) && ++mismatches <= 10) {
            ADD_FAILURE() << "bits " << std::hex << FloatBits(value) << ": " << CLibraryText(value)
                          << " against " << CharconvText(value);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatText, TextThatDoesNotFitGivesNothing) {
    char buffer[4];
    // "0.123" needs five characters and the buffer holds four, so the returned end must equal the
    // start.
    EXPECT_EQ(c_library::ShortestFloatText(buffer, buffer + sizeof buffer, 0.123f), buffer);
    EXPECT_EQ(ShortestFloatText(buffer, buffer + sizeof buffer, 0.123f), buffer);
}

TEST(FloatText, WholeTokensReadAsCharconvReadsThem) {
    const char* tokens[] = {"0",    "-0",   "1",   "1.5",  "-2.25", "1e5",     "1E5",    "1e+5",
                            "1e-5", ".5",   "5.",  "0.1",  "1e400", "-1e400",  "1e-400", "",
                            " 1",   "1 ",   "+1",  "0x10", "1e",    "1.2.3",   "abc",    "inf",
                            "nan",  "-inf", "1,5", "--1",  "1e5x",  "4.9e-324"};
    for (const char* token : tokens) {
        const char* last = token + std::strlen(token);
        // Neither output starts at a value that a token spells, so a reader that reports success
        // without storing a result is caught.
        double expected = -7.0, got = -7.0;
        const auto [end, ec] = std::from_chars(token, last, expected, std::chars_format::general);
        // from_chars stops at the first character it cannot use: "1e5x" parses as 1e5 but leaves
        // the x, so reaching the end is required as well.
        const bool charconv = ec == std::errc() && end == last;
        const bool cLibrary = c_library::ReadWholeDouble(token, last, got);
        if (std::string(token) == "inf" || std::string(token) == "nan" ||
            std::string(token) == "-inf") {
            // Either way no finite value comes out; the caller refuses what is not finite.
            EXPECT_TRUE(!cLibrary || !std::isfinite(got)) << token;
            continue;
        }
        EXPECT_EQ(cLibrary, charconv) << '"' << token << '"';
        if (cLibrary && charconv) {
            // Comparing bits tells -0 from 0, which the comparison of doubles below treats as
            // equal.
            EXPECT_EQ(FloatBits(static_cast<float>(got)), FloatBits(static_cast<float>(expected)))
                << token;
            EXPECT_EQ(got, expected) << token;
        }
    }
}

} // namespace
