#pragma once

// The logical palette of an 8-bit (or smaller) palette-indexed display: entry i spreads
// the bits of i over red, green and blue by the pixel format's bit counts and shifts.
// Qt hands out no palette-indexed formats, so the program never realises one; the table
// is kept as a pure function.

#include <vector>

struct PaletteEntry {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char flags = 0;
};

struct PixelColorBits {
    int colorBits = 0;
    int redBits = 0;
    int redShift = 0;
    int greenBits = 0;
    int greenShift = 0;
    int blueBits = 0;
    int blueShift = 0;
};

// The component for (bits, shift) of index i: (i >> shift) looked up in the ramp of
// 1, 2 or 3 bits; 0 for any other bit count.
unsigned char ComponentFromIndex(int i, int bits, int shift);

// 2^colorBits entries; the 3-3-2 format (red 3 at 0, green 3 at 3, blue 2 at 6) keeps
// the twelve fixed system colours. Empty for a bit count outside 0 ... 16.
std::vector<PaletteEntry> CreateRGBPalette(const PixelColorBits& format);
