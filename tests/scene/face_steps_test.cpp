// Recording how a face was cut, on catalogue pairs baked as a run bakes them: observers
// change nothing, a record is consistent with itself and with the run, and recording
// leaves the random sequence where the run left it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "clip3d/clip_faces.h"
#include "clip3d/convexity.h"
#include "clip3d/face_recorder.h"
#include "clip3d/face_steps.h"
#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "model/face.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/scene_guard.h"

namespace {

// Owns both world-space copies. The units they are baked from die when Bake returns, so the tests
// work on the solids alone.
struct Baked {
    std::unique_ptr<CPlaneObject> red;
    std::unique_ptr<CPlaneObject> blue;
};

// The benchmark placement: red at rest, blue turned by (37, 23, 61) and moved.
Baked Bake(int redCode, int blueCode) {
    // Making a unit draws random numbers for its faces, so seeding here starts each Bake from the
    // same state, whatever ran before it.
    SeedRandom(1);
    std::unique_ptr<CGLObject> red(MakeUnitForCode(redCode));
    red->m_pSolid->SetColor(0x0000FF);
    std::unique_ptr<CGLObject> blue(MakeUnitForCode(blueCode));
    blue->m_pSolid->SetColor(0xFF0000);
    blue->m_Rotation[0] = 37.0;
    blue->m_Rotation[1] = 23.0;
    blue->m_Rotation[2] = 61.0;
    blue->m_Position = Vector_3D(0.3f, 0.9f, 0.2f);
    return {std::unique_ptr<CPlaneObject>(red->BakeToWorld()),
            std::unique_ptr<CPlaneObject>(blue->BakeToWorld())};
}

using Rings = std::vector<std::vector<std::tuple<float, float, float>>>;

// Every ring of every piece (holes too), coordinates exactly, then the next value of the random
// sequence.
struct Cut {
    bool whole = false;
    int coplanar = 0;
    std::vector<Rings> pieces;
    // Drawn right after the cut, so two cuts with equal pieces still differ if one left the
    // generator at another point.
    int nextRand = 0;
    // Compares member by member and floats with ==, with no tolerance. The order of pieces, of
    // rings and of points within a ring counts too.
    bool operator==(const Cut&) const = default;
};

// Copies the coordinates out, outer ring first and then one ring per child in list order, so the
// result can be kept after the face is gone. A face with two holes gives three rings.
Rings RingsOf(const CPlaneArea& face) {
    Rings rings;
    for (const CPlaneArea* ring : {&face}) {
        rings.emplace_back();
        for (const Vector_3D* p : ring->m_Vertices) {
            rings.back().emplace_back(p->x, p->y, p->z);
        }
    }
    for (const CPlaneArea* hole : face.m_Children) {
        rings.emplace_back();
        for (const Vector_3D* p : hole->m_Vertices) {
            rings.back().emplace_back(p->x, p->y, p->z);
        }
    }
    return rings;
}

// Cuts one face from a fixed random state and returns what can be compared. The recorded steps are
// dropped on return; only the effect of observing on the cut matters here.
Cut CutOnce(const CPlaneArea& face, const ClipperShape& clipper, bool observed) {
    FaceSteps steps;
    FaceRecorder recorder(steps, {}, "other");
    // Seeded after the recorder is built and just before the cut, so that both variants enter
    // ClipBySolid in the same random state.
    SeedRandom(99);
    // One recorder serves as both observers, so the observed variant has every hook of this call
    // filled.
    const ClippedFace clipped =
        observed ? ClipBySolid(face, clipper, &recorder, &recorder) : ClipBySolid(face, clipper);
    Cut cut;
    cut.whole = clipped.wholeFace;
    cut.coplanar = clipped.coplanar;
    for (const auto& piece : clipped.pieces) {
        cut.pieces.push_back(RingsOf(*piece));
    }
    cut.nextRand = NextRandom();
    return cut;
}

// The parameter is (red code, blue code); SceneTest supplies the fixture.
class EveryPair : public SceneTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

// Every face of both solids cut with and without observers: the same pieces, point for
// point, and the same draws.
TEST_P(EveryPair, ObserversChangeNoCut) {
    const auto [redCode, blueCode] = GetParam();
    const Baked baked = Bake(redCode, blueCode);
    // Two passes: blue's faces cut by red, then red's faces cut by blue.
    for (const auto& [source, clipperSolid] : {std::pair{baked.blue.get(), baked.red.get()},
                                               std::pair{baked.red.get(), baked.blue.get()}}) {
        // Built once per direction and shared by all cuts in it, so a cut that altered the shape
        // could show up as a difference in a later one.
        const ClipperShape clipper(*clipperSolid);
        int index = 0;
        for (const CPlaneArea* face : source->m_Faces) {
            // The two calls may be evaluated in either order. That is harmless because CutOnce
            // seeds the generator itself.
            ASSERT_EQ(CutOnce(*face, clipper, false), CutOnce(*face, clipper, true))
                << (source == baked.red.get() ? "red" : "blue") << " face " << index;
            ++index;
        }
    }
}

// Ordered pairs, a shape with itself included: ten codes give 100 pairs. A negative entry ends
// g_ShapeCodes, so a new code must go before it.
std::vector<std::tuple<int, int>> Pairs() {
    std::vector<std::tuple<int, int>> pairs;
    for (const int* red = g_ShapeCodes; *red >= 0; ++red) {
        for (const int* blue = g_ShapeCodes; *blue >= 0; ++blue) {
            pairs.emplace_back(*red, *blue);
        }
    }
    return pairs;
}

// Names each test by its two shapes, red first. GoogleTest needs these names unique and made of
// letters, digits and underscores, so shape names must keep to that.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryPair, ::testing::ValuesIn(Pairs()), [](const auto& info) {
    return ShapeName(std::get<0>(info.param)) + std::string("_") +
           ShapeName(std::get<1>(info.param));
});

using FaceStepsTest = SceneTest;

// The run's pieces of one face: those in its plane, exactly (each piece keeps its source
// face's plane).
std::vector<Rings> RunPiecesOf(const CPlaneObject& pieces, const CPlaneArea& face) {
    // Keeps the order of the run's face list, since the caller matches pieces by position. If two
    // source faces share a plane, the pieces of both are returned.
    std::vector<Rings> out;
    for (const CPlaneArea* piece : pieces.m_Faces) {
        if (piece->m_Normal.x == face.m_Normal.x && piece->m_Normal.y == face.m_Normal.y &&
            piece->m_Normal.z == face.m_Normal.z && piece->m_D == face.m_D) {
            out.push_back(RingsOf(*piece));
        }
    }
    return out;
}

// Brings a recorded piece into the form RingsOf gives, keeping ring and point order so the two can
// be compared index by index.
Rings LiftedRings(const std::vector<std::vector<Vector_3D>>& piece) {
    Rings rings;
    for (const auto& ring : piece) {
        rings.emplace_back();
        for (const Vector_3D& p : ring) {
            rings.back().emplace_back(p.x, p.y, p.z);
        }
    }
    return rings;
}

// Cube against the turned sphere: every face the run cut, and a few it did not.
TEST_F(FaceStepsTest, RecordsAgreeWithThemselvesAndWithTheRun) {
    const Baked baked = Bake(9, 2);
    SeedRandom(5);
    const SolidsIntersection run = IntersectSolids(*baked.blue, *baked.red);
    ASSERT_EQ(run.outcome, ClipOutcome::CutWithRedPieces);
    int chordTexts = 0;
    for (const FaceSide side : {FaceSide::Red, FaceSide::Blue}) {
        const CPlaneObject& solid = side == FaceSide::Red ? *baked.red : *baked.blue;
        const CPlaneObject& pieces = side == FaceSide::Red ? *run.redPieces : *run.bluePieces;
        std::vector<int> withPiece;
        const std::vector<int> cut = CutFaces(*baked.blue, *baked.red, side, &withPiece);
        ASSERT_FALSE(cut.empty());
        EXPECT_EQ(CutFaces(*baked.blue, *baked.red, side), cut);
        ASSERT_FALSE(withPiece.empty());
        int index = 0;
        for (const CPlaneArea* face : solid.m_Faces) {
            const FaceSteps steps = RecordFaceSteps(*baked.blue, *baked.red, side, index);
            SCOPED_TRACE((side == FaceSide::Red ? "red face " : "blue face ") +
                         std::to_string(index));
            ASSERT_TRUE(steps.valid);
            EXPECT_EQ(steps.cut, std::find(cut.begin(), cut.end(), index) != cut.end());
            // Listed as keeping a piece exactly when the record lifts one.
            EXPECT_EQ(std::find(withPiece.begin(), withPiece.end(), index) != withPiece.end(),
                      steps.cut && !steps.lifted.empty());
            ASSERT_FALSE(steps.steps.empty());
            const RecordedStep* before = nullptr;
            for (const RecordedStep& step : steps.steps) {
                EXPECT_FALSE(step.text.empty());
                if (before != nullptr) {
                    EXPECT_LE(before->phase, step.phase) << step.text;
                    EXPECT_LE(before->chords, step.chords) << step.text;
                    EXPECT_LE(before->sectionRings, step.sectionRings) << step.text;
                    EXPECT_LE(before->crossings, step.crossings) << step.text;
                    EXPECT_LE(before->fragments, step.fragments) << step.text;
                    EXPECT_LE(before->pieces, step.pieces) << step.text;
                    EXPECT_LE(before->lifted, step.lifted) << step.text;
                }
                EXPECT_LE(step.chords, static_cast<int>(steps.chords.size()));
                EXPECT_LE(step.sectionRings, static_cast<int>(steps.sectionRings.size()));
                EXPECT_LE(step.crossings, static_cast<int>(steps.crossings.size()));
                EXPECT_LE(step.fragments, static_cast<int>(steps.fragments.size()));
                if (step.list >= 0) {
                    const auto& list = steps.pointLists[step.list];
                    ASSERT_LT(step.ring, static_cast<int>(list.size())) << step.text;
                    ASSERT_LT(step.entry, static_cast<int>(list[step.ring].size())) << step.text;
                }
                before = &step;
            }
            // Texts count from 1: chord n is chords[n - 1], made from the other solid's face
            // of index m - 1.
            const std::regex chordText("^Chord ([0-9]+) made from (red|blue) face ([0-9]+): ");
            for (const RecordedStep& step : steps.steps) {
                std::smatch m;
                if (std::regex_search(step.text, m, chordText)) {
                    ++chordTexts;
                    const int n = std::stoi(m[1]);
                    ASSERT_GE(n, 1);
                    ASSERT_LE(n, static_cast<int>(steps.chords.size()));
                    EXPECT_EQ(std::stoi(m[3]), steps.chords[n - 1].otherFace + 1) << step.text;
                }
            }
            const RecordedStep& last = steps.steps.back();
            EXPECT_EQ(last.pieces, static_cast<int>(steps.pieces.size()));
            EXPECT_EQ(last.lifted, static_cast<int>(steps.lifted.size()));
            std::vector<Rings> lifted;
            for (const auto& piece : steps.lifted) {
                lifted.push_back(LiftedRings(piece));
            }
            // The run keeps copies linked into its result solid, whose vertex set shares a
            // point within the tolerance with one it already lists.
            // (Faces sharing one plane, as at the sphere's poles, cannot be told apart.)
            const std::vector<Rings> kept = RunPiecesOf(pieces, *face);
            int samePlane = 0;
            for (const CPlaneArea* other : solid.m_Faces) {
                samePlane += other->m_Normal.x == face->m_Normal.x &&
                             other->m_Normal.y == face->m_Normal.y &&
                             other->m_Normal.z == face->m_Normal.z && other->m_D == face->m_D;
            }
            if (samePlane > 1) {
                ++index;
                continue;
            }
            ASSERT_EQ(lifted.size(), kept.size());
            for (std::size_t p = 0; p < kept.size(); ++p) {
                ASSERT_EQ(lifted[p].size(), kept[p].size());
                for (std::size_t r = 0; r < kept[p].size(); ++r) {
                    ASSERT_EQ(lifted[p][r].size(), kept[p][r].size());
                    for (std::size_t i = 0; i < kept[p][r].size(); ++i) {
                        const auto [x, y, z] = lifted[p][r][i];
                        const auto [kx, ky, kz] = kept[p][r][i];
                        EXPECT_LT(Distance(Vector_3D(x, y, z), Vector_3D(kx, ky, kz)), VEC_EPSILON);
                    }
                }
            }
            if (steps.cut) {
                EXPECT_FALSE(steps.chords.empty() && steps.sectionRings.empty());
                EXPECT_EQ(steps.faceRings.front().size(), face->m_Vertices.size());
                for (const RecordedChord& chord : steps.chords) {
                    EXPECT_GE(chord.otherFace, 0);
                }
            }
            ++index;
        }
    }
    EXPECT_GT(chordTexts, 0);
}

// The points of a piece's rings (holes too), whichever way round they run.
std::vector<Vector_3D> PointsOf(const CPlaneArea& face) {
    std::vector<Vector_3D> points;
    for (const Vector_3D* p : face.m_Vertices) {
        points.push_back(*p);
    }
    for (const CPlaneArea* hole : face.m_Children) {
        for (const Vector_3D* p : hole->m_Vertices) {
            points.push_back(*p);
        }
    }
    return points;
}

// Whether every point of a has one of b within the tolerance, and the other way round.
bool SamePoints(const std::vector<Vector_3D>& a, const std::vector<Vector_3D>& b) {
    const auto covered = [](const std::vector<Vector_3D>& from, const std::vector<Vector_3D>& in) {
        return std::all_of(from.begin(), from.end(), [&](const Vector_3D& p) {
            return std::any_of(in.begin(), in.end(),
                               [&](const Vector_3D& q) { return Distance(p, q) < VEC_EPSILON; });
        });
    };
    return a.size() == b.size() && covered(a, b) && covered(b, a);
}

// The union and both differences of the cube and the turned sphere: every face's record
// lifts the pieces the run of that operation keeps of the face (found by the run's record
// of sources), the outside part by the walk of the stretches outside the section.
TEST_F(FaceStepsTest, RecordsOfEveryOperationLiftTheRunsPieces) {
    const Baked baked = Bake(9, 2);
    for (const SolidOperation operation :
         {SolidOperation::Union, SolidOperation::RedMinusBlue, SolidOperation::BlueMinusRed}) {
        SeedRandom(5);
        const SolidsIntersection run = CombineSolids(*baked.blue, *baked.red, operation);
        ASSERT_EQ(run.outcome, ClipOutcome::CutWithRedPieces);
        int outsideWalks = 0;
        for (const FaceSide side : {FaceSide::Red, FaceSide::Blue}) {
            const bool red = side == FaceSide::Red;
            const CPlaneObject& solid = red ? *baked.red : *baked.blue;
            const CPlaneObject& pieces = red ? *run.redPieces : *run.bluePieces;
            const std::vector<int>& sources = red ? run.redSources : run.blueSources;
            const PassRule rule = PassRuleOf(operation, red);
            std::vector<int> withPiece;
            const std::vector<int> cut =
                CutFaces(*baked.blue, *baked.red, side, &withPiece, operation);
            ASSERT_FALSE(cut.empty());
            for (int index = 0; index < static_cast<int>(solid.m_Faces.size()); ++index) {
                SCOPED_TRACE(std::to_string(static_cast<int>(operation)) +
                             (red ? " red face " : " blue face ") + std::to_string(index));
                const FaceSteps steps =
                    RecordFaceSteps(*baked.blue, *baked.red, side, index, operation);
                ASSERT_TRUE(steps.valid);
                EXPECT_EQ(steps.outsidePart, rule.part == FacePart::Outside);
                EXPECT_EQ(steps.turned, rule.turned);
                std::vector<std::vector<Vector_3D>> kept;
                auto piece = pieces.m_Faces.begin();
                for (const int source : sources) {
                    if (source == index) {
                        kept.push_back(PointsOf(**piece));
                    }
                    ++piece;
                }
                ASSERT_EQ(steps.lifted.size(), kept.size());
                for (std::size_t p = 0; p < kept.size(); ++p) {
                    std::vector<Vector_3D> lifted;
                    for (const auto& ring : steps.lifted[p]) {
                        lifted.insert(lifted.end(), ring.begin(), ring.end());
                    }
                    EXPECT_TRUE(SamePoints(lifted, kept[p])) << "piece " << p;
                }
                if (std::find(withPiece.begin(), withPiece.end(), index) != withPiece.end()) {
                    EXPECT_FALSE(steps.lifted.empty());
                }
                for (const RecordedStep& step : steps.steps) {
                    outsideWalks += step.text ==
                                    "Walk along the face's boundary: its stretches outside "
                                    "the section are kept";
                }
            }
        }
        // The union walks the outside of both solids' faces, a difference of one solid's.
        EXPECT_GT(outsideWalks, 0);
    }
}

// The red cube has six faces, so valid indices are 0 to 5: -1 lies just below, 6 just past the end
// and 1000 far out. The error must be a single line.
TEST_F(FaceStepsTest, AnIndexOutOfRangeIsNoRecord) {
    const Baked baked = Bake(9, 8);
    for (const int face : {-1, 6, 1000}) {
        const FaceSteps steps = RecordFaceSteps(*baked.blue, *baked.red, FaceSide::Red, face);
        EXPECT_FALSE(steps.valid) << face;
        EXPECT_NE(steps.error.find("out of range"), std::string::npos) << steps.error;
        EXPECT_EQ(steps.error.find('\n'), std::string::npos);
        EXPECT_TRUE(steps.steps.empty());
    }
}

// A run, recordings of every face and the cut lists, then a second run: the second run
// and the generator after it are those of two runs without the recordings.
TEST_F(FaceStepsTest, RecordingLeavesTheRandomSequenceAndTheNextRunAlone) {
    const Baked baked = Bake(2, 7);
    // Both variants make the same draws of their own, so any difference in the returned tuple
    // comes from the recordings.
    const auto twoRuns = [&](bool record) {
        SeedRandom(11);
        IntersectSolids(*baked.blue, *baked.red);
        const int afterFirst = NextRandom();
        if (record) {
            for (const FaceSide side : {FaceSide::Red, FaceSide::Blue}) {
                for (const int face : CutFaces(*baked.blue, *baked.red, side)) {
                    RecordFaceSteps(*baked.blue, *baked.red, side, face);
                }
            }
            // Also records a face picked without asking whether the run cuts it.
            RecordFaceSteps(*baked.blue, *baked.red, FaceSide::Red, 0);
        }
        // Taken with or without recording. It shows at once if the recordings moved the generator,
        // before the second run can hide it.
        const int afterRecording = NextRandom();
        const SolidsIntersection second = IntersectSolids(*baked.blue, *baked.red);
        std::vector<Rings> faces;
        for (const CPlaneArea* f : second.redPieces->m_Faces) {
            faces.push_back(RingsOf(*f));
        }
        // Collecting the faces draws nothing, so the last value is the generator's state right
        // after the second run.
        return std::make_tuple(afterFirst, afterRecording, faces, NextRandom());
    };
    EXPECT_EQ(twoRuns(true), twoRuns(false));
}

} // namespace
