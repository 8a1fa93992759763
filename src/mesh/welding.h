#pragma once

// Inside the mesh library: BuildIndexedMesh with, per mesh face, the face it was made
// from (a face with holes gives several triangles, each naming it), for the stages that
// need the source planes.

#include <vector>

#include "mesh/result_mesh.h"

namespace mesh::detail {

// With sources null, exactly BuildIndexedMesh; else sources gets one entry per mesh face.
IndexedMesh BuildWelded(const std::vector<MeshGroup>& groups,
                        std::vector<const CPlaneArea*>* sources);

} // namespace mesh::detail
