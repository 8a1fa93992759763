// Clipping runs on pairs of convex catalogue solids, checked against an exact reference
// computed here independently: the common part of two convex solids is the intersection
// of the half-spaces of all their face planes, and its volume is the sum over those
// planes of d * area / 3, each face being a large square in its plane cut down by every
// other half-space (in double precision, from the solids' vertex positions only).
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
#include "support/scene_guard.h"
#include "support/solid_checks.h"

namespace {

using checks::Cross;
using checks::Dot;
using checks::Norm;
using checks::Vec3d;

struct Plane {
    Vec3d n; // unit, pointing out of the solid
    double d;
};

// The distinct face planes of a convex solid, from Newell normals of the rings, turned to
// point away from the solid's vertex centroid.
std::vector<Plane> FacePlanes(const CPlaneObject& solid) {
    Vec3d centre;
    std::size_t count = 0;
    for (const CPlaneArea* f : solid.m_Faces) {
        for (const Vector_3D* v : f->m_Vertices) {
            centre = centre + checks::ToD(*v);
            ++count;
        }
    }
    centre = centre * (1.0 / static_cast<double>(count));
    std::vector<Plane> planes;
    for (const CPlaneArea* f : solid.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        Vec3d n;
        for (auto it = f->m_Vertices.begin(); it != f->m_Vertices.end(); ++it) {
            const auto next =
                std::next(it) == f->m_Vertices.end() ? f->m_Vertices.begin() : std::next(it);
            const Vec3d a = checks::ToD(**it), b = checks::ToD(**next);
            n = n + Cross(a, b);
        }
        const double len = Norm(n);
        if (len < 1e-12) {
            continue;
        }
        n = n * (1.0 / len);
        double d = Dot(n, checks::RingCentroid(*f));
        if (Dot(n, centre) > d) {
            n = n * -1.0;
            d = -d;
        }
        planes.push_back({n, d});
    }
    return planes;
}

void AddDistinct(std::vector<Plane>& all, const std::vector<Plane>& more) {
    for (const Plane& p : more) {
        bool known = false;
        for (const Plane& q : all) {
            if (Norm(p.n - q.n) < 1e-5 && std::fabs(p.d - q.d) < 1e-5) {
                known = true;
                break;
            }
        }
        if (!known) {
            all.push_back(p);
        }
    }
}

// Keeps the part of a convex polygon where n . p <= d.
std::vector<Vec3d> ClipPolygon(const std::vector<Vec3d>& poly, const Plane& h) {
    std::vector<Vec3d> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec3d& a = poly[i];
        const Vec3d& b = poly[(i + 1) % poly.size()];
        const double da = Dot(h.n, a) - h.d, db = Dot(h.n, b) - h.d;
        if (da <= 0) {
            out.push_back(a);
        }
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            out.push_back(a + (b - a) * (da / (da - db)));
        }
    }
    return out;
}

double ConvexVolume(const std::vector<Plane>& planes) {
    double volume = 0.0;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Plane& p = planes[i];
        const Vec3d axis = std::fabs(p.n.x) < 0.6 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
        const Vec3d u = Cross(p.n, axis) * (1.0 / Norm(Cross(p.n, axis)));
        const Vec3d v = Cross(p.n, u);
        const Vec3d o = p.n * p.d;
        const double big = 50.0;
        std::vector<Vec3d> poly = {o + (u + v) * big, o + (v - u) * big, o - (u + v) * big,
                                   o + (u - v) * big};
        for (std::size_t j = 0; j < planes.size() && poly.size() >= 3; ++j) {
            if (j != i) {
                poly = ClipPolygon(poly, planes[j]);
            }
        }
        if (poly.size() < 3) {
            continue;
        }
        Vec3d area;
        for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
            area = area + Cross(poly[k] - poly[0], poly[k + 1] - poly[0]);
        }
        volume += p.d * Norm(area) * 0.5 / 3.0;
    }
    return volume;
}

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

const int kConvexCodes[] = {1, 9, 8, 10, 11, 12, 4, 3, 2};

std::unique_ptr<CPlaneObject> Baked(int code, std::mt19937& gen, bool offset) {
    std::uniform_real_distribution<double> angle(0.0, 360.0), shift(-2.5, 2.5);
    std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
    for (double& a : unit->m_Rotation) {
        a = angle(gen);
    }
    if (offset) {
        unit->m_Position = Vector_3D(static_cast<float>(shift(gen)), static_cast<float>(shift(gen)),
                                     static_cast<float>(shift(gen)));
    }
    std::unique_ptr<CPlaneObject> solid(unit->BakeToWorld());
    solid->m_pUnit = nullptr;
    return solid;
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
    std::unique_ptr<CPlaneObject> red = Baked(r.redCode, gen, false);
    const std::vector<Plane> redPlanes = FacePlanes(*red);
    const double redVolume = checks::EnclosedVolume(*red);
    std::unique_ptr<CPlaneObject> blue;
    for (int attempt = 0; attempt < 200; ++attempt) {
        blue = Baked(r.blueCode, gen, true);
        std::vector<Plane> planes;
        AddDistinct(planes, redPlanes);
        AddDistinct(planes, FacePlanes(*blue));
        const double smaller = std::min(redVolume, checks::EnclosedVolume(*blue));
        r.reference = ConvexVolume(planes);
        if (r.reference > 0.05 * smaller && r.reference < 0.95 * smaller) {
            break;
        }
        r.reference = 0.0;
    }
    if (r.reference == 0.0) {
        return r;
    }
    ClearScene();
    CPlaneObject out;
    r.outcome = ClipSolids(*blue, *red, out);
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
        std::unique_ptr<CPlaneObject> s = Baked(code, gen, true);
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
