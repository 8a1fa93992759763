#include "clip3d/contacts.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "clip3d/chords.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

// The plane z = 0, normal +z, as a face that cuts.
void MakeCuttingPlane(CPlaneArea& f) {
    f.m_Normal = Vector_3D(0.0f, 0.0f, 1.0f);
    f.m_D = 0.0f;
}

// A face of solid whose ring refers to points that outlive it and that the solid does
// not list (as baking gives every face its own copies of the corners).
void Ring(CPlaneArea& face, CPlaneObject& solid, std::list<Vector_3D>& store,
          std::initializer_list<Vector_3D> ring) {
    face.m_pOwner = &solid;
    for (const Vector_3D& p : ring) {
        store.push_back(p);
        face.m_Vertices.push_back(&store.back());
    }
    face.CalcPlane();
}

int NewPoints(const std::vector<LightChord>& chords) {
    int count = 0;
    for (const LightChord& c : chords) {
        for (int i = 0; i < c.count; ++i) {
            count += c.points[i].vertex == nullptr ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Two faces share a corner the solid lists 1.002e-5 above the plane; one face's copy of
// it lies 0.999e-5 above (inside the tolerance), the other's 1.0015e-5 (outside). Both
// faces take the listed corner's side: off the plane, so each of them makes one chord of
// two crossing points, and neither holds the corner itself.
TEST(PlaneOffset, CopiesOfOneCornerTakeTheListedCornersSide) {
    CPlaneObject solid;
    solid.AddFreshVertex(new Vector_3D(0.0f, 0.0f, 1.002e-5f));
    std::list<Vector_3D> store;
    CPlaneArea inside{CPlaneArea::Scratch{}};
    CPlaneArea outside{CPlaneArea::Scratch{}};
    Ring(inside, solid, store, {{0.0f, 0.0f, 0.999e-5f}, {1.0f, 0.0f, -1.0f}, {0.0f, 1.0f, -1.0f}});
    Ring(outside, solid, store,
         {{0.0f, 0.0f, 1.0015e-5f}, {0.0f, 1.0f, -1.0f}, {-1.0f, 0.0f, -1.0f}});
    CPlaneArea f{CPlaneArea::Scratch{}};
    MakeCuttingPlane(f);
    for (const CPlaneArea* g : {&inside, &outside}) {
        const Vector_3D* corner = g->m_Vertices.front();
        EXPECT_FLOAT_EQ(PlaneOffset(*g, corner, f.m_Normal, f.m_D, nullptr), 1.002e-5f);
        // A corner clearly off the plane keeps its own offset.
        EXPECT_EQ(PlaneOffset(*g, g->m_Vertices.back(), f.m_Normal, f.m_D, nullptr), -1.0f);
        std::vector<LightChord> chords;
        AppendPlaneChords(*g, f, chords);
        ASSERT_EQ(chords.size(), 1u);
        EXPECT_EQ(chords[0].count, 2);
        EXPECT_EQ(NewPoints(chords), 2);
        CPlaneArea collector{CPlaneArea::Scratch{}};
        AddPlaneChords(*g, f, collector);
        EXPECT_EQ(collector.m_Vertices.size(), 2u);
        EXPECT_TRUE(collector.m_Children.empty());
    }
}

// Which chords along edges in the plane are dropped: a fold (both faces on one side)
// loses both, a crossing edge (faces on opposite sides) keeps the first, whichever
// order its points come in, and chords of other edges stay.
TEST(FoldedTouches, FoldsGoAndCrossingEdgesStayOnce) {
    const Vector_3D a(0.0f, 0.0f, 0.0f), b(1.0f, 0.0f, 0.0f), c(1.0f, 1.0f, 0.0f);
    // Within the tolerance of a.
    const Vector_3D a2(0.0f, 4e-6f, 0.0f);
    struct Case {
        std::string name;
        std::vector<TouchingChord> touches;
        std::vector<char> folded;
    };
    const std::vector<Case> cases = {
        {"fold from below", {{0, a, b, -1}, {3, b, a, -1}}, {1, 1}},
        {"fold from above", {{0, a, b, 1}, {3, a2, b, 1}}, {1, 1}},
        {"edge the surface passes through", {{0, a, b, 1}, {3, b, a2, -1}}, {0, 1}},
        {"the same, other side first", {{0, a, b, -1}, {3, a, b, 1}}, {0, 1}},
        {"edges apart", {{0, a, b, 1}, {3, b, c, 1}}, {0, 0}},
        {"one touch", {{0, a, b, 1}}, {0}},
    };
    for (const Case& c0 : cases) {
        std::vector<char> folded;
        FoldedTouches(c0.touches, folded);
        EXPECT_EQ(folded, c0.folded) << c0.name;
    }
}
