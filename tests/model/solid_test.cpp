/*
 * Checks how a CPlaneObject takes in, finds, copies, hands over and releases its faces and
 * vertices. MakeCube fills a solid with a cube whose rings share eight listed corners, and most
 * later tests append that cube to another solid or clear it. Two ideas run through the checks:
 * nearness within VEC_EPSILON decides whether a point is listed anew or an existing vertex is
 * reused, and pointer identity shows who holds an object. Tests that watch the random generator
 * share its global state, so they work out the expected value first and seed again just before the
 * call under test.
 */
#include "geometry/random.h"
#include "model/solid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "support/near.h"

namespace {

// Smaller than VEC_EPSILON, so a point moved by this much along one axis still counts as near the
// place it came from.
const float kHalf = 0.000005f;

// Compares raw bytes, so it is stricter than comparing the floats: 0.0f and -0.0f would count as
// different.
bool SameColours(const CMaterialColors& a, const CMaterialColors& b) {
    return std::memcmp(&a, &b, sizeof(CMaterialColors)) == 0;
}

// Walks i steps from the head without a range check, so callers assert the size first or rely on a
// known one.
Vector_3D* At(const std::list<Vector_3D*>& list, int i) {
    return *std::next(list.begin(), i);
}

Vector_3D* At(const CVertexSet& vertices, int i) {
    return vertices[static_cast<std::size_t>(i)];
}

// Seeds, throws away the given number of draws and returns the one after them; with draws at 0
// that is the first value after the seed. The generator is left advanced, so a caller must seed
// again before running the code it wants to measure.
int RandAfter(unsigned seed, int draws) {
    SeedRandom(seed);
    for (int i = 0; i < draws; ++i) {
        NextRandom();
    }
    return NextRandom();
}

// A unit cube from (0,0,0) to (1,1,1): eight listed corners, six outward faces whose
// rings point into the vertex set, each face with colours of its own.
void MakeCube(CPlaneObject& s) {
    Vector_3D* c[8];
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i are x, y and z: i = 5 is binary 101 and gives (1, 0, 1). The
        // ring tables below rely on this numbering.
        c[i] = new Vector_3D(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                             static_cast<float>((i >> 2) & 1));
        EXPECT_EQ(s.AddVertex(c[i]), 1);
    }
    // Seen from outside, each ring runs counter-clockwise. The first is the bottom: (0,0,0),
    // (0,1,0), (1,1,0), (1,0,0), whose normal points down. AddBottomHole depends on it staying
    // first.
    const int rings[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        auto* face = new CPlaneArea;
        // The owner is set by hand because the face goes straight into m_Faces.
        face->m_pOwner = &s;
        s.m_Faces.push_back(face);
        for (int k : rings[f]) {
            face->AddVertexAtTail(c[k]);
        }
        // Comes after the loop, when the ring has all four corners.
        face->CalcPlane();
        // Face 3 gets about 0.3 and a shininess of 3, so a copy that mixed up the faces' materials
        // would show.
        face->m_Material.m_Diffuse[0] = 0.1f * static_cast<float>(f);
        face->m_Material.m_Shininess = static_cast<float>(f);
    }
}

// Each case starts from a new solid with one listed vertex, so the answer depends on that single
// distance. The second case is about 1.5e-5 away on z and is added; the third is kHalf away on y
// and is refused.
TEST(Solid, AddVertexRefusesNearPoints) {
    struct Case {
        Vector_3D p;
        int added;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0},
        {{1, 2, 3.00002f}, 1},
        {{1, 2 - kHalf, 3.000005f}, 0},
        {{1 + VEC_EPSILON, 2, 3.000005f}, 1}, // exactly the tolerance away: not near
    };
    for (const Case& c : cases) {
        CPlaneObject s;
        auto* listed = new Vector_3D(1, 2, 3.000005f);
        ASSERT_EQ(s.AddVertex(listed), 1);
        auto* v = new Vector_3D(c.p);
        EXPECT_EQ(s.AddVertex(v), c.added) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(s.m_Vertices.size(), 1u + static_cast<std::size_t>(c.added));
        EXPECT_EQ(s.m_Vertices.front(), listed);
        // ListsVertex goes by the object, not the position: a refused point is not listed although
        // a vertex near it is.
        EXPECT_EQ(s.ListsVertex(v), c.added == 1);
        if (c.added == 0) {
            delete v; // refused: still the caller's
        }
    }
}

TEST(Solid, AddVertexTwiceWithTheSameObject) {
    CPlaneObject s;
    auto* v = new Vector_3D(0, 0, 0);
    EXPECT_EQ(s.AddVertex(v), 1);
    // The second call must not list the object again. Unlike a refused new point, v must not be
    // deleted here, since the solid still lists it from the first call.
    EXPECT_EQ(s.AddVertex(v), 0);
    EXPECT_EQ(s.m_Vertices.size(), 1u);
    EXPECT_EQ(s.AddVertex(nullptr), 0);
}

TEST(Solid, FindVertexIndex) {
    CPlaneObject s;
    for (Vector_3D p : {Vector_3D(0, 0, 0), Vector_3D(1.5e-5f, 0, 0), Vector_3D(4, 5, 6)}) {
        // Pushed directly, so the indices follow the order of the loop: 0, 1 and 2.
        s.m_Vertices.push_back(new Vector_3D(p));
    }
    // The point called between lies 0.75e-5 from each of the first two vertices, within tolerance
    // of both, so listing order has to settle the answer.
    const Vector_3D nearThird(4, 5 + kHalf, 6), nowhere(4, 5, 7), between(0.75e-5f, 0, 0);
    EXPECT_EQ(s.FindVertexIndex(&nearThird), 2);
    EXPECT_EQ(s.FindVertexIndex(&nowhere), -1);
    EXPECT_EQ(s.FindVertexIndex(At(s.m_Vertices, 1)), 1);
    // Near the first two listed vertices: the one nearer the head.
    EXPECT_EQ(s.FindVertexIndex(&between), 0);
    EXPECT_EQ(CPlaneObject().FindVertexIndex(&nowhere), -1);
}

// Every test gets a fresh fixture and so a cube of its own, which it may change or destroy.
class AppendFacesTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeCube(*src); }

    // Every ring vertex of dst is listed by dst and is none of src's objects.
    void ExpectOwnRings(const CPlaneObject& dst) {
        // Looks at the faces' own rings and not at m_Children, so tests with holes check those
        // separately. It reads src, so it must run before src is reset.
        for (const CPlaneArea* f : dst.m_Faces) {
            EXPECT_EQ(f->m_pOwner, &dst);
            for (const Vector_3D* v : f->m_Vertices) {
                EXPECT_TRUE(dst.ListsVertex(v));
                EXPECT_FALSE(src->ListsVertex(v));
            }
        }
    }

    // Held by pointer so that a test can destroy the source while the destination lives on.
    std::unique_ptr<CPlaneObject> src = std::make_unique<CPlaneObject>();
};

TEST_F(AppendFacesTest, CopiesACubeIntoAnEmptySolid) {
    CPlaneObject dst;
    dst.SetColor(0x00FF00);
    // Six faces at fifteen draws each make ninety. The value after them is noted beforehand; if
    // AppendFaces drew one number more or fewer, the next draw would not match.
    const int next = RandAfter(11, 6 * 15);
    SeedRandom(11);
    dst.AppendFaces(*src);
    EXPECT_EQ(NextRandom(), next);

    ASSERT_EQ(dst.m_Faces.size(), 6u);
    EXPECT_EQ(dst.m_Vertices.size(), 8u);
    ExpectOwnRings(dst);
    auto s = src->m_Faces.begin();
    // Walks both face lists in step, which relies on the copies keeping the source's order and on
    // the size check above.
    for (const CPlaneArea* f : dst.m_Faces) {
        const CPlaneArea* from = *s++;
        EXPECT_TRUE(SameColours(f->m_Material, from->m_Material));
        EXPECT_TRUE(VecEq(f->m_Normal, from->m_Normal));
        EXPECT_EQ(f->m_D, from->m_D);
        ASSERT_EQ(f->m_Vertices.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(VecEq(*At(f->m_Vertices, i), *At(from->m_Vertices, i)));
        }
    }
    // The corners keep their first-seen order: the first face's ring comes first.
    EXPECT_TRUE(VecEq(*At(dst.m_Vertices, 0), 0, 0, 0));
    // The source lists (1,0,0) second, but the first ring visits corners 0, 2, 3, 1, so (0,1,0)
    // comes second here.
    EXPECT_TRUE(VecEq(*At(dst.m_Vertices, 1), 0, 1, 0));
    EXPECT_TRUE(VecEq(*At(dst.m_Vertices, 2), 1, 1, 0));
    EXPECT_TRUE(VecEq(*At(dst.m_Vertices, 3), 1, 0, 0));
    // Appending must leave the destination's own material alone, so it is compared with that of a
    // new solid given the same colour.
    EXPECT_TRUE(SameColours(dst.m_Material, [] {
        CPlaneObject g;
        g.SetColor(0x00FF00);
        return g.m_Material;
    }()));
}

TEST_F(AppendFacesTest, TwiceDoublesTheFacesButNotTheVertices) {
    CPlaneObject dst;
    dst.AppendFaces(*src);
    dst.AppendFaces(*src);
    ASSERT_EQ(dst.m_Faces.size(), 12u);
    EXPECT_EQ(dst.m_Vertices.size(), 8u);
    ExpectOwnRings(dst);
    // Pairs face 0 with face 6, 1 with 7 and so on. The rings hold pointers, so equality means the
    // second copy reuses the very same vertex objects.
    auto second = std::next(dst.m_Faces.begin(), 6);
    for (auto first = dst.m_Faces.begin(); second != dst.m_Faces.end(); ++first, ++second) {
        EXPECT_EQ((*first)->m_Vertices, (*second)->m_Vertices);
    }
}

TEST_F(AppendFacesTest, SurvivesTheSource) {
    CPlaneObject dst;
    dst.AppendFaces(*src);
    ExpectOwnRings(dst); // nothing in dst points into src
    src->Clear();
    src.reset();
    ASSERT_EQ(dst.m_Faces.size(), 6u);
    for (const CPlaneArea* f : dst.m_Faces) {
        for (const Vector_3D* v : f->m_Vertices) {
            // Reads every coordinate after the source is gone; the largest sum is 3, at corner
            // (1,1,1).
            EXPECT_LE(v->x + v->y + v->z, 3.0f);
        }
    }
}

// A square hole in the cube's bottom face (z = 0), its ring in the source's vertex set.
CPlaneArea* AddBottomHole(CPlaneObject& s) {
    // Needs a solid already filled by MakeCube, whose first face is the bottom.
    CPlaneArea* bottom = s.m_Faces.front();
    CPlaneArea* hole = AddHole(*bottom);
    for (const auto& [x, y] :
         {std::pair{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}}) {
        auto* v = new Vector_3D(x, y, 0.0f);
        // None of the four points is near a listed vertex, so each is accepted and the solid goes
        // from eight vertices to twelve.
        EXPECT_EQ(s.AddVertex(v), 1);
        hole->m_Vertices.push_back(v);
    }
    return hole;
}

// Holes come along, draw nothing from rand(), and their rings follow their face's ring
// in the vertex set.
TEST_F(AppendFacesTest, CopiesHolesAfterTheirFace) {
    const CPlaneArea* sourceHole = AddBottomHole(*src);
    CPlaneObject dst;
    const int next = RandAfter(5, 6 * 15);
    SeedRandom(5);
    dst.AppendFaces(*src);
    EXPECT_EQ(NextRandom(), next);
    ExpectOwnRings(dst);
    ASSERT_EQ(dst.m_Faces.size(), 6u);
    EXPECT_EQ(dst.m_Vertices.size(), 12u);
    const CPlaneArea* bottom = dst.m_Faces.front();
    ASSERT_EQ(bottom->m_Children.size(), 1u);
    const CPlaneArea* hole = bottom->m_Children.front();
    EXPECT_EQ(hole->m_pOwner, &dst);
    EXPECT_TRUE(VecEq(hole->m_Normal, bottom->m_Normal));
    EXPECT_EQ(hole->m_D, bottom->m_D);
    ASSERT_EQ(hole->m_Vertices.size(), 4u);
    // Repeats for the hole what ExpectOwnRings checks for face rings, and matches each corner with
    // the source's at the same place in the ring.
    for (int i = 0; i < 4; ++i) {
        const Vector_3D* v = At(hole->m_Vertices, i);
        EXPECT_TRUE(dst.ListsVertex(v));
        EXPECT_FALSE(src->ListsVertex(v));
        EXPECT_TRUE(VecEq(*v, *At(sourceHole->m_Vertices, i)));
        // Ring of the bottom face first (four corners), then its hole.
        EXPECT_EQ(At(dst.m_Vertices, 4 + i), v);
    }
    for (auto f = std::next(dst.m_Faces.begin()); f != dst.m_Faces.end(); ++f) {
        EXPECT_TRUE((*f)->m_Children.empty());
    }
}

// A merge moves faces with their holes; the holes name their new owner as well.
TEST(TakeOver, MovesFacesWithTheirHoles) {
    CPlaneObject from;
    MakeCube(from);
    const CPlaneArea* hole = AddBottomHole(from);
    CPlaneObject to;
    to.TakeOver(from);
    ASSERT_EQ(to.m_Faces.size(), 6u);
    EXPECT_TRUE(from.m_Faces.empty());
    ASSERT_EQ(to.m_Faces.front()->m_Children.size(), 1u);
    // Compares pointers: the hole is the same object as before, moved and not copied.
    EXPECT_EQ(to.m_Faces.front()->m_Children.front(), hole);
    EXPECT_EQ(hole->m_pOwner, &to);
    for (const Vector_3D* v : hole->m_Vertices) {
        EXPECT_TRUE(to.ListsVertex(v));
    }
}

TEST_F(AppendFacesTest, ReusesNearVerticesTheDestinationAlreadyLists) {
    CPlaneObject dst;
    // Near the cube's corner (1,1,1) but not equal to it. Listed first, it must stand in for that
    // corner, so the append adds seven vertices, not eight.
    auto* corner = new Vector_3D(1, 1, 1 - kHalf);
    dst.AddVertex(corner);
    dst.AppendFaces(*src);
    EXPECT_EQ(dst.m_Vertices.size(), 8u);
    EXPECT_EQ(dst.m_Vertices.front(), corner);
    int uses = 0;
    for (const CPlaneArea* f : dst.m_Faces) {
        uses += static_cast<int>(std::count(f->m_Vertices.begin(), f->m_Vertices.end(), corner));
    }
    EXPECT_EQ(uses, 3);
}

TEST(AppendFaces, EmptySourceAppendsNothingAndDrawsNothing) {
    CPlaneObject src, dst;
    const int next = RandAfter(3, 0);
    SeedRandom(3);
    dst.AppendFaces(src);
    EXPECT_EQ(NextRandom(), next);
    EXPECT_TRUE(dst.m_Faces.empty());
    EXPECT_TRUE(dst.m_Vertices.empty());
}

TEST(AppendFaces, OntoItselfCopiesEachFaceOnce) {
    CPlaneObject s;
    MakeCube(s);
    // Source and destination are one list that grows during the copy; the copying must stop after
    // the six faces present at the start. Their corners are already listed, so the vertex count
    // stays at eight.
    s.AppendFaces(s);
    EXPECT_EQ(s.m_Faces.size(), 12u);
    EXPECT_EQ(s.m_Vertices.size(), 8u);
}

TEST(SolidClear, DeletesFacesChildrenAndVertices) {
    CPlaneObject s;
    MakeCube(s);
    // Children two levels deep, with vertices of their own.
    auto* child = new CPlaneArea;
    child->AddNewVertexAtTail(std::make_unique<Vector_3D>(9, 9, 9));
    auto* grandchild = new CPlaneArea;
    grandchild->AddNewVertexAtTail(std::make_unique<Vector_3D>(8, 8, 8));
    child->m_Children.push_back(grandchild);
    s.m_Faces.front()->m_Children.push_back(child);
    // A face holding a point the solid declined.
    s.m_Faces.back()->AddNewVertexAtTail(std::make_unique<Vector_3D>(1, 1, 1 + kHalf));
    ASSERT_EQ(s.m_Faces.back()->m_OwnedVertices.size(), 0u); // near its ring's own corner
    auto* extra = new CPlaneArea;
    // Set before the point is handed over, so that the solid is asked first. It declines, as
    // (0,0,0) is listed kHalf away, and the face keeps the point in m_OwnedVertices.
    extra->m_pOwner = &s;
    s.m_Faces.push_back(extra);
    extra->AddNewVertexAtTail(std::make_unique<Vector_3D>(0, 0, kHalf));
    ASSERT_EQ(extra->m_OwnedVertices.size(), 1u);

    s.SetColor(0x0000FF);
    const CMaterial colours = s.m_Material;
    int unit = 0;
    s.m_pUnit = reinterpret_cast<CGLObject*>(&unit);

    s.Clear();
    EXPECT_TRUE(s.m_Faces.empty());
    EXPECT_TRUE(s.m_Vertices.empty());
    EXPECT_TRUE(SameColours(s.m_Material, colours));
    EXPECT_EQ(s.m_pUnit, reinterpret_cast<CGLObject*>(&unit));
    // Clearing an already empty solid must also work.
    s.Clear();
    EXPECT_TRUE(s.m_Faces.empty());
    EXPECT_TRUE(s.m_Vertices.empty());
    // Taken back before s is destroyed, so the destructor does not meet the made-up pointer.
    s.m_pUnit = nullptr;
}

// Only the sanitizer build sees what a destructor leaves behind or releases twice.
TEST(SolidLeakCheck, DestructorReleasesWhatClearWould) {
    auto s = std::make_unique<CPlaneObject>();
    MakeCube(*s);
    // A child without vertices, so the destructor has to reach nested faces as well.
    s->m_Faces.front()->m_Children.push_back(new CPlaneArea);
    // Triangles sharing positions but made with their own points, settled by the caller.
    for (int t = 0; t < 2; ++t) {
        auto* f = new CPlaneArea;
        f->m_pOwner = s.get();
        s->m_Faces.push_back(f);
        auto* p0 = new Vector_3D(0, 0, kHalf);
        auto* p1 = new Vector_3D(2, 0, 0);
        auto* p2 = new Vector_3D(0, 2, 0);
        f->SetTriangle(p0, p1, p2);
        for (Vector_3D* p : {p0, p1, p2}) {
            // Each point is settled against the solid once the ring is complete. The ring must
            // still have three corners afterwards, whether or not a near vertex was already
            // listed.
            CPlaneArea::SettleNewVertex(p, {f});
        }
        EXPECT_EQ(f->m_Vertices.size(), 3u);
    }
    // Eight corners plus (2,0,0) and (0,2,0) from the first triangle. Its third point is near the
    // origin corner, and all three points of the second triangle are near listed vertices.
    EXPECT_EQ(s->m_Vertices.size(), 10u);
    s.reset();
}

} // namespace
