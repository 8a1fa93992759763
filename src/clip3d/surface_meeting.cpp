#include "clip3d/surface_meeting.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include "clip3d/face_index.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

// The meeting tests work in double on the float points.
struct D3 {
    double x, y, z;
};
struct D2 {
    double x, y;
};

D3 ToD(const Vector_3D& v) {
    return {v.x, v.y, v.z};
}
double Dot(const D3& a, const D3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(const D3& a, const D3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D3 Along(const D3& a, const D3& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
double Cross2(const D2& o, const D2& a, const D2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double PointSegmentDistance(const D2& p, const D2& a, const D2& b) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0.0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + ex * t), p.y - (a.y + ey * t));
}

// The closed segments ab and cd cross, or come within tol of each other.
bool SegmentsWithin(const D2& a, const D2& b, const D2& c, const D2& d, double tol) {
    const double c1 = Cross2(a, b, c), c2 = Cross2(a, b, d);
    const double c3 = Cross2(c, d, a), c4 = Cross2(c, d, b);
    if (((c1 > 0.0 && c2 < 0.0) || (c1 < 0.0 && c2 > 0.0)) &&
        ((c3 > 0.0 && c4 < 0.0) || (c3 < 0.0 && c4 > 0.0))) {
        return true;
    }
    return PointSegmentDistance(a, c, d) <= tol || PointSegmentDistance(b, c, d) <= tol ||
           PointSegmentDistance(c, a, b) <= tol || PointSegmentDistance(d, a, b) <= tol;
}

// Even-odd parity of the ring around p (p on the boundary may go either way; callers
// test the boundary apart).
bool InsideRing(const D2& p, const std::vector<D2>& ring) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const D2& a = ring[i];
        const D2& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
            if (x < p.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

struct Bounds {
    D3 lo{1e300, 1e300, 1e300};
    D3 hi{-1e300, -1e300, -1e300};
    void Extend(const D3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Touching, or apart by no more than grow on every axis.
    bool Near(const Bounds& o, double grow) const {
        return lo.x <= o.hi.x + grow && o.lo.x <= hi.x + grow && lo.y <= o.hi.y + grow &&
               o.lo.y <= hi.y + grow && lo.z <= o.hi.z + grow && o.lo.z <= hi.z + grow;
    }
};

Bounds RingBounds(const CPlaneArea& face) {
    Bounds b;
    for (const Vector_3D* v : face.m_Vertices) {
        b.Extend(ToD(*v));
    }
    return b;
}

Bounds SegmentBounds(const Vector_3D& a, const Vector_3D& b) {
    Bounds box;
    box.Extend(ToD(a));
    box.Extend(ToD(b));
    return box;
}

struct BoxedFace {
    const CPlaneArea* face;
    Bounds box;
};

std::vector<BoxedFace> ProperFaces(const CPlaneObject& solid) {
    std::vector<BoxedFace> faces;
    for (const CPlaneArea* f : solid.m_Faces) {
        if (f->m_Vertices.size() >= 3) {
            faces.push_back({f, RingBounds(*f)});
        }
    }
    return faces;
}

bool RingEdgesMeet(const std::list<Vector_3D*>& ring, const CPlaneArea& to, const Bounds& toBox) {
    for (auto it = ring.begin(); it != ring.end(); ++it) {
        const auto next = std::next(it) == ring.end() ? ring.begin() : std::next(it);
        if (SegmentBounds(**it, **next).Near(toBox, VEC_EPSILON) &&
            SegmentMeetsFace(**it, **next, to)) {
            return true;
        }
    }
    return false;
}

// Some edge of one face, of its own ring or of a hole, meets the other face.
bool EdgesMeet(const CPlaneArea& from, const CPlaneArea& to, const Bounds& toBox) {
    if (RingEdgesMeet(from.m_Vertices, to, toBox)) {
        return true;
    }
    for (const CPlaneArea* hole : from.m_Children) {
        if (hole->m_Vertices.size() >= 3 && RingEdgesMeet(hole->m_Vertices, to, toBox)) {
            return true;
        }
    }
    return false;
}

bool FaceMeetsFace(const CPlaneArea& face, const Bounds& box, const BoxedFace& other) {
    return box.Near(other.box, VEC_EPSILON) &&
           (EdgesMeet(face, *other.face, other.box) || EdgesMeet(*other.face, face, box));
}

bool FaceMeetsFaces(const CPlaneArea& face, const std::vector<BoxedFace>& faces) {
    if (face.m_Vertices.size() < 3) {
        return false;
    }
    const Bounds box = RingBounds(face);
    for (const BoxedFace& other : faces) {
        if (FaceMeetsFace(face, box, other)) {
            return true;
        }
    }
    return false;
}

// FaceMeetsFaces against every face of the index's solid, asking only those the index
// finds near. The answer is whether any face meets, so the order of the faces asked does
// not matter, only that none that may meet is left out: the index's face boxes hold every
// point of a face's rings, and the query box is the face's grown by twice the tolerance,
// more than the rounding of Near's sums. Points too large or not finite take the plain loop.
bool FaceMeetsIndexedFaces(const CPlaneArea& face, const FaceIndex& solid,
                           std::vector<int>& candidates) {
    if (face.m_Vertices.size() < 3) {
        return false;
    }
    const Bounds box = RingBounds(face);
    constexpr double kLargest = 1e9;
    const bool plain = !(std::fabs(box.lo.x) < kLargest && std::fabs(box.lo.y) < kLargest &&
                         std::fabs(box.lo.z) < kLargest && std::fabs(box.hi.x) < kLargest &&
                         std::fabs(box.hi.y) < kLargest && std::fabs(box.hi.z) < kLargest);
    if (plain) {
        for (int i = 0; i < solid.FaceCount(); ++i) {
            const CPlaneArea& other = solid.Face(i);
            if (other.m_Vertices.size() >= 3 &&
                FaceMeetsFace(face, box, {&other, RingBounds(other)})) {
                return true;
            }
        }
        return false;
    }
    const double grow = 2.0 * VEC_EPSILON;
    CBoxObject query;
    query.m_MinX = box.lo.x - grow;
    query.m_MinY = box.lo.y - grow;
    query.m_MinZ = box.lo.z - grow;
    query.m_MaxX = box.hi.x + grow;
    query.m_MaxY = box.hi.y + grow;
    query.m_MaxZ = box.hi.z + grow;
    solid.FacesMeetingBox(query, candidates);
    for (const int position : candidates) {
        const CPlaneArea& other = solid.Face(position);
        if (other.m_Vertices.size() >= 3 && FaceMeetsFace(face, box, {&other, RingBounds(other)})) {
            return true;
        }
    }
    return false;
}

} // namespace

bool SegmentMeetsFace(const Vector_3D& a, const Vector_3D& b, const CPlaneArea& face) {
    if (face.m_Vertices.size() < 3) {
        return false;
    }
    const D3 rawNormal = ToD(face.m_Normal);
    const double length = std::sqrt(Dot(rawNormal, rawNormal));
    if (!(length > 0.0)) {
        return false; // a face without a plane bounds nothing
    }
    const D3 n{rawNormal.x / length, rawNormal.y / length, rawNormal.z / length};
    const double d = face.m_D / length;
    const double tol = VEC_EPSILON;
    const D3 pa = ToD(a), pb = ToD(b);
    // The stretch of the segment within tol of the plane.
    const double fa = Dot(n, pa) - d, fb = Dot(n, pb) - d;
    double t0 = 0.0, t1 = 1.0;
    if (fa == fb) {
        if (std::fabs(fa) > tol) {
            return false;
        }
    } else {
        const double ta = (-tol - fa) / (fb - fa), tb = (tol - fa) / (fb - fa);
        t0 = std::max(0.0, std::min(ta, tb));
        t1 = std::min(1.0, std::max(ta, tb));
        if (t0 > t1) {
            return false;
        }
    }
    // Into a frame of the plane: that stretch against the ring, boundary included.
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const D3 axis = ax <= ay && ax <= az ? D3{1, 0, 0} : (ay <= az ? D3{0, 1, 0} : D3{0, 0, 1});
    D3 u = Cross(n, axis);
    const double ul = std::sqrt(Dot(u, u));
    u = {u.x / ul, u.y / ul, u.z / ul};
    const D3 v = Cross(n, u);
    const auto flat = [&](const D3& p) { return D2{Dot(p, u), Dot(p, v)}; };
    std::vector<D2> ring;
    ring.reserve(face.m_Vertices.size());
    for (const Vector_3D* q : face.m_Vertices) {
        ring.push_back(flat(ToD(*q)));
    }
    const D2 s0 = flat(Along(pa, pb, t0)), s1 = flat(Along(pa, pb, t1));
    if (InsideRing(s0, ring)) {
        return true;
    }
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        if (SegmentsWithin(s0, s1, ring[j], ring[i], tol)) {
            return true;
        }
    }
    return false;
}

bool FaceMeetsSurface(const CPlaneArea& face, const CPlaneObject& solid) {
    return FaceMeetsFaces(face, ProperFaces(solid));
}

bool FaceMeetsSurface(const CPlaneArea& face, const FaceIndex& solid) {
    std::vector<int> candidates;
    return FaceMeetsIndexedFaces(face, solid, candidates);
}

bool SurfacesMeet(const CPlaneObject& a, const FaceIndex& b) {
    std::vector<int> candidates;
    for (const CPlaneArea* f : a.m_Faces) {
        if (FaceMeetsIndexedFaces(*f, b, candidates)) {
            return true;
        }
    }
    return false;
}

bool SurfacesMeet(const CPlaneObject& a, const CPlaneObject& b) {
    const std::vector<BoxedFace> faces = ProperFaces(b);
    for (const CPlaneArea* f : a.m_Faces) {
        if (FaceMeetsFaces(*f, faces)) {
            return true;
        }
    }
    return false;
}
