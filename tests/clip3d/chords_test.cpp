#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <vector>

#include "clip3d/chords.h"
#include "model/face.h"
#include "support/near.h"

namespace {

// Vertex objects that outlive the faces of one test and belong to none of them.
struct Points {
    std::list<Vector_3D> store;
    Vector_3D* operator()(float x, float y, float z) {
        store.emplace_back(x, y, z);
        return &store.back();
    }
};

void Fill(CPlaneArea& face, std::initializer_list<Vector_3D*> ring) {
    for (Vector_3D* v : ring) {
        face.m_Vertices.push_back(v);
    }
    face.CalcPlane();
}

void SetPlane(CPlane& plane, Vector_3D n, float d) {
    plane.m_Normal = n;
    plane.m_D = d;
}

std::vector<Vector_3D> Positions(const CPlaneArea& face) {
    std::vector<Vector_3D> out;
    for (const Vector_3D* v : face.m_Vertices) {
        out.push_back(*v);
    }
    return out;
}

::testing::AssertionResult RingIs(const CPlaneArea& face,
                                  std::initializer_list<Vector_3D> expected) {
    const std::vector<Vector_3D> got = Positions(face);
    if (got.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << got.size() << " vertices, expected " << expected.size();
    }
    std::size_t i = 0;
    for (const Vector_3D& e : expected) {
        if (!VecNear(got[i], e, 1e-6)) {
            return ::testing::AssertionFailure()
                   << "vertex " << i << ": " << VecNear(got[i], e, 1e-6).message();
        }
        ++i;
    }
    return ::testing::AssertionSuccess();
}

// The plane z = 0 with normal +z.
struct GroundPlane {
    CPlaneArea f;
    GroundPlane() { SetPlane(f, Vector_3D(0, 0, 1), 0); }
};

} // namespace

TEST(AddPlaneChords, TriangleAcrossThePlaneGivesTwoNewPoints) {
    Points p;
    GroundPlane ground;
    CPlaneArea g, section;
    Fill(g, {p(0, 0, 1), p(1, 0, -1), p(-1, 0, -1)});
    AddPlaneChords(g, ground.f, section);
    EXPECT_TRUE(RingIs(section, {{0.5f, 0, 0}, {-0.5f, 0, 0}}));
    EXPECT_TRUE(section.m_Children.empty());
    EXPECT_EQ(section.m_OwnedVertices.size(), 2u); // the new points are the chord's
}

TEST(AddPlaneChords, VertexInThePlaneIsReferencedItself) {
    Points p;
    GroundPlane ground;
    CPlaneArea g, section;
    Vector_3D* onPlane = p(0, 0, 0);
    Fill(g, {onPlane, p(1, 0, 1), p(1, 0, -1)});
    AddPlaneChords(g, ground.f, section);
    ASSERT_TRUE(RingIs(section, {{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(section.m_Vertices.front(), onPlane);
    EXPECT_EQ(section.m_OwnedVertices.size(), 1u);
}

TEST(AddPlaneChords, FaceTouchingAtOneVertexGivesOnePoint) {
    Points p;
    GroundPlane ground;
    CPlaneArea g, section;
    Fill(g, {p(0, 0, 0), p(1, 0, 1), p(-1, 0, 1)});
    AddPlaneChords(g, ground.f, section);
    EXPECT_TRUE(RingIs(section, {{0, 0, 0}}));
    EXPECT_TRUE(section.m_Children.empty());
}

TEST(AddPlaneChords, CoplanarFacePairsItsVerticesInRingOrder) {
    Points p;
    GroundPlane ground;
    struct Case {
        const char* what;
        Vector_3D n;
        float d, z;
        bool chords;
    } cases[] = {
        {"same plane", {0, 0, 1}, 0, 0, true},
        {"reversed plane", {0, 0, -1}, 0, 0, true},
        {"parallel within tolerance", {0, 0, 1}, 5e-6f, 5e-6f, true},
        {"parallel, apart", {0, 0, 1}, 2e-5f, 2e-5f, false},
        {"parallel, far", {0, 0, -1}, -1, 1, false},
    };
    for (const Case& c : cases) {
        CPlaneArea g, section;
        for (Vector_3D* v :
             {p(0, 0, c.z), p(1, 0, c.z), p(1, 1, c.z), p(0.5f, 1.5f, c.z), p(0, 1, c.z)}) {
            g.m_Vertices.push_back(v);
        }
        SetPlane(g, c.n, c.d);
        AddPlaneChords(g, ground.f, section);
        if (!c.chords) {
            EXPECT_TRUE(section.m_Vertices.empty()) << c.what;
            EXPECT_TRUE(section.m_Children.empty()) << c.what;
            continue;
        }
        // Two to a chord: the section's own ring, then its children.
        ASSERT_EQ(section.m_Children.size(), 2u) << c.what;
        EXPECT_TRUE(RingIs(section, {{0, 0, c.z}, {1, 0, c.z}})) << c.what;
        EXPECT_TRUE(RingIs(*section.m_Children.front(), {{1, 1, c.z}, {0.5f, 1.5f, c.z}}))
            << c.what;
        EXPECT_TRUE(RingIs(*section.m_Children.back(), {{0, 1, c.z}})) << c.what;
    }
}

TEST(AddPlaneChords, QuadCrossedTwiceAndSlicedThroughTwoCorners) {
    Points p;
    GroundPlane ground;
    CPlaneArea square, section;
    // A vertical square crossing z = 0 along its middle.
    Fill(square, {p(0, 0, -1), p(2, 0, -1), p(2, 0, 1), p(0, 0, 1)});
    AddPlaneChords(square, ground.f, section);
    EXPECT_TRUE(RingIs(section, {{2, 0, 0}, {0, 0, 0}}));

    // A tilted square whose diagonal lies in the plane: both corners referenced.
    CPlaneArea diamond, cut;
    Vector_3D* a = p(1, 0, 0);
    Vector_3D* c = p(-1, 0, 0);
    Fill(diamond, {a, p(0, 1, 1), c, p(0, -1, -1)});
    AddPlaneChords(diamond, ground.f, cut);
    ASSERT_EQ(cut.m_Vertices.size(), 2u);
    EXPECT_EQ(cut.m_Vertices.front(), a);
    EXPECT_EQ(cut.m_Vertices.back(), c);
    EXPECT_TRUE(cut.m_OwnedVertices.empty());
}

TEST(AddPlaneChords, AnEdgeEndWithinToleranceLiesInThePlane) {
    // A far end s within the tolerance of the plane counts as lying in it, whichever side
    // it is on: its edges add no crossing point (along a grazing edge one would land well
    // away from s), and s itself enters the chord when the walk reaches it.
    for (float z : {5e-6f, 0.0f, -5e-6f}) {
        SCOPED_TRACE(z);
        Points p;
        GroundPlane ground;
        CPlaneArea g, section;
        Vector_3D* touching = p(0, 0, z);
        Fill(g, {p(-1, 0, -0.01f), touching, p(-1, 1, -0.01f)});
        AddPlaneChords(g, ground.f, section);
        EXPECT_EQ(section.m_Vertices, (std::list<Vector_3D*>{touching}));
        EXPECT_TRUE(section.m_Children.empty());
    }
}

TEST(RemoveNearDuplicates, SweepsOnlyConsecutiveNearPoints) {
    Points p;
    CPlaneArea face;
    Vector_3D* a = p(0, 0, 0);
    Vector_3D* b = p(1, 0, 0);
    Vector_3D* a2 = p(0, 0, 4e-6f);
    face.m_Vertices = {a, p(5e-6f, 0, 0), b, p(1, 5e-6f, 0), a2};
    auto* child = new CPlaneArea;
    face.m_Children.push_back(child);
    child->m_Vertices = {b, b, p(1, 0, 9e-6f), a};
    RemoveNearDuplicates(face);
    // The ring is not cyclic: the last point stays although it is near the first.
    EXPECT_EQ(face.m_Vertices, (std::list<Vector_3D*>{a, b, a2}));
    EXPECT_EQ(child->m_Vertices, (std::list<Vector_3D*>{b, a}));
}

TEST(ChainChords, EachJoinExtendsTheChainAtItsEnd) {
    struct Case {
        const char* what;
        Vector_3D c1, c2;
        std::vector<Vector_3D> ring;
    } cases[] = {
        {"tail meets first", {1, 5e-6f, 0}, {2, 1, 0}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"tail meets last", {2, 1, 0}, {1, 5e-6f, 0}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"head meets first", {5e-6f, 0, 0}, {-1, 1, 0}, {{-1, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
        {"head meets last", {-1, 1, 0}, {0, 5e-6f, 0}, {{-1, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
        {"both ends: the tail test comes first", {1, 0, 0}, {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        Points p;
        CPlaneArea chain;
        chain.m_Vertices = {p(0, 0, 0), p(1, 0, 0)};
        auto* chord = new CPlaneArea;
        chain.m_Children.push_back(chord);
        chord->m_Vertices = {p(c.c1.x, c.c1.y, c.c1.z), p(c.c2.x, c.c2.y, c.c2.z)};
        ChainChords(chain);
        EXPECT_TRUE(chain.m_Children.empty()) << c.what;
        ASSERT_EQ(chain.m_Vertices.size(), c.ring.size()) << c.what;
        std::size_t i = 0;
        for (const Vector_3D* v : chain.m_Vertices) {
            EXPECT_TRUE(VecNear(*v, c.ring[i++], 0)) << c.what;
        }
    }
}

TEST(ChainChords, FirstJoinableChordInListOrderWinsAndStrangersStay) {
    Points p;
    CPlaneArea chain;
    chain.m_Vertices = {p(0, 0, 0), p(1, 0, 0)};
    const auto addChord = [&](Vector_3D* a, Vector_3D* b) {
        auto* chord = new CPlaneArea;
        chord->m_Vertices = {a, b};
        chain.m_Children.push_back(chord);
        return chord;
    };
    CPlaneArea* stranger = addChord(p(5, 5, 0), p(6, 5, 0));
    addChord(p(0, 0, 0), p(0, 1, 0));    // head: joined first, puts (0, 1) at the head
    addChord(p(1, 0, 0), p(1, 1, 0));    // tail
    addChord(p(0, 1, 0), p(0.5f, 2, 0)); // meets the new head only
    addChord(p(7, 7, 0), p(8, 8, 0));    // no join reaches it either
    ChainChords(chain);
    EXPECT_TRUE(RingIs(chain, {{0.5f, 2, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    ASSERT_EQ(chain.m_Children.size(), 2u);
    EXPECT_EQ(chain.m_Children.front(), stranger);
    // A chord 1e-5 away from both ends does not join.
    CPlaneArea tight;
    tight.m_Vertices = {p(0, 0, 0), p(1, 0, 0)};
    auto* justApart = new CPlaneArea;
    justApart->m_Vertices = {p(1, 1.0001e-5f, 0), p(2, 0, 0)};
    tight.m_Children.push_back(justApart);
    ChainChords(tight);
    EXPECT_EQ(tight.m_Children.size(), 1u);
    EXPECT_EQ(tight.m_Vertices.size(), 2u);
}

TEST(ChainChords, SquareClosesWithoutRepeatingItsFirstPoint) {
    Points p;
    CPlaneArea chain;
    // An empty chain takes the first chord as its ring.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int order[4] = {2, 0, 3, 1}; // chords out of ring order
    for (int k : order) {
        auto* chord = new CPlaneArea;
        const float* a = corners[k];
        const float* b = corners[(k + 1) % 4];
        // Separate objects at the shared corners, a little apart.
        chord->m_Vertices = {p(a[0], a[1], 0), p(b[0] + 3e-6f, b[1], 0)};
        chain.m_Children.push_back(chord);
    }
    ChainChords(chain);
    EXPECT_TRUE(chain.m_Children.empty());
    EXPECT_EQ(chain.m_Vertices.size(), 4u);
    EXPECT_TRUE(RingIs(chain, {{1, 1, 0}, {3e-6f, 1, 0}, {3e-6f, 0, 0}, {1 + 3e-6f, 0, 0}}));
}

TEST(ChainChords, JoinedChordsHandTheirPointsToTheChain) {
    // New crossing points belong to the chord that took them; after the join the chain
    // lists them, so they must live on with it.
    Points p;
    CPlaneArea chain;
    chain.AddNewVertexAtTail(std::make_unique<Vector_3D>(0, 0, 0));
    chain.AddNewVertexAtTail(std::make_unique<Vector_3D>(1, 0, 0));
    for (int i = 1; i < 50; ++i) {
        auto* chord = new CPlaneArea;
        chord->AddNewVertexAtTail(
            std::make_unique<Vector_3D>(static_cast<float>(i), static_cast<float>(i - 1), 0));
        chord->AddNewVertexAtTail(
            std::make_unique<Vector_3D>(static_cast<float>(i + 1), static_cast<float>(i), 0));
        chord->AddNewVertexAtTail(
            std::make_unique<Vector_3D>(static_cast<float>(i + 1), static_cast<float>(i), 0));
        chain.m_Children.push_front(chord);
    }
    ChainChords(chain);
    ASSERT_EQ(chain.m_Vertices.size(), 51u);
    float x = 0;
    for (const Vector_3D* v : chain.m_Vertices) {
        EXPECT_EQ(v->x, x);
        x += 1;
    }
}

namespace {

// Chords from a list of point pairs, appended to the chain's children in that order.
void AddChords(CPlaneArea& chain, Points& p,
               std::initializer_list<std::pair<Vector_3D, Vector_3D>> pairs) {
    for (const auto& [a, b] : pairs) {
        auto* chord = new CPlaneArea;
        chord->m_Vertices = {p(a.x, a.y, a.z), p(b.x, b.y, b.z)};
        chain.m_Children.push_back(chord);
    }
}

} // namespace

TEST(ChainFurtherLoops, ClosedLoopsStayOpenChainsAreDroppedAndCounted) {
    Points p;
    CPlaneArea chain;
    chain.m_Vertices = {p(10, 0, 0), p(11, 0, 0)};
    const float e = 3e-6f; // separate objects at shared points, a little apart
    AddChords(chain, p,
              {
                  {{0, 0, 0}, {1, 0, 0}},       // triangle, its chords out of order
                  {{5, 5, 0}, {6, 5, 0}},       // open path of two chords
                  {{0, 1, 0}, {e, 0, 0}},       //   triangle: joins the head
                  {{6, 5 + e, 0}, {6, 6, 0}},   //   open path
                  {{1, e, 0}, {0, 1 + e, 0}},   //   triangle: closes it
                  {{20, 0, 0}, {21, 0, 0}},     // two points there and back: too few
                  {{21, e, 0}, {20 + e, 0, 0}}, //
                  {{0, 0, 5}, {1, 0, 5}},       // two triangles sharing a corner:
                  {{1, 0, 5}, {0, 1, 5}},       //   the first closes before the
                  {{0, 1, 5}, {0, 0, 5}},       //   second could run on from its
                  {{0, 0, 5}, {-1, 0, 5}},      //   head
                  {{-1, 0, 5}, {0, -1, 5}},     //
                  {{0, -1, 5}, {0, 0, 5}},      //
              });
    EXPECT_EQ(ChainFurtherLoops(chain), 2);
    EXPECT_TRUE(RingIs(chain, {{10, 0, 0}, {11, 0, 0}})); // the first chain as it was
    ASSERT_EQ(chain.m_Children.size(), 3u);
    auto loop = chain.m_Children.begin();
    EXPECT_TRUE(RingIs(**loop++, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(RingIs(**loop++, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}));
    EXPECT_TRUE(RingIs(**loop++, {{0, 0, 5}, {-1, 0, 5}, {0, -1, 5}}));
    for (const CPlaneArea* l : chain.m_Children) {
        EXPECT_TRUE(l->m_Children.empty());
    }
}

TEST(ChainFurtherLoopsLeakCheck, KeptLoopsOwnTheirNewPointsDroppedOnesReleaseThem) {
    // Crossing points belong to the chord that made them: a kept loop takes them over, a
    // dropped one releases them with its chords.
    CPlaneArea chain;
    chain.AddNewVertexAtTail(std::make_unique<Vector_3D>(10, 0, 0));
    const auto chord = [&](Vector_3D a, Vector_3D b) {
        auto* c = new CPlaneArea;
        c->AddNewVertexAtTail(std::make_unique<Vector_3D>(a));
        c->AddNewVertexAtTail(std::make_unique<Vector_3D>(b));
        chain.m_Children.push_back(c);
    };
    chord({0, 0, 0}, {1, 0, 0});
    chord({1, 0, 0}, {0, 1, 0});
    chord({5, 5, 5}, {6, 6, 6}); // open
    chord({0, 1, 0}, {0, 0, 0});
    EXPECT_EQ(ChainFurtherLoops(chain), 1);
    ASSERT_EQ(chain.m_Children.size(), 1u);
    EXPECT_TRUE(RingIs(*chain.m_Children.front(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
}
