/*
 * Checks how a face finds neighbours in its vertex ring, derives its plane, copies or builds rings
 * and holes, and settles who frees each vertex. Rings hold raw pointers, so a heap vertex belongs
 * either to the solid that lists it or to the pool of a face that adopted it. RingRules builds
 * faces inside a solid to test that split, while Ring supplies points that no face may free.
 * Points match by position within VEC_EPSILON, and offsets of half that distance decide whether a
 * vertex is reused, refused or pooled. Tests that count random draws reseed the shared generator
 * and compare its next value with RandAfter's.
 */
#include "geometry/random.h"
#include "model/face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "clip2d/polygon.h"
#include "model/solid.h"
#include "support/near.h"

namespace {

// Still usable when added to a coordinate of 9: float steps there are about 0.00000095, so 9 +
// kHalf lands about 0.0000048 away, which is neither zero nor beyond the tolerance.
const float kHalf = 0.000005f; // half the tolerance: near

// Compares bytes rather than values, so 0.0f and -0.0f count as different. The size limits the
// comparison to the CMaterialColors part when a CMaterial is passed in.
bool SameColours(const CMaterialColors& a, const CMaterialColors& b) {
    return std::memcmp(&a, &b, sizeof(CMaterialColors)) == 0;
}

// Looks for this very object by address, so another pooled vertex at the same position does not
// count.
bool Pools(const CPlaneArea& f, const Vector_3D* v) {
    for (const auto& o : f.m_OwnedVertices) {
        if (o.get() == v) {
            return true;
        }
    }
    return false;
}

// A list has no indexing, so this walks i links from the head. i must be below the ring's size,
// because dereferencing the end is undefined.
Vector_3D* At(const std::list<Vector_3D*>& ring, int i) {
    return *std::next(ring.begin(), i);
}

Vector_3D* At(const CVertexSet& vertices, int i) {
    return vertices[static_cast<std::size_t>(i)];
}

// The value the next rand() would give after `draws` draws from `seed`.
int RandAfter(unsigned seed, int draws) {
    // This moves the generator the code under test also draws from, so callers must seed again
    // with the same value after calling here and before running that code.
    SeedRandom(seed);
    for (int i = 0; i < draws; ++i) {
        NextRandom();
    }
    return NextRandom();
}

void AddPoints(Polygon_2D* poly, std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) {
        poly->m_Vertices.push_back(poly->NewPoint(x, y));
    }
}

// A face with a ring of caller-owned points (stack objects), no owner.
struct Ring {
    // The points go straight into m_Vertices, past the near-point check of the AddVertex members,
    // so a ring with near or coinciding points can be set up. Nothing enters the face's pool,
    // which leaves the points to pts.
    explicit Ring(std::vector<Vector_3D> points) : pts(std::move(points)) {
        for (Vector_3D& p : pts) {
            face.m_Vertices.push_back(&p);
        }
    }
    // The ring stores addresses of these elements, so the vector must not grow or be reassigned
    // once the constructor has run. Being declared before face, it is also destroyed after it.
    std::vector<Vector_3D> pts;
    CPlaneArea face;
};

TEST(Face, ConstructingNFacesConsumesFifteenDrawsEach) {
    for (int n : {1, 2, 7}) {
        const unsigned seed = 300u + static_cast<unsigned>(n);
        // For n = 2 this skips 30 values and returns the 31st, which is what the test's own draw
        // sees if each of the two constructors took 15.
        const int expected = RandAfter(seed, 15 * n);
        SeedRandom(seed);
        std::vector<std::unique_ptr<CPlaneArea>> faces;
        for (int i = 0; i < n; ++i) {
            faces.push_back(std::make_unique<CPlaneArea>());
        }
        EXPECT_EQ(NextRandom(), expected) << n << " faces";
    }
}

TEST(Face, CalcPlaneUsesTheFirstThreeVertices) {
    // The triangle lies in x + y + z = 1, whose unit normal has 1/sqrt(3) in each component. Its
    // dot product with (1, 0, 0) gives the same number for d.
    const float r3 = 1.0f / 1.7320508f;
    struct Case {
        const char* name;
        std::vector<Vector_3D> ring;
        Vector_3D normal;
        float d;
    };
    // The expected d is the normal's dot product with a ring point: 2 for the square at z = 2, and
    // -3 for the ring at x = -3 whose normal points to +x. With a collinear start the cross
    // product of the first two edges is zero, so normal and d both become zero instead of keeping
    // their old values.
    const Case cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}, 0},
        {"reversed square", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}, 0},
        {"collinear start", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {0, 0, 0}, 0},
        {"fourth vertex ignored", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 5}}, {0, 0, 1}, 0},
        {"raised square", {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}, {0, 0, 1}, 2},
        {"x = -3 seen from +x", {{-3, 0, 0}, {-3, 1, 0}, {-3, 1, 1}, {-3, 0, 1}}, {1, 0, 0}, -3},
        {"slanted triangle", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {r3, r3, r3}, r3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ring r(c.ring);
        // The nines match no expected result, so a CalcPlane that returned early would show up
        // even in the cases that expect zeros.
        r.face.m_Normal = Vector_3D(9, 9, 9);
        r.face.m_D = 9;
        r.face.CalcPlane();
        EXPECT_TRUE(VecEq(r.face.m_Normal, c.normal));
        EXPECT_EQ(r.face.m_D, c.d);
    }
}

TEST(Face, CalcPlaneKeepsThePlaneOfAShortRing) {
    for (std::size_t n : {0u, 1u, 2u}) {
        std::vector<Vector_3D> pts = {{0, 0, 0}, {1, 0, 0}};
        pts.resize(n);
        Ring r(pts);
        // Differs from a zero plane, so keeping the old plane can be told apart from resetting it.
        // Fewer than three points must leave both normal and constant alone.
        r.face.m_Normal = Vector_3D(0, 1, 0);
        r.face.m_D = 4;
        r.face.CalcPlane();
        EXPECT_TRUE(VecEq(r.face.m_Normal, 0, 1, 0)) << n;
        EXPECT_EQ(r.face.m_D, 4.0f) << n;
    }
}

TEST(Plane, IsSamePlaneTable) {
    const Vector_3D up(0, 0, 1), down(0, 0, -1), zero(0, 0, 0);
    struct Case {
        const char* name;
        Vector_3D na;
        float da;
        Vector_3D nb;
        float db;
        int same;
    };
    // Normals pointing the same way compare the constants by difference, opposed ones by sum: up 2
    // against down -2 sums to 0 and is the same plane, while up 2 against down 2 sums to 4 and is
    // not. The limit is strict, so a gap of exactly VEC_EPSILON already separates two planes.
    const Case cases[] = {
        {"identical", up, 2, up, 2, 1},
        {"reverse", up, 2, down, -2, 1},
        {"reversed normal only", up, 2, down, 2, 0},
        {"constant off by 2e-5", up, 2, up, 2.00002f, 0},
        {"constant off by 5e-6", up, 2, up, 2.000005f, 1},
        {"constant off by exactly the tolerance", up, 0, up, VEC_EPSILON, 0},
        {"just below the tolerance", up, 0, up, std::nextafter(VEC_EPSILON, 0.0f), 1},
        {"reverse off by exactly the tolerance", up, 0, down, VEC_EPSILON, 0},
        {"perpendicular", up, 2, {0, 1, 0}, 2, 0},
        {"tilted within tolerance", up, 1, {0.000009f, 0, 1}, 1, 1},
        {"tilted beyond tolerance", up, 1, {0.00002f, 0, 1}, 1, 0},
        // Undefined planes: parallel to everything, and a zero dot takes the sum branch.
        {"zero normals, opposite constants", zero, 1, zero, -1, 1},
        {"zero normals, equal constants", zero, 1, zero, 1, 0},
        {"zero normal against a plane through 0", zero, 0, up, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlane a, b;
        a.m_Normal = c.na;
        a.m_D = c.da;
        b.m_Normal = c.nb;
        b.m_D = c.db;
        EXPECT_EQ(a.IsSamePlane(b), c.same);
        // Asked in both directions because the answer must not depend on which plane is the
        // receiver.
        EXPECT_EQ(b.IsSamePlane(a), c.same);
    }
}

TEST(Face, FindNearVertexIsByPositionAndStrict) {
    Ring r({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // The boundary case below proves strictness only if the computed distance is exactly
    // VEC_EPSILON; rounding in the square and root could spoil that, so it is asserted first.
    ASSERT_EQ(Distance(Vector_3D(VEC_EPSILON, 0, 0), r.pts[0]), VEC_EPSILON);
    struct Case {
        Vector_3D p;
        int index; // -1: none
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},         {{kHalf, 0, 0}, 0},    {{VEC_EPSILON, 0, 0}, -1},
        {{1, 1, 0.000009f}, 2}, {{0.5f, 0.5f, 0}, -1}, {{1, 0.001f, 0}, -1},
    };
    for (const Case& c : cases) {
        const Vector_3D* found = r.face.FindNearVertex(&c.p);
        EXPECT_EQ(found, c.index < 0 ? nullptr : &r.pts[static_cast<std::size_t>(c.index)])
            << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    // A point near two ring vertices finds the one nearer the head.
    Ring two({{0, 0, 0}, {0.000015f, 0, 0}});
    // Lies 0.0000075 from both points, so each is within the tolerance although the two are
    // 0.000015 apart and not near each other. Ring order alone decides the result.
    const Vector_3D between(0.0000075f, 0, 0);
    EXPECT_EQ(two.face.FindNearVertex(&between), &two.pts[0]);
}

TEST(Face, FindVertexIndexReturnsTheEntryNearestTheHead) {
    Ring r({{5, 5, 5}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(r.face.FindVertexIndex(&r.pts[2]), 2);
    const Vector_3D nearThird(1, 1, kHalf);
    EXPECT_EQ(r.face.FindVertexIndex(&nearThird), 3);
    const Vector_3D far(7, 7, 7);
    EXPECT_EQ(r.face.FindVertexIndex(&far), -1);
    // The same object twice (as a copied ring may hold it): the first entry.
    r.face.m_Vertices.push_back(&r.pts[1]);
    // The object now sits at entries 1 and 4, and the scan from the head stops at 1.
    EXPECT_EQ(r.face.FindVertexIndex(&r.pts[1]), 1);
    // A near point ahead of the object itself wins.
    Ring n({{9, 9, 9}, {kHalf, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(n.face.FindVertexIndex(&n.pts[2]), 1);
    CPlaneArea empty;
    EXPECT_EQ(empty.FindVertexIndex(&far), -1);
}

TEST(Face, NextAndPrevWrapAroundTheRing) {
    Ring r({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Vector_3D* a = &r.pts[0];
    Vector_3D* b = &r.pts[1];
    Vector_3D* c = &r.pts[2];
    Vector_3D* d = &r.pts[3];
    const Vector_3D nearB(1 + kHalf, 0, 0);
    const Vector_3D farAway(0.5f, 0.5f, 0.001f);
    struct Case {
        const char* name;
        const Vector_3D* p;
        const Vector_3D* next;
        const Vector_3D* prev;
    };
    // The ring is closed, so a follows d and d precedes a. The answers are the ring's own entries
    // even when the query is a separate object: nearB gives the neighbours of b.
    const Case cases[] = {
        {"first", a, b, d},
        {"middle", b, c, a},
        {"last", d, a, c},
        {"point near b", &nearB, c, a},
        {"point near nothing", &farAway, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(r.face.NextVertex(k.p), k.next);
        EXPECT_EQ(r.face.PrevVertex(k.p), k.prev);
    }
}

// Matters to loops that step with NextVertex: in a ring like this one, a leads to a2 and a2 leads
// to a2 again, so such a loop never reaches the third vertex.
TEST(Face, NextIsByPositionWhilePrevIsByIdentityFirst) {
    // A ring holding two near vertices a, a2 (a copied ring can).
    Ring r({{0, 0, 0}, {kHalf, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    Vector_3D* a = &r.pts[0];
    Vector_3D* a2 = &r.pts[1];
    // Next looks a2 up by position and lands on a, whose successor is a2 itself.
    EXPECT_EQ(r.face.NextVertex(a2), a2);
    // Prev finds a2 itself.
    EXPECT_EQ(r.face.PrevVertex(a2), a);
    // A separate point at a2's position is not in the ring: by position, the first is a.
    const Vector_3D atA2(kHalf, 0, 0);
    // The match is a at entry 0, so its predecessor wraps round to the last entry.
    EXPECT_EQ(r.face.PrevVertex(&atA2), &r.pts[3]);
}

TEST(Face, RingWalksOnTinyRingsYieldNone) {
    CPlaneArea empty;
    const Vector_3D p(0, 0, 0);
    EXPECT_EQ(empty.NextVertex(&p), nullptr);
    EXPECT_EQ(empty.PrevVertex(&p), nullptr);
    EXPECT_EQ(empty.HasEdge(&p, &p), 0);

    // A single vertex is not its own neighbour: both walks give null even though the vertex is
    // found, and there is no edge from it to itself.
    Ring one({{0, 0, 0}});
    EXPECT_EQ(one.face.NextVertex(&one.pts[0]), nullptr);
    EXPECT_EQ(one.face.PrevVertex(&one.pts[0]), nullptr);
    EXPECT_EQ(one.face.NextVertex(&p), nullptr);
    EXPECT_EQ(one.face.HasEdge(&one.pts[0], &one.pts[0]), 0);

    // With two vertices each is both the successor and the predecessor of the other.
    Ring two({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(two.face.NextVertex(&two.pts[0]), &two.pts[1]);
    EXPECT_EQ(two.face.NextVertex(&two.pts[1]), &two.pts[0]);
    EXPECT_EQ(two.face.PrevVertex(&two.pts[0]), &two.pts[1]);
}

TEST(Face, HasEdgeTable) {
    Ring r({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const Vector_3D* a = &r.pts[0];
    const Vector_3D* b = &r.pts[1];
    const Vector_3D* c = &r.pts[2];
    const Vector_3D* d = &r.pts[3];
    const Vector_3D nearA(0, kHalf, 0), nearB(1, 0, kHalf), far(3, 3, 3);
    struct Case {
        const char* name;
        const Vector_3D* p;
        const Vector_3D* q;
        int edge;
    };
    // An edge joins consecutive ring entries, including the last with the first. The ends are
    // matched by position, so nearA and nearB stand in for a and b.
    const Case cases[] = {
        {"a b", a, b, 1},
        {"c d", c, d, 1},
        {"closing d a", d, a, 1},
        {"diagonal a c", a, c, 0},
        {"diagonal b d", b, d, 0},
        {"near a, b", &nearA, b, 1},
        {"a, near b", a, &nearB, 1},
        {"outside point", &far, a, 0},
        {"to outside point", a, &far, 0},
        {"a a", a, a, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Edges have no direction: each pair must give the same answer with its ends swapped.
        EXPECT_EQ(r.face.HasEdge(k.p, k.q), k.edge);
        EXPECT_EQ(r.face.HasEdge(k.q, k.p), k.edge);
    }
}

// Ring rules and ownership. The solid owns what it lists; each face's pool owns
// what it adopted; ASan reports any vertex released twice or never.
class RingRules : public ::testing::Test {
  protected:
    // A heap vertex listed by (and owned by) the solid.
    Vector_3D* Listed(float x, float y, float z) {
        auto* v = new Vector_3D(x, y, z);
        EXPECT_EQ(solid.AddVertex(v), 1);
        return v;
    }
    // Putting the face on m_Faces hands it to the solid, which deletes it, so a test must not
    // delete it without taking it off that list first. With m_pOwner set, vertices added to the
    // face are offered to the solid.
    CPlaneArea* NewFace() {
        auto* f = new CPlaneArea;
        f->m_pOwner = &solid;
        solid.m_Faces.push_back(f);
        return f;
    }

    CPlaneObject solid;
};

TEST_F(RingRules, TailAppendsAndHeadPrepends) {
    Vector_3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    CPlaneArea tail, head;
    // The vertices live on the stack, which is possible only because neither face has an owner:
    // nothing is offered, so nothing will try to free them.
    for (Vector_3D* v : {&a, &b, &c}) {
        EXPECT_TRUE(tail.AddVertexAtTail(v));
        EXPECT_TRUE(head.AddVertexAtHead(v));
    }
    EXPECT_EQ(tail.m_Vertices, (std::list<Vector_3D*>{&a, &b, &c}));
    EXPECT_EQ(head.m_Vertices, (std::list<Vector_3D*>{&c, &b, &a}));
}

TEST_F(RingRules, SameObjectIsRefusedWithoutOffering) {
    for (bool atHead : {false, true}) {
        SCOPED_TRACE(atHead ? "head" : "tail");
        CPlaneArea* f = NewFace();
        // Without an owner the new vertex goes into the face's pool. The owner is put back
        // afterwards, so that a wrong offer of the same object would show in the solid's list,
        // where it would have a second owner.
        f->m_pOwner = nullptr;
        auto fresh = std::make_unique<Vector_3D>(4, 4, 4);
        Vector_3D* v = fresh.get();
        ASSERT_TRUE(f->AddNewVertexAtTail(std::move(fresh)));
        ASSERT_TRUE(Pools(*f, v));
        f->m_pOwner = &solid;
        EXPECT_FALSE(atHead ? f->AddVertexAtHead(v) : f->AddVertexAtTail(v));
        EXPECT_EQ(f->m_Vertices.size(), 1u);
        EXPECT_FALSE(solid.ListsVertex(v));
        if (solid.ListsVertex(v)) {
            solid.m_Vertices.remove(v); // keep a failing run free of a double release
        }
    }
}

TEST_F(RingRules, NearPointIsLeftOutButStillOffered) {
    for (bool atHead : {false, true}) {
        SCOPED_TRACE(atHead ? "head" : "tail");
        CPlaneArea* f = NewFace();
        f->m_pOwner = nullptr;
        // The solid keeps the vertex it took in the first pass, so the second pass needs another
        // position. At the same one the solid would decline the vertex as near.
        auto fresh = std::make_unique<Vector_3D>(5, 5, atHead ? 5.0f : 6.0f);
        Vector_3D* r = fresh.get();
        ASSERT_TRUE(f->AddNewVertexAtTail(std::move(fresh)));
        f->m_pOwner = &solid;
        auto* v = new Vector_3D(r->x, r->y, r->z + kHalf);
        const std::size_t before = solid.m_Vertices.size();
        // False says only that the ring did not take the vertex. The solid may have taken it all
        // the same, as here, so a caller must not delete v on the strength of this result.
        EXPECT_FALSE(atHead ? f->AddVertexAtHead(v) : f->AddVertexAtTail(v));
        EXPECT_EQ(f->m_Vertices, (std::list<Vector_3D*>{r}));
        EXPECT_TRUE(solid.ListsVertex(v)); // the solid took it: it lists nothing near
        EXPECT_EQ(solid.m_Vertices.size(), before + 1);
    }
}

TEST_F(RingRules, PutInAndOfferedToTheOwner) {
    CPlaneArea* f = NewFace();
    auto* v = new Vector_3D(1, 2, 3);
    EXPECT_TRUE(f->AddVertexAtHead(v));
    EXPECT_TRUE(solid.ListsVertex(v));
    auto* w = new Vector_3D(1, 2, 4);
    EXPECT_TRUE(f->AddVertexAtTail(w));
    EXPECT_TRUE(solid.ListsVertex(w));
    EXPECT_EQ(f->m_Vertices, (std::list<Vector_3D*>{v, w}));
}

TEST_F(RingRules, AddNewVertexAtTailSettlesOwnership) {
    Listed(0, 0, 0);
    struct Case {
        const char* name;
        bool owned;        // face has the solid as owner
        Vector_3D ringHas; // a vertex put into the ring beforehand
        Vector_3D fresh;
        bool put, listed, pooled;
    };
    // The solid lists (0, 0, 0), so it declines (0, 0, kHalf) as near; a ring holding only (9, 9,
    // 9) accepts it and the face pools it. If neither takes the vertex it is released within the
    // call and the result is false. An owner that accepts leaves the pool empty.
    const Case cases[] = {
        {"owner takes it", true, {9, 9, 9}, {1, 0, 0}, true, true, false},
        {"owner declines, ring takes it", true, {9, 9, 9}, {0, 0, kHalf}, true, false, true},
        {"both decline", true, {0, 0, 0}, {0, kHalf, 0}, false, false, false},
        {"no owner, ring takes it", false, {9, 9, 9}, {0, 0, kHalf}, true, false, true},
        {"no owner, ring declines", false, {9, 9, 9}, {9, 9, 9 + kHalf}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlaneArea* f = NewFace();
        f->m_pOwner = c.owned ? &solid : nullptr;
        Vector_3D held = c.ringHas;
        f->m_Vertices.push_back(&held);
        const std::size_t listedBefore = solid.m_Vertices.size();
        EXPECT_EQ(f->AddNewVertexAtTail(std::make_unique<Vector_3D>(c.fresh)), c.put);
        // A released vertex must not be looked at; compare the ring's size instead.
        EXPECT_EQ(f->m_Vertices.size(), c.put ? 2u : 1u);
        EXPECT_EQ(solid.m_Vertices.size(), listedBefore + (c.listed ? 1 : 0));
        EXPECT_EQ(f->m_OwnedVertices.size(), c.pooled ? 1u : 0u);
        // held ends with this pass while the face lives on in the solid, so its pointer must leave
        // the ring here. Clearing the ring frees nothing: the solid or the pool still owns the
        // added vertex.
        f->m_Vertices.clear();
    }
}

TEST_F(RingRules, SettleNewVertexTable) {
    Listed(0, 0, 0);
    // 0: listed by the owner; 1: declined, held by the second face only; 2: held by none.
    for (int which : {0, 1, 2, 3}) {
        SCOPED_TRACE(which);
        CPlaneArea* f1 = NewFace();
        CPlaneArea* f2 = NewFace();
        Vector_3D* fresh = nullptr;
        switch (which) {
        case 0:
            fresh = new Vector_3D(2, 0, 0);
            f2->AddVertexAtTail(fresh);
            ASSERT_TRUE(solid.ListsVertex(fresh));
            // The solid owns the vertex already. If f2 adopted it too because it is in f2's ring,
            // it would be released twice.
            CPlaneArea::SettleNewVertex(fresh, {f1, f2});
            EXPECT_TRUE(f1->m_OwnedVertices.empty());
            EXPECT_TRUE(f2->m_OwnedVertices.empty());
            break;
        case 1:
            // Half a tolerance from the listed (0, 0, 0), so the solid declines it while f2's
            // empty ring takes it. f1 comes first in the list but does not hold it, so settling
            // has to search on to f2.
            fresh = new Vector_3D(0, kHalf, 0);
            f2->AddVertexAtTail(fresh);
            ASSERT_FALSE(solid.ListsVertex(fresh));
            CPlaneArea::SettleNewVertex(fresh, {f1, f2});
            EXPECT_TRUE(f1->m_OwnedVertices.empty());
            EXPECT_TRUE(Pools(*f2, fresh));
            break;
        case 2:
            fresh = new Vector_3D(kHalf, 0, 0);
            // Neither ring holds the vertex and the solid does not list it, so this call releases
            // it and fresh must not be used afterwards.
            CPlaneArea::SettleNewVertex(fresh, {f1, f2});
            EXPECT_TRUE(f1->m_OwnedVertices.empty());
            EXPECT_TRUE(f2->m_OwnedVertices.empty());
            break;
        default:
            // With no faces given, nothing can hold the vertex. There is no expectation to check,
            // so a leak report is the only sign if it is not released.
            CPlaneArea::SettleNewVertex(new Vector_3D(1, 1, 1), {});
            break;
        }
    }
}

TEST_F(RingRules, SettleNewVertexHeldByTwoFacesIsAdoptedOnce) {
    Listed(0, 0, 0);
    CPlaneArea* f1 = NewFace();
    CPlaneArea* f2 = NewFace();
    auto* fresh = new Vector_3D(0, 0, kHalf);
    EXPECT_TRUE(f1->AddVertexAtTail(fresh));
    EXPECT_TRUE(f2->AddVertexAtTail(fresh));
    // The order of the list decides: the first face holding the vertex adopts it, and f2 is left
    // with a pointer it does not own.
    CPlaneArea::SettleNewVertex(fresh, {f1, f2});
    EXPECT_TRUE(Pools(*f1, fresh));
    EXPECT_FALSE(Pools(*f2, fresh));
    // Releasing f1 first must not leave f2 short of anything it owns.
    solid.m_Faces.remove(f1);
    // Must come before the delete: f1's pool is the only owner until f2 adopts the vertex too. f1
    // was taken off the solid's list above, or the solid would delete it a second time.
    f2->AdoptVerticesOf(*f1);
    delete f1;
    EXPECT_TRUE(Pools(*f2, fresh));
    // Reads the vertex after f1 is gone, so ASan reports it if f2's adoption did not keep the
    // vertex alive.
    EXPECT_EQ(f2->m_Vertices.front()->z, kHalf);
}

TEST_F(RingRules, AdoptingTheSameVertexTwiceKeepsOneEntry) {
    CPlaneArea* f = NewFace();
    auto* v = new Vector_3D(3, 3, 3);
    f->m_Vertices.push_back(v);
    // Both calls pass the same raw pointer. Two independent pool entries for it would release v
    // twice, so the second call has to recognise it.
    f->AdoptVertex(v);
    f->AdoptVertex(v);
    EXPECT_EQ(f->m_OwnedVertices.size(), 1u);
    // A face may be told to adopt from itself, and its pool must come out unchanged.
    f->AdoptVerticesOf(*f);
    EXPECT_EQ(f->m_OwnedVertices.size(), 1u);
}

TEST(SetTriangle, Table) {
    const Vector_3D o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    struct Case {
        const char* name;
        Vector_3D p0, p1, p2;
        std::vector<int> ring; // indices of the points taken, in order
        bool planeSet;
        Vector_3D normal;
    };
    // A length of exactly zero from p0 to p1 or from p0 to p2 leaves the ring empty. A p1 that is
    // merely near p0 gets past that test, but the ring refuses it, which leaves p0 and p2; a p2
    // coinciding with p1 is refused in the same way. Two points define no plane, so the old one
    // stays.
    const Case cases[] = {
        {"triangle", o, x, y, {0, 1, 2}, true, {0, 0, 1}},
        {"clockwise triangle", o, y, x, {0, 1, 2}, true, {0, 0, -1}},
        {"p0 and p2 at one position", o, x, o, {}, false, {}},
        {"p0 and p1 at one position", x, x, y, {}, false, {}},
        {"p1 within the tolerance of p0", o, {kHalf, 0, 0}, y, {0, 2}, false, {}},
        {"p1 and p2 at one position", o, x, x, {0, 1}, false, {}},
        // (1e-30)^2 underflows: the length is exactly 0 though the points differ.
        {"p1 a float underflow from p0", o, {1e-30f, 0, 0}, y, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies make three separate objects even where the positions are equal, so the pointer
        // comparison below shows which of them the ring took.
        Vector_3D p[3] = {c.p0, c.p1, c.p2};
        CPlaneArea f;
        f.m_Normal = Vector_3D(0, 1, 0);
        f.m_D = 7;
        f.SetTriangle(&p[0], &p[1], &p[2]);
        std::list<Vector_3D*> want;
        for (int i : c.ring) {
            want.push_back(&p[i]);
        }
        EXPECT_EQ(f.m_Vertices, want);
        EXPECT_TRUE(VecEq(f.m_Normal, c.planeSet ? c.normal : Vector_3D(0, 1, 0)));
        EXPECT_EQ(f.m_D, c.planeSet ? 0.0f : 7.0f);
        EXPECT_TRUE(f.m_OwnedVertices.empty());
    }
}

TEST_F(RingRules, SetTriangleOffersEveryPointAndTheCallerSettles) {
    Listed(0, 0, 0);
    CPlaneArea* f = NewFace();
    auto* p0 = new Vector_3D(0, 0, kHalf); // owner declines, ring takes
    // Lies 0.000005 from the listed (0, 0, 0) and about 0.000007 from p0, which is in the ring by
    // then, so solid and ring both turn it down.
    auto* p1 = new Vector_3D(kHalf, 0, 0); // both decline
    auto* p2 = new Vector_3D(0, 1, 0);     // both take
    f->SetTriangle(p0, p1, p2);
    EXPECT_EQ(f->m_Vertices, (std::list<Vector_3D*>{p0, p2}));
    EXPECT_FALSE(solid.ListsVertex(p0));
    EXPECT_FALSE(solid.ListsVertex(p1));
    EXPECT_TRUE(solid.ListsVertex(p2));
    for (Vector_3D* p : {p0, p1, p2}) {
        // SetTriangle leaves ownership open, so every point has to be settled whatever became of
        // it: p0 goes to f's pool, p1 is released and p2 stays with the solid. p1 is dangling
        // after this.
        CPlaneArea::SettleNewVertex(p, {f});
    }
    EXPECT_EQ(f->m_OwnedVertices.size(), 1u);
    EXPECT_TRUE(Pools(*f, p0));
}

TEST_F(RingRules, CopyFromLinksIntoTheOwnersVertexSet) {
    Vector_3D* u = Listed(0, 0, 0);
    Listed(1, 0, 0);
    Ring src({{kHalf, 0, 0}, {3, 3, 3}, {1, 0, 0}});
    src.face.m_Normal = Vector_3D(0, 0, 1);
    src.face.m_D = 1.5f;
    // This child must not reach the copy. It stays with src.face, which deletes it.
    src.face.m_Children.push_back(new CPlaneArea);

    CPlaneArea* f = NewFace();
    Vector_3D old(8, 8, 8);
    f->m_Vertices.push_back(&old);
    // The solid lists two points beforehand. The first source point is within the tolerance of u
    // and becomes u, (3, 3, 3) has no match and is added as a new vertex, and (1, 0, 0) becomes
    // the listed one, so the set grows from 2 to 3. The previous ring, here old, is dropped rather
    // than extended.
    f->CopyFrom(src.face);

    ASSERT_EQ(f->m_Vertices.size(), 3u);
    EXPECT_EQ(At(f->m_Vertices, 0), u);
    EXPECT_EQ(solid.m_Vertices.size(), 3u);
    EXPECT_EQ(At(f->m_Vertices, 1), solid.m_Vertices.back());
    EXPECT_NE(At(f->m_Vertices, 1), &src.pts[1]);
    EXPECT_TRUE(VecEq(*At(f->m_Vertices, 1), 3, 3, 3));
    EXPECT_EQ(At(f->m_Vertices, 2), At(solid.m_Vertices, 1));
    EXPECT_TRUE(VecEq(f->m_Normal, 0, 0, 1));
    EXPECT_EQ(f->m_D, 1.5f);
    EXPECT_TRUE(SameColours(f->m_Material, src.face.m_Material));
    EXPECT_EQ(f->m_pOwner, &solid);
    EXPECT_TRUE(f->m_Children.empty());
    EXPECT_TRUE(f->m_OwnedVertices.empty());
}

TEST(CopyFrom, WithoutOwnerReproducesTheSourceObjects) {
    Ring src({{0, 0, 0}, {kHalf, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    src.face.m_Vertices.push_back(&src.pts[0]); // the same object twice
    auto fresh = std::make_unique<Vector_3D>(2, 2, 2);
    const Vector_3D* own = fresh.get();
    src.face.AddNewVertexAtTail(std::move(fresh));
    CPlaneArea f;
    f.CopyFrom(src.face);
    // Compares pointers: all six entries are taken over as they are, including the near pair and
    // the repeated object. The copy owns none of them, so it can be used only while the source's
    // vertices exist.
    EXPECT_EQ(f.m_Vertices, src.face.m_Vertices);
    EXPECT_TRUE(f.m_OwnedVertices.empty());
    EXPECT_TRUE(Pools(src.face, own));
}

TEST_F(RingRules, CopiedFaceOutlivesItsSourceSolid) {
    auto src = std::make_unique<CPlaneObject>();
    auto* sf = new CPlaneArea;
    sf->m_pOwner = src.get();
    src->m_Faces.push_back(sf);
    for (Vector_3D p : {Vector_3D(0, 0, 0), Vector_3D(1, 0, 0), Vector_3D(0, 1, 0)}) {
        sf->AddNewVertexAtTail(std::make_unique<Vector_3D>(p));
    }
    sf->CalcPlane();
    CPlaneArea* f = NewFace();
    f->CopyFrom(*sf);
    // Deletes sf and the source's vertices too. Had the copy kept any of those pointers, the reads
    // below would touch freed memory.
    src.reset();
    ASSERT_EQ(f->m_Vertices.size(), 3u);
    // The copy's ring lists the target solid's own vertices, not the source's.
    EXPECT_EQ(solid.m_Vertices.size(), 3u);
    for (const Vector_3D* v : f->m_Vertices) {
        EXPECT_TRUE(solid.ListsVertex(v));
    }
    EXPECT_TRUE(VecEq(*At(f->m_Vertices, 2), 0, 1, 0));
}

class BuildFromPolygonTest : public RingRules {
  protected:
    const Vector_3D ex{1, 0, 0}, ey{0, 1, 0};
};

TEST_F(BuildFromPolygonTest, SquareIntoASolid) {
    Polygon_2D poly;
    AddPoints(&poly, {{0, 0}, {2, 0}, {2, 3}, {0, 3}});
    CPlaneArea* f = NewFace();
    // Each point becomes origin + x * xAxis + y * yAxis: (2, 3) gives (1 + 2, 1 + 3, 5) = (3, 4,
    // 5). The plane constant is the normal's dot product with such a point, here 5.
    f->BuildFromPolygon(&poly, Vector_3D(1, 1, 5), ex, ey);
    ASSERT_EQ(f->m_Vertices.size(), 4u);
    EXPECT_TRUE(VecEq(*At(f->m_Vertices, 0), 1, 1, 5));
    EXPECT_TRUE(VecEq(*At(f->m_Vertices, 1), 3, 1, 5));
    EXPECT_TRUE(VecEq(*At(f->m_Vertices, 2), 3, 4, 5));
    EXPECT_TRUE(VecEq(*At(f->m_Vertices, 3), 1, 4, 5));
    EXPECT_EQ(std::list<Vector_3D*>(solid.m_Vertices.begin(), solid.m_Vertices.end()),
              f->m_Vertices);
    EXPECT_TRUE(f->m_OwnedVertices.empty());
    EXPECT_TRUE(VecEq(f->m_Normal, 0, 0, 1));
    EXPECT_EQ(f->m_D, 5.0f);
}

TEST_F(BuildFromPolygonTest, NormalIsXAxisCrossYAxis) {
    Polygon_2D poly;
    AddPoints(&poly, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    CPlaneArea* f = NewFace();
    // A mirrored frame flips the normal.
    f->BuildFromPolygon(&poly, Vector_3D(0, 0, 0), ey, ex);
    EXPECT_TRUE(VecEq(f->m_Normal, 0, 0, -1));
    CPlaneArea* g = NewFace();
    // (0, 0, 1) x (1, 0, 0) is (0, 1, 0), and the origin at y = 2 makes the constant 2.
    g->BuildFromPolygon(&poly, Vector_3D(0, 2, 0), Vector_3D(0, 0, 1), ex);
    EXPECT_TRUE(VecEq(g->m_Normal, 0, 1, 0));
    EXPECT_EQ(g->m_D, 2.0f);
}

TEST(BuildFromPolygon, LiftsWithFloatCoordinatesInTheStatedOrder) {
    // x is rounded to float first: 1 + 2^-24 + 2^-40 becomes 1 + 2^-23, so the origin's -1
    // leaves 2^-23 (in double it would leave about 2^-24).
    const double h = std::ldexp(1.0, -24);
    Polygon_2D poly;
    // Float steps just above 1 are 2^-23 wide, so 2^-24 alone is a tie that rounds to the even
    // value 1. The extra 2^-40 tips it up to the next float.
    AddPoints(&poly, {{1 + h + std::ldexp(1.0, -40), h}});
    CPlaneArea f;
    f.BuildFromPolygon(&poly, Vector_3D(-1, 1, 0), Vector_3D(1, 0, 0), Vector_3D(0, 1, 0));
    ASSERT_EQ(f.m_Vertices.size(), 1u);
    EXPECT_EQ(f.m_Vertices.front()->x, std::ldexp(1.0f, -23));

    // (origin + x) + y: (1 + 2^-24) + 2^-24 stays 1; as 1 + (2^-24 + 2^-24) it would not.
    CPlaneArea g;
    Polygon_2D tie;
    AddPoints(&tie, {{h, h}});
    // Both axes are x, so both terms land in one coordinate. Each 2^-24 is half a float step and
    // rounds back to 1, but added together first they would make a whole step.
    g.BuildFromPolygon(&tie, Vector_3D(1, 0, 0), Vector_3D(1, 0, 0), Vector_3D(1, 0, 0));
    ASSERT_EQ(g.m_Vertices.size(), 1u);
    EXPECT_EQ(g.m_Vertices.front()->x, 1.0f);
    EXPECT_EQ(g.m_OwnedVertices.size(), 1u);
}

TEST_F(BuildFromPolygonTest, NearPointsLoseOneVertex) {
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "with owner" : "without owner");
        Polygon_2D poly;
        AddPoints(&poly, {{0, 0}, {1, 0}, {1.000001, 0}, {1, 1}, {0, 1}});
        CPlaneArea* f = NewFace();
        f->m_pOwner = owned ? &solid : nullptr;
        const std::size_t listedBefore = solid.m_Vertices.size();
        f->BuildFromPolygon(&poly, Vector_3D(0, 0, owned ? 0.0f : 1.0f), ex, ey);
        EXPECT_EQ(f->m_Vertices.size(), 4u);
        EXPECT_TRUE(VecEq(*At(f->m_Vertices, 1), 1, 0, owned ? 0.0f : 1.0f));
        // The third point lies 0.000001 from the second, so solid and ring both refuse it and it
        // is released. Neither the list nor the pool may count it.
        EXPECT_EQ(solid.m_Vertices.size(), listedBefore + (owned ? 4 : 0));
        EXPECT_EQ(f->m_OwnedVertices.size(), owned ? 0u : 4u);
    }
}

TEST_F(BuildFromPolygonTest, PointsTheSolidAlreadyListsStayWithTheFace) {
    // Another face's corner sits within the tolerance of this polygon's first point.
    Vector_3D* corner = Listed(0, 0, kHalf);
    Polygon_2D poly;
    AddPoints(&poly, {{0, 0}, {1, 0}, {0, 1}});
    CPlaneArea* f = NewFace();
    f->BuildFromPolygon(&poly, Vector_3D(0, 0, 0), ex, ey);
    ASSERT_EQ(f->m_Vertices.size(), 3u);
    // CopyFrom would have linked the ring to corner here. BuildFromPolygon keeps its own vertex
    // instead, and as the solid declines it, the face has to pool it.
    EXPECT_NE(f->m_Vertices.front(), corner);
    EXPECT_TRUE(Pools(*f, f->m_Vertices.front()));
    EXPECT_EQ(f->m_OwnedVertices.size(), 1u);
    EXPECT_EQ(solid.m_Vertices.size(), 3u);
}

TEST_F(BuildFromPolygonTest, ChildPolygonsBecomeFurtherFacesOfTheOwner) {
    Polygon_2D poly;
    AddPoints(&poly, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    Polygon_2D* c1 = poly.NewChild();
    AddPoints(c1, {{5, 0}, {6, 0}, {6, 1}});
    Polygon_2D* grandchild = c1->NewChild();
    AddPoints(grandchild, {{7, 0}, {8, 0}, {8, 1}});
    Polygon_2D* c2 = poly.NewChild();
    AddPoints(c2, {{9, 0}, {10, 0}, {10, 1}});

    solid.SetColor(0x336699);
    CPlaneArea* f = NewFace();
    const unsigned seed = 77;
    // 45 is 15 draws for each of the three faces made for child polygons. f is constructed before
    // the generator is seeded, so its own draws do not count.
    const int threeFacesLater = RandAfter(seed, 45);
    SeedRandom(seed);
    f->BuildFromPolygon(&poly, Vector_3D(0, 0, 0), ex, ey);
    EXPECT_EQ(NextRandom(), threeFacesLater);

    // Child polygons do not become holes: their faces are added to the solid's list, and f's own
    // children stay empty.
    EXPECT_TRUE(f->m_Children.empty());
    ASSERT_EQ(solid.m_Faces.size(), 4u);
    const float firstX[] = {0, 5, 7, 9}; // f, c1, its grandchild, then c2
    int i = 0;
    for (const CPlaneArea* g : solid.m_Faces) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g->m_pOwner, &solid);
        EXPECT_EQ(g->m_Vertices.front()->x, firstX[i]);
        // f is left out of these checks: it has four vertices, and taking the solid's colours is
        // expected just of the faces made for child polygons.
        if (g != f) {
            EXPECT_EQ(g->m_Vertices.size(), 3u);
            EXPECT_TRUE(SameColours(g->m_Material, solid.m_Material));
            EXPECT_TRUE(VecEq(g->m_Normal, 0, 0, 1));
        }
        ++i;
    }
    // 4 + 3 + 3 + 3: no two points are near each other, so the solid takes every one.
    EXPECT_EQ(solid.m_Vertices.size(), 13u);
}

TEST(BuildFromPolygon, WithoutOwnerBuildsOnlyThisFace) {
    Polygon_2D poly;
    AddPoints(&poly, {{0, 0}, {1, 0}, {0, 1}});
    AddPoints(poly.NewChild(), {{5, 0}, {6, 0}, {6, 1}});
    CPlaneArea f;
    // With 0 draws this is the first value after seeding, so constructing a face for the child
    // polygon would shift the sequence and be noticed. Without a solid there is nowhere to put
    // such a face, and the child polygon is passed over.
    const int next = RandAfter(5, 0);
    SeedRandom(5);
    f.BuildFromPolygon(&poly, Vector_3D(0, 0, 0), Vector_3D(1, 0, 0), Vector_3D(0, 1, 0));
    EXPECT_EQ(NextRandom(), next);
    EXPECT_EQ(f.m_Vertices.size(), 3u);
    EXPECT_TRUE(f.m_Children.empty());
    EXPECT_EQ(f.m_OwnedVertices.size(), 3u);
    EXPECT_TRUE(VecEq(f.m_Normal, 0, 0, 1));
}

TEST(BuildFromPolygon, EmptyOrMissingPolygonLeavesTheFace) {
    CPlaneArea f;
    f.m_Normal = Vector_3D(1, 0, 0);
    f.m_D = 3;
    Polygon_2D empty;
    f.BuildFromPolygon(&empty, Vector_3D(0, 0, 0), Vector_3D(1, 0, 0), Vector_3D(0, 1, 0));
    // A null polygon is accepted and, like an empty one, leaves ring and plane untouched.
    f.BuildFromPolygon(nullptr, Vector_3D(0, 0, 0), Vector_3D(1, 0, 0), Vector_3D(0, 1, 0));
    EXPECT_TRUE(f.m_Vertices.empty());
    EXPECT_TRUE(VecEq(f.m_Normal, 1, 0, 0));
    EXPECT_EQ(f.m_D, 3.0f);
}

// A face with two children, the first with a child of its own; every face holds
// adopted vertices.
std::unique_ptr<CPlaneArea> NestedFace() {
    auto root = std::make_unique<CPlaneArea>();
    // There is no owner, so each face pools what it is given, in order: (0, 0, 0) is the root's
    // pool entry 0 and (1, 0, 0) entry 1.
    root->AddNewVertexAtTail(std::make_unique<Vector_3D>(0, 0, 0));
    root->AddNewVertexAtTail(std::make_unique<Vector_3D>(1, 0, 0));
    auto* a = new CPlaneArea;
    a->AddNewVertexAtTail(std::make_unique<Vector_3D>(2, 0, 0));
    auto* aa = new CPlaneArea;
    aa->AddNewVertexAtTail(std::make_unique<Vector_3D>(3, 0, 0));
    // An empty face one level further down, so releasing the tree has to recurse past the
    // grandchildren.
    aa->m_Children.push_back(new CPlaneArea);
    a->m_Children.push_back(aa);
    auto* b = new CPlaneArea;
    // b has no pool entry for this vertex, so deleting b must leave it to the root.
    b->m_Vertices.push_back(root->m_Vertices.front()); // refers to the root's vertex
    root->m_Children.push_back(a);
    root->m_Children.push_back(b);
    return root;
}

TEST(FaceClear, DeletesTheWholeSubtreeAndEmptiesTheRing) {
    auto f = NestedFace();
    f->m_Normal = Vector_3D(0, 0, 1);
    f->m_D = 2;
    const CMaterial colours = f->m_Material;
    f->Clear();
    EXPECT_TRUE(f->m_Vertices.empty());
    EXPECT_TRUE(f->m_Children.empty());
    // The pool, plane and colours stay.
    ASSERT_EQ(f->m_OwnedVertices.size(), 2u);
    // Dereferences the entry to show that pooled vertices are still live objects after Clear(),
    // even though the ring no longer lists them.
    EXPECT_TRUE(VecEq(*f->m_OwnedVertices[1], 1, 0, 0));
    EXPECT_TRUE(VecEq(f->m_Normal, 0, 0, 1));
    EXPECT_EQ(f->m_D, 2.0f);
    EXPECT_TRUE(SameColours(f->m_Material, colours));
    // Clearing twice must work: the children deleted by the first call may not be reached again.
    f->Clear();
    EXPECT_TRUE(f->m_Children.empty());
}

// Only the leak checker sees what a destructor leaves behind.
TEST(FaceLeakCheck, DestructorReleasesWhatClearWould) {
    auto f = NestedFace();
    f.reset();
}

// A hole draws nothing from rand() and takes its face's plane, owner and colours.
TEST_F(RingRules, AddHoleMakesAnEmptyHoleLikeItsFace) {
    CPlaneArea* face = NewFace();
    face->m_Normal = Vector_3D(0, 0, -1);
    face->m_D = -2.0f;
    face->m_Material.m_Diffuse[2] = 0.25f;
    const int next = RandAfter(7, 0);
    SeedRandom(7);
    CPlaneArea* hole = AddHole(*face);
    EXPECT_EQ(NextRandom(), next);
    ASSERT_EQ(face->m_Children.size(), 1u);
    EXPECT_EQ(face->m_Children.front(), hole);
    EXPECT_TRUE(hole->m_Vertices.empty());
    EXPECT_EQ(hole->m_pOwner, &solid);
    EXPECT_TRUE(VecEq(hole->m_Normal, 0, 0, -1));
    EXPECT_EQ(hole->m_D, -2.0f);
    EXPECT_TRUE(SameColours(hole->m_Material, face->m_Material));
    // The hole belongs to its face through m_Children. An entry in the solid's list as well would
    // have it deleted twice.
    EXPECT_EQ(solid.m_Faces.size(), 1u);
}

// Copied holes are re-linked into the destination's vertex set, as CopyFrom re-links a
// ring, and lie in the destination face's plane; the source's children stay.
TEST_F(RingRules, CopyHolesRelinksIntoTheOwner) {
    Ring from({{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}});
    from.face.CalcPlane();
    Vector_3D holePoints[] = {{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2.0f + kHalf, 1, 1}};
    CPlaneArea* sourceHole = AddHole(from.face);
    for (Vector_3D& p : holePoints) {
        // Stack points pushed directly, so the source hole refers to them without owning them.
        sourceHole->m_Vertices.push_back(&p);
    }
    Vector_3D* existing = Listed(2, 1, 1); // the hole's last corner is near it
    CPlaneArea* to = NewFace();
    to->CopyFrom(from.face);
    EXPECT_TRUE(to->m_Children.empty()); // CopyFrom copies the own ring only
    // The source plane has m_D = 1 and CopyFrom copied that, so 1.5 in the copied hole can come
    // only from the destination face.
    to->m_D = 1.5f;                      // shows whose plane the copies take
    CopyHoles(*to, from.face);
    ASSERT_EQ(to->m_Children.size(), 1u);
    EXPECT_EQ(from.face.m_Children.size(), 1u);
    const CPlaneArea* hole = to->m_Children.front();
    EXPECT_EQ(hole->m_pOwner, &solid);
    EXPECT_EQ(hole->m_D, 1.5f);
    ASSERT_EQ(hole->m_Vertices.size(), 4u);
    for (const Vector_3D* v : hole->m_Vertices) {
        EXPECT_TRUE(solid.ListsVertex(v));
    }
    EXPECT_EQ(At(hole->m_Vertices, 3), existing);
    // The listed vertex, the four corners added by CopyFrom and three hole points; the fourth hole
    // point was linked to the listed vertex instead of being added.
    EXPECT_EQ(solid.m_Vertices.size(), 1u + 4u + 3u);
    // holePoints is declared after from and destroyed before it. Clearing here deletes the hole
    // while the points it refers to still exist.
    from.face.Clear();
}

TEST(HasHoles, OnlyRingsThatBoundSomethingCount) {
    CPlaneArea face(CPlaneArea::Scratch{});
    EXPECT_FALSE(HasHoles(face));
    Vector_3D p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    CPlaneArea* hole = AddHole(face);
    // Two points enclose no area, so this hole does not count until a third is added.
    hole->m_Vertices = {&p[0], &p[1]};
    EXPECT_FALSE(HasHoles(face));
    hole->m_Vertices.push_back(&p[2]);
    EXPECT_TRUE(HasHoles(face));
}

// What drawing worked out for a face is forgotten by every member that changes its ring,
// plane or holes, so a face refilled after it was drawn is examined again.
TEST(FaceDrawing, ForgottenWhenTheRingPlaneOrHolesChange) {
    Vector_3D p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Vector_3D q(5, 5, 5);
    Ring other({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}});
    // Lambdas without captures convert to plain function pointers, so every change shares one
    // signature and ignores the arguments it has no use for: the face, a loose vertex and a second
    // face to copy from.
    const std::vector<std::pair<const char*, void (*)(CPlaneArea&, Vector_3D&, CPlaneArea&)>>
        changes = {
            {"Clear", [](CPlaneArea& f, Vector_3D&, CPlaneArea&) { f.Clear(); }},
            {"CopyFrom", [](CPlaneArea& f, Vector_3D&, CPlaneArea& o) { f.CopyFrom(o); }},
            {"CalcPlane", [](CPlaneArea& f, Vector_3D&, CPlaneArea&) { f.CalcPlane(); }},
            {"AddVertexAtTail",
             [](CPlaneArea& f, Vector_3D& v, CPlaneArea&) { f.AddVertexAtTail(&v); }},
            {"AddVertexAtHead",
             [](CPlaneArea& f, Vector_3D& v, CPlaneArea&) { f.AddVertexAtHead(&v); }},
            {"AddNewVertexAtTail",
             [](CPlaneArea& f, Vector_3D& v, CPlaneArea&) {
                 // The member takes ownership of what it is given, so it gets a heap copy; q
                 // itself is on the stack and must not be freed.
                 f.AddNewVertexAtTail(std::make_unique<Vector_3D>(v));
             }},
            {"AddHole", [](CPlaneArea& f, Vector_3D&, CPlaneArea&) { AddHole(f); }},
            {"CopyHoles",
             [](CPlaneArea& f, Vector_3D&, CPlaneArea& o) {
                 // The other face starts without holes, so one is added to give CopyHoles
                 // something to copy.
                 AddHole(o);
                 CopyHoles(f, o);
             }},
        };
    for (const auto& [name, change] : changes) {
        // A new face for each change, so that a reset done by one member cannot hide that another
        // fails to do it.
        CPlaneArea face(CPlaneArea::Scratch{});
        face.m_Vertices = {&p[0], &p[1], &p[2]};
        // The state is written by hand, so the test needs no drawing. It only has to differ from
        // Unexamined with empty corners.
        face.m_Drawing.kind = CPlaneArea::Drawing::Kind::Triangles;
        face.m_Drawing.corners.assign(9, 1.0f);
        change(face, q, other.face);
        EXPECT_EQ(face.m_Drawing.kind, CPlaneArea::Drawing::Kind::Unexamined) << name;
        EXPECT_TRUE(face.m_Drawing.corners.empty()) << name;
        // Removes the hole the CopyHoles entry adds to the shared face. Clear() empties the ring
        // as well, so the ring is filled again for the next change.
        other.face.Clear();
        other.face.m_Vertices = {&other.pts[0], &other.pts[1], &other.pts[2]};
    }
}

} // namespace
