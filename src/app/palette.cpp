/*
 * Builds a colour table by cutting each index into bit fields and mapping each field to 0 ... 255
 * through a ramp for its width. CreateRGBPalette calls ComponentFromIndex once per channel for
 * each entry and, for the 3-3-2 layout, then overwrites twelve entries. The functions share
 * constant tables alone, so equal formats give equal palettes.
 */
#include "palette.h"

namespace {

// Each ramp spreads its steps evenly over 0 ... 255, rounded: step 3 of 7 is 109.
const unsigned char kRamp1[2] = {0, 255};
const unsigned char kRamp2[4] = {0, 85, 170, 255};
const unsigned char kRamp3[8] = {0, 36, 73, 109, 146, 182, 219, 255};

struct SystemColour {
    int index;
    unsigned char red, green, blue;
};

const SystemColour kSystemColours[12] = {
    {3, 128, 0, 0},       {24, 0, 128, 0},      {27, 128, 128, 0},    {64, 0, 0, 128},
    {67, 128, 0, 128},    {88, 0, 128, 128},    {173, 192, 192, 192}, {181, 192, 220, 192},
    {236, 166, 202, 240}, {247, 255, 251, 240}, {164, 160, 160, 164}, {91, 128, 128, 128},
};

} // namespace

unsigned char ComponentFromIndex(int i, int bits, int shift) {
    if (shift < 0 || shift > 30) {
        return 0;
    }
    // Bits above the field are masked off below: index 173 with 3 bits at shift 3 gives 21, then
    // 21 & 7 = 5, so 182.
    const unsigned v = static_cast<unsigned>(i) >> shift;
    switch (bits) {
    case 1:
        return kRamp1[v & 1];
    case 2:
        return kRamp2[v & 3];
    case 3:
        return kRamp3[v & 7];
    default:
        return 0;
    }
}

std::vector<PaletteEntry> CreateRGBPalette(const PixelColorBits& format) {
    if (format.colorBits < 0 || format.colorBits > 16) {
        return {};
    }
    const int n = 1 << format.colorBits;
    std::vector<PaletteEntry> entries(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        PaletteEntry& e = entries[static_cast<std::size_t>(i)];
        e.red = ComponentFromIndex(i, format.redBits, format.redShift);
        e.green = ComponentFromIndex(i, format.greenBits, format.greenShift);
        e.blue = ComponentFromIndex(i, format.blueBits, format.blueShift);
        e.flags = 0;
    }
    const bool is332 = format.colorBits == 8 && format.redBits == 3 && format.redShift == 0 &&
                       format.greenBits == 3 && format.greenShift == 3 && format.blueBits == 2 &&
                       format.blueShift == 6;
    if (is332) {
        // Has to follow the loop above, which would otherwise overwrite these entries: entry 173
        // goes from 182, 182, 170 to 192, 192, 192.
        for (const SystemColour& c : kSystemColours) {
            PaletteEntry& e = entries[static_cast<std::size_t>(c.index)];
            e.red = c.red;
            e.green = c.green;
            e.blue = c.blue;
            e.flags = 0;
        }
    }
    return entries;
}
