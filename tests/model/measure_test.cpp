/*
 * Measures volume and surface area of solids whose values are known, then disturbs the faces to
 * see what the results depend on. Positions, ring directions, normals, degenerate faces and holes
 * are changed one after another. The outcome is that the normal decides the sign of a face's share
 * of the volume, while the area ignores it. Tests that lend their own vertices to a face must
 * detach them again before those vertices are destroyed.
 */
#include "model/measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/holed_solids.h"
#include "support/solid_checks.h"

namespace {

// Neighbouring faces share vertex objects, and a box corner sits in three rings. The set yields
// each vertex once, so a caller that moves them does not shift a corner three times.
std::set<Vector_3D*> RingVertices(const CPlaneObject& solid) {
    std::set<Vector_3D*> all;
    for (const CPlaneArea* face : solid.m_Faces) {
        all.insert(face->m_Vertices.begin(), face->m_Vertices.end());
    }
    return all;
}

} // namespace

TEST(Measure, BoxVolumeAndArea) {
    CPlaneObject box(3.0f, 2.0f, 1.0f);
    // 3 * 2 * 1 = 6, and 2 * (6 + 3 + 2) = 22.
    EXPECT_NEAR(measure::EnclosedVolume(box.m_Faces), 6.0, 1e-9);
    EXPECT_NEAR(measure::SurfaceArea(box.m_Faces), 22.0, 1e-9);
}

// Closed surfaces away from the origin keep their volume: the origin's tetrahedra cancel.
TEST(Measure, VolumeDoesNotDependOnWhereTheSolidIs) {
    // Only the vertices move and the planes are not computed again. Each m_D therefore still
    // describes the old place, and the measures have to come out right regardless.
    CPlaneObject box(3.0f, 2.0f, 1.0f);
    for (Vector_3D* v : RingVertices(box)) {
        *v = *v + Vector_3D(5.0f, -7.0f, 11.0f);
    }
    EXPECT_NEAR(measure::EnclosedVolume(box.m_Faces), 6.0, 1e-5);
    EXPECT_NEAR(measure::SurfaceArea(box.m_Faces), 22.0, 1e-5);
}

// The normal, not the ring's winding, tells which side is inside.
TEST(Measure, RingsAreReadAsOrientedByTheirNormals) {
    CPlaneObject box(3.0f, 2.0f, 1.0f);
    int reversed = 0;
    for (CPlaneArea* face : box.m_Faces) {
        EXPECT_EQ(measure::RingSign(*face), 1);
        // Turns the first, third and fifth ring and leaves the others, so the surface mixes both
        // directions.
        if (reversed++ % 2 == 0) {
            face->m_Vertices.reverse();
            EXPECT_EQ(measure::RingSign(*face), -1);
        }
    }
    EXPECT_NEAR(measure::EnclosedVolume(box.m_Faces), 6.0, 1e-9);

    // Normals turned inwards: an inside-out surface counts negative.
    for (CPlaneArea* face : box.m_Faces) {
        face->m_Normal = face->m_Normal * -1.0f;
    }
    // Half of the rings are still reversed here, yet the sign follows the flipped normals alone.
    EXPECT_NEAR(measure::EnclosedVolume(box.m_Faces), -6.0, 1e-9);
    EXPECT_NEAR(measure::SurfaceArea(box.m_Faces), 22.0, 1e-9);
}

TEST(Measure, FacesWithFewerThanThreeVerticesBoundNothing) {
    CPlaneObject box(3.0f, 2.0f, 1.0f);
    // Owns the extra vertices, because the faces hold plain pointers to them.
    std::vector<std::unique_ptr<Vector_3D>> points;
    // Adds one face each with 0, 1 and 2 vertices.
    for (int n = 0; n < 3; ++n) {
        CPlaneArea* face = AppendNewFace(&box);
        for (int k = 0; k < n; ++k) {
            points.push_back(std::make_unique<Vector_3D>(9.0f + static_cast<float>(k), 4.0f, 1.0f));
            face->m_Vertices.push_back(points.back().get());
        }
        face->m_Normal = Vector_3D(0.0f, 0.0f, 1.0f);
        EXPECT_FALSE(measure::IsProperFace(*face));
    }
    EXPECT_NEAR(measure::EnclosedVolume(box.m_Faces), 6.0, 1e-9);
    EXPECT_NEAR(measure::SurfaceArea(box.m_Faces), 22.0, 1e-9);
    for (CPlaneArea* face : box.m_Faces) {
        if (face->m_Vertices.size() < 3) {
            // The points are declared after the box and so are destroyed before it. Emptying these
            // rings keeps the faces from holding dangling pointers when the box is torn down.
            face->m_Vertices.clear();
        }
    }
}

TEST(Measure, RegularPolyhedraOfTheCatalogue) {
    const double r5 = std::sqrt(5.0);
    struct Case {
        int code;
        double edge, volume, area;
    };
    // Volumes scale with the edge cubed and areas with its square: for code 11, 1.5625 is 1.25
    // squared. Code 9 with edge 2 gives 8 and 6 * 4 = 24.
    const Case cases[] = {
        {8, 3.0, 27.0 / (6.0 * std::sqrt(2.0)), std::sqrt(3.0) * 9.0},
        {9, 2.0, 8.0, 24.0},
        {10, 2.0, std::sqrt(2.0) / 3.0 * 8.0, 2.0 * std::sqrt(3.0) * 4.0},
        {11, 1.25, (15.0 + 7.0 * r5) / 4.0 * std::pow(1.25, 3),
         3.0 * std::sqrt(25.0 + 10.0 * r5) * 1.5625},
        {12, 1.5, 5.0 * (3.0 + r5) / 12.0 * std::pow(1.5, 3), 5.0 * std::sqrt(3.0) * 2.25},
    };
    for (const Case& c : cases) {
        CPlaneObject solid;
        BuildRegularPolyhedron(&solid, c.code, c.edge);
        // The tolerance is relative, since the vertices are stored as floats and the solids differ
        // in size.
        EXPECT_NEAR(measure::EnclosedVolume(solid.m_Faces), c.volume, 1e-4 * c.volume) << c.code;
        EXPECT_NEAR(measure::SurfaceArea(solid.m_Faces), c.area, 1e-4 * c.area) << c.code;
    }
}

// A hole counts against its face whichever way its ring winds: the plate with a hole
// through it (holed_solids.h) against the same plate's faces read without their holes.
TEST(Measure, HolesCountAgainstTheirFaces) {
    for (bool holeWindsWithFace : {false, true}) {
        holed_solids::Frame frame(holeWindsWithFace, Vector_3D(2.0f, -1.0f, 0.5f));
        EXPECT_NEAR(measure::EnclosedVolume(frame.solid.m_Faces), 3.0, 1e-5) << holeWindsWithFace;
        EXPECT_NEAR(measure::SurfaceArea(frame.solid.m_Faces), 18.0, 1e-5) << holeWindsWithFace;
        EXPECT_TRUE(checks::IsClosedSurface(frame.solid)) << holeWindsWithFace;
    }
    // Without its holes the plate is open along the hole's rims.
    holed_solids::Frame open;
    for (CPlaneArea* face : {open.top, open.bottom}) {
        while (!face->m_Children.empty()) {
            // The hole is deleted before its pointer leaves the list, as front() is the test's
            // only access to it.
            delete face->m_Children.front();
            face->m_Children.pop_front();
        }
    }
    EXPECT_FALSE(checks::IsClosedSurface(open.solid));
    // Turned inside out, the volume changes sign and the area stays.
    holed_solids::Frame frame;
    for (CPlaneArea* face : frame.solid.m_Faces) {
        face->m_Normal = face->m_Normal * -1.0f;
    }
    EXPECT_NEAR(measure::EnclosedVolume(frame.solid.m_Faces), -3.0, 1e-5);
    EXPECT_NEAR(measure::SurfaceArea(frame.solid.m_Faces), 18.0, 1e-5);
}

// Holes of fewer than three vertices bound nothing.
TEST(Measure, DegenerateHolesBoundNothing) {
    CPlaneObject box(3.0f, 2.0f, 1.0f);
    Vector_3D a(0.1f, 0.1f, 0.5f), b(0.2f, 0.1f, 0.5f);
    // The hole's ring points at local variables, not at vertices of the box.
    AddHole(*box.m_Faces.front())->m_Vertices = {&a, &b};
    EXPECT_NEAR(measure::EnclosedVolume(box.m_Faces), 6.0, 1e-9);
    EXPECT_NEAR(measure::SurfaceArea(box.m_Faces), 22.0, 1e-9);
    // Called while a and b still exist. They are declared after the box, so they are destroyed
    // before it.
    box.m_Faces.front()->Clear();
}
