#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "clip3d/box.h"
#include "clip3d/classify.h"
#include "clip3d/convexity.h"
#include "geometry/segment.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/near.h"
#include "support/ring_solids.h"

using ring_solids::Placement;

namespace {

// The square [0, 2] x [0, 2] in the plane z = 0, normal +z.
struct SquareFace {
    CPlaneObject solid;
    CPlaneArea* face;
    SquareFace() {
        face = ring_solids::AddFace(solid, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    }
};

// True when p lies outside at least one face plane of a convex solid by more than margin
// (computed in double from the face's float plane).
bool OutsideConvex(const CPlaneObject& solid, const Vector_3D& p, double margin) {
    for (const CPlaneArea* f : solid.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        const double off = static_cast<double>(f->m_Normal.x) * p.x +
                           static_cast<double>(f->m_Normal.y) * p.y +
                           static_cast<double>(f->m_Normal.z) * p.z - f->m_D;
        if (off > margin) {
            return true;
        }
    }
    return false;
}

Vector_3D Mid(const Vector_3D& a, const Vector_3D& b) {
    return Vector_3D((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

} // namespace

TEST(SegmentCrossesPlane, HalfOpenRule) {
    SquareFace sq;
    struct Case {
        Vector_3D s, e;
        bool crosses;
        Vector_3D hit;
    } cases[] = {
        {{0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, true, {0.5f, 0.5f, 0}},
        {{1, 1, 0}, {1, 1, 1}, true, {1, 1, 0}}, // starts on the plane, ends on the positive side
        {{1, 1, 1}, {1, 1, 0}, true, {1, 1, 0}}, // ends on it, starts on the positive side
        {{1, 1, 0}, {1, 1, -1}, false, {}},      // touches, other end negative
        {{1, 1, -1}, {1, 1, 0}, false, {}},
        {{0, 0, 0}, {1, 1, 0}, false, {}},         // lies in the plane
        {{0, 0, 2e-5f}, {1, 0, 2e-5f}, false, {}}, // parallel, off the plane
        {{0, 0, 1}, {0, 0, 2}, false, {}},         // does not reach it
        {{-3, 0, 4},
         {5, 0, -4},
         true,
         {1, 0, 0}}, // crosses outside the face: the plane still counts
    };
    for (const Case& c : cases) {
        CLineSegment seg(c.s, c.e);
        Vector_3D hit(-99, -99, -99);
        EXPECT_EQ(SegmentCrossesPlane(seg, *sq.face, hit), c.crosses) << c.s.x << " " << c.s.z;
        if (c.crosses) {
            EXPECT_TRUE(VecNear(hit, c.hit, 1e-6));
        }
    }
}

TEST(SegmentCrossesPlane, NearlyParallelSegmentStartingOnThePlaneGoesOn) {
    SquareFace sq;
    // |n.u| is far below 1e-5, but the start lies within 1e-5 of the plane: the ordinary
    // test decides, and the ends lie on both sides.
    CLineSegment crossing(Vector_3D(0, 0, 5e-6f), Vector_3D(10, 0, -5e-6f));
    Vector_3D hit;
    EXPECT_TRUE(SegmentCrossesPlane(crossing, *sq.face, hit));
    EXPECT_TRUE(VecNear(hit, Vector_3D(5, 0, 0), 1e-5));
    CLineSegment away(Vector_3D(0, 0, 1.5e-5f), Vector_3D(10, 0, 0.5e-5f));
    EXPECT_FALSE(SegmentCrossesPlane(away, *sq.face, hit));
}

TEST(SegmentCrossesFace, OutlineTestInTheFrameAcrossTheSegment) {
    SquareFace sq;
    struct Case {
        const char* what;
        Vector_3D s, e;
        bool crosses, boundary;
    } cases[] = {
        {"oblique, inside", {0.5f, 0.5f, -1}, {1.5f, 1.5f, 1}, true, false},
        {"oblique, outside", {2.5f, 2.5f, -1}, {3.5f, 3.5f, 1}, false, false},
        {"oblique, on an edge", {1, -1, -1}, {1, 1, 1}, true, true},
        {"head-on, inside", {1, 1, -1}, {1, 1, 1}, true, false},
        {"head-on, inside near an edge", {1, 2e-5f, 1}, {1, 2e-5f, -1}, true, false},
        {"head-on, just outside an edge", {1, -2e-5f, -1}, {1, -2e-5f, 1}, false, false},
        {"head-on, within tolerance inside an edge", {1, 5e-6f, -1}, {1, 5e-6f, 1}, true, true},
        {"head-on, within tolerance outside an edge",
         {1, -5e-6f, -1},
         {1, -5e-6f, 1},
         false,
         false},
        {"head-on, on a corner", {2, 2, 1}, {2, 2, -1}, true, true},
        {"head-on, outside", {3, 1, -1}, {3, 1, 1}, false, false},
        {"head-on, plane not reached", {1, 1, -2}, {1, 1, -1}, false, false},
    };
    for (const Case& c : cases) {
        CLineSegment seg(c.s, c.e);
        Vector_3D hit;
        bool boundary = !c.boundary;
        EXPECT_EQ(SegmentCrossesFace(*sq.face, seg, hit, boundary), c.crosses) << c.what;
        EXPECT_EQ(boundary, c.boundary) << c.what;
        Vector_3D plain;
        EXPECT_EQ(SegmentCrossesFace(*sq.face, seg, plain), c.crosses) << c.what;
    }
}

TEST(SegmentCrossesFace, HeadOnRayAcrossATiltedFace) {
    // A face turned so that the ray runs along its normal while no coordinate axis does.
    CPlaneObject solid;
    const Placement at{31, -47, 12, 0.5, -0.25, 2};
    CPlaneArea* face =
        ring_solids::AddFace(solid, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, at);
    const Vector_3D centre = at.Apply(0.2, -0.3, 0);
    const Vector_3D n = face->m_Normal;
    CLineSegment through(centre - n * 3.0f, centre + n * 3.0f);
    Vector_3D hit;
    EXPECT_TRUE(SegmentCrossesFace(*face, through, hit));
    EXPECT_TRUE(VecNear(hit, centre, 1e-5));
    const Vector_3D beside = at.Apply(1.3, 0, 0);
    CLineSegment past(beside - n * 3.0f, beside + n * 3.0f);
    EXPECT_FALSE(SegmentCrossesFace(*face, past, hit));
}

TEST(RayCrossingParity, CountsOnlyCrossingsStrictlyInFront) {
    // One tilted square, crossed obliquely by +x rays at x = 1 + 0.5 y.
    CPlaneObject solid;
    ring_solids::AddFace(solid, {{0.5, -1, -1}, {1.5, 1, -1}, {1.5, 1, 1}, {0.5, -1, 1}});
    const Vector_3D x(1, 0, 0);
    EXPECT_EQ(RayCrossingParity(solid, Vector_3D(0, 0, 0.3f), x), 1);
    EXPECT_EQ(RayCrossingParity(solid, Vector_3D(1, 0, 0.3f), x), 0); // on the face: not in front
    EXPECT_EQ(RayCrossingParity(solid, Vector_3D(2, 0, 0.3f), x), 0); // behind
    EXPECT_EQ(RayCrossingParity(solid, Vector_3D(0, 0, 1.5f), x), 0); // misses the outline
}

TEST(RayCrossingParity, RayThroughASharedEdgeCountsOncePerFace) {
    // The square x = 1 split along its diagonal: a ray through the diagonal meets both
    // triangles on their boundary and counts two crossings.
    CPlaneObject solid;
    ring_solids::AddFace(solid, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}});
    ring_solids::AddFace(solid, {{1, -1, -1}, {1, 1, 1}, {1, -1, 1}});
    bool grazing = false;
    EXPECT_EQ(RayCrossingParity(solid, Vector_3D(-2, 0.5f, 0.5f), Vector_3D(1, 0, 0), grazing), 0);
    EXPECT_TRUE(grazing);
    EXPECT_EQ(RayCrossingParity(solid, Vector_3D(-2, 0.5f, -0.5f), Vector_3D(1, 0, 0), grazing), 1);
    EXPECT_FALSE(grazing);
}

TEST(IsPointInSolid, AxisAlignedCubeSeesRaysHeadOn) {
    // Every axis ray meets two of the cube's faces along their normals.
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0);
    struct Case {
        Vector_3D p;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, true},
        {{0.999f, 0, 0}, true},
        {{-0.999f, 0.2f, -0.3f}, true},
        {{0.4f, 0.999f, 0.1f}, true},
        {{0.5f, -0.5f, -0.999f}, true},
        {{0.99f, 0.99f, 0.99f}, true},
        {{1.001f, 0, 0}, false},
        {{0, -1.001f, 0}, false},
        {{0.3f, 0.3f, 1.001f}, false},
        {{5, 5, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPointInSolid(cube, c.p), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
    }
}

TEST(IsPointInSolid, TurnedCubeInsideAndJustOutsideEachFace) {
    CPlaneObject cube;
    const Placement at{23, -61, 38, 0.3, -0.2, 0.1};
    ring_solids::AddCube(cube, 1.0, at);
    EXPECT_TRUE(IsPointInSolid(cube, at.Apply(0, 0, 0)));
    const double centres[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& c : centres) {
        // Off the face's axis a little, so that no ray aims at a corner.
        const double side[3] = {c[0] == 0 ? 0.1 : 0.0, c[1] == 0 ? -0.2 : 0.0,
                                c[2] == 0 ? 0.05 : 0.0};
        for (double s : {0.999, 0.9, 0.5}) {
            EXPECT_TRUE(IsPointInSolid(
                cube, at.Apply(c[0] * s + side[0], c[1] * s + side[1], c[2] * s + side[2])));
        }
        for (double s : {1.001, 1.1}) {
            const Vector_3D p = at.Apply(c[0] * s, c[1] * s, c[2] * s);
            ASSERT_TRUE(GetBoundingBox(cube).ContainsPoint(p)); // the rays, not the box, decide
            EXPECT_FALSE(IsPointInSolid(cube, p));
        }
    }
}

TEST(IsPointInSolid, RandomPointsAgreeWithTheFacePlanesOfATurnedCube) {
    CPlaneObject cube;
    const Placement at{-12, 74, 5, 1, 2, -0.5};
    ring_solids::AddCube(cube, 1.0, at);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> coord(-1.7, 1.7);
    for (int i = 0; i < 300; ++i) {
        const Vector_3D p = at.Apply(coord(gen), coord(gen), coord(gen));
        const bool outside = OutsideConvex(cube, p, 1e-4);
        const bool inside = !OutsideConvex(cube, p, -1e-4);
        if (outside || inside) {
            EXPECT_EQ(IsPointInSolid(cube, p), inside) << i;
        }
    }
}

// Points just off a face of a turned cube, inside its outline: the side of the face's
// plane decides, from twice the tolerance up to where the rays' rounding used to reach.
// A ray 20000 long has its hit point only to about 1e-3 along it, which counted the
// crossing with the near face on the wrong side of such points (a torus vertex 1.3e-3
// outside a tetrahedron read as inside, and its faces were kept whole).
TEST(IsPointInSolid, PointsJustOffAFaceAreOnTheSideOfItsPlane) {
    CPlaneObject cube;
    const Placement at{56.9, 265.9, 232.9, 1.1, 1.44, 0.39};
    ring_solids::AddCube(cube, 1.0, at);
    const double offsets[] = {2e-5, 1e-4, 3e-4, 7e-4, 1.3e-3, 2e-3};
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> across(-0.9, 0.9);
    int tested = 0;
    for (const double offset : offsets) {
        for (const double sign : {-1.0, 1.0}) {
            for (int i = 0; i < 40; ++i) {
                // Near the face x = 1 of the cube before it is turned.
                const Vector_3D p = at.Apply(1.0 + sign * offset, across(gen), across(gen));
                const bool outside = OutsideConvex(cube, p, 1.5e-5);
                const bool inside = !OutsideConvex(cube, p, -1.5e-5);
                if (outside == inside) {
                    continue; // rounded to float onto the plane, within the tolerance
                }
                ++tested;
                EXPECT_EQ(IsPointInSolid(cube, p), inside)
                    << "offset " << sign * offset << ", point " << i;
            }
        }
    }
    EXPECT_GT(tested, 400);
}

TEST(IsPointInSolid, RayAlongACubeEdgeDecidesNothing) {
    // A cube of triangles, and a second cube behind the point so that the point lies in
    // the solid's box. The +x ray runs along the cube's edge y = z = 1 and meets the
    // corner (-1, 1, 1) in two triangles and the corner (1, 1, 1) in one: three crossings,
    // all on boundaries, for a point that lies outside.
    CPlaneObject solid;
    ring_solids::AddBox(solid, {-1, -1, -1}, {1, 1, 1}, {}, true, 0b10);
    ring_solids::AddBox(solid, {-4, -1, -1}, {-3, 1, 1});
    const Vector_3D p(-2, 1, 1);
    bool grazing = false;
    EXPECT_EQ(RayCrossingParity(solid, p, Vector_3D(1, 0, 0), grazing), 1);
    EXPECT_TRUE(grazing);
    EXPECT_FALSE(IsPointInSolid(solid, p));
    EXPECT_TRUE(IsPointInSolid(solid, Vector_3D(0, 0.5f, 0.5f)));
    EXPECT_TRUE(IsPointInSolid(solid, Vector_3D(-3.5f, 0.5f, 0.5f)));
}

TEST(IsPointInSolid, AllAxisRaysThroughCornersFallBackToSkewRays) {
    // Corners on the axes: from the centre every axis ray leaves through a corner of four
    // faces, an even count for a point inside.
    CPlaneObject octahedron;
    ring_solids::AddOctahedron(octahedron, 1.0);
    const Vector_3D inside[] = {
        {0, 0, 0}, {0.5f, 0, 0}, {0, -0.3f, 0}, {0, 0, 0.7f}, {0.2f, 0.2f, 0}};
    for (const Vector_3D& p : inside) {
        bool grazing = false;
        RayCrossingParity(octahedron, p, Vector_3D(1, 0, 0), grazing);
        EXPECT_TRUE(grazing);
        EXPECT_TRUE(IsPointInSolid(octahedron, p)) << p.x << ", " << p.y << ", " << p.z;
    }
    const Vector_3D outside[] = {
        {0.6f, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, {-0.9f, 0, 0.2f}, {0, 0.4f, -0.7f}};
    for (const Vector_3D& p : outside) {
        EXPECT_FALSE(IsPointInSolid(octahedron, p)) << p.x << ", " << p.y << ", " << p.z;
    }
}

TEST(IsPointInSolid, InsidePointWhoseRayLeavesThroughACorner) {
    // A turned cube and a point inside on the +x ray to the corner of largest x: the ray
    // leaves through three faces at once, all on their boundaries.
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0, Placement{0, 20, 45, 0, 0, 0});
    Vector_3D corner = *cube.m_Vertices.front();
    for (const Vector_3D* v : cube.m_Vertices) {
        if (v->x > corner.x) {
            corner = *v;
        }
    }
    const Vector_3D p(corner.x - 0.4f, corner.y, corner.z);
    ASSERT_FALSE(OutsideConvex(cube, p, -1e-3));
    bool grazing = false;
    RayCrossingParity(cube, p, Vector_3D(1, 0, 0), grazing);
    EXPECT_TRUE(grazing);
    EXPECT_TRUE(IsPointInSolid(cube, p));
}

TEST(IsPointInSolid, SphereOutsidePointsWhoseRayCrossesAnEdgeOnEntry) {
    // Every edge of the catalogue sphere on its -x side: a point just outside it, on the
    // +x ray through the edge's midpoint. The ray enters through two faces at once; where
    // it leaves on the other side the tessellation is not mirrored, so the raw count is
    // odd for many of these points.
    CPlaneObject sphere;
    BuildSphere(&sphere, 1.5);
    // Edges by the solid's vertex numbers of their ends; kept when two such faces share one.
    std::map<std::pair<int, int>, int> seen;
    std::vector<std::pair<Vector_3D, Vector_3D>> ends;
    for (const CPlaneArea* f : sphere.m_Faces) {
        if (f->m_Vertices.size() < 3 || f->m_Normal.x > -0.2f) {
            continue;
        }
        for (auto it = f->m_Vertices.begin(); it != f->m_Vertices.end(); ++it) {
            const auto next =
                std::next(it) == f->m_Vertices.end() ? f->m_Vertices.begin() : std::next(it);
            const int a = sphere.FindVertexIndex(*it), b = sphere.FindVertexIndex(*next);
            ASSERT_GE(std::min(a, b), 0);
            if (++seen[{std::min(a, b), std::max(a, b)}] == 2) {
                ends.emplace_back(**it, **next);
            }
        }
    }
    ASSERT_EQ(ends.size(), 792u);
    // Every third edge keeps the sanitizer build quick and still meets every kind of edge.
    int oddRaw = 0, tested = 0;
    for (std::size_t i = 0; i < ends.size(); i += 3) {
        const Vector_3D m = Mid(ends[i].first, ends[i].second);
        const Vector_3D p(m.x - 0.01f, m.y, m.z);
        if (!GetBoundingBox(sphere).ContainsPoint(p)) {
            continue;
        }
        ASSERT_TRUE(OutsideConvex(sphere, p, 1e-4));
        bool grazing = false;
        oddRaw += RayCrossingParity(sphere, p, Vector_3D(1, 0, 0), grazing);
        EXPECT_FALSE(IsPointInSolid(sphere, p)) << m.x << ", " << m.y << ", " << m.z;
        ++tested;
    }
    // The catalogue sphere is fixed: so are the points tested, and the number of them
    // whose raw count is odd (the fault the point test must survive does occur here).
    EXPECT_EQ(tested, 263);
    EXPECT_EQ(oddRaw, 77);
}

TEST(IsPointInSolid, SphereInsidePointsWhoseRayLeavesThroughACorner) {
    CPlaneObject sphere;
    BuildSphere(&sphere, 1.5);
    int tested = 0;
    int index = 0;
    for (const Vector_3D* v : sphere.m_Vertices) {
        if (v->x < 0.6f || index++ % 2 != 0) {
            continue;
        }
        const Vector_3D p(v->x - 0.3f, v->y, v->z);
        ASSERT_FALSE(OutsideConvex(sphere, p, -1e-3));
        EXPECT_TRUE(IsPointInSolid(sphere, p)) << v->x << ", " << v->y << ", " << v->z;
        ++tested;
    }
    EXPECT_EQ(tested, 97);
}

TEST(IsFaceInSolid, AgainstTheTorusTheSurfacesMustNotMeet) {
    // The catalogue torus is not convex: a face whose corners all lie in its tube may
    // still span the hole. The vertex test alone (the answer for a convex solid) keeps
    // such a face whole; told the truth, the test sees the torus surface cross it.
    CPlaneObject torus;
    BuildTorus(&torus, 1.0, 0.5);
    ASSERT_FALSE(IsConvexSolid(torus));
    CPlaneObject faces;
    const auto onRing = [](double a) { return ring_solids::P3{std::cos(a), std::sin(a), 0.01}; };
    const struct {
        const char* what;
        CPlaneArea* face;
        bool cornersInside, inside;
    } cases[] = {
        // Corners and even edge midpoints in the tube, the middle over the hole.
        {"square round the hole",
         ring_solids::AddFace(faces, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}), true, false},
        {"triangle with an edge over the hole",
         ring_solids::AddFace(faces, {onRing(0.1), onRing(1.7), onRing(3.3)}), true, false},
        {"triangle in the tube",
         ring_solids::AddFace(faces, {{1.1, 0, 0.1}, {0.95, 0.2, -0.1}, {0.9, -0.15, 0.2}}), true,
         true},
        // Near the inner equator a chord between two points of the tube leaves it.
        {"triangle with an edge dipping into the hole",
         ring_solids::AddFace(faces, {{0.56 * std::cos(0.6), 0.56 * std::sin(0.6), 0},
                                      {0.56 * std::cos(0.6), -0.56 * std::sin(0.6), 0},
                                      {0.8, 0, 0}}),
         true, false},
        {"one corner in the hole",
         ring_solids::AddFace(faces, {onRing(0.1), onRing(1.7), {0, 0, 0.01}}), false, false},
        {"far away", ring_solids::AddFace(faces, {{10, 10, 10}, {11, 10, 10}, {11, 11, 10}}), false,
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFaceInSolid(*c.face, torus), c.cornersInside) << c.what;
        EXPECT_EQ(IsFaceInSolid(*c.face, torus, true), c.cornersInside) << c.what;
        EXPECT_EQ(IsFaceInSolid(*c.face, torus, false), c.inside) << c.what;
        EXPECT_EQ(IsFaceInSolid(*c.face, ClipperShape(torus)), c.inside) << c.what;
    }
}

TEST(IsFaceInSolid, FacesOfACubeAgainstALargerCube) {
    CPlaneObject big;
    ring_solids::AddCube(big, 2.0, Placement{10, 20, 30, 0, 0, 0});
    for (double shift : {0.0, 1.8, 2.6}) {
        CPlaneObject small;
        ring_solids::AddCube(small, 0.5, Placement{0, 0, 0, shift, 0.1, -0.3});
        for (CPlaneArea* f : small.m_Faces) {
            bool cornersInside = true;
            for (const Vector_3D* v : f->m_Vertices) {
                cornersInside = cornersInside && !OutsideConvex(big, *v, 0.0);
            }
            EXPECT_EQ(IsFaceInSolid(*f, big), cornersInside) << shift;
        }
    }
}
