#pragma once

// A solid of the user's own for one side of the pair (File > Open Red Solid... and Open
// Blue Solid...): a mesh file read and validated by the library, centred on the origin and
// scaled so that the longest side of its box is kOpenedSolidSize, the catalogue's size (the
// sphere's diameter, the box's longest side), where the engine's tolerance is made for.
// No windows here: the view asks for the file and shows the fault.

#include <memory>
#include <string>

#include "quilmora/quilmora.h"

class CPlaneObject;

inline constexpr double kOpenedSolidSize = 3.0;

struct OpenedSolid {
    std::shared_ptr<const CPlaneObject> solid; // null when the file cannot be used
    std::string problem; // why, in one line without a final stop, when it cannot
};

OpenedSolid ReadSolidFile(const std::string& path);

// A valid mesh (quilmora::Validate says Ok) as a solid centred and at the catalogue's size;
// its faces' colours are drawn and the sequence put back. Null with the problem when a
// face has fewer than three corners apart by the tolerance at that size.
std::unique_ptr<CPlaneObject> SolidFromMesh(const quilmora::Mesh& mesh, std::string& problem);
