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
        // The place in its group's face list of the face it was made from (every triangle
        // of a face with holes names that face).
        std::uint32_t source = 0;
    };
    std::vector<std::string> groups;
    std::vector<std::array<float, 3>> points;
    std::vector<Face> faces;
};

IndexedMesh BuildIndexedMesh(const std::vector<MeshGroup>& groups);

// The common part of a clipping run (the faces of its result units, or the copies of the
// inner solid's) as one mesh, closed by index wherever rounding alone kept it open. The
// engine computes every seam point more than once: where edge e of one solid (between its
// faces A and B) crosses face G of the other, it is a planar crossing in A's frame and
// another in B's, each lifted back, and a chord end on G computed in space. The copies
// can lie farther apart than VEC_EPSILON, and a copy on one face can sit on the edge of
// its neighbour that has no vertex there (a T-junction). The stage, after the welding
// of BuildIndexedMesh:
//
// 1. Provenance from the faces' own planes (each result face keeps its source face's
//    plane bit for bit): a ring edge runs along the one other plane that both its ends
//    lie on within VEC_EPSILON (the neighbour across it: the other solid's face for a
//    stretch of seam, the same solid's for a stretch of a source edge). A corner between
//    edges along planes X and Y of a face on plane F is the point F, X, Y meet; all three
//    copies of the seam point above carry {A, B, G}. Copies with the same three planes
//    become one vertex when they lie at most min(6 VEC_EPSILON / |det(nF, nX, nY)|, 2e-3)
//    apart: two points each within VEC_EPSILON of three planes are no farther apart than
//    that, so the bound grows as the faces meet at a grazing angle (det -> 0) and nothing
//    farther apart is merged. The vertex takes the position of the copy that lies nearest
//    all three planes (the largest of its three offsets is smallest): usually the chord
//    end, which lies on the edge exactly.
// 2. T-junctions: a ring edge that no other ring runs the opposite way is split at the
//    ends of such edges that lie on it (within VEC_EPSILON of the segment, strictly between
//    its ends and VEC_EPSILON or more from each), in order along it.
// 3. Where a vertex or an edge of one solid lies within a few tolerances of the other's
//    plane and the engine judged the meeting one way on one face and the other way on the
//    next, the copies carry different planes and leave a tiny hole: a loop of at most eight
//    open corners. Its corners become one vertex (at the corner nearest all planes of the
//    faces around it) when they lie no farther apart than the same bound, with the most
//    grazing meeting of a line of two of those planes with a third in place of det. A
//    loop whose corners fall into groups of near ones (each no wider than that bound) with
//    its edges running between any two groups as often one way as the other has each
//    group made one vertex: seams whose two sides run from shared points to two copies of
//    one point (one face ends its seam at a vertex of the other solid that it found on its
//    plane, the face beside it where the seam crosses its edge a few VEC_EPSILON on); then
//    2. once more.
// 4. A ring that runs out along an edge and straight back (..., a, b, a, ...: a copy left
//    on its own by 1., or a corner that 2. split into both edges beside a tip a few
//    VEC_EPSILON long) is closed over the spike, also across the ring's end; a ring left
//    with fewer than three corners goes with its face. After 1., after 3., and once the
//    splits are done (then 2. and this once more).
// 5. A connected part (faces joined by shared vertices) whose vertices all lie strictly
//    within VEC_EPSILON of one plane (tried: the planes of its faces and the one across
//    which its vertices spread least), so less than twice VEC_EPSILON thick, is a contact
//    and goes with its faces and the points only it used. Solids that overlap by about
//    the tolerance (a vertex or a vertex ring of one VEC_EPSILON inside a face of the
//    other) make such parts; the engine decides on-plane tests there at the part's own
//    scale, face by face, and 1. to 3., whose bounds grow at its grazing angles, fold it
//    into sheets. It bounds less than its thickness times the area it covers.
//
// A mesh that is closed already normally has nothing to pair or split and comes out as
// BuildIndexedMesh makes it, less its parts flatter than the tolerance. Planes rather
// than the two baked input solids: the window exports from the result units alone (after
// the merge, one unit holding both results' faces), which still carry every plane the
// provenance needs, while the inputs are gone by then. Closedness still is CheckMesh's to
// tell: a result the bounds cannot close is returned open. Draws nothing from rand().
IndexedMesh BuildResultMesh(const std::vector<MeshGroup>& groups);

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
// uses its three edges one way each. An edge that one ring of mesh runs more than once (a
// ring doubling back on itself, whose two uses pair up with each other) is misoriented
// whatever the triangles make of it.
struct MeshCheck {
    // At least one triangle, and every edge's uses pair up into opposite ways: no
    // boundary and no misoriented edge. An empty mesh bounds nothing: not closed.
    bool closed = false;
    std::size_t boundaryEdges = 0;    // used once
    std::size_t misorientedEdges = 0; // used more than once, not in opposite-way pairs, or
                                      // run more than once by one ring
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
