/*
 * Folds regular solids out of a single seed polygon and compares the result with known geometry.
 * All tests but the one for a face without owner start from FoldFromSeed, which lays the seed
 * below the origin and lets FoldPolyhedron add the neighbours to the owning solid. The solids are
 * centred on the origin, so a face's centre also gives its outward direction, and the plane
 * distance m_D should equal the inradius. The later tests cover folds that must add nothing: on a
 * finished solid, with an angle that cannot close, and without an owner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clip2d/polygon.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/rand_draws.h"
#include "support/solid_checks.h"

namespace {

using checks::Vec3d;

// Textbook values, independent of the builder's own table.
struct Regular {
    const char* name;
    int sides;
    double edge;
    double inradius;
    // Angle between two neighbouring faces, in radians, measured through the inside of the solid:
    // pi / 2 for the cube, about 1.23 for the tetrahedron.
    double dihedral;
    std::size_t faces;
    std::size_t vertices;
    double volume;
};

const double kSqrt5 = std::sqrt(5.0);
const double kPi = std::acos(-1.0);

// The order matters, because tests pick the cube as entry 1 and the octahedron as entry 2. Volumes
// are the unit-edge formula times the edge cubed: 1.953125 is 1.25 cubed and 3.375 is 1.5 cubed.
std::vector<Regular> Catalogue() {
    return {
        {"tetrahedron", 3, 3.0, 3.0 * std::sqrt(6.0) / 12.0, std::acos(1.0 / 3.0), 4, 4,
         27.0 / (6.0 * std::sqrt(2.0))},
        {"cube", 4, 2.0, 1.0, kPi / 2.0, 6, 8, 8.0},
        {"octahedron", 3, 2.0, 2.0 / std::sqrt(6.0), std::acos(-1.0 / 3.0), 8, 6,
         std::sqrt(2.0) / 3.0 * 8.0},
        {"dodecahedron", 5, 1.25, 0.625 * std::sqrt((25.0 + 11.0 * kSqrt5) / 10.0),
         std::acos(-1.0 / kSqrt5), 12, 20, (15.0 + 7.0 * kSqrt5) / 4.0 * 1.953125},
        {"icosahedron", 3, 1.5, 1.5 * (3.0 + kSqrt5) / (4.0 * std::sqrt(3.0)),
         std::acos(-kSqrt5 / 3.0), 20, 12, 5.0 * (3.0 + kSqrt5) / 12.0 * 3.375},
    };
}

// Lays the seed at z = -inradius and folds. Outward: mirrored y axis, normal (0, 0, -1).
// Inward: both axes mirrored, normal (0, 0, 1), pointing into the solid; the polygon is
// symmetric about its y axis, so the corners land on the same positions.
CPlaneArea* FoldFromSeed(CPlaneObject& solid, const Regular& r, bool outwardSeed, double dihedral) {
    Polygon_2D polygon;
    // The fold below gets this same polygon and apothem, so they must match the outline the seed
    // was built from. The dihedral is passed apart from r so that a test can fold with a wrong
    // angle.
    const double apothem = BuildRegularPolygon(&polygon, r.sides, r.edge);
    CPlaneArea* seed = AppendNewFace(&solid);
    seed->BuildFromPolygon(&polygon, Vector_3D(0.0f, 0.0f, static_cast<float>(-r.inradius)),
                           Vector_3D(outwardSeed ? 1.0f : -1.0f, 0.0f, 0.0f),
                           Vector_3D(0.0f, -1.0f, 0.0f));
    seed->FoldPolyhedron(&polygon, apothem, r.inradius, dihedral);
    return seed;
}

// Cosine of the angle between the face normal and the direction from the origin to the face's
// centre. It is 1 for a unit normal pointing straight out and -1 for one pointing straight in. The
// centre must not lie at the origin, or the division is by zero.
double Outwardness(const CPlaneArea& face) {
    const Vec3d c = checks::RingCentroid(face);
    return checks::Dot(checks::ToD(face.m_Normal), c) / checks::Norm(c);
}

bool HasVertexNear(const CPlaneObject& solid, const Vector_3D& p) {
    for (const Vector_3D* v : solid.m_Vertices) {
        if (Distance(*v, p) < 1e-5f) {
            return true;
        }
    }
    return false;
}

TEST(FoldPolyhedron, CubeSeedClosesIntoAxisAlignedCube) {
    CPlaneObject solid;
    const Regular cube = Catalogue()[1];
    FoldFromSeed(solid, cube, true, cube.dihedral);

    ASSERT_EQ(solid.m_Faces.size(), 6u);
    ASSERT_EQ(solid.m_Vertices.size(), 8u);
    // Counts faces by axis and by sign: index 0 holds the negative direction, index 1 the positive
    // one.
    int axisHits[3][2] = {};
    for (const CPlaneArea* f : solid.m_Faces) {
        const Vec3d n = checks::ToD(f->m_Normal);
        const double comps[3] = {n.x, n.y, n.z};
        int hits = 0;
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(std::fabs(comps[a]) - 1.0) < 1e-6) {
                ++axisHits[a][comps[a] > 0];
                ++hits;
            }
        }
        // A unit normal along one axis has zeros in the other two components, so a tilted face
        // gives 0 hits here.
        EXPECT_EQ(hits, 1);
        EXPECT_NEAR(f->m_D, 1.0, 1e-6);
    }
    for (auto& axis : axisHits) {
        EXPECT_EQ(axis[0], 1);
        EXPECT_EQ(axis[1], 1);
    }
    for (const Vector_3D* v : solid.m_Vertices) {
        EXPECT_NEAR(std::fabs(v->x), 1.0, 1e-6);
        EXPECT_NEAR(std::fabs(v->y), 1.0, 1e-6);
        EXPECT_NEAR(std::fabs(v->z), 1.0, 1e-6);
    }
    EXPECT_TRUE(checks::IsClosedSurface(solid));
    EXPECT_NEAR(checks::EnclosedVolume(solid), 8.0, 8e-4);
}

TEST(FoldPolyhedron, OctahedronFaceCentresLieOnTheInsphere) {
    CPlaneObject solid;
    const Regular octa = Catalogue()[2];
    FoldFromSeed(solid, octa, true, octa.dihedral);
    ASSERT_EQ(solid.m_Faces.size(), 8u);
    for (const CPlaneArea* f : solid.m_Faces) {
        const Vec3d c = checks::RingCentroid(*f);
        EXPECT_NEAR(checks::Norm(c), std::sqrt(2.0 / 3.0), 2e-6);
        // On a regular solid the line from the centre to a face's centre is perpendicular to that
        // face, so the scaled centroid must equal the normal. For edge 2 its length is 2 /
        // sqrt(6), the same as sqrt(2 / 3), about 0.8165.
        const Vec3d dir = c * (1.0 / checks::Norm(c));
        EXPECT_NEAR(f->m_Normal.x, dir.x, 2e-6);
        EXPECT_NEAR(f->m_Normal.y, dir.y, 2e-6);
        EXPECT_NEAR(f->m_Normal.z, dir.z, 2e-6);
    }
}

// The seed may face either way: the fold takes the other candidate centre and still
// builds the same closed solid with outward neighbours.
TEST(FoldPolyhedron, SeedFacingEitherWayBuildsTheSameClosedSolid) {
    for (const Regular& r : Catalogue()) {
        SCOPED_TRACE(r.name);
        CPlaneObject outward;
        FoldFromSeed(outward, r, true, r.dihedral);
        ASSERT_EQ(outward.m_Faces.size(), r.faces);
        ASSERT_EQ(outward.m_Vertices.size(), r.vertices);
        for (const CPlaneArea* f : outward.m_Faces) {
            ASSERT_EQ(f->m_Vertices.size(), static_cast<std::size_t>(r.sides));
            EXPECT_GT(Outwardness(*f), 0.999999);
            EXPECT_NEAR(f->m_D, r.inradius, 5e-6);
        }
        EXPECT_TRUE(checks::IsClosedSurface(outward));
        EXPECT_NEAR(checks::EnclosedVolume(outward), r.volume, 1e-4 * r.volume);

        CPlaneObject inward;
        CPlaneArea* seed = FoldFromSeed(inward, r, false, r.dihedral);
        ASSERT_EQ(inward.m_Faces.size(), r.faces);
        ASSERT_EQ(inward.m_Vertices.size(), r.vertices);
        EXPECT_EQ(inward.m_Faces.front(), seed);
        EXPECT_FLOAT_EQ(seed->m_Normal.z, 1.0f);
        for (const CPlaneArea* f : inward.m_Faces) {
            // The seed is skipped because its normal points into the solid by construction, which
            // would give about -1.
            if (f != seed) {
                EXPECT_GT(Outwardness(*f), 0.999999);
            }
        }
        // The vertex counts were found equal above, so a partner for each inward vertex is enough
        // to match the two sets.
        for (const Vector_3D* v : inward.m_Vertices) {
            EXPECT_TRUE(HasVertexNear(outward, *v)) << v->x << ", " << v->y << ", " << v->z;
        }
        // With its ring turned round, the seed closes the surface like any other face.
        seed->m_Vertices.reverse();
        // Reversing the ring leaves the stored normal as it was, so the plane has to be computed
        // again before the checks read it.
        seed->CalcPlane();
        EXPECT_TRUE(checks::IsClosedSurface(inward));
        EXPECT_NEAR(checks::EnclosedVolume(inward), r.volume, 1e-4 * r.volume);
    }
}

TEST(FoldPolyhedron, FaceWhoseEdgesAllHaveNeighboursAddsNoFace) {
    for (const Regular& r : Catalogue()) {
        SCOPED_TRACE(r.name);
        CPlaneObject solid;
        FoldFromSeed(solid, r, true, r.dihedral);
        Polygon_2D polygon;
        const double apothem = BuildRegularPolygon(&polygon, r.sides, r.edge);
        for (CPlaneArea* f : solid.m_Faces) {
            // Constructing a face draws random numbers for its material, so zero draws shows that
            // no face was created even for a moment. It also means m_Faces does not grow while
            // this loop walks it.
            EXPECT_TRUE(DrawsExactly(
                0, [&] { f->FoldPolyhedron(&polygon, apothem, r.inradius, r.dihedral); }));
        }
        EXPECT_EQ(solid.m_Faces.size(), r.faces);
        EXPECT_EQ(solid.m_Vertices.size(), r.vertices);
    }
}

// A square folded flat tiles the plane and never closes; such a fold must stop and
// leave the solid as it found it.
TEST(FoldPolyhedron, FoldThatCannotCloseLeavesTheSeedAlone) {
    const Regular cube = Catalogue()[1];
    // Three squares meet at a corner only with a right angle between them. These angles are all
    // larger: flat, about 1.87 and 2.5.
    for (double dihedral : {kPi, 0.5 * kPi + 0.3, 2.5}) {
        SCOPED_TRACE(dihedral);
        CPlaneObject solid;
        CPlaneArea* seed = FoldFromSeed(solid, cube, true, dihedral);
        ASSERT_EQ(solid.m_Faces.size(), 1u);
        EXPECT_EQ(solid.m_Faces.front(), seed);
        EXPECT_EQ(seed->m_Vertices.size(), 4u);
        // Just the seed's own corners may remain, so points added during the attempt have to be
        // gone again.
        EXPECT_EQ(solid.m_Vertices.size(), 4u);
    }
}

TEST(FoldPolyhedron, FaceWithoutOwnerFoldsNothing) {
    Polygon_2D polygon;
    const double apothem = BuildRegularPolygon(&polygon, 4, 2.0);
    // The face is constructed outside the counted call, so its own material draws do not disturb
    // the expected zero. No solid is set as its owner, so the fold has nowhere to put neighbours.
    CPlaneArea face;
    face.BuildFromPolygon(&polygon, Vector_3D(0.0f, 0.0f, -1.0f), Vector_3D(1.0f, 0.0f, 0.0f),
                          Vector_3D(0.0f, -1.0f, 0.0f));
    EXPECT_TRUE(DrawsExactly(0, [&] { face.FoldPolyhedron(&polygon, apothem, 1.0, kPi / 2.0); }));
    EXPECT_EQ(face.m_Vertices.size(), 4u);
}

} // namespace
