#pragma once

// Inside the mesh library: BuildIndexedMesh with, per mesh face, the face it was made
// from (a face with holes gives several triangles, each naming it), for the stages that
// need the source planes.

#include <cmath>
#include <vector>

#include "mesh/result_mesh.h"

namespace mesh::detail {

// The cell of coordinate c among cells `cell` wide: floor(c / cell), for every c. Far out
// (|c / cell| of 2^62 and more, where a float's spacing is many cells wide anyway) the
// quotient is held at +-2^62, and a coordinate that is not a number falls in cell 0: such
// points share a cell and the exact distance tests that follow decide alone, while a
// neighbour's cell number (+-1) still fits the type.
inline long long CellIndex(double c, double cell) {
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    const double q = std::floor(c / cell);
    if (std::isnan(q)) {
        return 0;
    }
    if (q >= kLimit) {
        return 1LL << 62;
    }
    if (q <= -kLimit) {
        return -(1LL << 62);
    }
    return static_cast<long long>(q);
}

// With sources null, exactly BuildIndexedMesh; else sources gets one entry per mesh face.
IndexedMesh BuildWelded(const std::vector<MeshGroup>& groups,
                        std::vector<const CPlaneArea*>* sources);

} // namespace mesh::detail
