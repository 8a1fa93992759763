#pragma once

// Checks of the solids a clipping run leaves in the scene, free of any test framework so
// that the fuzz targets use them too. Each appends a readable line per problem found.

#include <cmath>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/face.h"
#include "model/solid.h"

namespace result_checks {

// A result face may sit this far off its source face's plane: pieces are lifted from
// double-precision planar coordinates into floats and may snap onto a listed vertex
// within VEC_EPSILON.
inline constexpr double kResultPlaneTolerance = 1e-4;

inline bool Finite(const Vector_3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline std::string Describe(const Vector_3D& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

// Problems found in a result solid: corrupt or off-plane vertices, faces of fewer than
// three vertices, and rings that refer to vertices nobody in the result owns (which
// would point into the released baked solids).
inline void CheckResultSolid(const CPlaneObject* solid, const std::string& what,
                             std::vector<std::string>& problems) {
    if (solid == nullptr) {
        problems.push_back(what + ": no solid");
        return;
    }
    const std::unordered_set<const Vector_3D*> listed(solid->m_Vertices.begin(),
                                                      solid->m_Vertices.end());
    int index = 0;
    for (const CPlaneArea* face : solid->m_Faces) {
        const std::string where = what + " face " + std::to_string(index++);
        if (face->m_pOwner != solid) {
            problems.push_back(where + ": owner is not its solid");
        }
        if (face->m_Vertices.size() < 3) {
            problems.push_back(where + ": " + std::to_string(face->m_Vertices.size()) +
                               " vertices");
        }
        if (!Finite(face->m_Normal) || !std::isfinite(face->m_D)) {
            problems.push_back(where + ": plane " + Describe(face->m_Normal) + ", " +
                               std::to_string(face->m_D));
            continue;
        }
        std::unordered_set<const Vector_3D*> pooled;
        for (const auto& owned : face->m_OwnedVertices) {
            pooled.insert(owned.get());
        }
        for (const Vector_3D* v : face->m_Vertices) {
            if (listed.count(v) == 0 && pooled.count(v) == 0) {
                problems.push_back(where + ": ring vertex owned by neither the solid nor the face");
                continue;
            }
            if (!Finite(*v)) {
                problems.push_back(where + ": vertex " + Describe(*v));
                continue;
            }
            const Vector_3D& n = face->m_Normal;
            const double off = static_cast<double>(n.x) * v->x + static_cast<double>(n.y) * v->y +
                               static_cast<double>(n.z) * v->z - face->m_D;
            if (std::fabs(off) > kResultPlaneTolerance) {
                std::ostringstream s;
                s << where << ": vertex " << Describe(*v) << " lies " << off << " off its plane n "
                  << Describe(n) << ", d " << face->m_D;
                problems.push_back(s.str());
            }
        }
    }
}

} // namespace result_checks
