// Sphere, frustum, cone and torus approximated by triangles.
//
// Points are computed in double and rounded to float when stored. Angles advance by
// repeated addition of the step from 0. The cone and the frustum run around their axis
// while the angle reached does not exceed kFullTurn, which gives exactly 20 or 50 steps;
// the sphere and the torus take a number of steps, 20 (40 around the sphere's axis) in
// the catalogue. With the catalogue's steps the last angle lies within 1.1e-7 of 2 pi,
// so the closing points coincide with those at angle 0 within VEC_EPSILON. Triangle
// orders give rings counter-clockwise seen from outside.
//
// Each cell makes fresh points; they are settled once both of its triangles are filled.

#include <algorithm>
#include <cmath>

#include "builders.h"
#include "clip2d/polygon.h"
#include "face.h"
#include "solid.h"

namespace {

constexpr double kFullTurn = 6.2831952;
constexpr double kFrustumStep = 0.125663704;
constexpr double kConeStep = kTorusStep;

Vector_3D* NewPoint(double x, double y, double z) {
    return new Vector_3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// A cap: the polygon lifted with the given frame; the face settles its own points.
void AppendCap(CPlaneObject* solid, const Polygon_2D& polygon, Vector_3D origin, Vector_3D xAxis,
               Vector_3D yAxis) {
    CPlaneArea* face = AppendNewFace(solid);
    face->BuildFromPolygon(&polygon, origin, xAxis, yAxis);
}

// The four fresh points of one cell, each offered to the solid at most once, where
// SetTriangle would first offer it. A second offer changes nothing: a point taken is
// listed, and a point refused stays refused, since the vertex set only grows while a
// builder runs (the listed point near it stays). No list holds a fresh point before it is
// offered, so the first offer needs no search for the point itself.
class CellPoints {
  public:
    CellPoints(CPlaneObject* solid, Vector_3D* p0, Vector_3D* p1, Vector_3D* p2, Vector_3D* p3)
        : m_pSolid(solid), m_Points{p0, p1, p2, p3} {}

    Vector_3D* operator[](int i) const { return m_Points[i]; }
    void Offer(int i) {
        if (m_State[i] == State::NotOffered) {
            m_State[i] =
                m_pSolid->AddFreshVertex(m_Points[i]) != 0 ? State::Listed : State::Refused;
        }
    }
    bool Listed(int i) const { return m_State[i] == State::Listed; }

  private:
    enum class State : unsigned char { NotOffered, Listed, Refused };
    CPlaneObject* m_pSolid;
    Vector_3D* m_Points[4];
    State m_State[4] = {State::NotOffered, State::NotOffered, State::NotOffered, State::NotOffered};
};

bool Holds(const CPlaneArea& face, const Vector_3D* v) {
    return std::find(face.m_Vertices.begin(), face.m_Vertices.end(), v) != face.m_Vertices.end();
}

// SetTriangle(points[a], points[b], points[c]) on a new face, with the offers made through
// the cell. In a new face the ring holds a point only if it was put in by this call, and
// thus offered already.
void FillTriangle(CPlaneArea* face, CellPoints& points, int a, int b, int c) {
    const Vector_3D& p0 = *points[a];
    const Vector_3D& p1 = *points[b];
    const Vector_3D& p2 = *points[c];
    if (Length(p2 - p0) == 0.0f || Length(p0 - p1) == 0.0f) {
        return;
    }
    for (const int i : {a, b, c}) {
        face->AddRingVertexAtTail(points[i]);
        points.Offer(i);
    }
    face->CalcPlane();
}

// Two triangles (p0, p1, p2) and (p0, p2, p3) of one cell; the four fresh points are
// then settled as SettleNewVertex(p, {first, second}) settles them: the solid keeps those
// it lists, the first face whose ring took one keeps it, the rest are deleted. Each face's
// pool is sized once for what it takes.
void AppendCell(CPlaneObject* solid, CellPoints& points) {
    CPlaneArea* first = AppendNewFace(solid);
    FillTriangle(first, points, 0, 1, 2);
    CPlaneArea* second = AppendNewFace(solid);
    FillTriangle(second, points, 0, 2, 3);
    CPlaneArea* keeper[4] = {nullptr, nullptr, nullptr, nullptr};
    std::size_t taken[2] = {0, 0};
    for (int i = 0; i < 4; ++i) {
        if (points.Listed(i)) {
            continue;
        }
        if (Holds(*first, points[i])) {
            keeper[i] = first;
            ++taken[0];
        } else if (Holds(*second, points[i])) {
            keeper[i] = second;
            ++taken[1];
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (keeper[i] != nullptr) {
            keeper[i]->AdoptVertex(points[i]);
        } else if (!points.Listed(i)) {
            delete points[i];
        }
    }
}

void AppendCell(CPlaneObject* solid, Vector_3D* p0, Vector_3D* p1, Vector_3D* p2, Vector_3D* p3) {
    CellPoints points(solid, p0, p1, p2, p3);
    AppendCell(solid, points);
}

} // namespace

void BuildSphere(CPlaneObject* solid, double radius, int bands, double step) {
    if (solid == nullptr) {
        return;
    }
    double prevRingRadius = 0.0;
    double prevRingZ = radius;
    double prevPhi = 0.0;
    for (int band = 1; band <= bands; ++band) {
        const double phi = prevPhi + step;
        const double ringRadius = radius * std::sin(phi);
        const double ringZ = radius * std::cos(phi);
        double prevLambda = 0.0;
        // The previous cell's cosine and sine are those of prevLambda.
        double cp = std::cos(prevLambda), sp = std::sin(prevLambda);
        for (int k = 1; k <= 2 * bands; ++k) {
            const double lambda = prevLambda + step;
            const double c = std::cos(lambda), s = std::sin(lambda);
            Vector_3D* v1 = NewPoint(ringRadius * c, ringRadius * s, ringZ);
            Vector_3D* v2 = NewPoint(ringRadius * cp, ringRadius * sp, ringZ);
            Vector_3D* v3 = NewPoint(prevRingRadius * cp, prevRingRadius * sp, prevRingZ);
            Vector_3D* v4 = NewPoint(prevRingRadius * c, prevRingRadius * s, prevRingZ);
            // The vertex set takes the current ring before the triangles offer their corners.
            CellPoints points(solid, v3, v2, v1, v4);
            points.Offer(2);
            points.Offer(1);
            points.Offer(3);
            AppendCell(solid, points);
            prevLambda = lambda;
            cp = c;
            sp = s;
        }
        prevRingRadius = ringRadius;
        prevRingZ = ringZ;
        prevPhi = phi;
    }
}

void BuildTorus(CPlaneObject* solid, double ringRadius, double tubeRadius, int steps, double step) {
    if (solid == nullptr) {
        return;
    }
    const auto point = [=](double theta, double psi) {
        const double rho = ringRadius + tubeRadius * std::cos(psi);
        return NewPoint(rho * std::sin(theta), rho * std::cos(theta), tubeRadius * std::sin(psi));
    };
    double ta = 0.0;
    for (int j = 1; j <= steps; ++j) {
        const double tb = ta + step;
        double pp = 0.0;
        for (int i = 1; i <= steps; ++i) {
            const double pc = pp + step;
            AppendCell(solid, point(ta, pp), point(ta, pc), point(tb, pc), point(tb, pp));
            pp = pc;
        }
        ta = tb;
    }
}

void BuildCone(CPlaneObject* solid, double radius, double height) {
    if (solid == nullptr) {
        return;
    }
    const double bottom = -height / 2.0;
    // One apex object for every side triangle.
    Vector_3D* apex = NewPoint(0.0, 0.0, height / 2.0);
    for (double tp = 0.0, tc = kConeStep; tc <= kFullTurn; tp = tc, tc += kConeStep) {
        Vector_3D* qc = NewPoint(radius * std::sin(tc), radius * std::cos(tc), bottom);
        Vector_3D* qp = NewPoint(radius * std::sin(tp), radius * std::cos(tp), bottom);
        CPlaneArea* side = AppendNewFace(solid);
        side->SetTriangle(apex, qc, qp);
        CPlaneArea::SettleNewVertex(qc, {side});
        CPlaneArea::SettleNewVertex(qp, {side});
    }
    // Settled once, after the last side that may hold it: the solid lists it, or the
    // first face whose ring took it keeps it, or nobody took it.
    CPlaneArea::SettleNewVertex(apex, solid->m_Faces);

    Polygon_2D base;
    BuildRegularPolygon(&base, 20, 2.0 * radius * std::sin(0.15707963));
    RotatePolygon(&base, Vector_2D(0.0, 0.0), 0.15707963);
    AppendCap(solid, base, Vector_3D(0.0f, 0.0f, static_cast<float>(bottom)),
              Vector_3D(1.0f, 0.0f, 0.0f), Vector_3D(0.0f, -1.0f, 0.0f));
}

void BuildFrustum(CPlaneObject* solid, double bottomRadius, double topRadius, double height) {
    if (solid == nullptr) {
        return;
    }
    const double bottom = -height / 2.0;
    const double top = height / 2.0;
    for (double ta = 0.0, tb = kFrustumStep; tb <= kFullTurn; ta = tb, tb += kFrustumStep) {
        Vector_3D* ba = NewPoint(bottomRadius * std::sin(ta), bottomRadius * std::cos(ta), bottom);
        Vector_3D* tA = NewPoint(topRadius * std::sin(ta), topRadius * std::cos(ta), top);
        Vector_3D* tB = NewPoint(topRadius * std::sin(tb), topRadius * std::cos(tb), top);
        Vector_3D* bb = NewPoint(bottomRadius * std::sin(tb), bottomRadius * std::cos(tb), bottom);
        AppendCell(solid, ba, tA, tB, bb);
    }

    Polygon_2D cap;
    BuildRegularPolygon(&cap, 50, 2.0 * bottomRadius * std::sin(0.062831852));
    RotatePolygon(&cap, Vector_2D(0.0, 0.0), 0.062831852);
    AppendCap(solid, cap, Vector_3D(0.0f, 0.0f, static_cast<float>(bottom)),
              Vector_3D(-1.0f, 0.0f, 0.0f), Vector_3D(0.0f, 1.0f, 0.0f));
    cap.Clear();
    BuildRegularPolygon(&cap, 50, 2.0 * topRadius * std::sin(0.062831852));
    RotatePolygon(&cap, Vector_2D(0.0, 0.0), 0.062831852);
    AppendCap(solid, cap, Vector_3D(0.0f, 0.0f, static_cast<float>(top)),
              Vector_3D(1.0f, 0.0f, 0.0f), Vector_3D(0.0f, 1.0f, 0.0f));
}
