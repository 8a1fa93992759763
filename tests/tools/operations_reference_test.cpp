// Union and difference of hand-made and seeded placements against the exact reference
// (CGAL's corefinement on the same float points): overlapping catalogue pairs, one solid
// inside the other (apart from its surface and flush with it), apart, touching along a
// face, an edge and a vertex, coincident, a torus through a box. Each run is judged as the
// common part's is: the volume within 1e-6 relative or 1e-5 times the smaller solid's
// area, and a result that is closed by index (empty where the reference has no volume).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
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

struct Engine {
    double volume = 0.0;
    mesh::MeshCheck check;
};

Engine EngineOf(const SolidsIntersection& run) {
    std::vector<mesh::MeshGroup> groups;
    if (run.inner != nullptr) {
        groups.push_back({"inner", &run.inner->m_Faces});
    } else {
        groups.push_back({"blue_pieces", &run.bluePieces->m_Faces});
        groups.push_back({"red_pieces", &run.redPieces->m_Faces});
    }
    Engine e;
    for (const mesh::MeshGroup& g : groups) {
        e.volume += measure::EnclosedVolume(*g.faces);
    }
    e.check = mesh::CheckMesh(mesh::BuildResultMesh(groups));
    return e;
}

struct Judged {
    double engine = 0.0;
    double reference = 0.0;
    bool agrees = false;
    bool closedAsItShould = false;
};

// One operation on the pair, engine against reference.
Judged Judge(const CPlaneObject& red, const CPlaneObject& blue, SolidOperation operation) {
    const cgalref::Mesh r = cgalref::MeshOfSolid(red);
    const cgalref::Mesh b = cgalref::MeshOfSolid(blue);
    cgalref::Intersection ref;
    switch (operation) {
    case SolidOperation::Intersection:
        ref = cgalref::Combine(r, b, cgalref::Operation::Intersection);
        break;
    case SolidOperation::Union:
        ref = cgalref::Combine(r, b, cgalref::Operation::Union);
        break;
    case SolidOperation::RedMinusBlue:
        ref = cgalref::Combine(r, b, cgalref::Operation::Difference);
        break;
    case SolidOperation::BlueMinusRed:
        ref = cgalref::Combine(b, r, cgalref::Operation::Difference);
        break;
    }
    if (!ref.valid && operation == SolidOperation::Union) {
        // CGAL makes no union that is not manifold (solids touching along an edge): its
        // volume is then the solids' less their exact common part.
        const cgalref::Intersection common =
            cgalref::Combine(r, b, cgalref::Operation::Intersection);
        if (common.valid) {
            ref.valid = true;
            ref.volume = cgalref::Volume(r) + cgalref::Volume(b) - common.volume;
        }
    }
    EXPECT_TRUE(ref.valid) << ref.error;
    const Engine engine = EngineOf(CombineSolids(blue, red, operation));
    const double area =
        std::min(measure::SurfaceArea(red.m_Faces), measure::SurfaceArea(blue.m_Faces));
    Judged j;
    j.engine = engine.volume;
    j.reference = ref.volume;
    j.agrees = std::fabs(engine.volume - ref.volume) <=
               std::max(1e-6 * std::fabs(ref.volume), 1e-5 * area);
    const bool emptyEngine = engine.check.triangles == 0;
    j.closedAsItShould = ref.empty || ref.volume == 0.0 ? emptyEngine : engine.check.closed;
    return j;
}

const char* NameOf(SolidOperation operation) {
    switch (operation) {
    case SolidOperation::Intersection:
        return "intersection";
    case SolidOperation::Union:
        return "union";
    case SolidOperation::RedMinusBlue:
        return "red minus blue";
    case SolidOperation::BlueMinusRed:
        return "blue minus red";
    }
    return "";
}

constexpr SolidOperation kOperations[] = {SolidOperation::Union, SolidOperation::RedMinusBlue,
                                          SolidOperation::BlueMinusRed};

struct Row {
    const char* name;
    // Catalogue codes and blue's placement (red at the origin), or a pair built here.
    int red = 0;
    int blue = 0;
    Vector_3D bluePosition{0.0f, 0.0f, 0.0f};
    double blueRotation[3] = {0.0, 0.0, 0.0};
    double redRotation[3] = {0.0, 0.0, 0.0};
    std::function<void(CPlaneObject& red, CPlaneObject& blue)> build;
};

Row Catalogue(const char* name, int red, int blue, Vector_3D at, double rx = 0.0, double ry = 0.0,
              double rz = 0.0) {
    Row row;
    row.name = name;
    row.red = red;
    row.blue = blue;
    row.bluePosition = at;
    row.blueRotation[0] = rx;
    row.blueRotation[1] = ry;
    row.blueRotation[2] = rz;
    return row;
}

// A catalogue pair with red turned as well.
Row Turned(const char* name, int red, int blue, const double (&redRotation)[3],
           const double (&blueRotation)[3], Vector_3D at) {
    Row row = Catalogue(name, red, blue, at, blueRotation[0], blueRotation[1], blueRotation[2]);
    std::copy(std::begin(redRotation), std::end(redRotation), row.redRotation);
    return row;
}

Row Boxes(const char* name, ring_solids::P3 redLo, ring_solids::P3 redHi, ring_solids::P3 blueLo,
          ring_solids::P3 blueHi) {
    Row row;
    row.name = name;
    row.build = [=](CPlaneObject& red, CPlaneObject& blue) {
        ring_solids::AddBox(red, redLo, redHi);
        ring_solids::AddBox(blue, blueLo, blueHi);
    };
    return row;
}

std::vector<Row> Rows() {
    return {
        Catalogue("OverlappingBoxes", 1, 1, {0.5f, 0.3f, 0.2f}),
        Catalogue("BoxThroughSphere", 2, 1, {0.4f, 0.0f, 0.3f}, 20.0, 10.0, 0.0),
        Catalogue("TorusThroughBox", 7, 1, {0.13f, 0.07f, 0.11f}, 90.0, 0.0, 7.0),
        Catalogue("TurnedCubeAndTorus", 9, 7, {0.3f, 0.9f, 0.2f}, 37.0, 23.0, 61.0),
        Catalogue("IcosahedronAndFrustum", 12, 3, {0.2f, -0.3f, 0.4f}, 15.0, 40.0, 5.0),
        Catalogue("ConeAndDodecahedron", 4, 11, {-0.3f, 0.2f, 0.5f}, 60.0, 0.0, 30.0),
        // A corner of blue just through a face of red: the outside piece has a hole of a
        // few thousandths.
        Catalogue("TetrahedronCornerThroughAFace", 8, 8,
                  {-0.36383599042892456f, -0.46465814113616943f, -0.84507983922958374f},
                  255.35996128280337, 300.50220411815434, 56.441145160265151),
        // A section ring of blue's face that crosses the face's side at a shallow angle and
        // runs to a corner 1.6e-5 past it: the outside piece kept the stretch to that corner
        // and came out as the whole face with the notch as a hole touching its side, which
        // its triangles did not cover (the union and red minus blue not closed).
        Turned("TorusNotchCornerJustPastAFace", 7, 7,
               {340.1652979511668, 33.38059079926081, 69.35512267751699},
               {151.5201995137496, 23.41146268695532, 242.23778492130523},
               {-2.3295033517595796f, 0.6294800612479676f, -0.10570813396245882f}),
        // Blue's faces find a vertex of red on their plane and end their seams there; red's
        // face beside it crosses its edge 3e-5 further on: the outside pieces run their
        // seams to two copies of the vertex (the union and red minus blue not closed).
        Turned("TorusSeamEndsAtNearCopiesOfAVertex", 7, 7,
               {60.65814759714809, 18.68672235171352, 87.74118590691565},
               {33.270702160288444, 325.14776541370094, 220.2457082209041},
               {0.7737505773029141f, -1.4619558469638227f, -0.6197026748757111f}),
        // A section edge of red's that runs at a shallow angle along a side of blue's face
        // and crosses it twice 4.5e-5 apart: the section's walk kept the stretch between
        // the crossings, which the face's walk keeps too, and blue's outside piece came out
        // as the whole face and a hole (the union not closed).
        Turned("TorusSectionAlongAFaceSide", 7, 7,
               {13.54879914636479, 336.80648029839244, 214.57769570152826},
               {65.53314016154975, 25.686716142847033, 146.34973851091598},
               {-0.0696627121560578f, 0.13461477694019042f, -0.4750715251697435f}),
        Catalogue("Apart", 9, 12, {5.0f, 0.0f, 0.0f}),
        Catalogue("BoxTwice", 1, 1, {0.0f, 0.0f, 0.0f}),
        Catalogue("SphereTwice", 2, 2, {0.0f, 0.0f, 0.0f}),
        Boxes("BlueInsideRed", {-1, -1, -1}, {1, 1, 1}, {-0.5, -0.4, -0.3}, {0.5, 0.4, 0.3}),
        Boxes("RedInsideBlue", {-0.5, -0.4, -0.3}, {0.5, 0.4, 0.3}, {-1, -1, -1}, {1, 1, 1}),
        Boxes("BlueInsideRedFlushWithAFace", {-1, -1, -1}, {1, 1, 1}, {-0.5, -0.4, 0},
              {0.5, 0.4, 1}),
        Boxes("BlueInsideRedInACorner", {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}),
        Boxes("TouchingAlongAFace", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}),
        Boxes("TouchingAlongPartOfAFace", {0, 0, 0}, {1, 1, 1}, {1, 0.25, 0.5}, {2, 0.75, 1.5}),
        Boxes("TouchingAlongAnEdge", {0, 0, 0}, {1, 1, 1}, {1, 1, 0}, {2, 2, 1}),
        Boxes("TouchingAtAVertex", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}),
        Boxes("StackedOffCentre", {-1, -1, -1}, {1, 1, 0}, {-0.5, -0.25, 0}, {1.5, 0.5, 0.75}),
        Boxes("FlushSidesOverlapping", {0, 0, 0}, {2, 1, 1}, {1, 0, 0}, {3, 1, 1}),
    };
}

class OperationsReferenceTest : public SceneTest {};

TEST_F(OperationsReferenceTest, HandMadePlacementsAgreeWithTheExactResult) {
    for (const Row& row : Rows()) {
        std::unique_ptr<ClipRun> catalogue;
        CPlaneObject builtRed;
        CPlaneObject builtBlue;
        const CPlaneObject* red = &builtRed;
        const CPlaneObject* blue = &builtBlue;
        if (row.build) {
            row.build(builtRed, builtBlue);
        } else {
            Options o;
            o.red.code = row.red;
            o.blue.code = row.blue;
            o.blue.position = row.bluePosition;
            std::copy(std::begin(row.blueRotation), std::end(row.blueRotation), o.blue.rotation);
            std::copy(std::begin(row.redRotation), std::end(row.redRotation), o.red.rotation);
            catalogue = std::make_unique<ClipRun>(o);
            ASSERT_TRUE(catalogue->Error().empty()) << catalogue->Error();
            red = &catalogue->BakedRed();
            blue = &catalogue->BakedBlue();
        }
        for (const SolidOperation operation : kOperations) {
            const Judged j = Judge(*red, *blue, operation);
            EXPECT_TRUE(j.agrees) << row.name << ", " << NameOf(operation) << ": volume "
                                  << j.engine << " vs " << j.reference;
            EXPECT_TRUE(j.closedAsItShould)
                << row.name << ", " << NameOf(operation) << ": not closed (or not empty)";
        }
    }
}

// Seeded placements of catalogue pairs, turned and moved at random near each other: each
// operation against the reference, and the union's and the differences' volumes against
// the solids' and the intersection's (V(red) + V(blue) - V(common), V(red) - V(common),
// V(blue) - V(common)) to 1e-6 of the solids' volumes together: the pieces outside and
// inside the other solid share their seams, and what is left is the rounding of float
// points over both surfaces.
TEST_F(OperationsReferenceTest, RandomPlacementsAgreeWithTheExactResult) {
    const int codes[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12};
    std::mt19937 rng(26u);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_real_distribution<double> offset(-1.2, 1.2);
    int runs = 0;
    for (int i = 0; i < 60; ++i) {
        Options o;
        o.red.code = codes[pick(rng)];
        o.blue.code = codes[pick(rng)];
        for (double& a : o.blue.rotation) {
            a = angle(rng);
        }
        o.blue.position = {static_cast<float>(offset(rng)), static_cast<float>(offset(rng)),
                           static_cast<float>(offset(rng))};
        const ClipRun run(o);
        ASSERT_TRUE(run.Error().empty()) << run.Error();
        const CPlaneObject& red = run.BakedRed();
        const CPlaneObject& blue = run.BakedBlue();
        const std::string name = "placement " + std::to_string(i) + " (" +
                                 std::to_string(o.red.code) + ", " + std::to_string(o.blue.code) +
                                 ")";
        for (const SolidOperation operation : kOperations) {
            const Judged j = Judge(red, blue, operation);
            EXPECT_TRUE(j.agrees) << name << ", " << NameOf(operation) << ": volume " << j.engine
                                  << " vs " << j.reference;
            EXPECT_TRUE(j.closedAsItShould) << name << ", " << NameOf(operation) << ": not closed";
            ++runs;
        }
        const double redVolume = measure::EnclosedVolume(red.m_Faces);
        const double blueVolume = measure::EnclosedVolume(blue.m_Faces);
        const double both = redVolume + blueVolume;
        const double common =
            EngineOf(CombineSolids(blue, red, SolidOperation::Intersection)).volume;
        const double united = EngineOf(CombineSolids(blue, red, SolidOperation::Union)).volume;
        EXPECT_NEAR(united, both - common, 1e-6 * both) << name;
        const double redLess =
            EngineOf(CombineSolids(blue, red, SolidOperation::RedMinusBlue)).volume;
        EXPECT_NEAR(redLess, redVolume - common, 1e-6 * both) << name;
        const double blueLess =
            EngineOf(CombineSolids(blue, red, SolidOperation::BlueMinusRed)).volume;
        EXPECT_NEAR(blueLess, blueVolume - common, 1e-6 * both) << name;
    }
    EXPECT_GT(runs, 0);
}

} // namespace
