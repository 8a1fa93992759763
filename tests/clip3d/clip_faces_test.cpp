#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>

#include "clip3d/clip_faces.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/near.h"
#include "support/ring_solids.h"
#include "support/solid_checks.h"

using ring_solids::Placement;

namespace {

// Marks each face with its index in the diffuse red, so pieces can be traced back.
void Mark(CPlaneObject& solid, float base) {
    int i = 0;
    for (CPlaneArea* f : solid.m_Faces) {
        f->m_Material.m_Diffuse[0] = base + 0.01f * static_cast<float>(i++);
    }
}

const CPlaneArea* SourceOf(const CPlaneObject& source, const CPlaneArea& piece) {
    for (const CPlaneArea* f : source.m_Faces) {
        if (std::memcmp(&f->m_Material, &piece.m_Material, sizeof(CMaterialColors)) == 0) {
            return f;
        }
    }
    return nullptr;
}

} // namespace

TEST(ClipFacesBySolid, PiecesKeepTheirSourcePlaneAndMaterialAndOwnTheirVertices) {
    CPlaneObject source, clipper, destination;
    ring_solids::AddCube(source, 1.0, Placement{17, -33, 52, 0.4, 0.3, -0.2});
    ring_solids::AddCube(clipper, 1.0, Placement{-8, 41, 12, -0.3, -0.2, 0.5});
    Mark(source, 0.1f);
    ClipFacesBySolid(source, clipper, destination);
    ASSERT_FALSE(destination.m_Faces.empty());
    for (const CPlaneArea* piece : destination.m_Faces) {
        const CPlaneArea* from = SourceOf(source, *piece);
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(piece->m_pOwner, &destination);
        EXPECT_TRUE(VecEq(piece->m_Normal, from->m_Normal));
        EXPECT_EQ(piece->m_D, from->m_D);
        EXPECT_GE(piece->m_Vertices.size(), 3u);
        for (const Vector_3D* v : piece->m_Vertices) {
            EXPECT_TRUE(destination.ListsVertex(v));
            EXPECT_NEAR(DotProduct(from->m_Normal, *v), from->m_D, 1e-5);
        }
    }
}

TEST(ClipFacesBySolid, BothWaysTheyBoundTheCommonPart) {
    CPlaneObject a, b, fromA, fromB;
    ring_solids::AddBox(a, {-1, -1, -1}, {1, 1, 1});
    ring_solids::AddBox(b, {0, 0.5, 0}, {2, 2, 2});
    ClipFacesBySolid(a, b, fromA);
    ClipFacesBySolid(b, a, fromB);
    EXPECT_EQ(fromA.m_Faces.size(), 3u); // the +x, +y and +z faces of a
    EXPECT_EQ(fromB.m_Faces.size(), 3u);
    std::list<CPlaneArea*> all = fromA.m_Faces;
    all.insert(all.end(), fromB.m_Faces.begin(), fromB.m_Faces.end());
    EXPECT_TRUE(checks::IsClosedSurface(all));
    EXPECT_NEAR(checks::EnclosedVolume(all), 0.5, 1e-6);
}

TEST(ClipFacesBySolid, WholeFacesReappearAndDegenerateOnesDoNot) {
    CPlaneObject big, small, destination;
    ring_solids::AddCube(big, 2.0);
    ring_solids::AddCube(small, 0.5, Placement{30, 0, 10, 0.2, 0, 0});
    Mark(small, 0.5f);
    // A face of two vertices inside the big cube, and one far outside.
    auto* line = new CPlaneArea;
    line->m_pOwner = &small;
    small.m_Faces.push_back(line);
    line->AddNewVertexAtTail(std::make_unique<Vector_3D>(0, 0, 0));
    line->AddNewVertexAtTail(std::make_unique<Vector_3D>(0.5f, 0, 0));
    ring_solids::AddFace(small, {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}});
    ClipFacesBySolid(small, big, destination);
    ASSERT_EQ(destination.m_Faces.size(), 6u);
    auto piece = destination.m_Faces.begin();
    for (const CPlaneArea* f : small.m_Faces) {
        if (f->m_Vertices.size() < 3 || f->m_Vertices.front()->x > 4) {
            continue;
        }
        EXPECT_EQ(std::memcmp(&(*piece)->m_Material, &f->m_Material, sizeof(CMaterialColors)), 0);
        EXPECT_TRUE(VecEq((*piece)->m_Normal, f->m_Normal));
        ASSERT_EQ((*piece)->m_Vertices.size(), f->m_Vertices.size());
        auto v = f->m_Vertices.begin();
        for (const Vector_3D* p : (*piece)->m_Vertices) {
            EXPECT_TRUE(VecEq(*p, **v++));
            EXPECT_NE(p, *std::prev(v)); // a copy owned by the destination
        }
        ++piece;
    }
}
