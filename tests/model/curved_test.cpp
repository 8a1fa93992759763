#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "geometry/random.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/rand_draws.h"
#include "support/solid_checks.h"

namespace {

using checks::Vec3d;

const double kPi = std::acos(-1.0);
const double kSphereStep = 0.15707963;
const double kFrustumStep = 0.125663704;
const double kConeTorusStep = 0.31415926;

// Volumes of the tessellations themselves. Each cell of the sphere, frustum and torus
// is an isosceles trapezoid (its corners sit at two angles symmetric about a bisecting
// plane), so the sphere is a stack of frustums of regular 40-gonal pyramids, the
// frustum and cone are a 50-gonal frustum and a 20-gonal pyramid, and each torus
// sector between two meridians sweeps the regular 20-gon of the tube section through
// the chord: its volume is sin(step) times the first moment of the section about the
// axis, sin(step) * ringRadius * area.
double PolygonArea(int n, double circumradius, double step) {
    return 0.5 * n * circumradius * circumradius * std::sin(step);
}
double FrustumVolume(double height, double a1, double a2) {
    return height / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
}
double TessellatedSphere(double radius, int bands = 20, double step = kSphereStep) {
    double volume = 0.0;
    double phi = 0.0;
    for (int band = 1; band <= bands; ++band) {
        const double next = phi + step;
        volume += FrustumVolume(radius * (std::cos(phi) - std::cos(next)),
                                PolygonArea(2 * bands, radius * std::sin(phi), step),
                                PolygonArea(2 * bands, radius * std::sin(next), step));
        phi = next;
    }
    return volume;
}
double TessellatedFrustum(double r1, double r2, double h) {
    return FrustumVolume(h, PolygonArea(50, r1, kFrustumStep), PolygonArea(50, r2, kFrustumStep));
}
double TessellatedCone(double r, double h) {
    return h / 3.0 * PolygonArea(20, r, kConeTorusStep);
}
double TessellatedTorus(double ring, double tube, int steps = 20, double step = kConeTorusStep) {
    return steps * std::sin(step) * ring * PolygonArea(steps, tube, step);
}

void ExpectRingAt(const CPlaneArea& face, const std::vector<Vector_3D>& expected) {
    ASSERT_EQ(face.m_Vertices.size(), expected.size());
    auto e = expected.begin();
    for (const Vector_3D* v : face.m_Vertices) {
        EXPECT_EQ(v->x, e->x);
        EXPECT_EQ(v->y, e->y);
        EXPECT_EQ(v->z, e->z);
        ++e;
    }
}

struct CurvedCase {
    const char* name;
    std::function<void(CPlaneObject*)> build;
    std::size_t faces;
    std::size_t vertices;
    double tessellated; // volume of the inscribed tessellation
    double smooth;      // volume of the smooth solid
};

std::vector<CurvedCase> CurvedCases() {
    return {
        {"sphere", [](CPlaneObject* s) { BuildSphere(s, 1.5); }, 1600, 762, TessellatedSphere(1.5),
         4.0 / 3.0 * kPi * 1.5 * 1.5 * 1.5},
        {"frustum", [](CPlaneObject* s) { BuildFrustum(s, 1.5, 1.0, 2.0); }, 102, 100,
         TessellatedFrustum(1.5, 1.0, 2.0), kPi * 2.0 / 3.0 * (1.5 * 1.5 + 1.5 * 1.0 + 1.0 * 1.0)},
        {"cone", [](CPlaneObject* s) { BuildCone(s, 1.0, 3.0); }, 21, 21, TessellatedCone(1.0, 3.0),
         kPi * 1.0 * 3.0 / 3.0},
        {"torus", [](CPlaneObject* s) { BuildTorus(s, 1.0, 0.5); }, 800, 400,
         TessellatedTorus(1.0, 0.5), 2.0 * kPi * kPi * 1.0 * 0.25},
        // Finer steps, as the growth benchmarks build them: 4 n^2 faces and 2 n (n - 1) + 2
        // points for the sphere, 2 n^2 faces and n^2 points for the torus.
        {"sphere of 30 bands", [](CPlaneObject* s) { BuildSphere(s, 1.5, 30, kPi / 30); }, 3600,
         1742, TessellatedSphere(1.5, 30, kPi / 30), 4.0 / 3.0 * kPi * 1.5 * 1.5 * 1.5},
        {"torus of 28 steps", [](CPlaneObject* s) { BuildTorus(s, 1.0, 0.5, 28, 2 * kPi / 28); },
         1568, 784, TessellatedTorus(1.0, 0.5, 28, 2 * kPi / 28), 2.0 * kPi * kPi * 1.0 * 0.25},
    };
}

TEST(CurvedSolids, CountsAndRandomDraws) {
    for (const CurvedCase& c : CurvedCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DrawsExactly(15 * static_cast<long>(c.faces), [&] {
            CPlaneObject probe;
            c.build(&probe);
        }));
        CPlaneObject solid;
        c.build(&solid);
        EXPECT_EQ(solid.m_Faces.size(), c.faces);
        EXPECT_EQ(solid.m_Vertices.size(), c.vertices);
        for (const CPlaneArea* f : solid.m_Faces) {
            EXPECT_EQ(f->m_pOwner, &solid);
        }
    }
}

// The builders' cells offer each fresh point once and settle the four points themselves.
// The straightforward cell, as the face rules give it: SetTriangle offering every corner,
// SettleNewVertex for each point.
void ReferenceCell(CPlaneObject* solid, Vector_3D* p0, Vector_3D* p1, Vector_3D* p2,
                   Vector_3D* p3) {
    CPlaneArea* first = AppendNewFace(solid);
    first->SetTriangle(p0, p1, p2);
    CPlaneArea* second = AppendNewFace(solid);
    second->SetTriangle(p0, p2, p3);
    for (Vector_3D* p : {p0, p1, p2, p3}) {
        CPlaneArea::SettleNewVertex(p, {first, second});
    }
}

Vector_3D* Fresh(double x, double y, double z) {
    return new Vector_3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void ReferenceSphere(CPlaneObject* solid, double radius, int bands, double step) {
    double prevRingRadius = 0.0, prevRingZ = radius, prevPhi = 0.0;
    for (int band = 1; band <= bands; ++band) {
        const double phi = prevPhi + step;
        const double ringRadius = radius * std::sin(phi);
        const double ringZ = radius * std::cos(phi);
        double prevLambda = 0.0;
        for (int k = 1; k <= 2 * bands; ++k) {
            const double lambda = prevLambda + step;
            const double c = std::cos(lambda), s = std::sin(lambda);
            const double cp = std::cos(prevLambda), sp = std::sin(prevLambda);
            Vector_3D* v1 = Fresh(ringRadius * c, ringRadius * s, ringZ);
            Vector_3D* v2 = Fresh(ringRadius * cp, ringRadius * sp, ringZ);
            Vector_3D* v3 = Fresh(prevRingRadius * cp, prevRingRadius * sp, prevRingZ);
            Vector_3D* v4 = Fresh(prevRingRadius * c, prevRingRadius * s, prevRingZ);
            solid->AddVertex(v1);
            solid->AddVertex(v2);
            solid->AddVertex(v4);
            ReferenceCell(solid, v3, v2, v1, v4);
            prevLambda = lambda;
        }
        prevRingRadius = ringRadius;
        prevRingZ = ringZ;
        prevPhi = phi;
    }
}

void ReferenceTorus(CPlaneObject* solid, double ringRadius, double tubeRadius, int steps,
                    double step) {
    const auto point = [=](double theta, double psi) {
        const double rho = ringRadius + tubeRadius * std::cos(psi);
        return Fresh(rho * std::sin(theta), rho * std::cos(theta), tubeRadius * std::sin(psi));
    };
    double ta = 0.0;
    for (int j = 1; j <= steps; ++j) {
        const double tb = ta + step;
        double pp = 0.0;
        for (int i = 1; i <= steps; ++i) {
            const double pc = pp + step;
            // Made in a fixed order: which object is which must not depend on the compiler.
            Vector_3D* a = point(ta, pp);
            Vector_3D* b = point(ta, pc);
            Vector_3D* c = point(tb, pc);
            Vector_3D* d = point(tb, pp);
            ReferenceCell(solid, a, b, c, d);
            pp = pc;
        }
        ta = tb;
    }
}

// Everything a solid is made of, written out: its vertex list, and each face's ring with,
// for every ring point, who owns that object (a listed position, or the face whose pool
// holds it, and where), then each face's plane and pool, then the random state.
std::string Anatomy(const CPlaneObject& solid) {
    std::map<const Vector_3D*, std::string> owner;
    int index = 0;
    for (const Vector_3D* v : solid.m_Vertices) {
        owner[v] += "listed " + std::to_string(index++) + ";";
    }
    int faceIndex = 0;
    for (const CPlaneArea* face : solid.m_Faces) {
        int slot = 0;
        for (const auto& v : face->m_OwnedVertices) {
            owner[v.get()] +=
                "pool " + std::to_string(faceIndex) + "." + std::to_string(slot++) + ";";
        }
        ++faceIndex;
    }
    const auto at = [](const Vector_3D& v) {
        return "(" + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) +
               ")";
    };
    std::string text = "vertices";
    for (const Vector_3D* v : solid.m_Vertices) {
        text += " " + at(*v);
    }
    text += "\n";
    for (const CPlaneArea* face : solid.m_Faces) {
        text += "face " + at(face->m_Normal) + " " + std::to_string(face->m_D) + ":";
        for (const Vector_3D* v : face->m_Vertices) {
            const auto it = owner.find(v);
            text += " " + at(*v) + "=" + (it == owner.end() ? "nobody" : it->second);
        }
        text += " | pool " + std::to_string(face->m_OwnedVertices.size()) + "\n";
    }
    const RandomState state = SaveRandom();
    RandomState copy = state;
    text += "next " + std::to_string(copy.Next()) + " " + std::to_string(copy.Next());
    return text;
}

// Cells where offering once could go wrong: points that coincide (zero sizes, the poles),
// points near each other within a cell and across cells (tiny sizes and steps), a zero
// and a negative step, and single bands.
TEST(CurvedSolids, CellsMatchTheStraightforwardCells) {
    struct Case {
        std::function<void(CPlaneObject*)> build;
        std::function<void(CPlaneObject*)> reference;
    };
    const auto sphere = [](double radius, int bands, double step) {
        return Case{[=](CPlaneObject* s) { BuildSphere(s, radius, bands, step); },
                    [=](CPlaneObject* s) { ReferenceSphere(s, radius, bands, step); }};
    };
    const auto torus = [](double ring, double tube, int steps, double step) {
        return Case{[=](CPlaneObject* s) { BuildTorus(s, ring, tube, steps, step); },
                    [=](CPlaneObject* s) { ReferenceTorus(s, ring, tube, steps, step); }};
    };
    std::vector<std::pair<const char*, Case>> cases = {
        {"catalogue sphere", sphere(1.5, 20, kSphereStep)},
        {"sphere of one band", sphere(1.5, 1, kSphereStep)},
        {"sphere of two bands", sphere(1.0, 2, kPi / 2)},
        {"sphere of radius zero", sphere(0.0, 4, kSphereStep)},
        {"sphere of radius 4e-6", sphere(4e-6, 6, kPi / 6)},
        {"sphere of tiny steps", sphere(1.0, 12, 2e-6)},
        {"sphere of step zero", sphere(1.0, 3, 0.0)},
        {"sphere of negative step", sphere(1.0, 5, -kPi / 5)},
        {"catalogue torus", torus(1.0, 0.5, 20, kConeTorusStep)},
        {"torus of tube zero", torus(1.0, 0.0, 6, kPi / 3)},
        {"torus of ring zero", torus(0.0, 0.5, 6, kPi / 3)},
        {"torus of tube 3e-6", torus(1.0, 3e-6, 8, kPi / 4)},
        {"torus of tiny steps", torus(1.0, 0.5, 9, 3e-6)},
        {"torus of step zero", torus(1.0, 0.5, 3, 0.0)},
        {"torus of one step", torus(1.0, 0.5, 1, kPi)},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        SeedRandom(77u);
        std::string built;
        {
            CPlaneObject solid;
            c.build(&solid);
            built = Anatomy(solid);
        }
        SeedRandom(77u);
        CPlaneObject reference;
        c.reference(&reference);
        EXPECT_EQ(built, Anatomy(reference));
    }
}

// Float coordinates carry a relative error of at most 6e-8, so each origin tetrahedron
// is off by about 2e-7 of itself; the torus, whose tetrahedra partly cancel, and the
// 1.1e-7 rad gap left by the closing angle stay well inside 1e-6. The tessellation
// itself lies 0.4 % (frustum) to 3.2 % (torus) below the smooth solid.
TEST(CurvedSolids, ClosedSurfacesEnclosingTheTessellatedVolume) {
    for (const CurvedCase& c : CurvedCases()) {
        SCOPED_TRACE(c.name);
        CPlaneObject solid;
        c.build(&solid);
        EXPECT_TRUE(checks::IsClosedSurface(solid));
        const double volume = checks::EnclosedVolume(solid);
        EXPECT_NEAR(volume, c.tessellated, 1e-6 * c.tessellated);
        EXPECT_LT(volume, c.smooth);
        EXPECT_GT(volume, 0.95 * c.smooth);
    }
}

TEST(BuildSphere, PoleCellsCollapseAndTheRestLieOnTheSphere) {
    CPlaneObject sphere;
    BuildSphere(&sphere, 1.5);
    ASSERT_EQ(sphere.m_Faces.size(), 1600u);
    int index = 0;
    int empty = 0;
    int twoVertex = 0;
    for (const CPlaneArea* f : sphere.m_Faces) {
        const bool firstBand = index < 80;
        const bool lastBand = index >= 1520;
        const bool secondOfCell = index % 2 == 1;
        const std::size_t n = f->m_Vertices.size();
        if (firstBand && secondOfCell) {
            EXPECT_EQ(n, 0u) << index;
            ++empty;
        } else if (lastBand && !secondOfCell) {
            EXPECT_EQ(n, 2u) << index;
            ++twoVertex;
        } else {
            ASSERT_EQ(n, 3u) << index;
            for (const Vector_3D* v : f->m_Vertices) {
                EXPECT_NEAR(checks::Norm(checks::ToD(*v)), 1.5, 3e-7);
            }
            EXPECT_GT(checks::Dot(checks::ToD(f->m_Normal), checks::RingCentroid(*f)), 0.0)
                << index;
        }
        ++index;
    }
    EXPECT_EQ(empty, 40);
    EXPECT_EQ(twoVertex, 40);
}

// The first cell offers its current-ring corners V1, V2 and then V4 (the pole) before
// its triangles offer theirs, which would list the pole first.
TEST(BuildSphere, VertexSetStartsWithTheFirstRingThenThePole) {
    CPlaneObject sphere;
    BuildSphere(&sphere, 1.5);
    ASSERT_GE(sphere.m_Vertices.size(), 3u);
    auto it = sphere.m_Vertices.begin();
    const double r1 = 1.5 * std::sin(kSphereStep);
    const float z1 = static_cast<float>(1.5 * std::cos(kSphereStep));
    const Vector_3D& v1 = **it++;
    const Vector_3D& v2 = **it++;
    const Vector_3D& pole = **it;
    EXPECT_EQ(v1.x, static_cast<float>(r1 * std::cos(kSphereStep)));
    EXPECT_EQ(v1.y, static_cast<float>(r1 * std::sin(kSphereStep)));
    EXPECT_EQ(v1.z, z1);
    EXPECT_EQ(v2.x, static_cast<float>(r1));
    EXPECT_EQ(v2.y, 0.0f);
    EXPECT_EQ(v2.z, z1);
    EXPECT_EQ(pole.x, 0.0f);
    EXPECT_EQ(pole.y, 0.0f);
    EXPECT_EQ(pole.z, 1.5f);
}

TEST(BuildTorus, VerticesOnTheTubeAndNormalsAwayFromTheCore) {
    CPlaneObject torus;
    BuildTorus(&torus, 1.0, 0.5);
    // First triangle P(0, 0), P(0, step), P(step, step), each coordinate rounded once.
    const double rho = 1.0 + 0.5 * std::cos(kConeTorusStep);
    const float z = static_cast<float>(0.5 * std::sin(kConeTorusStep));
    const std::vector<Vector_3D> first = {{0.0f, 1.5f, 0.0f},
                                          {0.0f, static_cast<float>(rho), z},
                                          {static_cast<float>(rho * std::sin(kConeTorusStep)),
                                           static_cast<float>(rho * std::cos(kConeTorusStep)), z}};
    ExpectRingAt(*torus.m_Faces.front(), first);
    double outer = 0.0;
    double inner = 10.0;
    for (const Vector_3D* v : torus.m_Vertices) {
        const double axial = std::hypot(static_cast<double>(v->x), static_cast<double>(v->y));
        EXPECT_NEAR((axial - 1.0) * (axial - 1.0) + double(v->z) * v->z, 0.25, 4e-7);
        outer = std::max(outer, axial);
        inner = std::min(inner, axial);
    }
    EXPECT_NEAR(outer, 1.5, 2e-7);
    EXPECT_NEAR(inner, 0.5, 2e-7);
    for (const CPlaneArea* f : torus.m_Faces) {
        ASSERT_EQ(f->m_Vertices.size(), 3u);
        const Vec3d c = checks::RingCentroid(*f);
        const double axial = std::hypot(c.x, c.y);
        const Vec3d core{c.x / axial, c.y / axial, 0.0};
        EXPECT_GT(checks::Dot(checks::ToD(f->m_Normal), c - core), 0.0);
    }
}

TEST(BuildCone, OneApexObjectBaseAndFirstSide) {
    CPlaneObject cone;
    BuildCone(&cone, 1.0, 3.0);
    ASSERT_EQ(cone.m_Faces.size(), 21u);
    const Vector_3D* apex = cone.m_Faces.front()->m_Vertices.front();
    EXPECT_EQ(apex->x, 0.0f);
    EXPECT_EQ(apex->y, 0.0f);
    EXPECT_EQ(apex->z, 1.5f);
    EXPECT_TRUE(cone.ListsVertex(apex));
    auto it = cone.m_Faces.begin();
    for (int i = 0; i < 20; ++i, ++it) {
        ASSERT_EQ((*it)->m_Vertices.size(), 3u);
        EXPECT_EQ((*it)->m_Vertices.front(), apex) << i;
        EXPECT_GT(checks::Dot(checks::ToD((*it)->m_Normal), checks::RingCentroid(**it)), 0.0) << i;
    }

    const CPlaneArea& first = *cone.m_Faces.front();
    const Vector_3D& q1 = **std::next(first.m_Vertices.begin());
    const Vector_3D& q2 = *first.m_Vertices.back();
    EXPECT_EQ(q1.x, static_cast<float>(std::sin(kConeTorusStep)));
    EXPECT_EQ(q1.y, static_cast<float>(std::cos(kConeTorusStep)));
    EXPECT_EQ(q1.z, -1.5f);
    EXPECT_EQ(q2.x, 0.0f);
    EXPECT_EQ(q2.y, 1.0f);
    EXPECT_EQ(q2.z, -1.5f);
    EXPECT_NEAR(first.m_Normal.x, 0.0, 0.2);
    EXPECT_GT(first.m_Normal.y, 0.5f);
    EXPECT_GT(first.m_Normal.z, 0.1f);

    const CPlaneArea& base = *cone.m_Faces.back();
    ASSERT_EQ(base.m_Vertices.size(), 20u);
    for (const Vector_3D* v : base.m_Vertices) {
        EXPECT_EQ(v->z, -1.5f);
        EXPECT_NEAR(std::hypot(double(v->x), double(v->y)), 1.0, 1e-6);
    }
    EXPECT_NEAR(base.m_Normal.x, 0.0, 1e-6);
    EXPECT_NEAR(base.m_Normal.y, 0.0, 1e-6);
    EXPECT_NEAR(base.m_Normal.z, -1.0, 1e-6);
}

TEST(BuildFrustum, CapsAndUpwardLeaningSides) {
    CPlaneObject frustum;
    BuildFrustum(&frustum, 1.5, 1.0, 2.0);
    ASSERT_EQ(frustum.m_Faces.size(), 102u);
    // First triangle (Ba, Ta, Tb) at angles 0 and one step.
    const std::vector<Vector_3D> first = {{0.0f, 1.5f, -1.0f},
                                          {0.0f, 1.0f, 1.0f},
                                          {static_cast<float>(std::sin(kFrustumStep)),
                                           static_cast<float>(std::cos(kFrustumStep)), 1.0f}};
    ExpectRingAt(*frustum.m_Faces.front(), first);
    auto it = frustum.m_Faces.begin();
    for (int i = 0; i < 100; ++i, ++it) {
        ASSERT_EQ((*it)->m_Vertices.size(), 3u);
        EXPECT_GT((*it)->m_Normal.z, 0.0f) << i;
        EXPECT_GT(checks::Dot(checks::ToD((*it)->m_Normal), checks::RingCentroid(**it)), 0.0) << i;
    }
    const struct {
        float z;
        double radius;
    } caps[2] = {{-1.0f, 1.5}, {1.0f, 1.0}};
    for (const auto& cap : caps) {
        SCOPED_TRACE(cap.z);
        const CPlaneArea& face = **it++;
        ASSERT_EQ(face.m_Vertices.size(), 50u);
        for (const Vector_3D* v : face.m_Vertices) {
            EXPECT_EQ(v->z, cap.z);
            EXPECT_NEAR(std::hypot(double(v->x), double(v->y)), cap.radius, 1e-6);
        }
        EXPECT_NEAR(face.m_Normal.x, 0.0, 1e-6);
        EXPECT_NEAR(face.m_Normal.y, 0.0, 1e-6);
        EXPECT_NEAR(face.m_Normal.z, cap.z, 1e-6);
    }
}

// Zero sizes make every point coincide: the builders still make their faces, none of
// them proper, and release every point that nothing took.
TEST(CurvedSolids, ZeroSizesGiveNoProperFace) {
    const std::vector<std::pair<const char*, std::function<void(CPlaneObject*)>>> builds = {
        {"sphere", [](CPlaneObject* s) { BuildSphere(s, 0.0); }},
        {"frustum", [](CPlaneObject* s) { BuildFrustum(s, 0.0, 0.0, 0.0); }},
        {"cone", [](CPlaneObject* s) { BuildCone(s, 0.0, 0.0); }},
        {"needle cone", [](CPlaneObject* s) { BuildCone(s, 0.0, 3.0); }},
        {"torus", [](CPlaneObject* s) { BuildTorus(s, 0.0, 0.0); }},
    };
    for (const auto& [name, build] : builds) {
        SCOPED_TRACE(name);
        CPlaneObject solid;
        build(&solid);
        EXPECT_FALSE(solid.m_Faces.empty());
        for (const CPlaneArea* f : solid.m_Faces) {
            EXPECT_FALSE(checks::IsProperFace(*f));
        }
        EXPECT_EQ(checks::EnclosedVolume(solid), 0.0);
    }
}

} // namespace
