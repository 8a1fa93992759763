#pragma once

// The bits of a float, and float and double values as text: the shortest text that reads
// back as the same value, and the strict reading of a whole token. The standard library's
// <bit> and <charconv> do this; the libc++ of Debian's emscripten (libc++ 13, the
// WebAssembly build) has neither std::bit_cast nor the floating-point conversions, so
// there the same results come from the C library (musl: correctly rounded both ways).

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define QUILMORA_FLOAT_TEXT_FROM_C_LIBRARY 1
#else
#define QUILMORA_FLOAT_TEXT_FROM_C_LIBRARY 0
#endif

// The C library's way, built everywhere so that the native tests hold it to <charconv>.
namespace c_library {

inline char* ShortestFloatText(char* first, char* last, float value) {
    std::string text;
    if (value == 0.0f || value != value || value - value != 0.0f) {
        char special[16];
        std::snprintf(special, sizeof special, "%g", static_cast<double>(value));
        text = special;
    } else {
        // The fewest significant digits that read back as value, then the shorter of the
        // fixed and the scientific form (fixed on a tie), as to_chars chooses. Of the two
        // decimals of that many digits around value the nearer is tried first (the even
        // one when value lies halfway), then the other: at a power of two the values that
        // read back reach farther above than below.
        const bool negative = value < 0.0f;
        const double magnitude = std::fabs(static_cast<double>(value));
        char exact[160]; // every float has an exact decimal expansion of at most 112 digits
        std::snprintf(exact, sizeof exact, "%.120e", magnitude);
        const char* e = std::strchr(exact, 'e');
        const int leading = std::atoi(e + 1);
        std::string all;
        for (const char* c = exact; c != e; ++c) {
            if (*c != '.') {
                all += *c;
            }
        }
        std::string digits;
        int exponent = 0;
        for (int count = 1; count <= 9 && digits.empty(); ++count) {
            long long below = 0;
            for (int i = 0; i < count; ++i) {
                below = below * 10 + (all[i] - '0');
            }
            const std::string rest = all.substr(count);
            const bool restZero = rest.find_first_not_of('0') == std::string::npos;
            const bool half = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
            const bool upFirst = !restZero && (rest[0] > '5' || (rest[0] == '5' && !half) ||
                                               (half && below % 2 == 1));
            const int power = leading - (count - 1);
            for (const long long m : {upFirst ? below + 1 : below, upFirst ? below : below + 1}) {
                char candidate[40];
                std::snprintf(candidate, sizeof candidate, "%llde%d", m, power);
                if (m > 0 && std::strtof(candidate, nullptr) == static_cast<float>(magnitude)) {
                    digits = std::to_string(m);
                    exponent = power + static_cast<int>(digits.size()) - 1;
                    break;
                }
            }
        }
        while (digits.size() > 1 && digits.back() == '0') {
            digits.pop_back();
        }
        const int n = static_cast<int>(digits.size());
        std::string fixed;
        if (exponent >= n - 1) {
            // A whole number: its exact digits.
            char whole[64];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
            fixed = whole;
        } else if (exponent >= 0) {
            fixed = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
        } else {
            fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        char power[16];
        std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
        const std::string sci =
            digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : std::string()) + power;
        text = (negative ? "-" : "") + (fixed.size() <= sci.size() ? fixed : sci);
    }
    if (text.size() > static_cast<std::size_t>(last - first)) {
        return first;
    }
    std::memcpy(first, text.data(), text.size());
    return first + text.size();
}

inline bool ReadWholeDouble(const char* first, const char* last, double& value) {
    const std::string token(first, last);
    if (token.empty() || token[0] == '+' ||
        token.find_first_of(" \t\n\v\f\rxX") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(token.c_str(), &end);
    // Out of range is a value that became 0 or infinite; a subnormal one reads as it is.
    if (end != token.c_str() + token.size() || (errno == ERANGE && (v == 0.0 || v - v != 0.0))) {
        return false;
    }
    value = v;
    return true;
}

} // namespace c_library

inline std::uint32_t FloatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Writes value into [first, last) as the shortest text that reads back as the same float
// (std::to_chars without a format); returns the end, or first when it does not fit.
inline char* ShortestFloatText(char* first, char* last, float value) {
#if QUILMORA_FLOAT_TEXT_FROM_C_LIBRARY
    return c_library::ShortestFloatText(first, last, value);
#else
    const auto [end, ec] = std::to_chars(first, last, value);
    return ec == std::errc() ? end : first;
#endif
}

// Reads the whole of [first, last) as a double in the general format (no leading blank
// or '+', no hexadecimal); false when any of it is not part of the number or the text is
// out of range.
inline bool ReadWholeDouble(const char* first, const char* last, double& value) {
#if QUILMORA_FLOAT_TEXT_FROM_C_LIBRARY
    return c_library::ReadWholeDouble(first, last, value);
#else
    double v = 0.0;
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || end != last) {
        return false;
    }
    value = v;
    return true;
#endif
}
