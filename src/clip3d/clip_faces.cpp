#include "clip3d/clip_faces.h"

#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "clip3d/bridge.h"
#include "clip3d/classify.h"
#include "clip3d/section.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

// A copy of piece in destination with the plane and material of the face it came from.
void KeepPiece(CPlaneObject& destination, const CPlaneArea& piece, const CPlaneArea& from) {
    CPlaneArea* kept = AppendNewFace(&destination);
    kept->CopyFrom(piece);
    kept->m_Normal = from.m_Normal;
    kept->m_D = from.m_D;
    kept->m_Material = from.m_Material;
}

} // namespace

ClippedFace ClipBySolid(const CPlaneArea& face, const CPlaneObject& solid) {
    ClippedFace result;
    if (IsFaceInSolid(face, solid)) {
        result.wholeFace = true;
        return result;
    }
    if (face.m_Vertices.size() < 2) {
        return result;
    }
    const Vector_3D* a = face.m_Vertices.front();
    const Vector_3D* b = face.NextVertex(a);
    if (b == nullptr || b == a) {
        return result;
    }
    const Vector_3D origin = face.m_Normal * face.m_D;
    const Vector_3D xAxis = Normalized(*b - *a);
    const Vector_3D yAxis = CrossProduct(xAxis, face.m_Normal);

    auto facePolygon = std::make_unique<Polygon_2D>();
    LoadFromFace(*facePolygon, face, xAxis, yAxis);
    const SolidSection section = SectionOfSolid(solid, face);
    if (section.Face() == nullptr) {
        return result;
    }
    auto sectionPolygon = std::make_unique<Polygon_2D>();
    LoadFromFace(*sectionPolygon, *section.Face(), xAxis, yAxis);

    const std::unique_ptr<Polygon_2D> common(
        IntersectPolygons(sectionPolygon.get(), facePolygon.get()));
    auto piece = std::make_unique<CPlaneArea>();
    piece->BuildFromPolygon(common.get(), origin, xAxis, yAxis);
    result.pieces.push_back(std::move(piece));
    return result;
}

void ClipFacesBySolid(const CPlaneObject& source, const CPlaneObject& clipper,
                      CPlaneObject& destination) {
    for (const CPlaneArea* f : source.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        const ClippedFace clipped = ClipBySolid(*f, clipper);
        if (clipped.wholeFace) {
            KeepPiece(destination, *f, *f);
        }
        for (const std::unique_ptr<CPlaneArea>& piece : clipped.pieces) {
            if (piece->m_Vertices.size() >= 3) {
                KeepPiece(destination, *piece, *f);
            }
        }
    }
}
