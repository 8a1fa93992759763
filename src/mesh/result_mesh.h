#pragma once

// The result mesh: the faces of solids (the baked inputs, the result units) as one
// indexed mesh, and its file formats (OBJ, OFF) with an all-or-nothing file writer. The
// stage only reads faces: it changes no engine output and draws nothing from rand().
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

// Writes each (path, content) to a temporary file beside its path, then renames them
// all into place. On any failure removes every temporary and returns the reason (one
// line); files renamed before the failure are removed too. Empty on success.
std::string WriteFilesAtomically(const std::vector<std::pair<std::string, std::string>>& files);

} // namespace mesh
