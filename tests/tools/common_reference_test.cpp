// The common part of hand-made placements against an exact reference (CGAL's corefinement
// on the same float points): touching, coincident and tolerance-scale placements, where a
// tolerance decided face by face goes wrong. Each row is one run as quilmora-clip makes it
// (or, for the meshes built here, the same engine call and result mesh), judged like the
// tool's users judge it: the volume within 1e-6 relative or 1e-5 times the smaller solid's
// area, and a common part that is empty or closed by index; a reference with no volume
// (a contact) wants nothing at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "clip3d/intersect_solids.h"
#include "clip_run.h"
#include "mesh/result_mesh.h"
#include "model/measure.h"
#include "model/solid.h"
#include "support/cgal_reference.h"
#include "support/ring_solids.h"
#include "support/scene_guard.h"

namespace {

using cliptool::ClipRun;
using cliptool::Options;

// What a row that fails today waits for; it runs as soon as that is in (the switch below
// turns on), and until then it is skipped, not passed.
enum class Awaits {
    Nothing,
    // One decision per run on vertex sides, edge crossings and touching: contacts along
    // vertex rings, tolerance-scale offsets.
    SharedDecisions,
};
constexpr bool kSharedDecisionsIn = true;

struct Engine {
    double volume = 0.0;
    mesh::MeshCheck check;
};

struct Inputs {
    const CPlaneObject* red = nullptr;
    const CPlaneObject* blue = nullptr;
};

struct Catalogue {
    int red = 0;
    int blue = 0;
    Vector_3D bluePosition{0.0f, 0.0f, 0.0f};
    double blueRotation[3] = {0.0, 0.0, 0.0};
    double redRotation[3] = {0.0, 0.0, 0.0};
};

// A pair of solids built here: red first, then blue.
using Builder = std::function<void(CPlaneObject& red, CPlaneObject& blue)>;

struct Row {
    const char* name;
    Awaits awaits;
    Catalogue pair; // used when build is empty
    Builder build;
    // With build: red is the catalogue solid of this code, at the origin (0: built too).
    int catalogueRed = 0;
};

Catalogue Pair(int red, int blue, Vector_3D at = {0.0f, 0.0f, 0.0f}, double rx = 0.0,
               double ry = 0.0) {
    Catalogue c;
    c.red = red;
    c.blue = blue;
    c.bluePosition = at;
    c.blueRotation[0] = rx;
    c.blueRotation[1] = ry;
    return c;
}

// Both solids turned (degrees, as --red-rot and --blue-rot take them), blue moved.
Catalogue Turned(int red, int blue, const double (&redRotation)[3], const double (&blueRotation)[3],
                 Vector_3D at) {
    Catalogue c = Pair(red, blue, at);
    std::copy(std::begin(redRotation), std::end(redRotation), c.redRotation);
    std::copy(std::begin(blueRotation), std::end(blueRotation), c.blueRotation);
    return c;
}

Options ToolOptions(const Catalogue& c) {
    Options o;
    o.red.code = c.red;
    o.blue.code = c.blue;
    o.blue.position = c.bluePosition;
    std::copy(std::begin(c.blueRotation), std::end(c.blueRotation), o.blue.rotation);
    std::copy(std::begin(c.redRotation), std::end(c.redRotation), o.red.rotation);
    return o;
}

Engine EngineOf(const SolidsIntersection& run) {
    std::vector<mesh::MeshGroup> groups;
    if (run.inner != nullptr) {
        groups.push_back({"inner", &run.inner->m_Faces});
    } else {
        groups.push_back({"blue_pieces", &run.bluePieces->m_Faces});
        if (run.redPieces != nullptr) {
            groups.push_back({"red_pieces", &run.redPieces->m_Faces});
        }
    }
    Engine e;
    for (const mesh::MeshGroup& g : groups) {
        e.volume += measure::EnclosedVolume(*g.faces);
    }
    e.check = mesh::CheckMesh(mesh::BuildResultMesh(groups));
    return e;
}

void CompareWithReference(const Inputs& in, const Engine& engine) {
    const cgalref::Mesh red = cgalref::MeshOfSolid(*in.red);
    const cgalref::Mesh blue = cgalref::MeshOfSolid(*in.blue);
    const cgalref::Intersection ref = cgalref::Intersect(red, blue);
    ASSERT_TRUE(ref.valid) << ref.error;
    const double area =
        std::min(measure::SurfaceArea(in.red->m_Faces), measure::SurfaceArea(in.blue->m_Faces));
    const double tolerance = std::max(1e-6 * std::fabs(ref.volume), 1e-5 * area);
    EXPECT_NEAR(engine.volume, ref.volume, tolerance);
    const bool emptyEngine = engine.check.triangles == 0;
    if (ref.empty || ref.volume == 0.0) {
        EXPECT_TRUE(emptyEngine) << "a contact without volume left " << engine.check.triangles
                                 << " triangles";
    } else {
        EXPECT_TRUE(ref.closed) << "the reference's common part is open";
        EXPECT_TRUE(emptyEngine || engine.check.closed)
            << engine.check.boundaryEdges << " boundary edges, " << engine.check.misorientedEdges
            << " misoriented edges";
    }
}

const Row kRows[] = {
    // A plane touching the torus along a vertex ring: the box's faces at z = +-0.5.
    {"BoxOnTorusAtTheDefaults", Awaits::SharedDecisions, Pair(1, 7), {}},
    // A box resting on the torus's bottom ring from above, a cube touching it from below.
    {"BoxOnTheTorusBottomRing", Awaits::SharedDecisions, Pair(1, 7, {0.0f, 0.0f, 1.0f}), {}},
    {"CubeUnderTheTorus", Awaits::SharedDecisions, Pair(7, 9, {0.0f, 0.0f, -1.5f}), {}},
    // The box's bottom face in the torus's middle plane (its inner and outer rings).
    {"BoxFaceInTheTorusMiddlePlane", Awaits::SharedDecisions, Pair(7, 1, {0.0f, 0.0f, 0.5f}), {}},
    // The same solid twice: four-sided cells made of two triangles in one plane.
    {"TorusTwice", Awaits::Nothing, Pair(7, 7), {}},
    {"SphereTwice", Awaits::Nothing, Pair(2, 2), {}},
    {"FrustumTwice", Awaits::Nothing, Pair(3, 3), {}},
    {"BoxTwice", Awaits::Nothing, Pair(1, 1), {}},
    {"IcosahedronTwice", Awaits::Nothing, Pair(12, 12), {}},
    // Offsets at the tolerance.
    {"ConeMovedBy1em5", Awaits::Nothing, Pair(4, 4, {1e-5f, 0.0f, 0.0f}), {}},
    {"ConeMovedBy1em4", Awaits::Nothing, Pair(4, 4, {1e-4f, 0.0f, 0.0f}), {}},
    {"TetrahedronMovedBy1em5", Awaits::Nothing, Pair(8, 8, {1e-5f, 0.0f, 0.0f}), {}},
    {"CubesOverlappingBy1em5", Awaits::Nothing, Pair(9, 9, {1.9999901f, 0.0f, 0.0f}), {}},
    // The same solid, or parallel faces, moved by the tolerance: the corners of one face
    // lie on both sides of it from the other's plane (9.9e-6 and 1.001e-5), so the two
    // faces lie in one plane, and the overlap is kept by the face whose edges bound it.
    {"BoxOnCubeMovedBy1em5", Awaits::Nothing, Pair(1, 9, {0.0f, 1e-5f, 0.0f}), {}},
    {"IcosahedronMovedBy1em5", Awaits::Nothing, Pair(12, 12, {1e-5f, 0.0f, 0.0f}), {}},
    {"IcosahedronMovedBy1em5AlongY", Awaits::Nothing, Pair(12, 12, {0.0f, 1e-5f, 0.0f}), {}},
    {"TorusMovedBy1em5AlongZ", Awaits::Nothing, Pair(7, 7, {0.0f, 0.0f, 1e-5f}), {}},
    {"FrustumMovedBy1em5AlongY", Awaits::Nothing, Pair(3, 3, {0.0f, 1e-5f, 0.0f}), {}},
    {"ConeMovedBy1em5AlongY", Awaits::Nothing, Pair(4, 4, {0.0f, 1e-5f, 0.0f}), {}},
    // The frustum's top inside the cube's, the tolerance apart, either solid above.
    {"CubeUnderTheFrustumBy1em5", Awaits::Nothing, Pair(9, 3, {0.0f, 0.0f, 1e-5f}), {}},
    {"FrustumUnderTheCubeBy1em5", Awaits::Nothing, Pair(3, 9, {0.0f, 0.0f, 1e-5f}), {}},
    // Two different solids moved by the tolerance: an edge of one passes an edge of the
    // other 8.8e-6 away (icosahedron, tetrahedron), the sphere's chords end within the
    // tolerance of the cube's edges, the cone's side grazes the sphere's top: a section
    // stretch from a crossing to a corner just past the face's edge was kept by the
    // section's walk, and the face's piece closed across the face.
    {"IcosahedronOnTetrahedronMovedBy1em5", Awaits::Nothing, Pair(12, 8, {0.0f, 1e-5f, 0.0f}), {}},
    {"SphereOnCubeMovedBy1em5", Awaits::Nothing, Pair(2, 9, {1e-5f, 0.0f, 0.0f}), {}},
    {"SphereOnConeMovedBy1em6", Awaits::Nothing, Pair(2, 4, {0.0f, 0.0f, 1e-6f}), {}},
    // The cone's side through two vertex rings of the torus, moved by 1e-5 along z: each
    // cone edge passes a torus corner within the tolerance and crosses the planes of the
    // torus faces there a few times the tolerance from it, at a grazing angle; the cone's
    // faces took the corner in their planes, the torus faces cut a corner off.
    {"ConeThroughTorusRingsMovedBy1em5", Awaits::Nothing, Pair(4, 7, {0.0f, 0.0f, 1e-5f}), {}},
    // The same moved along x: a torus corner 9e-6 below a cone face's edge cuts it, the
    // cone's section edge from it crossing the edge 1.1e-5 on. The face's walk reads that
    // stretch as along the section's edge and bounding nothing, the section's walk read
    // it as inside, and the cone face's piece closed across the face.
    {"ConeThroughTorusRingsMovedBy1em5AlongX",
     Awaits::Nothing,
     Pair(4, 7, {1e-5f, 0.0f, 0.0f}),
     {}},
    // Moved along y (and the torus cut by the cone either way): a torus corner on the inner
    // ring 9.95e-6 from a cone edge lies within the tolerance beside a cone face's edge, and
    // the face's walk made its section edge leave the face twice, at the corner and 1e-5
    // on; the face kept a sliver and half its piece.
    {"ConeThroughTorusRingsMovedBy1em5AlongY",
     Awaits::Nothing,
     Pair(4, 7, {0.0f, 1e-5f, 0.0f}),
     {}},
    {"TorusAroundConeMovedBy1em5AlongX", Awaits::Nothing, Pair(7, 4, {1e-5f, 0.0f, 0.0f}), {}},
    {"TorusAroundConeMovedBy1em5AlongY", Awaits::Nothing, Pair(7, 4, {0.0f, 1e-5f, 0.0f}), {}},
    // Parallel faces a hair under the tolerance apart (9.9e-6: the octahedron's top corners
    // lie on the dodecahedron's bottom plane) while their constants, rounded apart, differ
    // by a hair over it: one face in the plane of the other for both solids, or a contact
    // leaves a face; and the same faces overlapping by 1e-5.
    {"FacesApartUnderTheTolerance",
     Awaits::SharedDecisions,
     Pair(10, 11, {0.0f, 0.0f, 2.2084020240402222f}),
     {}},
    {"FacesOverlappingBy1em5",
     Awaits::SharedDecisions,
     Pair(11, 12, {0.0f, 0.0f, 2.525527610054016f}),
     {}},
    // Solids touching face to face, then moved 1e-5 into each other: the faces across the
    // slab lie 1.0013e-5 apart after rounding, over the tolerance, so the engine keeps the
    // slab with its sides, whose width is the slab's (box, cube) or more (frustum, the
    // dodecahedron's slanted faces), and its volume; its corners all lie within the
    // tolerance of the slab's middle plane, so the result mesh drops it as a contact.
    {"BoxesOverlappingBy1em5", Awaits::Nothing, Pair(1, 1, {0.0f, 0.0f, 0.99999f}), {}},
    {"CubeOnBoxOverlappingBy1em5", Awaits::Nothing, Pair(9, 1, {0.0f, 1.99999f, 0.0f}), {}},
    {"FrustaOverlappingBy1em5", Awaits::Nothing, Pair(3, 3, {0.0f, 0.0f, 1.99999f}), {}},
    {"BoxUnderDodecahedronOverlappingBy1em5",
     Awaits::Nothing,
     Pair(1, 11, {0.0f, 0.0f, 1.8918854133987426f}),
     {}},
    // The same contact where rounding leaves the faces across the slab under the tolerance
    // apart (9.98e-6): one plane, so the slab is nothing, and its slanted sides, 1.06e-5
    // wide in their faces, go with it.
    {"OctahedraOverlappingBy1em5",
     Awaits::Nothing,
     Pair(10, 10, {0.0f, 0.0f, 1.632983221282959f}),
     {}},
    // A vertex or a vertex ring of a curved solid 1e-5 inside a face of the other: the
    // common part is a pyramid or a ring of roofs 1e-5 high over faces at grazing angles.
    // A face finds the ring on its plane and keeps nothing while the faces along the ring
    // keep slivers, and the result mesh folds what is left open; a part flatter than the
    // tolerance is a contact and goes.
    {"SpheresPoleToPoleOverlappingBy1em5", Awaits::Nothing, Pair(2, 2, {0.0f, 0.0f, 2.99999f}), {}},
    {"TorusRingInTheFrustumTopBy1em5", Awaits::Nothing, Pair(3, 7, {0.0f, 0.0f, 1.49999f}), {}},
    {"TetrahedronOnTheTorusTopRingBy1em5",
     Awaits::Nothing,
     Pair(7, 8, {0.0f, 0.0f, 1.1123624579811096f}),
     {}},
    // Tori crossed at right angles: a cell of each lies in the plane of a cell of the
    // other, which it meets at a corner only, while that plane passes through the other
    // torus beside it too.
    {"ToriCrossedAtRightAngles",
     Awaits::SharedDecisions,
     Pair(7, 7, {0.0f, 0.0f, 0.0f}, 0.0, 90.0),
     {}},
    // A turned frustum whose rings double back along edges about 1e-5 long.
    {"FrustumTurnedAQuarter", Awaits::Nothing, Pair(3, 3, {0.0f, 0.0f, 0.0f}, 90.0), {}},
    // The sphere turned a quarter about z: where an edge of one crosses an edge of
    // the other, that corner of a face's section lies 4.4e-7 inside the face's edge and the
    // section edge leaving it runs out at a slope of 0.01, so it crosses the face's edge
    // again 4.3e-5 further on; the face kept a sliver between the two crossings that the
    // face beyond the edge does not have.
    {"SphereTurnedAQuarterAboutZ",
     Awaits::Nothing,
     Turned(2, 2, {0.0, 0.0, 0.0}, {0.0, 0.0, 90.0}, {0.0f, 0.0f, 0.0f}),
     {}},
    // Seeded random placements where a face's walk crossed its own edge well away from
    // where the other solid's face has that edge cross in its section, and the seam
    // through a four-sided cell (two triangles in one plane) stayed open. The frustum's
    // side cell meets a dodecahedron face at a grazing angle (sine 0.038): the
    // dodecahedron's edge crosses the cell's plane 1.7e-5 away from where that face's
    // walk met the cell's section line. A torus corner lies 9.7e-6 from a cell's plane of
    // the other torus: the cell takes it as in the plane and runs its chord through it,
    // while the torus face's section passes the corner 1.7e-5 away, and the cell's walk
    // crossed its diagonal 1.4e-5 from where the face's section has the diagonal cross.
    {"FrustumAndDodecahedronAtAGrazingAngle",
     Awaits::Nothing,
     Turned(3, 11, {112.24784754947994, 71.23280431069264, 279.2317602467811},
            {212.73544242317035, 227.82395830110897, 254.85710383636095},
            {-0.36918771259144734f, -0.441663798439063f, -0.28477774252384425f}),
     {}},
    {"ToriWithACornerNearACellPlane",
     Awaits::Nothing,
     Turned(7, 7, {170.47203694628965, 284.6162765397197, 160.55710100704601},
            {51.953297870439584, 241.60684927812, 137.1655183736917},
            {-0.42073189504402864f, 0.7340237909271528f, 1.3850567497459454f}),
     {}},
    // A cube of twelve triangles (each square split along one diagonal) and the same cube
    // split along the other diagonals: the coplanar section is two triangles.
    {"TriangleCubeTwice",
     Awaits::Nothing,
     {},
     [](CPlaneObject& red, CPlaneObject& blue) {
         ring_solids::AddBox(red, {-1, -1, -1}, {1, 1, 1}, {}, true);
         ring_solids::AddBox(blue, {-1, -1, -1}, {1, 1, 1}, {}, true, 0x3fu);
     }},
    {"TriangleCubeMovedBy1em5",
     Awaits::Nothing,
     {},
     [](CPlaneObject& red, CPlaneObject& blue) {
         ring_solids::AddBox(red, {-1, -1, -1}, {1, 1, 1}, {}, true);
         ring_solids::AddBox(blue, {-1, -1, -1}, {1, 1, 1}, {1e-5, 1e-5, 0.0}, true);
     }},
    // Boxes resting face to face, the upper one smaller and off centre: nothing in common.
    {"StackedBoxes",
     Awaits::Nothing,
     {},
     [](CPlaneObject& red, CPlaneObject& blue) {
         ring_solids::AddBox(red, {-1, -1, -1}, {1, 1, 0}, {});
         ring_solids::AddBox(blue, {-0.5, -0.25, 0}, {1.5, 0.5, 0.75}, {});
     }},
    // Slabs wider than the torus: one with its lower face in the torus's middle plane,
    // one through it.
    {"SlabOnTheTorusMiddlePlane",
     Awaits::SharedDecisions,
     {},
     [](CPlaneObject&, CPlaneObject& blue) {
         ring_solids::AddBox(blue, {-3, -3, 0}, {3, 3, 0.3}, {});
     },
     7},
    {"SlabThroughTheTorusMiddlePlane",
     Awaits::Nothing,
     {},
     [](CPlaneObject&, CPlaneObject& blue) {
         ring_solids::AddBox(blue, {-3, -3, -0.3}, {3, 3, 0.2}, {});
     },
     7},
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class CommonReferenceTest : public SceneTest, public ::testing::WithParamInterface<Row> {};

TEST_P(CommonReferenceTest, AgreesWithTheExactCommonPart) {
    const Row& row = GetParam();
    if (row.awaits == Awaits::SharedDecisions && !kSharedDecisionsIn) {
        GTEST_SKIP() << "waits for one decision per run on vertex sides, crossings and touching";
    }
    if (!row.build) {
        const ClipRun run(ToolOptions(row.pair));
        ASSERT_TRUE(run.Error().empty()) << run.Error();
        CompareWithReference({&run.BakedRed(), &run.BakedBlue()},
                             {run.CommonVolume(), run.ResultCheck()});
        return;
    }
    CPlaneObject red;
    CPlaneObject blue;
    row.build(red, blue);
    std::unique_ptr<ClipRun> catalogue;
    const CPlaneObject* redSolid = &red;
    if (row.catalogueRed != 0) {
        // The catalogue solid as the tool bakes it, at the origin, unturned.
        catalogue = std::make_unique<ClipRun>(ToolOptions(Pair(row.catalogueRed, 1)));
        redSolid = &catalogue->BakedRed();
    }
    const SolidsIntersection run = IntersectSolids(blue, *redSolid);
    CompareWithReference({redSolid, &blue}, EngineOf(run));
}

INSTANTIATE_TEST_SUITE_P(HandMade, CommonReferenceTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// The reference itself, on cases whose answer is known in closed form: it must be right
// on coincident and touching input, where the engine is judged by it.
TEST(CgalReferenceTest, KnowsCoincidentTouchingAndNestedCubes) {
    auto cube = [](ring_solids::P3 lo, ring_solids::P3 hi, bool triangles = false) {
        CPlaneObject s;
        ring_solids::AddBox(s, lo, hi, {}, triangles);
        return cgalref::MeshOfSolid(s);
    };
    const cgalref::Mesh a = cube({0, 0, 0}, {2, 2, 2});
    EXPECT_DOUBLE_EQ(cgalref::Volume(a), 8.0);
    const cgalref::Intersection same = cgalref::Intersect(a, cube({0, 0, 0}, {2, 2, 2}, true));
    ASSERT_TRUE(same.valid) << same.error;
    EXPECT_DOUBLE_EQ(same.volume, 8.0);
    EXPECT_TRUE(same.closed);
    const cgalref::Intersection touching = cgalref::Intersect(a, cube({2, 0, 0}, {3, 1, 1}));
    ASSERT_TRUE(touching.valid) << touching.error;
    EXPECT_EQ(touching.volume, 0.0);
    const cgalref::Intersection overlap = cgalref::Intersect(a, cube({1, 1, 1}, {3, 3, 3}));
    ASSERT_TRUE(overlap.valid) << overlap.error;
    EXPECT_DOUBLE_EQ(overlap.volume, 1.0);
    EXPECT_TRUE(overlap.closed);
    const cgalref::Intersection nested =
        cgalref::Intersect(a, cube({0.5, 0.5, 0.5}, {1.5, 1.5, 1.0}));
    ASSERT_TRUE(nested.valid) << nested.error;
    EXPECT_DOUBLE_EQ(nested.volume, 0.5);
    // An open surface is refused, not measured.
    cgalref::Mesh open = a;
    open.faces.pop_back();
    EXPECT_FALSE(cgalref::Intersect(open, a).valid);
}

} // namespace
