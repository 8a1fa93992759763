#pragma once

// A solid of the user's own for one side of the pair (File > Open Red Solid... and Open
// Blue Solid...): a mesh file read and validated by the library, centred on the origin and
// scaled so that the longest side of its box is 3, the catalogue's size, for which the
// engine's tolerance is made (the library's catalogue frame). No windows here: the view
// asks for the file and shows the fault.

#include <memory>
#include <string>

class CPlaneObject;

struct OpenedSolid {
    std::shared_ptr<const CPlaneObject> solid; // null when the file cannot be used
    std::string problem; // why, in one line without a final stop, when it cannot
};

// Draws nothing from the program's random sequence.
OpenedSolid ReadSolidFile(const std::string& path);
