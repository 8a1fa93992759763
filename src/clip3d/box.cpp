/*
 * Folds vertices one by one into a default-constructed box; for a face, child boxes built the same
 * way can then be merged in.
 */
#include "clip3d/box.h"

#include "model/face.h"
#include "model/solid.h"

CBoxObject GetBoundingBox(const CPlaneObject& solid) {
    CBoxObject box;
    for (const Vector_3D* v : solid.m_Vertices) {
        box.Extend(*v);
    }
    // With no vertices, this is still the box as default construction left it.
    return box;
}

CBoxObject GetBoundingBox(const CPlaneArea& face, bool withChildren) {
    CBoxObject box;
    for (const Vector_3D* v : face.m_Vertices) {
        box.Extend(*v);
    }
    if (withChildren) {
        for (const CPlaneArea* child : face.m_Children) {
            box.Merge(GetBoundingBox(*child, true));
        }
    }
    return box;
}
