#pragma once

// Weiler-Atherton style intersection of two planar polygons by boundary tracing:
// the stretches of each boundary inside the other (cut at the crossings) are collected
// as fragments, children of the result, and chained end to end into rings.
// Orientation of the operands is free; the result ring may wind either way.

class Polygon_2D;

// Never null. Cleans up both operands in place. The result's ring is the first chain,
// its children any further chains. Its store keeps the operands' points alive.
// An operand of fewer than two points gives an empty result.
Polygon_2D* IntersectPolygons(Polygon_2D* section, Polygon_2D* face);
void CollectInsideFragments(Polygon_2D* subject, Polygon_2D* clip, Polygon_2D* result);
int AppendMatchingFragment(Polygon_2D* fragment, Polygon_2D* owner);
void JoinFragments(Polygon_2D* result);
