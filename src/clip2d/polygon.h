#pragma once

// Planar polygon: a ring of shared Vector_2D points and owned child polygons.
//
// Ring: points in order, the closing edge runs from the last point back to the first,
// the first point is never repeated. Orientation is free: nothing here depends on it.
// Rings are grown with AddUniqueVertex, so no two points of a ring lie within
// VEC_EPSILON (as double, strict) of each other.
//
// Ownership. A polygon owns its children (Clear deletes them; the destructor also
// releases any that are left). Rings only refer to points: one point object may stand
// in the rings of several polygons at once (operands, fragments, results). Point storage
// lives in a PointStore shared by reference count: points are made with NewPoint into
// the polygon's store, children made for a polygon share its store, and a polygon that
// links another polygon's points into its ring keeps that polygon's store alive with
// KeepPointsOf. So a point lives as long as any polygon that may list it, and all of
// them are released with the last such polygon.

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "geometry/tolerance.h"
#include "geometry/vector.h"

class PointStore {
  public:
    Vector_2D* Make(double x, double y);
    void Keep(std::shared_ptr<PointStore> other);
    std::size_t size() const { return m_Size; }

  private:
    // Points in blocks of growing size, so a point is one allocation only now and then;
    // a point never moves once made.
    std::vector<std::unique_ptr<Vector_2D[]>> m_Blocks;
    std::size_t m_BlockUsed = 0;
    std::size_t m_BlockSize = 0;
    std::size_t m_Size = 0;
    std::vector<std::shared_ptr<PointStore>> m_Kept;
};

class Polygon_2D {
  public:
    Polygon_2D();
    // A polygon whose new points go into an existing store (scratch rings of the clipper).
    explicit Polygon_2D(std::shared_ptr<PointStore> store);
    Polygon_2D(const Polygon_2D&) = delete;
    Polygon_2D& operator=(const Polygon_2D&) = delete;
    virtual ~Polygon_2D();

    // A new point owned by this polygon's store (not linked into the ring).
    Vector_2D* NewPoint(double x, double y);
    // Lets this polygon's store keep other's points alive (for rings that list them).
    void KeepPointsOf(const Polygon_2D& other);
    // A new child polygon sharing this polygon's store, appended to m_Children.
    Polygon_2D* NewChild();
    std::shared_ptr<PointStore> Store() const;

    // Appends v unless v itself or a point within VEC_EPSILON of it is in the ring.
    void AddUniqueVertex(Vector_2D* v);
    // First ring point, from the head, strictly within VEC_EPSILON of point; null if none.
    Vector_2D* FindVertexAt(Vector_2D point) const;
    // Successor of the ring point found at v's position (FindVertexAt); null without one.
    // Throws std::invalid_argument when the anchor is the ring's only point.
    Vector_2D* NextVertex(const Vector_2D* v) const;
    // Predecessor of v (v itself when it is in the ring, else the point at its position).
    // Throws std::invalid_argument when the anchor is the ring's only point.
    Vector_2D* PrevVertex(const Vector_2D* v) const;
    // Widens min / max (strict comparisons) over the ring shifted by shift, then over
    // every child with the same shift.
    void GetBounds(Vector_2D& min, Vector_2D& max, Vector_2D shift) const;
    // Removes doubled and collinear points while the ring has more than two, then
    // simplifies every child.
    void Simplify();
    // Deletes all children (each cleared first) and unlinks every point.
    void Clear();

    std::list<Vector_2D*> m_Vertices;  // references, never owned
    std::list<Polygon_2D*> m_Children; // owned

  private:
    mutable std::shared_ptr<PointStore> m_pStore;
};

// NextVertex of every ring point in ring order, into next: by position when the ring's
// entries lie apart (every point finite, no two near; knownApart when the caller knows it),
// else by NextVertex itself.
void RingSuccessors(const Polygon_2D& ring, std::vector<Vector_2D*>& next, bool knownApart = false);
// The clean-up of the clipper for one ring (children untouched): RemoveCollinearVertices,
// then Simplify's removal for the ring itself. True when its entries are known to lie
// apart afterwards.
bool CleanUpRing(Polygon_2D& ring);

// Grows a ring exactly as AddUniqueVertex does, with the search for a near point narrowed
// to an x-window of the ring's finite points (a point that is not finite is near nothing).
// Valid while the ring changes only through it; Reset takes a ring's current points.
class UniqueAppender {
  public:
    UniqueAppender() = default;
    explicit UniqueAppender(Polygon_2D& ring) { Reset(ring); }
    void Reset(Polygon_2D& ring);
    // Whether ring.FindVertexAt(point) finds a point.
    bool HasNear(const Vector_2D& point) const;
    // ring.AddUniqueVertex(v).
    void Add(Vector_2D* v);
    // Appends v, a point the ring does not list and near none of its points (HasNear
    // said so for v's position): what Add would do, without asking again.
    void AddNew(Vector_2D* v);
    void Reserve(std::size_t count) { m_ByX.reserve(count); }

  private:
    Polygon_2D* m_pRing = nullptr;
    std::vector<const Vector_2D*> m_ByX;       // the finite points, by x
    std::vector<const Vector_2D*> m_NotFinite; // the others, for the test by identity
};

// Where a point lies against a polygon's ring: Boundary when the point is within
// VEC_EPSILON of a ring point or of an edge crossed by its ray, decided before any parity
// is counted. Children only widen the bounding box that is tested first.
enum class PolygonSide { Outside, Inside, Boundary };
// One edge v -> n of a ring in the even-odd inside test of p: true when p lies on it
// (within VEC_EPSILON_D of it along a level edge or across the edge at p's height);
// otherwise count grows by one when the edge crosses the ray from p towards -x.
inline bool OnEdgeOrCount(const Vector_2D& p, const Vector_2D& v, const Vector_2D& n, int& count) {
    const bool level = std::fabs(p.y - v.y) < VEC_EPSILON_D && std::fabs(p.y - n.y) < VEC_EPSILON_D;
    if (level) {
        if ((v.x < p.x && p.x < n.x) || (n.x < p.x && p.x <= v.x)) {
            return true;
        }
    } else if (!((p.y < v.y && p.y < n.y) || (p.y > v.y && p.y > n.y))) {
        const double x = v.x + (n.x - v.x) * (p.y - v.y) / (n.y - v.y);
        if (std::fabs(x - p.x) < VEC_EPSILON_D) {
            return true;
        }
    }
    if ((v.y > p.y) != (n.y > p.y)) {
        const double x = v.x + (n.x - v.x) * (p.y - v.y) / (n.y - v.y);
        if (x < p.x) {
            ++count;
        }
    }
    return false;
}
PolygonSide ClassifyPointInPolygon(const Vector_2D& p, const Polygon_2D* polygon);
// 1 when p lies inside the polygon's ring or on its boundary (Inside or Boundary above),
// else 0.
int InPolygon(const Vector_2D& p, const Polygon_2D* polygon);

// A region: a polygon's own ring and the rings of all its children, recursively, taken
// together under the even-odd rule (a point is inside when it is inside an odd number of
// the rings). Walk order of its rings: the own ring first, then each child's region in
// list order (depth first). Rings without two distinct points bound nothing and are left
// out of every region operation.
bool HasTwoPoints(const Polygon_2D& ring);
// A ring of three points or more: one that can bound an area. Rings of a region with
// fewer take no part in its inside test, its crossings or its walks.
bool IsAreaRing(const Polygon_2D& ring);
// Calls visit on every ring of the region in walk order, those without two points too.
void ForEachRing(Polygon_2D* region, const std::function<void(Polygon_2D&)>& visit);
// Where a point lies against a region: Boundary when it is on the boundary of any of its
// rings (as ClassifyPointInPolygon tells it), else Inside or Outside by the even-odd
// rule. For a polygon without children the same answer as ClassifyPointInPolygon.
PolygonSide ClassifyPointInRegion(const Vector_2D& p, const Polygon_2D* region);

// Appends a regular n-gon of the given side, centred on the origin, first edge level at
// the bottom starting at (-side/2, -apothem), counter-clockwise. Returns the apothem.
// Points are made in the polygon's own store.
double BuildRegularPolygon(Polygon_2D* polygon, int n, double side);
// Turns every ring point clockwise by angle (radians) about centre, in place.
void RotatePolygon(Polygon_2D* polygon, Vector_2D centre, double angle);
// Unlinks points whose neighbours are collinear with them, while the ring has three or more.
void RemoveCollinearVertices(Polygon_2D* polygon);
