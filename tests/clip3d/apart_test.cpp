#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "clip3d/box.h"
#include "clip3d/bridge.h"
#include "clip3d/section.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/ring_solids.h"

using ring_solids::Placement;

namespace {

bool ApartBy(const CBoxObject& a, const CBoxObject& b, double gap) {
    return a.m_MinX - b.m_MaxX > gap || b.m_MinX - a.m_MaxX > gap || a.m_MinY - b.m_MaxY > gap ||
           b.m_MinY - a.m_MaxY > gap || a.m_MinZ - b.m_MaxZ > gap || b.m_MinZ - a.m_MaxZ > gap;
}

// What face cutting leaves out for a face far from every face of the solid (its section
// is still built): the planar intersection of that face and the section is empty. Checked
// on the planar clipper itself for every such face of curved and flat solids at seeded
// placements, faces 1e-3 apart and more (the cut leaves out a gap of at least that).
TEST(FarApartFaces, HaveNothingInCommonWithTheSection) {
    using Build = void (*)(CPlaneObject*);
    const Build builds[] = {
        [](CPlaneObject* s) { BuildTorus(s, 1.0, 0.5); },
        [](CPlaneObject* s) { BuildSphere(s, 1.5); },
        [](CPlaneObject* s) { BuildCone(s, 1.0, 2.0); },
        [](CPlaneObject* s) { BuildRegularPolyhedron(s, 11, 1.0); },
    };
    std::mt19937 random(1414);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    std::uniform_real_distribution<double> offset(-1.2, 1.2);
    int checked = 0;
    for (int k = 0; k < 16; ++k) {
        CPlaneObject a0, b0;
        builds[k % 4](&a0);
        builds[(k / 4) % 4](&b0);
        const std::unique_ptr<CPlaneObject> a = ring_solids::PlacedCopy(a0, {});
        const Placement at{angle(random),  angle(random),  angle(random),
                           offset(random), offset(random), offset(random)};
        const std::unique_ptr<CPlaneObject> b = ring_solids::PlacedCopy(b0, at);
        CBoxObject facesOfB;
        for (const CPlaneArea* g : b->m_Faces) {
            facesOfB.Merge(GetBoundingBox(*g, true));
        }
        for (const CPlaneArea* f : a->m_Faces) {
            if (!ApartBy(GetBoundingBox(*f, true), facesOfB, 1e-3)) {
                continue;
            }
            const SolidSection section = SectionOfSolid(*b, *f);
            if (section.Face() == nullptr) {
                continue;
            }
            const Vector_3D* p = f->m_Vertices.front();
            const Vector_3D xAxis = Normalized(*f->NextVertex(p) - *p);
            const Vector_3D yAxis = CrossProduct(xAxis, f->m_Normal);
            Polygon_2D facePolygon, sectionPolygon;
            LoadFromFace(facePolygon, *f, xAxis, yAxis);
            LoadFromFace(sectionPolygon, *section.Face(), xAxis, yAxis);
            const std::unique_ptr<Polygon_2D> common(
                IntersectPolygons(&sectionPolygon, &facePolygon));
            ASSERT_TRUE(SplitIntoPieces(*common).empty()) << "case " << k;
            ++checked;
        }
    }
    // Faces whose plane cuts the other solid away from it are common: the check has cases.
    EXPECT_GT(checked, 200);
}

} // namespace
