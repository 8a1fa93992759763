/*
 * Checks how a palette is built from a pixel format's bit counts and shifts. CreateRGBPalette
 * makes one entry per index, two to the power of the total bits, and ComponentFromIndex cuts a
 * component's bits out of the index and spreads them over 0 to 255. The 3-3-2 layout with red
 * lowest also has twelve entries replaced by fixed system colours. The tests compare known entries
 * first, then use ComponentFromIndex as the reference for the rest, so its own values are pinned
 * separately.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "app/palette.h"

namespace {

using Rgb = std::tuple<int, int, int>;

Rgb ColourOf(const PaletteEntry& e) {
    return {e.red, e.green, e.blue};
}

// Total bits, then the bit count and shift of red, green and blue: red in bits 0 to 2, green in 3
// to 5, blue in 6 and 7.
const PixelColorBits k332{8, 3, 0, 3, 3, 2, 6};

TEST(CreateRGBPalette, ThreeThreeTwoSpreadsTheIndexBits) {
    const std::vector<PaletteEntry> palette = CreateRGBPalette(k332);
    // Stops the test here on a wrong size, because the lookups below index up to 255 unchecked.
    ASSERT_EQ(palette.size(), 256u);
    // Index bits bbgggrrr; entries away from the twelve system colours.
    const struct {
        int index;
        Rgb colour;
    } cases[] = {
        {0, {0, 0, 0}},
        {1, {36, 0, 0}},
        {7, {255, 0, 0}},
        {8, {0, 36, 0}},
        {56, {0, 255, 0}},
        {0x40 | 1, {36, 0, 85}},
        {128, {0, 0, 170}},
        {192, {0, 0, 255}},
        {255, {255, 255, 255}},
        {0b10101110, {219, 182, 170}},
        {0b01010010, {73, 73, 85}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourOf(palette[c.index]), c.colour) << "entry " << c.index;
    }
    for (const PaletteEntry& e : palette) {
        EXPECT_EQ(e.flags, 0);
    }
}

TEST(CreateRGBPalette, ThreeThreeTwoKeepsTheTwelveSystemColours) {
    const std::vector<PaletteEntry> palette = CreateRGBPalette(k332);
    ASSERT_EQ(palette.size(), 256u);
    // The plain spread would give other values: entry 3 would be (109, 0, 0) rather than (128, 0,
    // 0).
    const struct {
        int index;
        Rgb colour;
    } system[] = {
        {3, {128, 0, 0}},       {24, {0, 128, 0}},      {27, {128, 128, 0}},
        {64, {0, 0, 128}},      {67, {128, 0, 128}},    {88, {0, 128, 128}},
        {173, {192, 192, 192}}, {181, {192, 220, 192}}, {236, {166, 202, 240}},
        {247, {255, 251, 240}}, {164, {160, 160, 164}}, {91, {128, 128, 128}},
    };
    std::vector<bool> isSystem(256, false);
    for (const auto& c : system) {
        EXPECT_EQ(ColourOf(palette[c.index]), c.colour) << "entry " << c.index;
        isSystem[c.index] = true;
    }
    // Every other entry is the plain bit spread.
    for (int i = 0; i < 256; ++i) {
        if (!isSystem[i]) {
            const Rgb plain{ComponentFromIndex(i, 3, 0), ComponentFromIndex(i, 3, 3),
                            ComponentFromIndex(i, 2, 6)};
            EXPECT_EQ(ColourOf(palette[i]), plain) << "entry " << i;
        }
    }
}

TEST(CreateRGBPalette, OtherFormatsGetNoSystemColours) {
    // The same bit counts at other shifts, and a 3-3-2 split of a 7-bit format.
    const std::vector<PaletteEntry> swapped = CreateRGBPalette({8, 3, 5, 3, 2, 2, 0});
    ASSERT_EQ(swapped.size(), 256u);
    EXPECT_EQ(ColourOf(swapped[3]), Rgb(0, 0, 255));
    // 173 is 10101101: red 101 gives 182, green 011 gives 109, blue 01 gives 85. In the other
    // layout this index holds the system grey (192, 192, 192).
    EXPECT_EQ(ColourOf(swapped[173]), Rgb(182, 109, 85));

    const std::vector<PaletteEntry> small = CreateRGBPalette({4, 1, 0, 2, 1, 1, 3});
    ASSERT_EQ(small.size(), 16u);
    // One red bit, two green, one blue: red 1 gives 255, green 01 gives 85, blue 1 gives 255.
    EXPECT_EQ(ColourOf(small[0b1011]), Rgb(255, 85, 255));
    EXPECT_EQ(ColourOf(small[0b0110]), Rgb(0, 255, 0));
}

// Bits outside the component are ignored: 5 shifted right by 1 is 2, which is 170 on the two-bit
// ramp. Counts other than 1, 2 or 3 bits give 0, even with every index bit set.
TEST(CreateRGBPalette, ComponentRamps) {
    const struct {
        int index, bits, shift, value;
    } cases[] = {
        {1, 1, 0, 255},    {2, 1, 0, 0},    {2, 1, 1, 255},  {3, 2, 0, 255},
        {6, 2, 1, 255},    {5, 2, 1, 170},  {7, 3, 0, 255},  {4, 3, 0, 146},
        {0x38, 3, 3, 255}, {0xFF, 4, 0, 0}, {0xFF, 0, 0, 0}, {0xFF, 8, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComponentFromIndex(c.index, c.bits, c.shift), c.value)
            << c.index << " with " << c.bits << " bits at " << c.shift;
    }
}

TEST(CreateRGBPalette, BitCountsOutsideTheTableGiveNoEntries) {
    EXPECT_TRUE(CreateRGBPalette({-1, 3, 0, 3, 3, 2, 6}).empty());
    EXPECT_TRUE(CreateRGBPalette({24, 8, 0, 8, 8, 8, 16}).empty());
    // Zero bits is still a valid count: two to the power of 0 is one entry.
    EXPECT_EQ(CreateRGBPalette({0, 0, 0, 0, 0, 0, 0}).size(), 1u);
}

} // namespace
