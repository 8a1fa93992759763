#pragma once

// A mesh file as a solid for a unit of the scene (the tool's --red-file and --blue-file,
// the window's Open Red Solid and Open Blue Solid): read, validated in the frame that gives
// it the catalogue's size (CatalogueFrame: centred on its box, its longest side 3), and
// made a solid of the engine in that frame. Draws nothing from rand().

#include <memory>
#include <string>

#include "quilmora/quilmora.h"

class CPlaneObject;

namespace quilmora::detail {

struct CatalogueSolid {
    std::unique_ptr<CPlaneObject> solid; // null on a fault
    Status status = Status::Ok;
    std::string error; // one line, the fault; empty when Ok
};

CatalogueSolid ReadCatalogueSolid(const std::string& path);
// The same for a mesh in hand.
CatalogueSolid MakeCatalogueSolid(const Mesh& mesh);

} // namespace quilmora::detail
