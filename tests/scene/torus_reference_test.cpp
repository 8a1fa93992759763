// Clipping runs with the catalogue torus, checked against an exact reference. The torus
// is made of 20 ring segments, each a convex solid: its outer faces plus the two planes
// through the ring's axis at its ends (each holds one boundary ring of vertices). So the
// common part of the torus and a convex solid is the sum over the segments of the
// half-space reference of support/halfspace_volume.h, and that of two tori the sum over
// the 400 segment pairs.
//
// QUILMORA_TORUS_REFERENCE_RUNS=<n> sets the placements per pair; placement k of pair p
// uses the seed QUILMORA_TORUS_REFERENCE_SEED (default 1) + k * kPairCount + p, so that
// one run can be repeated alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <ostream>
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

using checks::Dot;
using checks::Norm;
using checks::Vec3d;
using halfspace::AddDistinct;
using halfspace::ConvexVolume;
using halfspace::EnvInt;
using halfspace::Plane;

constexpr int kTorus = 7;
constexpr int kSegments = 20;

// A convex piece of a solid: its planes and the corners they enclose.
struct Part {
    std::vector<Plane> planes;
    std::vector<Vec3d> corners;
};

struct TorusParts {
    std::vector<Part> segments;
    double outside = 0.0; // the farthest any corner of a segment lies outside its planes
    std::string problem;  // empty when the faces split into segments as expected
};

bool Near(const Vec3d& a, const Vec3d& b) {
    return Norm(a - b) < 1e-5;
}

int IndexOf(const std::vector<Vec3d>& points, const Vec3d& p) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (Near(points[i], p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Splits a baked catalogue torus into its ring segments. The torus is built one segment
// after another, 40 triangles each (20 cells of two around the tube), and baking keeps
// the face order, so segment s is faces 40 s to 40 s + 39. The split is checked on the
// geometry: each segment has 40 corner positions, 20 of them shared with the next
// segment and the other 20 with the one before. The end plane between two segments is
// the plane of their shared ring, whose order is read off the edges of the segment's
// faces between two ring corners (Newell normal, offset averaged over the ring).
TorusParts SplitTorus(const CPlaneObject& torus) {
    TorusParts parts;
    const std::vector<const CPlaneArea*> faces(torus.m_Faces.begin(), torus.m_Faces.end());
    if (faces.size() % kSegments != 0) {
        parts.problem = "face count not a multiple of the segment count";
        return parts;
    }
    const std::size_t perSegment = faces.size() / kSegments;
    std::vector<std::vector<const CPlaneArea*>> segmentFaces(kSegments);
    std::vector<std::vector<Vec3d>> corners(kSegments);
    for (int s = 0; s < kSegments; ++s) {
        segmentFaces[s].assign(faces.begin() + s * perSegment,
                               faces.begin() + (s + 1) * perSegment);
        for (const CPlaneArea* f : segmentFaces[s]) {
            for (const Vector_3D* v : f->m_Vertices) {
                if (IndexOf(corners[s], checks::ToD(*v)) < 0) {
                    corners[s].push_back(checks::ToD(*v));
                }
            }
        }
    }
    // ends[s]: the plane of the ring segment s shares with segment s + 1.
    std::vector<Plane> ends(kSegments);
    for (int s = 0; s < kSegments; ++s) {
        const int t = (s + 1) % kSegments;
        std::vector<Vec3d> ring;
        for (const Vec3d& p : corners[s]) {
            if (IndexOf(corners[t], p) >= 0) {
                ring.push_back(p);
            }
        }
        if (corners[s].size() != 2 * ring.size() || ring.size() < 3) {
            parts.problem = "segment " + std::to_string(s) + " has " +
                            std::to_string(corners[s].size()) + " corners, " +
                            std::to_string(ring.size()) + " shared with the next";
            return parts;
        }
        std::vector<int> next(ring.size(), -1);
        for (const CPlaneArea* f : segmentFaces[s]) {
            for (auto it = f->m_Vertices.begin(); it != f->m_Vertices.end(); ++it) {
                const auto after =
                    std::next(it) == f->m_Vertices.end() ? f->m_Vertices.begin() : std::next(it);
                const int a = IndexOf(ring, checks::ToD(**it));
                const int b = IndexOf(ring, checks::ToD(**after));
                if (a >= 0 && b >= 0) {
                    next[a] = b;
                }
            }
        }
        std::vector<Vec3d> ordered;
        for (int i = 0; i >= 0 && ordered.size() <= ring.size(); i = next[i]) {
            ordered.push_back(ring[i]);
            if (next[i] == 0) {
                break;
            }
        }
        if (ordered.size() != ring.size()) {
            parts.problem = "the ring after segment " + std::to_string(s) + " is not one loop";
            return parts;
        }
        Vec3d n = halfspace::RingNormal(ordered);
        n = n * (1.0 / Norm(n));
        double d = 0.0;
        for (const Vec3d& p : ordered) {
            d += Dot(n, p);
        }
        ends[s] = {n, d / static_cast<double>(ordered.size())};
    }
    for (int s = 0; s < kSegments; ++s) {
        const Vec3d centre = halfspace::VertexCentroid(segmentFaces[s]);
        std::vector<Plane> all = halfspace::FacePlanes(segmentFaces[s], centre);
        for (Plane end : {ends[s], ends[(s + kSegments - 1) % kSegments]}) {
            if (Dot(end.n, centre) > end.d) {
                end = {end.n * -1.0, -end.d};
            }
            all.push_back(end);
        }
        for (const Plane& h : all) {
            for (const Vec3d& p : corners[s]) {
                parts.outside = std::max(parts.outside, Dot(h.n, p) - h.d);
            }
        }
        Part part;
        AddDistinct(part.planes, all);
        part.corners = corners[s];
        parts.segments.push_back(std::move(part));
    }
    return parts;
}

// A catalogue solid as convex parts: the torus's segments, or the solid itself.
std::vector<Part> PartsOf(const CPlaneObject& solid, int code, std::string* problem) {
    if (code == kTorus) {
        TorusParts torus = SplitTorus(solid);
        *problem = torus.problem;
        return std::move(torus.segments);
    }
    Part part;
    AddDistinct(part.planes, halfspace::FacePlanes(solid));
    for (const Vector_3D* v : solid.m_Vertices) {
        part.corners.push_back(checks::ToD(*v));
    }
    return {part};
}

struct Reference {
    double volume = 0.0;
    int coincident = 0; // planes of one part within 1e-5 of a plane of the other
};

// Appends the planes of `b` that bound its common part with `a`: a plane that has every
// corner of `a` well inside leaves a ∩ b as it is and is left out. Returns false when a
// plane has every corner of `a` well outside (the parts do not meet).
bool CuttingPlanes(const Part& a, const Part& b, std::vector<Plane>& out) {
    // Well above how far a part's region can stray from its corners (a few 1e-7).
    constexpr double kMargin = 1e-5;
    for (const Plane& h : b.planes) {
        double lo = INFINITY, hi = -INFINITY;
        for (const Vec3d& p : a.corners) {
            const double e = Dot(h.n, p) - h.d;
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
        if (lo > kMargin) {
            return false;
        }
        if (hi > -kMargin) {
            out.push_back(h);
        }
    }
    return true;
}

// The part with fewer planes keeps them all and comes first (the face squares of the
// other empty out on them early); only the other's planes are thinned, against its
// corners, so that the region stays a ∩ b.
void AddPartPair(const Part& a, const Part& b, Reference& ref) {
    const Part& kept = a.planes.size() <= b.planes.size() ? a : b;
    const Part& thinned = &kept == &a ? b : a;
    std::vector<Plane> ignored;
    std::vector<Plane> planes = kept.planes, more;
    if (!CuttingPlanes(thinned, kept, ignored) || !CuttingPlanes(kept, thinned, more)) {
        return;
    }
    ref.coincident += AddDistinct(planes, more);
    ref.volume += ConvexVolume(planes);
}

Reference ReferenceOf(const std::vector<Part>& red, const std::vector<Part>& blue) {
    Reference ref;
    for (const Part& a : red) {
        for (const Part& b : blue) {
            AddPartPair(a, b, ref);
        }
    }
    return ref;
}

// The 19 ordered pairs: the torus red against every catalogue code, then every convex
// code red against the torus blue.
struct Pair {
    int red, blue;
};
void PrintTo(const Pair& pair, std::ostream* os) {
    *os << ShapeName(pair.red) << " red, " << ShapeName(pair.blue) << " blue";
}
const int kOtherCodes[] = {1, 2, 3, 4, 8, 9, 10, 11, 12};
std::vector<Pair> AllPairs() {
    std::vector<Pair> pairs;
    for (int code : kOtherCodes) {
        pairs.push_back({kTorus, code});
    }
    pairs.push_back({kTorus, kTorus});
    for (int code : kOtherCodes) {
        pairs.push_back({code, kTorus});
    }
    return pairs;
}
const int kPairCount = static_cast<int>(AllPairs().size());

int RunsPerPair() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kDefaultRuns = 1;
#else
    constexpr int kDefaultRuns = 3;
#endif
    return EnvInt("QUILMORA_TORUS_REFERENCE_RUNS", kDefaultRuns);
}

int SeedOf(int pairIndex, int run) {
    return EnvInt("QUILMORA_TORUS_REFERENCE_SEED", 1) + run * kPairCount + pairIndex;
}

// One seeded placement of a pair, drawn as the convex reference test draws its own.
struct Placement {
    halfspace::Placed placed;
    Reference reference;
    double outside = 0.0; // the torus segments' worst corner outside their planes
    std::string problem;
};

Placement Place(const Pair& pair, int seed) {
    Placement p;
    std::mt19937 gen(static_cast<unsigned>(seed));
    SeedRandom(static_cast<unsigned>(seed));
    p.placed = halfspace::PlaceOverlapping(
        pair.red, pair.blue, gen, [&p, &pair](const CPlaneObject& red, const CPlaneObject& blue) {
            std::string redProblem, blueProblem;
            const std::vector<Part> redParts = PartsOf(red, pair.red, &redProblem);
            const std::vector<Part> blueParts = PartsOf(blue, pair.blue, &blueProblem);
            p.problem = redProblem + blueProblem;
            p.reference = ReferenceOf(redParts, blueParts);
            return p.reference.volume;
        });
    for (const auto& [solid, code] :
         {std::pair{p.placed.red.get(), pair.red}, std::pair{p.placed.blue.get(), pair.blue}}) {
        if (code == kTorus) {
            p.outside = std::max(p.outside, SplitTorus(*solid).outside);
        }
    }
    return p;
}

std::string Describe(const Pair& pair, int seed) {
    return std::string(ShapeName(pair.red)) + " red, " + ShapeName(pair.blue) + " blue, seed " +
           std::to_string(seed);
}

// The corners are floats: a segment's corners lie up to about 4.3e-7 outside its own
// face planes (the plane of a thin triangle tilts with the rounding of its corners), so
// the segments are convex to float rounding only, and their volumes add up to the
// torus's within about 1.1e-7 of it, relative (that, and the last segment, which closes
// the 1.1e-7 rad the builder's angle steps leave open). Both lie well under the
// tolerance below.
constexpr double kConvexSlack = 1e-6;

// |V - Vref| <= kTolerance * max(Vref, A), A the result's surface area. On convex pairs
// drawn this way the engine stays within 3.1e-7 of this measure wherever it is right at
// all (296 of 300; the others miss by a percent or more), while a relative bound alone
// would need 2.7e-6 for the small common parts: the convex test's 1e-4 relative is far
// looser than either.
constexpr double kTolerance = 1e-6;

using TorusReferenceTest = SceneTest;

} // namespace

// The reference on regions whose volume is known without it: a box holding the whole
// torus gives the torus's own volume (as its faces enclose it), and a box with one face
// through the torus's centre gives half of it (the torus is symmetric about its centre).
TEST_F(TorusReferenceTest, ReferenceVolumesOfKnownRegions) {
    std::mt19937 gen(11);
    for (int run = 0; run < 4; ++run) {
        std::unique_ptr<CPlaneObject> torus = halfspace::Baked(kTorus, gen, true);
        const TorusParts parts = SplitTorus(*torus);
        ASSERT_EQ(parts.problem, "");
        const double volume = checks::EnclosedVolume(*torus);
        const Vec3d centre = halfspace::VertexCentroid(
            std::vector<const CPlaneArea*>(torus->m_Faces.begin(), torus->m_Faces.end()));
        // A cube of edge 20 about a random direction, once around the torus and once
        // with a face through its centre.
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        Vec3d a{unit(gen), unit(gen), unit(gen)};
        a = a * (1.0 / Norm(a));
        const Vec3d helper = std::fabs(a.x) < 0.6 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
        Vec3d b = checks::Cross(a, helper);
        b = b * (1.0 / Norm(b));
        const Vec3d c = checks::Cross(a, b);
        for (const double shift : {0.0, 10.0}) {
            Part box;
            const Vec3d middle = centre + a * shift;
            for (const Vec3d& axis : {a, b, c}) {
                for (const double sign : {1.0, -1.0}) {
                    const Vec3d n = axis * sign;
                    box.planes.push_back({n, Dot(n, middle) + 10.0});
                }
            }
            for (const double i : {1.0, -1.0}) {
                for (const double j : {1.0, -1.0}) {
                    for (const double k : {1.0, -1.0}) {
                        box.corners.push_back(middle + (a * i + b * j + c * k) * 10.0);
                    }
                }
            }
            const Reference ref = ReferenceOf(parts.segments, {box});
            EXPECT_EQ(ref.coincident, 0);
            EXPECT_NEAR(ref.volume, shift == 0.0 ? volume : volume / 2, 2e-7 * volume)
                << "run " << run << ", box moved by " << shift;
        }
    }
}

// Every placement of the table: the torus splits into convex segments whose planes hold
// their corners, and the segments' volumes add up to what the torus's faces enclose.
TEST_F(TorusReferenceTest, PlacementsSplitIntoConvexSegments) {
    const std::vector<Pair> pairs = AllPairs();
    for (int run = 0; run < RunsPerPair(); ++run) {
        for (int i = 0; i < kPairCount; ++i) {
            const int seed = SeedOf(i, run);
            const Placement p = Place(pairs[i], seed);
            SCOPED_TRACE(Describe(pairs[i], seed));
            EXPECT_EQ(p.problem, "");
            EXPECT_GT(p.placed.reference, 0.0) << "no overlapping placement";
            EXPECT_LE(p.outside, kConvexSlack);
            for (const auto& [solid, code] : {std::pair{p.placed.red.get(), pairs[i].red},
                                              std::pair{p.placed.blue.get(), pairs[i].blue}}) {
                if (code != kTorus) {
                    continue;
                }
                double sum = 0.0;
                for (const Part& segment : SplitTorus(*solid).segments) {
                    sum += ConvexVolume(segment.planes);
                }
                EXPECT_NEAR(sum, checks::EnclosedVolume(*solid),
                            2e-7 * checks::EnclosedVolume(*solid));
            }
        }
    }
}

class TorusReferencePairTest : public ::testing::TestWithParam<Pair> {
  protected:
    SceneGuard m_Guard;
};

// The engine against the reference on every placement of the pair. Placements whose
// reference is not sharp (a plane of one solid within 1e-5 of a plane of the other, so
// that which one bounds the common part is a matter of rounding) are skipped and named.
TEST_P(TorusReferencePairTest, CommonPartMatchesTheReference) {
    const Pair pair = GetParam();
    const std::vector<Pair> pairs = AllPairs();
    const int index = static_cast<int>(
        std::find_if(pairs.begin(), pairs.end(),
                     [&pair](const Pair& q) { return q.red == pair.red && q.blue == pair.blue; }) -
        pairs.begin());
    for (int run = 0; run < RunsPerPair(); ++run) {
        const int seed = SeedOf(index, run);
        Placement p = Place(pair, seed);
        SCOPED_TRACE(Describe(pair, seed));
        ASSERT_EQ(p.problem, "");
        ASSERT_GT(p.placed.reference, 0.0) << "no overlapping placement";
        ASSERT_LE(p.outside, kConvexSlack);
        if (p.reference.coincident > 0) {
            std::printf("skipped %s: %d coincident planes\n", Describe(pair, seed).c_str(),
                        p.reference.coincident);
            continue;
        }
        ClearScene();
        CPlaneObject out;
        const ClipOutcome outcome = ClipSolids(*p.placed.blue, *p.placed.red, out);
        std::list<CPlaneArea*> faces = out.m_Faces;
        if (g_pResultBlue != nullptr) {
            faces.insert(faces.end(), g_pResultBlue->m_pSolid->m_Faces.begin(),
                         g_pResultBlue->m_pSolid->m_Faces.end());
        }
        const double volume = checks::EnclosedVolume(faces);
        const double area = checks::SurfaceArea(faces);
        const double reference = p.placed.reference;
        EXPECT_EQ(outcome, ClipOutcome::CutWithRedPieces);
        EXPECT_LE(std::fabs(volume - reference), kTolerance * std::max(reference, area))
            << "volume " << volume << ", reference " << reference << ", area " << area
            << ", relative error " << std::fabs(volume - reference) / reference;
        ClearScene();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, TorusReferencePairTest, ::testing::ValuesIn(AllPairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return std::string(ShapeName(info.param.red)) + "_" +
                                    ShapeName(info.param.blue);
                         });
