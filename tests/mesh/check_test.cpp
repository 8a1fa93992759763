#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "mesh/result_mesh.h"
#include "mesh_builder.h"

using meshtest::MeshBuilder;
using meshtest::Point;

namespace {

// The unit cube whose top ring has an extra corner in the middle of its edge along y = 0,
// which the front face (-y) does not have: a T-junction.
mesh::IndexedMesh CubeWithTJunction() {
    MeshBuilder b;
    b.Cube(0, 0, 0, /*skip=*/1);
    b.Ring({{0, 0, 1}, {0.5f, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    return b.Mesh();
}

} // namespace

// Edge counts of hand-made meshes, worked out on paper (E counts the fan diagonals: one per
// quad, two per pentagon).
TEST(CheckMesh, CountsEdgesOfSmallMeshes) {
    struct Case {
        std::string name;
        mesh::IndexedMesh mesh;
        bool closed;
        std::size_t boundary, misoriented, nonmanifold, vertices, edges, triangles;
        long long euler;
    };
    const auto make = [](auto build) {
        MeshBuilder b;
        build(b);
        return b.Mesh();
    };
    const std::vector<Case> cases = {
        {"cube", make([](MeshBuilder& b) { b.Cube(0, 0, 0); }), true, 0, 0, 0, 8, 18, 12, 2},
        {"cube without its top", make([](MeshBuilder& b) { b.Cube(0, 0, 0, 1); }), false, 4, 0, 0,
         8, 17, 10, 1},
        {"cube with its top reversed", make([](MeshBuilder& b) { b.Cube(0, 0, 0, -1, 1); }), false,
         0, 4, 0, 8, 18, 12, 2},
        {"cube with its top twice", make([](MeshBuilder& b) {
             b.Cube(0, 0, 0);
             b.Ring({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
         }),
         false, 0, 4, 1, 8, 18, 14, 4},
        {"two cubes sharing an edge", make([](MeshBuilder& b) { b.Cube(0, 0, 0).Cube(1, 1, 0); }),
         true, 0, 0, 1, 14, 35, 24, 3},
        {"two cubes apart", make([](MeshBuilder& b) { b.Cube(0, 0, 0).Cube(3, 0, 0); }), true, 0, 0,
         0, 16, 36, 24, 4},
        {"cube with a T-junction", CubeWithTJunction(), false, 3, 0, 0, 9, 21, 13, 1},
        {"nothing", mesh::IndexedMesh{}, false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const mesh::MeshCheck check = mesh::CheckMesh(c.mesh);
        EXPECT_EQ(check.closed, c.closed) << c.name;
        EXPECT_EQ(check.boundaryEdges, c.boundary) << c.name;
        EXPECT_EQ(check.misorientedEdges, c.misoriented) << c.name;
        EXPECT_EQ(check.nonmanifoldEdges, c.nonmanifold) << c.name;
        EXPECT_EQ(check.vertices, c.vertices) << c.name;
        EXPECT_EQ(check.edges, c.edges) << c.name;
        EXPECT_EQ(check.triangles, c.triangles) << c.name;
        EXPECT_EQ(check.euler, c.euler) << c.name;
    }
}

// A ring that runs out along an edge and straight back (a spike) pairs its own two uses of
// that edge, so the edge counts alone would call the cube closed; the check counts the edge
// as misoriented, wherever the spike sits in the ring.
TEST(CheckMesh, ARingThatDoublesBackIsAFault) {
    const Point tip = {1.5f, 0.5f, 1.0f};
    const std::vector<std::vector<Point>> tops = {
        {{0, 0, 1}, {1, 0, 1}, tip, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {tip, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}},
        // Two steps out and back.
        {{0, 0, 1},
         {1, 0, 1},
         {1.25f, 0.25f, 1},
         tip,
         {1.25f, 0.25f, 1},
         {1, 0, 1},
         {1, 1, 1},
         {0, 1, 1}},
    };
    for (std::size_t i = 0; i < tops.size(); ++i) {
        MeshBuilder b;
        b.Cube(0, 0, 0, 1);
        mesh::IndexedMesh::Face top{0, {}};
        for (const Point& p : tops[i]) {
            top.ring.push_back(b.Index(p));
        }
        mesh::IndexedMesh m = b.Mesh();
        m.faces.push_back(top);
        const mesh::MeshCheck check = mesh::CheckMesh(m);
        EXPECT_FALSE(check.closed) << i;
        EXPECT_GE(check.misorientedEdges, i == 2 ? 2u : 1u) << i;
        EXPECT_EQ(check.boundaryEdges, 0u) << i;
    }
}

// Points no face uses do not count as vertices.
TEST(CheckMesh, CountsOnlyTheVerticesTrianglesUse) {
    MeshBuilder b;
    b.Cube(0, 0, 0);
    b.Index({5, 5, 5});
    const mesh::MeshCheck check = mesh::CheckMesh(b.Mesh());
    EXPECT_EQ(check.vertices, 8u);
    EXPECT_EQ(check.euler, 2);
}

namespace {

double SignedAreaAboutZ(const mesh::IndexedMesh& m, const mesh::IndexedMesh::Face& t) {
    const auto& a = m.points[t.ring[0]];
    const auto& b = m.points[t.ring[1]];
    const auto& c = m.points[t.ring[2]];
    return ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2.0;
}

// Every directed edge of the ring is a directed edge of exactly one triangle, and the
// triangles use no other edge except in opposite pairs (diagonals).
void ExpectRingEdgesKept(const mesh::IndexedMesh& rings, const mesh::IndexedMesh& triangles,
                         const std::string& name) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (const auto& t : triangles.faces) {
        ASSERT_EQ(t.ring.size(), 3u) << name;
        for (std::size_t k = 0; k < 3; ++k) {
            ++directed[{t.ring[k], t.ring[(k + 1) % 3]}];
        }
    }
    for (const auto& face : rings.faces) {
        for (std::size_t k = 0; k < face.ring.size(); ++k) {
            const auto edge = std::make_pair(face.ring[k], face.ring[(k + 1) % face.ring.size()]);
            EXPECT_EQ(directed[edge], 1) << name << ": " << edge.first << " -> " << edge.second;
            directed.erase(edge);
        }
    }
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(count == 1 && back != directed.end() && back->second == 1)
            << name << ": diagonal " << edge.first << " -> " << edge.second;
    }
}

} // namespace

// Rings of any shape become triangles that cover the ring once and wind like it, from
// whichever corner the ring starts: a fan from the wrong corner of a ring that is not
// convex would cover parts twice and parts outside, and one from a corner next to a
// straight stretch would make a triangle of zero area.
TEST(Triangulated, CoversEachRingOnceFromAnyStartingCorner) {
    struct Case {
        std::string name;
        std::vector<Point> ring; // counter-clockwise about +z
        double area;
        std::size_t triangles;
        bool convex; // then no triangle has zero area
    };
    const std::vector<Case> cases = {
        {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1.0, 1, true},
        {"square with a corner on an edge",
         {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         1.0,
         3,
         true},
        {"L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 3.0, 4, false},
        {"L with a corner on an edge",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
         3.0,
         5,
         false},
        {"comb",
         {{0, 0, 0},
          {3, 0, 0},
          {3, 2, 0},
          {2.5f, 2, 0},
          {2.5f, 1, 0},
          {2, 1, 0},
          {2, 2, 0},
          {1, 2, 0},
          {1, 1, 0},
          {0.5f, 1, 0},
          {0.5f, 2, 0},
          {0, 2, 0}},
         5.0,
         10,
         false},
    };
    for (const Case& c : cases) {
        for (std::size_t start = 0; start < c.ring.size(); ++start) {
            mesh::IndexedMesh rings;
            rings.groups = {"g"};
            mesh::IndexedMesh::Face face{0, {}};
            for (std::size_t k = 0; k < c.ring.size(); ++k) {
                rings.points.push_back(c.ring[(start + k) % c.ring.size()]);
                face.ring.push_back(static_cast<std::uint32_t>(k));
            }
            rings.faces.push_back(face);
            const mesh::IndexedMesh triangles = mesh::Triangulated(rings);
            const std::string name = c.name + " from corner " + std::to_string(start);
            EXPECT_EQ(triangles.points, rings.points) << name;
            ASSERT_EQ(triangles.faces.size(), c.triangles) << name;
            double signedArea = 0.0, absoluteArea = 0.0;
            for (const auto& t : triangles.faces) {
                const double area = SignedAreaAboutZ(triangles, t);
                EXPECT_GE(area, 0.0) << name;
                if (c.convex) {
                    EXPECT_GT(area, 0.0) << name;
                }
                signedArea += area;
                absoluteArea += std::fabs(area);
            }
            EXPECT_NEAR(signedArea, c.area, 1e-9) << name;
            EXPECT_NEAR(absoluteArea, c.area, 1e-9) << name;
            ExpectRingEdgesKept(rings, triangles, name);
        }
    }
}

// Groups stay with their faces' triangles; a ring that welding pinched (an index twice)
// gives no triangle that repeats an index.
TEST(Triangulated, KeepsGroupsAndDropsTrianglesThatRepeatAnIndex) {
    mesh::IndexedMesh rings;
    rings.groups = {"a", "b"};
    rings.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    rings.faces.push_back({1, {0, 1, 2, 3}});
    rings.faces.push_back({0, {1, 4, 5, 1, 2}});
    const mesh::IndexedMesh triangles = mesh::Triangulated(rings);
    EXPECT_EQ(triangles.groups, rings.groups);
    ASSERT_GE(triangles.faces.size(), 3u);
    EXPECT_EQ(triangles.faces[0].group, 1u);
    EXPECT_EQ(triangles.faces[1].group, 1u);
    for (const auto& t : triangles.faces) {
        EXPECT_TRUE(t.ring[0] != t.ring[1] && t.ring[1] != t.ring[2] && t.ring[2] != t.ring[0]);
    }
    for (std::size_t k = 2; k < triangles.faces.size(); ++k) {
        EXPECT_EQ(triangles.faces[k].group, 0u);
    }
}
