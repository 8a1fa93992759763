/*
 * Checks boolean operations on closed solids with CGAL's exact arithmetic. An engine solid first
 * becomes an indexed mesh, in which faces meeting at a corner share one point index. Each mesh is
 * then built into a CGAL surface and must pass a chain of checks before any volume or set
 * operation is computed from it. A failed check comes back as a text in the result, or as a zero
 * volume where only a number is returned.
 */
#include "cgal_reference.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "model/face.h"
#include "model/measure.h"
#include "model/solid.h"
#include "model/triangulate.h"

namespace cgalref {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Point = Kernel::Point_3;
using SurfaceMesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

// A ring as triangles: a triangle as it is, a larger ring handed to CGAL's face
// triangulation after it is built, so that non-convex planar rings come out right.
bool ToSurface(const Mesh& in, SurfaceMesh& out, std::string& error) {
    std::vector<Point> points;
    points.reserve(in.points.size());
    for (const auto& p : in.points) {
        // Doubles convert to the exact kernel without rounding. Every point is kept in its place,
        // so the face indices stay valid even when a face is skipped below.
        points.emplace_back(p[0], p[1], p[2]);
    }
    std::vector<std::vector<std::size_t>> faces;
    for (const auto& f : in.faces) {
        if (f.size() < 3) {
            continue;
        }
        faces.emplace_back(f.begin(), f.end());
    }
    // Building the mesh has this as its precondition. The test reads only indices: an edge used
    // twice in the same direction fails, so neighbouring rings must share point indices and wind
    // alike.
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) {
        error = "the faces do not form a manifold, consistently oriented surface";
        return false;
    }
    PMP::polygon_soup_to_polygon_mesh(points, faces, out);
    // A skipped or absent face shows up here as a border. The later checks build on this order:
    // the self-intersection test needs triangles, and the volume test needs a closed triangle
    // mesh.
    if (!CGAL::is_closed(out)) {
        error = "the surface is not closed";
        return false;
    }
    if (!PMP::triangulate_faces(out)) {
        error = "a face could not be cut into triangles";
        return false;
    }
    if (PMP::does_self_intersect(out)) {
        error = "the surface crosses itself";
        return false;
    }
    if (!PMP::does_bound_a_volume(out)) {
        error = "the surface bounds no volume";
        return false;
    }
    return true;
}

} // namespace

Intersection Intersect(const Mesh& a, const Mesh& b) {
    return Combine(a, b, Operation::Intersection);
}

Intersection Combine(const Mesh& a, const Mesh& b, Operation operation) {
    Intersection r;
    SurfaceMesh ma;
    SurfaceMesh mb;
    // The check's text lands in r.error and is then prefixed, giving for example "first operand:
    // the surface is not closed". r.valid stays false on every early return.
    if (!ToSurface(a, ma, r.error)) {
        r.error = "first operand: " + r.error;
        return r;
    }
    if (!ToSurface(b, mb, r.error)) {
        r.error = "second operand: " + r.error;
        return r;
    }
    SurfaceMesh common;
    bool built = false;
    switch (operation) {
    case Operation::Intersection:
        // Corefinement also cuts new edges into ma and mb, which is harmless because both are
        // local copies of the operands.
        built = PMP::corefine_and_compute_intersection(ma, mb, common);
        break;
    case Operation::Union:
        built = PMP::corefine_and_compute_union(ma, mb, common);
        break;
    case Operation::Difference:
        built = PMP::corefine_and_compute_difference(ma, mb, common);
        break;
    }
    // CGAL returns false when the result cannot be represented as a manifold surface.
    if (!built) {
        r.error = "the corefinement could not build the result";
        return r;
    }
    r.valid = true;
    r.empty = common.number_of_faces() == 0;
    // A mesh without faces has no border either and would count as closed, so emptiness is tested
    // first.
    r.closed = !r.empty && CGAL::is_closed(common);
    r.volume = r.empty ? 0.0 : CGAL::to_double(PMP::volume(common));
    return r;
}

double Volume(const Mesh& m) {
    SurfaceMesh s;
    std::string error;
    // The reason for a rejection is dropped here; the caller sees only 0.0.
    if (!ToSurface(m, s, error)) {
        return 0.0;
    }
    return CGAL::to_double(PMP::volume(s));
}

Mesh MeshOfSolid(const CPlaneObject& solid) {
    Mesh m;
    // The solid's listed vertices are its corners. A face may hold its own copy of a corner
    // (a point a few units in the last place from the listed one, which the vertex set
    // joins to it as lying within VEC_EPSILON): the copy stands for the first listed
    // vertex it is near, as it does for the solid itself. A ring vertex near none is
    // joined by its exact position.
    std::map<int, int> byListed;
    // Keyed by the bit patterns of the three floats, so vertices merge here only when all of them
    // agree bit for bit.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, int> byPosition;
    auto indexOf = [&](const Vector_3D* v) {
        const int listed = solid.m_Vertices.FindFirst(*v, v);
        if (listed >= 0) {
            // The index offered is the current point count. With 8 points stored, a new corner
            // gets index 8 and is then pushed into that slot; a known corner keeps its old index
            // and nothing is pushed. Both maps number into the same m.points, so a push without a
            // new entry, or the reverse, would shift later indices.
            const auto [it, added] = byListed.emplace(listed, static_cast<int>(m.points.size()));
            if (added) {
                // The listed vertex's position is stored, not that of the face's own copy, so the
                // result does not depend on which face comes first.
                const Vector_3D& p = *solid.m_Vertices[static_cast<std::size_t>(listed)];
                m.points.push_back({double(p.x), double(p.y), double(p.z)});
            }
            return it->second;
        }
        std::uint32_t bits[3];
        const float c[3] = {v->x, v->y, v->z};
        std::memcpy(bits, c, sizeof bits);
        const auto key = std::make_tuple(bits[0], bits[1], bits[2]);
        const auto [it, added] = byPosition.emplace(key, static_cast<int>(m.points.size()));
        if (added) {
            m.points.push_back({double(v->x), double(v->y), double(v->z)});
        }
        return it->second;
    };
    for (const CPlaneArea* face : solid.m_Faces) {
        if (face->m_Vertices.size() < 3) {
            continue;
        }
        // One sign per face decides the turn for both forms below, the whole ring and the
        // triangles.
        const bool reverse = measure::RingSign(*face) < 0;
        if (face->m_Children.empty()) {
            std::vector<int> ring;
            for (const Vector_3D* v : face->m_Vertices) {
                ring.push_back(indexOf(v));
            }
            if (reverse) {
                std::reverse(ring.begin(), ring.end());
            }
            m.faces.push_back(std::move(ring));
            continue;
        }
        // A single index ring cannot express holes, so such a face goes in as triangles. Their
        // corners pass through the same indexOf, which lets them join the neighbouring faces'
        // rings.
        for (const FaceTriangle& t : TriangulateFace(*face)) {
            std::vector<int> tri = {indexOf(t[0]), indexOf(t[1]), indexOf(t[2])};
            if (reverse) {
                // Swapping two corners reverses the winding: (4, 5, 6) becomes (4, 6, 5).
                std::swap(tri[1], tri[2]);
            }
            m.faces.push_back(std::move(tri));
        }
    }
    return m;
}

} // namespace cgalref
