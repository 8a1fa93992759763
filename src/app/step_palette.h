#pragma once

// The colours of Step by Step, shared by the 3D overlay, the 2D picture, the dock's
// legend and the saved SVG, so that a layer has one colour wherever it is drawn. Plain
// 0-255 channels: the overlay hands them to GL, the picture to Qt.

#include <array>

struct StepRgb {
    int r = 0, g = 0, b = 0;
};

namespace step_palette {

inline constexpr StepRgb kFace{240, 150, 0};     // the face being cut
inline constexpr StepRgb kSection{0, 150, 70};   // the other solid's section
inline constexpr StepRgb kChord{60, 60, 60};     // its chords, before they are joined
inline constexpr StepRgb kEntering{30, 90, 220}; // a crossing where the face enters
inline constexpr StepRgb kLeaving{210, 0, 150};  // a crossing where the face leaves
inline constexpr StepRgb kWalk{130, 60, 200};    // the walk along the boundaries
inline constexpr StepRgb kPiece{0, 170, 180};    // the pieces found and lifted
inline constexpr StepRgb kPlane{115, 115, 128};  // the face's plane (3D only)
inline constexpr StepRgb kCurrent{230, 180, 0};  // the current point list entry

struct LegendEntry {
    const char* name;
    StepRgb colour;
};
// In the order the steps bring them in.
inline constexpr std::array<LegendEntry, 7> kLegend{{{"face", kFace},
                                                     {"section", kSection},
                                                     {"chords", kChord},
                                                     {"crossing in", kEntering},
                                                     {"crossing out", kLeaving},
                                                     {"walk", kWalk},
                                                     {"pieces", kPiece}}};

// What "in" and "out" at a crossing mean, in one line.
inline constexpr const char* kDerivedNote =
    "in / out: the face's boundary enters / leaves the section there (derived from the "
    "clipper's inside test, which keeps no such labels)";

} // namespace step_palette
