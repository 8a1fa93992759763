#pragma once

// An exact reference for the common part of two solids, for the tests only: CGAL's
// corefinement on exact rational coordinates (Epeck: GMP/MPFR), which stays right on
// coincident faces, touching solids and offsets of any size. The program never uses it.
//
// Input: closed meshes as points and index rings (each ring a planar polygon, turned so
// that it winds counter-clockwise seen from outside; rings of more than three corners are
// cut into triangles here). The points are the engine's float coordinates, read exactly.

#include <array>
#include <string>
#include <vector>

class CPlaneObject;

namespace cgalref {

struct Mesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int>> faces;
};

struct Intersection {
    // False when the inputs are no closed, bounding surfaces CGAL can intersect (self
    // crossing, open, degenerate); then `error` says why and nothing else is set.
    bool valid = false;
    std::string error;
    double volume = 0.0; // of the common part, rounded to double from the exact value
    bool closed = false; // the exact common part's surface has no border edge
    bool empty = false;  // no triangle left: the solids share no volume
};

// Exact intersection of the solids bounded by a and b.
Intersection Intersect(const Mesh& a, const Mesh& b);

// The other set operations, as exact (CGAL's corefine_and_compute_union and _difference);
// the result as for Intersect: its volume, closed, empty. Difference is a minus b.
enum class Operation { Intersection, Union, Difference };
Intersection Combine(const Mesh& a, const Mesh& b, Operation operation);

// Exact volume bounded by a closed mesh, as a check of the input itself.
double Volume(const Mesh& m);

// A solid's faces as reference input: corners shared through the solid's listed vertices
// (a ring vertex stands for the first listed one it is near, else for its exact
// position), each face's own ring turned to wind
// with its plane normal, faces with holes as their triangles. Faces of fewer than three
// corners are left out.
Mesh MeshOfSolid(const CPlaneObject& solid);

} // namespace cgalref
