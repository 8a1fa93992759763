#include "model/measure.h"

#include <cmath>

#include "model/face.h"

namespace measure {
namespace {

struct Vec3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3d ToD(const Vector_3D& v) {
    return {v.x, v.y, v.z};
}
Vec3d operator-(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3d operator+(const Vec3d& a, const Vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
double Dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Twice the ring's vector area: the sum of its fan triangles' cross products.
Vec3d DoubleVectorArea(const CPlaneArea& face) {
    Vec3d sum;
    if (!IsProperFace(face)) {
        return sum;
    }
    auto it = face.m_Vertices.begin();
    const Vec3d v0 = ToD(**it++);
    Vec3d prev = ToD(**it++);
    for (; it != face.m_Vertices.end(); ++it) {
        const Vec3d next = ToD(**it);
        sum = sum + Cross(prev - v0, next - v0);
        prev = next;
    }
    return sum;
}

// Six times the signed volume of the cone from the origin over the ring, as wound: the
// sum of the fan triangles' tetrahedra. The ring must be proper.
double RingVolumeSum(const CPlaneArea& face) {
    auto it = face.m_Vertices.begin();
    const Vec3d v0 = ToD(**it++);
    Vec3d prev = ToD(**it++);
    double ring = 0.0;
    for (; it != face.m_Vertices.end(); ++it) {
        const Vec3d next = ToD(**it);
        ring += Dot(v0, Cross(prev, next));
        prev = next;
    }
    return ring;
}

} // namespace

bool IsProperFace(const CPlaneArea& face) {
    return face.m_Vertices.size() >= 3;
}

int RingSign(const CPlaneArea& face) {
    return RingSignAbout(face, face.m_Normal);
}

int RingSignAbout(const CPlaneArea& ring, const Vector_3D& normal) {
    return Dot(DoubleVectorArea(ring), ToD(normal)) < 0.0 ? -1 : 1;
}

double EnclosedVolume(const std::list<CPlaneArea*>& faces) {
    double volume = 0.0;
    for (const CPlaneArea* face : faces) {
        if (!IsProperFace(*face)) {
            continue;
        }
        volume += RingSign(*face) * RingVolumeSum(*face) / 6.0;
        // A hole bounds the parent's plane from the other side: read as oriented by the
        // parent's normal, then counted against it.
        for (const CPlaneArea* hole : face->m_Children) {
            if (IsProperFace(*hole)) {
                volume -= RingSignAbout(*hole, face->m_Normal) * RingVolumeSum(*hole) / 6.0;
            }
        }
    }
    return volume;
}

double SurfaceArea(const std::list<CPlaneArea*>& faces) {
    double area = 0.0;
    for (const CPlaneArea* face : faces) {
        const Vec3d s = DoubleVectorArea(*face);
        area += 0.5 * std::sqrt(Dot(s, s));
        if (!IsProperFace(*face)) {
            continue;
        }
        for (const CPlaneArea* hole : face->m_Children) {
            const Vec3d h = DoubleVectorArea(*hole);
            area -= 0.5 * std::sqrt(Dot(h, h));
        }
    }
    return area;
}

} // namespace measure
