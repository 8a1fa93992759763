// Clipping runs on pairs of convex catalogue solids, checked against an exact reference
// computed independently: the common part of two convex solids is the intersection of
// the half-spaces of all their face planes (support/halfspace_volume.h).
//
// QUILMORA_REFERENCE_RUNS=<n> sets the number of runs; QUILMORA_REFERENCE_SEED=<s> the
// first seed, so that one run can be repeated alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/random.h"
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
    SeedRandom(static_cast<unsigned>(seed));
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

// Placements that once lost face pieces, found by running many more seeds than the range
// above. kGrazingEdge: an edge of the other solid crosses the face's plane at a small
// angle, and the two faces along it made their crossing points from their own copies of
// its corners, too far apart for the section's chords to join. kTouch: the section and
// the face touch or nearly touch (a corner within the tolerance of the other's edge), and
// the planar walk kept a one-point leftover for the piece. Seed 701 of the range above
// was the first of them.
const char* const kGrazingEdge = "grazing edge";
const char* const kTouch = "touch";
struct OnceBad {
    int red, blue;
    double redRot[3], blueRot[3], bluePos[3];
    const char* cause;
};
const OnceBad kOnceBad[] = {
    {3,
     10,
     {198.29075790488642, 147.2215929300597, 195.47886496146046},
     {279.1679121654148, 69.640029448355904, 275.55273116954447},
     {0.323181957, -1.46144223, -1.19643843},
     kGrazingEdge},
    {3,
     8,
     {309.74990055274566, 15.932161022884657, 36.49840121929202},
     {135.42404374540519, 285.65556366765537, 225.30904964813715},
     {0.136611044, 1.79554689, -0.900234342},
     kTouch},
    {8,
     3,
     {246.78496181643072, 108.50519319768394, 66.734041911714073},
     {233.7010200705125, 154.06515706810148, 40.621828110906442},
     {1.39353168, -0.863396227, 1.08558071},
     kTouch},
    {10,
     3,
     {184.75102319978595, 129.62762023588945, 249.09643527600227},
     {237.10895440105625, 133.98847131548155, 19.194464158692018},
     {-1.03152633, -0.201541066, -0.00616876874},
     kTouch},
    {10,
     3,
     {207.02037891313873, 48.951693321092101, 292.63231452454477},
     {14.031286360882786, 280.73020334710117, 214.56574385916448},
     {-0.119788595, -0.119339891, 1.26295543},
     kGrazingEdge},
    {10,
     3,
     {251.47131442024653, 21.822999717724358, 342.95164513581125},
     {129.38232805561191, 33.612694099087626, 269.96071912272168},
     {0.0264356434, 0.360121727, 1.21448958},
     kGrazingEdge},
    {3,
     8,
     {295.15784908512489, 70.618973998781016, 135.91403897943064},
     {14.078452048097402, 288.22895736553505, 338.60068795497989},
     {-0.978817463, -1.26550734, -0.262353718},
     kTouch},
    {3,
     8,
     {142.64647064184982, 277.14504753317499, 86.826773725801189},
     {278.21539545112336, 20.373373208461516, 349.03979035669022},
     {-0.425755709, 0.672560275, -0.0431896709},
     kTouch},
    {3,
     10,
     {94.122149877162244, 202.95842563819022, 23.974288270453414},
     {253.21102683421663, 249.29743216724282, 236.1018994276555},
     {0.624673188, -0.766855836, 0.0265121814},
     kTouch},
    {8,
     3,
     {302.2268252157441, 252.03060227751141, 186.63106308261825},
     {169.1809387647875, 261.91574918172955, 19.293938393936745},
     {-1.2633251, -1.14581311, 1.52967489},
     kTouch},
    {3,
     9,
     {285.62651172416059, 17.145859660083349, 3.9836451915873186},
     {257.92620375013047, 71.514782647487564, 352.93252978721699},
     {0.396605998, 0.254098505, 0.0343918614},
     kTouch},
    {10,
     8,
     {17.456771836814198, 292.59674538093486, 265.54069660172468},
     {27.714544515707875, 45.478028600914563, 232.19245399345115},
     {0.826367199, -0.873952985, -0.919327736},
     kTouch},
    {11,
     3,
     {345.17440984154194, 110.35638685100713, 45.317044264979771},
     {204.53227178721639, 289.02182896390809, 168.83917868139855},
     {-1.93182373, 0.757777393, -0.888561487},
     kGrazingEdge},
    {4,
     11,
     {150.10631433078461, 9.7184988764093205, 217.45666637609375},
     {235.77103036158147, 120.52658227405828, 85.48701997708686},
     {-1.04035807, 0.228493899, -0.521347404},
     kGrazingEdge},
    {12,
     3,
     {161.46232860778872, 136.27309226315259, 59.565236886536724},
     {97.267381718879633, 179.0269183331589, 350.21519211091692},
     {0.0397343971, 0.421480387, 0.675001681},
     kGrazingEdge},
};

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

// Every run of the range within the tolerance.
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
        EXPECT_EQ(r.outcome, ClipOutcome::CutWithRedPieces) << Describe(seed, r);
        EXPECT_LE(r.error, kTolerance) << Describe(seed, r);
    }
}

TEST_F(ConvexReferenceTest, PlacementsThatOnceLostPiecesMatchTheReference) {
    for (const OnceBad& k : kOnceBad) {
        std::unique_ptr<CGLObject> redUnit(MakeUnitForCode(k.red));
        std::unique_ptr<CGLObject> blueUnit(MakeUnitForCode(k.blue));
        for (int i = 0; i < 3; ++i) {
            redUnit->m_Rotation[i] = k.redRot[i];
            blueUnit->m_Rotation[i] = k.blueRot[i];
        }
        blueUnit->m_Position =
            Vector_3D(static_cast<float>(k.bluePos[0]), static_cast<float>(k.bluePos[1]),
                      static_cast<float>(k.bluePos[2]));
        std::unique_ptr<CPlaneObject> red(redUnit->BakeToWorld());
        std::unique_ptr<CPlaneObject> blue(blueUnit->BakeToWorld());
        const double reference = PairReference(*red, *blue);
        ClearScene();
        CPlaneObject out;
        ASSERT_EQ(ClipSolids(*blue, *red, out), ClipOutcome::CutWithRedPieces);
        std::list<CPlaneArea*> faces = g_pResultRed->m_pSolid->m_Faces;
        faces.insert(faces.end(), g_pResultBlue->m_pSolid->m_Faces.begin(),
                     g_pResultBlue->m_pSolid->m_Faces.end());
        const double volume = checks::EnclosedVolume(faces);
        EXPECT_LE(std::fabs(volume - reference), kTolerance * reference)
            << k.cause << ": red " << ShapeName(k.red) << ", blue " << ShapeName(k.blue) << ", "
            << volume << " vs " << reference;
        ClearScene();
    }
}
