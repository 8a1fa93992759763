#include <algorithm>
#include <memory>

#include "mesh/result_mesh.h"
#include "model/face.h"
#include "model/triangulate.h"

namespace mesh {
namespace {

using Triangle = std::array<std::uint32_t, 3>;

struct Vec3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3d At(const IndexedMesh& mesh, std::uint32_t index) {
    const auto& p = mesh.points[index];
    return {p[0], p[1], p[2]};
}

Vec3d Sub(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

std::vector<Triangle> Fan(const std::vector<std::uint32_t>& ring, std::size_t apex) {
    std::vector<Triangle> fan;
    const std::size_t n = ring.size();
    for (std::size_t k = 1; k + 1 < n; ++k) {
        fan.push_back({ring[apex], ring[(apex + k) % n], ring[(apex + k + 1) % n]});
    }
    return fan;
}

Vec3d NewellNormal(const IndexedMesh& mesh, const std::vector<std::uint32_t>& ring) {
    Vec3d normal;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const Vec3d a = At(mesh, ring[k]);
        const Vec3d b = At(mesh, ring[(k + 1) % ring.size()]);
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return normal;
}

// Twice the area of the fan triangle apex, k, k + 1 along the normal.
double FanTurn(const IndexedMesh& mesh, const std::vector<std::uint32_t>& ring, std::size_t apex,
               std::size_t k, const Vec3d& normal) {
    const std::size_t n = ring.size();
    const Vec3d a = At(mesh, ring[apex]);
    const Vec3d b = At(mesh, ring[(apex + k) % n]);
    const Vec3d c = At(mesh, ring[(apex + k + 1) % n]);
    return Dot(Cross(Sub(b, a), Sub(c, a)), normal);
}

// Convex about the ring's own (Newell) normal: every corner turns left or goes straight,
// and so does every triangle of the fan from the first corner (which a ring that winds
// twice would break).
bool IsConvex(const IndexedMesh& mesh, const std::vector<std::uint32_t>& ring,
              const Vec3d& normal) {
    const std::size_t n = ring.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3d prev = At(mesh, ring[(k + n - 1) % n]);
        const Vec3d here = At(mesh, ring[k]);
        const Vec3d next = At(mesh, ring[(k + 1) % n]);
        if (Dot(Cross(Sub(here, prev), Sub(next, here)), normal) < 0.0) {
            return false;
        }
        if (k >= 1 && k + 1 < n && FanTurn(mesh, ring, 0, k, normal) < 0.0) {
            return false;
        }
    }
    return true;
}

// The first corner from which no fan triangle has zero area, else the first corner. A
// fan from a corner next to a straight stretch would make a triangle of zero area whose
// third edge runs along the stretch, doubling an edge that a neighbouring face uses.
std::size_t FanApex(const IndexedMesh& mesh, const std::vector<std::uint32_t>& ring,
                    const Vec3d& normal) {
    for (std::size_t apex = 0; apex < ring.size(); ++apex) {
        bool proper = true;
        for (std::size_t k = 1; k + 1 < ring.size() && proper; ++k) {
            proper = FanTurn(mesh, ring, apex, k, normal) > 0.0;
        }
        if (proper) {
            return apex;
        }
    }
    return 0;
}

// The ring as a scratch face (no owner, no rand() draws) of copies of its points, cut by
// TriangulateFace; the copies' addresses lead back to the ring's positions.
std::vector<Triangle> EarClipped(const IndexedMesh& mesh, const std::vector<std::uint32_t>& ring) {
    std::vector<Vector_3D> corners;
    corners.reserve(ring.size());
    for (std::uint32_t index : ring) {
        const auto& p = mesh.points[index];
        corners.emplace_back(p[0], p[1], p[2]);
    }
    CPlaneArea face{CPlaneArea::Scratch{}};
    for (Vector_3D& corner : corners) {
        face.m_Vertices.push_back(&corner);
    }
    std::vector<Triangle> triangles;
    for (const FaceTriangle& t : TriangulateFace(face)) {
        triangles.push_back({ring[static_cast<std::size_t>(t[0] - corners.data())],
                             ring[static_cast<std::size_t>(t[1] - corners.data())],
                             ring[static_cast<std::size_t>(t[2] - corners.data())]});
    }
    face.m_Vertices.clear();
    return triangles;
}

std::vector<Triangle> RingTriangles(const IndexedMesh& mesh,
                                    const std::vector<std::uint32_t>& ring) {
    if (ring.size() < 3) {
        return {};
    }
    if (ring.size() == 3) {
        return {{ring[0], ring[1], ring[2]}};
    }
    const Vec3d normal = NewellNormal(mesh, ring);
    if (IsConvex(mesh, ring, normal)) {
        return Fan(ring, FanApex(mesh, ring, normal));
    }
    std::vector<Triangle> triangles = EarClipped(mesh, ring);
    return triangles.empty() ? Fan(ring, 0) : triangles;
}

} // namespace

IndexedMesh Triangulated(const IndexedMesh& mesh) {
    IndexedMesh out;
    out.groups = mesh.groups;
    out.points = mesh.points;
    for (const IndexedMesh::Face& face : mesh.faces) {
        for (const Triangle& t : RingTriangles(mesh, face.ring)) {
            if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) {
                continue;
            }
            out.faces.push_back({face.group, {t[0], t[1], t[2]}, face.source});
        }
    }
    return out;
}

} // namespace mesh
