#pragma once

// A solid of the model made from an indexed mesh (the way in for solids that come from
// outside: files, the library's callers). It draws nothing from rand(): its faces are
// made quiet (the Scratch face) with the solid's material.
//
// Each point becomes one vertex of the solid; a point within VEC_EPSILON of one listed
// before shares that vertex, as the solid's vertex set has it. Each face becomes a ring
// of those vertices in its order (a corner that the ring already holds, or one near its
// last, is left out), its plane from Newell's normal of the whole ring in double, so that a
// ring whose first three corners lie nearly in a line still gets its plane; the constant
// is the mean of the corners' offsets. The faces keep the mesh's order: face i of the
// solid is face i of the mesh. Meant for meshes that bound a solid (validated before);
// any other gives a solid all the same.

#include <memory>

#include "mesh/result_mesh.h"

class CPlaneObject;

namespace mesh {

std::unique_ptr<CPlaneObject> SolidOfMesh(const IndexedMesh& mesh);

} // namespace mesh
