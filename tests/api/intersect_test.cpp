// Intersect: the common part of the shapes the tests make, against a catalogue shape and
// against themselves moved, agrees with a volume computed exactly from their convex cells
// and with CGAL's exact corefinement;
// the same pair in other units gives the same common part; every face's source is a face of
// that input in whose plane it lies; the run keeps the random sequence and does not depend
// on the thread count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/random.h"
#include "support/cgal_reference.h"
#include "support/test_meshes.h"

namespace {

using quilmora::Mesh;
using quilmora::Outcome;
using quilmora::Status;
using namespace testmeshes;

struct Shape {
    std::string name;
    Mesh mesh;
    std::vector<Mesh> cells; // convex, their union the shape
};

std::vector<Mesh> MovedCells(std::vector<Mesh> cells, const Point& by) {
    for (Mesh& cell : cells) {
        cell = Moved(std::move(cell), by);
    }
    return cells;
}

double CellsCommonVolume(const std::vector<Mesh>& a, const std::vector<Mesh>& b) {
    double volume = 0.0;
    for (const Mesh& x : a) {
        for (const Mesh& y : b) {
            volume += ConvexCommonVolume(x, y);
        }
    }
    return volume;
}

std::vector<Shape> TestShapes() {
    std::vector<Shape> shapes;
    const Mesh cube = Cube(2);
    shapes.push_back({"cube", cube, {cube}});
    const Mesh sphere = Icosphere(1.5, 5);
    shapes.push_back({"icosphere", sphere, {sphere}});
    const double a = 1.2, b = 0.45, h = 0.5;
    shapes.push_back({"box with a hole",
                      BoxWithHole(a, b, h),
                      {Box({-a, -a, -h}, {-b, a, h}), Box({b, -a, -h}, {a, a, h}),
                       Box({-b, -a, -h}, {b, -b, h}), Box({-b, b, -h}, {b, a, h})}});
    std::vector<Mesh> ringCells;
    const Mesh rings = InterlockedRings(&ringCells);
    shapes.push_back({"interlocked rings", rings, ringCells});
    shapes.push_back(
        {"twisted prism", TwistedPrism(1, 1, 8, 0.12), TwistedPrismLayers(1, 1, 8, 0.12)});
    return shapes;
}

// Every face of the common part lies in the plane of the face its source names.
void ExpectSourcesHold(const quilmora::Intersection& cut, const Mesh& first, const Mesh& second,
                       double tolerance) {
    ASSERT_EQ(cut.sources.size(), cut.common.faces.size());
    for (std::size_t f = 0; f < cut.common.faces.size(); ++f) {
        const quilmora::FaceSource& source = cut.sources[f];
        ASSERT_TRUE(source.input == 0 || source.input == 1);
        const Mesh& input = source.input == 0 ? first : second;
        ASSERT_LT(source.face, input.faces.size());
        const auto& ring = input.faces[source.face];
        Point n{0, 0, 0};
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Point c = Cross(input.points[ring[k]], input.points[ring[(k + 1) % ring.size()]]);
            n = {n[0] + c[0], n[1] + c[1], n[2] + c[2]};
        }
        const double len = std::sqrt(Dot(n, n));
        for (std::uint32_t index : cut.common.faces[f]) {
            const double offset =
                Dot(n, Sub(cut.common.points[index], input.points[ring[0]])) / len;
            ASSERT_LT(std::fabs(offset), tolerance)
                << "face " << f << " from input " << source.input << " face " << source.face;
        }
    }
}

cgalref::Mesh ReferenceMesh(const Mesh& mesh) {
    cgalref::Mesh out{mesh.points, {}};
    for (const auto& face : mesh.faces) {
        out.faces.emplace_back(face.begin(), face.end());
    }
    return out;
}

// The common part is closed, its volume that of the convex cells and that of CGAL's exact
// corefinement, and its faces' sources hold.
void ExpectAgrees(const Mesh& first, const Mesh& second, double exact, const std::string& what) {
    SCOPED_TRACE(what);
    const quilmora::Intersection cut = quilmora::Intersect(first, second, {});
    ASSERT_EQ(cut.status, Status::Ok) << cut.message;
    ASSERT_EQ(cut.outcome, Outcome::Cut);
    EXPECT_TRUE(cut.closed) << cut.boundaryEdges << " boundary, " << cut.misorientedEdges
                            << " misoriented edges";
    EXPECT_NEAR(Volume(cut.common), exact, 1e-6 * exact);
    const cgalref::Intersection reference =
        cgalref::Intersect(ReferenceMesh(first), ReferenceMesh(second));
    ASSERT_TRUE(reference.valid) << reference.error;
    EXPECT_NEAR(Volume(cut.common), reference.volume, 1e-6 * reference.volume);
    ExpectSourcesHold(cut, first, second, 1e-4);
}

// Each test shape (by its place in TestShapes) against a convex catalogue shape moved to
// cut it off centre, and against itself moved: a run of its own each.
struct AgreementCase {
    std::size_t shape;
    bool itself;
    std::string name;
};

class Agreement : public testing::TestWithParam<AgreementCase> {};

TEST_P(Agreement, WithTheExactVolume) {
    const struct {
        int code;
        Point at;
    } partners[] = {{9, {0.9, 0.35, 0.55}},
                    {2, {1.1, -0.4, 0.3}},
                    {12, {-0.7, 0.6, -0.45}},
                    {10, {0.6, 0.8, 0.15}},
                    {3, {0.3, -0.2, 0.6}}};
    const Point by[] = {{0.61, 0.37, 0.23},
                        {0.4, -0.3, 0.2},
                        {0.33, 0.21, 0.17},
                        {0.27, 0.19, 0.11},
                        {0.35, 0.25, 0.4}};
    const std::size_t i = GetParam().shape;
    const Shape shape = std::move(TestShapes()[i]);
    if (GetParam().itself) {
        const double exact = CellsCommonVolume(shape.cells, MovedCells(shape.cells, by[i]));
        ExpectAgrees(shape.mesh, Moved(shape.mesh, by[i]), exact, "against itself moved");
    } else {
        const Mesh other = Moved(CatalogueMesh(partners[i].code), partners[i].at);
        const double exact = CellsCommonVolume(shape.cells, {other});
        ExpectAgrees(shape.mesh, other, exact, "against code " + std::to_string(partners[i].code));
    }
}

INSTANTIATE_TEST_SUITE_P(TestMeshes, Agreement,
                         testing::Values(AgreementCase{0, false, "CubeAgainstCube"},
                                         AgreementCase{1, false, "IcosphereAgainstSphere"},
                                         AgreementCase{2, false, "BoxWithHoleAgainstIcosahedron"},
                                         AgreementCase{3, false, "RingsAgainstOctahedron"},
                                         AgreementCase{4, false, "TwistedPrismAgainstFrustum"},
                                         AgreementCase{0, true, "CubeAgainstItselfMoved"},
                                         AgreementCase{1, true, "IcosphereAgainstItselfMoved"},
                                         AgreementCase{2, true, "BoxWithHoleAgainstItselfMoved"},
                                         AgreementCase{3, true, "RingsAgainstItselfMoved"},
                                         AgreementCase{4, true, "TwistedPrismAgainstItselfMoved"}),
                         [](const testing::TestParamInfo<AgreementCase>& info) {
                             return info.param.name;
                         });

TEST(Intersect, GivesTheSameCommonPartInAnyUnitAndPlace) {
    const Mesh first = BoxWithHole(1.2, 0.45, 0.5);
    const Mesh second = Moved(CatalogueMesh(12), {-0.7, 0.6, -0.45});
    const quilmora::Intersection base = quilmora::Intersect(first, second, {});
    ASSERT_EQ(base.status, Status::Ok);
    const double volume = Volume(base.common);
    const struct {
        double scale;
        Point at;
        bool exact; // a power of two away: the run is the same, bit for bit
    } units[] = {{1.0 / 1024, {0, 0, 0}, true},
                 {4096, {0, 0, 0}, true},
                 {1e-3, {5, -2, 7}, false},
                 {1e3, {2e5, 1e5, -3e5}, false},
                 {1e6, {0, 0, 0}, false}};
    for (const auto& unit : units) {
        SCOPED_TRACE(unit.scale);
        const quilmora::Intersection cut =
            quilmora::Intersect(Moved(Scaled(first, unit.scale), unit.at),
                                Moved(Scaled(second, unit.scale), unit.at), {});
        ASSERT_EQ(cut.status, Status::Ok) << cut.message;
        EXPECT_TRUE(cut.closed);
        const double cubed = unit.scale * unit.scale * unit.scale;
        EXPECT_NEAR(Volume(cut.common) / cubed, volume, 1e-6 * volume);
        if (unit.exact) {
            ASSERT_EQ(cut.common.faces, base.common.faces);
            for (std::size_t p = 0; p < cut.common.points.size(); ++p) {
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ((cut.common.points[p][i] - unit.at[i]) / unit.scale,
                              base.common.points[p][i]);
                }
            }
        }
    }
}

// Whether p lies in triangle t of mesh, within tol of its sides.
bool InTriangle(const Mesh& mesh, const std::vector<std::uint32_t>& t, const Point& p, double tol) {
    const Point n =
        Cross(Sub(mesh.points[t[1]], mesh.points[t[0]]), Sub(mesh.points[t[2]], mesh.points[t[0]]));
    const double len = std::sqrt(Dot(n, n));
    for (int k = 0; k < 3; ++k) {
        const Point& a = mesh.points[t[k]];
        const Point& b = mesh.points[t[(k + 1) % 3]];
        const Point side = Sub(b, a);
        // Signed distance of p from the side's line, positive inside.
        const double inside = Dot(Cross(side, Sub(p, a)), n) / (len * std::sqrt(Dot(side, side)));
        if (inside < -tol) {
            return false;
        }
    }
    return true;
}

TEST(Intersect, QuadsOfTwoTrianglesGiveTheSameCommonPartAndTheirTrianglesAsSources) {
    const Mesh quads = BoxWithHole(1.2, 0.45, 0.5);
    // Each quad split along one diagonal, then the other: the join must find both.
    Mesh other = quads;
    for (auto& face : other.faces) {
        std::rotate(face.begin(), face.begin() + 1, face.end());
    }
    const Mesh partners[] = {Moved(CatalogueMesh(12), {-0.7, 0.6, -0.45}),
                             Moved(Icosphere(1, 3), {0.9, 0.2, 0.3}),
                             Moved(quads, {0.33, 0.21, 0.17})};
    for (const Mesh& partner : partners) {
        const quilmora::Intersection base = quilmora::Intersect(quads, partner, {});
        ASSERT_EQ(base.status, Status::Ok);
        for (const Mesh& triangles : {Triangulated(quads), Triangulated(other)}) {
            const quilmora::Intersection cut = quilmora::Intersect(triangles, partner, {});
            ASSERT_EQ(cut.status, Status::Ok);
            EXPECT_TRUE(cut.closed);
            // The quads start at other corners than the original's, so their frames and the
            // float rounding differ: the same common part within that.
            EXPECT_NEAR(Volume(cut.common), Volume(base.common), 1e-6 * Volume(base.common));
            for (std::size_t f = 0; f < cut.common.faces.size(); ++f) {
                if (cut.sources[f].input != 0) {
                    continue;
                }
                Point centroid{0, 0, 0};
                for (std::uint32_t index : cut.common.faces[f]) {
                    for (int i = 0; i < 3; ++i) {
                        centroid[i] += cut.common.points[index][i] /
                                       static_cast<double>(cut.common.faces[f].size());
                    }
                }
                EXPECT_TRUE(
                    InTriangle(triangles, triangles.faces[cut.sources[f].face], centroid, 1e-5))
                    << "face " << f << " from triangle " << cut.sources[f].face;
            }
        }
    }
}

TEST(Intersect, TellsContainmentAndApartWithTheInnerSolidsFaces) {
    const Mesh inner = Moved(TwistedPrism(0.5, 0.5, 4, 0.1), {0.1, 0.2, 0.1});
    const Mesh outer = Icosphere(1.5, 3);
    const quilmora::Intersection in = quilmora::Intersect(inner, outer, {});
    ASSERT_EQ(in.status, Status::Ok);
    EXPECT_EQ(in.outcome, Outcome::FirstInsideSecond);
    EXPECT_NEAR(Volume(in.common), Volume(inner), 1e-6 * Volume(inner));
    ExpectSourcesHold(in, inner, outer, 1e-5);
    const quilmora::Intersection out = quilmora::Intersect(outer, inner, {});
    EXPECT_EQ(out.outcome, Outcome::SecondInsideFirst);
    for (const quilmora::FaceSource& source : out.sources) {
        EXPECT_EQ(source.input, 1);
    }
    const quilmora::Intersection apart = quilmora::Intersect(inner, Moved(outer, {5, 0, 0}), {});
    EXPECT_EQ(apart.status, Status::Ok);
    EXPECT_EQ(apart.outcome, Outcome::Apart);
    EXPECT_TRUE(apart.common.faces.empty());
    EXPECT_FALSE(apart.closed);
}

TEST(Intersect, TellsTheFaultyInputAndRunsNothing) {
    const Mesh good = Cube(1);
    Mesh open = good;
    open.faces.pop_back();
    for (int input = 0; input < 2; ++input) {
        const quilmora::Intersection cut =
            input == 0 ? quilmora::Intersect(open, good, {}) : quilmora::Intersect(good, open, {});
        EXPECT_EQ(cut.status, Status::NotClosed);
        EXPECT_EQ(cut.faultyInput, input);
        EXPECT_EQ(cut.message.rfind(input == 0 ? "first mesh: " : "second mesh: ", 0), 0u)
            << cut.message;
        EXPECT_EQ(cut.outcome, Outcome::Apart);
        EXPECT_TRUE(cut.common.faces.empty());
    }
}

TEST(Intersect, KeepsTheRandomSequenceAndIsTheSameOnAnyThreads) {
    const Mesh first = InterlockedRings();
    const Mesh second = Moved(CatalogueMesh(7), {0.8, 0.3, 0.2});
    SeedRandom(77);
    const RandomState before = SaveRandom();
    const quilmora::Intersection serial = quilmora::Intersect(first, second, {1});
    EXPECT_TRUE(SaveRandom() == before);
    const quilmora::Intersection threaded = quilmora::Intersect(first, second, {0});
    EXPECT_TRUE(SaveRandom() == before);
    ASSERT_EQ(serial.status, Status::Ok);
    EXPECT_EQ(serial.common.points, threaded.common.points);
    EXPECT_EQ(serial.common.faces, threaded.common.faces);
    ASSERT_EQ(serial.sources.size(), threaded.sources.size());
    for (std::size_t f = 0; f < serial.sources.size(); ++f) {
        EXPECT_EQ(serial.sources[f].input, threaded.sources[f].input);
        EXPECT_EQ(serial.sources[f].face, threaded.sources[f].face);
    }
}

} // namespace

namespace {

// The union and the difference of each test shape with a catalogue shape cutting it, and
// of nested and apart pairs: closed, the volume of CGAL's exact result, sources holding.
TEST(Intersect, UnionAndDifferenceAgreeWithTheExactResult) {
    const std::vector<Shape> shapes = TestShapes();
    const Point at[] = {{0.9, 0.35, 0.55},
                        {1.1, -0.4, 0.3},
                        {-0.7, 0.6, -0.45},
                        {0.6, 0.8, 0.15},
                        {0.3, -0.2, 0.6}};
    const int codes[] = {9, 2, 12, 10, 3};
    const struct {
        quilmora::Operation operation;
        cgalref::Operation reference;
        const char* name;
    } operations[] = {
        {quilmora::Operation::Union, cgalref::Operation::Union, "union"},
        {quilmora::Operation::Difference, cgalref::Operation::Difference, "difference"}};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Mesh other = Moved(CatalogueMesh(codes[i]), at[i]);
        for (const auto& op : operations) {
            for (const bool swap : {false, true}) {
                const Mesh& first = swap ? other : shapes[i].mesh;
                const Mesh& second = swap ? shapes[i].mesh : other;
                SCOPED_TRACE(shapes[i].name + " " + op.name + (swap ? ", swapped" : ""));
                quilmora::Options options;
                options.operation = op.operation;
                const quilmora::Intersection result = quilmora::Intersect(first, second, options);
                ASSERT_EQ(result.status, Status::Ok) << result.message;
                EXPECT_EQ(result.outcome, Outcome::Cut);
                EXPECT_TRUE(result.closed) << result.boundaryEdges << " boundary, "
                                           << result.misorientedEdges << " misoriented edges";
                const cgalref::Intersection reference =
                    cgalref::Combine(ReferenceMesh(first), ReferenceMesh(second), op.reference);
                ASSERT_TRUE(reference.valid) << reference.error;
                EXPECT_NEAR(Volume(result.common), reference.volume, 1e-6 * reference.volume);
                ExpectSourcesHold(result, first, second, 1e-4);
            }
        }
    }
}

TEST(Intersect, UnionAndDifferenceOfNestedAndApartSolids) {
    const Mesh inner = Moved(TwistedPrism(0.5, 0.5, 4, 0.1), {0.1, 0.2, 0.1});
    const Mesh outer = Icosphere(1.5, 3);
    const Mesh away = Moved(outer, {5, 0, 0});
    const double vi = Volume(inner), vo = Volume(outer);
    const auto run = [](const Mesh& a, const Mesh& b, quilmora::Operation operation) {
        quilmora::Options options;
        options.operation = operation;
        return quilmora::Intersect(a, b, options);
    };
    const struct {
        const char* name;
        quilmora::Intersection result;
        Outcome outcome;
        double volume;
    } cases[] = {
        {"inner with outer", run(inner, outer, quilmora::Operation::Union),
         Outcome::FirstInsideSecond, vo},
        {"outer with inner", run(outer, inner, quilmora::Operation::Union),
         Outcome::SecondInsideFirst, vo},
        {"inner less outer", run(inner, outer, quilmora::Operation::Difference),
         Outcome::FirstInsideSecond, 0.0},
        {"outer less inner: a void", run(outer, inner, quilmora::Operation::Difference),
         Outcome::SecondInsideFirst, vo - vi},
        {"apart, united", run(inner, away, quilmora::Operation::Union), Outcome::Cut, vi + vo},
        {"apart, less", run(inner, away, quilmora::Operation::Difference), Outcome::Cut, vi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.result.status, Status::Ok);
        EXPECT_EQ(c.result.outcome, c.outcome);
        EXPECT_NEAR(Volume(c.result.common), c.volume, 1e-6 * vo);
        EXPECT_EQ(c.result.closed, c.volume > 0.0);
    }
}

} // namespace
