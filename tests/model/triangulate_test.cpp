#include "model/triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/face.h"

namespace {

struct Point {
    double x, y;
};
using Ring = std::vector<Point>;

struct Case {
    std::string name;
    Ring outer;
    std::vector<Ring> holes;
    double area;
    // Hole corners that are the outer ring's own objects where they meet it (as a face
    // copied into a solid has them), rather than objects of their own at that position.
    bool shareTouchingCorners = false;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"convex", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {}, 4.0},
        {"corner on a straight edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, {}, 4.0},
        {"L-shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {}, 3.0},
        {"comb",
         {{0, 0},
          {5, 0},
          {5, 3},
          {4.5, 3},
          {4.5, 1},
          {3.5, 1},
          {3.5, 3},
          {3, 3},
          {3, 1},
          {2, 1},
          {2, 3},
          {1.5, 3},
          {1.5, 1},
          {0.5, 1},
          {0.5, 3},
          {0, 3}},
         {},
         5.0 + 4 * 0.5 * 2.0},
        {"square with a hole",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}},
         15.0},
        {"square with two holes one above the other",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {{1, 2.5}, {2, 2.5}, {2, 3.5}, {1, 3.5}}},
         14.0},
        {"L-shape with a hole in each arm",
         {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}},
         {{{2.5, 0.5}, {3.5, 0.5}, {3.5, 1.5}, {2.5, 1.5}}, {{0.5, 2.5}, {1.5, 2.5}, {1.5, 3.5}}},
         12.0 - 1.0 - 0.5},
        {"hole touching a corner of the outer ring",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{0, 0}, {2, 1}, {1, 2}}},
         16.0 - 1.5,
         true},
        {"hole touching a corner, objects of its own",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{0, 0}, {2, 1}, {1, 2}}},
         16.0 - 1.5},
        {"hole touching a corner of the outer ring on a side",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}},
         {{{0, 2}, {1, 1.5}, {1, 2.5}}},
         16.0 - 0.5,
         true},
        {"hole touching the inside of an edge",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{0, 2}, {1, 1.5}, {1, 2.5}}},
         16.0 - 0.5},
        {"hole touching the right side",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{4, 2}, {3, 2.5}, {3, 1.5}}},
         16.0 - 0.5},
        // Smaller in area than a sliver of the tolerance's width along the whole face, but
        // no sliver: a corner of the other solid that just pokes through the face.
        {"a small hole in a large face",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{2, 2}, {2.005, 2}, {2, 2.005}}},
         16.0 - 0.0000125},
        {"two holes touching each other at a corner",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {{2, 2}, {3, 2}, {3, 3}, {2, 3}}},
         14.0},
    };
    return cases;
}

// A case's rings laid into a tilted plane: the face's own ring and its holes, with the
// normal of the outer ring's counter-clockwise sense.
class CaseFace {
  public:
    // reverseOuter / reverseHoles run the rings the other way; start turns each ring to
    // begin at its corner number start.
    CaseFace(const Case& c, bool reverseOuter, bool reverseHoles, std::size_t start) {
        FillRing(m_Face, c.outer, reverseOuter, start, nullptr);
        m_Face.m_Normal = Normalized(CrossProduct(m_U, m_V));
        m_Face.m_D = DotProduct(m_Face.m_Normal, m_Origin);
        for (const Ring& ring : c.holes) {
            CPlaneArea* hole = AddHole(m_Face);
            FillRing(*hole, ring, reverseHoles, start, c.shareTouchingCorners ? &m_Face : nullptr);
        }
        m_RingSign = reverseOuter ? -1 : 1;
    }

    const CPlaneArea& Face() const { return m_Face; }
    int RingSign() const { return m_RingSign; }

  private:
    Vector_3D Place(const Point& p) const {
        return m_Origin + m_U * static_cast<float>(p.x) + m_V * static_cast<float>(p.y);
    }

    void FillRing(CPlaneArea& face, const Ring& ring, bool reverse, std::size_t start,
                  const CPlaneArea* shareWith) {
        Ring r = ring;
        if (reverse) {
            std::reverse(r.begin(), r.end());
        }
        std::rotate(r.begin(), r.begin() + static_cast<long>(start % r.size()), r.end());
        for (const Point& p : r) {
            const Vector_3D at = Place(p);
            Vector_3D* shared = shareWith != nullptr ? shareWith->FindNearVertex(&at) : nullptr;
            if (shared != nullptr) {
                face.m_Vertices.push_back(shared);
            } else {
                m_Points.push_back(std::make_unique<Vector_3D>(at));
                face.m_Vertices.push_back(m_Points.back().get());
            }
        }
    }

    // Orthonormal in float to about 1e-7: a plane turned about two axes, away from the origin.
    const Vector_3D m_U = Normalized(Vector_3D(0.8f, 0.36f, -0.48f));
    const Vector_3D m_V = Normalized(CrossProduct(Vector_3D(0.3f, -0.4f, 0.866f), m_U));
    const Vector_3D m_Origin{3.0f, -2.0f, 7.5f};
    std::vector<std::unique_ptr<Vector_3D>> m_Points;
    CPlaneArea m_Face{CPlaneArea::Scratch{}};
    int m_RingSign = 1;
};

Vector_3D CrossOf(const FaceTriangle& t) {
    return CrossProduct(*t[1] - *t[0], *t[2] - *t[0]);
}

std::set<const Vector_3D*> FaceVertices(const CPlaneArea& face) {
    std::set<const Vector_3D*> all(face.m_Vertices.begin(), face.m_Vertices.end());
    for (const CPlaneArea* hole : face.m_Children) {
        all.insert(hole->m_Vertices.begin(), hole->m_Vertices.end());
    }
    return all;
}

// Checks that the triangles tile the face: their areas sum to the face's, none winds
// against the own ring, every one is made of face vertices, and every corner position
// of every ring is a corner of some triangle (what keeps a written mesh closed where a
// neighbour splits an edge).
void ExpectTiling(const CaseFace& cf, const Case& c, const std::string& variant) {
    const CPlaneArea& face = cf.Face();
    const std::vector<FaceTriangle> triangles = TriangulateFace(face);
    const std::set<const Vector_3D*> vertices = FaceVertices(face);
    double unsignedSum = 0.0;
    double signedSum = 0.0;
    int against = 0;
    std::set<std::tuple<float, float, float>> used;
    for (const FaceTriangle& t : triangles) {
        for (const Vector_3D* p : t) {
            ASSERT_TRUE(vertices.count(p) == 1) << c.name << variant << ": not a face vertex";
            used.insert({p->x, p->y, p->z});
        }
        const Vector_3D cross = CrossOf(t);
        const double area = 0.5 * Length(cross);
        const double along = cf.RingSign() * DotProduct(cross, face.m_Normal) * 0.5;
        unsignedSum += area;
        signedSum += along;
        against += along < -1e-6;
    }
    EXPECT_NEAR(unsignedSum, c.area, 1e-5) << c.name << variant;
    EXPECT_NEAR(signedSum, c.area, 1e-5) << c.name << variant;
    EXPECT_EQ(against, 0) << c.name << variant;
    for (const Vector_3D* p : vertices) {
        EXPECT_TRUE(used.count({p->x, p->y, p->z}) == 1)
            << c.name << variant << ": a corner no triangle has";
    }
}

} // namespace

// Each case in both windings of the outer ring and of the holes, started at each corner.
TEST(TriangulateFace, TilesTheFaceInAnyWindingAndFromAnyStart) {
    for (const Case& c : Cases()) {
        for (int reverseOuter = 0; reverseOuter < 2; ++reverseOuter) {
            for (int reverseHoles = 0; reverseHoles < 2; ++reverseHoles) {
                for (std::size_t start = 0; start < c.outer.size(); ++start) {
                    const CaseFace face(c, reverseOuter != 0, reverseHoles != 0, start);
                    const std::string variant =
                        " (outer " + std::string(reverseOuter ? "cw" : "ccw") + ", holes " +
                        (reverseHoles ? "cw" : "ccw") + ", start " + std::to_string(start) + ")";
                    ExpectTiling(face, c, variant);
                }
            }
        }
    }
}

// A face whose normal is not set is read in the plane of its ring.
TEST(TriangulateFace, FaceWithoutNormalUsesItsRing) {
    const Case& l = Cases()[2];
    CaseFace face(l, false, false, 0);
    CPlaneArea& f = const_cast<CPlaneArea&>(face.Face());
    f.m_Normal = Vector_3D(0.0f, 0.0f, 0.0f);
    const std::vector<FaceTriangle> triangles = TriangulateFace(f);
    double area = 0.0;
    for (const FaceTriangle& t : triangles) {
        area += 0.5 * Length(CrossOf(t));
    }
    EXPECT_NEAR(area, 3.0, 1e-5);
}

// Rings that bound nothing give nothing; input the ear clipping cannot take gives the fan
// of the own ring, holes left out, and never a crash or a hang.
TEST(TriangulateFace, DegenerateAndBadInput) {
    struct Bad {
        std::string name;
        Ring outer;
        std::vector<Ring> holes;
        std::size_t triangles;
    };
    const std::vector<Bad> table = {
        {"two corners", {{0, 0}, {1, 0}}, {}, 0},
        {"corners on one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}, 0},
        {"one point repeated", {{1, 1}, {1, 1}, {1, 1}}, {}, 0},
        {"hole outside the face",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {{{3, 3}, {4, 3}, {4, 4}, {3, 4}}},
         2},
        {"hole larger than the face",
         {{1, 1}, {2, 1}, {2, 2}, {1, 2}},
         {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}},
         2},
    };
    for (const Bad& b : table) {
        const CaseFace face(Case{b.name, b.outer, b.holes, 0.0}, false, false, 0);
        const std::vector<FaceTriangle> triangles = TriangulateFace(face.Face());
        EXPECT_EQ(triangles.size(), b.triangles) << b.name;
        if (b.triangles > 0) {
            // The fan from the first corner.
            for (const FaceTriangle& t : triangles) {
                EXPECT_EQ(t[0], face.Face().m_Vertices.front()) << b.name;
            }
        }
    }
    // A ring that crosses itself ends with a bounded result.
    const CaseFace bowtie(Case{"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {}, 0.0}, false, false,
                          0);
    EXPECT_LE(TriangulateFace(bowtie.Face()).size(), 4u);
}
