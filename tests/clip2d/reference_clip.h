#pragma once

// The planar clipper as it was before its walks were made ready per region (edges listed
// with their successors, far edges passed over, near searches narrowed): every successor
// by NextVertex, every near search from the head, every region test from scratch. The
// clipper must give exactly what this gives.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "clip2d/clip_observer.h"
#include "clip2d/crossings.h"
#include "clip2d/intersect.h"
#include "clip2d/polygon.h"

namespace reference_clip {

inline double Dot(const Vector_2D& a, const Vector_2D& b) {
    return a.x * b.x + a.y * b.y;
}

inline bool InRangeFromFirstEnd(double v, double first, double second) {
    if (std::fabs(v - first) <= VEC_EPSILON_D) {
        return true;
    }
    return std::min(first, second) <= v && v <= std::max(first, second);
}

// Cramer's rule on the two lines with the range tests of IntersectSegments. Its
// determinant is not normalised, so short segments read as parallel; with shortOnes such
// segments meet unless their directions are parallel within 1e-9. A crossing missed there
// split no stretch, and a stretch running out of clip was kept whole.
inline int MeetSegments(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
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

inline void Crossings(Polygon_2D* clip, const Vector_2D* from, const Vector_2D* to, int subjectEdge,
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
    // Clip corners within the tolerance of from->to split it too, where no crossing lies
    // near them (the clipper's cut at a corner passed by without a crossing).
    std::vector<std::pair<const Vector_2D*, int>> nearCorners;
    int clipEdge = -1;
    ForEachRing(clip, [&](Polygon_2D& ring) {
        // A ring of fewer than three points bounds nothing and has no edge to cross.
        if (!IsAreaRing(ring)) {
            clipEdge += static_cast<int>(ring.m_Vertices.size());
            return;
        }
        for (Vector_2D* w : ring.m_Vertices) {
            ++clipEdge;
            if (alongLength >= VEC_EPSILON_D && nearLine(w)) {
                nearCorners.emplace_back(w, clipEdge);
            }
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
    alongEnds.insert(alongEnds.end(), nearCorners.begin(), nearCorners.end());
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

// Unlinks G's points, removes G from owner's children and deletes it.
inline void DiscardChild(Polygon_2D* owner, Polygon_2D* child) {
    owner->m_Children.remove(child);
    child->Clear();
    delete child;
}

// The clean-up of an operand: the collinear points of every ring first, then the doubled
// and collinear points of every ring.
inline void CleanUp(Polygon_2D* operand) {
    ForEachRing(operand, [](Polygon_2D& ring) { RemoveCollinearVertices(&ring); });
    operand->Simplify();
}

inline double Cross(const Vector_2D& a, const Vector_2D& b) {
    return a.x * b.y - a.y * b.x;
}

inline double SignedArea(const Polygon_2D& ring) {
    double sum = 0.0;
    for (const Vector_2D* v : ring.m_Vertices) {
        sum += Cross(*v, *ring.NextVertex(v));
    }
    return sum / 2.0;
}

inline double SegmentDistance(const Vector_2D& p, const Vector_2D& a, const Vector_2D& b) {
    const Vector_2D ab = b - a;
    const double len2 = Dot(ab, ab);
    double t = len2 > 0.0 ? Dot(p - a, ab) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return Distance(p, a + ab * t);
}

// Whether ring lies inside other, told by the first of its points (then of its edge
// midpoints) that is not on other's boundary: rings of a region may touch at points.
inline bool RingInside(const Polygon_2D& ring, const Polygon_2D& other) {
    for (const Vector_2D* p : ring.m_Vertices) {
        const PolygonSide side = ClassifyPointInPolygon(*p, &other);
        if (side != PolygonSide::Boundary) {
            return side == PolygonSide::Inside;
        }
    }
    for (const Vector_2D* p : ring.m_Vertices) {
        const Vector_2D mid = (*p + *ring.NextVertex(p)) * 0.5;
        const PolygonSide side = ClassifyPointInPolygon(mid, &other);
        if (side != PolygonSide::Boundary) {
            return side == PolygonSide::Inside;
        }
    }
    return false;
}

// On which side of its rings' edges a region's interior lies, worked out for a ring only
// when a stretch along it asks (most clips never do).
class InteriorSides {
  public:
    explicit InteriorSides(Polygon_2D* region) : m_pRegion(region) {}

    // True when the region's interior lies to the left of the ring's edges taken in ring
    // order: the ring winds counter-clockwise and lies inside an even number of the
    // region's other rings, or clockwise and inside an odd number.
    bool Left(const Polygon_2D* ring) {
        for (const auto& [known, left] : m_Known) {
            if (known == ring) {
                return left;
            }
        }
        int depth = 0;
        ForEachRing(m_pRegion, [&](Polygon_2D& other) {
            if (&other != ring && IsAreaRing(other) && RingInside(*ring, other)) {
                ++depth;
            }
        });
        const bool left = (SignedArea(*ring) > 0.0) != (depth % 2 == 1);
        m_Known.emplace_back(ring, left);
        return left;
    }

  private:
    Polygon_2D* m_pRegion;
    std::vector<std::pair<const Polygon_2D*, bool>> m_Known;
};

// The nearest edge of the region's rings parallel to dir within the tolerance of the
// midpoint; forward when dir runs the edge's way. Null ring when there is none.
struct AlongEdge {
    const Polygon_2D* ring = nullptr;
    bool forward = false;
};

inline AlongEdge NearestParallelEdge(Polygon_2D* region, const Vector_2D& dir,
                                     const Vector_2D& mid) {
    AlongEdge found;
    if (Length(dir) == 0.0) {
        return found;
    }
    double nearest = VEC_EPSILON_D;
    ForEachRing(region, [&](Polygon_2D& ring) {
        if (!IsAreaRing(ring)) {
            return;
        }
        for (const Vector_2D* w : ring.m_Vertices) {
            const Vector_2D* w2 = ring.NextVertex(w);
            // An edge whose box, widened by the reach, misses the midpoint is farther away
            // than the reach: skipped before its direction is worked out.
            const double reach = VEC_EPSILON_D;
            if (mid.x < std::min(w->x, w2->x) - reach || mid.x > std::max(w->x, w2->x) + reach ||
                mid.y < std::min(w->y, w2->y) - reach || mid.y > std::max(w->y, w2->y) + reach) {
                continue;
            }
            const Vector_2D e = Normalized(*w2 - *w);
            if (Length(e) == 0.0 || std::fabs(Cross(dir, e)) > VEC_EPSILON_D) {
                continue;
            }
            const double d = SegmentDistance(mid, *w, *w2);
            if (d < nearest) {
                nearest = d;
                found.ring = &ring;
                found.forward = Dot(dir, e) > 0.0;
            }
        }
    });
    return found;
}

// The edge a stretch runs along: parallel to the subject edge it lies on, else to the
// stretch itself.
inline AlongEdge FindAlongEdge(Polygon_2D* region, const Vector_2D& stretchDir,
                               const Vector_2D& edgeDir, const Vector_2D& mid) {
    const AlongEdge byEdge = NearestParallelEdge(region, edgeDir, mid);
    return byEdge.ring != nullptr ? byEdge : NearestParallelEdge(region, stretchDir, mid);
}

inline bool BoundsArea(Polygon_2D* region) {
    bool found = false;
    ForEachRing(region, [&](Polygon_2D& ring) { found = found || ring.m_Vertices.size() >= 3; });
    return found;
}

using AlongStretches = std::vector<std::pair<Vector_2D, Vector_2D>>;
inline void InsideFragments(Polygon_2D* subject, Polygon_2D* clip, Polygon_2D* result,
                            SharedStretch shared, ClipObserver* observer,
                            const std::vector<Polygon_2D*>* first, AlongStretches* alongOut,
                            const AlongStretches* firstAlong);

inline Polygon_2D* Intersect(Polygon_2D* section, Polygon_2D* face, ClipObserver* observer) {
    auto* result = new Polygon_2D();
    if (section == nullptr || face == nullptr) {
        return result;
    }
    // Each clean-up touches only its own operand's rings, so cleaning one operand fully
    // before the other gives what the passes interleaved would.
    CleanUp(face);
    CleanUp(section);

    // An operand without a ring of three points or more bounds nothing (a single point has
    // no neighbours, and the two edges of a two-point ring run along each other).
    if (!BoundsArea(section) || !BoundsArea(face)) {
        return result;
    }

    // The result's ring and its fragments link the operands' own points.
    result->KeepPointsOf(*section);
    result->KeepPointsOf(*face);
    AlongStretches faceAlong;
    InsideFragments(face, section, result, SharedStretch::Keep, observer, nullptr, &faceAlong,
                    nullptr);
    // What the face's fragments hold, and what its walk read as along the section's edges,
    // the section's walk leaves out.
    const std::vector<Polygon_2D*> faceFragments(result->m_Children.begin(),
                                                 result->m_Children.end());
    InsideFragments(section, face, result, SharedStretch::Drop, observer, &faceFragments, nullptr,
                    &faceAlong);
    JoinFragments(result, observer);

    // A chain of fewer than three points encloses nothing: a touch, or a stretch whose
    // other sides were all dropped.
    for (auto it = result->m_Children.begin(); it != result->m_Children.end();) {
        Polygon_2D* chain = *it++;
        if (chain->m_Vertices.size() < 3) {
            if (observer != nullptr) {
                observer->ChainDropped(*chain);
            }
            DiscardChild(result, chain);
        }
    }
    if (result->m_Vertices.empty() && !result->m_Children.empty()) {
        Polygon_2D* first = result->m_Children.front();
        for (Vector_2D* p : first->m_Vertices) {
            result->AddUniqueVertex(p);
        }
        DiscardChild(result, first);
    }
    UntangleRings(result);
    return result;
}

// Farther than the tolerance from every edge of the region.
inline bool ClearOfEdges(Polygon_2D* region, const Vector_2D& p) {
    bool clear = true;
    ForEachRing(region, [&](Polygon_2D& ring) {
        for (Vector_2D* v : ring.m_Vertices) {
            Vector_2D* n = ring.NextVertex(v);
            if (n != nullptr && SegmentDistance(p, *v, *n) < VEC_EPSILON_D) {
                clear = false;
            }
        }
    });
    return clear;
}

// Some fragment has two points, one near a and one near b (not one point near both).
inline bool OneFragmentHolds(const std::vector<Polygon_2D*>& fragments, const Vector_2D& a,
                             const Vector_2D& b) {
    for (const Polygon_2D* fragment : fragments) {
        const std::vector<Vector_2D*> points(fragment->m_Vertices.begin(),
                                             fragment->m_Vertices.end());
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = 0; j < points.size(); ++j) {
                if (i != j && Distance(*points[i], a) < VEC_EPSILON_D &&
                    Distance(*points[j], b) < VEC_EPSILON_D) {
                    return true;
                }
            }
        }
    }
    return false;
}

inline void InsideFragments(Polygon_2D* subject, Polygon_2D* clip, Polygon_2D* result,
                            SharedStretch shared, ClipObserver* observer,
                            const std::vector<Polygon_2D*>* first, AlongStretches* alongOut,
                            const AlongStretches* firstAlong) {
    if (clip == nullptr || subject->m_Vertices.empty()) {
        return;
    }
    if (observer != nullptr) {
        observer->WalkBegun(*subject, *clip);
    }
    InteriorSides subjectSides(subject);
    InteriorSides clipSides(clip);

    // Each ring's edges are cut at their crossings with clip's boundary; a stretch between
    // two cuts is kept when its midpoint is inside clip. One on clip's boundary runs along
    // an edge of clip: it is kept when both interiors lie on the same side of it (and only
    // by the walk that keeps shared stretches), dropped when they lie on opposite sides.
    // A fragment is a run of kept stretches, so a point where the boundaries only touch
    // begins none.
    int edge = -1;
    ForEachRing(subject, [&](Polygon_2D& ring) {
        if (!IsAreaRing(ring)) {
            edge += static_cast<int>(ring.m_Vertices.size());
            return;
        }
        Polygon_2D* cur = nullptr;
        bool open = false;
        // The start of the next stretch. A cut within the tolerance of the one before ends
        // no stretch: the earlier point stands for both (also across a corner).
        Vector_2D* from = nullptr;
        // The unit direction of the subject edge being walked.
        Vector_2D edgeDir;
        const auto kept = [&](const Vector_2D& a, const Vector_2D& b) {
            const Vector_2D mid = (a + b) * 0.5;
            const PolygonSide side = ClassifyPointInRegion(mid, clip);
            // The region test sees the boundary only on edges its ray crosses: a midpoint
            // just off an edge parallel to the ray reads as inside or outside. So the
            // stretch is looked up along clip's edges whatever the test said.
            const AlongEdge along = FindAlongEdge(clip, Normalized(b - a), edgeDir, mid);
            if (along.ring == nullptr) {
                if (side == PolygonSide::Boundary && first != nullptr &&
                    OneFragmentHolds(*first, a, b)) {
                    return false;
                }
                // (Only a stretch that leads into one of the face's fragments.)
                bool endsFragment = false;
                if (first != nullptr) {
                    for (const Polygon_2D* fragment : *first) {
                        if (fragment->m_Vertices.empty()) {
                            continue;
                        }
                        for (const Vector_2D* end :
                             {fragment->m_Vertices.front(), fragment->m_Vertices.back()}) {
                            endsFragment = endsFragment || Distance(*end, a) < VEC_EPSILON_D ||
                                           Distance(*end, b) < VEC_EPSILON_D;
                        }
                    }
                }
                if (side == PolygonSide::Boundary && firstAlong != nullptr && endsFragment) {
                    for (const auto& [p, q] : *firstAlong) {
                        if ((Distance(a, p) < VEC_EPSILON_D && Distance(b, q) < VEC_EPSILON_D) ||
                            (Distance(a, q) < VEC_EPSILON_D && Distance(b, p) < VEC_EPSILON_D)) {
                            return false;
                        }
                    }
                }
                if (side == PolygonSide::Boundary) {
                    // An end outside and clear of the boundary, the other not clear inside.
                    const PolygonSide sa = ClassifyPointInRegion(a, clip);
                    const PolygonSide sb = ClassifyPointInRegion(b, clip);
                    const bool aClear = ClearOfEdges(clip, a);
                    const bool bClear = ClearOfEdges(clip, b);
                    const bool aOut = sa == PolygonSide::Outside && aClear;
                    const bool bOut = sb == PolygonSide::Outside && bClear;
                    const bool aIn = sa == PolygonSide::Inside && aClear;
                    const bool bIn = sb == PolygonSide::Inside && bClear;
                    if ((aOut && !bIn) || (bOut && !aIn)) {
                        return false;
                    }
                }
                return side != PolygonSide::Outside;
            }
            if (alongOut != nullptr) {
                alongOut->emplace_back(a, b);
            }
            const bool subjectLeft = subjectSides.Left(&ring);
            const bool clipLeft = clipSides.Left(along.ring) == along.forward;
            return subjectLeft == clipLeft && shared == SharedStretch::Keep;
        };
        const auto cut = [&](Vector_2D* to) {
            if (Distance(*from, *to) < VEC_EPSILON_D) {
                return;
            }
            if (kept(*from, *to)) {
                if (!open) {
                    cur = result->NewChild();
                    open = true;
                    cur->AddUniqueVertex(from);
                    if (observer != nullptr) {
                        observer->FragmentBegun(*cur);
                    }
                }
                cur->AddUniqueVertex(to);
                if (observer != nullptr) {
                    observer->Stretch(*from, *to, true);
                }
            } else {
                if (observer != nullptr) {
                    if (open) {
                        observer->FragmentClosed(*cur);
                    }
                    observer->Stretch(*from, *to, false);
                }
                open = false;
            }
            from = to;
        };
        for (Vector_2D* v : ring.m_Vertices) {
            ++edge;
            Vector_2D* n = ring.NextVertex(v);
            if (from == nullptr) {
                from = v;
            }
            if (Distance(*v, *n) < VEC_EPSILON_D) {
                continue;
            }
            edgeDir = Normalized(*n - *v);
            // Crossing points are made in the result's store: fragments keep them.
            Polygon_2D crossings(result->Store());
            Crossings(clip, v, n, edge, &crossings);
            for (Vector_2D* x : crossings.m_Vertices) {
                if (Distance(*x, *v) < VEC_EPSILON_D) {
                    continue;
                }
                if (observer != nullptr) {
                    observer->CrossingFound(*x);
                }
                cut(x);
            }
            cut(n);
        }
        if (observer != nullptr && open) {
            observer->FragmentClosed(*cur);
        }
    });
}

// LoadFromFace's loop for one ring: a point is added unless one of the ring lies within
// the tolerance of it.
inline void AddUnlessNear(Polygon_2D& polygon, const Vector_2D& q) {
    if (polygon.FindVertexAt(q) == nullptr) {
        polygon.AddUniqueVertex(polygon.NewPoint(q.x, q.y));
    }
}

} // namespace reference_clip
