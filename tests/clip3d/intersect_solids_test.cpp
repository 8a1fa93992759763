/*
 * Checks how the intersection of two solids decides that one lies wholly inside the other. Boxes
 * whose corners lie in a torus are built in the same placement as the torus and intersected with
 * it in both argument orders, so that the answer must follow the roles. A torus in a cube covers
 * the convex container.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "clip3d/classify.h"
#include "clip3d/intersect_solids.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/ring_solids.h"

using ring_solids::Placement;

// Containment by vertices alone is exact only inside a convex solid: every corner of a
// box may lie in the torus's tube while the box spans the hole.
TEST(IntersectSolids, ContainmentInTheTorusNeedsSurfacesThatDoNotMeet) {
    const struct {
        const char* what;
        std::function<void(CPlaneObject&, const Placement&)> build;
        bool inside;
    } cases[] = {
        {"box on the square (+-1, 0, 0), (0, +-1, 0)",
         [](CPlaneObject& s, const Placement& at) {
             using ring_solids::P3;
             // The corners are 1 from the axis, in the middle of the tube, but the box's centre
             // lies in the hole, so its top and bottom faces pass through the torus's surface.
             const P3 lo[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
             const auto up = [](P3 p) { return P3{p.x, p.y, 0.1}; };
             // The bottom takes the corners in reverse so that its normal points down, out of the
             // box.
             ring_solids::AddFace(s, {lo[0], lo[3], lo[2], lo[1]}, at);
             ring_solids::AddFace(s, {up(lo[0]), up(lo[1]), up(lo[2]), up(lo[3])}, at);
             for (int i = 0; i < 4; ++i) {
                 const P3 a = lo[i], b = lo[(i + 1) % 4];
                 ring_solids::AddFace(s, {a, b, up(b), up(a)}, at);
             }
         },
         false},
        {"small box in the tube",
         [](CPlaneObject& s, const Placement& at) {
             ring_solids::AddBox(s, {0.9, -0.1, -0.1}, {1.1, 0.1, 0.1}, at);
         },
         true},
    };
    CPlaneObject torus;
    BuildTorus(&torus, 1.0, 0.5);
    // One placement serves torus and box alike, so their relative position is unchanged.
    for (const Placement& at : {Placement{}, Placement{37, 23, 61, 0.3, 0.9, 0.2}}) {
        const std::unique_ptr<CPlaneObject> placed = ring_solids::PlacedCopy(torus, at);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            CPlaneObject box;
            c.build(box, at);
            for (const Vector_3D* v : box.m_Vertices) {
                ASSERT_TRUE(IsPointInSolid(*placed, *v)); // only the surfaces decide
            }
            // The first argument is blue and the second red.
            const SolidsIntersection redInBlue = IntersectSolids(*placed, box);
            EXPECT_EQ(redInBlue.outcome == ClipOutcome::RedInsideBlue, c.inside);
            EXPECT_EQ(redInBlue.inner != nullptr, c.inside);
            const SolidsIntersection blueInRed = IntersectSolids(box, *placed);
            EXPECT_EQ(blueInRed.outcome == ClipOutcome::BlueInsideRed, c.inside);
        }
    }
    // Inside a convex solid the vertices decide, as ever: the torus in a larger cube.
    CPlaneObject cube;
    ring_solids::AddCube(cube, 2.0, Placement{10, 20, 30, 0, 0, 0});
    EXPECT_EQ(IntersectSolids(cube, torus).outcome, ClipOutcome::RedInsideBlue);
    EXPECT_EQ(IntersectSolids(torus, cube).outcome, ClipOutcome::BlueInsideRed);
}
