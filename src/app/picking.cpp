/*
 * Finds the face under a window point by casting a segment through the drawn units. PickRunFace
 * makes the segment once in eye coordinates, takes it through the inverse of each unit's placement
 * and tests the unit's faces triangle by triangle, keeping the smallest parameter over all units.
 * A hit on the pair gives its face index directly, while a hit on a result piece is traced back by
 * SourceFaceOfPiece. The units come from the scene's globals, which are only read here, so they
 * must match what is on the screen when a pick is made.
 */
#include "picking.h"

#include <cmath>
#include <limits>

#include "model/face.h"
#include "model/solid.h"
#include "model/triangulate.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace {

// Serves two measures: how far the cosine between two normals may fall below 1 (about 2.6 degrees
// of turn), and how far two plane constants may differ.
constexpr double kPlaneTolerance = 1e-3;
// Slack on the barycentric weights, so it is relative to the triangle's size. It keeps a ray
// through an edge shared by two triangles from slipping between them through rounding.
constexpr double kInsideSlack = 1e-6;

GLMatrix4 Identity() {
    GLMatrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// a times b, column-major: b is applied first.
GLMatrix4 Multiply(const GLMatrix4& a, const GLMatrix4& b) {
    GLMatrix4 r{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row r of column c is stored at c * 4 + r.
                sum += a[k * 4 + row] * b[col * 4 + k];
            }
            r[col * 4 + row] = sum;
        }
    }
    return r;
}

GLMatrix4 Translation(double x, double y, double z) {
    GLMatrix4 m = Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

GLMatrix4 Scaling(double x, double y, double z) {
    GLMatrix4 m = Identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

// glRotate's matrix for a unit axis.
GLMatrix4 Rotation(double degrees, double x, double y, double z) {
    // The axis is not normalised here, so it must have length 1. A turn of 90 degrees about z
    // gives c = 0 and s = 1, hence m[1] = 1 and m[4] = -1: the x axis goes to the y axis.
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    GLMatrix4 m = Identity();
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    return m;
}

// Inverts by cofactors: inv is first filled with the adjugate, and each entry is then divided by
// the determinant. It works for projections as well as for affine placements.
std::optional<GLMatrix4> Inverse(const GLMatrix4& m) {
    GLMatrix4 inv{};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first column of m times the first row of the adjugate gives the determinant, so no
    // further minors are needed.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero or a non-finite value is refused. A small determinant is no sign of a
    // singular matrix: a uniform scale of 0.001 has 1e-9 and inverts well.
    if (det == 0.0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    for (double& v : inv) {
        v /= det;
    }
    return inv;
}

// Applies m to (p, w) and divides by the resulting fourth component, which undoes the perspective
// when m is an inverted projection. A fourth component of 0 is a point at infinity and gives none.
std::optional<Point3> Transform(const GLMatrix4& m, const Point3& p, double w = 1.0) {
    double out[4];
    for (int row = 0; row < 4; ++row) {
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row] * w;
    }
    if (out[3] == 0.0) {
        return std::nullopt;
    }
    return Point3{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

Point3 Sub(const Point3& a, const Point3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Point3 Cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point3& a, const Point3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Point3 Of(const Vector_3D& v) {
    return {v.x, v.y, v.z};
}

// Moller-Trumbore on the segment; the parameter where it meets the triangle.
std::optional<double> HitTriangle(const PickRay& ray, const Point3& a, const Point3& b,
                                  const Point3& c) {
    // dir keeps its full length, so that t below is a fraction of the segment, 0 at from and 1 at
    // to. Normalising it would make t a distance in the unit's own scale, and hits in different
    // units could no longer be compared.
    const Point3 dir = Sub(ray.to, ray.from);
    const Point3 e1 = Sub(b, a), e2 = Sub(c, a);
    const Point3 p = Cross(dir, e2);
    const double det = Dot(e1, p);
    // The sign of det tells which side of the triangle the ray meets. Only its size is tested, so
    // back faces are hit too.
    if (std::abs(det) < 1e-18) {
        return std::nullopt; // the ray runs along the triangle's plane
    }
    const Point3 s = Sub(ray.from, a);
    // u is the weight of b and v below is the weight of c; a has the rest, 1 - u - v. The point is
    // inside when none of the three is negative, within the slack.
    const double u = Dot(s, p) / det;
    if (u < -kInsideSlack || u > 1.0 + kInsideSlack) {
        return std::nullopt;
    }
    const Point3 q = Cross(s, e1);
    const double v = Dot(dir, q) / det;
    if (v < -kInsideSlack || u + v > 1.0 + kInsideSlack) {
        return std::nullopt;
    }
    const double t = Dot(e2, q) / det;
    // Points before the near plane or beyond the far plane are not drawn, so they are no hits.
    if (t < 0.0 || t > 1.0) {
        return std::nullopt;
    }
    return t;
}

// Whether a point of the face's plane lies in one of its triangles (with a little slack).
bool FaceHolds(const CPlaneArea& face, const Point3& at, const Point3& normal) {
    // Each weight is the signed area of the triangle that the point makes with the opposite edge,
    // divided by the whole area. The length of the normal and the winding of the triangle cancel
    // in the ratio. For (0,0,0), (1,0,0), (0,1,0) and the point (0.25,0.25,0), wa is 0.5 and wb
    // and wc are 0.25.
    for (const FaceTriangle& tri : TriangulateFace(face)) {
        const Point3 a = Of(*tri[0]), b = Of(*tri[1]), c = Of(*tri[2]);
        const double area = Dot(Cross(Sub(b, a), Sub(c, a)), normal);
        // A triangle without area holds nothing and would make the divisions below fail.
        if (area == 0.0) {
            continue;
        }
        const double wa = Dot(Cross(Sub(b, at), Sub(c, at)), normal) / area;
        const double wb = Dot(Cross(Sub(c, at), Sub(a, at)), normal) / area;
        const double wc = 1.0 - wa - wb;
        if (wa >= -1e-4 && wb >= -1e-4 && wc >= -1e-4) {
            return true;
        }
    }
    return false;
}

double Norm(const Point3& v) {
    return std::sqrt(Dot(v, v));
}

// The plain mean of the vertices, not the centre of the area. It divides by their number, so the
// face must not be empty; the caller has checked for at least three.
Point3 Centroid(const CPlaneArea& face) {
    Point3 sum{0.0, 0.0, 0.0};
    for (const Vector_3D* v : face.m_Vertices) {
        sum = {sum[0] + v->x, sum[1] + v->y, sum[2] + v->z};
    }
    const double n = static_cast<double>(face.m_Vertices.size());
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

} // namespace

std::optional<PickRay> RayThroughWindowPoint(const GLMatrix4& modelview,
                                             const GLMatrix4& projection,
                                             const std::array<int, 4>& viewport, double winX,
                                             double winY) {
    // An empty viewport has no points to pick and would be divided by below.
    if (viewport[2] <= 0 || viewport[3] <= 0) {
        return std::nullopt;
    }
    // The inverse leads from normalised device coordinates back to whatever coordinates modelview
    // starts from; with an identity modelview these are the eye's.
    const std::optional<GLMatrix4> inverse = Inverse(Multiply(projection, modelview));
    if (!inverse) {
        return std::nullopt;
    }
    // Maps the viewport to -1 ... 1: in a viewport at 0 and 800 wide, winX 600 gives 2 * 600 / 800
    // - 1 = 0.5. The depths -1 and 1 below are the near and far planes.
    const double x = 2.0 * (winX - viewport[0]) / viewport[2] - 1.0;
    const double y = 2.0 * (winY - viewport[1]) / viewport[3] - 1.0;
    const std::optional<Point3> from = Transform(*inverse, {x, y, -1.0});
    const std::optional<Point3> to = Transform(*inverse, {x, y, 1.0});
    if (!from || !to) {
        return std::nullopt;
    }
    return PickRay{*from, *to};
}

GLMatrix4 UnitModelview(const GLMatrix4& camera, const CGLObject& unit) {
    // As DrawUnit: a unit's y is the screen's x, its z the screen's y, its x the depth.
    GLMatrix4 m =
        Multiply(camera, Translation(unit.m_Position.y, unit.m_Position.z, -unit.m_Position.x));
    // The factor on the right acts first: a vertex is scaled, turned about z, x and y in that
    // order, then moved, and last seen by the camera. The order has to stay that of the drawing,
    // or picks would miss the faces on the screen.
    m = Multiply(m, Rotation(static_cast<float>(unit.m_Rotation[0]), 0.0, 1.0, 0.0));
    m = Multiply(m, Rotation(static_cast<float>(unit.m_Rotation[1]), 1.0, 0.0, 0.0));
    m = Multiply(m, Rotation(static_cast<float>(unit.m_Rotation[2]), 0.0, 0.0, 1.0));
    // The scale factors change places as the position does, entries 1, 2 and 0 going to the drawn
    // x, y and z, but without the minus sign.
    return Multiply(m, Scaling(static_cast<float>(unit.m_Scale[1]),
                               static_cast<float>(unit.m_Scale[2]),
                               static_cast<float>(unit.m_Scale[0])));
}

// Tests the face's triangles one by one and keeps the smallest parameter, so concave outlines need
// no special care here.
std::optional<double> HitFace(const PickRay& ray, const CPlaneArea& face) {
    if (face.m_Vertices.size() < 3) {
        return std::nullopt;
    }
    std::optional<double> nearest;
    for (const FaceTriangle& tri : TriangulateFace(face)) {
        const std::optional<double> t = HitTriangle(ray, Of(*tri[0]), Of(*tri[1]), Of(*tri[2]));
        if (t && (!nearest || *t < *nearest)) {
            nearest = t;
        }
    }
    return nearest;
}

// Walks the baked faces in list order and returns at the first that has the plane and holds the
// point. Faces that only share the plane compete for the fallback by the distance from their
// vertex mean to the point, and a tie keeps the earlier one.
int SourceFaceOfPiece(const CPlaneObject& solid, const CPlaneArea& piece, const Point3& at,
                      bool nearestIfNoneHolds) {
    const Point3 pieceNormal = Of(piece.m_Normal);
    const double pieceLength = Norm(pieceNormal);
    // Without a normal the piece has no plane to compare, and the cosine would divide by zero.
    if (pieceLength == 0.0) {
        return -1;
    }
    int fallback = -1;
    double fallbackDistance = std::numeric_limits<double>::infinity();
    int index = 0;
    for (const CPlaneArea* face : solid.m_Faces) {
        const Point3 normal = Of(face->m_Normal);
        const double length = Norm(normal);
        // A piece turned by a difference (the inside of the solid it takes away) has
        // the plane of its face the other way round.
        const double cosine =
            length > 0.0 ? Dot(normal, pieceNormal) / (length * pieceLength) : 0.0;
        // Flips the piece's plane when the normals oppose. A face with normal (0,0,1) and constant
        // -2 matches a piece with (0,0,-1) and 2: the cosine is -1, turned is -1, and both tests
        // then compare equal values. The constants are compared as stored, so both normals need
        // the same length.
        const double turned = cosine < 0.0 ? -1.0 : 1.0;
        const bool samePlane =
            face->m_Vertices.size() >= 3 && length > 0.0 &&
            turned * cosine > 1.0 - kPlaneTolerance &&
            std::abs(double(face->m_D) - turned * double(piece.m_D)) < kPlaneTolerance;
        if (samePlane) {
            if (FaceHolds(*face, at, normal)) {
                return index;
            }
            const double distance = Norm(Sub(Centroid(*face), at));
            if (distance < fallbackDistance) {
                fallbackDistance = distance;
                fallback = index;
            }
        }
        // Counts faces of other planes as well, since the result is an index into the solid's
        // whole list.
        ++index;
    }
    return nearestIfNoneHolds ? fallback : -1;
}

std::optional<PickedFace> PickRunFace(const CutRun& run, const GLMatrix4& camera,
                                      const GLMatrix4& projection,
                                      const std::array<int, 4>& viewport, double winX, double winY,
                                      bool pairShown) {
    // The ray in eye coordinates; each unit takes it into its own.
    const std::optional<PickRay> eye =
        RayThroughWindowPoint(Identity(), projection, viewport, winX, winY);
    // Both baked solids are needed: they stand in for the pair's units and are searched for the
    // source of result pieces.
    if (!eye || run.red == nullptr || run.blue == nullptr) {
        return std::nullopt;
    }
    std::optional<double> nearest;
    std::optional<PickedFace> picked;
    for (const CGLObject* unit : g_ObjectList) {
        const bool pair = unit == g_pRedUnit || unit == g_pBlueUnit;
        const bool result = unit == g_pResultRed || unit == g_pResultBlue;
        // Other units in the list are passed over, and so is a unit without a solid. A hidden pair
        // must not catch the ray in front of the result.
        if (unit->m_pSolid == nullptr || (!pair && !result) || (pair && !pairShown)) {
            continue;
        }
        // The pair is shown as the run baked it, at the default placement.
        CGLObject unplaced;
        // A default CGLObject supplies the default placement, so the pair's current position,
        // rotation and scale are ignored.
        const CGLObject& placed = pair ? unplaced : *unit;
        const CPlaneObject& solid =
            !pair ? *unit->m_pSolid : (unit == g_pRedUnit ? *run.red : *run.blue);
        const std::optional<GLMatrix4> toUnit = Inverse(UnitModelview(camera, placed));
        // A placement that cannot be inverted, such as one with a zero scale, rules out this unit
        // only; the others are still tried.
        if (!toUnit) {
            continue;
        }
        const std::optional<Point3> from = Transform(*toUnit, eye->from);
        const std::optional<Point3> to = Transform(*toUnit, eye->to);
        if (!from || !to) {
            continue;
        }
        const PickRay ray{*from, *to};
        int index = 0;
        for (const CPlaneArea* face : solid.m_Faces) {
            const std::optional<double> t = HitFace(ray, *face);
            // Because the test is strict, equal parameters keep the face found first. The source
            // search below therefore runs only for hits nearer than the one held.
            if (t && (!nearest || *t < *nearest)) {
                PickedFace candidate;
                if (pair) {
                    candidate.side = unit == g_pRedUnit ? FaceSide::Red : FaceSide::Blue;
                    candidate.face = index;
                } else {
                    // The hit in the result unit's own coordinates, in which the planes and
                    // corners of its pieces are given.
                    const Point3 at = {ray.from[0] + *t * (ray.to[0] - ray.from[0]),
                                       ray.from[1] + *t * (ray.to[1] - ray.from[1]),
                                       ray.from[2] + *t * (ray.to[2] - ray.from[2])};
                    // The first result holds blue's pieces, the second red's; the merged
                    // unit (the first) holds both.
                    candidate.side = unit == g_pResultRed ? FaceSide::Blue : FaceSide::Red;
                    const CPlaneObject& own =
                        candidate.side == FaceSide::Blue ? *run.blue : *run.red;
                    const bool merged = unit == g_pResultRed && g_pResultBlue == nullptr;
                    // In a merged unit the side is not known beforehand, so the nearest-face
                    // fallback is withheld at first: a near match in blue must not hide a red face
                    // that really holds the point. Separate results have a known side and may use
                    // it at once.
                    candidate.face = SourceFaceOfPiece(own, *face, at, !merged);
                    if (merged && candidate.face < 0) {
                        candidate.side = FaceSide::Red;
                        candidate.face = SourceFaceOfPiece(*run.red, *face, at, false);
                    }
                    // Neither solid has a face that holds the point, so the nearest blue face of
                    // the same plane is taken.
                    if (merged && candidate.face < 0) {
                        candidate.side = FaceSide::Blue;
                        candidate.face = SourceFaceOfPiece(*run.blue, *face, at, true);
                    }
                }
                // A piece without a source leaves nearest as it was, so a face behind it can still
                // be picked.
                if (candidate.face >= 0) {
                    nearest = t;
                    picked = candidate;
                }
            }
            ++index;
        }
    }
    return picked;
}
