#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "clip3d/box.h"
#include "clip3d/chords.h"
#include "clip3d/face_index.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/ring_solids.h"

using ring_solids::Placement;

namespace {

std::unique_ptr<CPlaneObject> Placed(void (*build)(CPlaneObject*), const Placement& at) {
    CPlaneObject solid;
    build(&solid);
    return ring_solids::PlacedCopy(solid, at);
}

void Sphere(CPlaneObject* s) {
    BuildSphere(s, 1.5);
}
void Torus(CPlaneObject* s) {
    BuildTorus(s, 1.0, 0.5);
}
void Cone(CPlaneObject* s) {
    BuildCone(s, 1.0, 2.0);
}
void Dodecahedron(CPlaneObject* s) {
    BuildRegularPolyhedron(s, 11, 1.0);
}

// Whether cutting g by the plane of f does anything the section builder sees: a chord
// point, or the same plane.
bool TakesPart(const CPlaneArea& g, const CPlaneArea& f) {
    if (g.m_Vertices.size() < 3) {
        return false;
    }
    if (f.IsSamePlane(g)) {
        return true;
    }
    CPlaneArea collector{CPlaneArea::Scratch{}};
    AddPlaneChords(g, f, collector);
    return !collector.m_Vertices.empty() || !collector.m_Children.empty();
}

std::vector<int> Ascending(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Every face that makes a chord in, or lies in, the plane of a face of the other solid is
// handed out, and the hand-out is in face-list order; the plain provider hands out every
// face. Planes from faces of a second placed solid and from the solid's own faces (which
// make its coplanar and grazing cases).
TEST(FaceIndex, PlaneCandidatesHoldEveryFaceThatTakesPart) {
    struct Case {
        void (*build)(CPlaneObject*);
        void (*other)(CPlaneObject*);
        Placement at;
    };
    const Case cases[] = {
        {Sphere, Sphere, {37, 23, 61, 0.3, 0.9, 0.2}},
        {Sphere, Torus, {37, 23, 61, 0.3, 0.9, 0.2}},
        {Torus, Torus, {-120, 55, 10, 0.45, -0.6, -0.25}},
        {Cone, Dodecahedron, {0, 0, 0, 0, 0, 0}},
        {Torus, Dodecahedron, {15, -40, 75, -0.2, 0.1, 0.35}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CPlaneObject> solid = Placed(c.build, {});
        const std::unique_ptr<CPlaneObject> other = Placed(c.other, c.at);
        const FaceIndex indexed(*solid, FaceCandidates::Indexed);
        const FaceIndex every(*solid, FaceCandidates::EveryFace);
        std::vector<const CPlaneArea*> planes(other->m_Faces.begin(), other->m_Faces.end());
        planes.insert(planes.end(), solid->m_Faces.begin(), solid->m_Faces.end());
        int skippedSomewhere = 0;
        for (const CPlaneArea* f : planes) {
            std::vector<int> got;
            indexed.FacesPlaneMayCut(*f, got);
            ASSERT_EQ(got, Ascending(got));
            std::vector<int> all;
            every.FacesPlaneMayCut(*f, all);
            ASSERT_EQ(static_cast<int>(all.size()), every.FaceCount());
            skippedSomewhere += static_cast<int>(all.size() - got.size());
            for (int i = 0; i < indexed.FaceCount(); ++i) {
                if (TakesPart(indexed.Face(i), *f)) {
                    ASSERT_TRUE(std::binary_search(got.begin(), got.end(), i))
                        << "face " << i << " left out of a plane it takes part in";
                }
            }
        }
        // The index does leave faces out (else the check above would prove nothing).
        EXPECT_GT(skippedSomewhere, 0);
    }
}

// A face whose points lie just inside the tolerance of a plane makes chord points there, so
// it is handed out; one clearly off the plane is not. A face with a constant within the
// tolerance of the plane's is handed out even when no point of it is near (it may be the
// same plane as far as IsSamePlane knows).
TEST(FaceIndex, PlaneCandidatesAtTheTolerance) {
    struct Case {
        float z; // height of the triangle above the plane z = 0
        float d; // the triangle's own constant
        bool expected;
    };
    const float justInside = std::nextafter(VEC_EPSILON, 0.0f);
    const Case cases[] = {
        {justInside, 0.5f, true},
        {-justInside, 0.5f, true},
        {0.5f * VEC_EPSILON, 0.5f, true},
        {4.0f * VEC_EPSILON, 0.5f, false},
        {-4.0f * VEC_EPSILON, 0.5f, false},
        {4.0f * VEC_EPSILON, 0.5f * VEC_EPSILON, true},
        {4.0f * VEC_EPSILON, -0.5f * VEC_EPSILON, true},
    };
    for (const Case& c : cases) {
        CPlaneObject solid;
        // Filler faces far away, so that the hierarchy has inner nodes.
        for (int k = 0; k < 24; ++k) {
            const float x = 10.0f + static_cast<float>(k);
            CPlaneArea* g = ring_solids::AddFace(
                solid, {Vector_3D(x, 0, 5), Vector_3D(x + 1, 0, 5), Vector_3D(x, 1, 5)});
            g->m_D = 5.0f;
        }
        CPlaneArea* tested = ring_solids::AddFace(
            solid, {Vector_3D(0, 0, c.z), Vector_3D(1, 0, c.z), Vector_3D(0, 1, c.z)});
        // A plane of its own across the tested one, so that its points decide; the
        // constant is only what the index reads of it.
        tested->m_Normal = Vector_3D(1.0f, 0.0f, 0.0f);
        tested->m_D = c.d;
        CPlaneArea plane{CPlaneArea::Scratch{}};
        plane.m_Normal = Vector_3D(0.0f, 0.0f, 1.0f);
        plane.m_D = 0.0f;
        const FaceIndex index(solid, FaceCandidates::Indexed);
        std::vector<int> got;
        index.FacesPlaneMayCut(plane, got);
        EXPECT_EQ(std::count(got.begin(), got.end(), 24) == 1, c.expected)
            << "z " << c.z << ", d " << c.d;
        // Points within the tolerance do make chord points: the cases test the edge itself.
        if (std::fabs(c.z) < VEC_EPSILON) {
            EXPECT_TRUE(TakesPart(*tested, plane));
        }
    }
}

// The faces meeting a box are exactly those the plain loop finds (touching counts), in
// face-list order, for random boxes thin and wide, as rays make them.
TEST(FaceIndex, BoxCandidatesAreExactlyTheFacesWhoseBoxMeetsIt) {
    const std::unique_ptr<CPlaneObject> solid = Placed(Torus, {10, 20, 30, 0.1, 0.0, -0.2});
    const FaceIndex indexed(*solid, FaceCandidates::Indexed);
    const FaceIndex every(*solid, FaceCandidates::EveryFace);
    std::mt19937 random(14);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    for (int k = 0; k < 400; ++k) {
        CBoxObject box;
        const Vector_3D p(coordinate(random), coordinate(random), coordinate(random));
        box.Extend(p);
        // Every other box is a ray's along an axis; the others are boxes of two points.
        Vector_3D q(coordinate(random), coordinate(random), coordinate(random));
        if (k % 2 == 0) {
            q = p;
            (k % 3 == 0 ? q.x : k % 3 == 1 ? q.y : q.z) += 10000.0f;
        }
        box.Extend(q);
        std::vector<int> got, expected;
        indexed.FacesMeetingBox(box, got);
        every.FacesMeetingBox(box, expected);
        ASSERT_EQ(got, expected);
    }
    // A box touching one face's box at a corner only.
    const CBoxObject& first = indexed.FaceBox(0);
    CBoxObject corner;
    corner.Extend(Vector_3D(static_cast<float>(first.m_MaxX), static_cast<float>(first.m_MaxY),
                            static_cast<float>(first.m_MaxZ)));
    std::vector<int> got;
    indexed.FacesMeetingBox(corner, got);
    EXPECT_TRUE(std::binary_search(got.begin(), got.end(), 0));
    // The cached boxes are the box code's own values.
    for (int i = 0; i < indexed.FaceCount(); ++i) {
        const CBoxObject fresh = GetBoundingBox(indexed.Face(i), true);
        ASSERT_EQ(fresh.m_MinX, indexed.FaceBox(i).m_MinX);
        ASSERT_EQ(fresh.m_MaxZ, indexed.FaceBox(i).m_MaxZ);
    }
    EXPECT_EQ(GetBoundingBox(*solid).m_MaxY, indexed.Box().m_MaxY);
}

// The plain form of the plane query: every face whose box is not provably at least the
// tolerance on one side of the plane (the bound on float rounding included), and every face
// whose constant lies within twice the tolerance of the plane's in magnitude.
std::vector<int> PlainPlaneCandidates(const FaceIndex& index, const CPlane& plane) {
    const double ns[3] = {plane.m_Normal.x, plane.m_Normal.y, plane.m_Normal.z};
    const double dd = plane.m_D;
    std::vector<int> out;
    for (int i = 0; i < index.FaceCount(); ++i) {
        const CBoxObject& box = index.FaceBox(i);
        const double mins[3] = {box.m_MinX, box.m_MinY, box.m_MinZ};
        const double maxs[3] = {box.m_MaxX, box.m_MaxY, box.m_MaxZ};
        double lo = 0.0, hi = 0.0, magnitude = std::fabs(dd);
        for (int k = 0; k < 3; ++k) {
            const double a = ns[k] * mins[k];
            const double b = ns[k] * maxs[k];
            lo += std::min(a, b);
            hi += std::max(a, b);
            magnitude += std::max(std::fabs(a), std::fabs(b));
        }
        const double margin = magnitude * 0x1p-20 + 1e-30;
        const bool oneSide =
            lo - dd - margin >= VEC_EPSILON_D || hi - dd + margin <= -VEC_EPSILON_D;
        const double g = std::fabs(static_cast<double>(index.Face(i).m_D));
        const double c = std::fabs(dd);
        const bool nearConstant = std::isfinite(c) && std::isfinite(g) &&
                                  g >= c - 2.0 * VEC_EPSILON_D && g <= c + 2.0 * VEC_EPSILON_D;
        if (!oneSide || nearConstant) {
            out.push_back(i);
        }
    }
    return out;
}

// The indexed plane query hands out exactly what the plain form does, in ascending order,
// for planes made to sit on the edge of its tests: through box corners, the tolerance away
// from them, axis-aligned along box sides, with huge and tiny constants and normals that are
// zero, tiny, huge or not finite. A second solid of thin faces far apart with constants set
// near the planes' makes the constant window add faces the walk does not reach.
TEST(FaceIndex, PlaneCandidatesMatchThePlainQueryOnEdgePlanes) {
    const std::unique_ptr<CPlaneObject> torus = Placed(Torus, {10, 20, 30, 0.1, 0.0, -0.2});
    CPlaneObject strips;
    for (int k = 0; k < 40; ++k) {
        const float x = static_cast<float>(k) * 3.0f - 60.0f;
        CPlaneArea* g = ring_solids::AddFace(
            strips, {Vector_3D(x, 0, 0), Vector_3D(x + 1, 0, 0), Vector_3D(x, 1, 0)});
        g->m_Normal = Vector_3D(0.0f, 0.0f, 1.0f);
        g->m_D = k % 3 == 0   ? 0.5f + static_cast<float>(k % 7) * 0.5f * VEC_EPSILON
                 : k % 3 == 1 ? -(0.5f - static_cast<float>(k % 5) * 0.5f * VEC_EPSILON)
                              : static_cast<float>(k);
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    for (const CPlaneObject* solid : {static_cast<const CPlaneObject*>(torus.get()),
                                      static_cast<const CPlaneObject*>(&strips)}) {
        const FaceIndex index(*solid, FaceCandidates::Indexed);
        std::vector<CPlane> planes;
        auto add = [&planes](Vector_3D n, float d) {
            CPlane plane;
            plane.m_Normal = n;
            plane.m_D = d;
            planes.push_back(plane);
        };
        const Vector_3D normals[] = {
            Vector_3D(1, 0, 0),
            Vector_3D(0, 1, 0),
            Vector_3D(0, 0, -1),
            Vector_3D(0.6f, 0.0f, 0.8f),
            Vector_3D(0.48f, -0.6f, 0.64f),
            Vector_3D(-0.57735f, 0.57735f, 0.57735f),
            Vector_3D(1e-30f, 0, 0),
            Vector_3D(1e30f, 1e30f, 0),
            Vector_3D(0, 0, 0),
        };
        for (int i = 0; i < index.FaceCount(); i += 7) {
            const CBoxObject& box = index.FaceBox(i);
            const float corners[2][3] = {
                {static_cast<float>(box.m_MinX), static_cast<float>(box.m_MinY),
                 static_cast<float>(box.m_MinZ)},
                {static_cast<float>(box.m_MaxX), static_cast<float>(box.m_MaxY),
                 static_cast<float>(box.m_MaxZ)}};
            for (const Vector_3D& n : normals) {
                for (int c = 0; c < 8; ++c) {
                    const Vector_3D p(corners[c & 1][0], corners[(c >> 1) & 1][1],
                                      corners[(c >> 2) & 1][2]);
                    const float d = DotProduct(n, p);
                    for (const float shift :
                         {0.0f, VEC_EPSILON, -VEC_EPSILON, std::nextafter(VEC_EPSILON, 1.0f),
                          std::nextafter(-VEC_EPSILON, -1.0f)}) {
                        add(n, d + shift);
                    }
                }
            }
            add(Vector_3D(0, 0, 1), corners[0][2] - VEC_EPSILON);
            add(Vector_3D(0, 0, 1), corners[1][2] + VEC_EPSILON);
            add(Vector_3D(0, 0, 1), std::nextafter(corners[1][2] + VEC_EPSILON, inf));
        }
        for (const float d : {0.0f, 0.5f, -0.5f, 1e30f, -1e30f, 1e-30f, 1e-45f, inf, -inf, nan}) {
            for (const Vector_3D& n : normals) {
                add(n, d);
            }
            add(Vector_3D(nan, 0, 1), d);
            add(Vector_3D(0, inf, 0), d);
            add(Vector_3D(-inf, inf, 1), d);
        }
        std::vector<int> got{-1}; // whatever it held before is cleared
        for (const CPlane& plane : planes) {
            index.FacesPlaneMayCut(plane, got);
            ASSERT_EQ(got, PlainPlaneCandidates(index, plane))
                << "normal " << plane.m_Normal.x << " " << plane.m_Normal.y << " "
                << plane.m_Normal.z << ", d " << plane.m_D;
        }
    }
}

// Empty solids and faces without points neither crash nor meet anything.
TEST(FaceIndex, EmptyInputs) {
    CPlaneObject empty;
    const FaceIndex index(empty);
    std::vector<int> got{7};
    CBoxObject everywhere;
    everywhere.Extend(Vector_3D(-1e6f, -1e6f, -1e6f));
    everywhere.Extend(Vector_3D(1e6f, 1e6f, 1e6f));
    index.FacesMeetingBox(everywhere, got);
    EXPECT_TRUE(got.empty());
    CPlaneArea plane{CPlaneArea::Scratch{}};
    plane.m_Normal = Vector_3D(0.0f, 0.0f, 1.0f);
    index.FacesPlaneMayCut(plane, got);
    EXPECT_TRUE(got.empty());

    CPlaneObject hollow;
    for (int k = 0; k < 9; ++k) {
        auto* face = new CPlaneArea(CPlaneArea::Scratch{});
        face->m_pOwner = &hollow;
        face->m_D = std::nanf("");
        hollow.m_Faces.push_back(face);
    }
    const FaceIndex hollowIndex(hollow);
    hollowIndex.FacesMeetingBox(everywhere, got);
    EXPECT_TRUE(got.empty());
    hollowIndex.FacesPlaneMayCut(plane, got); // whatever it hands out, it hands out in order
    EXPECT_EQ(got, Ascending(got));
}

} // namespace

namespace {

// Every face the whole-face check's float test lets through (its constant within twice
// the tolerance of the face's in magnitude) is handed out, also right at that bound and
// with either sign.
TEST(FaceIndex, ConstantCandidatesHoldEveryFaceTheFloatTestPasses) {
    CPlaneObject solid;
    std::vector<float> constants;
    const float base = 0.75f;
    for (int k = -40; k <= 40; ++k) {
        constants.push_back(base + static_cast<float>(k) * 0.1f * VEC_EPSILON);
    }
    constants.push_back(base + 2.0f * VEC_EPSILON);
    constants.push_back(std::nextafter(base + 2.0f * VEC_EPSILON, 1.0f));
    constants.push_back(-(base - 2.0f * VEC_EPSILON));
    constants.push_back(std::nanf(""));
    constants.push_back(5.0f);
    for (const float d : constants) {
        auto* face = new CPlaneArea(CPlaneArea::Scratch{});
        face->m_pOwner = &solid;
        face->m_D = d;
        solid.m_Faces.push_back(face);
    }
    const FaceIndex index(solid, FaceCandidates::Indexed);
    for (const float d : {base, -base, base + 1.5f * VEC_EPSILON}) {
        std::vector<int> got;
        index.FacesWithConstantNear(d, got);
        ASSERT_EQ(got, Ascending(got));
        int passing = 0;
        for (int i = 0; i < index.FaceCount(); ++i) {
            const float g = index.Face(i).m_D;
            // A constant that is not finite passes that test but is never the same plane.
            if (std::isfinite(g) &&
                !(std::fabs(std::fabs(d) - std::fabs(g)) > 2.0f * VEC_EPSILON)) {
                ++passing;
                EXPECT_TRUE(std::binary_search(got.begin(), got.end(), i)) << d << " " << g;
            }
        }
        EXPECT_GT(passing, 30);
    }
}

} // namespace

namespace {

const Vector_3D* WalkFromHead(const CPlaneObject& solid, const Vector_3D* v) {
    for (const Vector_3D* w : solid.m_Vertices) {
        if (w == v || Distance(*w, *v) < VEC_EPSILON) {
            return w;
        }
    }
    return nullptr;
}

// The listed corner found for a point is the one a walk from the head finds: for every
// corner the faces hold (the placed copy's faces hold their own objects), for points
// moved by less and by more than the tolerance, and for a vertex list with near pairs
// (as a merge leaves it), where the first listed must win over the nearer.
TEST(FaceIndex, FirstListedCornerIsTheWalksAnswer) {
    const std::unique_ptr<CPlaneObject> sphere = Placed(Sphere, {37, 23, 61, 0.3, 0.9, 0.2});
    CPlaneObject crowded;
    for (const float dx : {0.0f, 0.6f * VEC_EPSILON, 0.3f * VEC_EPSILON, 1.5f * VEC_EPSILON}) {
        crowded.m_Vertices.push_back(new Vector_3D(1.0f + dx, 2.0f, 3.0f));
    }
    crowded.m_Vertices.push_back(new Vector_3D(std::nanf(""), 0.0f, 0.0f));
    for (const CPlaneObject* solid : {sphere.get(), &crowded}) {
        const FaceIndex index(*solid);
        std::vector<Vector_3D> probes;
        std::vector<const Vector_3D*> objects;
        for (const CPlaneArea* f : solid->m_Faces) {
            objects.insert(objects.end(), f->m_Vertices.begin(), f->m_Vertices.end());
        }
        objects.insert(objects.end(), solid->m_Vertices.begin(), solid->m_Vertices.end());
        for (const Vector_3D* v : objects) {
            for (const float d : {0.0f, 0.5f, 0.99f, 1.2f, -0.7f, 3.0f}) {
                probes.push_back(Vector_3D(v->x + d * VEC_EPSILON, v->y, v->z - d * VEC_EPSILON));
            }
        }
        for (const Vector_3D* v : objects) {
            ASSERT_EQ(index.FirstListedAt(v), WalkFromHead(*solid, v));
        }
        for (const Vector_3D& p : probes) {
            ASSERT_EQ(index.FirstListedAt(&p), WalkFromHead(*solid, &p))
                << p.x << " " << p.y << " " << p.z;
        }
    }
}

} // namespace
