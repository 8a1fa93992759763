// The live clipper: the pair clipped on a worker thread where it stood when asked, with
// the same common part as a clip on the calling thread, leaving the caller's random
// sequence and the units alone, and stopping cleanly whatever it is doing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "model/solid.h"
#include "scene/live_clip.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace {

std::unique_ptr<CGLObject> Unit(int code, float y, double scale = 1.0) {
    std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
    unit->m_Position = Vector_3D(0.0f, y, 0.1f);
    unit->m_Rotation[0] = 17.0;
    unit->m_Rotation[1] = 41.0;
    unit->m_Rotation[2] = 5.0;
    for (double& s : unit->m_Scale) {
        s = scale;
    }
    return unit;
}

// Every face's ring, point by point.
std::vector<std::vector<float>> Rings(const CPlaneObject* solid) {
    std::vector<std::vector<float>> rings;
    if (solid == nullptr) {
        return rings;
    }
    for (const CPlaneArea* face : solid->m_Faces) {
        std::vector<float>& ring = rings.emplace_back();
        for (const Vector_3D* v : face->m_Vertices) {
            ring.insert(ring.end(), {v->x, v->y, v->z});
        }
    }
    return rings;
}

std::vector<std::vector<float>> Rings(const CGLObject* unit) {
    return Rings(unit != nullptr ? unit->m_pSolid : nullptr);
}

// The clip on this thread, its draws taken back.
std::unique_ptr<LiveCommonPart> ClipHere(const CGLObject& red, const CGLObject& blue) {
    const RandomState before = SaveRandom();
    std::unique_ptr<LiveCommonPart> part = ClipPairWhereItStands(red, blue);
    RestoreRandom(before);
    return part;
}

TEST(LiveClipper, GivesTheCommonPartOfAClipOnTheCallingThread) {
    const struct {
        const char* name;
        int redCode, blueCode;
        float redY, blueY;
        double blueScale;
        ClipOutcome outcome;
    } cases[] = {
        {"cut", 1, 2, -0.4f, 0.5f, 1.0, ClipOutcome::CutWithRedPieces},
        {"apart", 9, 12, -3.0f, 3.0f, 1.0, ClipOutcome::CutWithoutRedPieces},
        {"blue inside red", 2, 9, 0.0f, 0.1f, 0.3, ClipOutcome::BlueInsideRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(4u);
        const std::unique_ptr<CGLObject> red = Unit(c.redCode, c.redY);
        const std::unique_ptr<CGLObject> blue = Unit(c.blueCode, c.blueY, c.blueScale);
        const std::unique_ptr<LiveCommonPart> here = ClipHere(*red, *blue);
        ASSERT_NE(here, nullptr);
        EXPECT_EQ(here->outcome, c.outcome);

        LiveClipper clipper;
        ASSERT_TRUE(clipper.Request(*red, *blue));
        clipper.Wait();
        const std::shared_ptr<const LiveCommonPart> live = clipper.Latest();
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(clipper.Finished(), 1u);
        EXPECT_EQ(live->outcome, here->outcome);
        EXPECT_EQ(live->faces, here->faces);
        EXPECT_EQ(Rings(live->unit.get()), Rings(here->unit.get()));
        EXPECT_EQ(c.outcome == ClipOutcome::CutWithoutRedPieces, live->faces == 0);
    }
}

// Solids whose boxes do not meet are answered at once: the empty common part that
// baking and clipping them would give, without a bake (which would draw from the random
// sequence). Boxes that meet are clipped as before, even where the solids do not meet.
TEST(LiveClipper, AnswersSolidsApartWithoutClippingThem) {
    const struct {
        const char* name;
        int redCode, blueCode;
        float redY, blueY;
        bool clipped;
    } cases[] = {
        {"far apart", 9, 7, -3.0f, 3.0f, false},
        {"turned boxes, apart", 1, 1, -1.9f, 1.9f, false},
        // Two spheres of radius 1.5 centred 3.2 apart along the diagonal of their boxes:
        // the boxes overlap, the spheres do not.
        {"boxes meet, solids do not", 2, 2, -1.61f, 1.61f, true},
        {"cut", 1, 2, -0.4f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CGLObject> red = Unit(c.redCode, c.redY);
        const std::unique_ptr<CGLObject> blue = Unit(c.blueCode, c.blueY);
        SeedRandom(9u);
        const RandomState before = SaveRandom();
        const std::unique_ptr<LiveCommonPart> part = ClipPairWhereItStands(*red, *blue);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(!(SaveRandom() == before), c.clipped);

        // The full run on the baked pair.
        const std::unique_ptr<CPlaneObject> bakedRed(red->BakeToWorld());
        const std::unique_ptr<CPlaneObject> bakedBlue(blue->BakeToWorld());
        const SolidsIntersection run = IntersectSolids(*bakedBlue, *bakedRed);
        EXPECT_EQ(part->outcome, run.outcome);
        EXPECT_EQ(part->faces == 0, c.redY < -1.0f);
        if (!c.clipped) {
            EXPECT_EQ(part->faces, 0u);
            ASSERT_NE(part->unit, nullptr);
            ASSERT_NE(part->unit->m_pSolid, nullptr);
            EXPECT_TRUE(part->unit->m_pSolid->m_Faces.empty());
            for (const std::unique_ptr<CPlaneObject>* pieces :
                 {&run.inner, &run.bluePieces, &run.redPieces}) {
                EXPECT_TRUE(*pieces == nullptr || (*pieces)->m_Faces.empty());
            }
        }
    }
}

// With another operation the live clip is that operation's result: the faces of
// CombineSolids on the pair baked where it stands, blue's first, even for solids apart
// (whose union and difference keep whole solids).
TEST(LiveClipper, FollowsTheOperation) {
    const struct {
        const char* name;
        float redY, blueY;
    } placements[] = {{"cut", -0.4f, 0.5f}, {"apart", -3.0f, 3.0f}};
    for (const auto& p : placements) {
        for (const SolidOperation operation :
             {SolidOperation::Union, SolidOperation::RedMinusBlue, SolidOperation::BlueMinusRed}) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(static_cast<int>(operation)));
            const std::unique_ptr<CGLObject> red = Unit(1, p.redY);
            const std::unique_ptr<CGLObject> blue = Unit(2, p.blueY);
            LiveClipper clipper;
            ASSERT_TRUE(clipper.Request(*red, *blue, operation));
            clipper.Wait();
            const std::shared_ptr<const LiveCommonPart> live = clipper.Latest();
            ASSERT_NE(live, nullptr);
            EXPECT_EQ(live->operation, operation);
            const std::unique_ptr<CPlaneObject> bakedRed(red->BakeToWorld());
            const std::unique_ptr<CPlaneObject> bakedBlue(blue->BakeToWorld());
            const SolidsIntersection run = CombineSolids(*bakedBlue, *bakedRed, operation);
            std::vector<std::vector<float>> expected;
            for (const CPlaneObject* pieces : {run.bluePieces.get(), run.redPieces.get()}) {
                const auto rings = Rings(pieces);
                expected.insert(expected.end(), rings.begin(), rings.end());
            }
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(Rings(live->unit.get()), expected);
            EXPECT_EQ(live->faces, expected.size());
        }
    }
}

// The clip is of the placement at the request, not of where the unit has gone since; the
// units, the scene and the caller's random sequence are as they were.
TEST(LiveClipper, ClipsThePlacementAtTheRequestAndTouchesNothingElse) {
    ClearScene();
    SeedRandom(11u);
    std::unique_ptr<CGLObject> red = Unit(2, -0.5f);
    std::unique_ptr<CGLObject> blue = Unit(7, 0.5f);
    const std::unique_ptr<LiveCommonPart> here = ClipHere(*red, *blue);
    const std::size_t redFaces = red->m_pSolid->m_Faces.size();
    const RandomState before = SaveRandom();

    LiveClipper clipper;
    ASSERT_TRUE(clipper.Request(*red, *blue));
    const Vector_3D asked = blue->m_Position;
    blue->m_Position = Vector_3D(0.0f, 9.0f, 0.0f);
    blue->m_Rotation[0] = 80.0;
    clipper.Wait();

    EXPECT_TRUE(SaveRandom() == before);
    EXPECT_TRUE(g_ObjectList.empty());
    EXPECT_EQ(red->m_bTransparent, 0);
    EXPECT_EQ(blue->m_bTransparent, 0);
    EXPECT_EQ(red->m_pSolid->m_Faces.size(), redFaces);
    ASSERT_NE(clipper.Latest(), nullptr);
    EXPECT_GT(clipper.Latest()->faces, 0u);
    EXPECT_EQ(Rings(clipper.Latest()->unit.get()), Rings(here->unit.get()));
    blue->m_Position = asked;
}

// One clip at a time: a request while one runs is refused (that tick is skipped), the next
// one after it is taken, and each result replaces the one before.
TEST(LiveClipper, SkipsRequestsWhileAClipRuns) {
    std::unique_ptr<CGLObject> red = Unit(2, -0.5f);
    std::unique_ptr<CGLObject> blue = Unit(7, 0.5f);
    LiveClipper clipper;
    ASSERT_TRUE(clipper.Request(*red, *blue));
    EXPECT_TRUE(clipper.Running());
    EXPECT_FALSE(clipper.Request(*red, *blue));
    clipper.Wait();
    EXPECT_FALSE(clipper.Running());
    const std::shared_ptr<const LiveCommonPart> first = clipper.Latest();
    blue->m_Position = Vector_3D(0.0f, 3.0f, 3.0f);
    ASSERT_TRUE(clipper.Request(*red, *blue));
    clipper.Wait();
    EXPECT_EQ(clipper.Finished(), 2u);
    ASSERT_NE(clipper.Latest(), nullptr);
    EXPECT_NE(clipper.Latest(), first);
    EXPECT_EQ(clipper.Latest()->faces, 0u);
    // The first result stays whole for whoever still draws it.
    EXPECT_GT(first->faces, 0u);
    EXPECT_EQ(Rings(first->unit.get()).size(), first->faces);
}

// Stop waits for the running clip and forgets the result; the clipper can start again,
// and one destroyed while it clips ends its worker first.
TEST(LiveClipper, StopsCleanlyWhileClipping) {
    std::unique_ptr<CGLObject> red = Unit(7, -0.4f);
    std::unique_ptr<CGLObject> blue = Unit(2, 0.4f);
    {
        LiveClipper clipper;
        ASSERT_TRUE(clipper.Request(*red, *blue));
        clipper.Stop();
        EXPECT_FALSE(clipper.Running());
        EXPECT_EQ(clipper.Latest(), nullptr);
        clipper.Stop();

        ASSERT_TRUE(clipper.Request(*red, *blue));
        clipper.Wait();
        EXPECT_NE(clipper.Latest(), nullptr);
        ASSERT_TRUE(clipper.Request(*red, *blue));
    }
    // The solids the clipper borrowed can go once it is gone.
    red.reset();
    blue.reset();
}

TEST(LiveClipper, RefusesUnitsItCannotClip) {
    std::unique_ptr<CGLObject> red = Unit(1, 0.0f);
    CGLObject noSolid;
    CGLObject parent;
    std::unique_ptr<CGLObject> child = Unit(9, 0.0f);
    child->m_pParent = &parent;
    LiveClipper clipper;
    EXPECT_FALSE(clipper.Request(*red, noSolid));
    EXPECT_FALSE(clipper.Request(noSolid, *red));
    EXPECT_FALSE(clipper.Request(*red, *child));
    EXPECT_FALSE(clipper.Running());
    EXPECT_EQ(clipper.Latest(), nullptr);
    EXPECT_EQ(ClipPairWhereItStands(*red, noSolid), nullptr);
    child->m_pParent = nullptr;
}

} // namespace
