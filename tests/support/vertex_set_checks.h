#pragma once

// The indexed vertex set against the walk from the head that it replaces: the first
// entry that is the object itself or whose float Distance to the point is below
// VEC_EPSILON.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <set>
#include <vector>

#include "model/solid.h"
#include "model/vertex_set.h"

inline int LinearFirst(const CVertexSet& set, const Vector_3D& p, const Vector_3D* self) {
    int i = 0;
    for (const Vector_3D* v : set) {
        if (v == self || Distance(p, *v) < VEC_EPSILON) {
            return i;
        }
        ++i;
    }
    return -1;
}

// Points that probe the tolerance around p: p itself and p moved along each axis and
// along the diagonals by distances just inside, at and just outside VEC_EPSILON.
inline void AddProbesAround(const Vector_3D& p, std::vector<Vector_3D>& out) {
    const float e = VEC_EPSILON;
    const float steps[] = {std::nextafter(e, 0.0f),
                           e,
                           std::nextafter(e, 1.0f),
                           0.5f * e,
                           0.999f * e,
                           1.001f * e,
                           2.0f * e};
    out.push_back(p);
    for (float d : steps) {
        for (float s : {-1.0f, 1.0f}) {
            out.push_back(Vector_3D(p.x + s * d, p.y, p.z));
            out.push_back(Vector_3D(p.x, p.y + s * d, p.z));
            out.push_back(Vector_3D(p.x, p.y, p.z + s * d));
            const float t = s * d * 0.57735026f;
            out.push_back(Vector_3D(p.x + t, p.y - t, p.z + t));
        }
    }
}

// Every probe agrees, with no object, with an object that is not listed and with each
// listed entry near it; and Holds agrees with a search by object.
inline ::testing::AssertionResult SearchesAgree(const CVertexSet& set,
                                                const std::vector<Vector_3D>& probes) {
    for (const Vector_3D& p : probes) {
        const int want = LinearFirst(set, p, nullptr);
        const int got = set.FindFirstNear(p);
        if (got != want) {
            return ::testing::AssertionFailure() << "near (" << p.x << ", " << p.y << ", " << p.z
                                                 << "): " << got << ", the walk gives " << want;
        }
        const Vector_3D unlisted = p;
        if (set.FindFirst(p, &unlisted) != want) {
            return ::testing::AssertionFailure() << "with an unlisted object: differs";
        }
    }
    int i = 0;
    for (const Vector_3D* v : set) {
        if (!set.Holds(v) || set.FindFirst(*v, v) != LinearFirst(set, *v, v)) {
            return ::testing::AssertionFailure() << "entry " << i << " by object: differs";
        }
        ++i;
    }
    return ::testing::AssertionSuccess();
}

// The probes around every listed vertex and every vertex of the solid's face and hole
// rings that the set does not list.
inline std::vector<Vector_3D> ProbesOf(const CPlaneObject& solid) {
    std::vector<Vector_3D> probes;
    std::set<const Vector_3D*> seen;
    const auto probe = [&](const Vector_3D* v) {
        if (seen.insert(v).second) {
            AddProbesAround(*v, probes);
        }
    };
    for (const Vector_3D* v : solid.m_Vertices) {
        probe(v);
    }
    for (const CPlaneArea* face : solid.m_Faces) {
        for (const Vector_3D* v : face->m_Vertices) {
            probe(v);
        }
        for (const CPlaneArea* hole : face->m_Children) {
            for (const Vector_3D* v : hole->m_Vertices) {
                probe(v);
            }
        }
    }
    return probes;
}
