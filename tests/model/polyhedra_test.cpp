/*
 * Checks the box constructor and BuildRegularPolyhedron down to vertices, rings, planes and random
 * draws. The box is compared exactly against tables, where rings refer to corners by their
 * position in the vertex list. The regular solids are compared within float tolerances against a
 * catalogue keyed by builder code. One test turns the shared checkers on deliberately damaged
 * boxes, because the other tests rely on them to notice such damage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/rand_draws.h"
#include "support/solid_checks.h"

namespace {

using checks::Vec3d;

// Steps through the list from the start, so i must lie between 0 and size() - 1.
const Vector_3D& VertexAt(const CPlaneObject& solid, int i) {
    return **std::next(solid.m_Vertices.begin(), i);
}

TEST(BoxConstructor, CornersRingsAndPlanes) {
    CPlaneObject box(3.0f, 2.0f, 1.0f);
    // Half the box sizes with both signs. Halves are exact in float, so the comparison needs no
    // tolerance. The order counts, since the ring table below uses these positions as indices.
    const float corners[8][3] = {
        {-1.5f, -1, -0.5f}, {-1.5f, 1, -0.5f}, {1.5f, 1, -0.5f}, {1.5f, -1, -0.5f},
        {1.5f, -1, 0.5f},   {1.5f, 1, 0.5f},   {-1.5f, 1, 0.5f}, {-1.5f, -1, 0.5f},
    };
    ASSERT_EQ(box.m_Vertices.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(VertexAt(box, i).x, corners[i][0]);
        EXPECT_EQ(VertexAt(box, i).y, corners[i][1]);
        EXPECT_EQ(VertexAt(box, i).z, corners[i][2]);
    }

    // Rings run counterclockwise seen from outside. Ring 0 goes along +y and then +x, and the
    // cross product of those two edges points to -z, the first normal below.
    const int rings[6][4] = {{0, 1, 2, 3}, {0, 3, 4, 7}, {0, 7, 6, 1},
                             {4, 5, 6, 7}, {2, 5, 4, 3}, {1, 6, 5, 2}};
    const float normals[6][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0},
                                 {0, 0, 1},  {1, 0, 0},  {0, 1, 0}};
    // Distance of each plane from the origin along its outward normal, which is half the box size
    // on that axis: 0.5 for z, 1 for y and 1.5 for x.
    const float planeD[6] = {0.5f, 1.0f, 1.5f, 0.5f, 1.5f, 1.0f};
    ASSERT_EQ(box.m_Faces.size(), 6u);
    int f = 0;
    for (const CPlaneArea* face : box.m_Faces) {
        SCOPED_TRACE(f);
        EXPECT_EQ(face->m_pOwner, &box);
        ASSERT_EQ(face->m_Vertices.size(), 4u);
        int k = 0;
        for (const Vector_3D* v : face->m_Vertices) {
            // The very objects of the vertex set, not copies.
            EXPECT_EQ(v, &VertexAt(box, rings[f][k++]));
        }
        EXPECT_EQ(face->m_Normal.x, normals[f][0]);
        EXPECT_EQ(face->m_Normal.y, normals[f][1]);
        EXPECT_EQ(face->m_Normal.z, normals[f][2]);
        EXPECT_EQ(face->m_D, planeD[f]);
        ++f;
    }
    EXPECT_TRUE(checks::IsClosedSurface(box));
    EXPECT_NEAR(checks::EnclosedVolume(box), 6.0, 1e-12);
    EXPECT_NEAR(checks::SurfaceArea(box), 22.0, 1e-12);
}

TEST(BoxConstructor, DrawsFifteenValuesPerFace) {
    // Six faces at 15 draws each make 90. A temporary face built on the way would raise the count.
    EXPECT_TRUE(DrawsExactly(90, [] { CPlaneObject box(3.0f, 2.0f, 1.0f); }));
}

TEST(BoxConstructor, FacesTakeTheSolidsMaterial) {
    CPlaneObject box(1.0f, 1.0f, 1.0f);
    for (const CPlaneArea* face : box.m_Faces) {
        // The face constructor draws random colours, but 0.5 and 0.2 are not multiples of 0.0075.
        // A match here therefore means the random value was replaced.
        EXPECT_EQ(face->m_Material.m_Diffuse[1], g_DefaultMaterial.m_Diffuse[1]);
        EXPECT_EQ(face->m_Material.m_Emission[0], g_DefaultMaterial.m_Emission[0]);
        EXPECT_EQ(face->m_Material.m_Ambient[3], g_DefaultMaterial.m_Ambient[3]);
    }
}

// The shared checkers on the box: a ring read against its normal still counts by the
// normal, while a turned normal or a missing face shows.
TEST(SolidChecks, BoxShowsReversedRingsTurnedNormalsAndHoles) {
    {
        CPlaneObject box(3.0f, 2.0f, 1.0f);
        CPlaneArea& bottom = *box.m_Faces.front();
        bottom.m_Vertices.reverse();
        // On a closed surface each edge is walked once in either direction by its two faces. The
        // reversed ring walks its edges the same way as its neighbours, while the volume still
        // follows the unchanged normal.
        EXPECT_FALSE(checks::IsClosedSurface(box));
        EXPECT_NEAR(checks::EnclosedVolume(box), 6.0, 1e-12);
        bottom.CalcPlane(); // now facing into the box: its slab counts negative
        // The pyramid from the origin to the bottom has volume 6 * 0.5 / 3 = 1. Counted negative
        // instead of positive it takes off 2, leaving 4.
        EXPECT_NEAR(checks::EnclosedVolume(box), 4.0, 1e-12);
        EXPECT_NEAR(checks::SurfaceArea(box), 22.0, 1e-12);
    }
    {
        CPlaneObject box(3.0f, 2.0f, 1.0f);
        // The fourth face is the one with normal (0, 0, 1). It is taken off the list before being
        // deleted, so that the solid no longer refers to it.
        CPlaneArea* top = *std::next(box.m_Faces.begin(), 3);
        box.m_Faces.remove(top);
        delete top;
        EXPECT_FALSE(checks::IsClosedSurface(box));
        // The missing top is 3 * 2 = 6 of the 22.
        EXPECT_NEAR(checks::SurfaceArea(box), 16.0, 1e-12);
    }
}

struct CatalogueEntry {
    // Selects the solid in BuildRegularPolyhedron: 8 to 12 stand for 4, 6, 8, 12 and 20 faces.
    int code;
    double edge;
    int sides;
    std::size_t faces;
    std::size_t vertices;
    double inradius; // as the catalogue prints it, six decimals
    double volume;
};

const double kSqrt5 = std::sqrt(5.0);

const std::vector<CatalogueEntry>& Catalogue() {
    static const std::vector<CatalogueEntry> entries = {
        {8, 3.0, 3, 4, 4, 0.612372, 27.0 / (6.0 * std::sqrt(2.0))},
        {9, 2.0, 4, 6, 8, 1.0, 8.0},
        {10, 2.0, 3, 8, 6, 0.816497, std::sqrt(2.0) / 3.0 * 8.0},
        {11, 1.25, 5, 12, 20, 1.391895, (15.0 + 7.0 * kSqrt5) / 4.0 * 1.953125},
        {12, 1.5, 3, 20, 12, 1.133642, 5.0 * (3.0 + kSqrt5) / 12.0 * 3.375},
    };
    return entries;
}

TEST(RegularPolyhedron, CatalogueSolidsAreClosedRegularAndOutward) {
    for (const CatalogueEntry& e : Catalogue()) {
        SCOPED_TRACE(e.code);
        CPlaneObject solid;
        // Builds a throwaway solid inside the counted call and the checked one afterwards. The
        // expected count is 15 per final face, 180 for the twelve-faced solid, so the build may
        // not create faces that it then discards.
        EXPECT_TRUE(DrawsExactly(15 * static_cast<long>(e.faces), [&] {
            CPlaneObject probe;
            BuildRegularPolyhedron(&probe, e.code, e.edge);
        }));
        BuildRegularPolyhedron(&solid, e.code, e.edge);
        ASSERT_EQ(solid.m_Faces.size(), e.faces);
        ASSERT_EQ(solid.m_Vertices.size(), e.vertices);

        // The seed comes first: the bottom face, at z = -r, facing down.
        const CPlaneArea& seed = *solid.m_Faces.front();
        EXPECT_EQ(seed.m_Normal.z, -1.0f);
        for (const Vector_3D* v : seed.m_Vertices) {
            EXPECT_NEAR(v->z, -e.inradius, 1e-6);
        }

        // Negative means not set yet. The first vertex supplies the radius and the later ones must
        // match it, so no formula per solid is needed.
        double circumradius = -1.0;
        for (const CPlaneArea* f : solid.m_Faces) {
            EXPECT_EQ(f->m_pOwner, &solid);
            ASSERT_EQ(f->m_Vertices.size(), static_cast<std::size_t>(e.sides));
            // The looser tolerance leaves room for the inradius being given to six decimals as
            // well as for float rounding.
            EXPECT_NEAR(f->m_D, e.inradius, 5e-6);
            EXPECT_NEAR(checks::Norm(checks::ToD(f->m_Normal)), 1.0, 1e-6);
            // The origin lies inside the solid, so a positive product means that the normal points
            // outwards.
            EXPECT_GT(checks::Dot(checks::ToD(f->m_Normal), checks::RingCentroid(*f)), 0.0);
            for (const Vector_3D* v : f->m_Vertices) {
                const double d = checks::Norm(checks::ToD(*v));
                if (circumradius < 0.0) {
                    circumradius = d;
                }
                EXPECT_NEAR(d, circumradius, 1e-5);
            }
        }
        EXPECT_TRUE(checks::IsClosedSurface(solid));
        EXPECT_NEAR(checks::EnclosedVolume(solid), e.volume, 1e-4 * e.volume);
    }
}

TEST(RegularPolyhedron, CubeHasAxisNormalsAndUnitCorners) {
    CPlaneObject cube;
    BuildRegularPolyhedron(&cube, 9, 2.0);
    const float expected[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                  {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    for (const auto& n : expected) {
        int found = 0;
        for (const CPlaneArea* f : cube.m_Faces) {
            // The whole condition adds 0 or 1, so the faces may come in any order.
            found += std::fabs(f->m_Normal.x - n[0]) < 1e-6 &&
                     std::fabs(f->m_Normal.y - n[1]) < 1e-6 &&
                     std::fabs(f->m_Normal.z - n[2]) < 1e-6;
        }
        EXPECT_EQ(found, 1) << n[0] << ", " << n[1] << ", " << n[2];
    }
    for (const Vector_3D* v : cube.m_Vertices) {
        EXPECT_NEAR(std::fabs(v->x), 1.0, 1e-6);
        EXPECT_NEAR(std::fabs(v->y), 1.0, 1e-6);
        EXPECT_NEAR(std::fabs(v->z), 1.0, 1e-6);
    }
}

TEST(RegularPolyhedron, OctahedronCornersLieAtRootTwo) {
    CPlaneObject octa;
    BuildRegularPolyhedron(&octa, 10, 2.0);
    ASSERT_EQ(octa.m_Vertices.size(), 6u);
    for (const Vector_3D* v : octa.m_Vertices) {
        // With corners on the axes at distance a, neighbours are a * sqrt(2) apart. An edge of 2
        // thus gives a = sqrt(2).
        EXPECT_NEAR(checks::Norm(checks::ToD(*v)), std::sqrt(2.0), 2e-6);
    }
}

TEST(RegularPolyhedron, UnknownCodesBuildTheTetrahedron) {
    CPlaneObject reference;
    BuildRegularPolyhedron(&reference, 8, 3.0);
    // Values below and above the known range of 8 to 12, a negative one among them.
    for (int code : {0, 1, 2, 5, 7, 13, -9}) {
        SCOPED_TRACE(code);
        CPlaneObject solid;
        BuildRegularPolyhedron(&solid, code, 3.0);
        ASSERT_EQ(solid.m_Faces.size(), 4u);
        ASSERT_EQ(solid.m_Vertices.size(), 4u);
        auto r = reference.m_Vertices.begin();
        for (const Vector_3D* v : solid.m_Vertices) {
            // Exact equality and the same vertex order, because an unknown code has to run the
            // very same construction as code 8.
            EXPECT_EQ(v->x, (*r)->x);
            EXPECT_EQ(v->y, (*r)->y);
            EXPECT_EQ(v->z, (*r)->z);
            ++r;
        }
        EXPECT_NEAR(solid.m_Faces.back()->m_D, 0.612372, 5e-6);
    }
}

// With edge 0 the seed's corners coincide and there is nothing to fold. The build still has to
// end, leaving one face that is not proper and a volume of exactly 0.
TEST(RegularPolyhedron, ZeroEdgeGivesOnlyACollapsedSeed) {
    CPlaneObject solid;
    BuildRegularPolyhedron(&solid, 12, 0.0);
    ASSERT_EQ(solid.m_Faces.size(), 1u);
    EXPECT_FALSE(checks::IsProperFace(*solid.m_Faces.front()));
    EXPECT_EQ(checks::EnclosedVolume(solid), 0.0);
}

} // namespace
