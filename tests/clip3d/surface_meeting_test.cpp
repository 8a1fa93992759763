#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "clip3d/face_index.h"
#include "clip3d/surface_meeting.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/ring_solids.h"

TEST(SegmentMeetsFace, TouchingCounts) {
    CPlaneObject solid;
    const CPlaneArea* square =
        ring_solids::AddFace(solid, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    const struct {
        const char* what;
        Vector_3D a, b;
        bool meets;
    } cases[] = {
        {"crossing inside", {0.5f, 0.7f, -1}, {1.5f, 1.2f, 1}, true},
        {"crossing outside", {2.5f, 0.7f, -1}, {2.6f, 1.2f, 1}, false},
        {"ending on the face", {1, 1, 1}, {1, 1, 0}, true},
        {"ending on the face from below", {1, 1, -1}, {1, 1, 0}, true},
        {"ending within tolerance above it", {1, 1, 1}, {1, 1, 5e-6f}, true},
        {"ending short of it", {1, 1, 1}, {1, 1, 2e-5f}, false},
        {"through a corner", {2, 2, -1}, {2, 2, 1}, true},
        {"lying in the plane across the face", {-1, 1, 0}, {3, 1, 0}, true},
        {"lying in the plane along an edge", {-1, 2, 0}, {3, 2, 0}, true},
        {"lying in the plane, outside", {-1, 2.1f, 0}, {3, 2.1f, 0}, false},
        {"lying in the plane inside", {0.5f, 0.5f, 0}, {1, 1.5f, 0}, true},
        {"parallel just above", {0.5f, 0.5f, 2e-5f}, {1, 1.5f, 2e-5f}, false},
        {"grazing within tolerance over the middle only", {-5, 1, 1.5e-5f}, {7, 1, -0.5e-5f}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SegmentMeetsFace(c.a, c.b, *square), c.meets) << c.what;
        EXPECT_EQ(SegmentMeetsFace(c.b, c.a, *square), c.meets) << c.what << ", reversed";
    }
}

namespace {

std::unique_ptr<CPlaneObject> Torus(const ring_solids::Placement& at) {
    CPlaneObject unit;
    BuildTorus(&unit, 1.0, 0.5, 14);
    return ring_solids::PlacedCopy(unit, at);
}

std::unique_ptr<CPlaneObject> Box(const ring_solids::Placement& at) {
    auto box = std::make_unique<CPlaneObject>();
    ring_solids::AddBox(*box, {-0.6, -0.6, -0.6}, {0.6, 0.6, 0.6}, at);
    return box;
}

} // namespace

// The index only narrows the faces asked; every answer is the plain loop's. Faces near
// the other surface within the tolerance, exactly at it, and far from it are all here:
// tori and boxes turned and moved through and against each other, and squares set at
// and just past the tolerance from a face, on the axis where their boxes part.
TEST(FaceMeetsSurface, IndexedAnswersAreThePlainOnes) {
    using ring_solids::Placement;
    std::vector<std::pair<std::unique_ptr<CPlaneObject>, std::unique_ptr<CPlaneObject>>> pairs;
    const Placement placements[] = {
        {},
        {37, 23, 61, 0.3, 0.9, 0.2},
        {90, 0, 0, 0, 0, 0},
        {0, 0, 0, 1.5, 0, 0},
        {10, 20, 30, 0.0, 0.0, 0.5},
        {0, 0, 45, 0.25, 0.25, 0},
        {5, 80, 0, -0.7, 0.1, 0.3},
    };
    for (const Placement& at : placements) {
        pairs.emplace_back(Torus({}), Torus(at));
        pairs.emplace_back(Box({}), Torus(at));
        pairs.emplace_back(Torus({}), Box(at));
    }
    // A face of one square against the other, set apart along x by offsets around the
    // tolerance (the meeting test counts gaps up to it) and lying 0 or a hair above.
    for (const double gap : {0.0, 0.5e-5, 0.999e-5, 1e-5, 1.001e-5, 1.5e-5, 2e-5, 3e-5}) {
        for (const double lift : {0.0, 0.9e-5, 1.1e-5}) {
            auto a = std::make_unique<CPlaneObject>();
            ring_solids::AddFace(*a, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
            auto b = std::make_unique<CPlaneObject>();
            ring_solids::AddFace(
                *b, {{1 + gap, 0, lift}, {2, 0, lift}, {2, 1, lift}, {1 + gap, 1, lift}});
            pairs.emplace_back(std::move(a), std::move(b));
        }
    }
    int meetings = 0, apart = 0;
    for (const auto& [a, b] : pairs) {
        for (const auto* solids : {&a, &b}) {
            const CPlaneObject& from = solids == &a ? *a : *b;
            const CPlaneObject& to = solids == &a ? *b : *a;
            for (const FaceCandidates how : {FaceCandidates::Indexed, FaceCandidates::EveryFace}) {
                const FaceIndex index(to, how);
                for (const CPlaneArea* f : from.m_Faces) {
                    const bool plain = FaceMeetsSurface(*f, to);
                    ASSERT_EQ(FaceMeetsSurface(*f, index), plain);
                    ++(plain ? meetings : apart);
                }
                ASSERT_EQ(SurfacesMeet(from, index), SurfacesMeet(from, to));
            }
        }
    }
    // Both answers are well represented, so agreement says something.
    EXPECT_GT(meetings, 1000);
    EXPECT_GT(apart, 1000);
}
