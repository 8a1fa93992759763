#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "clip3d/clip_faces.h"
#include "clip3d/convexity.h"
#include "geometry/random.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/holed_solids.h"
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

namespace {

// The pass as it was kept before pieces moved into the result: each face clipped on its
// own (its first piece drawing as it is made), every kept piece copied into a new face.
// Returns the chains left out.
int KeepCopies(const CPlaneObject& source, const ClipperShape& clipper, CPlaneObject& destination,
               SharedFaces shared) {
    int dropped = 0;
    for (const CPlaneArea* f : source.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        const ClippedFace clipped = ClipBySolid(*f, clipper);
        dropped += clipped.droppedChains;
        const bool passKeeps = PassKeeps(*f, clipped, shared);
        const auto keep = [&](const CPlaneArea& piece, bool first) {
            CPlaneArea* kept =
                first ? AppendNewFace(&destination) : new CPlaneArea(CPlaneArea::Scratch{});
            if (!first) {
                kept->m_pOwner = &destination;
                destination.m_Faces.push_back(kept);
            }
            kept->CopyFrom(piece);
            kept->m_Normal = f->m_Normal;
            kept->m_D = f->m_D;
            kept->m_Material = f->m_Material;
            CopyHoles(*kept, piece);
        };
        if (clipped.wholeFace && passKeeps) {
            keep(*f, true);
        }
        static const std::vector<std::unique_ptr<CPlaneArea>> kNone;
        bool first = true;
        for (const std::unique_ptr<CPlaneArea>& piece : passKeeps ? clipped.pieces : kNone) {
            // The pass makes its pieces without drawing, so their holes take the default
            // material where ClipBySolid's first piece passes its drawn colours on.
            for (CPlaneArea* hole : piece->m_Children) {
                hole->m_Material = CMaterial();
            }
            if (piece->m_Vertices.size() >= 3) {
                keep(*piece, first);
                first = false;
            }
        }
        // Inside the clipper beside its faces in the plane: kept whatever the pass decides.
        for (const std::unique_ptr<CPlaneArea>& piece : clipped.besidePieces) {
            if (piece->m_Vertices.size() >= 3) {
                keep(*piece, first && !(clipped.wholeFace && passKeeps));
                first = false;
            }
        }
    }
    return dropped;
}

bool SameBits(const void* a, const void* b, std::size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// The ring as positions in the solid's vertex list; -1 for a vertex it does not list.
std::vector<int> Positions(const CPlaneArea& ring, const CPlaneObject& solid) {
    std::vector<int> at;
    for (const Vector_3D* v : ring.m_Vertices) {
        const auto it = std::find(solid.m_Vertices.begin(), solid.m_Vertices.end(), v);
        at.push_back(
            it == solid.m_Vertices.end() ? -1 : static_cast<int>(it - solid.m_Vertices.begin()));
    }
    return at;
}

bool SameFace(const CPlaneArea& x, const CPlaneObject& a, const CPlaneArea& y,
              const CPlaneObject& b) {
    return x.m_pOwner == &a && y.m_pOwner == &b && SameBits(&x.m_Normal, &y.m_Normal, 12) &&
           SameBits(&x.m_D, &y.m_D, 4) &&
           SameBits(&x.m_Material, &y.m_Material, sizeof(CMaterialColors)) &&
           Positions(x, a) == Positions(y, b) && x.m_OwnedVertices.empty() &&
           y.m_OwnedVertices.empty() && x.m_Children.size() == y.m_Children.size();
}

// The same vertex list, bit for bit, and the same faces and holes on it.
::testing::AssertionResult SameKept(const CPlaneObject& a, const CPlaneObject& b) {
    if (a.m_Vertices.size() != b.m_Vertices.size()) {
        return ::testing::AssertionFailure()
               << a.m_Vertices.size() << " vertices against " << b.m_Vertices.size();
    }
    for (std::size_t i = 0; i < a.m_Vertices.size(); ++i) {
        if (!SameBits(a.m_Vertices[i], b.m_Vertices[i], sizeof(Vector_3D))) {
            return ::testing::AssertionFailure() << "vertex " << i << " differs";
        }
    }
    if (a.m_Faces.size() != b.m_Faces.size()) {
        return ::testing::AssertionFailure()
               << a.m_Faces.size() << " faces against " << b.m_Faces.size();
    }
    auto g = b.m_Faces.begin();
    int n = 0;
    for (const CPlaneArea* f : a.m_Faces) {
        const CPlaneArea& y = **g++;
        if (!SameFace(*f, a, y, b)) {
            return ::testing::AssertionFailure() << "face " << n << " differs";
        }
        auto hy = y.m_Children.begin();
        for (const CPlaneArea* hole : f->m_Children) {
            if (!SameFace(*hole, a, **hy++, b)) {
                return ::testing::AssertionFailure() << "a hole of face " << n << " differs";
            }
        }
        ++n;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Both passes of a run cut at once and their pieces moved into the results, against each
// pass kept by copies of its pieces: pieces with holes (a slab through the frame's hole),
// whole faces (a frame inside a cube), shared planes (the frame and a copy of it moved
// along a side), many pieces meeting at the same points; on four threads and on one.
TEST(ClipFacesBySolid, MovedPiecesAreTheCopiedPieces) {
    const auto slab = [](CPlaneObject& s) { ring_solids::AddBox(s, {-2, -2, 0.25}, {2, 2, 0.75}); };
    const auto frame = [](CPlaneObject& s) {
        holed_solids::Frame made;
        s.AppendFaces(made.solid);
    };
    const auto movedFrame = [](CPlaneObject& s) {
        holed_solids::Frame made(true, Vector_3D(0.5f, 0.0f, 0.0f));
        s.AppendFaces(made.solid);
    };
    const auto bigCube = [](CPlaneObject& s) { ring_solids::AddCube(s, 3.0); };
    const auto turnedCube = [](CPlaneObject& s) {
        ring_solids::AddCube(s, 0.8, Placement{17, -33, 52, 0.4, 0.3, 0.2});
    };
    const auto octahedron = [](CPlaneObject& s) {
        ring_solids::AddOctahedron(s, 1.2, Placement{5, 10, 15, 0.1, -0.1, 0.5});
    };
    using Build = void (*)(CPlaneObject&);
    const struct {
        const char* name;
        Build blue;
        Build red;
    } cases[] = {
        {"slab/frame", slab, frame},
        {"frame/slab", frame, slab},
        {"frame/big cube", frame, bigCube},
        {"frame/moved frame", frame, movedFrame},
        {"frame/turned cube", frame, turnedCube},
        {"octahedron/frame", octahedron, frame},
        {"turned cube/octahedron", turnedCube, octahedron},
    };
    const FaceThreads saved = GetFaceThreads();
    for (const FaceThreads threads : {FaceThreads{4, 1}, FaceThreads{1, 1}}) {
        SetFaceThreads(threads);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(threads.threads));
            CPlaneObject blue, red;
            c.blue(blue);
            c.red(red);
            CPlaneObject moved[2], copied[2];
            SeedRandom(11);
            int dropped = 0;
            {
                const ClipperShape blueShape(blue), redShape(red);
                const FacePass passes[] = {{blue, redShape, moved[0], SharedFaces::FirstPass},
                                           {red, blueShape, moved[1], SharedFaces::SecondPass}};
                dropped = ClipFacesBySolid(passes);
            }
            const RandomState afterMoves = SaveRandom();
            SeedRandom(11);
            {
                const ClipperShape blueShape(blue), redShape(red);
                EXPECT_EQ(dropped,
                          KeepCopies(blue, redShape, copied[0], SharedFaces::FirstPass) +
                              KeepCopies(red, blueShape, copied[1], SharedFaces::SecondPass));
            }
            EXPECT_TRUE(SaveRandom() == afterMoves);
            EXPECT_TRUE(SameKept(moved[0], copied[0]));
            EXPECT_TRUE(SameKept(moved[1], copied[1]));
            EXPECT_FALSE(moved[0].m_Faces.empty() && moved[1].m_Faces.empty());
            const auto holed = [](const CPlaneObject& s) {
                return std::any_of(s.m_Faces.begin(), s.m_Faces.end(),
                                   [](const CPlaneArea* f) { return HasHoles(*f); });
            };
            if (std::string(c.name) == "slab/frame") {
                EXPECT_TRUE(holed(moved[0])); // the slab's faces inside the frame keep its hole
            }
        }
    }
    SetFaceThreads(saved);
}
