#pragma once

// The faces of one solid as one clipping run sees them: their boxes computed once (the
// solid must not change while the index lives) and the faces a ray or a plane may reach.
//
// Both ways of finding candidates give the same answers to the loops that use them; the
// hierarchy only leaves out faces that provably take no part. Candidates come back as
// positions in the solid's face list, ascending, because the loops act on the first
// match in list order (chords are chained in that order, and the first face in the plane
// decides which way the faces in it that make the section must face).
// An index may serve several threads at once: the vertex list is built once for all of
// them, and each thread remembers its own answers of inside tests.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "geometry/box.h"

class CPlane;
class CPlaneArea;
class CPlaneObject;

enum class FaceCandidates {
    EveryFace, // every face, in list order: the plain loops
    Indexed,   // a hierarchy of face boxes and a list of plane constants
};

class FaceIndex {
  public:
    explicit FaceIndex(const CPlaneObject& solid, FaceCandidates how = FaceCandidates::Indexed);
    ~FaceIndex();
    FaceIndex(const FaceIndex&) = delete;
    FaceIndex& operator=(const FaceIndex&) = delete;

    const CPlaneObject& Solid() const { return m_Solid; }
    FaceCandidates How() const { return m_How; }
    // GetBoundingBox(solid), and GetBoundingBox(face, true) of each face, in list order.
    const CBoxObject& Box() const { return m_Box; }
    int FaceCount() const { return static_cast<int>(m_Faces.size()); }
    const CPlaneArea& Face(int position) const { return *m_Faces[position]; }
    const CBoxObject& FaceBox(int position) const { return m_FaceBoxes[position]; }
    // The face boxes merged: every point a face's rings hold lies in it.
    const CBoxObject& FacesBox() const { return m_FacesBox; }

    // Every face whose box intersects box (inclusively), and no other.
    void FacesMeetingBox(const CBoxObject& box, std::vector<int>& out) const;
    // At least every face that may make a chord in plane's plane (AddPlaneChords) or be
    // that plane (IsSamePlane). A face is left out only when every point of its box has,
    // with a bound on float rounding, n . p - d at least VEC_EPSILON on one side, and its
    // constant differs from the plane's by more than the tolerance in magnitude.
    void FacesPlaneMayCut(const CPlane& plane, std::vector<int>& out) const;
    // At least every face whose constant's magnitude lies within twice the tolerance of
    // d's, as the float test fabs(fabs(d) - fabs(g.m_D)) <= 2 VEC_EPSILON finds them
    // (the window is wider than that test by more than its rounding).
    void FacesWithConstantNear(float d, std::vector<int>& out) const;

    // The first vertex of the solid's list that is v itself or lies near it (float
    // Distance below VEC_EPSILON), as a walk from the head finds it; null when none is.
    const Vector_3D* FirstListedAt(const Vector_3D* v) const;

    // The answers of IsPointInSolid the calling thread already found, by the exact bits
    // of the point.
    const bool* KnownInside(const Vector_3D& p) const;
    void RememberInside(const Vector_3D& p, bool inside) const;

  private:
    struct Node {
        CBoxObject box;
        int first = 0; // leaf: range in m_Order; inner: first child's node, then first + 1
        int count = 0; // faces of a leaf; 0 for an inner node
    };
    struct PointBits {
        std::uint32_t x, y, z;
        bool operator==(const PointBits& other) const = default;
    };
    struct PointHash {
        std::size_t operator()(const PointBits& p) const;
    };
    static PointBits BitsOf(const Vector_3D& p);

    void Build(int node, int begin, int end);

    const CPlaneObject& m_Solid;
    FaceCandidates m_How;
    CBoxObject m_Box;
    std::vector<const CPlaneArea*> m_Faces;
    std::vector<CBoxObject> m_FaceBoxes;
    CBoxObject m_FacesBox;
    // The hierarchy (Indexed, from a few faces on; without it the queries are the plain
    // loops): m_Nodes[0] is the root; leaves hold runs of m_Order.
    std::vector<Node> m_Nodes;
    std::vector<int> m_Order;
    std::vector<CBoxObject> m_OrderedBoxes; // m_FaceBoxes[m_Order[i]] at i
    // (|m_D|, position) of every face with a finite constant, ascending (with the hierarchy).
    std::vector<std::pair<double, int>> m_Constants;
    // The solid's vertex list; (x, position) of those with a finite x, ascending; the
    // first position of each object. Built once, when first asked (ListVertices).
    void ListVertices() const;
    mutable std::once_flag m_ListedOnce;
    mutable std::vector<const Vector_3D*> m_Listed;
    mutable std::vector<std::pair<double, int>> m_ListedByX;
    mutable std::unordered_map<const Vector_3D*, int> m_ListedAt;
    // One memo per thread (kept out of this header: the threading library's headers
    // clash with Qt's macros).
    struct InsideMemos;
    std::unique_ptr<InsideMemos> m_Inside;
};
