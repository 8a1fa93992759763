/*
 * Holds CVertexSet's indexed searches to the answer of a plain walk through the list, which is the
 * lowest index whose vertex is near the query or is the given object. Listed supplies the points,
 * and the shared helpers make probes around them and compare both kinds of search. The cases go
 * from hand-placed points at cell borders, through a chain of edits to one set, to a dense random
 * cluster. Listing order matters throughout, because a nearer vertex further down the list must
 * not win.
 */
#include "model/vertex_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "support/vertex_set_checks.h"

namespace {

// A cell border of the index (cells are 2^-10 wide, borders at odd multiples of 2^-11)
// and the float tolerance.
const float kBorder = 1.0f / 2048.0f;
const float kE = VEC_EPSILON;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Vertices the set refers to but does not own.
struct Listed {
    // A deque leaves its elements in place when it grows at the back, so the pointers in set stay
    // valid. A vector could move the points and leave them dangling.
    std::deque<Vector_3D> points;
    CVertexSet set;

    Vector_3D* Add(const Vector_3D& p) {
        points.push_back(p);
        // Lists the stored copy's address, not that of p, which may be a temporary.
        set.push_back(&points.back());
        return &points.back();
    }
};

TEST(VertexSet, FirstListedMatchNotTheNearest) {
    const float b = kBorder;
    struct Case {
        const char* what;
        std::vector<Vector_3D> listed;
        Vector_3D query;
        int first;
    };
    // The last number is the expected index, with -1 for no match. In the first case the query is
    // 8e-6 from entry 0 and 1e-6 from entry 1, in the next cell; both are near, so 0 is right.
    const Case cases[] = {
        {"farther first, in the lower cell",
         {{b - 6e-6f, 0, 0}, {b + 3e-6f, 0, 0}},
         {b + 2e-6f, 0, 0},
         0},
        {"farther first, in the higher cell",
         {{b + 6e-6f, 0, 0}, {b - 3e-6f, 0, 0}},
         {b - 1e-6f, 0, 0},
         0},
        {"nearer one only within reach",
         {{b + 2e-5f, 0, 0}, {b - 3e-6f, 0, 0}},
         {b + 1e-6f, 0, 0},
         1},
        {"across the corner of eight cells",
         {{0.5f, 0.5f, 0.5f}, {b + 4e-6f, b + 4e-6f, b + 4e-6f}},
         {b - 1e-6f, b - 1e-6f, b - 1e-6f},
         1},
        {"across a border on y and z only",
         {{b + 5e-6f, -b + 1e-5f, b}, {b + 5e-6f, -b + 3e-6f, b - 1e-6f}},
         {b + 5e-6f, -b - 2e-6f, b + 1e-6f},
         1},
        {"exactly the tolerance apart", {{0, 0, 0}}, {kE, 0, 0}, -1},
        {"just inside the tolerance", {{0, 0, 0}}, {std::nextafter(kE, 0.0f), 0, 0}, 0},
        {"the tolerance apart at a border, rounded nearer", {{b, 0, 0}}, {b - kE, 0, 0}, 0},
        {"twice the tolerance apart at a border", {{b, 0, 0}}, {b - 2 * kE, 0, 0}, -1},
        {"negative zero against zero", {{-0.0f, 0, 0}}, {0, -0.0f, 0}, 0},
        {"either side of zero", {{0, 0, 0}}, {-9e-6f, 0, -0.0f}, 0},
        {"too far", {{0, 0, 0}}, {2e-5f, 0, 0}, -1},
        {"beside a far vertex", {{1, 1, 1}, {3e6f, 0, 0}}, {3e6f, 0, 5e-6f}, 1},
        {"a far query", {{1, 1, 1}, {3e6f, 1, 1}}, {3e6f, 1, 1}, 1},
        {"a huge query", {{1, 1, 1}}, {1e30f, 1, 1}, -1},
        {"either side of the grid's limit",
         {{1048575.9375f, 0, 0}, {1048576.0f, 0, 0}},
         {1048576.0f, 0, 0},
         1},
        {"NaN is near nothing", {{kNaN, 0, 0}, {0, 0, 0}}, {kNaN, 0, 0}, -1},
        {"infinity is near nothing", {{kInf, 0, 0}, {0, 0, 0}}, {kInf, 0, 0}, -1},
        {"a listed NaN passed over", {{kNaN, 0, 0}, {0, 0, 0}}, {0, 0, 5e-6f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listed l;
        for (const Vector_3D& p : c.listed) {
            l.Add(p);
        }
        EXPECT_EQ(LinearFirst(l.set, c.query, nullptr), c.first); // the case means what it says
        EXPECT_EQ(l.set.FindFirstNear(c.query), c.first);
        std::vector<Vector_3D> probes;
        // Goes beyond the one expected answer by comparing the searches at points around the query
        // too.
        AddProbesAround(c.query, probes);
        EXPECT_TRUE(SearchesAgree(l.set, probes));
    }
}

TEST(VertexSet, TheObjectItselfCountsWhereverItLies) {
    Listed l;
    Vector_3D* a = l.Add({1, 2, 3});
    Vector_3D* nan = l.Add({kNaN, 0, 0});
    Vector_3D* b = l.Add({1, 2, 3.000005f}); // near a: listed directly, as a merge may
    // b is entry 2, but a is near it and listed earlier, so the nearness match at 0 comes before
    // the object's own entry.
    EXPECT_EQ(l.set.FindFirst(*b, b), 0);
    // NaN is near nothing, not even itself, so this entry can be found by identity alone.
    EXPECT_EQ(l.set.FindFirst(*nan, nan), 1);
    EXPECT_EQ(l.set.FindFirst(*a, a), 0);
    l.set.push_back(a); // the same object twice: the first entry answers
    // No listed point is near (7,7,7), so the answer comes from the object, which now stands at
    // entries 0 and 3.
    EXPECT_EQ(l.set.FindFirst(Vector_3D(7, 7, 7), a), 0);
    Vector_3D other(1, 2, 3);
    EXPECT_FALSE(l.set.Holds(&other));
    EXPECT_TRUE(l.set.Holds(nan));
    // An object that is not listed can still match by position: other lies exactly where a does.
    EXPECT_EQ(l.set.FindFirst(other, &other), 0);
}

TEST(VertexSet, EveryEditKeepsTheSearchesExact) {
    Listed l;
    const float b = kBorder;
    std::vector<Vector_3D*> v;
    for (int i = 0; i < 40; ++i) {
        // Pairs a little under the tolerance apart, straddling cell borders.
        const float x = b * static_cast<float>(i / 2) + (i % 2 == 0 ? -4e-6f : 4e-6f);
        v.push_back(l.Add({x, 0.25f, -b}));
    }
    std::vector<Vector_3D> probes;
    // Made once from all forty points, so later steps also query places whose vertices have left
    // the set.
    for (const Vector_3D& p : l.points) {
        AddProbesAround(p, probes);
    }
    CVertexSet& s = l.set;
    // Captures probes by reference, so a probe added later is used by the steps after it.
    const auto agree = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(SearchesAgree(s, probes));
    };
    agree("pushed");
    s.pop_back();
    EXPECT_FALSE(s.Holds(v[39]));
    agree("popped at the back");
    s.pop_front();
    EXPECT_FALSE(s.Holds(v[0]));
    // v[0] and v[1] are 8e-6 apart, so a query at the removed point finds its partner, whose index
    // has dropped from 1 to 0.
    EXPECT_EQ(s.FindFirstNear(*v[0]), 0); // v[1] is now first
    agree("popped at the front");
    s.remove(v[10]);
    agree("removed from the middle");

    Listed more;
    for (int i = 0; i < 30; ++i) {
        more.Add({b * static_cast<float>(i) + 1e-6f, 0.25f, -b + 2e-6f});
    }
    // Thirty entries go in at index 5, so every later vertex moves up by thirty and the search
    // must report the new positions. The points still belong to more, which has to outlive their
    // use in s.
    s.splice(s.begin() + 5, more.set);
    EXPECT_TRUE(more.set.empty());
    EXPECT_EQ(s[5], &more.points[0]);
    agree("spliced into the middle");
    Listed tail;
    for (int i = 0; i < 30; ++i) {
        tail.Add({b * static_cast<float>(i) - 2e-6f, 0.25f, -b});
    }
    s.splice(s.end(), tail.set);
    agree("spliced at the end");

    *v[20] = Vector_3D(5, 5, 5); // moved in place, then re-indexed
    // Writing through the pointer goes past the set, so the index has to be rebuilt before the
    // next search.
    s.Reindex();
    probes.push_back(Vector_3D(5, 5, 5.000001f));
    EXPECT_EQ(s.FindFirstNear(Vector_3D(5, 5, 5.000001f)),
              LinearFirst(s, Vector_3D(5, 5, 5.000001f), nullptr));
    // Rules out both searches agreeing on -1, which the comparison above would accept.
    EXPECT_GE(s.FindFirstNear(Vector_3D(5, 5, 5.000001f)), 0);
    agree("moved and re-indexed");

    s.clear();
    EXPECT_EQ(s.FindFirstNear(*v[1]), -1);
    EXPECT_FALSE(s.Holds(v[1]));
    // Refilling shows that no entry from before the clear is left to disturb the searches.
    s.push_back(v[1]);
    agree("cleared and refilled");
}

TEST(VertexSet, DenseClusterAgreesWithTheWalk) {
    // Thousands of points in a box a few tolerances wide around a corner of eight cells,
    // some on a grid of exact float steps, listed with near duplicates: every query has
    // several near entries, and the first listed is rarely the nearest.
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<float> offset(-4e-5f, 4e-5f);
    std::uniform_int_distribution<int> step(-8, 8);
    Listed l;
    for (int i = 0; i < 3000; ++i) {
        // Every fifth point takes x and z from 17 steps each, giving 289 places for 600 points, so
        // exact duplicates are certain. The rest are spread evenly over the box.
        if (i % 5 == 0) {
            l.Add({kBorder + static_cast<float>(step(rng)) * 5e-6f, kBorder,
                   -kBorder + static_cast<float>(step(rng)) * 5e-6f});
        } else {
            l.Add({kBorder + offset(rng), kBorder + offset(rng), -kBorder + offset(rng)});
        }
    }
    std::vector<Vector_3D> probes;
    for (int i = 0; i < 4000; ++i) {
        probes.push_back({kBorder + offset(rng), kBorder + offset(rng), -kBorder + offset(rng)});
    }
    for (int i = 0; i < 300; ++i) {
        // Multiples of ten up to 2990 are also multiples of five, so these probes all surround
        // points on the stepped grid, where distances fall close to the tolerance.
        AddProbesAround(l.points[static_cast<std::size_t>(i) * 10], probes);
    }
    EXPECT_TRUE(SearchesAgree(l.set, probes));
}

} // namespace
