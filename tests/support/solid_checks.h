#pragma once

// Checkers for solids given as lists of faces: enclosed volume, surface area and
// closedness. All sums are formed in double from the faces' float vertices.
//
// Proper faces are those whose ring holds three vertices or more; the others (collapsed
// triangles) bound nothing and are skipped. Child faces are holes (face.h) and count
// against their face.
//
// Orientation: each ring is read as oriented by its face's plane normal. Its vector
// area S (half the sum of the fan triangles' cross products from the first vertex) is
// compared with m_Normal; a ring winding against the normal (S . n < 0) counts with its
// sign flipped. A face whose normal is zero counts as its ring winds. With outward
// normals the volume of a closed surface is positive.
//
// Closed: every directed edge a -> b of a proper face is met, by position within 1e-5,
// in exactly one other proper face, and there as b -> a. A face's holes (face.h) bound it
// too: their edges count as the face's, run against its own ring.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <sstream>
#include <utility>
#include <vector>

#include "model/face.h"
#include "model/measure.h"
#include "model/solid.h"

namespace checks {

struct Vec3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

inline Vec3d ToD(const Vector_3D& v) {
    return {v.x, v.y, v.z};
}
inline Vec3d operator-(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3d operator+(const Vec3d& a, const Vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3d operator*(const Vec3d& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double Dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(const Vec3d& a) {
    return std::sqrt(Dot(a, a));
}

inline bool IsProperFace(const CPlaneArea& face) {
    return measure::IsProperFace(face);
}

inline Vec3d RingCentroid(const CPlaneArea& face) {
    Vec3d sum;
    for (const Vector_3D* v : face.m_Vertices) {
        sum = sum + ToD(*v);
    }
    return face.m_Vertices.empty() ? sum
                                   : sum * (1.0 / static_cast<double>(face.m_Vertices.size()));
}

// The volume and area of the model's own measures (divergence theorem, each ring read
// as oriented by its face's normal).
inline double EnclosedVolume(const std::list<CPlaneArea*>& faces) {
    return measure::EnclosedVolume(faces);
}
inline double EnclosedVolume(const CPlaneObject& solid) {
    return EnclosedVolume(solid.m_Faces);
}

inline double SurfaceArea(const std::list<CPlaneArea*>& faces) {
    return measure::SurfaceArea(faces);
}
inline double SurfaceArea(const CPlaneObject& solid) {
    return SurfaceArea(solid.m_Faces);
}

inline ::testing::AssertionResult IsClosedSurface(const std::list<CPlaneArea*>& faces) {
    struct Edge {
        Vec3d a, b;
        std::size_t face;
        double key; // a.x + b.x, the same for both directions of one edge
    };
    std::vector<Edge> edges;
    std::size_t index = 0;
    for (const CPlaneArea* face : faces) {
        if (IsProperFace(*face)) {
            const auto addRing = [&](const std::list<Vector_3D*>& ring, bool reversed) {
                for (auto it = ring.begin(); it != ring.end(); ++it) {
                    const auto next = std::next(it) == ring.end() ? ring.begin() : std::next(it);
                    Vec3d a = ToD(**it), b = ToD(**next);
                    if (reversed) {
                        std::swap(a, b);
                    }
                    edges.push_back({a, b, index, a.x + b.x});
                }
            };
            addRing(face->m_Vertices, false);
            // A hole's edges run against its face's ring, whichever way the hole winds.
            const int sign = measure::RingSign(*face);
            for (const CPlaneArea* hole : face->m_Children) {
                if (IsProperFace(*hole)) {
                    addRing(hole->m_Vertices,
                            measure::RingSignAbout(*hole, face->m_Normal) == sign);
                }
            }
        }
        ++index;
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.key < r.key; });

    const double tol = 1e-5;
    const auto near = [tol](const Vec3d& p, const Vec3d& q) { return Norm(p - q) < tol; };
    std::ostringstream problems;
    int bad = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        int reversed = 0;
        int same = 0;
        // Matching edges have keys within 2 tol of each other; scan both ways from i.
        for (std::size_t j = i; j-- > 0 && e.key - edges[j].key < 2 * tol;) {
            const Edge& o = edges[j];
            if (o.face != e.face) {
                reversed += near(o.a, e.b) && near(o.b, e.a);
                same += near(o.a, e.a) && near(o.b, e.b);
            }
        }
        for (std::size_t j = i + 1; j < edges.size() && edges[j].key - e.key < 2 * tol; ++j) {
            const Edge& o = edges[j];
            if (o.face != e.face) {
                reversed += near(o.a, e.b) && near(o.b, e.a);
                same += near(o.a, e.a) && near(o.b, e.b);
            }
        }
        if (reversed != 1 || same != 0) {
            if (++bad <= 5) {
                problems << "\n  face " << e.face << " edge (" << e.a.x << ", " << e.a.y << ", "
                         << e.a.z << ") -> (" << e.b.x << ", " << e.b.y << ", " << e.b.z
                         << "): " << reversed << " reversed, " << same << " same-way neighbours";
            }
        }
    }
    if (bad == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << bad << " of " << edges.size() << " edges unmatched" << problems.str();
}
inline ::testing::AssertionResult IsClosedSurface(const CPlaneObject& solid) {
    return IsClosedSurface(solid.m_Faces);
}

// Every face names the solid as its owner and every ring vertex is the solid's own (in
// m_Vertices) or its face's (in m_OwnedVertices): nothing points into an object that
// may go first. Compares addresses only, so it holds in every build.
inline ::testing::AssertionResult OwnsItsRings(const CPlaneObject& solid) {
    int index = 0;
    for (const CPlaneArea* f : solid.m_Faces) {
        if (f->m_pOwner != &solid) {
            return ::testing::AssertionFailure() << "face " << index << " has another owner";
        }
        for (const Vector_3D* v : f->m_Vertices) {
            const bool pooled = std::any_of(f->m_OwnedVertices.begin(), f->m_OwnedVertices.end(),
                                            [v](const auto& owned) { return owned.get() == v; });
            if (!pooled && !solid.ListsVertex(v)) {
                return ::testing::AssertionFailure()
                       << "face " << index << " lists a vertex owned by neither it nor the solid";
            }
        }
        ++index;
    }
    return ::testing::AssertionSuccess();
}

} // namespace checks
