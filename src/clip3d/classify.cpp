#include "clip3d/classify.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include "clip2d/polygon.h"
#include "clip3d/box.h"
#include "clip3d/convexity.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

constexpr float kRayHalfLength = 10000.0f;

// Fixed directions tried, in this order, when all three axis rays graze a boundary.
// Far from every axis and from each other, so a point cannot line all of them up with
// edges by accident of a regular layout.
const Vector_3D kSkewDirections[] = {
    Normalized(Vector_3D(1.0f, 0.7548777f, 0.5698403f)),
    Normalized(Vector_3D(-0.5698403f, 1.0f, 0.7548777f)),
    Normalized(Vector_3D(0.7548777f, -0.5698403f, 1.0f)),
    Normalized(Vector_3D(-1.0f, -0.7548777f, 0.5698403f)),
    Normalized(Vector_3D(0.5698403f, -1.0f, -0.7548777f)),
    Normalized(Vector_3D(-0.7548777f, 0.5698403f, -1.0f)),
};

// A unit vector at right angles to the unit vector u: u x the coordinate axis least
// aligned with it (the first such axis on a tie), normalised.
Vector_3D PerpendicularTo(const Vector_3D& u) {
    const float ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    Vector_3D axis(1.0f, 0.0f, 0.0f);
    if (ay < ax && ay <= az) {
        axis = Vector_3D(0.0f, 1.0f, 0.0f);
    } else if (az < ax && az < ay) {
        axis = Vector_3D(0.0f, 0.0f, 1.0f);
    }
    return Normalized(CrossProduct(u, axis));
}

// Crossings of the ray P - halfLength dir .. P + halfLength dir strictly in front of P.
int CountCrossings(const CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir,
                   float halfLength, bool& grazing) {
    const Vector_3D reach = dir * halfLength;
    CLineSegment ray(p - reach, p + reach);
    const CBoxObject rayBox = GetBoundingBox(ray);
    int count = 0;
    grazing = false;
    for (const CPlaneArea* face : solid.m_Faces) {
        if (!GetBoundingBox(*face, true).Intersects(rayBox)) {
            continue;
        }
        Vector_3D hit;
        bool onBoundary = false;
        if (!SegmentCrossesFace(*face, ray, hit, onBoundary)) {
            continue;
        }
        if (DotProduct(hit - p, dir) > 0.0f) {
            ++count;
            grazing = grazing || onBoundary;
        }
    }
    return count;
}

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

bool FaceMeetsFaces(const CPlaneArea& face, const std::vector<BoxedFace>& faces) {
    if (face.m_Vertices.size() < 3) {
        return false;
    }
    const Bounds box = RingBounds(face);
    for (const BoxedFace& other : faces) {
        if (!box.Near(other.box, VEC_EPSILON)) {
            continue;
        }
        if (EdgesMeet(face, *other.face, other.box) || EdgesMeet(*other.face, face, box)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsPointInSolid(const CPlaneObject& solid, const Vector_3D& p) {
    const CBoxObject box = GetBoundingBox(solid);
    if (!box.ContainsPoint(p)) {
        return false;
    }
    const Vector_3D axes[] = {Vector_3D(1.0f, 0.0f, 0.0f), Vector_3D(0.0f, 1.0f, 0.0f),
                              Vector_3D(0.0f, 0.0f, 1.0f)};
    bool decided = false;
    for (const Vector_3D& axis : axes) {
        bool grazing = false;
        const int parity = RayCrossingParity(solid, p, axis, grazing);
        if (grazing) {
            continue;
        }
        if (parity == 1) {
            return true;
        }
        decided = true;
    }
    if (decided) {
        return false;
    }
    // The skew rays only need to leave the box on both sides; a short ray keeps the
    // rounding of its end points, which moves its line off P, far below the tolerance.
    const Vector_3D diagonal(static_cast<float>(box.m_MaxX - box.m_MinX),
                             static_cast<float>(box.m_MaxY - box.m_MinY),
                             static_cast<float>(box.m_MaxZ - box.m_MinZ));
    const float halfLength = Length(diagonal) + 1.0f;
    for (const Vector_3D& dir : kSkewDirections) {
        bool grazing = false;
        const int count = CountCrossings(solid, p, dir, halfLength, grazing);
        if (!grazing) {
            return count % 2 == 1;
        }
    }
    return false;
}

bool IsFaceInSolid(const CPlaneArea& face, const CPlaneObject& solid) {
    const CBoxObject solidBox = GetBoundingBox(solid);
    const CBoxObject faceBox = GetBoundingBox(face, true);
    if (!faceBox.Intersects(solidBox)) {
        return false;
    }
    for (const Vector_3D* v : face.m_Vertices) {
        if (!IsPointInSolid(solid, *v)) {
            return false;
        }
    }
    return true;
}

bool IsFaceInSolid(const CPlaneArea& face, const CPlaneObject& solid, bool solidIsConvex) {
    if (!IsFaceInSolid(face, solid)) {
        return false;
    }
    return solidIsConvex || !FaceMeetsSurface(face, solid);
}

bool IsFaceInSolid(const CPlaneArea& face, const ClipperShape& clipper) {
    if (!IsFaceInSolid(face, clipper.Solid())) {
        return false;
    }
    return clipper.IsConvex() || !FaceMeetsSurface(face, clipper.Solid());
}

int RayCrossingParity(const CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir) {
    bool grazing = false;
    return RayCrossingParity(solid, p, dir, grazing);
}

int RayCrossingParity(const CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir,
                      bool& grazing) {
    return CountCrossings(solid, p, dir, kRayHalfLength, grazing) % 2;
}

bool SegmentCrossesFace(const CPlaneArea& face, const CLineSegment& segment, Vector_3D& hit) {
    bool onBoundary = false;
    return SegmentCrossesFace(face, segment, hit, onBoundary);
}

bool SegmentCrossesFace(const CPlaneArea& face, const CLineSegment& segment, Vector_3D& hit,
                        bool& onBoundary) {
    onBoundary = false;
    if (!SegmentCrossesPlane(segment, face, hit)) {
        return false;
    }
    const Vector_3D u = Normalized(segment.GetDirection());
    const Vector_3D w = CrossProduct(u, face.m_Normal);
    // A segment along the normal meets the face head-on; any frame across the segment
    // serves for the outline test then.
    const Vector_3D x = Length(w) < VEC_EPSILON ? PerpendicularTo(u) : Normalized(w);
    const Vector_3D y = CrossProduct(x, u);

    Polygon_2D outline;
    for (const Vector_3D* v : face.m_Vertices) {
        const Vector_3D rel = *v - hit;
        const Vector_2D q(DotProduct(rel, x), DotProduct(rel, y));
        if (outline.FindVertexAt(q) == nullptr) {
            outline.AddUniqueVertex(outline.NewPoint(q.x, q.y));
        }
    }
    const PolygonSide side = ClassifyPointInPolygon(Vector_2D(0.0, 0.0), &outline);
    onBoundary = side == PolygonSide::Boundary;
    return side != PolygonSide::Outside;
}

bool SegmentCrossesPlane(const CLineSegment& segment, const CPlaneArea& face, Vector_3D& hit) {
    const Vector_3D& s = *segment.m_pStart;
    const Vector_3D& e = *segment.m_pEnd;
    const Vector_3D& n = face.m_Normal;
    const float d = face.m_D;
    const Vector_3D u = Normalized(e - s);
    const float c = std::fabs(DotProduct(n, u));
    if (c < VEC_EPSILON) {
        const float offset = DotProduct(n, s) - d;
        if (std::fabs(offset) > VEC_EPSILON) {
            return false;
        }
    }
    const float a = DotProduct(n, s);
    const float b = DotProduct(n, e);
    if (a == b) {
        // Lying in (or parallel to) the plane: the half-open rule below never holds.
        return false;
    }
    const float t = (d - a) / (b - a);
    hit = s + (e - s) * t;
    const double da = a, db = b, dd = d;
    return (da <= dd && dd < db) || (db <= dd && dd < da);
}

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

bool SurfacesMeet(const CPlaneObject& a, const CPlaneObject& b) {
    const std::vector<BoxedFace> faces = ProperFaces(b);
    for (const CPlaneArea* f : a.m_Faces) {
        if (FaceMeetsFaces(*f, faces)) {
            return true;
        }
    }
    return false;
}
