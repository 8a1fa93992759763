#include "fine_shapes.h"

#include <cmath>
#include <numbers>

#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

Vector_3D* NewPoint(double x, double y, double z) {
    return new Vector_3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void AppendCell(CPlaneObject* solid, Vector_3D* p0, Vector_3D* p1, Vector_3D* p2, Vector_3D* p3) {
    CPlaneArea* first = AppendNewFace(solid);
    first->SetTriangle(p0, p1, p2);
    CPlaneArea* second = AppendNewFace(solid);
    second->SetTriangle(p0, p2, p3);
    for (Vector_3D* p : {p0, p1, p2, p3}) {
        CPlaneArea::SettleNewVertex(p, {first, second});
    }
}

} // namespace

void BuildFineSphere(CPlaneObject* solid, double radius, int bands) {
    const double step = std::numbers::pi / bands;
    double prevRingRadius = 0.0;
    double prevRingZ = radius;
    double prevPhi = 0.0;
    for (int band = 1; band <= bands; ++band) {
        const double phi = prevPhi + step;
        const double ringRadius = radius * std::sin(phi);
        const double ringZ = radius * std::cos(phi);
        double prevLambda = 0.0;
        for (int k = 1; k <= 2 * bands; ++k) {
            const double lambda = prevLambda + step;
            const double c = std::cos(lambda), s = std::sin(lambda);
            const double cp = std::cos(prevLambda), sp = std::sin(prevLambda);
            Vector_3D* v1 = NewPoint(ringRadius * c, ringRadius * s, ringZ);
            Vector_3D* v2 = NewPoint(ringRadius * cp, ringRadius * sp, ringZ);
            Vector_3D* v3 = NewPoint(prevRingRadius * cp, prevRingRadius * sp, prevRingZ);
            Vector_3D* v4 = NewPoint(prevRingRadius * c, prevRingRadius * s, prevRingZ);
            solid->AddVertex(v1);
            solid->AddVertex(v2);
            solid->AddVertex(v4);
            AppendCell(solid, v3, v2, v1, v4);
            prevLambda = lambda;
        }
        prevRingRadius = ringRadius;
        prevRingZ = ringZ;
        prevPhi = phi;
    }
}

void BuildFineTorus(CPlaneObject* solid, double ringRadius, double tubeRadius, int steps) {
    const double step = 2.0 * std::numbers::pi / steps;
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
