#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "mesh/result_mesh.h"
#include "mesh/welding.h"
#include "model/face.h"

namespace {

using P = std::array<double, 3>;

// Result faces made by hand: each ring with the plane it is given (the plane a result
// face keeps from its source face), without owner and without rand() draws.
class Faces {
  public:
    // The plane through `on` with normal n (normalized here), in float as faces hold it.
    void Add(const std::vector<P>& ring, P n, const P& on) {
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n) {
            c /= length;
        }
        m_Owned.push_back(std::make_unique<CPlaneArea>(CPlaneArea::Scratch{}));
        CPlaneArea* face = m_Owned.back().get();
        for (const P& p : ring) {
            face->AddNewVertexAtTail(std::make_unique<Vector_3D>(
                static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
        }
        face->m_Normal =
            Vector_3D(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
        face->m_D = static_cast<float>(n[0] * on[0] + n[1] * on[1] + n[2] * on[2]);
        m_List.push_back(face);
    }

    // The box [0, sx] x [0, sy] x [0, sz] (moved by at, then turned by turnX about the x
    // axis), rings counter-clockwise seen from outside;
    // `top` replaces the +z ring (empty: no top face).
    void Box(double sx, double sy, double sz, const std::vector<P>* top = nullptr,
             const P& at = {0, 0, 0}, double turnX = 0.0) {
        const double cosine = std::cos(turnX);
        const double sine = std::sin(turnX);
        const auto turn = [&](const P& p) {
            return P{p[0], cosine * p[1] - sine * p[2], sine * p[1] + cosine * p[2]};
        };
        const auto c = [&](int i) {
            return turn(
                P{at[0] + (i & 1) * sx, at[1] + ((i >> 1) & 1) * sy, at[2] + ((i >> 2) & 1) * sz});
        };
        const int rings[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        const P normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 6; ++f) {
            std::vector<P> ring;
            for (int k : rings[f]) {
                ring.push_back(c(k));
            }
            if (f == 1 && top != nullptr) {
                if (top->empty()) {
                    continue;
                }
                ring = *top;
            }
            Add(ring, turn(normals[f]), c(rings[f][0]));
        }
    }

    mesh::IndexedMesh Result() const { return mesh::BuildResultMesh({{"result", &m_List}}); }
    mesh::IndexedMesh Welded() const { return mesh::BuildIndexedMesh({{"result", &m_List}}); }

  private:
    std::vector<std::unique_ptr<CPlaneArea>> m_Owned;
    std::list<CPlaneArea*> m_List;
};

std::size_t RingLengthOfFaceWith(const mesh::IndexedMesh& m, const std::array<float, 3>& corner,
                                 std::size_t ringLength) {
    std::size_t found = 0;
    for (const auto& face : m.faces) {
        for (std::uint32_t i : face.ring) {
            if (m.points[i] == corner && face.ring.size() == ringLength) {
                ++found;
            }
        }
    }
    return found;
}

} // namespace

// A corner of one face on the edge of its neighbour, which lacks it: the neighbour's edge
// is split there when the corner lies on it within the tolerance, and left alone when it
// lies farther off (then the mesh stays open, as it is).
TEST(BuildResultMesh, SplitsAnEdgeAtACornerOfItsNeighbourThatLiesOnIt) {
    struct Case {
        std::string name;
        double off;  // how far the extra corner lies beside the edge, towards -y
        double at;   // where along the edge
        bool closed; // after the stage
    };
    const std::vector<Case> cases = {
        {"on the edge", 0.0, 0.5, true},
        {"near one end", 0.0, 0.001, true},
        {"within rounding of the edge", 4e-6, 0.25, true},
        {"beside the edge, beyond the tolerance", 3e-5, 0.5, false},
    };
    for (const Case& c : cases) {
        // The top of the unit cube with an extra corner on its edge along y = 0; the front
        // face (-y) does not have it.
        const std::vector<P> top = {{0, 0, 1}, {c.at, -c.off, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        Faces faces;
        faces.Box(1, 1, 1, &top);
        EXPECT_FALSE(mesh::CheckMesh(faces.Welded()).closed) << c.name;
        const mesh::IndexedMesh result = faces.Result();
        const mesh::MeshCheck check = mesh::CheckMesh(result);
        EXPECT_EQ(check.closed, c.closed) << c.name;
        EXPECT_EQ(result.points.size(), 9u) << c.name;
        if (c.closed) {
            EXPECT_EQ(check.euler, 2) << c.name;
            // The front face took the corner: its ring has five corners now.
            const std::array<float, 3> corner = {static_cast<float>(c.at),
                                                 static_cast<float>(-c.off), 1.0f};
            EXPECT_EQ(RingLengthOfFaceWith(result, corner, 5), 2u) << c.name;
        }
    }
}

namespace {

// A flat pyramid: a triangle of circumradius 1 in z = 0 and an apex at height h over its
// centre; every side face gets its own copy of the apex, moved by `apart` / sqrt(3) from
// the apex in its own direction (120 degrees apart, so the copies lie `apart` from each
// other) and put back into its face's plane, as the copies of one seam point computed in
// three frames come out.
Faces FlatPyramid(double h, double apart) {
    const double pi = std::acos(-1.0);
    std::array<P, 3> base;
    for (int i = 0; i < 3; ++i) {
        base[i] = {std::cos(2 * pi * i / 3), std::sin(2 * pi * i / 3), 0.0};
    }
    const P apex = {0, 0, h};
    Faces faces;
    faces.Add({base[0], base[2], base[1]}, {0, 0, -1}, base[0]);
    for (int i = 0; i < 3; ++i) {
        const P& a = base[i];
        const P& b = base[(i + 1) % 3];
        const P u = {a[0] - apex[0], a[1] - apex[1], a[2] - apex[2]};
        const P v = {b[0] - apex[0], b[1] - apex[1], b[2] - apex[2]};
        P n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n) {
            x /= length;
        }
        const double angle = 2 * pi * i / 3 + 1.0;
        P copy = {apart / std::sqrt(3.0) * std::cos(angle),
                  apart / std::sqrt(3.0) * std::sin(angle), h};
        const double offset = n[0] * copy[0] + n[1] * copy[1] + n[2] * (copy[2] - h);
        for (int k = 0; k < 3; ++k) {
            copy[k] -= offset * n[k];
        }
        faces.Add({a, b, copy}, n, apex);
    }
    return faces;
}

} // namespace

// Cells of the welding and of the seam pairing, for any coordinate: far out the cell
// number is held where a neighbour's (+-1) still fits, and a NaN has a cell of its own.
TEST(CellIndex, IsTheFloorOfTheQuotientAndDefinedEverywhere) {
    EXPECT_EQ(mesh::detail::CellIndex(1.0, 0.25), 4);
    EXPECT_EQ(mesh::detail::CellIndex(-0.1, 1.0), -1);
    EXPECT_EQ(mesh::detail::CellIndex(0.0, 1e-5), 0);
    EXPECT_EQ(mesh::detail::CellIndex(9e13, 1e-5), 1LL << 62);
    EXPECT_EQ(mesh::detail::CellIndex(-1e20, 1e-5), -(1LL << 62));
    EXPECT_EQ(mesh::detail::CellIndex(std::nan(""), 1e-5), 0);
    EXPECT_EQ(mesh::detail::CellIndex(1e30, 0.0), 1LL << 62);
}

// Far from the origin, where the welding's cells once overflowed their type: the stages
// run and their indices stay in range. A box (a tenth of its distance long along x, so
// that floats there keep it a solid) closes; a two-sided square, which bounds nothing, is
// welded closed but goes from the common part as a flat part.
TEST(BuildResultMesh, BuildsFarFromTheOrigin) {
    for (const double x : {9e13, -1e20, 3e38}) {
        Faces square;
        square.Add({{x, 0, 0}, {x, 1, 0}, {x, 1, 1}, {x, 0, 1}}, {-1, 0, 0}, {x, 0, 0});
        square.Add({{x, 0, 0}, {x, 0, 1}, {x, 1, 1}, {x, 1, 0}}, {1, 0, 0}, {x, 0, 0});
        Faces box;
        box.Box(std::fabs(x) / 10, 1, 1, nullptr, {x, 0, 0});
        for (const Faces* faces : {&square, &box}) {
            for (const mesh::IndexedMesh& m : {faces->Result(), faces->Welded()}) {
                for (const auto& face : m.faces) {
                    for (const std::uint32_t i : face.ring) {
                        EXPECT_LT(i, m.points.size()) << x;
                    }
                }
            }
        }
        EXPECT_TRUE(mesh::CheckMesh(square.Welded()).closed) << x;
        EXPECT_TRUE(square.Result().faces.empty()) << x;
        const mesh::MeshCheck check = mesh::CheckMesh(box.Result());
        EXPECT_TRUE(check.closed) << x;
        EXPECT_EQ(check.vertices, 8u) << x;
    }
}

// Copies of one corner on faces that meet at small angles lie farther apart than the
// tolerance and welding keeps them apart; the three planes they lie on pair them, up to
// the bound the angles give (6e-5 / det, here about 2.3e-3, held to 2e-3). Copies that
// lie off each other's planes by more than the tolerance are not taken for one point.
TEST(BuildResultMesh, PairsCopiesOfOneCornerByThePlanesTheyLieOn) {
    struct Case {
        std::string name;
        double apart;
        std::size_t points; // after the stage
        bool closed;
    };
    const std::vector<Case> cases = {
        {"copies 3e-5 apart", 3e-5, 4, true},
        {"copies 8e-5 apart", 8e-5, 4, true},
        {"copies 3e-3 apart, off the other planes", 3e-3, 6, false},
    };
    for (const Case& c : cases) {
        const Faces faces = FlatPyramid(0.05, c.apart);
        EXPECT_EQ(faces.Welded().points.size(), 6u) << c.name;
        const mesh::IndexedMesh result = faces.Result();
        EXPECT_EQ(result.points.size(), c.points) << c.name;
        const mesh::MeshCheck check = mesh::CheckMesh(result);
        EXPECT_EQ(check.closed, c.closed) << c.name;
        if (c.closed) {
            EXPECT_EQ(check.euler, 2) << c.name;
        }
    }
}

// Distinct corners nearer each other than any pairing bound but on different planes stay
// distinct: a closed box 2e-5 thick keeps its eight corners, and a tiny box without its
// top keeps its hole where the corners lie farther apart than the bound of faces at right
// angles (6e-5), but has it closed to an apex where they lie nearer.
TEST(BuildResultMesh, KeepsDistinctCornersApart) {
    struct Case {
        std::string name;
        double size, height;
        bool withTop;
        std::size_t points;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"thin closed box", 1.0, 2e-5, true, 8, true},
        {"open box of 1e-4", 1e-4, 1e-4, false, 8, false},
        {"open box of 3e-5", 3e-5, 3e-5, false, 5, true},
    };
    for (const Case& c : cases) {
        Faces faces;
        const std::vector<P> noTop;
        faces.Box(c.size, c.size, c.height, c.withTop ? nullptr : &noTop);
        const mesh::IndexedMesh result = faces.Result();
        EXPECT_EQ(result.points.size(), c.points) << c.name;
        EXPECT_EQ(mesh::CheckMesh(result).closed, c.closed) << c.name;
    }
}

// A seam whose two sides end at two copies of one point a few 1e-5 apart: the top of the
// unit cube runs its front edge from the corner (0, 0, 1), the front face from a copy of
// it beside the edge (as a face ends its seam where it crosses its edge a little past a
// vertex of the other solid that the face beside it found on its plane). The open edges
// make a loop with one far corner; with the near copies one vertex it closes. Copies
// farther apart than the bound stay apart, and so does a far corner: a hole.
TEST(BuildResultMesh, ClosesASeamWhoseEndsAreNearCopiesOfOnePoint) {
    struct Case {
        std::string name;
        P copy; // on the front face, in place of (0, 0, 1) at the end of its top edge
        bool closed;
        std::size_t points;
    };
    const std::vector<Case> cases = {
        {"copies 2.8e-5 apart", {2e-5, 0, 1 - 2e-5}, true, 8},
        {"copies 2.8e-4 apart", {2e-4, 0, 1 - 2e-4}, false, 9},
        {"a far corner", {0.3, 0, 0.7}, false, 9},
    };
    for (const Case& c : cases) {
        Faces faces;
        faces.Add({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}, {0, 0, 1});
        faces.Add({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, c.copy, {0, 0, 1}}, {0, -1, 0}, {0, 0, 0});
        faces.Add({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}, {0, 0, 0});
        faces.Add({{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {0, 1, 0}, {0, 1, 0});
        faces.Add({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {-1, 0, 0}, {0, 0, 0});
        faces.Add({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {1, 0, 0}, {1, 0, 0});
        EXPECT_FALSE(mesh::CheckMesh(faces.Welded()).closed) << c.name;
        const mesh::IndexedMesh result = faces.Result();
        const mesh::MeshCheck check = mesh::CheckMesh(result);
        EXPECT_EQ(check.closed, c.closed) << c.name;
        EXPECT_EQ(result.points.size(), c.points) << c.name;
        if (c.closed) {
            EXPECT_EQ(check.euler, 2) << c.name;
        }
    }
}

namespace {

// A ring of roofs round the z axis: the ridge a circle of radius 1 at height h over
// z = 0, each side sloping down to z = 0 over w (radius 1 - w inside, 1 + w outside), in
// twenty segments; the faces a torus's top vertex ring keeps when it lies h inside
// another solid's face that kept nothing. Open along both feet.
Faces RoofRing(double h, double w) {
    const double pi = std::acos(-1.0);
    const auto at = [&](int i, double r, double z) {
        const double a = 2 * pi * i / 20;
        return P{r * std::cos(a), r * std::sin(a), z};
    };
    const auto normal = [](const P& a, const P& b, const P& c) {
        const P u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const P v = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        return P{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    Faces faces;
    for (int i = 0; i < 20; ++i) {
        const std::vector<P> outside = {at(i, 1, h), at(i, 1 + w, 0), at(i + 1, 1 + w, 0),
                                        at(i + 1, 1, h)};
        const std::vector<P> inside = {at(i, 1 - w, 0), at(i, 1, h), at(i + 1, 1, h),
                                       at(i + 1, 1 - w, 0)};
        faces.Add(outside, normal(outside[0], outside[1], outside[2]), outside[0]);
        faces.Add(inside, normal(inside[0], inside[1], inside[2]), inside[0]);
    }
    return faces;
}

} // namespace

// A part of the common part whose vertices all lie within the tolerance of one plane is a
// contact (a vertex or a vertex ring of one solid a tolerance inside a face of the other)
// and goes, faces and points; a part thicker than that, or one beside it, stays as it is.
TEST(BuildResultMesh, DropsAPartFlatterThanTheTolerance) {
    struct Case {
        std::string name;
        std::function<Faces()> make;
        std::size_t faces, points; // after the stage
        bool closed;
    };
    const std::vector<Case> cases = {
        {"a pyramid 1e-5 high", [] { return FlatPyramid(1e-5, 0.0); }, 0, 0, false},
        {"a pyramid 1.9e-5 high (every corner within 1e-5 of z = 9.5e-6)",
         [] { return FlatPyramid(1.9e-5, 0.0); }, 0, 0, false},
        {"a pyramid 2.5e-5 high", [] { return FlatPyramid(2.5e-5, 0.0); }, 4, 4, true},
        {"a box 1.5e-5 thick",
         [] {
             Faces f;
             f.Box(2, 1, 1.5e-5);
             return f;
         },
         0, 0, false},
        {"a box 1.5e-5 thick, turned",
         [] {
             Faces f;
             f.Box(2, 1, 1.5e-5, nullptr, {0, 0, 0}, 0.7);
             return f;
         },
         0, 0, false},
        {"two opposite triangles on three corners",
         [] {
             Faces f;
             f.Add({{0, 0, 0}, {1e-4, 0, 1e-6}, {0, 1e-4, 0}}, {0, 0, 1}, {0, 0, 0});
             f.Add({{0, 0, 0}, {0, 1e-4, 0}, {1e-4, 0, 1e-6}}, {0, 0, -1}, {0, 0, 0});
             return f;
         },
         0, 0, false},
        {"a ring of roofs 1e-5 high, no face under them", [] { return RoofRing(1e-5, 6e-5); }, 0, 0,
         false},
        {"a ring of roofs 5e-5 high", [] { return RoofRing(5e-5, 6e-5); }, 40, 60, false},
        {"a unit cube beside a pyramid 1e-5 high",
         [] {
             Faces f = FlatPyramid(1e-5, 0.0);
             f.Box(1, 1, 1, nullptr, {3, 0, 0});
             return f;
         },
         6, 8, true},
    };
    for (const Case& c : cases) {
        const Faces faces = c.make();
        const mesh::IndexedMesh result = faces.Result();
        EXPECT_EQ(result.faces.size(), c.faces) << c.name;
        EXPECT_EQ(result.points.size(), c.points) << c.name;
        EXPECT_EQ(mesh::CheckMesh(result).closed, c.closed) << c.name;
    }
}
