#pragma once

// An exact volume for the common part of convex solids, computed independently of the
// clipper: the region is the intersection of the half-spaces of all their face planes,
// and its volume is the sum over those planes of d * area / 3, each face being a large
// square in its plane cut down by every other half-space (in double precision, from the
// solids' vertex positions only).
//
// Also the seeded placements the reference tests draw: catalogue units at random turns,
// blue moved until the two overlap by a fair share without one holding the other.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "model/face.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/solid_checks.h"

namespace halfspace {

using checks::Cross;
using checks::Dot;
using checks::Norm;
using checks::Vec3d;

struct Plane {
    Vec3d n; // unit, pointing out of the solid
    double d;
};

// The Newell normal of a ring of points (twice its vector area), zero for fewer than 3.
inline Vec3d RingNormal(const std::vector<Vec3d>& ring) {
    Vec3d n;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        n = n + Cross(ring[i], ring[(i + 1) % ring.size()]);
    }
    return n;
}

// The distinct planes of the given faces, from Newell normals of the rings, turned to
// point away from `centre` (a point inside the convex solid they bound).
inline std::vector<Plane> FacePlanes(const std::vector<const CPlaneArea*>& faces,
                                     const Vec3d& centre) {
    std::vector<Plane> planes;
    for (const CPlaneArea* f : faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        std::vector<Vec3d> ring;
        for (const Vector_3D* v : f->m_Vertices) {
            ring.push_back(checks::ToD(*v));
        }
        Vec3d n = RingNormal(ring);
        const double len = Norm(n);
        if (len < 1e-12) {
            continue;
        }
        n = n * (1.0 / len);
        double d = Dot(n, checks::RingCentroid(*f));
        if (Dot(n, centre) > d) {
            n = n * -1.0;
            d = -d;
        }
        planes.push_back({n, d});
    }
    return planes;
}

// The mean of the ring vertices of the faces.
inline Vec3d VertexCentroid(const std::vector<const CPlaneArea*>& faces) {
    Vec3d centre;
    std::size_t count = 0;
    for (const CPlaneArea* f : faces) {
        for (const Vector_3D* v : f->m_Vertices) {
            centre = centre + checks::ToD(*v);
            ++count;
        }
    }
    return count == 0 ? centre : centre * (1.0 / static_cast<double>(count));
}

// The face planes of a convex solid, pointing away from its vertex centroid.
inline std::vector<Plane> FacePlanes(const CPlaneObject& solid) {
    const std::vector<const CPlaneArea*> faces(solid.m_Faces.begin(), solid.m_Faces.end());
    return FacePlanes(faces, VertexCentroid(faces));
}

// Appends the planes of `more` that `all` does not hold yet (within 1e-5 in normal and
// offset); returns how many were taken as already known.
inline int AddDistinct(std::vector<Plane>& all, const std::vector<Plane>& more) {
    int known = 0;
    for (const Plane& p : more) {
        const bool seen = std::any_of(all.begin(), all.end(), [&p](const Plane& q) {
            return Norm(p.n - q.n) < 1e-5 && std::fabs(p.d - q.d) < 1e-5;
        });
        if (seen) {
            ++known;
        } else {
            all.push_back(p);
        }
    }
    return known;
}

// Keeps the part of a convex polygon where n . p <= d.
inline std::vector<Vec3d> ClipPolygon(const std::vector<Vec3d>& poly, const Plane& h) {
    std::vector<Vec3d> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec3d& a = poly[i];
        const Vec3d& b = poly[(i + 1) % poly.size()];
        const double da = Dot(h.n, a) - h.d, db = Dot(h.n, b) - h.d;
        if (da <= 0) {
            out.push_back(a);
        }
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            out.push_back(a + (b - a) * (da / (da - db)));
        }
    }
    return out;
}

// The volume of the intersection of the half-spaces n . p <= d, which must be bounded
// and lie within 50 of the origin. Planes listed first cut each face square first: put
// those of the smallest region there and the faces far from it empty out early.
inline double ConvexVolume(const std::vector<Plane>& planes) {
    double volume = 0.0;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Plane& p = planes[i];
        const Vec3d axis = std::fabs(p.n.x) < 0.6 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
        const Vec3d u = Cross(p.n, axis) * (1.0 / Norm(Cross(p.n, axis)));
        const Vec3d v = Cross(p.n, u);
        const Vec3d o = p.n * p.d;
        const double big = 50.0;
        std::vector<Vec3d> poly = {o + (u + v) * big, o + (v - u) * big, o - (u + v) * big,
                                   o + (u - v) * big};
        for (std::size_t j = 0; j < planes.size() && poly.size() >= 3; ++j) {
            if (j != i) {
                poly = ClipPolygon(poly, planes[j]);
            }
        }
        if (poly.size() < 3) {
            continue;
        }
        Vec3d area;
        for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
            area = area + Cross(poly[k] - poly[0], poly[k + 1] - poly[0]);
        }
        volume += p.d * Norm(area) * 0.5 / 3.0;
    }
    return volume;
}

inline int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// A catalogue unit turned at random (each angle uniform in [0, 360) degrees) and, with
// `offset`, moved by a random vector (each coordinate uniform in [-2.5, 2.5]), baked.
inline std::unique_ptr<CPlaneObject> Baked(int code, std::mt19937& gen, bool offset) {
    std::uniform_real_distribution<double> angle(0.0, 360.0), shift(-2.5, 2.5);
    std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
    for (double& a : unit->m_Rotation) {
        a = angle(gen);
    }
    if (offset) {
        unit->m_Position = Vector_3D(static_cast<float>(shift(gen)), static_cast<float>(shift(gen)),
                                     static_cast<float>(shift(gen)));
    }
    std::unique_ptr<CPlaneObject> solid(unit->BakeToWorld());
    solid->m_pUnit = nullptr;
    return solid;
}

struct Placed {
    std::unique_ptr<CPlaneObject> red, blue;
    double reference = 0.0; // 0 when no attempt overlapped by a fair share
};

// Red turned at the origin, blue turned and moved, up to 200 times, until the reference
// volume of the two, reference(red, blue), lies between 5 % and 95 % of the smaller
// solid's volume.
template <class Reference>
Placed PlaceOverlapping(int redCode, int blueCode, std::mt19937& gen, Reference&& reference) {
    Placed placed;
    placed.red = Baked(redCode, gen, false);
    const double redVolume = checks::EnclosedVolume(*placed.red);
    for (int attempt = 0; attempt < 200; ++attempt) {
        placed.blue = Baked(blueCode, gen, true);
        const double smaller = std::min(redVolume, checks::EnclosedVolume(*placed.blue));
        placed.reference = reference(*placed.red, *placed.blue);
        if (placed.reference > 0.05 * smaller && placed.reference < 0.95 * smaller) {
            return placed;
        }
    }
    placed.reference = 0.0;
    return placed;
}

} // namespace halfspace
