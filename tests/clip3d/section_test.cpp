#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clip3d/clip_faces.h"
#include "clip3d/face_index.h"
#include "clip3d/section.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/measure.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/near.h"
#include "support/rand_draws.h"
#include "support/ring_solids.h"
#include "support/solid_checks.h"

using ring_solids::Placement;

namespace {

// A free face that stands only for a plane (and, for ClipBySolid, a ring).
std::unique_ptr<CPlaneArea> PlaneFace(Vector_3D n, float d) {
    // The face gets no ring, so it can serve SectionOfSolid, which needs a plane, but as it stands
    // it has no outline to clip.
    auto face = std::make_unique<CPlaneArea>();
    // The normal is brought to unit length but d is stored as given, so d must already be the
    // distance along the unit normal. The plane x + y + z = 1, for example, needs d = 1/sqrt(3),
    // not 1.
    face->m_Normal = Normalized(n);
    face->m_D = d;
    return face;
}

double Area(const CPlaneArea& face) {
    // The measure takes a list of non-const face pointers, hence the cast; a list of one yields
    // the area of this face alone.
    return measure::SurfaceArea({const_cast<CPlaneArea*>(&face)});
}

// Every ring point near a point of expected and the other way round; no point twice.
::testing::AssertionResult SamePointSet(const CPlaneArea& face,
                                        const std::vector<Vector_3D>& expected, double tol) {
    // Equal counts plus exactly one hit for each expected point make the match one to one, as long
    // as the expected points lie more than twice tol apart. The order of the ring is not looked
    // at; FollowsOutline below does that.
    if (face.m_Vertices.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << face.m_Vertices.size() << " points, expected " << expected.size();
    }
    for (const Vector_3D& e : expected) {
        const int hits = static_cast<int>(
            std::count_if(face.m_Vertices.begin(), face.m_Vertices.end(),
                          [&](const Vector_3D* v) { return VecNear(*v, e, tol); }));
        // Zero hits mean a corner is missing, two or more that it entered the ring repeatedly.
        if (hits != 1) {
            return ::testing::AssertionFailure()
                   << hits << " ring points at (" << e.x << ", " << e.y << ", " << e.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Compares addresses, not coordinates, so a copy at the same place does not count. Only the outer
// rings are searched, not the holes.
bool IsVertexOfSomeFace(const CPlaneObject& solid, const Vector_3D* p) {
    for (const CPlaneArea* f : solid.m_Faces) {
        if (std::find(f->m_Vertices.begin(), f->m_Vertices.end(), p) != f->m_Vertices.end()) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(SectionOfSolid, CubeCutParallelToTwoFacesIsAClosedSquare) {
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0);
    auto f = PlaneFace(Vector_3D(0, 0, 1), 0.25f);
    const SolidSection s = SectionOfSolid(cube, *f);
    ASSERT_NE(s.Face(), nullptr);
    EXPECT_TRUE(SamePointSet(
        *s.Face(), {{1, 1, 0.25f}, {-1, 1, 0.25f}, {-1, -1, 0.25f}, {1, -1, 0.25f}}, 1e-6));
    EXPECT_TRUE(s.Face()->m_Children.empty());
    // The section carries the plane of the cutting face, including its sense, and not one worked
    // out again from the ring points.
    EXPECT_TRUE(VecEq(s.Face()->m_Normal, f->m_Normal));
    EXPECT_EQ(s.Face()->m_D, f->m_D);
    EXPECT_EQ(s.Face()->m_pOwner, nullptr);
    EXPECT_FALSE(s.IsSolidFace());
    // Chained: consecutive points share a side of the square.
    std::vector<const Vector_3D*> ring(s.Face()->m_Vertices.begin(), s.Face()->m_Vertices.end());
    // SamePointSet ignores order, so a ring crossing itself like a bow tie would pass it. Such a
    // ring has diagonals of length 2.83 where this loop wants sides of 2.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        EXPECT_FLOAT_EQ(Distance(*ring[i], *ring[(i + 1) % ring.size()]), 2.0f);
    }
}

TEST(SectionOfSolid, PlaneMissingTheSolidGivesNone) {
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0, Placement{10, 20, 30, 0, 0, 0});
    // No point of the cube is farther than sqrt(3) = 1.73 from the origin, and these planes lie 5,
    // 3 and 2 away from it, so they miss at whatever turn the cube has.
    for (const auto& [n, d] : std::vector<std::pair<Vector_3D, float>>{
             {{0, 0, 1}, 5.0f}, {{1, 1, 0}, -3.0f}, {{0.2f, -0.5f, 1}, 2.0f}}) {
        auto f = PlaneFace(n, d);
        EXPECT_EQ(SectionOfSolid(cube, *f).Face(), nullptr);
    }
}

TEST(SectionOfSolid, OneFaceInThePlaneIsTheSection) {
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0);
    const CPlaneArea* top = *std::next(cube.m_Faces.begin(), 5);
    const struct {
        const char* what;
        Vector_3D n;
        float d;
    } planes[] = {{"same", {0, 0, 1}, 1.0f},
                  {"reversed", {0, 0, -1}, -1.0f},
                  {"nearly", {0, 0, 1}, 1.000005f}};
    for (const auto& plane : planes) {
        auto f = PlaneFace(plane.n, plane.d);
        const SolidSection section = SectionOfSolid(cube, *f);
        EXPECT_TRUE(section.IsSolidFace()) << plane.what;
        EXPECT_EQ(section.Face(), top) << plane.what;
        EXPECT_EQ(section.CoplanarFace(), top) << plane.what;
    }
}

// The plane of the step's top also passes through the tall part: the section is the
// step's face, and beside it lies the tall part's square, bounded along the outward
// edge by the wall's chord; the plane of the tall part's top has nothing beside it, and
// a convex solid never has.
TEST(SectionOfSolid, InsideBesideTheFacesInThePlane) {
    CPlaneObject step;
    ring_solids::AddStep(step);
    ASSERT_TRUE(checks::IsClosedSurface(step));
    EXPECT_NEAR(checks::EnclosedVolume(step), 3.0, 1e-6);
    const FaceIndex index(step);
    const auto stepPlane = PlaneFace({0, 0, 1}, 1.0f);
    const SolidSection section = SectionOfSolid(step, *stepPlane);
    ASSERT_NE(section.CoplanarFace(), nullptr);
    EXPECT_NEAR(Area(*section.Face()), 1.0, 1e-6);
    const SolidSection beside = InteriorSectionBeside(index, *stepPlane);
    ASSERT_NE(beside.Face(), nullptr);
    EXPECT_TRUE(beside.Face()->m_Children.empty());
    EXPECT_TRUE(SamePointSet(*beside.Face(), {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, 1e-6));
    EXPECT_EQ(InteriorSectionBeside(index, *PlaneFace({0, 0, 1}, 2.0f)).Face(), nullptr);
    EXPECT_EQ(InteriorSectionBeside(index, *PlaneFace({0, 0, -1}, 0.0f)).Face(), nullptr);
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0);
    EXPECT_EQ(InteriorSectionBeside(FaceIndex(cube), *PlaneFace({0, 0, 1}, 1.0f)).Face(), nullptr);
}

// A face in the step's plane covering both parts: the overlap with the step's face, whose
// keeping the pass decides, and the square over the tall part, kept whatever it decides.
TEST(ClipBySolid, PiecesBesideTheFacesInThePlane) {
    CPlaneObject step;
    ring_solids::AddStep(step);
    CPlaneObject plate;
    ring_solids::AddFace(plate, {{-1, -1, 1}, {3, -1, 1}, {3, 2, 1}, {-1, 2, 1}});
    const ClippedFace clipped = ClipBySolid(*plate.m_Faces.front(), step);
    EXPECT_EQ(clipped.coplanar, 1);
    double overlap = 0.0;
    for (const auto& piece : clipped.pieces) {
        overlap += Area(*piece);
    }
    EXPECT_NEAR(overlap, 1.0, 1e-6);
    ASSERT_EQ(clipped.besidePieces.size(), 1u);
    EXPECT_NEAR(Area(*clipped.besidePieces.front()), 1.0, 1e-6);
    const Vector_3D corners[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const Vector_3D* v : clipped.besidePieces.front()->m_Vertices) {
        EXPECT_TRUE(std::any_of(std::begin(corners), std::end(corners),
                                [&](const Vector_3D& c) { return VecNear(*v, c, 1e-5); }));
    }
}

// Flat solids (only their faces in the plane z = 1 matter) whose faces in that plane
// cover a region together: the section is all of it, whatever face comes first.
struct InPlaneCase {
    const char* what;
    std::vector<std::vector<ring_solids::P3>> faces; // rings at z = 1, counter-clockwise
    std::size_t rings;                               // of the union
    double area;                                     // the rings read even-odd
    std::vector<std::size_t> corners;                // per ring, in order
};

TEST(SectionOfSolid, FacesInThePlaneMakeTheirUnion) {
    std::vector<InPlaneCase> cases = {
        // A square as two triangles (a curved solid's four-sided cell): the sibling
        // triangle alone would lose half of it.
        {"two triangles",
         {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}}, {{-1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
         1,
         4.0,
         {4}},
        // A rectangle beside two squares: the rectangle's edge meets the squares' corner
        // (0, 0) in its middle, and still lies inside the union.
        {"corner on an edge",
         {{{-1, -1, 1}, {0, -1, 1}, {0, 1, 1}, {-1, 1, 1}},
          {{0, -1, 1}, {1, -1, 1}, {1, 0, 1}, {0, 0, 1}},
          {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
         1,
         4.0,
         {7}},
        // Four rectangles round a square hole: an outer ring and a hole.
        {"frame",
         {{{-2, -2, 1}, {2, -2, 1}, {2, -1, 1}, {-2, -1, 1}},
          {{-2, 1, 1}, {2, 1, 1}, {2, 2, 1}, {-2, 2, 1}},
          {{-2, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {-2, 1, 1}},
          {{1, -1, 1}, {2, -1, 1}, {2, 1, 1}, {1, 1, 1}}},
         2,
         12.0,
         {8, 4}},
        // Two squares apart, and two touching at one corner: separate loops, not one
        // ring through the corner twice.
        {"apart",
         {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{3, 0, 1}, {4, 0, 1}, {4, 1, 1}, {3, 1, 1}}},
         2,
         2.0,
         {4, 4}},
        {"touching at a corner",
         {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}}},
         2,
         2.0,
         {4, 4}},
    };
    // A grid of 3 x 3 squares: the inner grid lines cancel, the outer ring keeps the
    // grid's points on it.
    InPlaneCase grid{"grid", {}, 1, 9.0, {12}};
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            grid.faces.push_back({{double(x), double(y), 1},
                                  {double(x + 1), double(y), 1},
                                  {double(x + 1), double(y + 1), 1},
                                  {double(x), double(y + 1), 1}});
        }
    }
    cases.push_back(grid);
    for (const InPlaneCase& c : cases) {
        for (const bool reversed : {false, true}) {
            CPlaneObject flat;
            std::vector<std::vector<ring_solids::P3>> faces = c.faces;
            if (reversed) {
                std::reverse(faces.begin(), faces.end());
            }
            for (const auto& ring : faces) {
                std::vector<Vector_3D> points;
                for (const ring_solids::P3& p : ring) {
                    points.emplace_back(float(p.x), float(p.y), float(p.z));
                }
                ring_solids::AddFace(flat, points);
            }
            const std::string what = std::string(c.what) + (reversed ? ", reversed" : "");
            auto f = PlaneFace(Vector_3D(0, 0, 1), 1.0f);
            const SolidSection s = SectionOfSolid(flat, *f);
            ASSERT_NE(s.Face(), nullptr) << what;
            EXPECT_FALSE(s.IsSolidFace()) << what;
            EXPECT_EQ(s.CoplanarFace(), flat.m_Faces.front()) << what;
            const CPlaneArea& section = *s.Face();
            ASSERT_EQ(1 + section.m_Children.size(), c.rings) << what;
            std::vector<const CPlaneArea*> rings{&section};
            rings.insert(rings.end(), section.m_Children.begin(), section.m_Children.end());
            // Signed areas of the own rings (the plane is z = 1): a hole turns against the
            // outer ring and counts against it.
            const auto ringArea = [](const CPlaneArea& ring) {
                const std::vector<const Vector_3D*> p(ring.m_Vertices.begin(),
                                                      ring.m_Vertices.end());
                double sum = 0.0;
                for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                    sum += double(p[j]->x) * p[i]->y - double(p[i]->x) * p[j]->y;
                }
                return sum / 2.0;
            };
            double area = 0.0;
            const bool firstTurn = ringArea(section) > 0.0;
            for (std::size_t i = 0; i < rings.size(); ++i) {
                EXPECT_EQ(rings[i]->m_Vertices.size(), c.corners[i]) << what << ", ring " << i;
                // Every point is a vertex the solid's faces hold: nothing new is made.
                for (const Vector_3D* v : rings[i]->m_Vertices) {
                    EXPECT_TRUE(IsVertexOfSomeFace(flat, v)) << what;
                }
                EXPECT_TRUE(rings[i]->m_OwnedVertices.empty()) << what;
                const double a = ringArea(*rings[i]);
                area += firstTurn ? a : -a;
            }
            EXPECT_NEAR(area, c.area, 1e-6) << what;
        }
    }
}

TEST(SectionOfSolid, FacesInThePlaneTurnedTheOtherWayAreLeftOut) {
    // Two squares side by side in z = 1, the second facing down (another part of the
    // solid resting there): the section is the first alone.
    CPlaneObject flat;
    ring_solids::AddFace(flat, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    ring_solids::AddFace(flat, {{1, 0, 1}, {1, 1, 1}, {2, 1, 1}, {2, 0, 1}});
    auto f = PlaneFace(Vector_3D(0, 0, 1), 1.0f);
    const SolidSection s = SectionOfSolid(flat, *f);
    EXPECT_TRUE(s.IsSolidFace());
    EXPECT_EQ(s.Face(), flat.m_Faces.front());
}

TEST(SectionOfSolid, VerticesInThePlaneEnterOnce) {
    // The plane x + y + z = 1 holds three corners of the cube and crosses no edge inside.
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0);
    // The corner (1, 1, -1) has coordinate sum 1, and dividing by the normal's length sqrt(3)
    // gives the plane constant.
    const float k = 1.0f / std::sqrt(3.0f);
    auto f = PlaneFace(Vector_3D(1, 1, 1), k);
    const SolidSection s = SectionOfSolid(cube, *f);
    ASSERT_NE(s.Face(), nullptr);
    // Each of these corners belongs to three sides of the cube and could be reported by every one
    // of them, so a missing merge would show here as a wrong point count.
    EXPECT_TRUE(SamePointSet(*s.Face(), {{1, 1, -1}, {1, -1, 1}, {-1, 1, 1}}, 1e-6));
    for (const Vector_3D* v : s.Face()->m_Vertices) {
        EXPECT_TRUE(IsVertexOfSomeFace(cube, v)); // the solid's own objects, not copies
    }
    // With the corners borrowed from the cube there is nothing left for the section to own. Points
    // cut in the middle of an edge would be new objects.
    EXPECT_TRUE(s.Face()->m_OwnedVertices.empty());
}

TEST(SectionOfSolid, ChainsBeyondTheFirstThatDoNotCloseAreCounted) {
    // A cube, then an open box (its +x side missing) beside it: the plane meets the box
    // in a path that does not close.
    CPlaneObject solid;
    ring_solids::AddCube(solid, 1.0);
    ring_solids::AddBox(solid, {3, -1, -1}, {5, 1, 1});
    delete *std::next(solid.m_Faces.begin(), 7);
    solid.m_Faces.erase(std::next(solid.m_Faces.begin(), 7));
    auto f = PlaneFace(Vector_3D(0, 0, 1), 0.25f);
    const SolidSection s = SectionOfSolid(solid, *f);
    ASSERT_NE(s.Face(), nullptr);
    EXPECT_TRUE(SamePointSet(
        *s.Face(), {{1, 1, 0.25f}, {-1, 1, 0.25f}, {-1, -1, 0.25f}, {1, -1, 0.25f}}, 1e-6));
    EXPECT_TRUE(s.Face()->m_Children.empty());
    EXPECT_EQ(s.DroppedChains(), 1);
    // With the box closed its square is a second loop, side by side, turning alike.
    CPlaneObject closed;
    ring_solids::AddCube(closed, 1.0);
    ring_solids::AddBox(closed, {3, -1, -1}, {5, 1, 1});
    const SolidSection both = SectionOfSolid(closed, *f);
    ASSERT_NE(both.Face(), nullptr);
    EXPECT_EQ(both.DroppedChains(), 0);
    ASSERT_EQ(both.Face()->m_Children.size(), 1u);
    const CPlaneArea& second = *both.Face()->m_Children.front();
    EXPECT_TRUE(
        SamePointSet(second, {{3, 1, 0.25f}, {5, 1, 0.25f}, {5, -1, 0.25f}, {3, -1, 0.25f}}, 1e-6));
    const auto turn = [&](const CPlaneArea& ring) {
        const std::vector<const Vector_3D*> p(ring.m_Vertices.begin(), ring.m_Vertices.end());
        return DotProduct(CrossProduct(*p[1] - *p[0], *p[2] - *p[1]), f->m_Normal) > 0;
    };
    EXPECT_EQ(turn(*both.Face()), turn(second));
    // Faces of the solid make a section without chains: here the two tops, side by side.
    auto top = PlaneFace(Vector_3D(0, 0, 1), 1.0f);
    const SolidSection tops = SectionOfSolid(closed, *top);
    ASSERT_NE(tops.CoplanarFace(), nullptr);
    EXPECT_EQ(tops.DroppedChains(), 0);
    EXPECT_EQ(tops.Face()->m_Children.size(), 1u);
}

TEST(SectionOfSolid, SphereSectionIsOneClosedChain) {
    CPlaneObject sphere;
    BuildSphere(&sphere, 1.5);
    auto f = PlaneFace(Vector_3D(0.3f, -0.2f, 1), 0.4f);
    const SolidSection s = SectionOfSolid(sphere, *f);
    ASSERT_NE(s.Face(), nullptr);
    EXPECT_TRUE(s.Face()->m_Children.empty());
    const std::vector<const Vector_3D*> ring(s.Face()->m_Vertices.begin(),
                                             s.Face()->m_Vertices.end());
    ASSERT_GT(ring.size(), 60u);
    // A plane 0.4 from the centre of a sphere of radius 1.5 cuts a circle of radius sqrt(2.25 -
    // 0.16) = 1.446, centred at the foot of the normal from the origin.
    const double r = std::sqrt(1.5 * 1.5 - 0.4 * 0.4);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vector_3D& p = *ring[i];
        EXPECT_NEAR(DotProduct(f->m_Normal, p), f->m_D, 1e-5);
        const Vector_3D c = f->m_Normal * f->m_D;
        // The bounds are uneven on purpose: flat facets fall short of the sphere, so points may
        // lie up to 2 percent inside the circle but, rounding aside, not outside it.
        EXPECT_LE(Distance(p, c), r + 1e-4);
        EXPECT_GT(Distance(p, c), r * 0.98);
        // Neighbours in the ring are neighbours on the circle: the chain does not jump.
        EXPECT_LT(Distance(p, *ring[(i + 1) % ring.size()]), 0.25f);
        // The lower bound catches a point entered twice in a row, the closing pair included.
        EXPECT_GE(Distance(p, *ring[(i + 1) % ring.size()]), VEC_EPSILON);
    }
}

TEST(SectionOfSolid, CallsAreIndependentAndDrawOnlyForTheFacesTheyKeep) {
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0);
    auto low = PlaneFace(Vector_3D(0, 0, 1), 0.25f);
    auto slant = PlaneFace(Vector_3D(0.1f, 0.2f, 1), -0.3f);
    std::vector<Vector_3D> first, again;
    {
        // Both sections are alive at once, so working data shared between calls would let the
        // second spoil the first before its points are read.
        const SolidSection a = SectionOfSolid(cube, *low);
        const SolidSection b = SectionOfSolid(cube, *slant);
        for (const Vector_3D* v : a.Face()->m_Vertices) {
            first.push_back(*v);
        }
        // On the slanted plane z runs from about -0.61 to -0.01 over the cube's square outline. It
        // stays between bottom and top, so the plane crosses just the four upright edges.
        EXPECT_EQ(b.Face()->m_Vertices.size(), 4u);
    }
    const SolidSection c = SectionOfSolid(cube, *low);
    for (const Vector_3D* v : c.Face()->m_Vertices) {
        again.push_back(*v);
    }
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The comparison goes index by index, so the repeated call must also start at the same
        // point and walk the same way.
        EXPECT_TRUE(VecEq(first[i], again[i]));
    }
    // The section and one chord face for each further side face: 4 faces of 15 draws.
    // The scratch collector draws nothing.
    EXPECT_TRUE(DrawsExactly(60, [&] { const SolidSection d = SectionOfSolid(cube, *low); }));
}

TEST(ClipBySolid, FaceWhollyInsideIsTheWholeFaceWithoutPieces) {
    CPlaneObject cube, other;
    ring_solids::AddCube(cube, 1.0, Placement{15, 25, 35, 0, 0, 0});
    // The triangle's corners lie at most 0.55 from the origin, inside the sphere of radius 1 that
    // fits in the cube, so the triangle is inside at any turn.
    CPlaneArea* face =
        ring_solids::AddFace(other, {{-0.3, -0.3, 0.2}, {0.4, -0.2, 0.1}, {0.1, 0.5, -0.2}});
    const ClippedFace clipped = ClipBySolid(*face, cube);
    // A face that needs no cutting is reported by the flag alone. A caller that looked only at
    // pieces would take it for a face with nothing left.
    EXPECT_TRUE(clipped.wholeFace);
    EXPECT_TRUE(clipped.pieces.empty());
}

TEST(ClipBySolid, FaceWhosePlaneMissesTheSolidGivesNone) {
    CPlaneObject cube, other;
    ring_solids::AddCube(cube, 1.0);
    CPlaneArea* face =
        ring_solids::AddFace(other, {{-3, -3, 2}, {3, -3, 2}, {3, 3, 2}, {-3, 3, 2}});
    // A face without points must end like one whose plane misses: not whole, and without pieces.
    CPlaneArea empty;
    for (const CPlaneArea* f :
         {static_cast<const CPlaneArea*>(face), static_cast<const CPlaneArea*>(&empty)}) {
        const ClippedFace clipped = ClipBySolid(*f, cube);
        EXPECT_FALSE(clipped.wholeFace);
        EXPECT_TRUE(clipped.pieces.empty());
    }
}

// The same sections with the cube turned: the cube, the cutting plane and the expected
// outline all turned alike, so that a fault tied to axis-aligned planes or corners shows.
namespace {

// These entries turn about the origin and have no shift. The tests on them rely on that: a plane's
// distance d stays the same, and a normal may go through Apply like a point.
const Placement kTurns[] = {
    {0, 0, 0, 0, 0, 0},     {90, 0, 0, 0, 0, 0},     {15, 25, 35, 0, 0, 0},
    {-40, 70, 10, 0, 0, 0}, {33, -47, 123, 0, 0, 0}, {180, 45, -90, 0, 0, 0},
};

std::string TurnName(const Placement& at) {
    return "turn " + std::to_string(at.ax) + ", " + std::to_string(at.ay) + ", " +
           std::to_string(at.az);
}

// Keeps the order of the points, which FollowsOutline depends on.
std::vector<Vector_3D> Turned(const Placement& at, const std::vector<ring_solids::P3>& points) {
    std::vector<Vector_3D> out;
    for (const ring_solids::P3& p : points) {
        out.push_back(at.Apply(p.x, p.y, p.z));
    }
    return out;
}

// The ring walks the expected outline in its order, either way round, from any start.
::testing::AssertionResult FollowsOutline(const CPlaneArea& face,
                                          const std::vector<Vector_3D>& outline, double tol) {
    const std::vector<const Vector_3D*> ring(face.m_Vertices.begin(), face.m_Vertices.end());
    const std::size_t n = outline.size();
    if (ring.size() != n || n == 0) {
        return ::testing::AssertionFailure() << ring.size() << " points, expected " << n;
    }
    // The value n stands for "not found", as valid places end at n - 1.
    std::size_t start = n;
    for (std::size_t k = 0; k < n; ++k) {
        if (VecNear(*ring[0], outline[k], tol)) {
            start = k;
        }
    }
    if (start == n) {
        return ::testing::AssertionFailure() << "first ring point is not on the outline";
    }
    for (const bool forward : {true, false}) {
        bool all = true;
        for (std::size_t i = 0; i < n && all; ++i) {
            // With n = 4 and start = 1 the forward walk visits 1, 2, 3, 0 and the backward one 1,
            // 0, 3, 2. Adding n before subtracting i keeps the unsigned index from wrapping below
            // zero.
            const std::size_t k = forward ? (start + i) % n : (start + n - i) % n;
            all = VecNear(*ring[i], outline[k], tol);
        }
        if (all) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "the ring does not walk the outline in order";
}

// The outline must be listed in walking order, though its start and sense are free. Normal and
// outline are given for the unturned cube.
struct SectionCase {
    const char* what;
    ring_solids::P3 normal; // need not be unit
    double d;               // for the unit normal
    std::vector<ring_solids::P3> outline;
    double area;
};

const double kR3 = std::sqrt(3.0);

// The areas follow from the shapes. The triangle has sides 2 sqrt(2), hence 2 sqrt(3); the hexagon
// has sides sqrt(2), hence 3 sqrt(3). The slanted cut is 2 wide and sqrt(2 * 2 + 1 * 1) = sqrt(5)
// long, hence 2 sqrt(5) = 4 sqrt(1.25).
const SectionCase kCubeSections[] = {
    {"parallel to two faces",
     {0, 0, 1},
     0.25,
     {{1, 1, 0.25}, {-1, 1, 0.25}, {-1, -1, 0.25}, {1, -1, 0.25}},
     4.0},
    {"through three corners",
     {1, 1, 1},
     1.0 / kR3,
     {{1, 1, -1}, {1, -1, 1}, {-1, 1, 1}},
     2.0 * kR3},
    {"diagonal hexagon",
     {1, 1, 1},
     0.0,
     {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}, {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}},
     3.0 * kR3},
    {"slanted through four sides",
     {0, 1, 2},
     0.0,
     {{1, 1, -0.5}, {-1, 1, -0.5}, {-1, -1, 0.5}, {1, -1, 0.5}},
     4.0 * std::sqrt(1.25)},
};

} // namespace

TEST(SectionOfTurnedCube, EveryCaseAtEveryTurn) {
    for (const Placement& at : kTurns) {
        for (const SectionCase& c : kCubeSections) {
            SCOPED_TRACE(TurnName(at) + ": " + c.what);
            CPlaneObject cube;
            ring_solids::AddCube(cube, 1.0, at);
            // Apply would add a shift to the normal if the placement had one; a shifted placement
            // needs the separate turn that the torus test uses.
            const Vector_3D n = at.Apply(c.normal.x, c.normal.y, c.normal.z);
            auto f = PlaneFace(n, static_cast<float>(c.d));
            const SolidSection s = SectionOfSolid(cube, *f);
            ASSERT_NE(s.Face(), nullptr);
            EXPECT_TRUE(s.Face()->m_Children.empty());
            EXPECT_TRUE(FollowsOutline(*s.Face(), Turned(at, c.outline), 1e-5));
            EXPECT_NEAR(Area(*s.Face()), c.area, 1e-5);
        }
    }
}

TEST(SectionOfTurnedCube, PlanesMissingTheCubeGiveNone) {
    for (const Placement& at : kTurns) {
        SCOPED_TRACE(TurnName(at));
        CPlaneObject cube;
        ring_solids::AddCube(cube, 1.0, at);
        // Just beyond a face, beyond a corner and beyond an edge.
        for (const auto& [n, d] :
             std::vector<std::pair<ring_solids::P3, double>>{{{0, 0, 1}, 1.001},
                                                             {{1, 1, 1}, kR3 + 1e-3},
                                                             {{1, -1, 0}, std::sqrt(2.0) + 1e-3}}) {
            auto f = PlaneFace(at.Apply(n.x, n.y, n.z), static_cast<float>(d));
            EXPECT_EQ(SectionOfSolid(cube, *f).Face(), nullptr);
        }
    }
}

TEST(ClipByTurnedCube, PiecesAtEveryTurn) {
    // The ring is the face to be clipped; area and corners describe the piece left inside the
    // cube. The corners may come in any order, since they go to SamePointSet.
    struct Case {
        const char* what;
        std::vector<ring_solids::P3> ring;
        double area;
        std::vector<ring_solids::P3> corners;
    };
    // In the triangle the half width grows to 0.5 at x = 3, so at the cube's side x = 1 it is 1/6,
    // and the area is 1/2 * 1 * 1/3 = 1/6. The tilted square lies in x + y + z = 0 and surrounds
    // the hexagon of the section cases, so that whole hexagon is its piece.
    const Case cases[] = {
        {"square through the middle",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         1.0,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"face resting on the top face",
         {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}},
         1.0,
         {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
        {"triangle poking out of a side",
         {{0, 0, 0.5}, {3, -0.5, 0.5}, {3, 0.5, 0.5}},
         1.0 / 6.0,
         {{0, 0, 0.5}, {1, -1.0 / 6, 0.5}, {1, 1.0 / 6, 0.5}}},
        {"face holding the cube's section",
         {{-3, -3, 0.5}, {3, -3, 0.5}, {3, 3, 0.5}, {-3, 3, 0.5}},
         4.0,
         {{-1, -1, 0.5}, {1, -1, 0.5}, {1, 1, 0.5}, {-1, 1, 0.5}}},
        {"tilted square around the cube",
         {{-4, 4, 0}, {-4, -4, 8}, {4, -4, 0}, {4, 4, -8}},
         3.0 * kR3,
         {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}, {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}}},
    };
    for (const Placement& at : kTurns) {
        for (const Case& c : cases) {
            SCOPED_TRACE(TurnName(at) + ": " + c.what);
            CPlaneObject cube, holder;
            ring_solids::AddCube(cube, 1.0, at);
            CPlaneArea* face = ring_solids::AddFace(holder, Turned(at, c.ring));
            const ClippedFace clipped = ClipBySolid(*face, cube);
            EXPECT_FALSE(clipped.wholeFace);
            ASSERT_EQ(clipped.pieces.size(), 1u);
            const CPlaneArea* piece = clipped.pieces.front().get();
            // Even when the input face rests on a side of the cube, the piece is a new face held
            // by the result and belongs to no solid.
            EXPECT_NE(piece, face);
            EXPECT_EQ(piece->m_pOwner, nullptr);
            EXPECT_NEAR(Area(*piece), c.area, 1e-5);
            EXPECT_TRUE(SamePointSet(*piece, Turned(at, c.corners), 1e-5));
        }
    }
}

// Sections of the catalogue torus (ring radius 1, tube radius 0.5 about the z axis),
// turned and moved as a baked copy, by planes given in the torus's own frame. Every
// ring is checked against the analytic torus; the facets lie within 0.03 of it.
namespace {

// As a measure of scale, a chord across one 0.47 cell of the outer equator, radius 1.5, sags by
// about 1.5 * (1 - cos 9 degrees) = 0.018.
constexpr double kFacetError = 0.03;

// Undoes a placement, so that points of the placed torus can be checked in the frame where its
// axis is z and its centre the origin.
struct Local {
    Placement at;
    Vector_3D origin, ex, ey, ez;
    explicit Local(const Placement& p) : at(p) {
        // The axes are directions and must be turned without the shift, while the origin takes the
        // full placement.
        const Placement turn{p.ax, p.ay, p.az, 0, 0, 0};
        origin = p.Apply(0, 0, 0);
        ex = turn.Apply(1, 0, 0);
        ey = turn.Apply(0, 1, 0);
        ez = turn.Apply(0, 0, 1);
    }
    ring_solids::P3 Of(const Vector_3D& w) const {
        // The three axes are orthonormal, so dot products with them invert the turn; no inverse
        // matrix is needed. The placed centre itself maps to (0, 0, 0).
        const Vector_3D r = w - origin;
        return {DotProduct(r, ex), DotProduct(r, ey), DotProduct(r, ez)};
    }
};

// A loop's extent in the torus's frame.
struct Extent {
    ring_solids::P3 lo, hi;
};

Extent ExtentOf(const CPlaneArea& ring, const Local& local) {
    // Starts inside out, so the first point sets both ends. A ring without points would keep these
    // values and match no expected extent.
    Extent e{{1e9, 1e9, 1e9}, {-1e9, -1e9, -1e9}};
    for (const Vector_3D* v : ring.m_Vertices) {
        const ring_solids::P3 p = local.Of(*v);
        e.lo = {std::min(e.lo.x, p.x), std::min(e.lo.y, p.y), std::min(e.lo.z, p.z)};
        e.hi = {std::max(e.hi.x, p.x), std::max(e.hi.y, p.y), std::max(e.hi.z, p.z)};
    }
    return e;
}

bool ExtentNear(const Extent& a, const Extent& b, double tol) {
    return std::fabs(a.lo.x - b.lo.x) <= tol && std::fabs(a.lo.y - b.lo.y) <= tol &&
           std::fabs(a.lo.z - b.lo.z) <= tol && std::fabs(a.hi.x - b.hi.x) <= tol &&
           std::fabs(a.hi.y - b.hi.y) <= tol && std::fabs(a.hi.z - b.hi.z) <= tol;
}

// The ring's vector area along the normal: its turning sense about the plane's normal.
double TurnAbout(const CPlaneArea& ring, const Vector_3D& n) {
    // Sums a fan of triangles from the first point, giving twice the signed area: positive when
    // the ring runs counter-clockwise seen from the tip of n. Triangles outside a ring that is not
    // convex cancel out, so the sign holds for any simple loop. Fewer than three points give 0.
    const std::vector<const Vector_3D*> pts(ring.m_Vertices.begin(), ring.m_Vertices.end());
    double sum = 0.0;
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        sum += DotProduct(CrossProduct(*pts[i] - *pts[0], *pts[i + 1] - *pts[0]), n);
    }
    return sum;
}

// Radial distance from the torus's axis and height, for the nesting of rings that go
// round the axis.
double Rho(const ring_solids::P3& p) {
    return std::hypot(p.x, p.y);
}

// Extents are matched to the rings found in any order. Where they are left empty, the ring count,
// the distance from the torus, the turning sense and, for nested rings, the gap between them still
// apply.
struct TorusCut {
    const char* what;
    ring_solids::P3 normal;    // in the torus's frame, need not be unit
    double d;                  // for the unit normal
    bool nested;               // two rings round the axis, the second inside the first
    std::vector<Extent> loops; // expected extents; empty: not known in closed form
    std::size_t ringCount;
};

// At height 0.17 the tube's circle of radius 0.5 is cut at half width 0.470, so the annulus runs
// from radius 0.530 to 1.470.
const double kAnnulusHalf = std::sqrt(0.25 - 0.17 * 0.17);

// The plane x = 0.3 meets the inner radius 0.5 at y = sqrt(0.25 - 0.09) = 0.4 and the outer radius
// 1.5 at y = 1.470, once on each side. The plane y = 1.2 passes beyond the hole, so one loop
// remains: it reaches x = 0.9 at the outer equator and z = sqrt(0.25 - 0.2 * 0.2) = 0.458 at x =
// 0.
const TorusCut kTorusCuts[] = {
    {"z = 0.17: an annulus",
     {0, 0, 1},
     0.17,
     true,
     {{{-1 - kAnnulusHalf, -1 - kAnnulusHalf, 0.17}, {1 + kAnnulusHalf, 1 + kAnnulusHalf, 0.17}},
      {{-1 + kAnnulusHalf, -1 + kAnnulusHalf, 0.17}, {1 - kAnnulusHalf, 1 - kAnnulusHalf, 0.17}}},
     2},
    {"x = 0.3: two tube loops",
     {1, 0, 0},
     0.3,
     false,
     {{{0.3, 0.4, -0.5}, {0.3, std::sqrt(2.25 - 0.09), 0.5}},
      {{0.3, -std::sqrt(2.25 - 0.09), -0.5}, {0.3, -0.4, 0.5}}},
     2},
    {"y = 1.2: one loop through one side of the tube",
     {0, 1, 0},
     1.2,
     false,
     {{{-std::sqrt(2.25 - 1.44), 1.2, -std::sqrt(0.25 - 0.04)},
       {std::sqrt(2.25 - 1.44), 1.2, std::sqrt(0.25 - 0.04)}}},
     1},
    {"tilted 15 degrees: nested rings", {0.25, 0.1, 1}, 0.05, true, {}, 2},
    {"steep through the hole: two loops", {1, 0.2, 0.35}, 0.1, false, {}, 2},
};

} // namespace

TEST(SectionOfTorus, EveryLoopWithItsExtentNestingAndTurn) {
    CPlaneObject torus;
    BuildTorus(&torus, 1.0, 0.5);
    const Placement turns[] = {
        {0, 0, 0, 0, 0, 0}, {37, 23, 61, 0.3, 0.9, 0.2}, {-40, 70, 10, -1.5, 2, 0.25}};
    for (const Placement& at : turns) {
        const Local local(at);
        // Even the placement without turn or shift goes through the copy, so separate vertex
        // objects for a shared corner are part of every case and the chaining has to join chords
        // across them.
        const std::unique_ptr<CPlaneObject> placed = ring_solids::PlacedCopy(torus, at);
        for (const TorusCut& c : kTorusCuts) {
            SCOPED_TRACE(TurnName(at) + ": " + c.what);
            const Placement turn{at.ax, at.ay, at.az, 0, 0, 0};
            const Vector_3D n = Normalized(turn.Apply(c.normal.x, c.normal.y, c.normal.z));
            // A shift moves the plane's constant by its component along n: a local point p lands
            // at R p + t, and n * (R p + t) is the local distance plus n * t.
            const float d = static_cast<float>(c.d + DotProduct(n, local.origin));
            auto f = PlaneFace(n, d);
            const SolidSection s = SectionOfSolid(*placed, *f);
            ASSERT_NE(s.Face(), nullptr);
            ASSERT_FALSE(s.IsSolidFace());
            EXPECT_EQ(s.DroppedChains(), 0);
            // The first ring is the section face itself and the rest are its children, whether
            // they are holes or loops beside it.
            std::vector<const CPlaneArea*> rings{s.Face()};
            rings.insert(rings.end(), s.Face()->m_Children.begin(), s.Face()->m_Children.end());
            ASSERT_EQ(rings.size(), c.ringCount);
            for (const CPlaneArea* ring : rings) {
                // The loops are kept one level deep: a child has no children of its own.
                EXPECT_TRUE(ring == s.Face() || ring->m_Children.empty());
                EXPECT_TRUE(VecEq(ring->m_Normal, f->m_Normal));
                EXPECT_EQ(ring->m_D, f->m_D);
                const std::vector<const Vector_3D*> pts(ring->m_Vertices.begin(),
                                                        ring->m_Vertices.end());
                ASSERT_GE(pts.size(), 12u);
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    EXPECT_NEAR(DotProduct(n, *pts[i]), d, 1e-5);
                    const ring_solids::P3 p = local.Of(*pts[i]);
                    // The distance from the tube's centre circle, of radius 1 in the plane z = 0,
                    // must equal the tube radius 0.5 up to the facets' sag.
                    EXPECT_NEAR(std::hypot(Rho(p) - 1.0, p.z), 0.5, kFacetError);
                    // A closed loop that walks the curve: no jump across more than one
                    // cell (0.47 along the outer equator), the closing edge too.
                    EXPECT_LT(Distance(*pts[i], *pts[(i + 1) % pts.size()]), 0.5f);
                }
            }
            if (rings.size() == 2) {
                const double t0 = TurnAbout(*rings[0], n), t1 = TurnAbout(*rings[1], n);
                // A hole turns against its outer ring; loops side by side turn alike.
                EXPECT_EQ(t0 > 0, c.nested ? t1 < 0 : t1 > 0) << t0 << " " << t1;
                const Extent e0 = ExtentOf(*rings[0], local), e1 = ExtentOf(*rings[1], local);
                if (c.nested) {
                    double outerMin = 1e9, innerMax = 0;
                    // Which ring encloses the other is read from the extents, so the test does not
                    // depend on which loop the section puts first.
                    const bool firstOuter = e0.hi.x > e1.hi.x;
                    for (const Vector_3D* v : rings[firstOuter ? 0 : 1]->m_Vertices) {
                        outerMin = std::min(outerMin, Rho(local.Of(*v)));
                    }
                    for (const Vector_3D* v : rings[firstOuter ? 1 : 0]->m_Vertices) {
                        innerMax = std::max(innerMax, Rho(local.Of(*v)));
                    }
                    // For the annulus the gap is about 1.47 - 0.53 = 0.94. The lower limit of 0.5
                    // leaves room for the facets and for the tilted cut.
                    EXPECT_GT(outerMin, innerMax + 0.5);
                }
            }
            // A ring that has matched is set aside, so one loop cannot stand for two expected
            // extents.
            std::vector<bool> used(rings.size(), false);
            for (const Extent& want : c.loops) {
                bool found = false;
                for (std::size_t i = 0; i < rings.size() && !found; ++i) {
                    if (!used[i] && ExtentNear(ExtentOf(*rings[i], local), want, kFacetError)) {
                        used[i] = found = true;
                    }
                }
                EXPECT_TRUE(found)
                    << "no loop spans (" << want.lo.x << ", " << want.lo.y << ", " << want.lo.z
                    << ") - (" << want.hi.x << ", " << want.hi.y << ", " << want.hi.z << ")";
            }
        }
    }
}
