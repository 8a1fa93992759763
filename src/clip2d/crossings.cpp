#include "clip2d/crossings.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "clip2d/polygon.h"

namespace {

// Exact range test, forgiven when the value lies within epsilon (inclusive) of the
// segment's first end.
bool InRangeFromFirstEnd(double v, double first, double second) {
    if (std::fabs(v - first) <= VEC_EPSILON_D) {
        return true;
    }
    return std::min(first, second) <= v && v <= std::max(first, second);
}

double Dot(const Vector_2D& a, const Vector_2D& b) {
    return a.x * b.x + a.y * b.y;
}

// Cramer's rule on the two lines with the range tests of IntersectSegments. Its
// determinant is not normalised, so short segments read as parallel; with shortOnes such
// segments meet unless their directions are parallel within 1e-9. A crossing missed there
// split no stretch, and a stretch running out of clip was kept whole.
int MeetSegments(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                 double y3, double x4, double y4, bool shortOnes) {
    const double a1 = y2 - y1;
    const double b1 = x1 - x2;
    const double c1 = y2 * x1 - x2 * y1;
    const double a2 = y4 - y3;
    const double b2 = x3 - x4;
    const double c2 = y4 * x3 - x4 * y3;
    const double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) < VEC_EPSILON_D &&
        (!shortOnes || std::fabs(det) < 1e-9 * std::hypot(a1, b1) * std::hypot(a2, b2))) {
        return 0;
    }
    const double px = (b2 * c1 - b1 * c2) / det;
    const double py = (a1 * c2 - a2 * c1) / det;
    if (!InRangeFromFirstEnd(px, x1, x2) || !InRangeFromFirstEnd(py, y1, y2) ||
        !InRangeFromFirstEnd(px, x3, x4) || !InRangeFromFirstEnd(py, y3, y4)) {
        return 0;
    }
    x = px;
    y = py;
    return 1;
}

} // namespace

int IntersectSegments(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                      double y3, double x4, double y4) {
    return MeetSegments(x, y, x1, y1, x2, y2, x3, y3, x4, y4, false);
}

int OverlapSegments(const Vector_2D* a, const Vector_2D* b, const Vector_2D* c, const Vector_2D* d,
                    Vector_2D* out1, Vector_2D* out2) {
    if ((Distance(*a, *c) < VEC_EPSILON_D && Distance(*b, *d) < VEC_EPSILON_D) ||
        (Distance(*a, *d) < VEC_EPSILON_D && Distance(*b, *c) < VEC_EPSILON_D)) {
        *out1 = *a;
        *out2 = *b;
        return 1;
    }
    const Vector_2D d1 = Normalized(*b - *a);
    const Vector_2D d2 = Normalized(*d - *c);
    if (std::fabs(d2.y * d1.x - d2.x * d1.y) > VEC_EPSILON_D) {
        return 0;
    }
    Vector_2D w = Normalized(*b - *c);
    if (Length(w) < VEC_EPSILON_D) {
        w = Normalized(*b - *d);
    }
    if (std::fabs(w.y * d1.x - w.x * d1.y) > VEC_EPSILON_D) {
        return 0;
    }
    const double tB = Dot(*b - *a, d1);
    const double tC = Dot(*c - *a, d1);
    const double tD = Dot(*d - *a, d1);
    const double lo = std::min(tC, tD);
    const double hi = std::max(tC, tD);
    if (hi < 0.0 || tB < lo) {
        return 0;
    }
    const double s0 = std::max(lo, 0.0);
    const double s1 = std::min(tB, hi);
    *out1 = *a + d1 * s0;
    *out2 = *a + d1 * s1;
    return std::fabs(s1 - s0) < VEC_EPSILON_D ? 0 : 1;
}

namespace {

// FindVertexAt's test: false only where Distance(a, b) < VEC_EPSILON_D is false, the
// coordinate differences tried first.
bool Near(const Vector_2D& a, const Vector_2D& b) {
    constexpr double kReach = 2e-5;
    return std::fabs(a.x - b.x) < kReach && std::fabs(a.y - b.y) < kReach &&
           Distance(a, b) < VEC_EPSILON_D;
}

bool AnyNear(const std::vector<Vector_2D*>& points, const Vector_2D& p) {
    for (const Vector_2D* q : points) {
        if (Near(*q, p)) {
            return true;
        }
    }
    return false;
}

bool Moderate(const Vector_2D& p) {
    return std::fabs(p.x) < 1e6 && std::fabs(p.y) < 1e6;
}

} // namespace

RegionEdges::RegionEdges(Polygon_2D* region, const std::vector<char>* apart)
    : m_pRegion(region), m_Min(1e11, 1e11), m_Max(-1e11, -1e11) {
    region->GetBounds(m_Min, m_Max, Vector_2D(0.0, 0.0));
    m_OneRing = region->m_Children.empty() && IsAreaRing(*region);
    m_Moderate = true;
    int count = 0;
    ForEachRing(region, [&](Polygon_2D& polygon) {
        Ring ring;
        ring.polygon = &polygon;
        ring.area = IsAreaRing(polygon);
        ring.firstEdge = count;
        count += static_cast<int>(polygon.m_Vertices.size());
        if (ring.area) {
            ring.points.assign(polygon.m_Vertices.begin(), polygon.m_Vertices.end());
            const std::size_t index = m_Rings.size();
            RingSuccessors(polygon, ring.next,
                           apart != nullptr && index < apart->size() && (*apart)[index] != 0);
            ring.edges.reserve(ring.points.size());
            for (std::size_t i = 0; i < ring.points.size(); ++i) {
                const Vector_2D& w = *ring.points[i];
                const Vector_2D& w2 = *ring.next[i];
                ring.edges.push_back(Edge{std::min(w.x, w2.x), std::max(w.x, w2.x),
                                          std::min(w.y, w2.y), std::max(w.y, w2.y), Near(w, w2)});
                m_Moderate = m_Moderate && Moderate(w);
            }
        }
        m_Rings.push_back(std::move(ring));
    });
}

PolygonSide RegionEdges::Side(const Vector_2D& p) const {
    if (m_Max.x < p.x || m_Min.x > p.x || m_Max.y < p.y || m_Min.y > p.y) {
        return PolygonSide::Outside;
    }
    if (m_OneRing) {
        return CastAgainst(p, m_Rings.front());
    }
    bool inside = false;
    for (const Ring& ring : m_Rings) {
        if (!ring.area) {
            continue;
        }
        const PolygonSide side = CastAgainst(p, ring);
        if (side == PolygonSide::Boundary) {
            return side;
        }
        if (side == PolygonSide::Inside) {
            inside = !inside;
        }
    }
    return inside ? PolygonSide::Inside : PolygonSide::Outside;
}

// The ray cast of ClassifyPointInPolygon against one ring (see polygon.cpp), its
// successors taken from the ring's list.
PolygonSide RegionEdges::CastAgainst(const Vector_2D& p, const Ring& ring) const {
    int count = 0;
    for (std::size_t i = 0; i < ring.points.size(); ++i) {
        const Vector_2D* v = ring.points[i];
        if (Near(*v, p)) {
            return PolygonSide::Boundary;
        }
        const Vector_2D* n = ring.next[i];
        if (Near(*n, p)) {
            return PolygonSide::Boundary;
        }
        if (OnEdgeOrCount(p, *v, *n, count)) {
            return PolygonSide::Boundary;
        }
    }
    return count % 2 == 1 ? PolygonSide::Inside : PolygonSide::Outside;
}

void RegionEdges::Crossings(const Vector_2D* from, const Vector_2D* to, int subjectEdge,
                            PointStore& store, std::vector<Vector_2D*>& out) const {
    out.clear();
    // Pairwise apart, as the add rule keeps a ring.
    std::vector<Vector_2D*>& found = out;
    // Clip edges that run along from->to, with their names: their inner ends are added
    // once every crossing edge has had its turn. (This list and nearCorners below are
    // kept from call to call on each thread, so that a walk allocates them once.)
    thread_local std::vector<std::pair<const Vector_2D*, int>> alongEnds;
    alongEnds.clear();
    const Vector_2D along = *to - *from;
    const double alongLength = Length(along);
    // Within the tolerance of the subject edge's line, measured across it: the test that
    // decides which stretches run along a clip edge, so the ends of such an edge split
    // the subject edge even where the two are too far from parallel for OverlapSegments
    // (an offset within the tolerance over a short clip edge).
    const auto nearLine = [&](const Vector_2D* p) {
        const Vector_2D r = *p - *from;
        return std::fabs(along.x * r.y - along.y * r.x) < VEC_EPSILON_D * alongLength;
    };
    // A clip edge whose box lies more than 4 tolerances from the subject edge's box on x
    // or y gives nothing: a meeting point lies within a tolerance (and its rounding) of
    // both boxes, and an end of an edge taken as running along is added only when it
    // lies within the tolerance of from->to (near its line, between its ends); an edge
    // that runs along only skips the meeting test, which finds nothing there either. The
    // second holds up to the rounding of the cross and dot products, small against the
    // margin for coordinates below 1e6.
    const bool passOver = m_Moderate && Moderate(*from) && Moderate(*to);
    const double sMinX = std::min(from->x, to->x);
    const double sMaxX = std::max(from->x, to->x);
    const double sMinY = std::min(from->y, to->y);
    const double sMaxY = std::max(from->y, to->y);
    // Clip corners within the tolerance of from->to, between its ends: each splits the
    // subject edge where no crossing lies near it. The meeting test forgives a miss only
    // near an edge's first end, so a corner just beside the subject edge whose edges meet
    // its line farther off gives no crossing, and a stretch passing by it would be judged
    // by a midpoint that reads as on the boundary.
    thread_local std::vector<std::pair<const Vector_2D*, int>> nearCorners;
    nearCorners.clear();
    for (const Ring& ring : m_Rings) {
        // A ring of fewer than three points bounds nothing and has no edge to cross.
        if (!ring.area) {
            continue;
        }
        for (std::size_t i = 0; i < ring.points.size(); ++i) {
            const Edge& edge = ring.edges[i];
            if (passOver) {
                const double gapX = std::max(edge.minX - sMaxX, sMinX - edge.maxX);
                const double gapY = std::max(edge.minY - sMaxY, sMinY - edge.maxY);
                if (gapX > 4.0 * VEC_EPSILON_D || gapY > 4.0 * VEC_EPSILON_D) {
                    continue;
                }
            }
            const int clipEdge = ring.firstEdge + static_cast<int>(i);
            const Vector_2D* w = ring.points[i];
            const bool wNearLine = alongLength >= VEC_EPSILON_D && nearLine(w);
            if (wNearLine) {
                nearCorners.emplace_back(w, clipEdge);
            }
            if (edge.isShort) {
                continue;
            }
            const Vector_2D* w2 = ring.next[i];
            // A clip edge along the subject edge gives no crossing; its neighbours supply
            // the crossings at the ends of the shared stretch.
            Vector_2D overlapStart;
            Vector_2D overlapEnd;
            if (OverlapSegments(from, to, w, w2, &overlapStart, &overlapEnd) == 1 ||
                (wNearLine && nearLine(w2))) {
                alongEnds.emplace_back(w, clipEdge);
                alongEnds.emplace_back(w2, clipEdge);
                continue;
            }
            double x = 0.0;
            double y = 0.0;
            if (MeetSegments(x, y, from->x, from->y, to->x, to->y, w->x, w->y, w2->x, w2->y,
                             true) == 1) {
                Vector_2D* crossing = store.Make(x, y);
                crossing->m_Edges = CrossingEdges{subjectEdge, clipEdge};
                if (!AnyNear(found, *crossing)) {
                    found.push_back(crossing);
                }
            }
        }
    }

    const auto key = [&](const Vector_2D* p) { return Dot(*p - *from, along); };
    // A neighbouring edge misses the end of a shared stretch when it is nearly parallel to
    // the subject edge or rounding puts the meeting point just off its far end: the end of
    // the clip edge itself is taken then, if it lies inside from->to.
    alongEnds.insert(alongEnds.end(), nearCorners.begin(), nearCorners.end());
    for (const auto& [end, name] : alongEnds) {
        // OverlapSegments judges by angle: over a long subject edge an end far off its line
        // can pass; only an end on the line splits it.
        if (AnyNear(found, *end) || Distance(*end, *from) < VEC_EPSILON_D ||
            Distance(*end, *to) < VEC_EPSILON_D || alongLength < VEC_EPSILON_D || !nearLine(end)) {
            continue;
        }
        const double position = key(end) / alongLength;
        if (position <= 0.0 || position >= alongLength) {
            continue;
        }
        Vector_2D* crossing = store.Make(end->x, end->y);
        crossing->m_Edges = CrossingEdges{subjectEdge, name};
        found.push_back(crossing);
    }

    std::vector<Vector_2D*>& sorted = found;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (std::size_t j = i; j < sorted.size(); ++j) {
            if (key(sorted[j]) < key(sorted[i])) {
                std::swap(sorted[i], sorted[j]);
            }
        }
    }
}

void CollectCrossings(Polygon_2D* clip, const Vector_2D* from, const Vector_2D* to, int subjectEdge,
                      Polygon_2D* out) {
    std::vector<Vector_2D*> crossings;
    RegionEdges(clip).Crossings(from, to, subjectEdge, *out->Store(), crossings);
    for (Vector_2D* p : crossings) {
        out->AddUniqueVertex(p);
    }
}
