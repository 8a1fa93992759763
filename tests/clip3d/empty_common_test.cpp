#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "clip3d/clip_faces.h"
#include "clip3d/convexity.h"
#include "clip3d/draws.h"
#include "clip3d/face_index.h"
#include "geometry/random.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/ring_solids.h"

using ring_solids::P3;
using ring_solids::Placement;

// Face cutting leaves out the planar intersection where it is provably empty; with every
// face as candidates it never does. The two must cut every face alike, piece by piece.
namespace {

void Hex(std::string& out, float v) {
    char text[32];
    std::snprintf(text, sizeof text, " %a", static_cast<double>(v));
    out += text;
}

void Ring(std::string& out, const CPlaneArea& ring) {
    out += " [";
    for (const Vector_3D* p : ring.m_Vertices) {
        Hex(out, p->x);
        Hex(out, p->y);
        Hex(out, p->z);
    }
    out += " ]";
}

// Everything a cut gives, points by their exact bits.
std::string Describe(const ClippedFace& cut) {
    std::string out = "whole " + std::to_string(cut.wholeFace) + " dropped " +
                      std::to_string(cut.droppedChains) + " coplanar " +
                      std::to_string(cut.coplanar) + " owed " + std::to_string(cut.firstPieceOwed);
    Hex(out, cut.coplanarNormal.x);
    Hex(out, cut.coplanarNormal.y);
    Hex(out, cut.coplanarNormal.z);
    for (const std::unique_ptr<CPlaneArea>& piece : cut.pieces) {
        out += "\npiece";
        Ring(out, *piece);
        for (const CPlaneArea* hole : piece->m_Children) {
            out += " hole";
            Ring(out, *hole);
        }
    }
    return out;
}

struct Compared {
    int faces = 0;
    int empty = 0; // faces whose common part came out empty (one piece, no points)
    int cut = 0;   // faces cut into pieces with points
};

// Cuts every face of source by clipper both ways, from the same random state, and checks
// that the cuts, the state after each and the draws owed by the sections agree.
void CompareCuts(const CPlaneObject& source, const CPlaneObject& clipper, const std::string& name,
                 Compared& seen) {
    const ClipperShape indexed(clipper, FaceCandidates::Indexed);
    const ClipperShape plain(clipper, FaceCandidates::EveryFace);
    SeedRandom(20260);
    for (const CPlaneArea* f : source.m_Faces) {
        const RandomState before = SaveRandom();
        const ClippedFace fast = ClipBySolid(*f, indexed);
        const RandomState afterFast = SaveRandom();
        RestoreRandom(before);
        const ClippedFace full = ClipBySolid(*f, plain);
        ASSERT_EQ(Describe(fast), Describe(full)) << name << ", face " << seen.faces;
        ASSERT_TRUE(SaveRandom() == afterFast) << name << ", face " << seen.faces;
        ++seen.faces;
        if (full.pieces.size() == 1 && full.pieces.front()->m_Vertices.empty()) {
            ++seen.empty;
        } else if (!full.pieces.empty()) {
            ++seen.cut;
        }
    }
    EXPECT_EQ(indexed.Owed().Faces(), plain.Owed().Faces()) << name;
    indexed.Owed().Take();
    plain.Owed().Take();
}

// The catalogue units, as the scene builds them.
std::unique_ptr<CPlaneObject> Unit(int code) {
    auto solid = std::make_unique<CPlaneObject>();
    switch (code) {
    case 1:
        solid = std::make_unique<CPlaneObject>(3.0f, 2.0f, 1.0f);
        break;
    case 2:
        BuildSphere(solid.get(), 1.5);
        break;
    case 3:
        BuildFrustum(solid.get(), 1.5, 1.0, 2.0);
        break;
    case 4:
        BuildCone(solid.get(), 1.0, 3.0);
        break;
    case 7:
        BuildTorus(solid.get(), 1.0, 0.5);
        break;
    default:
        BuildRegularPolyhedron(solid.get(), code, code == 8 ? 3.0 : code == 11 ? 1.25 : 2.0);
        break;
    }
    return solid;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kPairStride = 5;
#else
constexpr int kPairStride = 1;
#endif

// All catalogue pairs, both ways round: overlapping at skew placements, identical (every
// face coplanar with one of the other), touching along a face, shifted along an axis, and
// one far inside the other.
TEST(EmptyCommonPart, LeftOutOnlyWhereTheFullCutGivesNothing) {
    const int codes[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12};
    const Placement placements[] = {
        {37, 23, 61, 0.3, 0.9, 0.2}, {-120, 55, 10, 0.45, -0.6, -0.25}, {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 2.0, 0, 0},        {0, 0, 0, 0.5, 0.25, 0},           {90, 0, 0, 0.5, 0, 0},
    };
    Compared seen;
    int pair = 0;
    for (const int redCode : codes) {
        for (const int blueCode : codes) {
            if (pair++ % kPairStride != 0) {
                continue;
            }
            const std::unique_ptr<CPlaneObject> red0 = Unit(redCode);
            const std::unique_ptr<CPlaneObject> blue0 = Unit(blueCode);
            const std::unique_ptr<CPlaneObject> red = ring_solids::PlacedCopy(*red0, {});
            for (const Placement& at : placements) {
                const std::unique_ptr<CPlaneObject> blue = ring_solids::PlacedCopy(*blue0, at);
                const std::string name = std::to_string(redCode) + "/" + std::to_string(blueCode) +
                                         " at " + std::to_string(at.ax) + " " +
                                         std::to_string(at.tx);
                CompareCuts(*blue, *red, name + ", blue by red", seen);
                CompareCuts(*red, *blue, name + ", red by blue", seen);
            }
        }
    }
    // Both outcomes are common: the comparison sees faces left out and faces cut.
    EXPECT_GT(seen.empty, 1000);
    EXPECT_GT(seen.cut, 1000);
}

// Two tubes along x, one inside the other (four walls each, open at both ends). Inside
// tests see an open end along +x, and the outer tube's walls at y = 2 and z = 2 are split
// along lines through (y, z) = (1.2, -0.2), so that the rays along +y and +z from a point
// there graze an edge and tell nothing: such a point counts as outside, and a face with
// that corner is cut, though the tubes' section across x is two rings around the face.
void AddTubes(CPlaneObject& solid) {
    using ring_solids::AddFace;
    AddFace(solid, {{-2, -2, -2}, {2, -2, -2}, {2, -2, 2}, {-2, -2, 2}});
    AddFace(solid, {{-2, 2, -2}, {-2, 2, -0.2}, {2, 2, -0.2}, {2, 2, -2}});
    AddFace(solid, {{-2, 2, -0.2}, {-2, 2, 2}, {2, 2, 2}, {2, 2, -0.2}});
    AddFace(solid, {{-2, -2, -2}, {-2, 2, -2}, {2, 2, -2}, {2, -2, -2}});
    AddFace(solid, {{-2, -2, 2}, {2, -2, 2}, {2, 1.2, 2}, {-2, 1.2, 2}});
    AddFace(solid, {{-2, 1.2, 2}, {2, 1.2, 2}, {2, 2, 2}, {-2, 2, 2}});
    const double h = 0.5;
    AddFace(solid, {{-2, -h, -h}, {2, -h, -h}, {2, -h, h}, {-2, -h, h}});
    AddFace(solid, {{-2, h, -h}, {-2, h, h}, {2, h, h}, {2, h, -h}});
    AddFace(solid, {{-2, -h, -h}, {-2, h, -h}, {2, h, -h}, {2, -h, -h}});
    AddFace(solid, {{-2, -h, h}, {2, -h, h}, {2, h, h}, {-2, h, h}});
}

// A face in the plane x = 0 with its first corner at (y0, z0): inside the outer ring only
// (the whole face is common, though no section edge comes near it), inside both rings
// (even-odd: outside, nothing in common), across the inner ring (cut), outside both.
TEST(EmptyCommonPart, AFaceInsideASectionRingFarFromItsEdgesIsCut) {
    struct Case {
        const char* name;
        double y0, y1, z0, z1;
        std::size_t points; // of the one piece the full cut gives
    } cases[] = {
        {"inside the outer ring", 1.2, 1.6, -0.2, 0.2, 4},
        {"inside both rings", -0.2, 0.2, -0.2, 0.2, 0},
        {"across the inner ring", 0.0, 1.6, -0.2, 0.2, 4},
        {"outside both", 2.5, 2.9, -0.2, 0.2, 0},
    };
    for (const Case& c : cases) {
        CPlaneObject clipper;
        AddTubes(clipper);
        CPlaneObject source;
        CPlaneArea* face = ring_solids::AddFace(
            source, {{0, c.y0, c.z0}, {0, c.y1, c.z0}, {0, c.y1, c.z1}, {0, c.y0, c.z1}});
        const ClipperShape indexed(clipper, FaceCandidates::Indexed);
        const ClipperShape plain(clipper, FaceCandidates::EveryFace);
        const ClippedFace fast = ClipBySolid(*face, indexed);
        const ClippedFace full = ClipBySolid(*face, plain);
        EXPECT_EQ(Describe(fast), Describe(full)) << c.name;
        ASSERT_EQ(full.pieces.size(), 1u) << c.name << "\n" << Describe(full);
        EXPECT_FALSE(full.wholeFace) << c.name;
        EXPECT_EQ(full.pieces.front()->m_Vertices.size(), c.points) << c.name;
        indexed.Owed().Take();
        plain.Owed().Take();
    }
}

// Faces in the same plane across the tubes that prove nothing: a corner far out, a ring of
// two distinct points, a ring of one. Each is cut as the full path cuts it.
TEST(EmptyCommonPart, FacesThatProveNothingAreCutAsTheFullPathCutsThem) {
    const struct {
        const char* name;
        std::vector<Vector_3D> ring;
    } cases[] = {
        {"a corner far out",
         {{0, 1.2f, -0.2f}, {0, 1e7f, -0.2f}, {0, 1.6f, 0.2f}, {0, 1.2f, 0.2f}}},
        {"two distinct points", {{0, 1.2f, -0.2f}, {0, 1.6f, -0.2f}, {0, 1.2f, -0.2f}}},
        {"one point", {{0, 1.2f, -0.2f}, {0, 1.2f, -0.2f}, {0, 1.2f, -0.2f}}},
    };
    for (const auto& c : cases) {
        CPlaneObject clipper;
        AddTubes(clipper);
        CPlaneObject source;
        CPlaneArea* face = ring_solids::AddFace(source, c.ring);
        face->m_Normal = Vector_3D(1.0f, 0.0f, 0.0f);
        face->m_D = 0.0f;
        const ClipperShape indexed(clipper, FaceCandidates::Indexed);
        const ClipperShape plain(clipper, FaceCandidates::EveryFace);
        EXPECT_EQ(Describe(ClipBySolid(*face, indexed)), Describe(ClipBySolid(*face, plain)))
            << c.name;
        EXPECT_EQ(indexed.Owed().Take(), plain.Owed().Take()) << c.name;
    }
}

} // namespace
