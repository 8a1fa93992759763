/*
 * Runs ClipSolids on pairs of world-space solids and checks its outcome code, the solid it fills,
 * and the result units it leaves in the scene's globals. The names cross over: g_pResultRed holds
 * the pieces of the blue solid and g_pResultBlue those of the red one, and the arguments go blue
 * first. Small boxes cover each outcome, the torus runs compare many random placements with
 * recorded outcomes, and the last test holds the scene against a direct call of IntersectSolids.
 * Because results live in globals, tests that loop over cases clear the scene before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "model/face.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/result_checks.h"
#include "support/ring_solids.h"
#include "support/scene_guard.h"
#include "support/solid_checks.h"

using ring_solids::Placement;

namespace {

using ClipSolidsTest = SceneTest;

// A solid of one box (or cube) placed, each face marked in its diffuse green so that
// result faces can be traced to their source.
std::unique_ptr<CPlaneObject> Box(ring_solids::P3 lo, ring_solids::P3 hi, const Placement& at,
                                  float mark) {
    auto solid = std::make_unique<CPlaneObject>();
    ring_solids::AddBox(*solid, lo, hi, at);
    int i = 0;
    for (CPlaneArea* f : solid->m_Faces) {
        // Marks rise by 0.01 from the given start, so a blue box at 0.1 uses 0.10 to 0.15 and a
        // red one at 0.5 uses 0.50 to 0.55. No two faces of a pair share a green, and a piece can
        // be traced to one face of one solid.
        f->m_Material.m_Diffuse[1] = mark + 0.01f * static_cast<float>(i++);
    }
    return solid;
}

bool SameMaterial(const CMaterial& a, const CMaterial& b) {
    return std::memcmp(static_cast<const CMaterialColors*>(&a),
                       static_cast<const CMaterialColors*>(&b), sizeof(CMaterialColors)) == 0;
}

// The source face whose plane and material a result face carries, or null.
const CPlaneArea* SourceFace(const CPlaneObject& source, const CPlaneArea& piece) {
    // The plane is compared exactly because a piece must carry its source's normal and constant
    // unchanged; values worked out again from the cut corners could differ in the last bits and
    // would find no source.
    for (const CPlaneArea* f : source.m_Faces) {
        if (SameMaterial(f->m_Material, piece.m_Material) && f->m_Normal.x == piece.m_Normal.x &&
            f->m_Normal.y == piece.m_Normal.y && f->m_Normal.z == piece.m_Normal.z &&
            f->m_D == piece.m_D) {
            return f;
        }
    }
    return nullptr;
}

std::vector<std::string> Problems(const CGLObject* unit, const char* what) {
    std::vector<std::string> problems;
    // A missing unit is handed on as a null solid, so the checker decides what to report. An empty
    // list means that nothing was found wrong.
    result_checks::CheckResultSolid(unit == nullptr ? nullptr : unit->m_pSolid, what, problems);
    return problems;
}

} // namespace

TEST_F(ClipSolidsTest, DisjointSolidsGiveOneEmptyResult) {
    auto blue = Box({-1, -1, -1}, {1, 1, 1}, {}, 0.1f);
    // Red is centred 5 along x and blue ends at 1, which leaves a gap of 3 between the cubes.
    auto red = Box({-1, -1, -1}, {1, 1, 1}, Placement{0, 0, 0, 5, 0.5, 0}, 0.5f);
    CPlaneObject out;
    EXPECT_EQ(ClipSolids(*blue, *red, out), ClipOutcome::CutWithoutRedPieces);
    EXPECT_TRUE(out.m_Faces.empty());
    ASSERT_EQ(g_ObjectList.size(), 1u);
    CGLObject* unit = g_ObjectList.front();
    // Even without any pieces one unit is made, holding an empty solid for blue's side. The
    // reference for red's pieces stays null.
    EXPECT_EQ(g_pResultRed, unit);
    EXPECT_EQ(g_pResultBlue, nullptr);
    EXPECT_EQ(unit->m_Kind, "PLANE_OBJ");
    ASSERT_NE(unit->m_pSolid, nullptr);
    EXPECT_EQ(unit->m_pSolid->m_pUnit, unit);
    EXPECT_TRUE(unit->m_pSolid->m_Faces.empty());
}

TEST_F(ClipSolidsTest, ContainmentCopiesTheInnerSolidAndMakesNoUnit) {
    struct Case {
        const char* what;
        bool redInner;
        ClipOutcome outcome;
    } cases[] = {
        {"red inside blue", true, ClipOutcome::RedInsideBlue},
        {"blue inside red", false, ClipOutcome::BlueInsideRed},
    };
    for (const Case& c : cases) {
        ClearScene();
        auto big = Box({-2, -2, -2}, {2, 2, 2}, Placement{10, 20, 30, 0, 0, 0}, 0.1f);
        auto small =
            Box({-0.5, -0.3, -0.4}, {0.5, 0.3, 0.4}, Placement{40, -10, 5, 0.3, 0.2, -0.1}, 0.5f);
        // The small box is the inner one in both cases; only the roles change, so the outcome must
        // follow the colour and not the order in which the boxes were made.
        CPlaneObject& red = c.redInner ? *small : *big;
        CPlaneObject& blue = c.redInner ? *big : *small;
        // A stale result from an earlier run is forgotten.
        CGLObject stale;
        // The unit is a local that was never in g_ObjectList, so the run may only drop these
        // references and must not delete what they point to.
        g_pResultRed = &stale;
        g_pResultBlue = &stale;
        CPlaneObject out;
        EXPECT_EQ(ClipSolids(blue, red, out), c.outcome) << c.what;
        EXPECT_TRUE(g_ObjectList.empty()) << c.what;
        EXPECT_EQ(g_pResultRed, nullptr) << c.what;
        EXPECT_EQ(g_pResultBlue, nullptr) << c.what;
        ASSERT_EQ(out.m_Faces.size(), small->m_Faces.size()) << c.what;
        auto s = small->m_Faces.begin();
        for (const CPlaneArea* f : out.m_Faces) {
            EXPECT_TRUE(SameMaterial(f->m_Material, (*s)->m_Material)) << c.what;
            auto v = (*s)->m_Vertices.begin();
            for (const Vector_3D* p : f->m_Vertices) {
                // The copy has the same coordinates, but its points must be new objects, because
                // the inner solid keeps its own.
                EXPECT_EQ(p->x, (*v)->x);
                EXPECT_NE(p, *v);
                ++v;
            }
            ++s;
        }
    }
}

TEST_F(ClipSolidsTest, OverlappingBoxesGiveTwoUnitsOfTracedPieces) {
    auto blue = Box({-1.5, -1, -0.5}, {1.5, 1, 0.5}, Placement{20, -35, 50, 0.2, 0.4, 0}, 0.1f);
    auto red = Box({-1, -1, -1}, {1, 1, 1}, Placement{-15, 60, 5, -0.3, -0.5, 0.2}, 0.5f);
    CPlaneObject out;
    EXPECT_EQ(ClipSolids(*blue, *red, out), ClipOutcome::CutWithRedPieces);
    ASSERT_EQ(g_ObjectList.size(), 2u);
    EXPECT_EQ(g_pResultRed, g_ObjectList.front());
    EXPECT_EQ(g_pResultBlue, g_ObjectList.back());
    // Pairs each reference with the solid its pieces came from, which is the one of the other
    // colour. Matching names instead would make SourceFace return null for every piece.
    for (const auto& [unit, source, name] : {std::tuple{g_pResultRed, blue.get(), "blue pieces"},
                                             std::tuple{g_pResultBlue, red.get(), "red pieces"}}) {
        EXPECT_EQ(unit->m_Kind, "PLANE_OBJ");
        EXPECT_EQ(unit->m_pSolid->m_pUnit, unit);
        EXPECT_FALSE(unit->m_pSolid->m_Faces.empty());
        for (const CPlaneArea* piece : unit->m_pSolid->m_Faces) {
            EXPECT_NE(SourceFace(*source, *piece), nullptr) << name;
        }
        EXPECT_TRUE(Problems(unit, name).empty());
    }
    EXPECT_EQ(out.m_Faces.size(), g_pResultRed->m_pSolid->m_Faces.size());
    // Neither unit encloses a volume alone: blue's pieces and red's pieces meet along the cut and
    // together bound the common part. The list copies only pointers, so the faces remain with
    // their units.
    std::list<CPlaneArea*> all = g_pResultRed->m_pSolid->m_Faces;
    all.insert(all.end(), g_pResultBlue->m_pSolid->m_Faces.begin(),
               g_pResultBlue->m_pSolid->m_Faces.end());
    EXPECT_TRUE(checks::IsClosedSurface(all));
    // Recorded once from this build: the common part of the two turned boxes.
    EXPECT_EQ(checks::EnclosedVolume(all), 2.2932144599588922);
}

TEST_F(ClipSolidsTest, EveryRunStartsWithTheReferencesCleared) {
    auto blue = Box({-1, -1, -1}, {1, 1, 1}, {}, 0.1f);
    auto near = Box({-1, -1, -1}, {1, 1, 1}, Placement{10, 10, 10, 0.5, 0.5, 0.5}, 0.5f);
    // The far cube spans 8 to 10 along y while blue ends at 1, so the second run yields no red
    // pieces and must leave g_pResultBlue null, not pointing at the first run's unit.
    auto far = Box({-1, -1, -1}, {1, 1, 1}, Placement{0, 0, 0, 0, 9, 0}, 0.5f);
    CPlaneObject out1, out2;
    ClipSolids(*blue, *near, out1);
    ASSERT_NE(g_pResultBlue, nullptr);
    CGLObject* firstRed = g_pResultRed;
    ClipSolids(*blue, *far, out2);
    EXPECT_EQ(g_pResultBlue, nullptr);
    EXPECT_NE(g_pResultRed, firstRed);
    EXPECT_EQ(g_pResultRed, g_ObjectList.back());
    // Two units from the first run and one from the second. ClipSolids resets the references but
    // does not empty the list, so units from earlier runs stay in it.
    EXPECT_EQ(g_ObjectList.size(), 3u);
}

TEST_F(ClipSolidsTest, ResultsOutliveTheBakedSolids) {
    CGLObject* redUnit = MakeUnitForCode(12);
    CGLObject* blueUnit = MakeUnitForCode(1);
    redUnit->m_Rotation[0] = 30;
    redUnit->m_Position = Vector_3D(0.4f, 0.3f, 0.2f);
    blueUnit->m_Rotation[2] = 50;
    // The source units are owned here, outside the block, so only the baked solids and out end
    // with it.
    std::unique_ptr<CGLObject> redOwner(redUnit), blueOwner(blueUnit);
    {
        std::unique_ptr<CPlaneObject> red(redUnit->BakeToWorld());
        std::unique_ptr<CPlaneObject> blue(blueUnit->BakeToWorld());
        CPlaneObject out;
        ASSERT_EQ(ClipSolids(*blue, *red, out), ClipOutcome::CutWithRedPieces);
    }
    // The baked solids and out are gone; the sanitizer build sees any stale reference.
    for (CGLObject* unit : {g_pResultRed, g_pResultBlue}) {
        const std::vector<std::string> problems = Problems(unit, "result");
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    }
    // As with the boxes, the two sets of pieces enclose a volume only when taken together.
    std::list<CPlaneArea*> all = g_pResultRed->m_pSolid->m_Faces;
    all.insert(all.end(), g_pResultBlue->m_pSolid->m_Faces.begin(),
               g_pResultBlue->m_pSolid->m_Faces.end());
    // Recorded once from this build: the common part of the icosahedron and the box.
    EXPECT_EQ(checks::EnclosedVolume(all), 3.5137799740354367);
}

// The torus is not convex: sections fall apart into several chains and faces leave it
// between their corners. Runs against each catalogue shape at random placements must end,
// release everything and leave results whose faces are sound.
// One letter per run: red inside blue, blue inside red, cut, cut without red pieces.
const char kOutcomeLetter[] = "rbcw";

// The outcome of every run, recorded once from this build; the sanitizer build runs the
// first few of each. A "w" is a run where no face of red has a piece inside blue.
const std::map<int, std::string> kRecordedOutcomes = {
    {1, "ccccccccccccccccccccwccccccwwc"},
    {2, "ccccccccccccccc"},
    {3, "cccccccccccccccccccccccccccccc"},
    {4, "cwccwcccccwcwwcccccccwccccwcwc"},
    {7, "cccwcwcccwccccc"},
    {8, "ccwcccccwcccccccccccccccccccwc"},
    {9, "ccccccccwcccwccccccccccccccccc"},
    {10, "wcccccccwccccccccccccccccccccc"},
    {11, "ccccccccccccccccccwccccccccccc"},
    {12, "cccccccwcccccccccccwcccccccccc"},
};

// SceneTest supplies the gtest base and the scene handling, so the shape code comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TorusAgainstShape : public SceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(TorusAgainstShape, RandomPlacementsClipCleanly) {
    const int code = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The three many-faced shapes cost seconds a run under the sanitizers.
    const int runs = (code == 2 || code == 3 || code == 7) ? 3 : 10;
#else
    // The counts match the lengths of the recorded strings, 15 letters for codes 2 and 7 and 30
    // for the others. Raising a count needs more recorded letters, or the comparison at the end
    // fails.
    const int runs = (code == 2 || code == 7) ? 15 : 30;
#endif
    // Seeded from the code, so each shape has its own repeatable sequence of placements whichever
    // tests ran before. The runs share this one generator, so adding or removing a draw shifts
    // every later placement and invalidates the recorded outcomes.
    std::mt19937 gen(static_cast<unsigned>(2024 + code));
    std::uniform_real_distribution<double> angle(0.0, 360.0), offset(-1.6, 1.6);
    std::string outcomes;
    for (int run = 0; run < runs; ++run) {
        ClearScene();
        // This seeds the program's own random numbers, which are separate from gen. Each run gets
        // its own seed, such as 4007 for code 4 and run 7, so a single run's draws do not depend
        // on the runs before it.
        SeedRandom(static_cast<unsigned>(code * 1000 + run));
        std::unique_ptr<CGLObject> torus(MakeUnitForCode(7)), other(MakeUnitForCode(code));
        for (int i = 0; i < 3; ++i) {
            torus->m_Rotation[i] = angle(gen);
            other->m_Rotation[i] = angle(gen);
        }
        other->m_Position =
            Vector_3D(static_cast<float>(offset(gen)), static_cast<float>(offset(gen)),
                      static_cast<float>(offset(gen)));
        std::unique_ptr<CPlaneObject> t(torus->BakeToWorld()), o(other->BakeToWorld());
        CPlaneObject out;
        // The torus takes either part in turn.
        const ClipOutcome outcome =
            run % 2 == 0 ? ClipSolids(*o, *t, out) : ClipSolids(*t, *o, out);
        // Uses the enum's value as an index, so the letters must stay in the order of ClipOutcome.
        // The letter is added before the continue below, so containment runs are recorded too.
        outcomes += kOutcomeLetter[static_cast<int>(outcome)];
        // Containment makes no result units, so there is nothing to check after it.
        if (outcome != ClipOutcome::CutWithRedPieces &&
            outcome != ClipOutcome::CutWithoutRedPieces) {
            continue;
        }
        for (CGLObject* unit : {g_pResultRed, g_pResultBlue}) {
            // A cut without red pieces leaves g_pResultBlue null, which is an expected result and
            // not a failure.
            if (unit != nullptr) {
                const std::vector<std::string> problems = Problems(unit, "result");
                // The message is evaluated only when the expectation fails, so front() is not
                // reached while the list is empty.
                EXPECT_TRUE(problems.empty()) << "run " << run << ": " << problems.front();
            }
        }
    }
    // Shorter sanitizer runs are compared with the start of the recording; 3 runs of code 7 must
    // give "ccc".
    EXPECT_EQ(outcomes, kRecordedOutcomes.at(code).substr(0, runs));
}

INSTANTIATE_TEST_SUITE_P(EveryShape, TorusAgainstShape,
                         ::testing::Values(1, 2, 3, 4, 7, 8, 9, 10, 11, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives names such as "code7", as gtest accepts only letters, digits
                             // and underscores in a parameter name.
                             return "code" + std::to_string(info.param);
                         });

namespace {

// Faces, rings, planes, materials and vertex sets equal bit for bit.
::testing::AssertionResult SameSolid(const CPlaneObject& a, const CPlaneObject& b) {
    const auto samePoint = [](const Vector_3D* p, const Vector_3D* q) {
        return std::memcmp(p, q, sizeof(Vector_3D)) == 0;
    };
    // The sizes are settled first because std::equal is given no end for the second range and
    // reads as many elements from b as a holds.
    if (a.m_Vertices.size() != b.m_Vertices.size() || a.m_Faces.size() != b.m_Faces.size()) {
        return ::testing::AssertionFailure()
               << a.m_Faces.size() << " faces and " << a.m_Vertices.size() << " vertices against "
               << b.m_Faces.size() << " and " << b.m_Vertices.size();
    }
    if (!std::equal(a.m_Vertices.begin(), a.m_Vertices.end(), b.m_Vertices.begin(), samePoint)) {
        return ::testing::AssertionFailure() << "the vertex sets differ";
    }
    auto g = b.m_Faces.begin();
    for (const CPlaneArea* f : a.m_Faces) {
        const CPlaneArea& h = **g++;
        // The ring sizes lead the chain for the same reason: the short circuit keeps std::equal
        // from reading past a shorter ring in h.
        if (f->m_Vertices.size() != h.m_Vertices.size() ||
            !std::equal(f->m_Vertices.begin(), f->m_Vertices.end(), h.m_Vertices.begin(),
                        samePoint) ||
            !samePoint(&f->m_Normal, &h.m_Normal) ||
            std::memcmp(&f->m_D, &h.m_D, sizeof(float)) != 0 ||
            !SameMaterial(f->m_Material, h.m_Material)) {
            return ::testing::AssertionFailure() << "a face differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// The unit is destroyed on return while the baked solid lives on with its own points. Its m_pUnit
// then refers to a unit that is gone, so callers may use the geometry but must not follow that
// link.
std::unique_ptr<CPlaneObject> Baked(int code, Vector_3D position, Vector_3D rotation) {
    std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
    unit->m_Position = position;
    unit->m_Rotation[0] = rotation.x;
    unit->m_Rotation[1] = rotation.y;
    unit->m_Rotation[2] = rotation.z;
    return std::unique_ptr<CPlaneObject>(unit->BakeToWorld());
}

} // namespace

// ClipSolids shows what IntersectSolids makes: the units hold copies of the pieces, out
// takes blue's pieces or the inner copy, and the only further draws are the copies' own.
TEST_F(ClipSolidsTest, UnitsHoldExactlyThePiecesOfIntersectSolids) {
    // red and blue are shape codes. Only blue is given a position and rotation; red stays at the
    // origin unturned.
    const struct Case {
        const char* what;
        int red, blue;
        Vector_3D bluePosition, blueRotation;
        ClipOutcome outcome;
    } cases[] = {
        {"overlapping boxes", 1, 1, {1.0f, 0.5f, 0.25f}, {0, 0, 0}, ClipOutcome::CutWithRedPieces},
        {"cone across a torus",
         4,
         7,
         {0.3f, 0.9f, 0.2f},
         {37, 23, 61},
         ClipOutcome::CutWithRedPieces},
        {"icosahedron in a sphere", 12, 2, {0, 0, 0}, {10, 20, 30}, ClipOutcome::RedInsideBlue},
        {"sphere around an icosahedron",
         2,
         12,
         {0, 0, 0},
         {10, 20, 30},
         ClipOutcome::BlueInsideRed},
        {"apart", 9, 7, {10, 0, 0}, {0, 0, 0}, ClipOutcome::CutWithoutRedPieces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearScene();
        SeedRandom(3);
        const auto red = Baked(c.red, {0, 0, 0}, {0, 0, 0});
        const auto blue = Baked(c.blue, c.bluePosition, c.blueRotation);

        // Both halves start from this seed. The draw taken right after ClipSolids marks how far it
        // went through the sequence, and the second half must arrive at the same number.
        SeedRandom(77);
        CPlaneObject out;
        ASSERT_EQ(ClipSolids(*blue, *red, out), c.outcome);
        const int afterScene = NextRandom();

        SeedRandom(77);
        const SolidsIntersection run = IntersectSolids(*blue, *red);
        ASSERT_EQ(run.outcome, c.outcome);
        std::size_t copiedFaces = 0;
        // An inner solid means containment: no units are made, out holds the copy and copiedFaces
        // stays 0, so ClipSolids may draw nothing beyond what IntersectSolids draws.
        if (run.inner != nullptr) {
            EXPECT_TRUE(g_ObjectList.empty());
            EXPECT_EQ(run.bluePieces, nullptr);
            EXPECT_TRUE(SameSolid(out, *run.inner));
        } else {
            ASSERT_NE(g_pResultRed, nullptr);
            EXPECT_TRUE(SameSolid(*g_pResultRed->m_pSolid, *run.bluePieces));
            EXPECT_TRUE(SameSolid(out, *run.bluePieces));
            // Counted once although both the unit and out hold these faces: the unit's copy draws,
            // while out takes the pieces over without drawing.
            copiedFaces += run.bluePieces->m_Faces.size();
            if (c.outcome == ClipOutcome::CutWithRedPieces) {
                ASSERT_NE(g_pResultBlue, nullptr);
                EXPECT_TRUE(SameSolid(*g_pResultBlue->m_pSolid, *run.redPieces));
                copiedFaces += run.redPieces->m_Faces.size();
            } else {
                EXPECT_EQ(g_pResultBlue, nullptr);
                EXPECT_TRUE(run.redPieces->m_Faces.empty());
            }
        }
        // IntersectSolids has already made its own draws, so only the copies' draws are left to
        // skip, 15 for each face. Ten copied faces would mean 150 draws before the two sequences
        // line up.
        for (std::size_t i = 0; i < 15 * copiedFaces; ++i) {
            NextRandom();
        }
        EXPECT_EQ(NextRandom(), afterScene);
    }
}
