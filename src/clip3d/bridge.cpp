#include "clip3d/bridge.h"

#include "clip2d/polygon.h"
#include "model/face.h"

// The frame's origin is the plane point nearest the world origin, n * d; coordinates are
// float dot products of p - O with the axes, stored as doubles.
void LoadFromFace(Polygon_2D& polygon, const CPlaneArea& face, Vector_3D u, Vector_3D v) {
    const Vector_3D origin = face.m_Normal * face.m_D;
    UniqueAppender ring(polygon);
    ring.Reserve(polygon.m_Vertices.size() + face.m_Vertices.size());
    for (const Vector_3D* p : face.m_Vertices) {
        const Vector_3D rel = *p - origin;
        const float x = DotProduct(rel, u);
        const float y = DotProduct(rel, v);
        const Vector_2D q(x, y);
        if (!ring.HasNear(q)) {
            ring.AddNew(polygon.NewPoint(q.x, q.y));
        }
    }
    for (const CPlaneArea* childFace : face.m_Children) {
        LoadFromFace(*polygon.NewChild(), *childFace, u, v);
    }
}
