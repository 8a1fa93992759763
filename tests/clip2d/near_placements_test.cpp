// Placements at the scale of the tolerance and rings that touch or overlap themselves:
// each fixture is clipped in both argument orders and with every ring in both directions,
// and judged against an exact reference (the even-odd measure of both regions, summed
// over slabs between every corner's and every crossing's height) instead of against
// what the clipper gave before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "ring_checks.h"

namespace {

using clip2d_test::AddRing;
using clip2d_test::Coords;
using clip2d_test::CoordsOf;
using clip2d_test::Describe;

struct Disposer {
    void operator()(Polygon_2D* p) const {
        p->Clear();
        delete p;
    }
};
using PolygonPtr = std::unique_ptr<Polygon_2D, Disposer>;

// The first ring is the polygon's own, the others its children.
using Region = std::vector<Coords>;

PolygonPtr MakeRegion(const Region& rings) {
    PolygonPtr poly(new Polygon_2D());
    for (const auto& [x, y] : rings.front()) {
        poly->AddUniqueVertex(poly->NewPoint(x, y));
    }
    for (std::size_t i = 1; i < rings.size(); ++i) {
        Polygon_2D* child = poly->NewChild();
        for (const auto& [x, y] : rings[i]) {
            child->AddUniqueVertex(child->NewPoint(x, y));
        }
    }
    return poly;
}

Region Flipped(const Region& region, unsigned flips) {
    Region out = region;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if ((flips >> i) & 1u) {
            std::reverse(out[i].begin(), out[i].end());
        }
    }
    return out;
}

std::string DescribeRegion(const Region& region) {
    std::string out;
    for (const Coords& ring : region) {
        out += "[" + Describe(ring) + "] ";
    }
    return out;
}

struct Edge {
    double x0, y0, x1, y1;
};

std::vector<Edge> EdgesOf(const Region& region) {
    std::vector<Edge> edges;
    for (const Coords& ring : region) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const auto& [x0, y0] = ring[i];
            const auto& [x1, y1] = ring[(i + 1) % ring.size()];
            edges.push_back({x0, y0, x1, y1});
        }
    }
    return edges;
}

// The x spans at height y inside an odd number of the rings.
std::vector<std::pair<double, double>> SpansAt(const std::vector<Edge>& edges, double y) {
    std::vector<double> xs;
    for (const Edge& e : edges) {
        if ((e.y0 > y) != (e.y1 > y)) {
            xs.push_back(e.x0 + (e.x1 - e.x0) * (y - e.y0) / (e.y1 - e.y0));
        }
    }
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<double, double>> spans;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        spans.emplace_back(xs[i], xs[i + 1]);
    }
    return spans;
}

double Overlap(const std::vector<std::pair<double, double>>& a,
               const std::vector<std::pair<double, double>>& b) {
    double sum = 0;
    for (const auto& [a0, a1] : a) {
        for (const auto& [b0, b1] : b) {
            sum += std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
        }
    }
    return sum;
}

// The area of the even-odd intersection of a and b (b empty: of a alone). Between two
// heights at which a corner lies or two edges cross, no edge ends or crosses another, so
// the length inside both is linear in the height and its value halfway is exact.
double ExactArea(const Region& a, const Region* b) {
    const std::vector<Edge> ea = EdgesOf(a);
    const std::vector<Edge> eb = b != nullptr ? EdgesOf(*b) : std::vector<Edge>{};
    std::vector<Edge> all = ea;
    all.insert(all.end(), eb.begin(), eb.end());
    std::vector<double> heights;
    for (const Edge& e : all) {
        heights.push_back(e.y0);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const Edge& p = all[i];
            const Edge& q = all[j];
            const double dx1 = p.x1 - p.x0, dy1 = p.y1 - p.y0;
            const double dx2 = q.x1 - q.x0, dy2 = q.y1 - q.y0;
            const double det = dx1 * dy2 - dy1 * dx2;
            if (det == 0) {
                continue;
            }
            const double t = ((q.x0 - p.x0) * dy2 - (q.y0 - p.y0) * dx2) / det;
            const double s = ((q.x0 - p.x0) * dy1 - (q.y0 - p.y0) * dx1) / det;
            if (t > 0 && t < 1 && s > 0 && s < 1) {
                heights.push_back(p.y0 + t * dy1);
            }
        }
    }
    std::sort(heights.begin(), heights.end());
    double area = 0;
    for (std::size_t i = 0; i + 1 < heights.size(); ++i) {
        const double h = heights[i + 1] - heights[i];
        if (h <= 0) {
            continue;
        }
        const double mid = heights[i] + h / 2;
        const auto spans = SpansAt(ea, mid);
        area += h * (b != nullptr ? Overlap(spans, SpansAt(eb, mid)) : Overlap(spans, spans));
    }
    return area;
}

double SignedArea(const Coords& c) {
    double sum = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto& [x0, y0] = c[i];
        const auto& [x1, y1] = c[(i + 1) % c.size()];
        sum += x0 * y1 - x1 * y0;
    }
    return sum / 2;
}

struct NearCase {
    std::string name;
    Region section, face;
    // The result may miss the exact area by this much (the pieces lose the slivers that
    // are narrower than the tolerance).
    double slack;
    // The number of pieces, when the case fixes it.
    int pieces = -1;
    // No ring of the result doubles back on itself (two edges in a row running back
    // along one line), when the case asks.
    bool straight = false;
};

// The number of corners at which a ring turns back along the edge it came by.
int Spikes(const Coords& ring) {
    int spikes = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [x0, y0] = ring[(i + ring.size() - 1) % ring.size()];
        const auto& [x1, y1] = ring[i];
        const auto& [x2, y2] = ring[(i + 1) % ring.size()];
        const double ax = x1 - x0, ay = y1 - y0, bx = x2 - x1, by = y2 - y1;
        const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
        if (lengths > 0 && std::fabs(ax * by - ay * bx) < 1e-3 * lengths && ax * bx + ay * by < 0) {
            ++spikes;
        }
    }
    return spikes;
}

// What the clipper gives for the case in one variant, read two ways: the even-odd area of
// all its rings, and the area of its pieces (outer rings less their holes). They differ
// where pieces overlap.
void CheckVariant(const NearCase& c, const Region& section, const Region& face) {
    const double exact = ExactArea(section, &face);
    PolygonPtr s = MakeRegion(section);
    PolygonPtr f = MakeRegion(face);
    const PolygonPtr r(IntersectPolygons(s.get(), f.get()));
    Region rings;
    if (!r->m_Vertices.empty()) {
        rings.push_back(CoordsOf(*r));
    }
    for (const Polygon_2D* child : r->m_Children) {
        rings.push_back(CoordsOf(*child));
    }
    const double evenOdd = rings.empty() ? 0.0 : ExactArea(rings, nullptr);
    const auto pieces = SplitIntoPieces(*r);
    double piecesArea = 0;
    for (const auto& piece : pieces) {
        piecesArea += std::fabs(SignedArea(CoordsOf(*piece)));
        for (const Polygon_2D* hole : piece->m_Children) {
            piecesArea -= std::fabs(SignedArea(CoordsOf(*hole)));
        }
    }
    EXPECT_NEAR(evenOdd, exact, c.slack) << "result " << DescribeRegion(rings);
    EXPECT_NEAR(piecesArea, exact, c.slack) << "result " << DescribeRegion(rings);
    if (c.pieces >= 0) {
        EXPECT_EQ(static_cast<int>(pieces.size()), c.pieces) << "result " << DescribeRegion(rings);
    }
    if (c.straight) {
        for (const Coords& ring : rings) {
            EXPECT_EQ(Spikes(ring), 0) << "result " << DescribeRegion(rings);
        }
    }
}

// A star of the given points (corners alternately at the outer and the inner radius),
// centred on (dx, dy), its first corner on the x axis of that centre.
Coords Star(int points, double outer, double inner, double dx, double dy) {
    Coords ring;
    for (int k = 0; k < 2 * points; ++k) {
        const double angle = std::numbers::pi * k / points;
        const double r = k % 2 == 0 ? outer : inner;
        ring.emplace_back(dx + r * std::cos(angle), dy + r * std::sin(angle));
    }
    return ring;
}

// A regular n-gon of circumradius r centred on (dx, dy), turned half a step off the axes.
Coords RegularGon(int n, double r, double dx, double dy) {
    Coords ring;
    for (int k = 0; k < n; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / n + std::numbers::pi / n;
        ring.emplace_back(dx + r * std::cos(angle), dy + r * std::sin(angle));
    }
    return ring;
}

std::vector<NearCase> Cases() {
    std::vector<NearCase> cases;
    // Two copies of one polygon whose corners lie just beyond the tolerance apart, each
    // edge within it of its copy: the walks cut each edge at the copy's corners beside it,
    // and a stretch from such a corner runs along the copy's edge off the subject edge's
    // line. The overlap comes out once, as one piece; it may follow either boundary, so it
    // misses the exact area by up to the tolerance times the perimeter.
    cases.push_back({"twelve-cornered star and its copy moved by 1e-5",
                     {Star(12, 10, 4, 0, 0)},
                     {Star(12, 10, 4, 0.6e-5, 0.8e-5)},
                     2e-3,
                     1});
    cases.push_back({"20-gon and its copy moved by 1e-5 along x",
                     {RegularGon(20, 1, 0, 0)},
                     {RegularGon(20, 1, 1e-5, 0)},
                     7e-5,
                     1});
    // Moved by more than twice the tolerance: edges that stand 1.6e-5 apart (the level
    // ones) are apart, not along each other, so the walks cut them where they cross.
    cases.push_back({"20-gon and its copy moved by 1e-4 and -1.6e-5",
                     {RegularGon(20, 1, 0, 0)},
                     {RegularGon(20, 1, 1e-4, -1.6e-5)},
                     1e-9,
                     1});
    // Two squares of half-side 1e-3, the second moved by (1e-3, 8e-6): its lower edge runs
    // 8e-6 above the first's, under the tolerance, which at this size is 0.4 % of the
    // squares. Walked as given the two edges would be one shared stretch and the overlap
    // 1e-3 x 2e-3; the pair is walked scaled (32 times, 3e-3 across), where they lie apart.
    cases.push_back({"squares of 2e-3 whose edges lie 8e-6 apart",
                     {{{-1e-3, -1e-3}, {1e-3, -1e-3}, {1e-3, 1e-3}, {-1e-3, 1e-3}}},
                     {{{0, -0.992e-3}, {2e-3, -0.992e-3}, {2e-3, 1.008e-3}, {0, 1.008e-3}}},
                     1e-15,
                     1});
    // A section corner 9.9e-6 above the face's level edge, its edge from below crossing
    // that edge 3.7e-5 before the corner. The stretch of the face's edge from the crossing
    // to the corner (cut there, the corner being beside the edge) lies on the section's
    // edge, not beside one parallel to the face's edge: it bounds nothing, and the piece
    // turns at the crossing instead of running out to the corner and back.
    cases.push_back({"section corner beside a face edge that its edge crosses just before",
                     {{{-0.94, 0.18}, {-0.93, -0.2}, {-0.19, 9.9e-6}}},
                     {{{-1.3, 0}, {0.7, 0}, {0.7, -0.12}}},
                     1e-9,
                     1,
                     true});
    // Section corners 1.5e-5 outside both slanted edges of a triangle (the ends of chords
    // of an edge of the other solid that passes an edge of this face's solid within the
    // tolerance), the section's edge from each going steeply back in and crossing the
    // face's edge 1.6e-5 later. The stretch from the corner to that crossing has its
    // midpoint within the tolerance of the face's edge but lies outside: kept, it begins
    // a fragment at the corner that no other fragment ends at, and the piece closes
    // across the face.
    {
        const double d = 1.5e-5;
        const double nx = 3.5 / std::hypot(3.5, 2.0);
        const double ny = -2.0 / std::hypot(3.5, 2.0);
        const double px = 1.5 + d * nx;
        const double py = 0.125 + d * ny;
        cases.push_back({"section corners just past both slanted edges of a triangle",
                         {{{0.45, -1.3},
                           {1.5, -0.4},
                           {1.6, -0.05},
                           {px, py},
                           {0.5, 1.1},
                           {-0.5, 1.1},
                           {-px, py},
                           {-1.6, -0.05},
                           {-1.5, -0.4},
                           {-0.45, -1.3}}},
                         {{{-2, 1}, {2, 1}, {0, -2.5}}},
                         1e-9,
                         1});
    }
    // Section corners 9.9e-6 inside the face's edge x = -1, the section bulging out past
    // it between them. The stretch from each corner to where the section's edge crosses
    // the face's edge, 2.2e-5 on, lies on the section's edge, and the face's walk keeps it
    // as running along that edge; the section's walk sees the face's edge only near it
    // and kept it too, which left the overlap a sliver ring beside the piece.
    cases.push_back({"section corners just inside a face edge the section bulges past",
                     {{{0, -0.8},
                       {0.5, 0},
                       {0, 0.8},
                       {-1 + 9.9e-6, 0.5},
                       {-1.02, 0.46},
                       {-1.02, -0.46},
                       {-1 + 9.9e-6, -0.5}}},
                     {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
                     1e-9,
                     1});
    // A thin section whose edge comes up to the face's edge at the corner (0.001, 0) and
    // leaves it steeply, the next corner 2e-5 off the line from the far corner (3.1, -0.31):
    // seen from there the angle is below the tolerance, but the corner is where the
    // section meets the face, and the clean-up keeps it.
    {
        const double ux = -0.99504;
        const double uy = 0.09950;
        const double t = 3e-4;
        const double h = 2e-5;
        cases.push_back({"thin section meeting the face at a corner seen at a small angle",
                         {{{3.1, -0.31},
                           {0.001, 0},
                           {0.001 + t * ux + h * uy, t * uy - h * ux},
                           {0, 2e-4},
                           {3.1, 2e-4}}},
                         {{{0, 0}, {3, 0}, {3, -0.3}}},
                         1e-5,
                         1});
    }
    // A corner of the face lies 4e-6 inside the section's edge x = 4, its two edges
    // leaving it at a shallow angle, so that neither meets the edge's line near enough to
    // the corner to count as a crossing. The stretch of that edge from the face's crossing
    // at y = 1/3 up to the section's corner (4, 4), outside the face, has its midpoint
    // within the tolerance of the face's corner.
    cases.push_back({"face corner beside a section edge, no crossing there",
                     {{{2, 0}, {4, 0}, {4, 4}, {2, 4}}},
                     {{{2.5, -1},
                       {5, -1},
                       {3.5, 1},
                       {3.9, 1.4},
                       {4 - 4e-6, 13.0 / 6.0},
                       {3.9, 2.9},
                       {3.5, 5},
                       {2.5, 5}}},
                     1e-9,
                     1});
    // An hourglass: one ring whose corner (1, 1) lies on its own closing edge, so that it
    // bounds two triangles touching at a point; a band across both keeps two pieces.
    cases.push_back({"hourglass ring touching itself at a point",
                     {{{0.5, -1}, {1.5, -1}, {1.5, 3}, {0.5, 3}}},
                     {{{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}}},
                     1e-12,
                     2});
    // A comb of four thin teeth whose tips reach 7.75e-5 into a band: four pieces of
    // 6e-10 each, their corners just over the tolerance apart.
    {
        const double h = 7.75e-5;
        Coords comb = {{0, 0}, {4, 0}};
        for (int k = 3; k >= 0; --k) {
            const double x = 0.5 + k;
            comb.emplace_back(x + 0.1, 0.5);
            comb.emplace_back(x, 1);
            comb.emplace_back(x - 0.1, 0.5);
        }
        cases.push_back(
            {"four thin pieces", {comb}, {{{-1, 1 - h}, {5, 1 - h}, {5, 2}, {-1, 2}}}, 1e-12, 4});
    }
    // One operand of two rings that overlap, read even-odd: the part inside both is
    // outside. The result is the union with that part as a hole, or the two rings less
    // that part, touching at two points; never two overlapping pieces (their areas
    // would add up to more than the region's).
    cases.push_back({"two overlapping rings of one operand",
                     {{{0, 0}, {3, 0}, {3, 2}, {0, 2}}, {{2, 0.5}, {5, 0.5}, {5, 1.5}, {2, 1.5}}},
                     {{{1, -1}, {4, -1}, {4, 3}, {1, 3}}},
                     1e-12});
    return cases;
}

TEST(NearPlacements, EveryVariantHasTheExactArea) {
    for (const NearCase& c : Cases()) {
        const unsigned ringCount = static_cast<unsigned>(c.section.size() + c.face.size());
        for (unsigned flips = 0; flips < (1u << ringCount); ++flips) {
            const Region a = Flipped(c.section, flips);
            const Region b = Flipped(c.face, flips >> c.section.size());
            for (const bool swap : {false, true}) {
                SCOPED_TRACE(c.name + (swap ? " (swapped)" : "") + "\nsection " +
                             DescribeRegion(swap ? b : a) + "\nface " +
                             DescribeRegion(swap ? a : b));
                CheckVariant(c, swap ? b : a, swap ? a : b);
            }
        }
    }
}

} // namespace
