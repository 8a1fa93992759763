#pragma once

// Segment tests of the planar clipper. Tolerance: VEC_EPSILON widened to double; each
// function documents where its comparisons are strict.

#include "geometry/vector.h"

class Polygon_2D;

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
