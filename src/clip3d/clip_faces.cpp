#include "clip3d/clip_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#if QUILMORA_WITH_TBB
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "clip3d/box.h"
#include "clip3d/bridge.h"
#include "clip3d/chords.h"
#include "clip3d/classify.h"
#include "clip3d/contacts.h"
#include "clip3d/convexity.h"
#include "clip3d/draws.h"
#include "clip3d/face_index.h"
#include "clip3d/section.h"
#include "geometry/random.h"
#include "model/face.h"
#include "model/measure.h"
#include "model/solid.h"

namespace {

// A face owned by solid that draws nothing from rand(): the further pieces of one source
// face, which the random sequence must not notice (it advances once per kept source face).
CPlaneArea* AppendQuietFace(CPlaneObject& solid) {
    auto* face = new CPlaneArea(CPlaneArea::Scratch{});
    face->m_pOwner = &solid;
    solid.m_Faces.push_back(face);
    return face;
}

// A copy of piece, holes included, in destination with the plane and material of the
// face it came from. The first piece of a source face is a new face as the model makes
// them (15 draws); further pieces are quiet.
// A kept face turned to bound the other side: its rings reversed, its plane's normal and
// constant negated (the plane is the same).
void Turn(CPlaneArea& kept) {
    kept.m_Normal = kept.m_Normal * -1.0f;
    kept.m_D = -kept.m_D;
    kept.m_Vertices.reverse();
    for (CPlaneArea* hole : kept.m_Children) {
        hole->m_Normal = kept.m_Normal;
        hole->m_D = kept.m_D;
        hole->m_Vertices.reverse();
    }
}

void KeepPiece(CPlaneObject& destination, const CPlaneArea& piece, const CPlaneArea& from,
               bool first, bool turned = false) {
    CPlaneArea* kept = first ? AppendNewFace(&destination) : AppendQuietFace(destination);
    kept->CopyFrom(piece);
    kept->m_Normal = from.m_Normal;
    kept->m_D = from.m_D;
    kept->m_Material = from.m_Material;
    CopyHoles(*kept, piece);
    if (turned) {
        Turn(*kept);
    }
}

// The vertices a lifted piece and its holes own, to hand over to the solid that keeps it.
class PiecePool {
  public:
    explicit PiecePool(CPlaneArea& piece) {
        Take(piece);
        for (CPlaneArea* hole : piece.m_Children) {
            Take(*hole);
        }
        std::sort(m_Owned.begin(), m_Owned.end(), [](const auto& a, const auto& b) {
            return std::less<const Vector_3D*>()(a.get(), b.get());
        });
    }
    // v itself for the solid to list when the piece owned it (it goes to the solid), else
    // a copy of it.
    Vector_3D* Give(Vector_3D* v) {
        const auto it = std::lower_bound(m_Owned.begin(), m_Owned.end(), v,
                                         [](const auto& a, const Vector_3D* b) {
                                             return std::less<const Vector_3D*>()(a.get(), b);
                                         });
        if (it != m_Owned.end() && it->get() == v) {
            return it->release();
        }
        return new Vector_3D(*v);
    }

  private:
    void Take(CPlaneArea& face) {
        for (std::unique_ptr<Vector_3D>& v : face.m_OwnedVertices) {
            m_Owned.push_back(std::move(v));
        }
        face.m_OwnedVertices.clear();
    }
    // Those given away are null; the rest go with the pool.
    std::vector<std::unique_ptr<Vector_3D>> m_Owned;
};

// The ring relinked into the solid's vertex set as CopyFrom relinks a copy's: each
// vertex the first listed one at it, else listed itself (v, or a copy of it).
void RelinkRing(CPlaneArea& ring, CPlaneObject& solid, PiecePool& pool) {
    for (Vector_3D*& v : ring.m_Vertices) {
        const int i = solid.FindVertexIndex(v);
        if (i >= 0) {
            v = *std::next(solid.m_Vertices.begin(), i);
        } else {
            Vector_3D* listed = pool.Give(v);
            solid.m_Vertices.push_back(listed);
            v = listed;
        }
    }
}

// KeepPiece for a piece this pass made (lifted, without owner, drawing nothing), moved
// into destination instead of copied: the same face, vertex for vertex, with the same
// vertex set, without allocating the face, its rings and their vertices again. The
// first piece's 15 draws (the colours KeepPiece's new face draws and its source face's
// material overwrites) are stepped over at the same place.
void KeepOwnPiece(CPlaneObject& destination, std::unique_ptr<CPlaneArea> piece,
                  const CPlaneArea& from, bool first, bool turned) {
    if (first) {
        SkipRandom(kDrawsPerFace);
    }
    CPlaneArea* kept = piece.release();
    kept->ForgetDrawing();
    kept->m_pOwner = &destination;
    destination.m_Faces.push_back(kept);
    PiecePool pool(*kept);
    RelinkRing(*kept, destination, pool);
    kept->m_Normal = from.m_Normal;
    kept->m_D = from.m_D;
    kept->m_Material = from.m_Material;
    // Each hole as CopyHoles makes it: the solid's, with its face's plane; the material it
    // had (CopyFrom copies it).
    for (CPlaneArea* hole : kept->m_Children) {
        hole->ForgetDrawing();
        hole->m_pOwner = &destination;
        RelinkRing(*hole, destination, pool);
        hole->m_Normal = kept->m_Normal;
        hole->m_D = kept->m_D;
    }
    if (turned) {
        Turn(*kept);
    }
}

// Lifts one planar piece (its own ring, then each hole) into a new face without owner.
// The first piece of a face is made as the model makes faces (15 draws), so that a face
// cut into one piece draws as it always has; further pieces and all holes draw nothing.
// Holes that lift to fewer than three points bound nothing and are left out.
std::unique_ptr<CPlaneArea> LiftPiece(const Polygon_2D& planar, const Vector_3D& origin,
                                      const Vector_3D& xAxis, const Vector_3D& yAxis, bool first,
                                      bool quiet) {
    auto piece = first && !quiet ? std::make_unique<CPlaneArea>()
                                 : std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
    piece->BuildFromPolygon(&planar, origin, xAxis, yAxis);
    for (const Polygon_2D* holeRing : planar.m_Children) {
        CPlaneArea* hole = AddHole(*piece);
        hole->BuildFromPolygon(holeRing, origin, xAxis, yAxis);
        if (hole->m_Vertices.size() < 3) {
            piece->m_Children.remove(hole);
            hole->Clear();
            delete hole;
        }
    }
    return piece;
}

// How far a piece's point on the face's own edge may lie from where that edge crosses
// the plane of the other solid's face the walk met there: the walk finds the crossing
// anew in the face's frame, from the section's chord, and where the planes meet at a
// grazing angle, or the chord runs through a corner of the face taken as in the other
// face's plane, the two come apart by a few times the tolerance.
constexpr float kEdgeCrossingReach = 10.0f * VEC_EPSILON;

// One edge of a face's ring as walking the ring by NextVertex gives it: from a ring entry
// to the vertex after the first entry near it, with the box a point on it lies in.
struct RingEdge {
    const Vector_3D* a;
    const Vector_3D* b;
    Vector_3D ab;
    float length2;
    float minX, minY, minZ, maxX, maxY, maxZ;
};

// Whether no two entries of ring are near each other and each is near itself (finite):
// then NextVertex of an entry is the entry after it.
bool RingEntriesApart(const std::list<Vector_3D*>& ring) {
    for (const Vector_3D* v : ring) {
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) {
            return false;
        }
    }
    // Near points differ along each axis by less than the tolerance; twice it covers the
    // rounding.
    constexpr float far = 2.0f * VEC_EPSILON;
    if (ring.size() <= 16) {
        for (auto i = ring.begin(); i != ring.end(); ++i) {
            for (auto j = std::next(i); j != ring.end(); ++j) {
                const Vector_3D& a = **i;
                const Vector_3D& b = **j;
                if (std::fabs(a.x - b.x) > far || std::fabs(a.y - b.y) > far ||
                    std::fabs(a.z - b.z) > far) {
                    continue;
                }
                if (Distance(a, b) < VEC_EPSILON) {
                    return false;
                }
            }
        }
        return true;
    }
    thread_local std::vector<const Vector_3D*> byX;
    byX.assign(ring.begin(), ring.end());
    std::sort(byX.begin(), byX.end(),
              [](const Vector_3D* a, const Vector_3D* b) { return a->x < b->x; });
    for (std::size_t i = 0; i < byX.size(); ++i) {
        for (std::size_t j = i + 1; j < byX.size() && byX[j]->x - byX[i]->x <= far; ++j) {
            if (Distance(*byX[i], *byX[j]) < VEC_EPSILON) {
                return false;
            }
        }
    }
    return true;
}

// The edges of face's rings (its own, then each hole's) in the order EdgeUnder tries them.
void CollectRingEdges(const CPlaneArea& face, std::vector<RingEdge>& edges) {
    edges.clear();
    const auto add = [&](const Vector_3D* a, const Vector_3D* b) {
        if (b == nullptr || b == a) {
            return;
        }
        RingEdge e{a, b, *b - *a, 0.0f, 0, 0, 0, 0, 0, 0};
        e.length2 = DotProduct(e.ab, e.ab);
        // A point within the tolerance of a point of the edge: the tolerance and the
        // rounding of that point, with room to spare.
        const auto reach = [](float u, float v) {
            return 2.0f * VEC_EPSILON + 1e-6f * (std::fabs(u) + std::fabs(v));
        };
        const float rx = reach(a->x, b->x);
        const float ry = reach(a->y, b->y);
        const float rz = reach(a->z, b->z);
        e.minX = std::min(a->x, b->x) - rx;
        e.maxX = std::max(a->x, b->x) + rx;
        e.minY = std::min(a->y, b->y) - ry;
        e.maxY = std::max(a->y, b->y) + ry;
        e.minZ = std::min(a->z, b->z) - rz;
        e.maxZ = std::max(a->z, b->z) + rz;
        edges.push_back(e);
    };
    const auto ring = [&](const CPlaneArea& r) {
        const std::list<Vector_3D*>& points = r.m_Vertices;
        if (points.size() > 1 && RingEntriesApart(points)) {
            for (auto it = points.begin(); it != points.end(); ++it) {
                const auto next = std::next(it);
                add(*it, next == points.end() ? points.front() : *next);
            }
            return;
        }
        for (const Vector_3D* a : points) {
            add(a, r.NextVertex(a));
        }
    };
    ring(face);
    for (const CPlaneArea* hole : face.m_Children) {
        ring(*hole);
    }
}

// The first of edges that p lies on, strictly between its ends: within the tolerance of
// it and of neither end. False when none.
bool EdgeUnder(const std::vector<RingEdge>& edges, const Vector_3D& p, const Vector_3D*& r,
               const Vector_3D*& s) {
    for (const RingEdge& e : edges) {
        // (Not so when p lies outside the edge's box, NaN included.)
        if (!(p.x >= e.minX && p.x <= e.maxX && p.y >= e.minY && p.y <= e.maxY && p.z >= e.minZ &&
              p.z <= e.maxZ)) {
            continue;
        }
        const Vector_3D& a = *e.a;
        const Vector_3D& b = *e.b;
        if (!(e.length2 > 0.0f) || Distance(p, a) < VEC_EPSILON || Distance(p, b) < VEC_EPSILON) {
            continue;
        }
        const float t = DotProduct(p - a, e.ab) / e.length2;
        if (t <= 0.0f || t >= 1.0f || Distance(p, a + e.ab * t) >= VEC_EPSILON) {
            continue;
        }
        r = e.a;
        s = e.b;
        return true;
    }
    return false;
}

// Moves each point of piece that lies on an edge of face (where the walk crossed the
// face's boundary) to the point where that edge crosses the plane of the nearest face of
// the other solid, when that lies within kEdgeCrossingReach but not within the tolerance:
// the point that face's own section has the edge cross at, so both sides of the seam end
// it at one point.
// edges: the face's, from CollectRingEdges.
void TakeSharedEdgeCrossings(CPlaneArea& piece, const CPlaneArea& face,
                             const std::vector<RingEdge>& edges, const FaceIndex& other) {
    thread_local std::vector<int> near;
    const auto snap = [&](CPlaneArea& ring) {
        for (Vector_3D* p : ring.m_Vertices) {
            const Vector_3D* r = nullptr;
            const Vector_3D* s = nullptr;
            if (!EdgeUnder(edges, *p, r, s)) {
                continue;
            }
            CBoxObject box;
            box.Extend(*p);
            box.m_MinX -= kEdgeCrossingReach;
            box.m_MinY -= kEdgeCrossingReach;
            box.m_MinZ -= kEdgeCrossingReach;
            box.m_MaxX += kEdgeCrossingReach;
            box.m_MaxY += kEdgeCrossingReach;
            box.m_MaxZ += kEdgeCrossingReach;
            near.clear();
            other.FacesMeetingBox(box, near);
            float best = kEdgeCrossingReach;
            Vector_3D at = *p;
            for (const int position : near) {
                const CPlaneArea& h = other.Face(position);
                Vector_3D crossing;
                if (h.m_Vertices.size() < 3 ||
                    !EdgeCrossesPlane(face, r, s, h.m_Normal, h.m_D, nullptr, crossing, &h)) {
                    continue;
                }
                const float apart = Distance(crossing, *p);
                if (apart < best) {
                    best = apart;
                    at = crossing;
                }
                // The point stays now whatever the further faces give.
                if (best < VEC_EPSILON) {
                    break;
                }
            }
            // Copies nearer than the tolerance are one point already (the result mesh
            // welds them); the walk's own point stays.
            if (best >= VEC_EPSILON) {
                *p = at;
            }
        }
    };
    snap(piece);
    for (CPlaneArea* hole : piece.m_Children) {
        snap(*hole);
    }
}

// The boxes lie apart along some axis by far more than the tolerance and the rounding of
// points of their size. A face that far from every face of a solid has nothing in common
// with the solid's section in its plane, whose points lie within the tolerance of the
// solid's faces: in the face's frame the two lie on either side of a line, so no stretch
// of either boundary is inside the other or runs along it.
bool FarApart(const CBoxObject& a, const CBoxObject& b) {
    const double size = std::max({std::fabs(a.m_MinX), std::fabs(a.m_MaxX), std::fabs(a.m_MinY),
                                  std::fabs(a.m_MaxY), std::fabs(a.m_MinZ), std::fabs(a.m_MaxZ),
                                  std::fabs(b.m_MinX), std::fabs(b.m_MaxX), std::fabs(b.m_MinY),
                                  std::fabs(b.m_MaxY), std::fabs(b.m_MinZ), std::fabs(b.m_MaxZ)});
    if (!(size < 1e6)) {
        return false;
    }
    const double gap = 100.0 * VEC_EPSILON_D + 1e-5 * size;
    return a.m_MinX - b.m_MaxX > gap || b.m_MinX - a.m_MaxX > gap || a.m_MinY - b.m_MaxY > gap ||
           b.m_MinY - a.m_MaxY > gap || a.m_MinZ - b.m_MaxZ > gap || b.m_MinZ - a.m_MaxZ > gap;
}

// Calls visit on every ring of face, its own first, then its children's, depth first.
template <typename Visit> void VisitFaceRings(const CPlaneArea& face, const Visit& visit) {
    visit(face);
    for (const CPlaneArea* child : face.m_Children) {
        VisitFaceRings(*child, visit);
    }
}

// Calls visit on every ring of region, its own first, then its children's, depth first.
template <typename Visit> void VisitRings(const Polygon_2D& region, const Visit& visit) {
    visit(region);
    for (const Polygon_2D* child : region.m_Children) {
        VisitRings(*child, visit);
    }
}

void CopyRings(const Polygon_2D& from, Polygon_2D& to) {
    to.m_Vertices = from.m_Vertices;
    for (const Polygon_2D* child : from.m_Children) {
        CopyRings(*child, *to.NewChild());
    }
}

// A copy of region's rings (the same point objects, in a polygon of their store), cleaned
// ring by ring as IntersectPolygons cleans its operands. Cleaning only unlinks, so the
// operands stay as they were.
std::unique_ptr<Polygon_2D> CleanedCopy(const Polygon_2D& region) {
    auto copy = std::make_unique<Polygon_2D>(region.Store());
    CopyRings(region, *copy);
    ForEachRing(copy.get(), [](Polygon_2D& ring) { CleanUpRing(ring); });
    return copy;
}

// The bounds of the face's points and the size of all points of face and section, when
// every one of them is finite and the size is below 1e6; else false.
struct PlanarBounds {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0, size = 0.0;
    const Vector_2D* facePoint = nullptr;
    // Far beyond the tolerance and the rounding of points of this size.
    double Gap() const { return 100.0 * VEC_EPSILON_D + 1e-5 * size; }
    // Whether the box [loX, hiX] x [loY, hiY] lies apart from the face's bounds by the gap,
    // along x or along y.
    bool Apart(double loX, double hiX, double loY, double hiY) const {
        const double gap = Gap();
        return loX - maxX > gap || minX - hiX > gap || loY - maxY > gap || minY - hiY > gap;
    }
};

bool BoundsOf(const Polygon_2D& section, const Polygon_2D& face, PlanarBounds& b) {
    bool finite = true;
    VisitRings(face, [&](const Polygon_2D& ring) {
        for (const Vector_2D* p : ring.m_Vertices) {
            finite = finite && std::isfinite(p->x) && std::isfinite(p->y);
            if (b.facePoint == nullptr) {
                b.facePoint = p;
                b.minX = b.maxX = p->x;
                b.minY = b.maxY = p->y;
            }
            b.minX = std::min(b.minX, p->x);
            b.maxX = std::max(b.maxX, p->x);
            b.minY = std::min(b.minY, p->y);
            b.maxY = std::max(b.maxY, p->y);
            b.size = std::max({b.size, std::fabs(p->x), std::fabs(p->y)});
        }
    });
    VisitRings(section, [&](const Polygon_2D& ring) {
        for (const Vector_2D* p : ring.m_Vertices) {
            finite = finite && std::isfinite(p->x) && std::isfinite(p->y);
            b.size = std::max({b.size, std::fabs(p->x), std::fabs(p->y)});
        }
    });
    return b.facePoint != nullptr && finite && b.size < 1e6;
}

// Whether the planar intersection of section and face, taken as IntersectPolygons takes
// them (both already cleaned), is provably empty: every edge of every section ring lies
// apart from the face's bounds, along x or along y, by a gap far beyond the tolerance and
// the rounding of points of their size, and a point of the face is outside the section.
//
// Why the walks then keep nothing. Every face ring point, every midpoint of two of them
// and every edge of the face lies in the face's bounds B (a midpoint to within rounding,
// which the gap swallows); every section edge, its points and its midpoint lie in its own
// box, which is apart from B. So no crossing is found (CollectCrossings reports a meeting
// point only within the tolerance of both edges' boxes, and an end of an edge running
// along only when it lies within the tolerance of the walked edge), and no stretch runs
// along an edge of the other operand (FindAlongEdge reaches twice the tolerance around the
// midpoint). A section stretch's midpoint lies outside B, the face's bounds test: outside.
// A face stretch's midpoint q is classified by the ray cast to its left, which gives the
// same answer for every q in B: no point or edge of the section is near q; an edge apart
// along y never straddles q's level; one apart on the right never counts; one apart on
// the left counts exactly when it straddles q's level, and at a ring point level with B
// both edges of that point lie on the same side (the point is apart along x), so the
// count changes by zero or two as the level moves through B. The rings are walked by
// position (loading keeps their points apart, and so does cleaning), so each ring's edges
// close up. Then the answer for one face point is the answer for all, and outside means no
// face stretch is kept either: the result has no ring and no piece. A face inside a
// section ring is not outside and takes the full path. Without cast, the edges alone are
// looked at.
bool ProvablyApart(const Polygon_2D& section, const Polygon_2D& face, bool cast) {
    PlanarBounds b;
    if (!BoundsOf(section, face, b)) {
        return false;
    }
    bool apart = true;
    VisitRings(section, [&](const Polygon_2D& ring) {
        const auto& points = ring.m_Vertices;
        for (auto it = points.begin(); apart && it != points.end(); ++it) {
            const Vector_2D* p = *it;
            const Vector_2D* q = std::next(it) == points.end() ? points.front() : *std::next(it);
            apart = b.Apart(std::min(p->x, q->x), std::max(p->x, q->x), std::min(p->y, q->y),
                            std::max(p->y, q->y));
        }
    });
    return apart &&
           (!cast || ClassifyPointInRegion(*b.facePoint, &section) == PolygonSide::Outside);
}

// Every ring of the section, as loaded, lies wholly apart from the face's bounds on one
// side. Cleaning only unlinks points, so each cleaned ring lies there too, and the face's
// cleaned points lie within its bounds: every edge keeps apart, and each ring, closed,
// crosses the level of a face point to its left an even number of times (a ring on the
// left) or not at all, so the face is outside the section without cleaning or casting.
bool RingsWhollyApart(const Polygon_2D& section, const Polygon_2D& face) {
    PlanarBounds b;
    if (!BoundsOf(section, face, b)) {
        return false;
    }
    bool apart = true;
    VisitRings(section, [&](const Polygon_2D& ring) {
        if (!apart || ring.m_Vertices.empty()) {
            return;
        }
        double loX = 1e300, hiX = -1e300, loY = 1e300, hiY = -1e300;
        for (const Vector_2D* p : ring.m_Vertices) {
            loX = std::min(loX, p->x);
            hiX = std::max(hiX, p->x);
            loY = std::min(loY, p->y);
            hiY = std::max(hiY, p->y);
        }
        apart = b.Apart(loX, hiX, loY, hiY);
    });
    return apart;
}

// The planar step for face and section, both as loaded (not yet cleaned), would make no
// piece. The edges are looked at on the operands as loaded first, which costs no copy: a
// section that comes near the face there does so after cleaning too, nearly always.
bool CommonPartProvablyEmpty(const Polygon_2D& section, const Polygon_2D& face) {
    if (!ProvablyApart(section, face, false)) {
        return false;
    }
    if (RingsWhollyApart(section, face)) {
        return true;
    }
    const std::unique_ptr<Polygon_2D> cleanFace = CleanedCopy(face);
    const std::unique_ptr<Polygon_2D> cleanSection = CleanedCopy(section);
    return ProvablyApart(*cleanSection, *cleanFace, true);
}

// The first non-zero component of n is positive.
bool PointsPositive(const Vector_3D& n) {
    if (n.x != 0.0f) {
        return n.x > 0.0f;
    }
    if (n.y != 0.0f) {
        return n.y > 0.0f;
    }
    return n.z > 0.0f;
}

// The faces of the solid owning `in` that lie in one plane with `plane` and point its way
// (InFacePlane): the first in its face list and their area together; `in` alone when it
// has no owner.
struct FacesOfPlane {
    const CPlaneArea* first = nullptr;
    double area = 0.0;
};

FacesOfPlane InPlaneOf(const CPlaneArea& in, const CPlaneArea& plane) {
    FacesOfPlane found;
    std::list<CPlaneArea*> one;
    const auto add = [&](const CPlaneArea* t) {
        if (found.first == nullptr) {
            found.first = t;
        }
        one.assign(1, const_cast<CPlaneArea*>(t));
        found.area += measure::SurfaceArea(one);
    };
    if (in.m_pOwner == nullptr) {
        add(&in);
        return found;
    }
    for (const CPlaneArea* t : in.m_pOwner->m_Faces) {
        // Faces in one plane have constants within twice the tolerance (IsSamePlane or
        // corners within it); the cheap test skips the others.
        if (t->m_Vertices.size() >= 3 && std::fabs(t->m_D - plane.m_D) < 4.0f * VEC_EPSILON &&
            DotProduct(t->m_Normal, plane.m_Normal) > 0.0f && InFacePlane(*t, plane, nullptr)) {
            add(t);
        }
    }
    if (found.first == nullptr) {
        add(&in);
    }
    return found;
}

// The coplanar fields of result for face and the other solid's face g in its plane.
//
// Which of two same-way planes apart by kPlanesTold or more bounds the kept part is one
// answer for the faces of both solids in that plane, as both passes find it from the same
// pair of faces (the first of each solid in it) and the same two areas (of each solid's
// faces in it): the overlap of a plane whose faces cover less than the other's, which
// then lie around them, is bounded by the edges of those faces, where their neighbours
// end: they keep it. Where both cover about as much (the same solid moved), the face that
// lies behind the other's plane for the inside part, ahead of it for the outside part.
void SetCoplanar(ClippedFace& result, const CPlaneArea& face, const CPlaneArea& g, FacePart part) {
    const bool sameWay = DotProduct(face.m_Normal, g.m_Normal) > 0.0f;
    result.coplanar = sameWay ? 1 : -1;
    result.coplanarNormal = g.m_Normal;
    // Faces whose constants lie nearer than half the threshold are one plane up to the
    // rounding of their constants (which parts siblings of one cell by far less), so only
    // the others look for the first faces.
    if (!sameWay || !(std::fabs(g.m_D - face.m_D) >= 0.5f * kPlanesTold)) {
        return;
    }
    const FacesOfPlane own = InPlaneOf(face, g);
    const FacesOfPlane other = InPlaneOf(g, *own.first);
    // How far the other solid's plane lies ahead of the face's, along their common normal.
    const float ahead = other.first->m_D - own.first->m_D;
    if (!(std::fabs(ahead) >= kPlanesTold)) {
        return;
    }
    constexpr double kAboutAsMuch = 1e-3;
    if (std::fabs(own.area - other.area) > kAboutAsMuch * std::max(own.area, other.area)) {
        result.coplanarBound = own.area < other.area ? 1 : -1;
        return;
    }
    const bool behind = ahead > 0.0f;
    result.coplanarBound = behind == (part == FacePart::Inside) ? 1 : -1;
}

// The first piece of a face: drawing, or quiet and owed.
std::unique_ptr<CPlaneArea> FirstPiece(ClippedFace& result, bool quiet) {
    if (quiet) {
        result.firstPieceOwed = true;
        return std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
    }
    return std::make_unique<CPlaneArea>();
}

// The pieces of face inside the clipper beside its faces in face's plane, when the
// section was made of those faces and the clipper is not convex (clip_faces.h).
void AddPiecesBeside(ClippedFace& result, const CPlaneArea& face, const ClipperShape& clipper,
                     FacePart part, const Vector_3D& origin, const Vector_3D& xAxis,
                     const Vector_3D& yAxis) {
    if (result.coplanar == 0 || part != FacePart::Inside || clipper.IsConvex()) {
        return;
    }
    const SolidSection beside = InteriorSectionBeside(clipper.Index(), face);
    if (beside.Face() == nullptr) {
        return;
    }
    auto sectionPolygon = std::make_unique<Polygon_2D>();
    LoadFromFace(*sectionPolygon, *beside.Face(), xAxis, yAxis);
    auto facePolygon = std::make_unique<Polygon_2D>();
    LoadFromFace(*facePolygon, face, xAxis, yAxis);
    const std::unique_ptr<Polygon_2D> common(
        IntersectPolygons(sectionPolygon.get(), facePolygon.get(), nullptr, PlanarFrame::AsGiven));
    for (const std::unique_ptr<Polygon_2D>& piece : SplitIntoPieces(*common, nullptr)) {
        result.besidePieces.push_back(LiftPiece(*piece, origin, xAxis, yAxis, false, true));
    }
}

// How far from a face's edge the trace of a plane through that edge is taken to run along
// it: the reach at which the planar walk took two edges as one before a stretch had to lie
// within the tolerance of an edge to run along it.
constexpr double kTraceReach = 2.0 * VEC_EPSILON_D;
// From how far the trace is put on the edge: nearer, the walk takes the two as one wherever
// it looks; from half the tolerance on, a corner of the trace at the tolerance's scale
// from the edge may cut the face's edges like a crossing while the edge beside it runs
// along, and the face would keep slivers between the two.
constexpr double kTraceFrom = 0.5 * VEC_EPSILON_D;

// Whether the edge a->b of face is where its solid's face along it meets a face of the
// other solid in one plane (InFacePlane, as the coplanar overlaps decide it): a face of
// face's solid that holds both ends, and a face of the other solid near the edge.
bool EdgeInOtherPlane(const CPlaneArea& face, const Vector_3D* a, const Vector_3D* b,
                      const FaceIndex& index) {
    if (face.m_pOwner == nullptr) {
        return false;
    }
    const auto holds = [](const CPlaneArea& t, const Vector_3D* v) {
        return std::any_of(t.m_Vertices.begin(), t.m_Vertices.end(), [v](const Vector_3D* w) {
            return w == v || Distance(*w, *v) < VEC_EPSILON;
        });
    };
    std::vector<const CPlaneArea*> along;
    for (const CPlaneArea* t : face.m_pOwner->m_Faces) {
        if (t != &face && t->m_Vertices.size() >= 3 && holds(*t, a) && holds(*t, b)) {
            along.push_back(t);
        }
    }
    if (along.empty()) {
        return false;
    }
    const Vector_3D reach(VEC_EPSILON, VEC_EPSILON, VEC_EPSILON);
    CBoxObject box;
    box.Extend(*a - reach);
    box.Extend(*a + reach);
    box.Extend(*b - reach);
    box.Extend(*b + reach);
    std::vector<int> near;
    index.FacesMeetingBox(box, near);
    for (const int position : near) {
        const CPlaneArea& g = index.Face(position);
        if (g.m_Vertices.size() < 3) {
            continue;
        }
        for (const CPlaneArea* t : along) {
            if (InFacePlane(g, *t, &index)) {
                return true;
            }
        }
    }
    return false;
}

// An edge of a face (its outer ring or a hole) longer than the tolerance, with its first
// end, unit direction and length in the face's frame.
struct FramedFaceEdge {
    const Vector_3D* a;
    const Vector_3D* b;
    Vector_2D from;
    Vector_2D u;
    double length;
    int inPlane; // -1 not yet known
};

// The face's edges in its frame, listed into edges (cleared first).
void FramedFaceEdges(const CPlaneArea& face, const Vector_3D& xAxis, const Vector_3D& yAxis,
                     std::vector<FramedFaceEdge>& edges) {
    edges.clear();
    const Vector_3D origin = face.m_Normal * face.m_D;
    const auto framed = [&](const Vector_3D& p) {
        const Vector_3D rel = p - origin;
        return Vector_2D(DotProduct(rel, xAxis), DotProduct(rel, yAxis));
    };
    const auto collect = [&](const CPlaneArea& ring) {
        const std::size_t count = ring.m_Vertices.size();
        if (count >= 3) {
            auto it = ring.m_Vertices.begin();
            for (std::size_t i = 0; i < count; ++i, ++it) {
                const Vector_3D* a = *it;
                const Vector_3D* b = std::next(it) == ring.m_Vertices.end()
                                         ? ring.m_Vertices.front()
                                         : *std::next(it);
                if (a == b) {
                    continue;
                }
                const Vector_2D from = framed(*a);
                const Vector_2D ab = framed(*b) - from;
                const double length = Length(ab);
                if (length < VEC_EPSILON_D) {
                    continue;
                }
                edges.push_back({a, b, from, ab * (1.0 / length), length, -1});
            }
        }
    };
    VisitFaceRings(face, collect);
}

// Where the face's solid along an edge of the face and the other solid have faces in one
// plane, the section's edge that the other solid's face makes is that edge: so a section
// edge beside it (both ends within kTraceReach of its line, one at kTraceFrom or farther,
// along a stretch of it) is put on its line. A slab between faces that lie in one plane
// then has no sides either, and one whose faces lie apart keeps sides of any width above the
// tolerance, which the walk then tells from the edge.
void PutSectionOnFaceEdges(Polygon_2D& section, const CPlaneArea& face,
                           std::vector<FramedFaceEdge>& edges, const ClipperShape& clipper) {
    // (A face without a solid has no faces along its edges: EdgeInOtherPlane.)
    if (face.m_pOwner == nullptr || edges.empty()) {
        return;
    }
    thread_local std::vector<std::pair<Vector_2D*, Vector_2D>> moves;
    moves.clear();
    thread_local std::vector<Vector_2D*> points;
    ForEachRing(&section, [&](Polygon_2D& ring) {
        points.assign(ring.m_Vertices.begin(), ring.m_Vertices.end());
        if (points.size() < 3) {
            return;
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
            Vector_2D* p = points[i];
            Vector_2D* q = points[(i + 1) % points.size()];
            for (FramedFaceEdge& edge : edges) {
                const Vector_2D& u = edge.u;
                const Vector_2D& a = edge.from;
                const auto along = [&](const Vector_2D& r) {
                    return (r.x - a.x) * u.x + (r.y - a.y) * u.y;
                };
                const auto across = [&](const Vector_2D& r) {
                    return (r.y - a.y) * u.x - (r.x - a.x) * u.y;
                };
                // Either end as far as the reach from the line fails the test below.
                const double acrossP = std::fabs(across(*p));
                if (acrossP >= kTraceReach) {
                    continue;
                }
                const double acrossQ = std::fabs(across(*q));
                if (acrossQ >= kTraceReach) {
                    continue;
                }
                const double length = edge.length;
                const double sp = along(*p);
                const double sq = along(*q);
                const double far = std::max(acrossP, acrossQ);
                if (!(far >= kTraceFrom && far < kTraceReach && std::max(sp, sq) > VEC_EPSILON_D &&
                      std::min(sp, sq) < length - VEC_EPSILON_D)) {
                    continue;
                }
                if (edge.inPlane < 0) {
                    edge.inPlane = EdgeInOtherPlane(face, edge.a, edge.b, clipper.Index()) ? 1 : 0;
                }
                if (edge.inPlane == 1) {
                    moves.emplace_back(p, a + u * sp);
                    moves.emplace_back(q, a + u * sq);
                    break;
                }
            }
        }
    });
    for (const auto& [p, on] : moves) {
        p->x = on.x;
        p->y = on.y;
    }
}

// How long both section edges at a point must be for a point from half the tolerance to
// the tolerance off a face edge to be put on it: the move then turns them by a negligible
// angle, where a section at the tolerance's own scale (a corner poking a hair through a
// face) would change its shape.
constexpr double kCornerMoveFrom = 10.0 * VEC_EPSILON_D;

// A section point near an edge of the face, strictly between its ends, is put on the edge's
// line: nearer than kTraceFrom, or within the tolerance where both its section edges are
// kCornerMoveFrom long or more. It is where an edge of the other solid passes the face's
// edge (or a corner of the other solid lies by it): the face's walk reads the point as on
// the edge, and a section edge from it would cross the edge a second time a little further
// on, so this face would keep a sliver between the two crossings while the face on the far
// side of the edge meets the point on the edge and keeps none.
void PutSectionCornersOnFaceEdges(Polygon_2D& section, const std::vector<FramedFaceEdge>& edges) {
    if (edges.empty()) {
        return;
    }
    thread_local std::vector<Vector_2D*> points;
    thread_local std::vector<std::pair<Vector_2D*, Vector_2D>> moves;
    moves.clear();
    ForEachRing(&section, [&](Polygon_2D& ring) {
        points.assign(ring.m_Vertices.begin(), ring.m_Vertices.end());
        const std::size_t count = points.size();
        if (count < 3) {
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            Vector_2D* p = points[i];
            const bool longEdges =
                Length(*points[(i + count - 1) % count] - *p) >= kCornerMoveFrom &&
                Length(*points[(i + 1) % count] - *p) >= kCornerMoveFrom;
            const double reach = longEdges ? VEC_EPSILON_D : kTraceFrom;
            for (const FramedFaceEdge& edge : edges) {
                const Vector_2D& u = edge.u;
                const Vector_2D& a = edge.from;
                const double along = (p->x - a.x) * u.x + (p->y - a.y) * u.y;
                const double across = (p->y - a.y) * u.x - (p->x - a.x) * u.y;
                if (across != 0.0 && std::fabs(across) < reach && along > VEC_EPSILON_D &&
                    along < edge.length - VEC_EPSILON_D) {
                    moves.emplace_back(p, a + u * along);
                    break;
                }
            }
        }
    });
    for (const auto& [p, on] : moves) {
        p->x = on.x;
        p->y = on.y;
    }
}

// ClipBySolid (part Inside) or ClipOutsideSolid (part Outside) with the section's draws
// owed to owed; when quiet, nothing is drawn at all.
ClippedFace CutFace(const CPlaneArea& face, const ClipperShape& clipper, FacePart part,
                    OwedDraws& owed, bool quiet, SectionObserver* sectionObserver,
                    ClipObserver* clipObserver) {
    ClippedFace result;
    const bool outside = part == FacePart::Outside;
    if (IsFaceInSolid(face, clipper)) {
        result.wholeFace = !outside;
        // A whole face may lie on a face of the solid (its vertices on the surface count
        // as inside); the other pass then finds it again as that face's overlap.
        std::vector<int> candidates;
        clipper.Index().FacesWithConstantNear(face.m_D, candidates);
        for (const int position : candidates) {
            const CPlaneArea* g = &clipper.Index().Face(position);
            // Planes one within the tolerance have constants within it in magnitude; the
            // margin covers the float rounding of the comparison itself.
            if (std::fabs(std::fabs(face.m_D) - std::fabs(g->m_D)) > 2.0f * VEC_EPSILON) {
                continue;
            }
            if (g->m_Vertices.size() >= 3 && InFacePlane(*g, face, &clipper.Index())) {
                SetCoplanar(result, face, *g, part);
                break;
            }
        }
        return result;
    }
    if (face.m_Vertices.size() < 2) {
        return result;
    }
    const Vector_3D* a = face.m_Vertices.front();
    const Vector_3D* b = face.NextVertex(a);
    if (b == nullptr || b == a) {
        return result;
    }
    const Vector_3D origin = face.m_Normal * face.m_D;
    const Vector_3D xAxis = Normalized(*b - *a);
    const Vector_3D yAxis = CrossProduct(xAxis, face.m_Normal);

    const SolidSection section = SectionOfSolid(clipper.Index(), face, owed, sectionObserver);
    result.droppedChains = section.DroppedChains();
    if (section.Face() == nullptr) {
        result.wholeFace = outside;
        return result;
    }
    if (const CPlaneArea* inPlane = section.CoplanarFace()) {
        SetCoplanar(result, face, *inPlane, part);
    }
    // (A recorded cut shows every step, so it goes the whole way.)
    if (clipObserver == nullptr &&
        FarApart(GetBoundingBox(face, true), clipper.Index().FacesBox())) {
        // The common part is empty; it still makes its one (empty) piece, as below.
        if (outside) {
            result.wholeFace = true;
            return result;
        }
        result.pieces.push_back(FirstPiece(result, quiet));
        return result;
    }
    // (Loaded only now: most faces need no planar step.)
    auto facePolygon = std::make_unique<Polygon_2D>();
    LoadFromFace(*facePolygon, face, xAxis, yAxis);
    auto sectionPolygon = std::make_unique<Polygon_2D>();
    LoadFromFace(*sectionPolygon, *section.Face(), xAxis, yAxis);
    thread_local std::vector<FramedFaceEdge> faceEdges;
    FramedFaceEdges(face, xAxis, yAxis, faceEdges);
    PutSectionOnFaceEdges(*sectionPolygon, face, faceEdges, clipper);
    PutSectionCornersOnFaceEdges(*sectionPolygon, faceEdges);
    // (Left to the full path when candidates are every face: the plain path to compare with.)
    if (clipObserver == nullptr && clipper.Index().How() == FaceCandidates::Indexed &&
        CommonPartProvablyEmpty(*sectionPolygon, *facePolygon)) {
        if (outside) {
            result.wholeFace = true;
            return result;
        }
        result.pieces.push_back(FirstPiece(result, quiet));
        AddPiecesBeside(result, face, clipper, part, origin, xAxis, yAxis);
        return result;
    }

    // The face's frame as it is: its points carry the float rounding of the run, which the
    // tolerance of every step of the run covers.
    const std::unique_ptr<Polygon_2D> common(
        outside ? SubtractPolygons(sectionPolygon.get(), facePolygon.get(), clipObserver,
                                   PlanarFrame::AsGiven)
                : IntersectPolygons(sectionPolygon.get(), facePolygon.get(), clipObserver,
                                    PlanarFrame::AsGiven));
    const std::vector<std::unique_ptr<Polygon_2D>> planar = SplitIntoPieces(*common, clipObserver);
    if (planar.empty()) {
        // An empty common part still makes its one (empty) piece: the random sequence
        // advances for every face whose plane meets the solid.
        result.pieces.push_back(FirstPiece(result, quiet));
        AddPiecesBeside(result, face, clipper, part, origin, xAxis, yAxis);
        return result;
    }
    thread_local std::vector<RingEdge> edges;
    bool edgesCollected = false;
    for (const std::unique_ptr<Polygon_2D>& piece : planar) {
        const bool first = result.pieces.empty();
        result.pieces.push_back(LiftPiece(*piece, origin, xAxis, yAxis, first, quiet));
        if (!section.IsSolidFace() && section.CoplanarFace() == nullptr) {
            if (!edgesCollected) {
                CollectRingEdges(face, edges);
                edgesCollected = true;
            }
            TakeSharedEdgeCrossings(*result.pieces.back(), face, edges, clipper.Index());
        }
        if (first && quiet) {
            result.firstPieceOwed = true;
        }
    }
    AddPiecesBeside(result, face, clipper, part, origin, xAxis, yAxis);
    return result;
}

FaceThreads& Threads() {
    static FaceThreads how = [] {
        FaceThreads fromEnvironment;
        if (const char* text = std::getenv("QUILMORA_THREADS")) {
            fromEnvironment.threads = std::max(0, std::atoi(text));
        }
        return fromEnvironment;
    }();
    return how;
}

// Several blocks per thread even out faces of unequal cost (from 2 to 64 blocks per
// thread the curved pairs take the same time within the noise of a shared machine).
constexpr int kBlocksPerThread = 8;

#if QUILMORA_WITH_TBB
// The worker threads end before the program does (leak checkers look at what is left).
void ShutDownWorkersAtExit() {
    struct Shutdown {
        tbb::task_scheduler_handle handle{tbb::attach{}};
        ~Shutdown() { (void)tbb::finalize(handle, std::nothrow); }
    };
    static Shutdown shutdown;
}

// One arena per number of threads, made when first asked and kept until exit (before
// the workers end): a run does not pay for making one. Several threads may use one.
tbb::task_arena& ArenaOf(int threads) {
    ShutDownWorkersAtExit();
    struct Arenas {
        std::mutex mutex;
        std::map<int, std::unique_ptr<tbb::task_arena>> byThreads;
    };
    static Arenas arenas;
    const std::lock_guard<std::mutex> lock(arenas.mutex);
    std::unique_ptr<tbb::task_arena>& arena = arenas.byThreads[threads];
    if (arena == nullptr) {
        arena = std::make_unique<tbb::task_arena>(threads);
    }
    return *arena;
}
#endif

} // namespace

int FaceThreadsFor(int faces) {
    const FaceThreads& how = Threads();
    if (faces < how.minFaces) {
        return 1;
    }
#if QUILMORA_WITH_TBB
    const int machine = tbb::this_task_arena::max_concurrency();
#else
    const int machine = 1; // a serial build: every pass on the calling thread
#endif
    return how.threads > 0 ? std::min(how.threads, machine) : machine;
}

void RunOnFaceThreads(int threads, const std::function<void()>& work) {
    if (threads <= 1) {
        work();
        return;
    }
#if QUILMORA_WITH_TBB
    ArenaOf(threads).execute(work);
#else
    work();
#endif
}

FaceThreads GetFaceThreads() {
    return Threads();
}

void SetFaceThreads(const FaceThreads& how) {
    Threads() = how;
}

bool OverlapKept(const CPlaneArea& face, const ClippedFace& clipped, SharedFaces shared) {
    if (clipped.coplanar < 0) {
        return shared == SharedFaces::Opposed;
    }
    if (shared == SharedFaces::Opposed || shared == SharedFaces::Neither) {
        return false;
    }
    if (clipped.coplanarBound != 0) {
        return clipped.coplanarBound > 0;
    }
    const bool firstPass = shared == SharedFaces::FirstPass;
    return PointsPositive(firstPass ? face.m_Normal : clipped.coplanarNormal) == firstPass;
}

bool PassKeeps(const CPlaneArea& face, const ClippedFace& clipped, SharedFaces shared) {
    return clipped.coplanar == 0 || OverlapKept(face, clipped, shared);
}

ClippedFace ClipBySolid(const CPlaneArea& face, const CPlaneObject& solid) {
    return ClipBySolid(face, ClipperShape(solid));
}

ClippedFace ClipBySolid(const CPlaneArea& face, const ClipperShape& clipper,
                        SectionObserver* sectionObserver, ClipObserver* clipObserver) {
    return CutFace(face, clipper, FacePart::Inside, clipper.Owed(), false, sectionObserver,
                   clipObserver);
}

ClippedFace ClipOutsideSolid(const CPlaneArea& face, const ClipperShape& clipper,
                             SectionObserver* sectionObserver, ClipObserver* clipObserver) {
    return CutFace(face, clipper, FacePart::Outside, clipper.Owed(), false, sectionObserver,
                   clipObserver);
}

int ClipFacesBySolid(const CPlaneObject& source, const CPlaneObject& clipper,
                     CPlaneObject& destination, SharedFaces shared) {
    return ClipFacesBySolid(source, ClipperShape(clipper), destination, shared);
}

int ClipFacesBySolid(const CPlaneObject& source, const ClipperShape& shape,
                     CPlaneObject& destination, SharedFaces shared) {
    const FacePass pass{source, shape, destination, shared};
    return ClipFacesBySolid(std::span<const FacePass>(&pass, 1));
}

int ClipFacesBySolid(std::span<const FacePass> passes) {
    // The faces of every pass, pass after pass; pass p's are those from start[p] on.
    // placeOf[i]: faces[i]'s place in its source's face list.
    std::vector<const CPlaneArea*> faces;
    std::vector<int> placeOf;
    std::vector<int> start;
    std::size_t listed = 0;
    for (const FacePass& pass : passes) {
        listed += pass.source.m_Faces.size();
    }
    faces.reserve(listed);
    placeOf.reserve(listed);
    start.reserve(passes.size() + 1);
    for (const FacePass& pass : passes) {
        start.push_back(static_cast<int>(faces.size()));
        int place = 0;
        for (const CPlaneArea* f : pass.source.m_Faces) {
            if (f->m_Vertices.size() >= 3) {
                faces.push_back(f);
                placeOf.push_back(place);
            }
            ++place;
        }
    }
    const int count = static_cast<int>(faces.size());
    start.push_back(count);
    const std::size_t passCount = passes.size();
    std::vector<ClippedFace> cut(faces.size());

    // Blocks of faces, cut anywhere (a block may end one pass and begin the next, so no
    // thread waits between passes); one block for a serial run. Several blocks per thread
    // even out faces of unequal cost.
    const int threads = FaceThreadsFor(count);
    const int blocks = threads == 1 ? 1 : std::min(count, kBlocksPerThread * threads);
    // The faces each block owes, per pass.
    std::vector<std::uint64_t> owedFaces(static_cast<std::size_t>(blocks) * passCount, 0);
    const auto cutBlock = [&](int block) {
        // A face drawing here would take its values from this thread's own sequence and
        // leave the program's short of them.
        const RandomState before = SaveRandom();
        OwedDraws owed;
        const auto begin = static_cast<int>(static_cast<long long>(count) * block / blocks);
        const auto end = static_cast<int>(static_cast<long long>(count) * (block + 1) / blocks);
        std::size_t p = 0;
        for (int i = begin; i < end; ++i) {
            while (i >= start[p + 1]) {
                owedFaces[block * passCount + p] += owed.Take();
                ++p;
            }
            cut[i] =
                CutFace(*faces[i], passes[p].clipper, passes[p].part, owed, true, nullptr, nullptr);
        }
        owedFaces[block * passCount + p] += owed.Take();
        if (!(SaveRandom() == before)) {
            std::fputs("ClipFacesBySolid: a face was made drawing on a worker\n", stderr);
            std::abort();
        }
    };
    if (blocks == 1) {
        cutBlock(0);
    }
#if QUILMORA_WITH_TBB
    else {
        RunOnFaceThreads(threads, [&] { tbb::parallel_for(0, blocks, cutBlock); });
    }
#endif
    for (std::size_t p = 0; p < passCount; ++p) {
        for (int block = 0; block < blocks; ++block) {
            passes[p].clipper.Owed().AddFaces(owedFaces[block * passCount + p]);
        }
    }

    int droppedChains = 0;
    for (std::size_t p = 0; p < passCount; ++p) {
        const FacePass& pass = passes[p];
        // Kept in face order. The draws the first pieces owe come at their place in the
        // sequence: before the next draw of a kept face, or at the end of the pass.
        std::uint64_t owedPieces = 0;
        const auto settle = [&] {
            if (owedPieces > 0) {
                SkipRandom(owedPieces * kDrawsPerFace);
                owedPieces = 0;
            }
        };
        for (int i = start[p]; i < start[p + 1]; ++i) {
            const CPlaneArea* f = faces[i];
            ClippedFace clipped = std::move(cut[i]);
            if (clipped.firstPieceOwed) {
                ++owedPieces;
            }
            droppedChains += clipped.droppedChains;
            if (pass.part == FacePart::Outside) {
                // The face less its overlap with the clipper's faces in its plane, or, where
                // the overlap bounds the result too, the whole face.
                if (clipped.coplanar != 0 && OverlapKept(*f, clipped, pass.shared)) {
                    clipped.wholeFace = true;
                    clipped.pieces.clear();
                }
            } else if (!PassKeeps(*f, clipped, pass.shared)) {
                clipped.wholeFace = false;
                clipped.pieces.clear();
            }
            if (clipped.wholeFace) {
                settle();
                KeepPiece(pass.destination, *f, *f, true, pass.turned);
                if (pass.sources != nullptr) {
                    pass.sources->push_back(placeOf[i]);
                }
            }
            bool first = true;
            for (std::unique_ptr<CPlaneArea>& piece : clipped.pieces) {
                if (piece->m_Vertices.size() >= 3) {
                    if (first) {
                        settle();
                    }
                    KeepOwnPiece(pass.destination, std::move(piece), *f, first, pass.turned);
                    first = false;
                    if (pass.sources != nullptr) {
                        pass.sources->push_back(placeOf[i]);
                    }
                }
            }
            for (std::unique_ptr<CPlaneArea>& piece : clipped.besidePieces) {
                if (piece->m_Vertices.size() >= 3) {
                    const bool firstKept = first && !clipped.wholeFace;
                    if (firstKept) {
                        settle();
                    }
                    KeepOwnPiece(pass.destination, std::move(piece), *f, firstKept, pass.turned);
                    first = false;
                    if (pass.sources != nullptr) {
                        pass.sources->push_back(placeOf[i]);
                    }
                }
            }
        }
        settle();
    }
    return droppedChains;
}
