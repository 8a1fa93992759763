#pragma once

// A solid placed the way baking places one, for the clip3d tests.

#include <memory>
#include <vector>

#include "model/face.h"
#include "model/solid.h"
#include "support/ring_solids.h"

namespace ring_solids {

// A copy of src placed as baking places a solid: every face of three points or more
// refills its ring with fresh points (so a corner the solid already lists is a separate
// object in every further face that holds it), its normal is turned, not recomputed,
// and its constant is taken at its first point. Holes are placed with their faces.
inline std::unique_ptr<CPlaneObject> PlacedCopy(const CPlaneObject& src, const Placement& at) {
    const Placement turn{at.ax, at.ay, at.az, 0, 0, 0};
    auto out = std::make_unique<CPlaneObject>();
    for (const CPlaneArea* f : src.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        std::vector<Vector_3D> ring;
        for (const Vector_3D* v : f->m_Vertices) {
            ring.push_back(at.Apply(v->x, v->y, v->z));
        }
        CPlaneArea* face = AddFace(*out, ring);
        face->m_Normal = turn.Apply(f->m_Normal.x, f->m_Normal.y, f->m_Normal.z);
        face->m_D = DotProduct(face->m_Normal, *face->m_Vertices.front());
        for (const CPlaneArea* h : f->m_Children) {
            CPlaneArea* hole = AddHole(*face);
            for (const Vector_3D* v : h->m_Vertices) {
                hole->AddNewVertexAtTail(std::make_unique<Vector_3D>(at.Apply(v->x, v->y, v->z)));
            }
        }
    }
    return out;
}

} // namespace ring_solids
