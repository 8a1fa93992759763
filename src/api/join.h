#pragma once

// Pairs of triangles of one mesh that make one convex quad in one plane are given to the
// engine as that quad: a mesh of triangles that came from quads (a box exported as STL, a
// quad mesh triangulated, the catalogue's curved solids) takes 20 to 60 % less time that
// way (one face cut instead of two per quad, and fewer seams between pieces of one plane),
// with the same common part (docs/performance.md). The
// pairs are found greedily in face order: a triangle takes the first of its neighbours
// (across its edges in ring order) that is not taken, whose far corner lies within
// VEC_EPSILON / 2 of its plane, and with which it makes a quad whose four corners turn the
// same way, none of them straight (within the tolerance). Nothing else is joined, so the
// engine still gets only convex faces.
//
// Sources: a piece of a quad comes from the triangle on the side of the quad's diagonal
// where its centroid lies.

#include <array>
#include <cstdint>
#include <vector>

#include "api/frame.h"

namespace quilmora::detail {

struct Joined {
    Mesh mesh; // in the input's frame: the input's points, the faces as the engine gets them
    // Per face of mesh: the input face it is, or the first of the two triangles it joins.
    std::vector<std::uint32_t> first;
    // Per face of mesh: the second triangle, or the same as first for a face not joined.
    std::vector<std::uint32_t> second;
};

// The mesh's triangles joined into quads where they can be, with the frame's scale for
// the tolerance. For meshes that passed validation.
Joined JoinQuads(const Mesh& mesh, const Frame& frame);

// The input face a piece of the joined face f comes from, by the centroid of the piece's
// corners (in the input's units).
std::uint32_t SourceOfPiece(const Joined& joined, const Mesh& input, std::uint32_t f,
                            const std::array<double, 3>& centroid);

} // namespace quilmora::detail
