#pragma once

// Weiler-Atherton style intersection and difference of two planar regions by boundary
// tracing: the stretches of each region's boundary inside (or outside) the other, cut at
// the crossings, are collected as fragments, children of the result, and chained end to
// end into rings.
//
// An operand is a region: its own ring and the rings of all its children, recursively,
// under the even-odd rule (see ClassifyPointInRegion), so holes and several separate rings
// are taken. Orientation of every ring is free; the result's rings may wind either way.
//
// Where the two boundaries run along each other, the shared stretch bounds the
// intersection only when both regions' interiors lie on the same side of it; it is then
// taken from the first walk (the face's) alone. A stretch with the interiors on opposite
// sides, and a point where the boundaries only touch, bound nothing.

#include <memory>
#include <vector>

class ClipObserver;
class Polygon_2D;

// The frame the walks take the operands in. The tolerance (VEC_EPSILON) is absolute: a
// pair whose points span less than 1/16 would have their corners merged and their edges
// read as running along each other at a share of their size that grows as they shrink.
// Scaled: such a pair is walked multiplied by the power of two that brings its span into
// [1/16, 1/8) (exact, so the result is that walk's divided back by the same power), as
// long as its coordinates stay within 2^20; so the tolerance is at most 1.6e-4 of a small
// pair's span. AsGiven: the coordinates as they are, for a caller whose points carry the
// rounding of a frame of its own (the faces of a solid), where the tolerance must stay
// the one that frame's other steps use.
enum class PlanarFrame { Scaled, AsGiven };

// Never null. Cleans up both operands in place (every ring of each). The result's ring is
// the first chain of three points or more, its children the further such chains; shorter
// chains (what a touch or a shared stretch alone leaves) are dropped. Its store keeps the
// operands' points alive. An operand whose own ring has fewer than two points, or with a
// point that is not finite in any of its rings, gives an empty result (the latter without
// touching either operand). An observer is told each step (clip_observer.h); it changes nothing.
Polygon_2D* IntersectPolygons(Polygon_2D* section, Polygon_2D* face,
                              ClipObserver* observer = nullptr,
                              PlanarFrame frame = PlanarFrame::Scaled);

// The face minus the section, by the same walks with the other stretches kept: the
// face's boundary outside the section, the stretches it shares with the section's
// boundary where their interiors lie on opposite sides, and the section's boundary inside
// the face. Where the section lies inside the face, its rings come out as holes
// (SplitIntoPieces groups them); a face outside the section comes back whole, and so does
// one against a section of no area. Arguments, clean-up, result and observer as for
// IntersectPolygons; an operand with a point that is not finite gives an empty result.
Polygon_2D* SubtractPolygons(Polygon_2D* section, Polygon_2D* face,
                             ClipObserver* observer = nullptr,
                             PlanarFrame frame = PlanarFrame::Scaled);

// Which walk a stretch shared by the two boundaries, with both interiors on the same side,
// belongs to: the first walk keeps it, the second drops it, so it is taken once.
enum class SharedStretch { Keep, Drop };
// Appends to result's children the fragments of subject's boundary inside clip, walking
// subject's rings in region order. Crossing points record the subject edge by its position
// counted over subject's rings in the same order.
void CollectInsideFragments(Polygon_2D* subject, Polygon_2D* clip, Polygon_2D* result,
                            SharedStretch shared = SharedStretch::Keep,
                            ClipObserver* observer = nullptr);
int AppendMatchingFragment(Polygon_2D* fragment, Polygon_2D* owner,
                           ClipObserver* observer = nullptr);
void JoinFragments(Polygon_2D* result, ClipObserver* observer = nullptr);

// The last step of IntersectPolygons: the result's rings made free of crossings, the
// region they bound even-odd unchanged. Where an operand's rings cross each other or
// themselves (an hourglass ring, two overlapping rings of one region), the stretches kept
// from them cross too, and a ring that crosses itself or another has no inside of its own
// to split pieces by. At each crossing (farther than the tolerance from the four ends, no
// end within the tolerance of the other edge: edges that close so run along each other)
// both edges are cut there and the rings turn instead of passing through: a ring that
// crosses itself splits into two loops, two rings that cross join into one. Every edge
// stays where it was, so the even-odd region stays; rings may touch at points, and a
// ring made by a join passes its crossing point twice. The crossings are found by a sweep
// of the edges; a lone ring of a few points that a cheaper test shows free of crossings
// is left as it is without one, unless sweepAlways (the plain path, for comparison).
void UntangleRings(Polygon_2D* result, bool sweepAlways = false);

// The pieces of a result of IntersectPolygons: its rings (own ring, then children in
// order) grouped by even-odd inclusion. A ring inside an even number of the other rings is
// the outer ring of a piece; one inside an odd number is a hole of the innermost outer ring
// that contains it. Each piece lists the outer ring's point objects as its own ring and
// each hole's as a child, in the result's order; pieces come in the order of their outer
// rings. The pieces keep the result's points alive.
std::vector<std::unique_ptr<Polygon_2D>> SplitIntoPieces(const Polygon_2D& result,
                                                         ClipObserver* observer = nullptr);
