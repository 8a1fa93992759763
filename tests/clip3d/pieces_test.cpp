// Face cutting against a solid that is not convex: every piece of the planar common part
// is lifted, each with its holes, and the random sequence advances as for one piece.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "clip3d/clip_faces.h"
#include "clip3d/section.h"
#include "geometry/random.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/measure.h"
#include "model/solid.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The catalogue torus: ring radius 1, tube radius 0.5, around the z axis.
std::unique_ptr<CPlaneObject> Torus() {
    auto torus = std::make_unique<CPlaneObject>();
    BuildTorus(torus.get(), 1.0, 0.5);
    return torus;
}

// A free square face of side 4 centred on centre, spanned by the unit vectors u and v,
// its ring counter-clockwise about u x v.
std::unique_ptr<CPlaneArea> Square(Vector_3D centre, Vector_3D u, Vector_3D v) {
    auto face = std::make_unique<CPlaneArea>();
    const float s[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    for (const auto& c : s) {
        face->AddNewVertexAtTail(std::make_unique<Vector_3D>(centre + u * c[0] + v * c[1]));
    }
    face->CalcPlane();
    return face;
}

// Area of a face, its holes taken off.
double Area(const CPlaneArea& face) {
    return measure::SurfaceArea({const_cast<CPlaneArea*>(&face)});
}

// Area of the torus's section by the plane x = c: the points (y, z) with
// (sqrt(c^2 + y^2) - 1)^2 + z^2 <= 1/4, integrated over y.
double TorusSectionAreaAtX(double c) {
    double area = 0.0;
    const int steps = 200000;
    const double h = 3.2 / steps;
    for (int i = 0; i < steps; ++i) {
        const double y = -1.6 + (i + 0.5) * h;
        const double r = std::sqrt(c * c + y * y) - 1.0;
        const double w = 0.25 - r * r;
        if (w > 0.0) {
            area += 2.0 * std::sqrt(w) * h;
        }
    }
    return area;
}

struct PiecesCase {
    const char* name;
    Vector_3D centre, u, v;
    std::size_t pieces;
    std::size_t holes; // over all pieces
    double area;       // of the true section, within the facets' error
};

TEST(ClipBySolidPieces, EveryPieceAndHoleOfATorusSectionIsLifted) {
    const double zc = 0.17;
    const double wide = std::sqrt(0.25 - zc * zc);
    const PiecesCase cases[] = {
        // An annulus: one piece with one hole.
        {"z = 0.17",
         {0, 0, 0.17f},
         {1, 0, 0},
         {0, 1, 0},
         1,
         1,
         kPi * ((1 + wide) * (1 + wide) - (1 - wide) * (1 - wide))},
        // Two tube loops: two pieces.
        {"x = 0.3", {0.3f, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, 0, TorusSectionAreaAtX(0.3)},
    };
    const auto torus = Torus();
    for (const PiecesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto face = Square(c.centre, c.u, c.v);
        // The section's chords draw as they always have, then the first piece 15 values;
        // further pieces and holes draw nothing.
        SeedRandom(7u);
        { const SolidSection section = SectionOfSolid(*torus, *face); }
        for (int i = 0; i < 15; ++i) {
            NextRandom();
        }
        const int expectedNext = NextRandom();
        SeedRandom(7u);
        const ClippedFace clipped = ClipBySolid(*face, *torus);
        EXPECT_EQ(NextRandom(), expectedNext);
        ASSERT_FALSE(clipped.wholeFace);
        EXPECT_EQ(clipped.droppedChains, 0);
        ASSERT_EQ(clipped.pieces.size(), c.pieces);
        std::size_t holes = 0;
        double area = 0.0;
        for (const auto& piece : clipped.pieces) {
            EXPECT_GE(piece->m_Vertices.size(), 3u);
            holes += piece->m_Children.size();
            area += Area(*piece);
        }
        EXPECT_EQ(holes, c.holes);
        // The 20-step facets cut off a few percent; a lost piece or hole is far more.
        EXPECT_NEAR(area, c.area, 0.04 * c.area);
    }
}

TEST(ClipBySolidPieces, KeptPiecesCarryTheirHolesAndOnlyTheFirstDraws) {
    // A slab whose top face lies in z = 0.17: that face keeps the annulus with its hole;
    // every other face of the slab lies outside the torus or crosses it into pieces.
    const auto torus = Torus();
    CPlaneObject slab(4.0f, 4.0f, 0.34f);
    CPlaneObject kept;
    const int dropped = ClipFacesBySolid(slab, *torus, kept);
    EXPECT_EQ(dropped, 0);
    const CPlaneArea* top = nullptr;
    for (const CPlaneArea* f : kept.m_Faces) {
        if (f->m_Normal.z > 0.99f) {
            ASSERT_EQ(top, nullptr) << "the top face gives one piece";
            top = f;
        }
    }
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->m_Children.size(), 1u);
    const CPlaneArea* hole = top->m_Children.front();
    EXPECT_EQ(hole->m_pOwner, &kept);
    for (const Vector_3D* v : hole->m_Vertices) {
        EXPECT_TRUE(kept.ListsVertex(v)) << "hole vertices belong to the kept solid";
    }
}

} // namespace
