// Baking builds each unit's matrix once and the vertex set is indexed; both must give
// exactly what the per-point path and the walk of the vertex list give.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "clip3d/clip_faces.h"
#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "model/face.h"
#include "model/matrix.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/holed_solids.h"
#include "support/vertex_set_checks.h"

namespace {

// BakeToWorld as it was written before the matrix was built once per unit: every point
// through TransformPointToWorld.
std::unique_ptr<CPlaneObject> BakePointByPoint(const CGLObject& unit) {
    auto world = std::make_unique<CPlaneObject>();
    // m_pUnit is a plain back pointer that the tests compare with the one BakeToWorld sets. The
    // const is cast away only to store it; nothing in this function writes through it, and the
    // unit must stay alive for as long as the pointer is followed.
    world->m_pUnit = const_cast<CGLObject*>(&unit);
    float rotation[16];
    // Read once because it depends on the unit and not on the face. Only normals go through this
    // matrix, while ring points take the whole placement through TransformPointToWorld.
    unit.GetWorldRotation(rotation);
    for (const CPlaneArea* f : unit.m_pSolid->m_Faces) {
        // The test has to come before AppendNewFace: making a face draws random numbers, so a face
        // made and then dropped would upset both the face count and the random state that the pair
        // test compares.
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        CPlaneArea* face = AppendNewFace(world.get());
        face->m_Material = f->m_Material;
        face->m_Normal = MatrixTransformPoint(rotation, f->m_Normal);
        for (const Vector_3D* v : f->m_Vertices) {
            face->AddNewVertexAtTail(std::make_unique<Vector_3D>(unit.TransformPointToWorld(*v)));
        }
        // The plane constant comes from the baked normal and the first baked point, so the ring
        // must be filled first; front() on an empty ring is undefined. A normal of (0, 0, 1) with
        // a first point (2, 3, 5) gives 5.
        face->m_D = DotProduct(face->m_Normal, *face->m_Vertices.front());
        // Holes follow the outer ring, and only their points are carried over. No normal or plane
        // constant is set on them here, and SameSolid compares only their rings.
        for (const CPlaneArea* h : f->m_Children) {
            CPlaneArea* hole = AddHole(*face);
            for (const Vector_3D* v : h->m_Vertices) {
                hole->AddNewVertexAtTail(
                    std::make_unique<Vector_3D>(unit.TransformPointToWorld(*v)));
            }
        }
    }
    return world;
}

// Compares bytes, not values: 0.0f and -0.0f differ here although == calls them equal, and two
// NaNs with the same bits match. That strictness is what lets the tests claim identical arithmetic
// rather than close results.
bool SameBits(const Vector_3D& a, const Vector_3D& b) {
    return std::memcmp(&a, &b, sizeof(Vector_3D)) == 0;
}

// A template because a solid's vertex set and a face's ring need not be the same container; it
// needs only size() and iterators over pointers to points. Points are paired by position, so the
// same ring started at another corner counts as different. The size check lets j advance without
// an end test of its own.
template <typename Ring>::testing::AssertionResult SameRing(const Ring& a, const Ring& b) {
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << a.size() << " points against " << b.size();
    }
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j) {
        if (!SameBits(**i, **j)) {
            return ::testing::AssertionFailure()
                   << "(" << (*i)->x << ", " << (*i)->y << ", " << (*i)->z << ") against ("
                   << (*j)->x << ", " << (*j)->y << ", " << (*j)->z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameSolid(const CPlaneObject& a, const CPlaneObject& b) {
    // The vertex sets are walked like rings, so their iteration order must agree as well as their
    // points. On a mismatch the comparison is run a second time just to fetch its message.
    if (!SameRing(a.m_Vertices, b.m_Vertices)) {
        return ::testing::AssertionFailure()
               << "vertex sets: " << SameRing(a.m_Vertices, b.m_Vertices).message();
    }
    if (a.m_Faces.size() != b.m_Faces.size()) {
        return ::testing::AssertionFailure() << "face counts differ";
    }
    auto g = b.m_Faces.begin();
    int n = 0;
    for (auto f = a.m_Faces.begin(); f != a.m_Faces.end(); ++f, ++g, ++n) {
        const CPlaneArea& x = **f;
        const CPlaneArea& y = **g;
        // The hole counts are checked here so that hy below can step along with the holes of x
        // without running past the end of y's list.
        if (!SameBits(x.m_Normal, y.m_Normal) || std::memcmp(&x.m_D, &y.m_D, sizeof(float)) != 0 ||
            !SameRing(x.m_Vertices, y.m_Vertices) || x.m_Children.size() != y.m_Children.size()) {
            return ::testing::AssertionFailure() << "face " << n << " differs";
        }
        auto hy = y.m_Children.begin();
        for (const CPlaneArea* hx : x.m_Children) {
            if (!SameRing(hx->m_Vertices, (*hy++)->m_Vertices)) {
                return ::testing::AssertionFailure() << "a hole of face " << n << " differs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct Placement {
    double rotation[3];
    double scale[3];
    Vector_3D position;
};

// Covers no turn, quarter and half turns, general angles of both signs, uneven scales, and angles
// past a full turn or just off zero. The tests below pick entries by index, for example 7 for a
// turned, moved and unevenly scaled parent, so a new entry belongs at the end.
const Placement kPlacements[] = {
    {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
    {{90, 0, 0}, {1, 1, 1}, {0, 0, 0}},
    {{0, 180, 0}, {1, 1, 1}, {1, -2, 3}},
    {{0, 0, 270}, {1, 1, 1}, {0, 0, 0}},
    {{90, 180, 270}, {1, 1, 1}, {0.5f, 0, 0}},
    {{37, 23, 61}, {1, 1, 1}, {0.3f, 0.9f, 0.2f}},
    {{-37, -23, -61}, {1, 1, 1}, {-0.3f, 0.9f, -0.2f}},
    {{-90, 45.5, -270}, {1.5, 0.5, 2}, {0, 3, 0}},
    {{359.9, 720, -0.0}, {1, 1, 1}, {0, 0, -3}},
    {{12.345, -0.001, 10000}, {0.25, 1, 3}, {100, -100, 1e-3f}},
};

// Overwrites rotation, scale and position completely but leaves the parent and the solid alone, so
// one unit can go through all the placements without keeping anything from the one before.
void Place(CGLObject& unit, const Placement& p) {
    for (int i = 0; i < 3; ++i) {
        unit.m_Rotation[i] = p.rotation[i];
        unit.m_Scale[i] = p.scale[i];
    }
    unit.m_Position = p.position;
}

TEST(BakeIdentity, EveryCatalogueUnitBakesAsPointByPoint) {
    // The code list ends at the first negative value. One unit serves all placements of its shape,
    // so a bake that altered the unit's own solid would carry over into the next round.
    for (const int* code = g_ShapeCodes; *code >= 0; ++code) {
        std::unique_ptr<CGLObject> unit(MakeUnitForCode(*code));
        int k = 0;
        for (const Placement& p : kPlacements) {
            SCOPED_TRACE(std::string(ShapeName(*code)) + " at placement " + std::to_string(k++));
            Place(*unit, p);
            std::unique_ptr<CPlaneObject> fast(unit->BakeToWorld());
            EXPECT_TRUE(SameSolid(*fast, *BakePointByPoint(*unit)));
        }
    }
}

TEST(BakeIdentity, ParentsAndHolesBakeAsPointByPoint) {
    // Two levels of parents, each turned, scaled and moved; a solid whose faces have holes.
    CGLObject grandparent, parent;
    Place(grandparent, kPlacements[7]);
    Place(parent, kPlacements[5]);
    parent.m_pParent = &grandparent;
    CGLObject unit;
    holed_solids::Frame frame;
    // Borrowed: frame is declared after unit and is therefore destroyed before it, so the pointer
    // has to be cleared before the test ends.
    unit.m_pSolid = &frame.solid;
    unit.m_pParent = &parent;
    for (const Placement& p : kPlacements) {
        Place(unit, p);
        std::unique_ptr<CPlaneObject> fast(unit.BakeToWorld());
        EXPECT_TRUE(SameSolid(*fast, *BakePointByPoint(unit)));
    }
    unit.m_pSolid = nullptr; // the frame owns it
    std::unique_ptr<CGLObject> sphere(MakeUnitForCode(2));
    sphere->m_pParent = &parent;
    Place(*sphere, kPlacements[6]);
    std::unique_ptr<CPlaneObject> fast(sphere->BakeToWorld());
    EXPECT_TRUE(SameSolid(*fast, *BakePointByPoint(*sphere)));
}

// The same faces with the same materials (the unit's, never the colours drawn).
::testing::AssertionResult SameSolidAndMaterials(const CPlaneObject& a, const CPlaneObject& b) {
    ::testing::AssertionResult same = SameSolid(a, b);
    // SameSolid goes first because it proves the face counts equal; without that, stepping g along
    // with the faces of a could run past the end of b.
    if (!same) {
        return same;
    }
    auto g = b.m_Faces.begin();
    for (const CPlaneArea* f : a.m_Faces) {
        const CMaterialColors& x = f->m_Material;
        const CMaterialColors& y = (*g++)->m_Material;
        if (std::memcmp(&x, &y, sizeof(CMaterialColors)) != 0) {
            return ::testing::AssertionFailure() << "a face's material differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// A pair baked at once (on threads for large pairs, each unit's draws counted and made
// after) against each unit baked point by point in turn, every face drawing as it is made:
// the same solids, materials and random state after, on four threads and on one.
TEST(BakeIdentity, PairsBakeAsEachUnitInTurn) {
    CGLObject parent;
    Place(parent, kPlacements[7]);
    holed_solids::Frame frame;
    CGLObject holed;
    holed.m_pSolid = &frame.solid;
    holed.m_pParent = &parent;
    Place(holed, kPlacements[2]);
    CGLObject empty; // no solid: baked as null, drawing nothing
    std::unique_ptr<CGLObject> sphere(MakeUnitForCode(2));
    std::unique_ptr<CGLObject> torus(MakeUnitForCode(7));
    std::unique_ptr<CGLObject> box(MakeUnitForCode(1));
    Place(*torus, kPlacements[5]);
    Place(*box, kPlacements[9]);
    // The units are only pointed to, and several appear in more than one pair. The unit without a
    // solid takes the red place once and the blue place once, so a null on either side is covered.
    const struct {
        const char* name;
        const CGLObject* red;
        const CGLObject* blue;
    } pairs[] = {
        {"sphere/torus", sphere.get(), torus.get()},
        {"torus/holed", torus.get(), &holed},
        {"box/holed", box.get(), &holed},
        {"holed/sphere", &holed, sphere.get()},
        {"empty/sphere", &empty, sphere.get()},
        {"torus/empty", torus.get(), &empty},
    };
    // The loop below replaces this shared setting, so its value is kept here to be put back after
    // both rounds.
    const FaceThreads saved = GetFaceThreads();
    for (const FaceThreads threads : {FaceThreads{4, 1}, FaceThreads{1, 1}}) {
        SetFaceThreads(threads);
        for (const auto& pair : pairs) {
            SCOPED_TRACE(std::string(pair.name) + " on " + std::to_string(threads.threads));
            // Both ways of baking start from the same seed. The state is saved straight after the
            // pair is baked, before anything else can draw.
            SeedRandom(7);
            const BakedPair baked = BakePairToWorld(*pair.red, *pair.blue);
            const RandomState after = SaveRandom();
            SeedRandom(7);
            std::unique_ptr<CPlaneObject> red, blue;
            // BakePointByPoint reads the faces of m_pSolid without a null check, so a unit without
            // a solid is skipped and its pointer stays null, which is what the pair is expected to
            // give. Red must come before blue, as both draw from one random sequence.
            if (pair.red->m_pSolid != nullptr) {
                red = BakePointByPoint(*pair.red);
            }
            if (pair.blue->m_pSolid != nullptr) {
                blue = BakePointByPoint(*pair.blue);
            }
            EXPECT_TRUE(SaveRandom() == after);
            for (const auto& [made, expected] :
                 {std::pair{baked.red.get(), red.get()}, std::pair{baked.blue.get(), blue.get()}}) {
                // Either both are null or neither is. An ASSERT is used because the lines below
                // dereference expected after testing only made.
                ASSERT_EQ(made == nullptr, expected == nullptr);
                if (made != nullptr) {
                    EXPECT_TRUE(SameSolidAndMaterials(*made, *expected));
                    EXPECT_EQ(made->m_pUnit, expected->m_pUnit);
                }
            }
        }
    }
    SetFaceThreads(saved);
    // One unit alone, as the other callers bake.
    for (const CGLObject* unit : {sphere.get(), &holed, box.get()}) {
        SeedRandom(3);
        const std::unique_ptr<CPlaneObject> fast(unit->BakeToWorld());
        const RandomState after = SaveRandom();
        SeedRandom(3);
        EXPECT_TRUE(SameSolidAndMaterials(*fast, *BakePointByPoint(*unit)));
        EXPECT_TRUE(SaveRandom() == after);
    }
    holed.m_pSolid = nullptr; // the frame owns it
}

TEST(VertexSetIdentity, CatalogueBakedAndClippedSolidsSearchAsTheWalk) {
    for (const int* code = g_ShapeCodes; *code >= 0; ++code) {
        SCOPED_TRACE(ShapeName(*code));
        std::unique_ptr<CGLObject> unit(MakeUnitForCode(*code));
        // SearchesAgree is given the vertex set and probes taken from the same solid. Here the set
        // is the one the shape was built with, before any baking.
        EXPECT_TRUE(SearchesAgree(unit->m_pSolid->m_Vertices, ProbesOf(*unit->m_pSolid)));
        // Entry 5 is a general turn with a move, and entry 8 lies a tenth of a degree short of a
        // full turn, which leaves coordinates close to but not quite at their original values.
        for (const int i : {5, 8}) {
            Place(*unit, kPlacements[i]);
            std::unique_ptr<CPlaneObject> baked(unit->BakeToWorld());
            EXPECT_TRUE(SearchesAgree(baked->m_Vertices, ProbesOf(*baked)));
        }
    }
    // The pieces of a clipping run, and a merge of both pieces' vertex lists as they are.
    for (const auto& [red, blue] : {std::pair{2, 7}, std::pair{7, 7}, std::pair{9, 10}}) {
        std::unique_ptr<CGLObject> r(MakeUnitForCode(red));
        std::unique_ptr<CGLObject> b(MakeUnitForCode(blue));
        // Only blue is placed. In the pair of 7 with 7 this keeps the two equal shapes from
        // coinciding.
        Place(*b, kPlacements[5]);
        std::unique_ptr<CPlaneObject> bakedRed(r->BakeToWorld());
        std::unique_ptr<CPlaneObject> bakedBlue(b->BakeToWorld());
        SolidsIntersection run = IntersectSolids(*bakedBlue, *bakedRed);
        // Pieces exist only when the surfaces were cut; a run that finds one solid inside the
        // other leaves bluePieces null. The assertions stop the test before the pointers are
        // followed.
        ASSERT_NE(run.bluePieces, nullptr);
        ASSERT_NE(run.redPieces, nullptr);
        EXPECT_TRUE(SearchesAgree(run.bluePieces->m_Vertices, ProbesOf(*run.bluePieces)));
        run.bluePieces->TakeOver(*run.redPieces);
        // The probes are gathered again because the merged solid now has red's faces too, which
        // the earlier probes did not cover.
        EXPECT_TRUE(SearchesAgree(run.bluePieces->m_Vertices, ProbesOf(*run.bluePieces)));
    }
}

} // namespace
