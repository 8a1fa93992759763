// Validate: each fault of a mesh as its status and one line; every shape the tests make
// and every catalogue shape as a solid.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/test_meshes.h"

namespace {

using quilmora::Mesh;
using quilmora::Status;
using namespace testmeshes;

// Spoils good meshes in one chosen way each and checks that Validate names that fault, then that
// it accepts sound shapes. The helpers take the mesh by value and return the changed copy, so one
// cube can serve a whole table of cases. The planarity test pins the tolerance from both sides at
// two sizes. The last test checks the convex cells that come with two of the shapes, using
// Validate first and then plane and volume sums.
Mesh WithoutFace(Mesh mesh, std::size_t f) {
    mesh.faces.erase(mesh.faces.begin() + static_cast<long>(f));
    return mesh;
}

// Reversing the corner order turns the face's normal round and makes it run along each edge in the
// same direction as the neighbour there.
Mesh Flipped(Mesh mesh, std::size_t f) {
    std::reverse(mesh.faces[f].begin(), mesh.faces[f].end());
    return mesh;
}

// With every face reversed, neighbours still run along their common edge in opposite directions.
// The orientation stays consistent, and only the solid as a whole is inside out.
Mesh AllFlipped(Mesh mesh) {
    for (auto& face : mesh.faces) {
        std::reverse(face.begin(), face.end());
    }
    return mesh;
}

// The faces keep their indices, so every face that uses point p moves with it.
Mesh PointSet(Mesh mesh, std::size_t p, const Point& to) {
    mesh.points[p] = to;
    return mesh;
}

// Two unit cubes that share one edge only: that edge is used by four faces.
Mesh CubesOnAnEdge() {
    Mesh first = Box({0, 0, 0}, {1, 1, 1});
    const Mesh second = Box({1, 1, 0}, {2, 2, 1});
    // The second's corners (1, 1, 0) and (1, 1, 1) are the first's 3 and 7.
    Mesh joined = Joined(first, second);
    // The second cube's points follow the first's eight, so its corners 0 and 4 are 8 and 12 here.
    // Sharing the indices 3 and 7 is what makes the edge common to four faces; equal coordinates
    // alone would leave two separate edges. Points 8 and 12 stay in the list without a face.
    for (auto& face : joined.faces) {
        for (auto& index : face) {
            if (index == 8) {
                index = 3;
            } else if (index == 12) {
                index = 7;
            }
        }
    }
    return joined;
}

struct Case {
    const char* name;
    Mesh mesh;
    Status status;
};

TEST(Validate, TellsEachFaultOnOneLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Mesh cube = Box({0, 0, 0}, {1, 1, 1});
    // The bad-face meshes have four faces or more, so that their fault is not the count, which the
    // case of three faces covers. Index 8 is the first one past the cube's eight points.
    const Case cases[] = {
        {"no points", Mesh{}, Status::Empty},
        {"no faces", Mesh{cube.points, {}}, Status::Empty},
        {"NaN", PointSet(cube, 6, {nan, 1, 1}), Status::BadCoordinates},
        {"infinity", PointSet(cube, 6, {1, HUGE_VAL, 1}), Status::BadCoordinates},
        {"huge", PointSet(cube, 6, {1, 1, 1e15}), Status::BadCoordinates},
        {"two corners", Mesh{cube.points, {{0, 1}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}}},
         Status::BadFace},
        {"no such point", Mesh{cube.points, {{0, 1, 8}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}}},
         Status::BadFace},
        {"corner twice", Mesh{cube.points, {{0, 1, 0, 2}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}}},
         Status::BadFace},
        {"no area",
         Mesh{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},
              {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}},
         Status::BadFace},
        {"corners nearer than the tolerance",
         Mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1e-7, 0}, {0, 1, 0}, {0, 0, 1}},
              {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}},
         Status::BadFace},
        {"three faces", Mesh{cube.points, {{0, 1, 3}, {0, 3, 2}, {0, 2, 1}}}, Status::TooFewFaces},
        {"open", WithoutFace(cube, 2), Status::NotClosed},
        {"edge of four faces", CubesOnAnEdge(), Status::NonManifoldEdge},
        {"one face flipped", Flipped(cube, 3), Status::InconsistentOrientation},
        {"one triangle flipped", Flipped(Cube(1), 5), Status::InconsistentOrientation},
        {"inside out", AllFlipped(Icosphere(1, 2)), Status::InsideOut},
        {"a corner off its face's plane", PointSet(cube, 7, {1, 1, 1.001}), Status::NotPlanar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quilmora::Validation v = quilmora::Validate(c.mesh);
        EXPECT_EQ(v.status, c.status) << v.message;
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // message begin with the status's fixed text; details may follow it.
        EXPECT_EQ(v.message.rfind(quilmora::Message(c.status), 0), 0u) << v.message;
        EXPECT_EQ(v.message.find('\n'), std::string::npos);
        // The same meshes far away and large, or small: the fault is the same.
        const quilmora::Validation far =
            quilmora::Validate(Scaled(Moved(c.mesh, {1e4, 0, 0}), 1e3));
        // The shift is applied before the scale, so a unit cube ends up 1000 across and 1e7 from
        // the origin in x.
        EXPECT_EQ(far.status, c.status) << far.message;
    }
}

TEST(Validate, PlanarWithinTheToleranceOfTheMeshsSize) {
    // The box is 1 across: its frame scales it by 2 and the tolerance is 5e-6 of its units.
    const Mesh cube = Box({0, 0, 0}, {1, 1, 1});
    // The corner is lifted by 1e-6, under the tolerance of 5e-6; the next check lifts it by 1e-4,
    // well over it.
    EXPECT_EQ(quilmora::Validate(PointSet(cube, 7, {1, 1, 1 + 1e-6})).status, Status::Ok);
    EXPECT_EQ(quilmora::Validate(PointSet(cube, 7, {1, 1, 1 + 1e-4})).status, Status::NotPlanar);
    // Scaled by 1000 and far away: the same corner moved 1000 times as far is still planar.
    const Mesh big = Scaled(Moved(cube, {50, 50, 50}), 1000);
    // Point 7 of the big box is at (1 + 50) x 1000 = 51000 on each axis. A box 1000 across is
    // allowed 5e-6 x 1000 = 5e-3, so 1e-3 passes and 2e-2 below does not.
    EXPECT_EQ(quilmora::Validate(PointSet(big, 7, {51000, 51000, 51000 + 1e-3})).status,
              Status::Ok);
    EXPECT_EQ(quilmora::Validate(PointSet(big, 7, {51000, 51000, 51000 + 2e-2})).status,
              Status::NotPlanar);
}

TEST(Validate, TakesTheTestShapesAndTheCatalogue) {
    std::vector<std::pair<std::string, Mesh>> shapes = {
        {"cube of triangles", Cube(2)},
        {"icosphere", Icosphere(1.5, 5)},
        {"box with a hole", BoxWithHole(1, 0.4, 0.5)},
        {"interlocked rings", InterlockedRings()},
        {"twisted prism", TwistedPrism(1, 1, 8, 0.12)},
        {"torus of triangles", Torus(1, 0.4, 40, 20)},
    };
    // The list of codes ends at the first negative value; 0 would still count as a code.
    for (const int* code = g_ShapeCodes; *code >= 0; ++code) {
        shapes.emplace_back(ShapeName(*code), CatalogueMesh(*code));
    }
    for (const auto& [name, mesh] : shapes) {
        const quilmora::Validation v = quilmora::Validate(mesh);
        EXPECT_EQ(v.status, Status::Ok) << name << ": " << v.message;
    }
}

// The exact references below stand on these: cells convex, closed, and together the shape.
TEST(TestMeshes, CellsAreConvexSolidsThatMakeTheShape) {
    std::vector<Mesh> ringCells;
    // Fills ringCells through the pointer, so it has to run before the table below copies them.
    const Mesh rings = InterlockedRings(&ringCells);
    const struct {
        const char* name;
        Mesh shape;
        std::vector<Mesh> cells;
    } shapes[] = {
        {"rings", rings, ringCells},
        {"twisted prism", TwistedPrism(1, 1, 8, 0.12), TwistedPrismLayers(1, 1, 8, 0.12)},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        double sum = 0.0;
        for (const Mesh& cell : s.cells) {
            // The normals and volumes below mean something only for a closed cell whose faces
            // point outwards.
            ASSERT_EQ(quilmora::Validate(cell).status, Status::Ok);
            for (const auto& face : cell.faces) {
                // The product of two successive edges points out of the cell: edges (1, 0, 0) and
                // (0, 1, 0) give (0, 0, 1). In a convex cell no corner lies in front of any face,
                // so each product below is at most zero, up to rounding. The normal is not scaled
                // to length 1.
                const Point n = Cross(Sub(cell.points[face[1]], cell.points[face[0]]),
                                      Sub(cell.points[face[2]], cell.points[face[1]]));
                for (const Point& p : cell.points) {
                    EXPECT_LE(Dot(n, Sub(p, cell.points[face[0]])), 1e-12);
                }
            }
            sum += Volume(cell);
        }
        // Convex cells could still leave a gap or overlap; either one alone would move the sum
        // away from the volume of the shape.
        EXPECT_NEAR(sum, Volume(s.shape), 1e-12 * std::fabs(sum));
    }
}

} // namespace
