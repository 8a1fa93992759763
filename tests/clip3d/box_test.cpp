/*
 * Checks the axis-aligned box worked out from a face, with or without the faces nested under it,
 * and from a whole solid. Boxes are built from the vertex positions at the time of the call and
 * probed through their limits and point containment.
 */
#include <gtest/gtest.h>

#include "clip3d/box.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/ring_solids.h"

TEST(BoundingBox, FaceBoxTakesChildrenOnlyWhenAsked) {
    CPlaneObject solid;
    CPlaneArea* face = ring_solids::AddFace(solid, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto* child = new CPlaneArea;
    face->m_Children.push_back(child);
    child->AddNewVertexAtTail(std::make_unique<Vector_3D>(5, -2, 3));
    auto* grandChild = new CPlaneArea;
    child->m_Children.push_back(grandChild);
    grandChild->AddNewVertexAtTail(std::make_unique<Vector_3D>(-4, 0.5f, 0));

    const CBoxObject with = GetBoundingBox(*face, true);
    // Only the grandchild reaches x = -4, so the walk has to go deeper than direct children.
    EXPECT_EQ(with.m_MinX, -4);
    EXPECT_EQ(with.m_MaxX, 5);
    EXPECT_EQ(with.m_MinY, -2);
    EXPECT_EQ(with.m_MaxZ, 3);
    EXPECT_TRUE(with.ContainsPoint(Vector_3D(5, -2, 3)));

    const CBoxObject without = GetBoundingBox(*face, false);
    EXPECT_EQ(without.m_MinX, 0);
    EXPECT_EQ(without.m_MaxX, 1);
    EXPECT_EQ(without.m_MaxZ, 0);
    EXPECT_FALSE(without.ContainsPoint(Vector_3D(5, -2, 3)));
}

TEST(BoundingBox, SolidBoxFollowsTheCurrentVertices) {
    CPlaneObject nothing;
    // A solid without vertices must give a box holding no point, not one collapsed onto the
    // origin.
    EXPECT_FALSE(GetBoundingBox(nothing).ContainsPoint(Vector_3D(0, 0, 0)));

    CPlaneObject solid;
    ring_solids::AddBox(solid, {-1, -2, -3}, {1, 2, 3});
    const CBoxObject first = GetBoundingBox(solid);
    EXPECT_EQ(first.m_MinX, -1);
    EXPECT_EQ(first.m_MaxY, 2);
    EXPECT_EQ(first.m_MinZ, -3);

    // The vertex is moved in place with no notice to the solid, so a box remembered from the first
    // call would still report -1.
    solid.m_Vertices.front()->x = -7.5f;
    const CBoxObject second = GetBoundingBox(solid);
    EXPECT_EQ(second.m_MinX, -7.5);
    EXPECT_EQ(second.m_MaxX, 1);
}
