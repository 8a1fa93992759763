/*
 * Checks IsConvexSolid against solids whose answer is known, each judged as built and again after
 * being copied to several placements. The first test runs through the catalogue shapes, where the
 * torus alone must be refused. The second builds solids that each break convexity in their own
 * way, then ends with a convex counterpart and an empty solid. The placed copies matter because
 * their rings use vertices the solid does not list, so the answer has to hold without shared
 * vertex objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clip3d/convexity.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/ring_solids.h"

using ring_solids::Placement;

namespace {

// The catalogue's solids, built as the scene builds them for each shape code.
std::unique_ptr<CPlaneObject> CatalogueSolid(int code) {
    std::unique_ptr<CPlaneObject> solid;
    switch (code) {
    case 1:
        return std::make_unique<CPlaneObject>(3.0f, 2.0f, 1.0f);
    case 2:
        BuildSphere((solid = std::make_unique<CPlaneObject>()).get(), 1.5);
        break;
    case 3:
        BuildFrustum((solid = std::make_unique<CPlaneObject>()).get(), 1.5, 1.0, 2.0);
        break;
    case 4:
        BuildCone((solid = std::make_unique<CPlaneObject>()).get(), 1.0, 3.0);
        break;
    case 7:
        BuildTorus((solid = std::make_unique<CPlaneObject>()).get(), 1.0, 0.5);
        break;
    default:
        BuildRegularPolyhedron((solid = std::make_unique<CPlaneObject>()).get(), code,
                               code == 8    ? 3.0
                               : code == 11 ? 1.25
                               : code == 12 ? 1.5
                                            : 2.0);
        break;
    }
    return solid;
}

// Counts ring entries rather than distinct vertices, so an unlisted vertex used by three faces
// adds three.
int UnlistedRingVertices(const CPlaneObject& solid) {
    int unlisted = 0;
    for (const CPlaneArea* f : solid.m_Faces) {
        for (const Vector_3D* v : f->m_Vertices) {
            unlisted += solid.ListsVertex(v) ? 0 : 1;
        }
    }
    return unlisted;
}

// Three angles, then a shift along x, y and z. The first entry moves nothing, which tests the
// copying alone.
const Placement kTurns[] = {
    {0, 0, 0, 0, 0, 0},  {37, 23, 61, 0.3, 0.9, 0.2}, {-40, 70, 10, -1.5, 2, 0.25},
    {90, 0, 0, 0, 0, 0}, {33, -47, 123, 4, -3, 7},
};

} // namespace

TEST(IsConvexSolid, CatalogueSolidsAllButTheTorusAtEveryTurn) {
    for (const int code : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE("shape code " + std::to_string(code));
        const std::unique_ptr<CPlaneObject> built = CatalogueSolid(code);
        EXPECT_EQ(IsConvexSolid(*built), code != 7);
        for (const Placement& at : kTurns) {
            const std::unique_ptr<CPlaneObject> baked = ring_solids::PlacedCopy(*built, at);
            // Corners are matched by position, not by object.
            ASSERT_GT(UnlistedRingVertices(*baked), 0);
            EXPECT_EQ(IsConvexSolid(*baked), code != 7) << at.ax << ", " << at.ay << ", " << at.az;
        }
    }
}

TEST(IsConvexSolid, SolidsThatAreNot) {
    using ring_solids::AddFace;
    using ring_solids::P3;
    // The L of (0,0) (2,0) (2,1) (1,1) (1,2) (0,2), one unit high.
    const auto lPrism = [](CPlaneObject& s) {
        const P3 lo[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
        // The bottom takes the ring backwards so that its normal points down; the top keeps the
        // order and faces up.
        AddFace(s, {lo[5], lo[4], lo[3], lo[2], lo[1], lo[0]});
        AddFace(s, {{0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {1, 2, 1}, {0, 2, 1}});
        // Walls run a, b, then b and a raised to z = 1. For i = 0 that is (0,0,0) (2,0,0) (2,0,1)
        // (0,0,1), with its normal along -y, outward. The modulo joins the last corner back to the
        // first.
        for (int i = 0; i < 6; ++i) {
            const P3 a = lo[i], b = lo[(i + 1) % 6];
            AddFace(s, {a, b, {b.x, b.y, 1}, {a.x, a.y, 1}});
        }
    };
    const struct {
        const char* what;
        void (*build)(CPlaneObject&);
    } cases[] = {
        {"L-shaped prism", +lPrism},
        {"cube without its top: open edges",
         [](CPlaneObject& s) {
             ring_solids::AddCube(s, 1.0);
             // The face list holds raw pointers, so the face is deleted before its entry is
             // popped.
             delete s.m_Faces.back();
             s.m_Faces.pop_back();
         }},
        {"two cubes apart",
         [](CPlaneObject& s) {
             ring_solids::AddCube(s, 1.0);
             // Each cube is closed and convex alone; only the two together fail.
             ring_solids::AddCube(s, 1.0, Placement{0, 0, 0, 5, 0, 0});
         }},
        {"cube with one face turned inside out",
         [](CPlaneObject& s) {
             ring_solids::AddCube(s, 1.0);
             s.m_Faces.front()->m_Vertices.reverse();
             // The plane is computed again so that the stored normal agrees with the reversed
             // ring.
             s.m_Faces.front()->CalcPlane();
         }},
        {"cube with a hole in its top",
         [](CPlaneObject& s) {
             ring_solids::AddCube(s, 1.0);
             CPlaneArea* hole = AddHole(*s.m_Faces.back());
             for (const Vector_3D& p : {Vector_3D(-0.5f, -0.5f, 1), Vector_3D(-0.5f, 0.5f, 1),
                                        Vector_3D(0.5f, 0.5f, 1)}) {
                 hole->AddNewVertexAtTail(std::make_unique<Vector_3D>(p));
             }
         }},
        {"cube with a pit in its top",
         [](CPlaneObject& s) {
             ring_solids::AddBox(s, {-1, -1, -1}, {1, 1, 1});
             delete s.m_Faces.back();
             s.m_Faces.pop_back();
             // The four triangles close the surface again, so only the inward bend tells. The
             // first lies in y + 2z = 1, and the corner (1, 1, 1) gives 3, in front of that plane.
             const P3 c{0, 0, 0.5};
             const P3 top[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
             for (int i = 0; i < 4; ++i) {
                 AddFace(s, {top[i], top[(i + 1) % 4], c});
             }
         }},
    };
    for (const auto& c : cases) {
        CPlaneObject solid;
        c.build(solid);
        EXPECT_FALSE(IsConvexSolid(solid)) << c.what;
        for (const Placement& at : kTurns) {
            EXPECT_FALSE(IsConvexSolid(*ring_solids::PlacedCopy(solid, at)))
                << c.what << " turned " << at.ax;
        }
    }
    // The same cube with its top put back in a pyramid that bends outward is convex.
    CPlaneObject roof;
    ring_solids::AddBox(roof, {-1, -1, -1}, {1, 1, 1});
    delete roof.m_Faces.back();
    roof.m_Faces.pop_back();
    // With the apex raised to 1.5 the first triangle lies in -y + 2z = 3, and the corner (1, 1, 1)
    // gives 1, behind it.
    const ring_solids::P3 apex{0, 0, 1.5};
    const ring_solids::P3 top[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        AddFace(roof, {top[i], top[(i + 1) % 4], apex});
    }
    EXPECT_TRUE(IsConvexSolid(roof));
    // A solid with no faces counts as convex.
    EXPECT_TRUE(IsConvexSolid(CPlaneObject()));
}
