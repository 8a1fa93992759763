#pragma once

// Inside the library, for the tool and the window as well: the frame a mesh is carried
// into before it becomes a solid of the engine, the checks that need it, and the
// conversion itself. The public Validate and Intersect are made of these.

#include <array>

#include "mesh/result_mesh.h"
#include "quilmora/quilmora.h"

namespace quilmora::detail {

// Engine point = (input point - center) * scale.
struct Frame {
    std::array<double, 3> center{0.0, 0.0, 0.0};
    double scale = 1.0;
};

// What can be checked without a frame: empty, coordinates, faces' corners, the face
// count and the edges (closed, manifold, consistently oriented).
Validation CheckStructure(const Mesh& mesh);

// The frame Intersect runs in: the box of the faces' corners of a (and of b when given)
// centred on the origin and scaled by the power of two that brings its longest side into
// [2, 4). For meshes that passed CheckStructure.
Frame PairFrame(const Mesh& a, const Mesh* b);

// The frame that gives a mesh the catalogue's size, as a unit of the scene takes it: its
// box centred on the origin, its longest side 3 (the long side of the catalogue's box).
Frame CatalogueFrame(const Mesh& mesh);

// What is measured in the frame, against the engine's tolerance: faces' area, corners
// nearer than the tolerance, planarity, and the sign of the volume. For meshes that
// passed CheckStructure.
Validation CheckGeometry(const Mesh& mesh, const Frame& frame);

// Both checks, CheckGeometry in the given frame.
Validation ValidateIn(const Mesh& mesh, const Frame& frame);

// The mesh in the frame, one group, float points (rounded from the double frame); the
// second form takes the faces over.
mesh::IndexedMesh InFrame(const Mesh& mesh, const Frame& frame);
mesh::IndexedMesh InFrame(Mesh&& mesh, const Frame& frame);

// A point of the frame back in the input's units.
std::array<double, 3> FromFrame(const std::array<float, 3>& p, const Frame& frame);

} // namespace quilmora::detail
