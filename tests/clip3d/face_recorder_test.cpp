// The recorder on the planar clipper alone: the step list of the worked example of two
// overlapping squares, in the order the clipper works it (crossings, the two walks, the
// fragments and their joining); and on the section builder, a section with a hole.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "clip3d/face_recorder.h"
#include "clip3d/face_steps.h"
#include "model/face.h"
#include "model/solid.h"
#include "support/holed_solids.h"
#include "support/ring_solids.h"

namespace {

// The order of the pairs gives the numbers the step texts use, counted from 0: the face's second
// pair, {2, 0}, comes back as "face point 1", and edge 1 starts there.
void Fill(Polygon_2D& polygon, const std::vector<std::pair<double, double>>& points) {
    for (const auto& [x, y] : points) {
        polygon.AddUniqueVertex(polygon.NewPoint(x, y));
    }
}

// Holds its own copies of the steps and of the result's points, so a test can read them after the
// polygons of the run are gone.
struct Recorded {
    FaceSteps steps;
    std::vector<std::vector<Vector_2D>> result;
};

// Face (0,0), (2,0), (2,2), (0,2) and section (1,1), (3,1), (3,3), (1,3), as the face
// cutting passes them, recorded: their intersection, or for the outside part the face
// minus the section.
Recorded OverlappingSquares(FacePart part = FacePart::Inside) {
    Recorded out;
    FaceRecorder recorder(out.steps, {}, "blue", part);
    Polygon_2D face;
    Polygon_2D section;
    Fill(face, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    Fill(section, {{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    const std::unique_ptr<Polygon_2D> common(part == FacePart::Inside
                                                 ? IntersectPolygons(&section, &face, &recorder)
                                                 : SubtractPolygons(&section, &face, &recorder));
    SplitIntoPieces(*common, &recorder);
    recorder.AddPlanarSteps();
    std::vector<Vector_2D> ring;
    for (const Vector_2D* p : common->m_Vertices) {
        ring.push_back(*p);
    }
    out.result.push_back(ring);
    common->Clear();
    return out;
}

// Turns points into pairs that compare with plain equality, without a tolerance. That suits this
// example: its corners and crossings are small whole numbers, which floating point holds exactly.
std::vector<std::pair<double, double>> Coordinates(const std::vector<Vector_2D>& ring) {
    std::vector<std::pair<double, double>> out;
    for (const Vector_2D& p : ring) {
        out.emplace_back(p.x, p.y);
    }
    return out;
}

TEST(FaceRecorderWorkedExample, StepsComeInTheOrderTheClipperWorks) {
    const Recorded recorded = OverlappingSquares();
    const std::vector<std::pair<StepPhase, std::string>> expected = {
        {StepPhase::Crossings, "Crossing 1: face edge 2 (from P2) meets section edge 1 (from S1) "
                               "at (2, 1), entering (derived)"},
        {StepPhase::Crossings, "Crossing 2: face edge 3 (from P3) meets section edge 4 (from S4) "
                               "at (1, 2), leaving (derived)"},
        {StepPhase::Walk, "Walk along the face's boundary: its stretches inside the section are "
                          "kept"},
        {StepPhase::Walk, "Face ring 1: face point P1 (0, 0) to face point P2 (2, 0), outside the "
                          "section: left out"},
        {StepPhase::Walk, "Face ring 1: face point P2 (2, 0) to crossing 1 (2, 1), outside the "
                          "section: left out"},
        {StepPhase::Walk, "Fragment 1 begun at crossing 1 (2, 1)"},
        {StepPhase::Walk, "Face ring 1: crossing 1 (2, 1) to face point P3 (2, 2), inside the "
                          "section: kept"},
        {StepPhase::Walk, "Face ring 1: face point P3 (2, 2) to crossing 2 (1, 2), inside the "
                          "section: kept"},
        {StepPhase::Walk, "Fragment 1 closed at crossing 2 (1, 2): 3 points"},
        {StepPhase::Walk, "Face ring 1: crossing 2 (1, 2) to face point P4 (0, 2), outside the "
                          "section: left out"},
        {StepPhase::Walk, "Face ring 1: face point P4 (0, 2) to face point P1 (0, 0), outside the "
                          "section: left out"},
        {StepPhase::Walk, "Walk along the section's boundary: its stretches inside the face are "
                          "kept (those along the face's boundary were taken by the face's walk)"},
        {StepPhase::Walk, "Fragment 2 begun at section point S1 (1, 1)"},
        {StepPhase::Walk, "Section ring 1: section point S1 (1, 1) to crossing 1 (2, 1), inside "
                          "the face: kept"},
        {StepPhase::Walk, "Fragment 2 closed at crossing 1 (2, 1): 2 points"},
        {StepPhase::Walk, "Section ring 1: crossing 1 (2, 1) to section point S2 (3, 1), outside "
                          "the face: left out"},
        {StepPhase::Walk, "Section ring 1: section point S2 (3, 1) to section point S3 (3, 3), "
                          "outside the face: left out"},
        {StepPhase::Walk, "Section ring 1: section point S3 (3, 3) to section point S4 (1, 3), "
                          "outside the face: left out"},
        {StepPhase::Walk, "Section ring 1: section point S4 (1, 3) to crossing 2 (1, 2), outside "
                          "the face: left out"},
        {StepPhase::Walk, "Fragment 3 begun at crossing 2 (1, 2)"},
        {StepPhase::Walk, "Section ring 1: crossing 2 (1, 2) to section point S1 (1, 1), inside "
                          "the face: kept"},
        {StepPhase::Walk, "Fragment 3 closed at section point S1 (1, 1): 2 points"},
        // The third fragment goes onto the first, then the second.
        {StepPhase::Walk, "Fragment 3 joined onto the end of fragment 1: 4 points in the chain"},
        {StepPhase::Walk, "Fragment 2 joined onto the end of fragment 1: 4 points in the chain"},
        {StepPhase::Walk, "Piece 1: 4 points"},
    };
    std::vector<std::pair<StepPhase, std::string>> actual;
    for (const RecordedStep& step : recorded.steps.steps) {
        actual.emplace_back(step.phase, step.text);
    }
    EXPECT_EQ(actual, expected);
}

TEST(FaceRecorderWorkedExample, ListsHoldTheExampleFragmentsAndPoints) {
    const Recorded recorded = OverlappingSquares();
    const FaceSteps& steps = recorded.steps;
    using Points = std::vector<std::pair<double, double>>;
    // The sizes are asserted, not just expected, because the lines after them index into the
    // lists.
    ASSERT_EQ(steps.fragments.size(), 3u);
    EXPECT_EQ(Coordinates(steps.fragments[0]), (Points{{2, 1}, {2, 2}, {1, 2}}));
    EXPECT_EQ(Coordinates(steps.fragments[1]), (Points{{1, 1}, {2, 1}}));
    EXPECT_EQ(Coordinates(steps.fragments[2]), (Points{{1, 2}, {1, 1}}));
    ASSERT_EQ(steps.pieces.size(), 1u);
    // The joining drops shared end points. Fragment 1 has 3 points; fragment 3 starts at its end
    // (1, 2) and adds only (1, 1), making 4. Fragment 2 starts at (1, 1) and ends at (2, 1), the
    // chain's first point, so the count stays 4 and the ring is closed.
    EXPECT_EQ(Coordinates(steps.pieces[0][0]), (Points{{2, 1}, {2, 2}, {1, 2}, {1, 1}}));
    EXPECT_EQ(Coordinates(recorded.result[0]), Coordinates(steps.pieces[0][0]));

    // Each operand's ring with the crossings of each edge after the edge's first point.
    const auto entries = [](const std::vector<PointListEntry>& ring) {
        // The third value is 0 for a corner of the polygon itself and otherwise the crossing's
        // number counted from 1, so {2, 1, 1} is crossing 1 at (2, 1).
        std::vector<std::tuple<double, double, int>> out;
        for (const PointListEntry& e : ring) {
            out.emplace_back(e.at.x, e.at.y, e.crossing);
        }
        return out;
    };
    using Entries = std::vector<std::tuple<double, double, int>>;
    ASSERT_EQ(steps.pointLists[0].size(), 1u);
    ASSERT_EQ(steps.pointLists[1].size(), 1u);
    EXPECT_EQ(entries(steps.pointLists[0][0]),
              (Entries{{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {2, 2, 0}, {1, 2, 2}, {0, 2, 0}}));
    // Crossing 2 stands last because it lies on the closing edge, from (1, 3) back to (1, 1).
    EXPECT_EQ(entries(steps.pointLists[1][0]),
              (Entries{{1, 1, 0}, {2, 1, 1}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 2, 2}}));

    ASSERT_EQ(steps.crossings.size(), 2u);
    // Entering is told from the face's direction of travel: past (2, 1) its boundary runs inside
    // the section, past (1, 2) outside again.
    EXPECT_TRUE(steps.crossings[0].entering);
    EXPECT_FALSE(steps.crossings[1].entering);
}

TEST(FaceRecorderWorkedExample, StepsCarryWhatThePictureShowsAfterThem) {
    const FaceSteps steps = OverlappingSquares().steps;
    // The step that keeps the stretch to (2, 2) shows fragment 1 with two points and
    // highlights the face's list at (2, 2); the last step shows everything.
    const auto at = [&](const std::string& start) {
        for (const RecordedStep& step : steps.steps) {
            if (step.text.rfind(start, 0) == 0) {
                return step;
            }
        }
        ADD_FAILURE() << "no step " << start;
        return RecordedStep{};
    };
    const RecordedStep kept = at("Face ring 1: crossing 1 (2, 1) to face point P3");
    EXPECT_EQ(kept.crossings, 2);
    EXPECT_EQ(kept.fragments, 1);
    EXPECT_EQ(kept.fragmentPoints, 2);
    EXPECT_EQ(std::make_tuple(kept.list, kept.ring, kept.entry), std::make_tuple(0, 0, 3));
    const RecordedStep second = at("Crossing 2");
    EXPECT_EQ(std::make_tuple(second.crossings, second.list, second.entry),
              std::make_tuple(2, 0, 4));
    const RecordedStep& last = steps.steps.back();
    EXPECT_EQ(last.fragments, 3);
    EXPECT_EQ(last.pieces, 1);
}

// The face minus the section walks the same crossings, keeps the face's stretches outside
// the section and the section's inside the face, and names the crossings as the
// intersection does: the face's boundary still enters the section at (2, 1).
TEST(FaceRecorderWorkedExample, TheOutsideWalkKeepsTheStretchesOutsideTheSection) {
    const Recorded recorded = OverlappingSquares(FacePart::Outside);
    const FaceSteps& steps = recorded.steps;
    std::vector<std::string> kept;
    std::vector<std::string> headers;
    for (const RecordedStep& step : steps.steps) {
        if (step.text.rfind("Walk along", 0) == 0) {
            headers.push_back(step.text);
        }
        const std::size_t colon = step.text.rfind(": kept");
        if (colon != std::string::npos && colon + 6 == step.text.size()) {
            kept.push_back(step.text);
        }
    }
    EXPECT_EQ(headers,
              (std::vector<std::string>{
                  "Walk along the face's boundary: its stretches outside the section are kept",
                  "Walk along the section's boundary: its stretches inside the face are kept "
                  "(those along the face's boundary were taken by the face's walk)"}));
    EXPECT_EQ(kept, (std::vector<std::string>{
                        "Face ring 1: face point P1 (0, 0) to face point P2 (2, 0), outside the "
                        "section: kept",
                        "Face ring 1: face point P2 (2, 0) to crossing 1 (2, 1), outside the "
                        "section: kept",
                        "Face ring 1: crossing 2 (1, 2) to face point P4 (0, 2), outside the "
                        "section: kept",
                        "Face ring 1: face point P4 (0, 2) to face point P1 (0, 0), outside the "
                        "section: kept",
                        "Section ring 1: section point S1 (1, 1) to crossing 1 (2, 1), inside "
                        "the face: kept",
                        "Section ring 1: crossing 2 (1, 2) to section point S1 (1, 1), inside "
                        "the face: kept"}));
    ASSERT_EQ(steps.crossings.size(), 2u);
    EXPECT_TRUE(steps.crossings[0].entering);
    EXPECT_FALSE(steps.crossings[1].entering);
    EXPECT_NE(steps.steps[0].text.find("entering (derived)"), std::string::npos);
    // One piece: the L the face keeps, six corners, (1, 1) among them.
    using Points = std::vector<std::pair<double, double>>;
    ASSERT_EQ(steps.pieces.size(), 1u);
    Points piece = Coordinates(steps.pieces[0][0]);
    std::sort(piece.begin(), piece.end());
    EXPECT_EQ(piece, (Points{{0, 0}, {0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}));
    EXPECT_EQ(steps.steps.back().text, "Piece 1: 6 points");
}

// The plate with a square hole (blue) and a flat box (red) whose bottom face, at z = 0.5,
// lies across the whole plate: the section is the plate's outline with the hole's, and
// the face keeps one piece with one hole.
TEST(FaceRecorderSection, LoopsOfTheSectionAndTheHoleAmongThem) {
    holed_solids::Frame plate;
    CPlaneObject box;
    ring_solids::AddBox(box, {-1.5, -1.5, 0.5}, {1.5, 1.5, 0.6});
    int bottom = -1;
    int index = 0;
    for (const CPlaneArea* f : box.m_Faces) {
        // Only the downward face passes, as the box's sides have a normal with z near 0 and its
        // top one near 1.
        if (f->m_Normal.z < -0.5f) {
            bottom = index;
        }
        ++index;
    }
    ASSERT_GE(bottom, 0);
    // The index counts in the red solid's face list, so the side and the box's position as second
    // solid must agree.
    const FaceSteps steps = RecordFaceSteps(plate.solid, box, FaceSide::Red, bottom);
    ASSERT_TRUE(steps.valid);
    EXPECT_TRUE(steps.cut);
    std::vector<std::string> loops;
    std::vector<int> madeFrom;
    for (const RecordedStep& step : steps.steps) {
        if (step.phase == StepPhase::Section && step.text.rfind("Loop", 0) == 0) {
            loops.push_back(step.text);
        }
    }
    // Chords are kept in the order they were made, each naming the plate face it came from.
    for (const RecordedChord& chord : steps.chords) {
        madeFrom.push_back(chord.otherFace);
    }
    // The plate's faces: top, bottom (parallel to the plane, no chord), four outer sides,
    // four sides of the hole.
    EXPECT_EQ(madeFrom, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    // Chord numbers start at 1. The four outer sides, faces 2 to 5, give chords 1 to 4 and loop 1,
    // so loop 2 starts with chord 5, from face 6, the first side of the hole.
    EXPECT_EQ(loops, (std::vector<std::string>{
                         "Loop 1 begun with chord 1",
                         "Loop 1 finished with 4 points: closed",
                         "Loop 2 begun with chord 5",
                         "Loop 2 closed with 4 points",
                         "Loop 1 bounds the section from outside",
                         "Loop 2 lies inside loop 1: a hole of the section",
                     }));
    ASSERT_EQ(steps.sectionRings.size(), 2u);
    ASSERT_EQ(steps.pieces.size(), 1u);
    // Two rings in one piece, the outline and its hole; the lifted form below keeps the same
    // pairing.
    EXPECT_EQ(steps.pieces[0].size(), 2u);
    ASSERT_EQ(steps.lifted.size(), 1u);
    EXPECT_EQ(steps.lifted[0].size(), 2u);
    EXPECT_EQ(steps.steps.back().lifted, 1);
}

TEST(FaceRecorderSection, FacesInThePlaneNamedAndTheirUnionShown) {
    // A cube of squares and one of two triangles per side: the top square's plane holds
    // two triangles of the other cube, whose union is the section. (The chords of the
    // faces before them in list order are made and shown, then left out.)
    CPlaneObject squares;
    ring_solids::AddBox(squares, {-1, -1, -1}, {1, 1, 1});
    CPlaneObject triangles;
    ring_solids::AddBox(triangles, {-1, -1, -1}, {1, 1, 1}, {}, true);
    const FaceSteps steps = RecordFaceSteps(triangles, squares, FaceSide::Red, 5);
    ASSERT_TRUE(steps.valid);
    std::vector<std::string> section;
    for (const RecordedStep& step : steps.steps) {
        if (step.phase == StepPhase::Section) {
            section.push_back(step.text);
        }
    }
    ASSERT_FALSE(section.empty());
    EXPECT_EQ(section.back(),
              "The plane holds blue faces 10, 11: the region they cover together is the section");
    ASSERT_EQ(steps.sectionRings.size(), 1u);
    EXPECT_EQ(steps.sectionRings[0].size(), 4u);
}

// A face in the plane of the step's face, covering the step and the tall part: the run
// keeps their overlap in the other pass, and the piece over the tall part here.
TEST(FaceRecorderSection, PieceBesideTheFacesInThePlaneIsKept) {
    CPlaneObject step;
    ring_solids::AddStep(step);
    CPlaneObject slab;
    ring_solids::AddBox(slab, {-1, -1, 0.5}, {3, 2, 1});
    const FaceSteps steps = RecordFaceSteps(step, slab, FaceSide::Red, 5);
    ASSERT_TRUE(steps.valid);
    EXPECT_TRUE(steps.cut);
    ASSERT_FALSE(steps.steps.empty());
    EXPECT_EQ(steps.steps.back().text,
              "Beside the blue solid's faces in this plane, the plane passes through its inside: a "
              "piece there lifted into the face's plane, 4 vertices, kept whatever the overlap's "
              "pass");
    ASSERT_EQ(steps.lifted.size(), 1u);
    EXPECT_EQ(steps.lifted[0][0].size(), 4u);
    const std::vector<int> cut = CutFaces(step, slab, FaceSide::Red);
    EXPECT_NE(std::find(cut.begin(), cut.end(), 5), cut.end());
}

} // namespace
