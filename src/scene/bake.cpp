#include <algorithm>
#include <cmath>
#include <vector>

#if QUILMORA_WITH_TBB
#include <tbb/parallel_invoke.h>
#endif

#include "clip3d/clip_faces.h"
#include "clip3d/draws.h"
#include "geometry/random.h"
#include "model/face.h"
#include "model/matrix.h"
#include "model/solid.h"
#include "unit.h"

namespace {

// TransformPointToWorld with each unit's matrix built once: the unit's own, then each
// parent's, with the same matrices and operations, hence the same floats.
class WorldPlacement {
  public:
    explicit WorldPlacement(const CGLObject& unit) {
        for (const CGLObject* u = &unit; u != nullptr; u = u->m_pParent) {
            Level& level = m_Levels.emplace_back();
            u->GetPointMatrix(level.matrix);
            level.position = u->m_Position;
        }
    }

    Vector_3D Apply(Vector_3D p) const {
        for (const Level& level : m_Levels) {
            p = MatrixTransformPoint(level.matrix, p) + level.position;
        }
        return p;
    }

  private:
    struct Level {
        float matrix[16];
        Vector_3D position;
    };
    std::vector<Level> m_Levels;
};

} // namespace

Vector_3D CGLObject::TransformPointToWorld(Vector_3D p) const {
    const Vector_3D q = RotatePoint(p) + m_Position;
    return m_pParent != nullptr ? m_pParent->TransformPointToWorld(q) : q;
}

void CGLObject::GetWorldRotation(float* r) const {
    GetOwnRotation(r);
    if (m_pParent != nullptr) {
        // Own rotation first, then each parent's, as for points.
        float own[16], parent[16];
        for (int i = 0; i < 16; ++i) {
            own[i] = r[i];
        }
        m_pParent->GetWorldRotation(parent);
        MatrixMultiply(r, own, parent);
    }
}

namespace {

// BakeToWorld without its draws: its faces are made as the model makes them but for
// the 15 draws of each one's random colours, which the unit's material overwrites at
// once. Counts the faces made in faces.
CPlaneObject* BakeQuietly(const CGLObject& unit, std::uint64_t& faces) {
    if (unit.m_pSolid == nullptr) {
        return nullptr;
    }
    auto* world = new CPlaneObject;
    world->m_pUnit = const_cast<CGLObject*>(&unit);
    float rotation[16];
    unit.GetWorldRotation(rotation);
    const WorldPlacement placement(unit);
    for (const CPlaneArea* f : unit.m_pSolid->m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        auto* face = new CPlaneArea(CPlaneArea::Scratch{});
        face->m_pOwner = world;
        world->m_Faces.push_back(face);
        ++faces;
        face->m_Material = f->m_Material;
        // The translation row is zero, so the normal turns like a direction; it is not
        // normalised again.
        face->m_Normal = MatrixTransformPoint(rotation, f->m_Normal);
        for (const Vector_3D* v : f->m_Vertices) {
            face->AddNewVertexAtTail(std::make_unique<Vector_3D>(placement.Apply(*v)));
        }
        face->m_D = DotProduct(face->m_Normal, *face->m_Vertices.front());
        // Holes (faces of a result) turn with their face; they draw nothing from rand().
        for (const CPlaneArea* h : f->m_Children) {
            CPlaneArea* hole = AddHole(*face);
            for (const Vector_3D* v : h->m_Vertices) {
                hole->AddNewVertexAtTail(std::make_unique<Vector_3D>(placement.Apply(*v)));
            }
        }
    }
    return world;
}

} // namespace

CPlaneObject* CGLObject::BakeToWorld() const {
    // Nothing else draws while a unit bakes, so the faces' draws can be made at the end.
    std::uint64_t faces = 0;
    CPlaneObject* world = BakeQuietly(*this, faces);
    SkipRandom(faces * kDrawsPerFace);
    return world;
}

BakedPair BakePairToWorld(const CGLObject& red, const CGLObject& blue) {
    std::uint64_t redFaces = 0, blueFaces = 0;
    BakedPair baked;
    const auto size = [](const CGLObject& unit) {
        return unit.m_pSolid == nullptr ? 0 : static_cast<int>(unit.m_pSolid->m_Faces.size());
    };
    const int threads = FaceThreadsFor(size(red) + size(blue));
    const auto bakeRed = [&] { baked.red.reset(BakeQuietly(red, redFaces)); };
    const auto bakeBlue = [&] { baked.blue.reset(BakeQuietly(blue, blueFaces)); };
    if (threads == 1) {
        bakeRed();
        bakeBlue();
    }
#if QUILMORA_WITH_TBB
    else {
        RunOnFaceThreads(threads, [&] { tbb::parallel_invoke(bakeRed, bakeBlue); });
    }
#endif
    SkipRandom((redFaces + blueFaces) * kDrawsPerFace);
    return baked;
}

// Placing is affine, so the placed corners of the faces' own box bound the placed points
// but for the float rounding of each point, which the margin covers many times.
CBoxObject PlacedBox(const CGLObject& unit) {
    if (unit.m_pSolid == nullptr) {
        return CBoxObject();
    }
    CBoxObject own;
    const auto extend = [&own](const CPlaneArea& ring) {
        for (const Vector_3D* v : ring.m_Vertices) {
            own.Extend(*v);
        }
    };
    for (const CPlaneArea* face : unit.m_pSolid->m_Faces) {
        if (face->m_Vertices.size() >= 3) {
            extend(*face);
            for (const CPlaneArea* hole : face->m_Children) {
                extend(*hole);
            }
        }
    }
    CBoxObject placed;
    if (own.m_MinX > own.m_MaxX) {
        return placed; // no face: empty
    }
    double extent = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector_3D p = unit.TransformPointToWorld(
            Vector_3D(static_cast<float>(corner & 1 ? own.m_MaxX : own.m_MinX),
                      static_cast<float>(corner & 2 ? own.m_MaxY : own.m_MinY),
                      static_cast<float>(corner & 4 ? own.m_MaxZ : own.m_MinZ)));
        placed.Extend(p);
        extent =
            std::max({extent, std::abs(double(p.x)), std::abs(double(p.y)), std::abs(double(p.z))});
    }
    const double margin = 1e-4 * (1.0 + extent);
    placed.m_MinX -= margin;
    placed.m_MinY -= margin;
    placed.m_MinZ -= margin;
    placed.m_MaxX += margin;
    placed.m_MaxY += margin;
    placed.m_MaxZ += margin;
    return placed;
}
