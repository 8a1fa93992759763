#include <gtest/gtest.h>

#include <memory>

#include "clip3d/draws.h"
#include "model/face.h"
#include "support/rand_draws.h"

namespace {

// The count stands for faces as the model makes them: a face's colours draw exactly that
// many values, and settling owed faces draws that many per face, at once or in parts.
TEST(OwedDraws, DrawAsManyAsTheFacesTheyStandFor) {
    EXPECT_TRUE(DrawsExactly(static_cast<long>(kDrawsPerFace), [] { const CPlaneArea face; }));
    struct Case {
        std::uint64_t first, second;
        bool settleBetween;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {3, 4, true}, {300, 1, false}};
    for (const Case& c : cases) {
        const long expected = static_cast<long>((c.first + c.second) * kDrawsPerFace);
        EXPECT_TRUE(DrawsExactly(expected,
                                 [&c] {
                                     OwedDraws owed;
                                     owed.AddFaces(c.first);
                                     if (c.settleBetween) {
                                         owed.Settle();
                                         EXPECT_EQ(owed.Faces(), 0u);
                                     }
                                     owed.AddFaces(c.second);
                                 }))
            << c.first << " + " << c.second;
    }
}

} // namespace
