#pragma once

// Convexity of a polyhedral solid, decided once per clipping run.
//
// A solid is convex when across every edge the neighbouring face bends inward: for each
// directed edge a -> b of a face F (faces of fewer than three points bound nothing and are
// left out) exactly one other face holds b -> a, and every vertex of that face lies on
// the inner side of F's plane, n . v - d <= VEC_EPSILON in float. An edge with no such
// neighbour, or with more than one, a face holding an edge twice, a face with holes,
// faces falling apart into pieces that share no edge: not convex. Ring vertices are
// matched by position (near: strictly closer than VEC_EPSILON), since the faces of a
// baked solid hold separate objects for one corner.
//
// Where a clipper is convex, vertices inside it mean the whole hull of them is inside;
// elsewhere the containment tests must also look at the surfaces (classify.h).

#include <mutex>

#include "clip3d/draws.h"
#include "clip3d/face_index.h"

class CPlaneObject;

// O(edges): positions are hashed, directed edges grouped by their start.
bool IsConvexSolid(const CPlaneObject& solid);

// A clipper of one run with its convexity, checked once and only when first asked (most
// runs never ask: only a face or solid whose vertices all lie inside the clipper does),
// its face index, built with it, and the draws owed by the sections made of it, drawn
// when it goes. The solid must not change while this lives. Threads may cut faces by one
// shape at once: the convexity is decided once for all of them, and each owes its draws
// to an OwedDraws of its own (the shape's own is the calling thread's).
class ClipperShape {
  public:
    explicit ClipperShape(const CPlaneObject& solid, FaceCandidates how = FaceCandidates::Indexed)
        : m_Solid(solid), m_Index(solid, how) {}
    const CPlaneObject& Solid() const { return m_Solid; }
    const FaceIndex& Index() const { return m_Index; }
    OwedDraws& Owed() const { return m_Owed; }
    bool IsConvex() const {
        std::call_once(m_ConvexOnce, [this] { m_Convex = IsConvexSolid(m_Solid); });
        return m_Convex;
    }

  private:
    const CPlaneObject& m_Solid;
    FaceIndex m_Index;
    mutable std::once_flag m_ConvexOnce;
    mutable bool m_Convex = false;
    mutable OwedDraws m_Owed;
};
