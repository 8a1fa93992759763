#include <gtest/gtest.h>

#include "clip3d/surface_meeting.h"
#include "model/face.h"
#include "model/solid.h"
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
