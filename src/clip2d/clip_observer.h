#pragma once

// What the planar clipper reports to an observer while it works, for showing the method
// step by step. Calls come in the order the clipper does the work; the polygons and points
// passed live only until IntersectPolygons returns, so an observer copies what it keeps.
// Without an observer (a null pointer, the default everywhere) the clipper does exactly
// what it does with one: the calls read its state and change nothing.

class Polygon_2D;
struct Vector_2D;

class ClipObserver {
  public:
    virtual ~ClipObserver() = default;
    // The walks take the operands multiplied by factor (a power of two, see PlanarFrame in
    // intersect.h): every point reported from here on is in that frame. Not called for a
    // pair taken as given.
    virtual void FrameScaled(double /*factor*/) {}
    // A walk along subject's rings begins, after both operands were cleaned up: the face's
    // boundary inside the section first, then the section's inside the face.
    virtual void WalkBegun(Polygon_2D& /*subject*/, Polygon_2D& /*clip*/) {}
    // A crossing of the walked edge with clip's boundary at which the walk cuts the edge,
    // in walk order (one at the edge's own start is not reported: the start stands for
    // it). Its m_Edges names the subject edge and the clip edge.
    virtual void CrossingFound(const Vector_2D& /*crossing*/) {}
    // A new fragment, holding its first point.
    virtual void FragmentBegun(const Polygon_2D& /*fragment*/) {}
    // The walk went from `from` to `to`; kept when the stretch bounds the intersection,
    // and then `to` has been added to the fragment.
    virtual void Stretch(const Vector_2D& /*from*/, const Vector_2D& /*to*/, bool /*kept*/) {}
    // The fragment ends: the walk left clip, or the ring ended while inside.
    virtual void FragmentClosed(const Polygon_2D& /*fragment*/) {}
    // absorbed was appended to the end of fragment, walked backwards when reversed; it is
    // discarded after this call.
    virtual void FragmentsJoined(const Polygon_2D& /*fragment*/, const Polygon_2D& /*absorbed*/,
                                 bool /*reversed*/) {}
    // Joining brought chain back to a point it passed: the loop since then became a ring
    // of its own.
    virtual void LoopSplitOff(const Polygon_2D& /*chain*/, const Polygon_2D& /*loop*/) {}
    // A chain of fewer than three points left after joining, discarded after this call.
    virtual void ChainDropped(const Polygon_2D& /*chain*/) {}
    // A piece of the result (outer ring, holes as children), in the order made.
    virtual void PieceFound(const Polygon_2D& /*piece*/) {}
};
