#include "clip3d/classify.h"

#include <cmath>
#include <vector>

#include "clip2d/polygon.h"
#include "clip3d/box.h"
#include "clip3d/convexity.h"
#include "clip3d/face_index.h"
#include "clip3d/surface_meeting.h"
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

// Whether the ray's crossing with face's plane lies strictly in front of P. The hit
// point of a ray 20000 long is good to only about 1e-3 along the ray (its ends, and so
// the plane offsets of its ends, are rounded to float at 1e4), which put points up to
// that far off a plane on the wrong side of it; P's own offset from the plane is good to
// float rounding and tells the side wherever it lies a tolerance or more off the plane.
// Nearer, P lies on the face and the hit point decides as before.
bool CrossesInFront(const CPlaneArea& face, const Vector_3D& p, const Vector_3D& dir,
                    const Vector_3D& hit) {
    const float behind = face.m_D - DotProduct(face.m_Normal, p);
    const float along = DotProduct(face.m_Normal, dir);
    if (std::fabs(behind) >= VEC_EPSILON && along != 0.0f) {
        return (behind > 0.0f) == (along > 0.0f);
    }
    return DotProduct(hit - p, dir) > 0.0f;
}

// Crossings of the ray P - halfLength dir .. P + halfLength dir strictly in front of P.
// The index hands over the faces whose box meets the ray's.
int CountCrossings(const FaceIndex& solid, const Vector_3D& p, const Vector_3D& dir,
                   float halfLength, bool& grazing) {
    const Vector_3D reach = dir * halfLength;
    CLineSegment ray(p - reach, p + reach);
    const CBoxObject rayBox = GetBoundingBox(ray);
    int count = 0;
    grazing = false;
    std::vector<int> candidates;
    solid.FacesMeetingBox(rayBox, candidates);
    for (const int position : candidates) {
        const CPlaneArea* face = &solid.Face(position);
        Vector_3D hit;
        bool onBoundary = false;
        if (!SegmentCrossesFace(*face, ray, hit, onBoundary)) {
            continue;
        }
        if (CrossesInFront(*face, p, dir, hit)) {
            ++count;
            grazing = grazing || onBoundary;
        }
    }
    return count;
}

int CrossingParity(const FaceIndex& solid, const Vector_3D& p, const Vector_3D& dir,
                   bool& grazing) {
    return CountCrossings(solid, p, dir, kRayHalfLength, grazing) % 2;
}

bool PointInSolid(const FaceIndex& solid, const Vector_3D& p) {
    const CBoxObject& box = solid.Box();
    if (!box.ContainsPoint(p)) {
        return false;
    }
    const Vector_3D axes[] = {Vector_3D(1.0f, 0.0f, 0.0f), Vector_3D(0.0f, 1.0f, 0.0f),
                              Vector_3D(0.0f, 0.0f, 1.0f)};
    bool decided = false;
    for (const Vector_3D& axis : axes) {
        bool grazing = false;
        const int parity = CrossingParity(solid, p, axis, grazing);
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

} // namespace

bool IsPointInSolid(const CPlaneObject& solid, const Vector_3D& p) {
    return PointInSolid(FaceIndex(solid, FaceCandidates::EveryFace), p);
}

bool IsPointInSolid(const FaceIndex& solid, const Vector_3D& p) {
    if (const bool* known = solid.KnownInside(p)) {
        return *known;
    }
    const bool inside = PointInSolid(solid, p);
    solid.RememberInside(p, inside);
    return inside;
}

bool IsFaceInSolid(const CPlaneArea& face, const CPlaneObject& solid) {
    return IsFaceInSolid(face, FaceIndex(solid, FaceCandidates::EveryFace));
}

bool IsFaceInSolid(const CPlaneArea& face, const FaceIndex& solid) {
    const CBoxObject& solidBox = solid.Box();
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
    if (!IsFaceInSolid(face, clipper.Index())) {
        return false;
    }
    return clipper.IsConvex() || !FaceMeetsSurface(face, clipper.Index());
}

int RayCrossingParity(const CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir) {
    bool grazing = false;
    return RayCrossingParity(solid, p, dir, grazing);
}

int RayCrossingParity(const CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir,
                      bool& grazing) {
    return CrossingParity(FaceIndex(solid, FaceCandidates::EveryFace), p, dir, grazing);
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
