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

void CollectCrossings(Polygon_2D* clip, const Vector_2D* from, const Vector_2D* to, int subjectEdge,
                      Polygon_2D* out) {
    Polygon_2D found(out->Store());
    // Clip edges that run along from->to, with their names: their inner ends are added
    // once every crossing edge has had its turn.
    std::vector<std::pair<const Vector_2D*, int>> alongEnds;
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
    int clipEdge = -1;
    ForEachRing(clip, [&](Polygon_2D& ring) {
        // A ring of fewer than three points bounds nothing and has no edge to cross.
        if (!IsAreaRing(ring)) {
            clipEdge += static_cast<int>(ring.m_Vertices.size());
            return;
        }
        for (Vector_2D* w : ring.m_Vertices) {
            ++clipEdge;
            Vector_2D* w2 = ring.NextVertex(w);
            if (Distance(*w, *w2) < VEC_EPSILON_D) {
                continue;
            }
            // A clip edge along the subject edge gives no crossing; its neighbours supply
            // the crossings at the ends of the shared stretch.
            Vector_2D overlapStart;
            Vector_2D overlapEnd;
            if (OverlapSegments(from, to, w, w2, &overlapStart, &overlapEnd) == 1 ||
                (alongLength >= VEC_EPSILON_D && nearLine(w) && nearLine(w2))) {
                alongEnds.emplace_back(w, clipEdge);
                alongEnds.emplace_back(w2, clipEdge);
                continue;
            }
            double x = 0.0;
            double y = 0.0;
            if (MeetSegments(x, y, from->x, from->y, to->x, to->y, w->x, w->y, w2->x, w2->y,
                             true) == 1) {
                Vector_2D* crossing = found.NewPoint(x, y);
                crossing->m_Edges = CrossingEdges{subjectEdge, clipEdge};
                found.AddUniqueVertex(crossing);
            }
        }
    });

    const auto key = [&](const Vector_2D* p) { return Dot(*p - *from, along); };
    // A neighbouring edge misses the end of a shared stretch when it is nearly parallel to
    // the subject edge or rounding puts the meeting point just off its far end: the end of
    // the clip edge itself is taken then, if it lies inside from->to.
    for (const auto& [end, name] : alongEnds) {
        // OverlapSegments judges by angle: over a long subject edge an end far off its line
        // can pass; only an end on the line splits it.
        if (found.FindVertexAt(*end) != nullptr || Distance(*end, *from) < VEC_EPSILON_D ||
            Distance(*end, *to) < VEC_EPSILON_D || alongLength < VEC_EPSILON_D || !nearLine(end)) {
            continue;
        }
        const double position = key(end) / alongLength;
        if (position <= 0.0 || position >= alongLength) {
            continue;
        }
        Vector_2D* crossing = found.NewPoint(end->x, end->y);
        crossing->m_Edges = CrossingEdges{subjectEdge, name};
        found.AddUniqueVertex(crossing);
    }

    std::vector<Vector_2D*> sorted(found.m_Vertices.begin(), found.m_Vertices.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (std::size_t j = i; j < sorted.size(); ++j) {
            if (key(sorted[j]) < key(sorted[i])) {
                std::swap(sorted[i], sorted[j]);
            }
        }
    }
    for (Vector_2D* p : sorted) {
        out->AddUniqueVertex(p);
    }
}
