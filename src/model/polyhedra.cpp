// The box and the five regular polyhedra.
//
// A regular polyhedron is folded from one seed face: the regular polygon laid in the
// plane z = -inradius with the mirrored y axis, so that its normal is (0, 0, -1) and
// points out of the solid.

#include <cmath>

#include "builders.h"
#include "clip2d/polygon.h"
#include "face.h"
#include "solid.h"

CPlaneObject::CPlaneObject(float sx, float sy, float sz) : CPlaneObject() {
    const float hx = sx * 0.5f;
    const float hy = sy * 0.5f;
    const float hz = sz * 0.5f;
    Vector_3D* v[8] = {
        new Vector_3D(-hx, -hy, -hz), new Vector_3D(-hx, +hy, -hz), new Vector_3D(+hx, +hy, -hz),
        new Vector_3D(+hx, -hy, -hz), new Vector_3D(+hx, -hy, +hz), new Vector_3D(+hx, +hy, +hz),
        new Vector_3D(-hx, +hy, +hz), new Vector_3D(-hx, -hy, +hz),
    };
    for (Vector_3D* p : v) {
        m_Vertices.push_back(p);
    }
    // Rings counter-clockwise seen from outside: -z, -y, -x, +z, +x, +y.
    static const int kRings[6][4] = {
        {0, 1, 2, 3}, {0, 3, 4, 7}, {0, 7, 6, 1}, {4, 5, 6, 7}, {2, 5, 4, 3}, {1, 6, 5, 2},
    };
    for (const auto& ring : kRings) {
        CPlaneArea* face = AppendNewFace(this);
        for (int i : ring) {
            face->m_Vertices.push_back(v[i]);
        }
        face->CalcPlane();
    }
}

void BuildRegularPolyhedron(CPlaneObject* solid, int code, double edge) {
    if (solid == nullptr) {
        return;
    }
    const double phi = (std::sqrt(5.0) + 1.0) * 0.5;
    const double xi = std::sqrt((5.0 - std::sqrt(5.0)) * 0.5);
    const int sides = code == 11 ? 5 : code == 9 ? 4 : 3;

    Polygon_2D polygon;
    const double apothem = BuildRegularPolygon(&polygon, sides, edge);

    const double h = edge * 0.5;
    double inradius = 0.0;
    double tanHalfDihedral = 0.0;
    switch (code) {
    case 9:
        inradius = h;
        tanHalfDihedral = 1.0;
        break;
    case 10:
        inradius = std::sqrt(0.6666666666666666) * h;
        tanHalfDihedral = std::sqrt(2.0);
        break;
    case 11:
        inradius = (h * phi) * phi / xi;
        tanHalfDihedral = phi;
        break;
    case 12:
        inradius = (h * phi) * phi / std::sqrt(3.0);
        tanHalfDihedral = phi * phi;
        break;
    default:
        inradius = h / std::sqrt(6.0);
        tanHalfDihedral = 1.0 / std::sqrt(2.0);
        break;
    }
    const double dihedral = 2.0 * std::atan(tanHalfDihedral);

    CPlaneArea* seed = AppendNewFace(solid);
    seed->BuildFromPolygon(&polygon, Vector_3D(0.0f, 0.0f, static_cast<float>(-inradius)),
                           Vector_3D(1.0f, 0.0f, 0.0f), Vector_3D(0.0f, -1.0f, 0.0f));
    seed->FoldPolyhedron(&polygon, apothem, inradius, dihedral);
    for (CPlaneArea* face : solid->m_Faces) {
        face->CalcPlane();
    }
}
