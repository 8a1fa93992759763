#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "app/picking.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/ring_solids.h"
#include "support/scene_guard.h"

namespace {

using ring_solids::AddFace;

GLMatrix4 Identity() {
    GLMatrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// A square in the plane z, x from x0 to x1, y from -0.5 to 0.5, wound towards -z.
CPlaneArea* Square(CPlaneObject& solid, double x0, double x1, double z) {
    return AddFace(solid, {{x0, -0.5, z}, {x0, 0.5, z}, {x1, 0.5, z}, {x1, -0.5, z}});
}

CGLObject* AppendUnit() {
    auto* unit = new CGLObject;
    unit->m_Kind = "PLANE_OBJ";
    unit->m_pSolid = new CPlaneObject;
    unit->m_pSolid->m_pUnit = unit;
    g_ObjectList.push_back(unit);
    return unit;
}

// With identity matrices over a 200 x 200 viewport the ray through window point (wx, wy)
// runs along z from -1 (near) to +1 (far) at x = wx / 100 - 1, y = wy / 100 - 1; the
// nearest face is the one of least z.
class PickingTest : public SceneTest {
  protected:
    void SetUp() override {
        run.red = std::make_unique<CPlaneObject>();
        run.blue = std::make_unique<CPlaneObject>();
        run.serial = 1;
        // Two faces of red in one plane: only containment tells which one a piece is of.
        Square(*run.red, -1.0, 0.0, 0.0);  // red 0
        Square(*run.red, 0.0, 1.0, 0.0);   // red 1
        Square(*run.blue, -1.0, 1.0, 0.2); // blue 0

        // The pieces: blue's first (it moves like the red unit), then red's.
        blueResult = AppendUnit();
        Square(*blueResult->m_pSolid, -0.8, -0.2, 0.2);
        redResult = AppendUnit();
        Square(*redResult->m_pSolid, 0.2, 0.8, 0.0);
        g_pResultRed = blueResult;
        g_pResultBlue = redResult;
    }

    // The pair's units (their own solids are not what is picked: the pair is shown as the
    // run baked it) and a blue face of the run in front of everything, transparent.
    void AddPair() {
        CGLObject* red = AppendUnit();
        Square(*red->m_pSolid, -5.0, -4.0, -0.9); // never hit: not the run's
        CGLObject* blue = AppendUnit();
        blue->m_bTransparent = 1;
        Square(*run.blue, 0.3, 1.0, -0.8); // blue 1
        g_pRedUnit = red;
        g_pBlueUnit = blue;
        // The pair comes first in the scene.
        g_ObjectList.remove(red);
        g_ObjectList.remove(blue);
        g_ObjectList.push_front(blue);
        g_ObjectList.push_front(red);
    }

    std::optional<PickedFace> Pick(double x, double y, bool pairShown) {
        return PickRunFace(run, Identity(), Identity(), {0, 0, 200, 200}, (x + 1.0) * 100.0,
                           (y + 1.0) * 100.0, pairShown);
    }

    CutRun run;
    CGLObject* blueResult = nullptr;
    CGLObject* redResult = nullptr;
};

struct PickCase {
    const char* name;
    double x, y;
    bool pairShown;
    bool hit;
    FaceSide side;
    int face;
};

void CheckPicks(const std::optional<PickedFace>& picked, const PickCase& c) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(picked.has_value(), c.hit);
    if (c.hit) {
        EXPECT_EQ(picked->side, c.side);
        EXPECT_EQ(picked->face, c.face);
    }
}

TEST_F(PickingTest, APieceMapsToTheFaceOfItsPlaneThatHoldsIt) {
    const PickCase cases[] = {
        {"red piece inside the second of two coplanar faces", 0.5, 0.0, false, true, FaceSide::Red,
         1},
        {"blue piece", -0.5, 0.1, false, true, FaceSide::Blue, 0},
        {"between the pieces", 0.0, 0.0, false, false, FaceSide::Red, -1},
        {"above everything", 0.5, 0.8, false, false, FaceSide::Red, -1},
    };
    for (const PickCase& c : cases) {
        CheckPicks(Pick(c.x, c.y, c.pairShown), c);
    }
}

// A difference turns the pieces of the solid it takes away: the blue piece wound the other
// way, its plane reversed, still maps to the blue face it was cut from.
TEST_F(PickingTest, ATurnedPieceMapsToItsFace) {
    blueResult->m_pSolid->Clear();
    AddFace(*blueResult->m_pSolid,
            {{-0.8, -0.5, 0.2}, {-0.2, -0.5, 0.2}, {-0.2, 0.5, 0.2}, {-0.8, 0.5, 0.2}});
    ASSERT_LT(blueResult->m_pSolid->m_Faces.front()->m_Normal.z *
                  run.blue->m_Faces.front()->m_Normal.z,
              0.0f);
    CheckPicks(Pick(-0.5, 0.1, false),
               {"turned blue piece", -0.5, 0.1, false, true, FaceSide::Blue, 0});
}

TEST_F(PickingTest, TheNearestFaceOfThePairWinsAndTransparencyIsIgnored) {
    AddPair();
    const PickCase cases[] = {
        // The run's faces at the default placement: red 1 lies level with the red piece
        // and comes first, as the pair does in the scene.
        {"run's red face over the red piece", 0.2, 0.0, true, true, FaceSide::Red, 1},
        {"run's red face in front of the blue piece", -0.5, 0.0, true, true, FaceSide::Red, 0},
        {"transparent blue face in front of red", 0.5, 0.0, true, true, FaceSide::Blue, 1},
        {"the pair's own solid is not picked", -4.5, 0.0, true, false, FaceSide::Red, -1},
        {"pair hidden: the piece behind", 0.5, 0.0, false, true, FaceSide::Red, 1},
    };
    for (const PickCase& c : cases) {
        CheckPicks(Pick(c.x, c.y, c.pairShown), c);
    }
}

TEST_F(PickingTest, TheMergedUnitsFacesMapToEitherSolid) {
    // As the merge leaves it: the first result holds both sets of pieces, the second is
    // gone.
    CPlaneObject& merged = *blueResult->m_pSolid;
    Square(merged, 0.2, 0.8, 0.0);
    g_ObjectList.remove(redResult);
    delete redResult;
    g_pResultBlue = nullptr;
    const PickCase cases[] = {
        {"a red piece", 0.5, 0.0, false, true, FaceSide::Red, 1},
        {"a blue piece", -0.5, 0.0, false, true, FaceSide::Blue, 0},
    };
    for (const PickCase& c : cases) {
        CheckPicks(Pick(c.x, c.y, c.pairShown), c);
    }
}

TEST_F(PickingTest, AHoleLetsTheRayThrough) {
    CPlaneArea* face = Square(*redResult->m_pSolid, -1.0, 1.0, -0.3);
    CPlaneArea* hole = AddHole(*face);
    for (const auto& p : {Vector_3D(0.4f, -0.2f, -0.3f), Vector_3D(0.4f, 0.2f, -0.3f),
                          Vector_3D(0.6f, 0.2f, -0.3f), Vector_3D(0.6f, -0.2f, -0.3f)}) {
        hole->AddNewVertexAtTail(std::make_unique<Vector_3D>(p));
    }
    const PickRay through{{0.5, 0.0, -1.0}, {0.5, 0.0, 1.0}};
    const PickRay beside{{0.1, 0.0, -1.0}, {0.1, 0.0, 1.0}};
    EXPECT_FALSE(HitFace(through, *face).has_value());
    ASSERT_TRUE(HitFace(beside, *face).has_value());
    EXPECT_NEAR(*HitFace(beside, *face), 0.35, 1e-6);
}

// The ray through the window point where a point is drawn passes through that point, and
// starts on the near plane: checked with the view's own kind of matrices (a perspective
// of 30 degrees, the camera moved back and turned).
TEST(PickingRayTest, TheRayThroughAPointsPixelPassesThroughThePoint) {
    const double fovy = 30.0 * 3.14159265358979323846 / 180.0;
    const double aspect = 800.0 / 600.0, zNear = 1.0, zFar = 20.0;
    const double f = 1.0 / std::tan(fovy / 2.0);
    GLMatrix4 projection{};
    projection[0] = f / aspect;
    projection[5] = f;
    projection[10] = (zFar + zNear) / (zNear - zFar);
    projection[11] = -1.0;
    projection[14] = 2.0 * zFar * zNear / (zNear - zFar);
    CGLObject turned;
    turned.m_Position = Vector_3D(0.3f, -0.7f, 0.4f);
    turned.m_Rotation[0] = 35;
    turned.m_Rotation[1] = -20;
    turned.m_Rotation[2] = 10;
    GLMatrix4 camera = Identity();
    camera[14] = -10.5;
    const GLMatrix4 modelview = UnitModelview(camera, turned);
    const std::array<int, 4> viewport = {0, 0, 800, 600};
    for (const Point3& p :
         {Point3{0.0, 0.0, 0.0}, Point3{1.2, -0.4, 0.9}, Point3{-2.0, 1.5, -1.0}}) {
        double clip[4];
        for (int row = 0; row < 4; ++row) {
            double eye[4];
            for (int r = 0; r < 4; ++r) {
                eye[r] = modelview[r] * p[0] + modelview[4 + r] * p[1] + modelview[8 + r] * p[2] +
                         modelview[12 + r];
            }
            clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] +
                        projection[8 + row] * eye[2] + projection[12 + row] * eye[3];
        }
        const double wx = (clip[0] / clip[3] + 1.0) * 400.0;
        const double wy = (clip[1] / clip[3] + 1.0) * 300.0;
        const std::optional<PickRay> ray =
            RayThroughWindowPoint(modelview, projection, viewport, wx, wy);
        ASSERT_TRUE(ray.has_value());
        const Point3 d = {ray->to[0] - ray->from[0], ray->to[1] - ray->from[1],
                          ray->to[2] - ray->from[2]};
        const Point3 v = {p[0] - ray->from[0], p[1] - ray->from[1], p[2] - ray->from[2]};
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double t = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd;
        const Point3 off = {v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]};
        EXPECT_LT(std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]), 1e-9);
        EXPECT_GT(t, 0.0);
        EXPECT_LT(t, 1.0);
    }
    const GLMatrix4 flat{};
    EXPECT_FALSE(RayThroughWindowPoint(flat, projection, viewport, 1.0, 1.0).has_value());
}

} // namespace
