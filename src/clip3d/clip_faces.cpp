#include "clip3d/clip_faces.h"

#include <algorithm>

#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "clip3d/bridge.h"
#include "clip3d/classify.h"
#include "clip3d/section.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

void Release(Polygon_2D* polygon) {
    polygon->Clear();
    delete polygon;
}

void Release(CPlaneArea* face) {
    face->Clear();
    delete face;
}

bool IsFaceOf(const CPlaneObject& solid, const CPlaneArea* face) {
    return std::find(solid.m_Faces.begin(), solid.m_Faces.end(), face) != solid.m_Faces.end();
}

} // namespace

CPlaneArea* CPlaneArea::ClipBySolid(CPlaneObject& solid) {
    if (IsFaceInSolid(*this, solid)) {
        return this;
    }
    if (m_Vertices.size() < 2) {
        return nullptr;
    }
    const Vector_3D* a = m_Vertices.front();
    const Vector_3D* b = NextVertex(a);
    if (b == nullptr || b == a) {
        return nullptr;
    }
    const Vector_3D origin = m_Normal * m_D;
    const Vector_3D xAxis = Normalized(*b - *a);
    const Vector_3D yAxis = CrossProduct(xAxis, m_Normal);

    auto* facePolygon = new Polygon_2D;
    LoadFromFace(*facePolygon, *this, xAxis, yAxis);
    CPlaneArea* section = SectionOfSolid(solid, *this);
    if (section == nullptr) {
        Release(facePolygon);
        return nullptr;
    }
    auto* sectionPolygon = new Polygon_2D;
    LoadFromFace(*sectionPolygon, *section, xAxis, yAxis);

    Polygon_2D* common = IntersectPolygons(sectionPolygon, facePolygon);
    auto* piece = new CPlaneArea;
    piece->BuildFromPolygon(common, origin, xAxis, yAxis);

    Release(common);
    Release(sectionPolygon);
    Release(facePolygon);
    if (!IsFaceOf(solid, section)) {
        Release(section);
    }
    return piece;
}

void ClipFacesBySolid(CPlaneObject& source, CPlaneObject& clipper, CPlaneObject& destination) {
    for (CPlaneArea* f : source.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        CPlaneArea* piece = f->ClipBySolid(clipper);
        if (piece == nullptr) {
            continue;
        }
        if (piece->m_Vertices.size() >= 3) {
            auto* kept = new CPlaneArea;
            kept->m_pOwner = &destination;
            destination.m_Faces.push_back(kept);
            kept->CopyFrom(*piece);
            kept->m_Normal = f->m_Normal;
            kept->m_D = f->m_D;
            kept->m_Material = f->m_Material;
        }
        if (piece != f) {
            Release(piece);
        }
    }
}
