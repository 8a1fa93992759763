#pragma once

// The result mesh: the faces of solids (the baked inputs, the result units) as one
// indexed mesh, its file formats (OBJ, OFF, binary STL) with an all-or-nothing file
// writer, and its closedness by index. The stage only reads faces: it changes no engine
// output and draws nothing from rand().
//
// Positions are welded: a point within VEC_EPSILON of one already taken (in double, from
// the float coordinates) shares that point's index, so faces that meet along an edge
// share its vertices by index, as mesh libraries need of a closed surface. Rings are
// written counter-clockwise about their face's plane normal (a ring that winds against
// it is reversed), so normals point out of solids built with outward normals. Faces
// with fewer than three distinct indices after welding are skipped. A face with holes
// (see model/face.h) is written as its triangles (model/triangulate.h), each oriented as
// its ring would be; the others are written as their rings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

class CPlaneArea;

namespace mesh {

struct MeshGroup {
    std::string name;
    const std::list<CPlaneArea*>* faces;
};

struct IndexedMesh {
    struct Face {
        std::size_t group;
        std::vector<std::uint32_t> ring; // 0-based indices into points
    };
    std::vector<std::string> groups;
    std::vector<std::array<float, 3>> points;
    std::vector<Face> faces;
};

IndexedMesh BuildIndexedMesh(const std::vector<MeshGroup>& groups);

// Wavefront OBJ: the positions, then per group a `g` line and its faces (1-based).
std::string ObjText(const IndexedMesh& mesh, const std::string& comment);
// OFF: header, counts, positions, faces; groups are not kept.
std::string OffText(const IndexedMesh& mesh);

// Binary STL (little endian): an 80-byte header holding `header` (cut or padded with zero
// bytes; one that begins with "solid", the mark of ASCII STL, gets a leading space), the
// triangle count (uint32), then per triangle of Triangulated(mesh) its unit normal from
// the right-hand rule (zero for a triangle of zero area), its three corners (float32 x,
// y, z each) and a zero uint16. Groups are not kept.
std::string StlText(const IndexedMesh& mesh, const std::string& header);

// The same mesh (points and groups unchanged) with every face as triangles, each wound
// like its ring: a triangle as it is; a convex ring as a fan, from the first corner that
// makes no triangle of zero area (else from the first); any other ring as TriangulateFace
// (model/triangulate.h) cuts it in its own plane, or as the fan from its first corner
// where that gives nothing. Every edge of a ring that does not cross itself is an
// edge of one of its triangles, so corners on straight stretches stay (in triangles of
// zero area at worst) and the edge counts of CheckMesh are those of the rings.
// Triangles that repeat an index (a ring that welding pinched) are left out.
IndexedMesh Triangulated(const IndexedMesh& mesh);

// Closedness by index of Triangulated(mesh). An edge is a pair of indices; each triangle
// uses its three edges one way each.
struct MeshCheck {
    // At least one triangle, and every edge's uses pair up into opposite ways: no
    // boundary and no misoriented edge. An empty mesh bounds nothing: not closed.
    bool closed = false;
    std::size_t boundaryEdges = 0;    // used once
    std::size_t misorientedEdges = 0; // used more than once, not in opposite-way pairs
    std::size_t nonmanifoldEdges = 0; // used by four triangles or more, in opposite pairs
    std::size_t vertices = 0;         // indices that some triangle uses
    std::size_t edges = 0;
    std::size_t triangles = 0;
    long long euler = 0; // vertices - edges + triangles
};

MeshCheck CheckMesh(const IndexedMesh& mesh);

// Writes each (path, content) to a temporary file beside its path, then renames them
// all into place. On any failure removes every temporary and returns the reason (one
// line); files renamed before the failure are removed too. Empty on success.
std::string WriteFilesAtomically(const std::vector<std::pair<std::string, std::string>>& files);

} // namespace mesh
