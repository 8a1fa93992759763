#include "clip2d/intersect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <list>
#include <utility>

#include "clip2d/clip_observer.h"
#include "clip2d/crossings.h"
#include "clip2d/polygon.h"

namespace {

// Unlinks G's points, removes G from owner's children and deletes it.
void DiscardChild(Polygon_2D* owner, Polygon_2D* child) {
    owner->m_Children.remove(child);
    child->Clear();
    delete child;
}

// The clean-up of an operand: the collinear points of every ring first, then the doubled
// and collinear points of every ring. Each pass touches only its own ring, so the two are
// done ring by ring. Returns per ring in walk order whether its entries lie apart.
std::vector<char> CleanUp(Polygon_2D* operand) {
    std::vector<char> apart;
    ForEachRing(operand, [&apart](Polygon_2D& ring) { apart.push_back(CleanUpRing(ring)); });
    return apart;
}

// Appends p to the chain under the add rule, with one difference: where the chain comes
// back to a point it passed before (not its end, and not its first point with p the last
// point taken), the loop since that point is split off as a ring of its own, placed after
// the chain; the chain goes on from that point. So two pieces of a result that touch at a
// point come out as two rings, not as one ring that skips the second visit. Until the
// joining ends, the split ring lists its first point again at its end, which marks it
// closed: nothing absorbs it and it absorbs nothing.
void AbsorbPoint(Polygon_2D* chain, Polygon_2D* owner, Vector_2D* p, bool lastTaken,
                 ClipObserver* observer) {
    auto& ring = chain->m_Vertices;
    Vector_2D* at =
        std::find(ring.begin(), ring.end(), p) != ring.end() ? p : chain->FindVertexAt(*p);
    if (at == nullptr) {
        ring.push_back(p);
        return;
    }
    if (at == ring.back()) {
        return;
    }
    if (at == ring.front() && lastTaken) {
        // The chain closes: marked so as a split ring is, so that no chain that ends at
        // its first point absorbs it (two pieces touching there stay two rings).
        if (ring.size() > 2) {
            ring.push_back(at);
        }
        return;
    }
    const auto from = std::find(ring.begin(), ring.end(), at);
    Polygon_2D* loop = owner->NewChild();
    owner->m_Children.pop_back();
    owner->m_Children.insert(
        std::next(std::find(owner->m_Children.begin(), owner->m_Children.end(), chain)), loop);
    loop->m_Vertices.assign(from, ring.end());
    loop->m_Vertices.push_back(at);
    ring.erase(std::next(from), ring.end());
    if (observer != nullptr) {
        observer->LoopSplitOff(*chain, *loop);
    }
}

// The join told to the observer as the chain will come out: without the mark of a chain
// the join closed (its first point listed again).
void ReportJoin(ClipObserver& observer, Polygon_2D& fragment, const Polygon_2D& absorbed,
                bool reversed) {
    auto& ring = fragment.m_Vertices;
    const bool marked = ring.size() > 1 && ring.front() == ring.back();
    if (marked) {
        ring.pop_back();
    }
    observer.FragmentsJoined(fragment, absorbed, reversed);
    if (marked) {
        ring.push_back(ring.front());
    }
}

double Cross(const Vector_2D& a, const Vector_2D& b) {
    return a.x * b.y - a.y * b.x;
}

double Dot(const Vector_2D& a, const Vector_2D& b) {
    return a.x * b.x + a.y * b.y;
}

double SignedArea(const Polygon_2D& ring) {
    double sum = 0.0;
    for (const Vector_2D* v : ring.m_Vertices) {
        sum += Cross(*v, *ring.NextVertex(v));
    }
    return sum / 2.0;
}

double SegmentDistance(const Vector_2D& p, const Vector_2D& a, const Vector_2D& b) {
    const Vector_2D ab = b - a;
    const double len2 = Dot(ab, ab);
    double t = len2 > 0.0 ? Dot(p - a, ab) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return Distance(p, a + ab * t);
}

// Whether ring lies inside other, told by the first of its points (then of its edge
// midpoints) that is not on other's boundary: rings of a region may touch at points.
bool RingInside(const Polygon_2D& ring, const Polygon_2D& other) {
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

// The edge of the region's rings that a stretch runs along: the nearest edge within the
// tolerance of the stretch's midpoint that is parallel to the subject edge the stretch
// lies on, or, when none is, the nearest such edge parallel to the stretch itself (unit
// directions edgeDir and stretchDir). forward: the stretch runs the edge's way. Null ring
// when there is none (a stretch that only crosses the boundary). A stretch that ends at
// a corner of the region beside the subject edge (a cut within the tolerance of its
// line, not on it) turns off that line by up to the tolerance, which over a short
// stretch is far more than the parallel test allows: a stretch of two nearly coincident
// boundaries, between a corner of each, is parallel to neither edge, and only the
// subject edge's direction finds it (else both walks read it as inside and keep it
// twice). Where no edge runs beside the subject edge, a stretch between two points of
// one edge of the region (a crossing and a corner beside the subject edge) runs along
// that edge, as its own direction tells.
struct AlongEdge {
    const Polygon_2D* ring = nullptr;
    bool forward = false;
};

AlongEdge FindAlongEdge(const RegionEdges& region, const Vector_2D& stretchDir,
                        const Vector_2D& edgeDir, const Vector_2D& mid) {
    AlongEdge byStretch;
    AlongEdge byEdge;
    const bool stretchHasDir = Length(stretchDir) != 0.0;
    const bool edgeHasDir = Length(edgeDir) != 0.0;
    double nearestByStretch = VEC_EPSILON_D;
    double nearestByEdge = VEC_EPSILON_D;
    for (const RegionEdges::Ring& ring : region.Rings()) {
        if (!ring.area) {
            continue;
        }
        for (std::size_t i = 0; i < ring.points.size(); ++i) {
            const RegionEdges::Edge& edge = ring.edges[i];
            // An edge whose box, widened by the reach, misses the midpoint is farther away
            // than the reach: skipped before its direction is looked at.
            const double reach = VEC_EPSILON_D;
            if (mid.x < edge.minX - reach || mid.x > edge.maxX + reach ||
                mid.y < edge.minY - reach || mid.y > edge.maxY + reach) {
                continue;
            }
            const Vector_2D e = Normalized(*ring.next[i] - *ring.points[i]);
            if (Length(e) == 0.0) {
                continue;
            }
            const bool alongStretch =
                stretchHasDir && std::fabs(Cross(stretchDir, e)) <= VEC_EPSILON_D;
            const bool alongEdge = edgeHasDir && std::fabs(Cross(edgeDir, e)) <= VEC_EPSILON_D;
            if (!alongStretch && !alongEdge) {
                continue;
            }
            const double d = SegmentDistance(mid, *ring.points[i], *ring.next[i]);
            if (alongStretch && d < nearestByStretch) {
                nearestByStretch = d;
                byStretch.ring = ring.polygon;
                byStretch.forward = Dot(stretchDir, e) > 0.0;
            }
            if (alongEdge && d < nearestByEdge) {
                nearestByEdge = d;
                byEdge.ring = ring.polygon;
                byEdge.forward = Dot(edgeDir, e) > 0.0;
            }
        }
    }
    return byEdge.ring != nullptr ? byEdge : byStretch;
}

// Every point of every ring of the region finite. A point that is not is near nothing,
// itself included, so it has no place in a ring: no neighbours, no side, no crossing.
bool AllFinite(Polygon_2D* region) {
    bool finite = true;
    ForEachRing(region, [&](Polygon_2D& ring) {
        for (const Vector_2D* p : ring.m_Vertices) {
            finite = finite && std::isfinite(p->x) && std::isfinite(p->y);
        }
    });
    return finite;
}

bool BoundsArea(Polygon_2D* region) {
    bool found = false;
    ForEachRing(region, [&](Polygon_2D& ring) { found = found || ring.m_Vertices.size() >= 3; });
    return found;
}

// The side of a stretch a->b that runs along no edge of the region, its midpoint's side
// given. A stretch has no crossing between its ends, so a midpoint within the tolerance of
// the boundary says less than an end clear of it: a stretch from a crossing out to a point
// just past the other boundary, met at a shallow angle, lies outside all the way. Ends
// that disagree (a crossing too close to an end to be cut) leave the midpoint's answer.
PolygonSide EndsSide(const RegionEdges& region, const Vector_2D& a, const Vector_2D& b,
                     PolygonSide midpoint) {
    if (midpoint != PolygonSide::Boundary) {
        return midpoint;
    }
    const PolygonSide sa = region.Side(a);
    const PolygonSide sb = region.Side(b);
    if (sa == PolygonSide::Boundary) {
        return sb;
    }
    return sb == PolygonSide::Boundary || sb == sa ? sa : midpoint;
}

// Whether p lies farther than the tolerance from every edge of the region's rings. The
// region test's boundary is a band measured across each edge at p's height, so beside an
// edge at a shallow angle to x it reads a point well within the tolerance as outside;
// a clear end is told by the distance itself.
bool ClearOfBoundary(const RegionEdges& region, const Vector_2D& p) {
    for (const RegionEdges::Ring& ring : region.Rings()) {
        for (std::size_t i = 0; i < ring.next.size(); ++i) {
            if (SegmentDistance(p, *ring.points[i], *ring.next[i]) < VEC_EPSILON_D) {
                return false;
            }
        }
    }
    return true;
}

// The side of a stretch a->b of an intersection's walk that runs along no edge of the
// region, its midpoint's side given. A midpoint within the tolerance of the
// boundary, with an end outside and clear of it and the other end not clear inside, is a
// stretch from a crossing out to a corner just past the other boundary (the chord end of
// an edge that passes an edge of the other solid within the tolerance): it lies outside
// all the way. Kept, it would start a fragment at that corner, which no other fragment
// ends at, and the piece would close across the face instead of along its edge.
PolygonSide ClearEndSide(const RegionEdges& region, const Vector_2D& a, const Vector_2D& b,
                         PolygonSide midpoint) {
    if (midpoint != PolygonSide::Boundary) {
        return midpoint;
    }
    const PolygonSide sa = region.Side(a);
    const PolygonSide sb = region.Side(b);
    const bool aOut = sa == PolygonSide::Outside && ClearOfBoundary(region, a);
    const bool bOut = sb == PolygonSide::Outside && ClearOfBoundary(region, b);
    const bool aIn = sa == PolygonSide::Inside && ClearOfBoundary(region, a);
    const bool bIn = sb == PolygonSide::Inside && ClearOfBoundary(region, b);
    return (aOut && !bIn) || (bOut && !aIn) ? PolygonSide::Outside : midpoint;
}

// Which stretches of the subject's boundary a walk keeps: those inside clip (or, with
// outside, those outside it); of the stretches along clip's boundary, those with both
// interiors on the same side when sameSide, those with them on opposite sides when
// oppositeSides. The intersection keeps the inside stretches and a shared stretch of
// same-side interiors once; the difference face minus section keeps the face's outside
// stretches and a shared stretch of opposite interiors (there the face's interior meets
// the section's exterior), and the section's inside stretches.
//
// With endsDecide, a stretch whose midpoint lies within the tolerance of clip's boundary
// takes the side of an end clear of it (EndsSide). The difference needs it: such a stretch
// kept as inside is a spur that no other fragment joins, and the face's ring and the
// section's stretches come out as a ring and a hole touching it, not one ring. The
// intersection's joins cut such a spur off (the chain passes the crossing again and the
// loop splits from a two-point tail), so its walks keep the midpoint's answer, except
// where an end lies clear outside (clearEndDecides): a spur that begins a fragment is not
// passed again.
struct WalkRule {
    bool outside = false;
    bool sameSide = false;
    bool oppositeSides = false;
    bool endsDecide = false;
    // An end clear outside decides a stretch whose midpoint lies within the tolerance
    // (ClearEndSide).
    bool clearEndDecides = false;
    // The section's walk keeps no stretch near the face's boundary that one fragment of
    // the face's walk holds (HeldByOneFragment).
    bool faceWalkHolds = false;
};

// Whether some fragment of the first walk holds a point near a and a point near b: it
// then runs between them along the first region's boundary. A stretch of the second walk
// between those two points with its midpoint within the tolerance of that boundary runs
// along the same stretch, which the first walk has taken already (as running along the
// second region's edge or as inside it), even where the second walk, from its own edge's
// direction, finds no edge of the first region parallel to it: a stretch from a crossing
// to a corner of the section within the tolerance of the face's edge is along the
// section's edge for the face's walk and only near the face's edge for the section's.
// The first walk's fragments are the first count children of result.
bool HeldByOneFragment(const Polygon_2D& result, std::size_t count, const Vector_2D& a,
                       const Vector_2D& b) {
    auto it = result.m_Children.begin();
    for (std::size_t k = 0; k < count && it != result.m_Children.end(); ++k, ++it) {
        const Polygon_2D* fragment = *it;
        // Two points of the fragment, one near each end: a single point near both (a
        // stretch shorter than twice the tolerance beside one corner) runs along nothing.
        int nearA = 0;
        int nearB = 0;
        int nearBoth = 0;
        for (const Vector_2D* p : fragment->m_Vertices) {
            const bool toA = Distance(*p, a) < VEC_EPSILON_D;
            const bool toB = Distance(*p, b) < VEC_EPSILON_D;
            nearA += toA ? 1 : 0;
            nearB += toB ? 1 : 0;
            nearBoth += toA && toB ? 1 : 0;
        }
        if (nearA > 0 && nearB > 0 && !(nearA == 1 && nearB == 1 && nearBoth == 1)) {
            return true;
        }
    }
    return false;
}

// The stretches the face's walk read as running along an edge of the section, kept or
// not, by their ends. That walk decided them by the sides the two interiors lie on; the
// section's walk, which may see the face's edge only near such a stretch (it runs from a
// crossing to a corner of the section within the tolerance of the face's edge), leaves
// it out whatever the face's walk decided: kept, a fragment of the face holds it; dropped,
// it bounds nothing.
using AlongStretches = std::vector<std::pair<Vector_2D, Vector_2D>>;

bool ReadAsAlong(const AlongStretches& along, const Vector_2D& a, const Vector_2D& b) {
    for (const auto& [p, q] : along) {
        if ((Distance(a, p) < VEC_EPSILON_D && Distance(b, q) < VEC_EPSILON_D) ||
            (Distance(a, q) < VEC_EPSILON_D && Distance(b, p) < VEC_EPSILON_D)) {
            return true;
        }
    }
    return false;
}

// Whether a or b lies near an end of one of the first walk's fragments (the first count
// children of result): a stretch read as along that leads into a stretch the first walk
// kept, not one of a sliver that walk kept nothing of.
bool EndsAFragment(const Polygon_2D& result, std::size_t count, const Vector_2D& a,
                   const Vector_2D& b) {
    auto it = result.m_Children.begin();
    for (std::size_t k = 0; k < count && it != result.m_Children.end(); ++k, ++it) {
        const auto& ring = (*it)->m_Vertices;
        if (ring.empty()) {
            continue;
        }
        for (const Vector_2D* end : {ring.front(), ring.back()}) {
            if (Distance(*end, a) < VEC_EPSILON_D || Distance(*end, b) < VEC_EPSILON_D) {
                return true;
            }
        }
    }
    return false;
}

// CollectInsideFragments with both regions made ready, keeping the stretches the rule says.
// With wholeRings set, the fragments that hold a whole ring of subject are appended there.
// With heldBy above 0 (the first walk's fragments: that many children of result), a
// stretch whose midpoint lies within the tolerance of clip's boundary and which one of
// them holds, or which the first walk read as along (firstAlong, ReadAsAlong), is not
// kept. With alongOut set, the stretches read as along clip's edges are appended there.
void Walk(Polygon_2D* subject, const RegionEdges& subjectEdges, const RegionEdges& clipEdges,
          Polygon_2D* result, const WalkRule& rule, ClipObserver* observer,
          std::vector<Polygon_2D*>* wholeRings = nullptr, std::size_t heldBy = 0,
          AlongStretches* alongOut = nullptr, const AlongStretches* firstAlong = nullptr) {
    Polygon_2D* clip = clipEdges.Region();
    if (subject->m_Vertices.empty()) {
        return;
    }
    if (observer != nullptr) {
        observer->WalkBegun(*subject, *clip);
    }
    InteriorSides subjectSides(subject);
    InteriorSides clipSides(clip);

    // Each ring's edges are cut at their crossings with clip's boundary; a stretch between
    // two cuts is kept when its midpoint is inside clip (outside, for a walk of the
    // outside). One on clip's boundary runs along an edge of clip: it is kept or dropped
    // by the sides the two interiors lie on, as the rule says. A fragment is a run of
    // kept stretches, so a point where the boundaries only touch begins none.
    PointStore& store = *result->Store();
    // The fragment being grown, and the crossings of the edge being walked.
    UniqueAppender fragment;
    std::vector<Vector_2D*> crossings;
    for (const RegionEdges::Ring& walked : subjectEdges.Rings()) {
        if (!walked.area) {
            continue;
        }
        Polygon_2D& ring = *walked.polygon;
        Polygon_2D* cur = nullptr;
        bool open = false;
        // Whether every stretch of the ring so far was kept (then one fragment holds it).
        bool whole = true;
        // The start of the next stretch. A cut within the tolerance of the one before ends
        // no stretch: the earlier point stands for both (also across a corner).
        Vector_2D* from = nullptr;
        // The unit direction of the subject edge being walked.
        Vector_2D edgeDir;
        const auto kept = [&](const Vector_2D& a, const Vector_2D& b) {
            const Vector_2D mid = (a + b) * 0.5;
            const PolygonSide side = clipEdges.Side(mid);
            // The region test sees the boundary only on edges its ray crosses: a midpoint
            // just off an edge parallel to the ray reads as inside or outside. So the
            // stretch is looked up along clip's edges whatever the test said.
            const AlongEdge along = FindAlongEdge(clipEdges, Normalized(b - a), edgeDir, mid);
            if (along.ring == nullptr) {
                if (side == PolygonSide::Boundary &&
                    ((heldBy > 0 && HeldByOneFragment(*result, heldBy, a, b)) ||
                     (firstAlong != nullptr && ReadAsAlong(*firstAlong, a, b) &&
                      EndsAFragment(*result, heldBy, a, b)))) {
                    return false;
                }
                // The stretches of the inside and of the outside part the boundary.
                const PolygonSide decided = rule.endsDecide ? EndsSide(clipEdges, a, b, side)
                                            : rule.clearEndDecides
                                                ? ClearEndSide(clipEdges, a, b, side)
                                                : side;
                // Ends and midpoint all within the tolerance: the stretch runs along clip's
                // boundary, too short for its direction to find the edge. A rule that keeps
                // no shared stretch (the section's walk of the difference) drops it.
                if (rule.endsDecide && decided == PolygonSide::Boundary && !rule.sameSide &&
                    !rule.oppositeSides) {
                    return false;
                }
                return (decided != PolygonSide::Outside) != rule.outside;
            }
            if (alongOut != nullptr) {
                alongOut->emplace_back(a, b);
            }
            const bool subjectLeft = subjectSides.Left(&ring);
            const bool clipLeft = clipSides.Left(along.ring) == along.forward;
            return subjectLeft == clipLeft ? rule.sameSide : rule.oppositeSides;
        };
        const auto cut = [&](Vector_2D* to) {
            if (Distance(*from, *to) < VEC_EPSILON_D) {
                return;
            }
            if (kept(*from, *to)) {
                if (!open) {
                    cur = result->NewChild();
                    open = true;
                    fragment.Reset(*cur);
                    fragment.Add(from);
                    if (observer != nullptr) {
                        observer->FragmentBegun(*cur);
                    }
                }
                fragment.Add(to);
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
                whole = false;
            }
            from = to;
        };
        for (std::size_t i = 0; i < walked.points.size(); ++i) {
            const int edge = walked.firstEdge + static_cast<int>(i);
            Vector_2D* v = walked.points[i];
            Vector_2D* n = walked.next[i];
            if (from == nullptr) {
                from = v;
            }
            if (walked.edges[i].isShort) {
                continue;
            }
            edgeDir = Normalized(*n - *v);
            // Crossing points are made in the result's store: fragments keep them.
            clipEdges.Crossings(v, n, edge, store, crossings);
            for (Vector_2D* x : crossings) {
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
        if (whole && open && wholeRings != nullptr) {
            wholeRings->push_back(cur);
        }
    }
}

// Whether p lies within the tolerance of the segment a->b.
bool NearSegment(const Vector_2D& p, const Vector_2D& a, const Vector_2D& b) {
    const Vector_2D ab = b - a;
    const double lengthSquared = Dot(ab, ab);
    double t = lengthSquared > 0.0 ? Dot(p - a, ab) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Distance(p, a + ab * t) < VEC_EPSILON_D;
}

// Where the edges a->b and c->d cross each other properly (each one's ends strictly on
// either side of the other's line) at a point farther than the tolerance from all four
// ends: true with the point in x. Touches at corners and near misses are no crossings,
// nor are edges with an end within the tolerance of the other edge: nearly parallel
// edges that close there run along each other within the tolerance (two rings that share
// a stretch of the other region's boundary), and the meeting point of their lines, which
// rounding places anywhere along them, is no corner of either region.
bool ProperCrossing(const Vector_2D& a, const Vector_2D& b, const Vector_2D& c, const Vector_2D& d,
                    Vector_2D& x) {
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
        return false;
    }
    // The sides first: they are cheaper than the distances and settle nearly every pair.
    const double o1 = Cross(b - a, c - a);
    const double o2 = Cross(b - a, d - a);
    const double o3 = Cross(d - c, a - c);
    const double o4 = Cross(d - c, b - c);
    if (!((o1 < 0.0 && o2 > 0.0) || (o1 > 0.0 && o2 < 0.0)) ||
        !((o3 < 0.0 && o4 > 0.0) || (o3 > 0.0 && o4 < 0.0))) {
        return false;
    }
    if (NearSegment(a, c, d) || NearSegment(b, c, d) || NearSegment(c, a, b) ||
        NearSegment(d, a, b)) {
        return false;
    }
    const double t = o3 / (o3 - o4);
    x = a + (b - a) * t;
    return Distance(x, a) >= VEC_EPSILON_D && Distance(x, b) >= VEC_EPSILON_D &&
           Distance(x, c) >= VEC_EPSILON_D && Distance(x, d) >= VEC_EPSILON_D;
}

} // namespace

namespace {

// Whether no point of ring lies strictly on either side of any edge's line, by the sides
// ProperCrossing gives them (the sign of Cross(b - a, p - a) for the edge a->b): then no
// edge has its ends on either side of another's line, and no two edges cross. So a small
// convex ring (nearly every result) needs no sweep.
bool OneSideOfEveryEdge(const std::vector<Vector_2D*>& ring) {
    const std::size_t n = ring.size();
    // Each edge's own ends lie on its line: a ring of three points or fewer has no other.
    if (n <= 3) {
        return true;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Vector_2D& a = *ring[k];
        const Vector_2D& b = *ring[k + 1 == n ? 0 : k + 1];
        bool left = false;
        bool right = false;
        for (const Vector_2D* p : ring) {
            const double side = Cross(b - a, *p - a);
            left = left || side > 0.0;
            right = right || side < 0.0;
        }
        if (left && right) {
            return false;
        }
    }
    return true;
}

bool NearAny(const std::vector<Vector_2D*>& ring, const Vector_2D& p) {
    for (const Vector_2D* q : ring) {
        if (Distance(*q, p) < VEC_EPSILON_D) {
            return true;
        }
    }
    return false;
}

} // namespace

void UntangleRings(Polygon_2D* result, bool sweepAlways) {
    using Ring = std::vector<Vector_2D*>;
    // The rings and edges are kept from call to call on each thread, so that a result
    // without crossings (nearly every one) allocates nothing once they have grown.
    thread_local std::vector<Ring> rings;
    std::size_t count = 0;
    const auto take = [&](const std::list<Vector_2D*>& points) {
        if (count == rings.size()) {
            rings.emplace_back();
        }
        rings[count++].assign(points.begin(), points.end());
    };
    if (!result->m_Vertices.empty()) {
        take(result->m_Vertices);
    }
    for (const Polygon_2D* child : result->m_Children) {
        take(child->m_Vertices);
    }
    rings.resize(count);
    // (The sweep's answer for a lone ring of a few points, found by fewer steps.)
    constexpr std::size_t kFewPoints = 8;
    if (!sweepAlways && count == 1 && rings[0].size() <= kFewPoints &&
        OneSideOfEveryEdge(rings[0])) {
        return;
    }
    // The edges by their left end: an edge can cross only those that begin before it
    // ends on x (a sweep; a result without crossings costs one sort).
    struct SweptEdge {
        double minX, maxX, minY, maxY;
        std::size_t ring, index;
    };
    thread_local std::vector<SweptEdge> edges;
    // The first crossing found, as (p, i) and (q, j): edge i of ring p and edge j of ring q,
    // p < q, or p == q and i < j.
    const auto findCrossing = [&](std::size_t& p, std::size_t& i, std::size_t& q, std::size_t& j,
                                  Vector_2D& at) {
        edges.clear();
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const Ring& ring = rings[r];
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const Vector_2D& u = *ring[k];
                const Vector_2D& w = *ring[(k + 1) % ring.size()];
                edges.push_back({std::min(u.x, w.x), std::max(u.x, w.x), std::min(u.y, w.y),
                                 std::max(u.y, w.y), r, k});
            }
        }
        std::sort(edges.begin(), edges.end(),
                  [](const SweptEdge& e, const SweptEdge& f) { return e.minX < f.minX; });
        for (std::size_t m = 0; m < edges.size(); ++m) {
            const SweptEdge& e = edges[m];
            for (std::size_t n = m + 1; n < edges.size() && edges[n].minX <= e.maxX; ++n) {
                const SweptEdge& f = edges[n];
                if (f.maxY < e.minY || e.maxY < f.minY) {
                    continue;
                }
                const bool eFirst = e.ring < f.ring || (e.ring == f.ring && e.index < f.index);
                const SweptEdge& first = eFirst ? e : f;
                const SweptEdge& second = eFirst ? f : e;
                const Ring& rp = rings[first.ring];
                const Ring& rq = rings[second.ring];
                if (!ProperCrossing(*rp[first.index], *rp[(first.index + 1) % rp.size()],
                                    *rq[second.index], *rq[(second.index + 1) % rq.size()], at) ||
                    NearAny(rp, at) || NearAny(rq, at)) {
                    continue;
                }
                p = first.ring;
                i = first.index;
                q = second.ring;
                j = second.index;
                return true;
            }
        }
        return false;
    };
    bool changed = false;
    // Each step takes one crossing away and makes none, so the steps end.
    std::size_t p = 0, i = 0, q = 0, j = 0;
    Vector_2D at;
    while (findCrossing(p, i, q, j, at)) {
        const Ring rp = rings[p];
        const Ring rq = rings[q];
        Vector_2D* x = result->NewPoint(at.x, at.y);
        if (p == q) {
            // i < j: the loop x, ring[i + 1 .. j] and the rest.
            Ring loop{x};
            loop.insert(loop.end(), rp.begin() + static_cast<long>(i) + 1,
                        rp.begin() + static_cast<long>(j) + 1);
            Ring rest(rp.begin() + static_cast<long>(j) + 1, rp.end());
            rest.insert(rest.end(), rp.begin(), rp.begin() + static_cast<long>(i) + 1);
            rest.push_back(x);
            rings[p] = std::move(rest);
            rings.push_back(std::move(loop));
        } else {
            // a -> x -> (q from its edge's end round to its start) -> x -> b.
            Ring joined(rp.begin(), rp.begin() + static_cast<long>(i) + 1);
            joined.push_back(x);
            for (std::size_t k = 1; k <= rq.size(); ++k) {
                joined.push_back(rq[(j + k) % rq.size()]);
            }
            joined.push_back(x);
            joined.insert(joined.end(), rp.begin() + static_cast<long>(i) + 1, rp.end());
            rings[p] = std::move(joined);
            rings.erase(rings.begin() + static_cast<long>(q));
        }
        changed = true;
    }
    if (!changed) {
        return;
    }
    // A ring that passes a point twice, or two points within the tolerance (two rings
    // joined where they crossed, and not cut apart by a later crossing, where they also
    // touched), is split there into two loops that touch at the point: no ring lists two
    // near points.
    for (std::size_t k = 0; k < rings.size(); ++k) {
        for (bool split = true; split;) {
            split = false;
            Ring& ring = rings[k];
            for (std::size_t i = 0; !split && i < ring.size(); ++i) {
                const Vector_2D& at = *ring[i];
                const auto again = std::find_if(
                    ring.begin() + static_cast<long>(i) + 1, ring.end(),
                    [&at](const Vector_2D* q) { return Distance(*q, at) < VEC_EPSILON_D; });
                if (again == ring.end()) {
                    continue;
                }
                Ring loop(ring.begin() + static_cast<long>(i), again);
                ring.erase(ring.begin() + static_cast<long>(i) + 1, again + 1);
                rings.push_back(std::move(loop));
                split = true;
            }
        }
    }
    // A loop of two points (a spike out and back) encloses nothing.
    rings.erase(std::remove_if(rings.begin(), rings.end(),
                               [](const Ring& ring) { return ring.size() < 3; }),
                rings.end());
    while (!result->m_Children.empty()) {
        DiscardChild(result, result->m_Children.front());
    }
    result->m_Vertices.clear();
    if (rings.empty()) {
        return;
    }
    result->m_Vertices.assign(rings.front().begin(), rings.front().end());
    for (std::size_t k = 1; k < rings.size(); ++k) {
        result->NewChild()->m_Vertices.assign(rings[k].begin(), rings[k].end());
    }
}

namespace {

// Both set operations of the planar clipper: the operands cleaned, the face's boundary
// walked against the section and the section's against the face, each by its rule, the
// kept stretches joined into rings that are made free of crossings. Without a section of
// any area, the difference is the face itself.
Polygon_2D* TraceBoundaries(Polygon_2D* section, Polygon_2D* face, const WalkRule& faceRule,
                            const WalkRule& sectionRule, ClipObserver* observer) {
    auto* result = new Polygon_2D();
    if (section == nullptr || face == nullptr || !AllFinite(section) || !AllFinite(face)) {
        return result;
    }
    // Each clean-up touches only its own operand's rings, so cleaning one operand fully
    // before the other gives what the passes interleaved would.
    const std::vector<char> faceApart = CleanUp(face);
    const std::vector<char> sectionApart = CleanUp(section);

    // An operand without a ring of three points or more bounds nothing (a single point has
    // no neighbours, and the two edges of a two-point ring run along each other).
    if (!BoundsArea(face)) {
        return result;
    }
    if (!BoundsArea(section)) {
        if (faceRule.outside) {
            result->KeepPointsOf(*face);
            ForEachRing(face, [result](Polygon_2D& ring) {
                if (ring.m_Vertices.size() >= 3) {
                    Polygon_2D* into = result->m_Vertices.empty() ? result : result->NewChild();
                    into->m_Vertices = ring.m_Vertices;
                }
            });
        }
        return result;
    }

    // The result's ring and its fragments link the operands' own points.
    result->KeepPointsOf(*section);
    result->KeepPointsOf(*face);
    // Neither operand changes from here on (unlinking keeps entries apart, so the flags of
    // a clean-up hold also where both operands are one polygon).
    const RegionEdges faceEdges(face, &faceApart);
    const RegionEdges sectionEdges(section, &sectionApart);
    std::vector<Polygon_2D*> wholeRings;
    // (Kept from call to call on each thread: nearly always empty.)
    thread_local AlongStretches faceAlong;
    faceAlong.clear();
    Walk(face, faceEdges, sectionEdges, result, faceRule, observer, &wholeRings, 0,
         sectionRule.faceWalkHolds ? &faceAlong : nullptr);
    // The face's fragments come first among the result's children: a section's walk that
    // leaves out what they hold reads that many.
    Walk(section, sectionEdges, faceEdges, result, sectionRule, observer, &wholeRings,
         sectionRule.faceWalkHolds ? result->m_Children.size() : 0, nullptr,
         sectionRule.faceWalkHolds && !faceAlong.empty() ? &faceAlong : nullptr);
    // A fragment that holds a whole ring is closed: its first point listed again marks it
    // so for the joining, so that no chain that ends there takes it in (the ring of a hole
    // that touches the outer ring at a point stays a ring of its own).
    for (Polygon_2D* ring : wholeRings) {
        if (ring->m_Vertices.size() > 2) {
            ring->m_Vertices.push_back(ring->m_Vertices.front());
        }
    }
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
        UniqueAppender ring(*result);
        for (Vector_2D* p : first->m_Vertices) {
            ring.Add(p);
        }
        DiscardChild(result, first);
    }
    UntangleRings(result);
    return result;
}

// The power of two the pair is walked multiplied by (see PlanarFrame): 1 unless every
// point is finite and the pair spans less than 1/16.
double FrameFactor(Polygon_2D* section, Polygon_2D* face) {
    if (!AllFinite(section) || !AllFinite(face)) {
        return 1.0;
    }
    Vector_2D lo(HUGE_VAL, HUGE_VAL);
    Vector_2D hi(-HUGE_VAL, -HUGE_VAL);
    section->GetBounds(lo, hi, Vector_2D(0.0, 0.0));
    face->GetBounds(lo, hi, Vector_2D(0.0, 0.0));
    const double span = std::max(hi.x - lo.x, hi.y - lo.y);
    const double reach = std::max(std::max(std::fabs(lo.x), std::fabs(hi.x)),
                                  std::max(std::fabs(lo.y), std::fabs(hi.y)));
    if (!(span > 0.0) || !std::isnormal(span) || !(span < 0.0625)) {
        return 1.0;
    }
    // span = m * 2^e with m in [0.5, 1): times 2^(-3 - e) it lies in [1/16, 1/8).
    int e = 0;
    std::frexp(span, &e);
    int power = -3 - e;
    // Within 2^20 the rounding of the given coordinates stays far below the tolerance
    // in the scaled frame.
    int reachPower = 0;
    std::frexp(reach, &reachPower);
    power = std::min(power, 20 - reachPower);
    return power > 0 ? std::ldexp(1.0, power) : 1.0;
}

// Appends the points of every ring of the region (ScalePoints takes each once).
void CollectPoints(Polygon_2D* region, std::vector<Vector_2D*>& points) {
    ForEachRing(region, [&points](Polygon_2D& ring) {
        points.insert(points.end(), ring.m_Vertices.begin(), ring.m_Vertices.end());
    });
}

void ScalePoints(std::vector<Vector_2D*>& points, double factor) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (Vector_2D* p : points) {
        p->x *= factor;
        p->y *= factor;
    }
}

// TraceBoundaries in the frame the caller asks for.
Polygon_2D* TraceInFrame(Polygon_2D* section, Polygon_2D* face, const WalkRule& faceRule,
                         const WalkRule& sectionRule, ClipObserver* observer, PlanarFrame frame) {
    const double factor = frame == PlanarFrame::Scaled && section != nullptr && face != nullptr
                              ? FrameFactor(section, face)
                              : 1.0;
    if (factor == 1.0) {
        return TraceBoundaries(section, face, faceRule, sectionRule, observer);
    }
    std::vector<Vector_2D*> points;
    CollectPoints(section, points);
    CollectPoints(face, points);
    ScalePoints(points, factor);
    if (observer != nullptr) {
        observer->FrameScaled(factor);
    }
    Polygon_2D* result = TraceBoundaries(section, face, faceRule, sectionRule, observer);
    // Back by the same power, each point once: the operands' points (linked or unlinked
    // by the clean-up) and the crossings the result lists.
    CollectPoints(result, points);
    ScalePoints(points, 1.0 / factor);
    return result;
}

} // namespace

Polygon_2D* IntersectPolygons(Polygon_2D* section, Polygon_2D* face, ClipObserver* observer,
                              PlanarFrame frame) {
    // A stretch shared with both interiors on one side is taken from the face's walk.
    return TraceInFrame(section, face, WalkRule{false, true, false, false, true},
                        WalkRule{false, false, false, false, true, true}, observer, frame);
}

Polygon_2D* SubtractPolygons(Polygon_2D* section, Polygon_2D* face, ClipObserver* observer,
                             PlanarFrame frame) {
    return TraceInFrame(section, face, WalkRule{true, false, true, true},
                        WalkRule{false, false, false, true}, observer, frame);
}

void CollectInsideFragments(Polygon_2D* subject, Polygon_2D* clip, Polygon_2D* result,
                            SharedStretch shared, ClipObserver* observer) {
    if (clip == nullptr || subject->m_Vertices.empty()) {
        return;
    }
    Walk(subject, RegionEdges(subject), RegionEdges(clip), result,
         WalkRule{false, shared == SharedStretch::Keep, false}, observer);
}

int AppendMatchingFragment(Polygon_2D* fragment, Polygon_2D* owner, ClipObserver* observer) {
    if (fragment->m_Vertices.empty()) {
        return 0;
    }
    const Vector_2D* first = fragment->m_Vertices.front();
    const Vector_2D* last = fragment->m_Vertices.back();
    if (Distance(*first, *last) < VEC_EPSILON_D) {
        return 0;
    }
    for (Polygon_2D* other : owner->m_Children) {
        // A chain whose ends meet is closed, or is a single point: it has no end to join.
        if (other == fragment || other->m_Vertices.empty() ||
            Distance(*other->m_Vertices.front(), *other->m_Vertices.back()) < VEC_EPSILON_D) {
            continue;
        }
        if (Distance(*last, *other->m_Vertices.front()) < VEC_EPSILON_D) {
            for (auto it = other->m_Vertices.begin(); it != other->m_Vertices.end(); ++it) {
                AbsorbPoint(fragment, owner, *it, std::next(it) == other->m_Vertices.end(),
                            observer);
            }
            if (observer != nullptr) {
                ReportJoin(*observer, *fragment, *other, false);
            }
            DiscardChild(owner, other);
            return 1;
        }
        if (Distance(*last, *other->m_Vertices.back()) < VEC_EPSILON_D) {
            for (auto it = other->m_Vertices.rbegin(); it != other->m_Vertices.rend(); ++it) {
                AbsorbPoint(fragment, owner, *it, std::next(it) == other->m_Vertices.rend(),
                            observer);
            }
            if (observer != nullptr) {
                ReportJoin(*observer, *fragment, *other, true);
            }
            DiscardChild(owner, other);
            return 1;
        }
    }
    return 0;
}

void JoinFragments(Polygon_2D* result, ClipObserver* observer) {
    constexpr int kPassLimit = 1000;
    if (result->m_Children.empty()) {
        return;
    }
    // A pass that absorbs nothing ends the joining. (Each absorption removes a child, but
    // one that also splits a ring off puts one back, so the count alone cannot tell.)
    for (int passes = 1;; ++passes) {
        bool absorbed = false;
        for (Polygon_2D* fragment : result->m_Children) {
            if (AppendMatchingFragment(fragment, result, observer) == 1) {
                AppendMatchingFragment(fragment, result, observer);
                absorbed = true;
                break;
            }
        }
        if (!absorbed || passes >= kPassLimit) {
            break;
        }
    }
    for (Polygon_2D* chain : result->m_Children) {
        auto& ring = chain->m_Vertices;
        if (ring.size() > 1 && ring.front() == ring.back()) {
            ring.pop_back();
        }
    }
}

std::vector<std::unique_ptr<Polygon_2D>> SplitIntoPieces(const Polygon_2D& result,
                                                         ClipObserver* observer) {
    std::vector<const Polygon_2D*> rings;
    if (HasTwoPoints(result)) {
        rings.push_back(&result);
    }
    for (const Polygon_2D* child : result.m_Children) {
        if (HasTwoPoints(*child)) {
            rings.push_back(child);
        }
    }
    const std::size_t count = rings.size();
    // inside[i * count + j]: ring i lies inside ring j.
    std::vector<char> inside(count * count, 0);
    std::vector<int> depth(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            if (i != j && RingInside(*rings[i], *rings[j])) {
                inside[i * count + j] = 1;
                ++depth[i];
            }
        }
    }

    std::vector<std::unique_ptr<Polygon_2D>> pieces;
    std::vector<int> pieceOf(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        if (depth[i] % 2 == 0) {
            auto piece = std::make_unique<Polygon_2D>();
            piece->KeepPointsOf(result);
            piece->m_Vertices = rings[i]->m_Vertices;
            pieceOf[i] = static_cast<int>(pieces.size());
            pieces.push_back(std::move(piece));
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (depth[i] % 2 == 0) {
            continue;
        }
        // The innermost outer ring around the hole is the one inside most other rings.
        int owner = -1;
        for (std::size_t j = 0; j < count; ++j) {
            if (inside[i * count + j] != 0 && depth[j] % 2 == 0 &&
                (owner < 0 || depth[j] > depth[static_cast<std::size_t>(owner)])) {
                owner = static_cast<int>(j);
            }
        }
        if (owner < 0) {
            continue;
        }
        Polygon_2D* hole = pieces[static_cast<std::size_t>(pieceOf[owner])]->NewChild();
        hole->m_Vertices = rings[i]->m_Vertices;
    }
    if (observer != nullptr) {
        for (const std::unique_ptr<Polygon_2D>& piece : pieces) {
            observer->PieceFound(*piece);
        }
    }
    return pieces;
}
