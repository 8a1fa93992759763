#pragma once

// Small solids written out face by face for tests: each face is a ring of positions,
// counter-clockwise seen from outside, filled with the ring rules (every point offered
// to the solid, pooled by the face when the solid already lists its position) and given
// its plane by CalcPlane. Placement is a rotation (degrees about x, then y, then z,
// computed in double) followed by a translation, applied before the points are rounded
// to float.

#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/vector.h"
#include "model/face.h"
#include "model/solid.h"

namespace ring_solids {

struct Placement {
    double ax = 0.0, ay = 0.0, az = 0.0; // degrees
    double tx = 0.0, ty = 0.0, tz = 0.0;

    Vector_3D Apply(double x, double y, double z) const {
        const double k = 3.14159265358979323846 / 180.0;
        const double cx = std::cos(ax * k), sx = std::sin(ax * k);
        const double cy = std::cos(ay * k), sy = std::sin(ay * k);
        const double cz = std::cos(az * k), sz = std::sin(az * k);
        const double y1 = y * cx - z * sx, z1 = y * sx + z * cx;
        const double x2 = x * cy + z1 * sy, z2 = -x * sy + z1 * cy;
        const double x3 = x2 * cz - y1 * sz, y3 = x2 * sz + y1 * cz;
        return Vector_3D(static_cast<float>(x3 + tx), static_cast<float>(y3 + ty),
                         static_cast<float>(z2 + tz));
    }
};

struct P3 {
    double x, y, z;
};

inline CPlaneArea* AddFace(CPlaneObject& solid, const std::vector<Vector_3D>& ring) {
    auto* face = new CPlaneArea;
    face->m_Material = solid.m_Material;
    face->m_pOwner = &solid;
    solid.m_Faces.push_back(face);
    for (const Vector_3D& p : ring) {
        face->AddNewVertexAtTail(std::make_unique<Vector_3D>(p));
    }
    face->CalcPlane();
    return face;
}

inline CPlaneArea* AddFace(CPlaneObject& solid, std::initializer_list<P3> ring,
                           const Placement& at = {}) {
    std::vector<Vector_3D> points;
    for (const P3& p : ring) {
        points.push_back(at.Apply(p.x, p.y, p.z));
    }
    return AddFace(solid, points);
}

// The box [x0, x1] x [y0, y1] x [z0, z1] as six square faces. With triangles set, each
// square is split along the diagonal from its first ring corner, except on the faces
// named in the mask flip (bit i for face i: -x, +x, -y, +y, -z, +z), split the other way.
inline void AddBox(CPlaneObject& solid, P3 lo, P3 hi, const Placement& at = {},
                   bool triangles = false, unsigned flip = 0) {
    const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    const P3 quads[6][4] = {
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, // -x
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, // +x
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, // -y
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, // +y
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, // -z
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, // +z
    };
    for (unsigned i = 0; i < 6; ++i) {
        const P3* q = quads[i];
        if (!triangles) {
            AddFace(solid, {q[0], q[1], q[2], q[3]}, at);
        } else if ((flip >> i) & 1u) {
            AddFace(solid, {q[0], q[1], q[3]}, at);
            AddFace(solid, {q[1], q[2], q[3]}, at);
        } else {
            AddFace(solid, {q[0], q[1], q[2]}, at);
            AddFace(solid, {q[0], q[2], q[3]}, at);
        }
    }
}

// The cube of half edge h centred on the origin, then placed.
inline void AddCube(CPlaneObject& solid, double h, const Placement& at = {}) {
    AddBox(solid, {-h, -h, -h}, {h, h, h}, at);
}

// The octahedron with corners on the axes at distance r, as eight triangles.
inline void AddOctahedron(CPlaneObject& solid, double r, const Placement& at = {}) {
    const P3 px{r, 0, 0}, nx{-r, 0, 0}, py{0, r, 0}, ny{0, -r, 0}, pz{0, 0, r}, nz{0, 0, -r};
    AddFace(solid, {px, py, pz}, at);
    AddFace(solid, {py, nx, pz}, at);
    AddFace(solid, {nx, ny, pz}, at);
    AddFace(solid, {ny, px, pz}, at);
    AddFace(solid, {py, px, nz}, at);
    AddFace(solid, {nx, py, nz}, at);
    AddFace(solid, {ny, nx, nz}, at);
    AddFace(solid, {px, ny, nz}, at);
}

// A step: the prism over the L (x, z) = (0, 0) (2, 0) (2, 1) (1, 1) (1, 2) (0, 2), y from
// 0 to 1, its L-shaped sides each split into two rectangles (faces stay convex). The
// step's top z = 1 (x from 1 to 2) meets the tall part's wall x = 1 at an edge that turns
// outwards; its other edges turn inwards.
inline void AddStep(CPlaneObject& solid) {
    AddFace(solid, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {1, 0, 0}}); // bottom
    AddFace(solid, {{1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}});                       // step
    AddFace(solid, {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}});                       // top
    AddFace(solid, {{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}});                       // x = 2
    AddFace(solid, {{1, 0, 1}, {1, 1, 1}, {1, 1, 2}, {1, 0, 2}});                       // x = 1
    AddFace(solid, {{0, 0, 0}, {0, 0, 2}, {0, 1, 2}, {0, 1, 0}});                       // x = 0
    AddFace(solid, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}});            // y = 0
    AddFace(solid, {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}});
    AddFace(solid, {{0, 1, 0}, {0, 1, 2}, {1, 1, 2}, {1, 1, 1}, {1, 1, 0}}); // y = 1
    AddFace(solid, {{1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 1, 0}});
}

} // namespace ring_solids
