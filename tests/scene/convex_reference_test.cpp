// Clipping runs on pairs of convex catalogue solids, checked against an exact reference
// computed independently: the common part of two convex solids is the intersection of
// the half-spaces of all their face planes (support/halfspace_volume.h).
//
// QUILMORA_REFERENCE_RUNS=<n> sets the number of runs; QUILMORA_REFERENCE_SEED=<s> the
// first seed, so that one run can be repeated alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/face.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/halfspace_volume.h"
#include "support/scene_guard.h"
#include "support/solid_checks.h"

namespace {

using halfspace::AddDistinct;
using halfspace::ConvexVolume;
using halfspace::EnvInt;
using halfspace::FacePlanes;
using halfspace::Plane;

const int kConvexCodes[] = {1, 9, 8, 10, 11, 12, 4, 3, 2};

double PairReference(const CPlaneObject& red, const CPlaneObject& blue) {
    std::vector<Plane> planes;
    AddDistinct(planes, FacePlanes(red));
    AddDistinct(planes, FacePlanes(blue));
    return ConvexVolume(planes);
}

struct SeedRun {
    int redCode = 0, blueCode = 0;
    ClipOutcome outcome = ClipOutcome::CutWithoutRedPieces;
    double volume = 0.0;    // of both result units' faces together; 0 without a cut
    double reference = 0.0; // 0 when no placement overlapped
    double error = 1.0;     // relative; 1 without a cut
};

// One seeded run: two convex catalogue solids at random turns, blue moved until the two
// overlap by a fair share without one holding the other, then clipped.
SeedRun RunSeed(int seed) {
    SeedRun r;
    std::mt19937 gen(static_cast<unsigned>(seed));
    std::srand(static_cast<unsigned>(seed));
    r.redCode = kConvexCodes[gen() % 9];
    r.blueCode = kConvexCodes[gen() % 9];
    halfspace::Placed placed =
        halfspace::PlaceOverlapping(r.redCode, r.blueCode, gen, PairReference);
    r.reference = placed.reference;
    if (r.reference == 0.0) {
        return r;
    }
    CPlaneObject& red = *placed.red;
    CPlaneObject& blue = *placed.blue;
    ClearScene();
    CPlaneObject out;
    r.outcome = ClipSolids(blue, red, out);
    if (r.outcome == ClipOutcome::CutWithRedPieces) {
        std::list<CPlaneArea*> faces = g_pResultRed->m_pSolid->m_Faces;
        faces.insert(faces.end(), g_pResultBlue->m_pSolid->m_Faces.begin(),
                     g_pResultBlue->m_pSolid->m_Faces.end());
        r.volume = checks::EnclosedVolume(faces);
        r.error = std::fabs(r.volume - r.reference) / r.reference;
    }
    ClearScene();
    return r;
}

std::string Describe(int seed, const SeedRun& r) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "seed %d, red %s, blue %s: relative error %.3g (%.17g vs %.6f, outcome %d)", seed,
                  ShapeName(r.redCode), ShapeName(r.blueCode), r.error, r.volume, r.reference,
                  static_cast<int>(r.outcome));
    return line;
}

constexpr double kTolerance = 1e-4;

// Seeds known to miss the reference, each with its cause and its result as recorded from
// this build: a fix shows as a failure here, and so does any other change of the result.
struct KnownBad {
    int seed;
    const char* cause;
    ClipOutcome outcome;
    double volume;
};
const KnownBad kKnownBad[] = {
    {701,
     "icosahedron and frustum: a frustum side plane passes within 0.01 of three icosahedron "
     "corners, the section comes back as a wrong three-point ring and two side triangles "
     "lose their pieces",
     ClipOutcome::CutWithRedPieces, 3.942519881688352},
};

const KnownBad* FindKnownBad(int seed) {
    for (const KnownBad& k : kKnownBad) {
        if (k.seed == seed) {
            return &k;
        }
    }
    return nullptr;
}

void ExpectAsRecorded(const KnownBad& k, const SeedRun& r) {
    EXPECT_EQ(r.outcome, k.outcome) << k.cause << "\n  " << Describe(k.seed, r);
    EXPECT_EQ(r.volume, k.volume) << k.cause << "\n  " << Describe(k.seed, r);
    EXPECT_GT(r.error, kTolerance) << "fixed? " << k.cause << "\n  " << Describe(k.seed, r);
}

using ConvexReferenceTest = SceneTest;

} // namespace

TEST_F(ConvexReferenceTest, ReferenceVolumesOfKnownShapes) {
    // Two cubes of edge 2, one moved by (1, 0.5, 0): the common box is 1 x 1.5 x 2.
    std::unique_ptr<CGLObject> a(MakeUnitForCode(9)), b(MakeUnitForCode(9));
    std::unique_ptr<CPlaneObject> sa(a->BakeToWorld());
    const std::vector<Plane> pa = FacePlanes(*sa);
    EXPECT_NEAR(ConvexVolume(pa), 8.0, 1e-4);
    b->m_Position = Vector_3D(1, 0.5f, 0);
    std::unique_ptr<CPlaneObject> sb(b->BakeToWorld());
    std::vector<Plane> both = pa;
    AddDistinct(both, FacePlanes(*sb));
    EXPECT_NEAR(ConvexVolume(both), 3.0, 1e-4);
    // Every convex catalogue shape: the planes enclose what the faces enclose.
    std::mt19937 gen(5);
    for (int code : kConvexCodes) {
        std::unique_ptr<CPlaneObject> s = halfspace::Baked(code, gen, true);
        std::vector<Plane> planes;
        AddDistinct(planes, FacePlanes(*s));
        EXPECT_NEAR(ConvexVolume(planes), checks::EnclosedVolume(*s),
                    1e-4 * checks::EnclosedVolume(*s))
            << ShapeName(code);
    }
}

// Every run of the range within the tolerance, except the known-bad seeds, which fail
// exactly as recorded.
TEST_F(ConvexReferenceTest, CommonPartOfConvexPairsMatchesTheReference) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kDefaultRuns = 24;
#else
    constexpr int kDefaultRuns = 300;
#endif
    const int runs = EnvInt("QUILMORA_REFERENCE_RUNS", kDefaultRuns);
    const int firstSeed = EnvInt("QUILMORA_REFERENCE_SEED", 1);
    for (int run = 0; run < runs; ++run) {
        const int seed = firstSeed + run;
        const SeedRun r = RunSeed(seed);
        ASSERT_GT(r.reference, 0.0) << "seed " << seed << ": no overlapping placement";
        if (const KnownBad* known = FindKnownBad(seed)) {
            ExpectAsRecorded(*known, r);
        } else {
            EXPECT_EQ(r.outcome, ClipOutcome::CutWithRedPieces) << Describe(seed, r);
            EXPECT_LE(r.error, kTolerance) << Describe(seed, r);
        }
    }
}

// The known-bad seeds lie outside the default range: each is run here every time.
TEST_F(ConvexReferenceTest, KnownBadSeedsFailAsRecorded) {
    for (const KnownBad& k : kKnownBad) {
        SCOPED_TRACE(k.seed);
        const SeedRun r = RunSeed(k.seed);
        ASSERT_GT(r.reference, 0.0);
        ExpectAsRecorded(k, r);
    }
}
