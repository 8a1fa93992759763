#include "clip2d/polygon.h"
#include "model/face.h"

// The frame's origin is the plane point nearest the world origin, n * d; coordinates are
// float dot products of p - O with the axes, stored as doubles.
void Polygon_2D::LoadFromFace(const CPlaneArea* face, Vector_3D u, Vector_3D v) {
    const Vector_3D origin = face->m_Normal * face->m_D;
    for (const Vector_3D* p : face->m_Vertices) {
        const Vector_3D rel = *p - origin;
        const float x = DotProduct(rel, u);
        const float y = DotProduct(rel, v);
        const Vector_2D q(x, y);
        if (FindVertexAt(q) == nullptr) {
            AddUniqueVertex(NewPoint(q.x, q.y));
        }
    }
    for (const CPlaneArea* childFace : face->m_Children) {
        Polygon_2D* child = NewChild();
        child->m_bOperand = 0;
        child->LoadFromFace(childFace, u, v);
    }
}
