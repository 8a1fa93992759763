#pragma once

// Segment tests of the planar clipper. Tolerance: VEC_EPSILON widened to double; each
// function documents where its comparisons are strict.

#include <vector>

#include "clip2d/polygon.h"
#include "geometry/vector.h"

class Polygon_2D;
class PointStore;

// Cramer's rule on the two lines; the determinant is not normalised, so short segments
// count as parallel. Range tests are exact except near each segment's first end.
int IntersectSegments(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                      double y3, double x4, double y4);
// 1 when a->b and c->d share a collinear stretch longer than VEC_EPSILON, its ends in out1, out2.
int OverlapSegments(const Vector_2D* a, const Vector_2D* b, const Vector_2D* c, const Vector_2D* d,
                    Vector_2D* out1, Vector_2D* out2);
// Appends to out's ring the crossings of from->to with the boundary of clip's region (its
// own ring and its children's, see ClassifyPointInRegion), ordered from `from` towards
// `to`. A clip edge along from->to gives no crossing of its own, but its ends that lie
// inside from->to are reported (when no neighbouring edge has reported them), so a shared
// stretch always ends at a crossing or at from / to. Crossing points are made in out's
// point store; each records in m_Edges the two edges it lies on: subjectEdge, the caller's
// name for from->to in the ring it walks, and the clip edge, named by the position of its
// first point counted over the region's rings in walk order (the own ring's points first,
// then each child ring's, depth first; rings without two points count their points too).
void CollectCrossings(Polygon_2D* clip, const Vector_2D* from, const Vector_2D* to, int subjectEdge,
                      Polygon_2D* out);

// A region's rings made ready for many walks while none of them changes: the rings in walk
// order, each with its points, their successors (as NextVertex gives them), the boxes of
// its edges and the name of its first edge (as CollectCrossings counts),
// and the region's bounds. Rings without three points and two distinct ones carry only
// their size.
class RegionEdges {
  public:
    struct Edge {
        double minX, maxX, minY, maxY;
        bool isShort; // Distance(start, end) < VEC_EPSILON
    };
    struct Ring {
        Polygon_2D* polygon = nullptr;
        bool area = false;
        int firstEdge = 0;
        std::vector<Vector_2D*> points;
        std::vector<Vector_2D*> next;
        std::vector<Edge> edges;
    };

    // apart, when given: per ring in walk order, whether its entries are known to lie apart.
    explicit RegionEdges(Polygon_2D* region, const std::vector<char>* apart = nullptr);
    Polygon_2D* Region() const { return m_pRegion; }
    const std::vector<Ring>& Rings() const { return m_Rings; }
    // ClassifyPointInRegion(p, region).
    PolygonSide Side(const Vector_2D& p) const;
    // CollectCrossings(region, from, to, subjectEdge, out) into an empty out, its points
    // made in store: the crossings ordered from `from` towards `to`.
    void Crossings(const Vector_2D* from, const Vector_2D* to, int subjectEdge, PointStore& store,
                   std::vector<Vector_2D*>& out) const;

  private:
    PolygonSide CastAgainst(const Vector_2D& p, const Ring& ring) const;

    Polygon_2D* m_pRegion;
    std::vector<Ring> m_Rings;
    Vector_2D m_Min, m_Max;
    bool m_OneRing = false;
    // Every point of the area rings finite and within 1e6 of the origin: edges far from a
    // subject edge may then be passed over (see Crossings).
    bool m_Moderate = false;
};
