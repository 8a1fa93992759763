// Placements where a face of one solid touches the other along a ring of its vertices
// (a box resting on a torus, a box face in the torus's middle plane): the touching leaves
// nothing behind, and the common part is the one a generic placement would give.
//
// The reference is exact up to double rounding and independent of the engine: the volume
// of the torus inside a box is the flux of (x, 0, 0) out of their common part. The box's
// faces with a normal along y or z add nothing to it (the field runs along them), and its
// faces at x = +-1.5 only touch the torus there, so the volume is the sum, over the
// torus's faces clipped to the box, of n_x times the integral of x.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clip_run.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/halfspace_volume.h"
#include "support/scene_guard.h"
#include "support/solid_checks.h"

namespace {

using checks::Vec3d;

struct Box {
    Vec3d lo, hi;
};

Box BoxOf(const CPlaneObject& solid) {
    Box b{checks::ToD(*solid.m_Vertices.front()), checks::ToD(*solid.m_Vertices.front())};
    for (const Vector_3D* v : solid.m_Vertices) {
        const Vec3d p = checks::ToD(*v);
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
    return b;
}

// The volume of solid inside box, for a solid that does not pass through the box's faces
// across x (see above).
double VolumeInsideBox(const CPlaneObject& solid, const Box& box) {
    const std::vector<halfspace::Plane> planes = {{{1, 0, 0}, box.hi.x}, {{-1, 0, 0}, -box.lo.x},
                                                  {{0, 1, 0}, box.hi.y}, {{0, -1, 0}, -box.lo.y},
                                                  {{0, 0, 1}, box.hi.z}, {{0, 0, -1}, -box.lo.z}};
    double volume = 0.0;
    for (const CPlaneArea* f : solid.m_Faces) {
        std::vector<Vec3d> ring;
        for (const Vector_3D* v : f->m_Vertices) {
            ring.push_back(checks::ToD(*v));
        }
        for (const halfspace::Plane& h : planes) {
            ring = halfspace::ClipPolygon(ring, h);
        }
        for (std::size_t k = 1; k + 1 < ring.size(); ++k) {
            const Vec3d area = checks::Cross(ring[k] - ring[0], ring[k + 1] - ring[0]) * 0.5;
            volume += area.x * (ring[0].x + ring[k].x + ring[k + 1].x) / 3.0;
        }
    }
    return volume;
}

struct Row {
    std::string name;
    int red, blue;
    Vector_3D redPosition, bluePosition;
};

} // namespace

class TouchingContacts : public SceneTest {};

TEST_F(TouchingContacts, LeaveTheCommonPartOfAGenericPlacement) {
    const Vector_3D origin(0.0f, 0.0f, 0.0f);
    const std::vector<Row> rows = {
        {"box faces on the torus's top and bottom vertex rings", 1, 7, origin, origin},
        {"the same, torus as red", 7, 1, origin, origin},
        {"box face in the torus's middle plane", 7, 1, origin, Vector_3D(0.0f, 0.0f, 0.5f)},
        {"the same, box as red", 1, 7, Vector_3D(0.0f, 0.0f, 0.5f), origin},
        {"box resting on the torus's bottom ring from outside", 1, 7, origin,
         Vector_3D(0.0f, 0.0f, 1.0f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cliptool::Options o;
        o.red.code = row.red;
        o.blue.code = row.blue;
        o.red.position = row.redPosition;
        o.blue.position = row.bluePosition;
        const cliptool::ClipRun run(o);
        const bool redIsBox = row.red == 1;
        const CPlaneObject& box = redIsBox ? run.BakedRed() : run.BakedBlue();
        const CPlaneObject& torus = redIsBox ? run.BakedBlue() : run.BakedRed();
        const double reference = VolumeInsideBox(torus, BoxOf(box));
        const double tolerance =
            1e-5 * std::min(checks::SurfaceArea(box), checks::SurfaceArea(torus));
        EXPECT_NEAR(run.CommonVolume(), reference, tolerance);
        if (reference > tolerance) {
            EXPECT_TRUE(run.ResultCheck().closed)
                << run.ResultCheck().boundaryEdges << " boundary edges, "
                << run.ResultCheck().misorientedEdges << " misoriented edges";
        }
    }
}

TEST_F(TouchingContacts, ReferenceIsTheTorusVolumeForABoxAroundIt) {
    cliptool::Options o;
    o.red.code = 7;
    o.blue.code = 9;
    o.blue.position = Vector_3D(20.0f, 0.0f, 0.0f);
    const cliptool::ClipRun run(o);
    EXPECT_NEAR(VolumeInsideBox(run.BakedRed(), {{-3, -3, -3}, {3, 3, 3}}),
                checks::EnclosedVolume(run.BakedRed()), 1e-6);
}

// Every catalogue solid set down on the torus's top vertex ring (its lowest point at the
// ring's height, by the baked boxes), in both orders: they touch, and share no volume.
TEST_F(TouchingContacts, ASolidRestingOnTheTorusSharesNothing) {
    const int torusCode = 7;
    for (const int code : {1, 2, 3, 4, 8, 9, 10, 11, 12}) {
        cliptool::Options apart;
        apart.red.code = torusCode;
        apart.blue.code = code;
        apart.blue.position = Vector_3D(20.0f, 0.0f, 0.0f);
        double lift = 0.0;
        {
            const cliptool::ClipRun run(apart);
            lift = BoxOf(run.BakedRed()).hi.z - BoxOf(run.BakedBlue()).lo.z;
        }
        for (const bool torusRed : {true, false}) {
            SCOPED_TRACE(std::to_string(code) +
                         (torusRed ? " on the red torus" : " on the blue torus"));
            cliptool::Options o;
            o.red.code = torusRed ? torusCode : code;
            o.blue.code = torusRed ? code : torusCode;
            const float z = static_cast<float>(torusRed ? lift : -lift);
            o.blue.position = Vector_3D(0.0f, 0.0f, z);
            const cliptool::ClipRun run(o);
            const double tolerance = 1e-5 * std::min(checks::SurfaceArea(run.BakedRed()),
                                                     checks::SurfaceArea(run.BakedBlue()));
            EXPECT_NEAR(run.CommonVolume(), 0.0, tolerance);
            if (run.CommonVolume() != 0.0) {
                EXPECT_TRUE(run.ResultCheck().closed);
            }
        }
    }
}
