/*
 * Checks that BakeToWorld turns a unit's local solid into a separate solid in world coordinates.
 * Most tests build the same hand-written box, set a placement, bake it and walk source and baked
 * faces side by side, which relies on baking keeping the order of faces and points. Others cover
 * ownership of the baked points, dropped faces and points, the order in which parents apply, and
 * the random draws each face costs. Exact comparisons are used where no rounding may creep in,
 * tolerances where it may.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "model/face.h"
#include "model/matrix.h"
#include "model/solid.h"
#include "scene/unit.h"
#include "support/near.h"
#include "support/rand_draws.h"
#include "support/ring_solids.h"
#include "support/solid_checks.h"

namespace {

// A unit holding a box of faces written out by hand (corners listed by the solid, later
// faces pooling their own objects at listed positions).
std::unique_ptr<CGLObject> BoxUnit() {
    auto unit = std::make_unique<CGLObject>();
    unit->m_Kind = "PLANE_OBJ";
    unit->m_pSolid = new CPlaneObject;
    ring_solids::AddBox(*unit->m_pSolid, {-1.5, -1, -0.5}, {1.5, 1, 0.5});
    int i = 0;
    for (CPlaneArea* f : unit->m_pSolid->m_Faces) {
        // The six faces get greens from 0.1 to 0.6, so a face that received its neighbour's
        // material would fail the comparison.
        f->m_Material.m_Diffuse[1] = 0.1f * static_cast<float>(++i);
    }
    return unit;
}

// The casts narrow both sides to the CMaterialColors base, so whatever CMaterial adds to it stays
// out of the byte comparison.
bool SameMaterial(const CMaterial& a, const CMaterial& b) {
    return std::memcmp(static_cast<const CMaterialColors*>(&a),
                       static_cast<const CMaterialColors*>(&b), sizeof(CMaterialColors)) == 0;
}

} // namespace

TEST(BakeToWorld, IdentityPlacementCopiesEveryFaceExactly) {
    auto unit = BoxUnit();
    std::unique_ptr<CPlaneObject> world(unit->BakeToWorld());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->m_pUnit, unit.get());
    ASSERT_EQ(world->m_Faces.size(), unit->m_pSolid->m_Faces.size());
    auto src = unit->m_pSolid->m_Faces.begin();
    for (const CPlaneArea* f : world->m_Faces) {
        const CPlaneArea* s = *src++;
        EXPECT_EQ(f->m_pOwner, world.get());
        EXPECT_TRUE(SameMaterial(f->m_Material, s->m_Material));
        EXPECT_TRUE(VecEq(f->m_Normal, s->m_Normal));
        EXPECT_EQ(f->m_D, s->m_D);
        // The sizes must match before the points are walked, since v has no end test of its own.
        ASSERT_EQ(f->m_Vertices.size(), s->m_Vertices.size());
        auto v = s->m_Vertices.begin();
        for (const Vector_3D* p : f->m_Vertices) {
            EXPECT_TRUE(VecEq(*p, **v));
            EXPECT_NE(p, *v); // new points, never the unit's
            ++v;
        }
    }
}

TEST(BakeToWorld, TranslationMovesPointsAndPlaneConstants) {
    auto unit = BoxUnit();
    unit->m_Position = Vector_3D(1, 2, 3);
    std::unique_ptr<CPlaneObject> world(unit->BakeToWorld());
    auto src = unit->m_pSolid->m_Faces.begin();
    for (const CPlaneArea* f : world->m_Faces) {
        const CPlaneArea* s = *src++;
        EXPECT_TRUE(VecEq(f->m_Normal, s->m_Normal));
        // The constant is the dot product of the normal and a point of the plane, so moving by t
        // adds the dot product of the normal and t. The face with normal (1, 0, 0) goes from 1.5
        // to 2.5 when moved by (1, 2, 3).
        EXPECT_NEAR(f->m_D, s->m_D + DotProduct(s->m_Normal, Vector_3D(1, 2, 3)), 1e-6);
        auto v = s->m_Vertices.begin();
        for (const Vector_3D* p : f->m_Vertices) {
            EXPECT_TRUE(VecEq(*p, **v++ + Vector_3D(1, 2, 3)));
        }
    }
}

TEST(BakeToWorld, RotationTurnsNormalsLikePoints) {
    auto unit = BoxUnit();
    unit->m_Rotation[0] = 90;
    std::unique_ptr<CPlaneObject> world(unit->BakeToWorld());
    auto src = unit->m_pSolid->m_Faces.begin();
    int checked = 0;
    for (const CPlaneArea* f : world->m_Faces) {
        const CPlaneArea* s = *src++;
        // Picks the one box face looking along x. Its expected normal is written out to pin the
        // sense of the turn, which the comparison with RotatePoint could not do alone, as both
        // might turn the wrong way. The count after the loop proves that the face was met.
        if (s->m_Normal.x == 1.0f) {
            EXPECT_TRUE(VecNear(f->m_Normal, Vector_3D(0, -1, 0), 1e-6));
            ++checked;
        }
        EXPECT_TRUE(VecNear(f->m_Normal, unit->RotatePoint(s->m_Normal), 1e-6));
        EXPECT_EQ(f->m_D, DotProduct(f->m_Normal, *f->m_Vertices.front()));
        auto v = s->m_Vertices.begin();
        for (const Vector_3D* p : f->m_Vertices) {
            // With no move and no parent, turning the point is the whole placement, so the result
            // must match exactly.
            EXPECT_TRUE(VecEq(*p, unit->RotatePoint(**v++)));
        }
    }
    EXPECT_EQ(checked, 1);
}

TEST(BakeToWorld, SharedCornersGetPointsPerFaceAndAreListedOnce) {
    auto unit = BoxUnit();
    unit->m_Rotation[1] = 30;
    unit->m_Position = Vector_3D(0.5f, 0, 0);
    std::unique_ptr<CPlaneObject> world(unit->BakeToWorld());
    // Six faces of four corners make 24 ring entries but only 8 distinct positions. The vertex set
    // lists each position once, while the set of addresses below must reach the full 24.
    EXPECT_EQ(world->m_Vertices.size(), 8u);
    std::set<const Vector_3D*> inRings;
    std::size_t entries = 0;
    for (const CPlaneArea* f : world->m_Faces) {
        for (const Vector_3D* p : f->m_Vertices) {
            inRings.insert(p);
            ++entries;
        }
    }
    EXPECT_EQ(inRings.size(), entries); // no object shared between faces
    // Each ring point is owned by the solid or by its face: the unit can go first.
    EXPECT_TRUE(checks::OwnsItsRings(*world));
    unit.reset();
    for (const CPlaneArea* f : world->m_Faces) {
        for (const Vector_3D* p : f->m_Vertices) {
            // The farthest corner lies about 1.87 from the box's centre and the move adds 0.5, so
            // 3 bounds every x. Reading the points after the unit is gone is the real purpose of
            // this loop.
            EXPECT_LT(std::fabs(p->x), 3.0f);
        }
    }
}

TEST(BakeToWorld, DegenerateFacesAndUnitsWithoutSolid) {
    CGLObject bare;
    EXPECT_EQ(bare.BakeToWorld(), nullptr);

    auto unit = BoxUnit();
    CPlaneObject& solid = *unit->m_pSolid;
    auto* line = new CPlaneArea;
    line->m_pOwner = &solid;
    // Put at the front so that dropping this two-point face shifts all the faces after it.
    solid.m_Faces.push_front(line);
    line->AddNewVertexAtTail(std::make_unique<Vector_3D>(5, 5, 5));
    line->AddNewVertexAtTail(std::make_unique<Vector_3D>(6, 5, 5));
    // A face whose ring holds two points closer than the tolerance once baked.
    CPlaneArea* close = ring_solids::AddFace(solid, {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}});
    // The new point lies 0.000004 from the first corner and is inserted into the list directly, so
    // the source ring really holds five points. Baking must leave four.
    close->m_Vertices.insert(std::next(close->m_Vertices.begin()), new Vector_3D(0.000004f, 0, 2));
    close->AdoptVertex(*std::next(close->m_Vertices.begin()));
    std::unique_ptr<CPlaneObject> world(unit->BakeToWorld());
    // The source has eight faces: the line, the six of the box and the one just added. Only the
    // line is dropped, so the last baked face is the one with the close points.
    EXPECT_EQ(world->m_Faces.size(), 7u);
    EXPECT_EQ(world->m_Faces.back()->m_Vertices.size(), 4u);
    for (const CPlaneArea* f : world->m_Faces) {
        EXPECT_GE(f->m_Vertices.size(), 3u);
    }
}

TEST(BakeToWorld, ParentsApplyAfterTheUnitsOwnPlacement) {
    CGLObject parent;
    parent.m_Rotation[2] = 40;
    parent.m_Rotation[0] = -25;
    parent.m_Position = Vector_3D(3, -1, 2);
    auto unit = BoxUnit();
    unit->m_Rotation[1] = 70;
    unit->m_Position = Vector_3D(0.5f, 0.25f, -1);
    unit->m_pParent = &parent;

    const Vector_3D p(0.3f, -0.7f, 1.1f);
    EXPECT_TRUE(VecEq(unit->TransformPointToWorld(p),
                      parent.TransformPointToWorld(unit->RotatePoint(p) + unit->m_Position)));

    float own[16], up[16], expected[16], world[16];
    // The parent is unhooked so that GetWorldRotation gives the unit's own turn alone, and hooked
    // up again before the combined matrix is read.
    unit->m_pParent = nullptr;
    unit->GetWorldRotation(own);
    parent.GetWorldRotation(up);
    // The unit's own matrix comes first and the parent's second. The two turn about different
    // axes, so swapping them would give another rotation.
    MatrixMultiply(expected, own, up);
    unit->m_pParent = &parent;
    unit->GetWorldRotation(world);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(world[i], expected[i]) << i;
    }
    // Without scale, the world rotation turns a direction as the points turn.
    const Vector_3D n = MatrixTransformPoint(world, Vector_3D(0, 0, 1));
    // Subtracting the image of the origin cancels the moves of both unit and parent, leaving only
    // the turned direction. The subtraction of rounded floats is why a tolerance is needed.
    const Vector_3D d = unit->TransformPointToWorld(Vector_3D(0, 0, 1)) -
                        unit->TransformPointToWorld(Vector_3D(0, 0, 0));
    EXPECT_TRUE(VecNear(n, d, 1e-5));
    unit->m_pParent = nullptr;
}

TEST(BakeToWorld, EachBakedFaceDrawsItsColoursAndTheUnitIsUntouched) {
    auto unit = BoxUnit();
    unit->m_Rotation[2] = 12;
    const Vector_3D first = *unit->m_pSolid->m_Vertices.front();
    // Each baked face costs 15 draws, so the box's six faces take 90. The baked solid is destroyed
    // inside the lambda, so its destruction must draw nothing either.
    EXPECT_TRUE(
        DrawsExactly(15 * 6, [&] { std::unique_ptr<CPlaneObject> w(unit->BakeToWorld()); }));
    EXPECT_TRUE(VecEq(*unit->m_pSolid->m_Vertices.front(), first));
    EXPECT_EQ(unit->m_Rotation[2], 12);
    // Only the baked solid points back to the unit; baking must not set the link on the source.
    EXPECT_EQ(unit->m_pSolid->m_pUnit, nullptr);
}
