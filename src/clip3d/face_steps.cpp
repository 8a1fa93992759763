/*
 * Finds which faces of one solid a boolean operation with another solid cuts, and replays the
 * cutting of one chosen face as a list of described steps. CutFaces and RecordFaceSteps both
 * derive a pass rule from the side and the operation, ask first whether a containment settles the
 * result, and only then cut, so their tests have to agree. CutFaces cuts unobserved and keeps
 * indices only. RecordFaceSteps hands the cutter a FaceRecorder that writes into the same
 * FaceSteps the function appends to, which makes the order of calls the order of the steps. Both
 * hold the random generator's state for as long as they make faces.
 */
#include "clip3d/face_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "clip2d/polygon.h"
#include "clip3d/bridge.h"
#include "clip3d/classify.h"
#include "clip3d/clip_faces.h"
#include "clip3d/convexity.h"
#include "clip3d/face_recorder.h"
#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

// While it lives, the faces a re-cut makes draw their colours as any new face does; at
// its end the generator's state is put back, so a recording leaves the random sequence
// where the run left it.
class QuietRandom {
  public:
    // The guard must be constructed before the first face is made, since draws made earlier would
    // not be undone.
    QuietRandom() : m_Saved(SaveRandom()) {}
    ~QuietRandom() { RestoreRandom(m_Saved); }
    // A copy would restore the same state a second time when it ended, undoing draws made in
    // between.
    QuietRandom(const QuietRandom&) = delete;
    QuietRandom& operator=(const QuietRandom&) = delete;

  private:
    RandomState m_Saved;
};

// How the run of the operation cuts side's faces: blue's faces first, red's second.
PassRule PassOf(FaceSide side, SolidOperation operation) {
    return PassRuleOf(operation, side == FaceSide::Red);
}

// The face cut for the part the rule keeps, observed or not.
ClippedFace CutForRule(const CPlaneArea& face, const ClipperShape& clipper, const PassRule& rule,
                       FaceRecorder* recorder = nullptr) {
    // FaceRecorder derives from both SectionObserver and ClipObserver, so the one object fills
    // both observer parameters. With the default null, neither stage is observed.
    return rule.part == FacePart::Outside ? ClipOutsideSolid(face, clipper, recorder, recorder)
                                          : ClipBySolid(face, clipper, recorder, recorder);
}

// For the outside part: the overlap with the other solid's coplanar faces bounds the result
// too, so the run keeps the whole face (ClipFacesBySolid).
bool OutsideKeepsWholeFace(const CPlaneArea& face, const ClippedFace& clipped,
                           const PassRule& rule) {
    // Zero coplanar means no overlap in the face's plane; a negative value stands for a face
    // looking the other way, a positive one for the same way. An inside pass answers false here
    // before OverlapKept is asked.
    return rule.part == FacePart::Outside && clipped.coplanar != 0 &&
           OverlapKept(face, clipped, rule.shared);
}

// What the run's result is when a containment decides it, for the first step's text.
std::string DecidedText(SolidOperation operation, bool redInner) {
    // The difference text says nothing is left of the inner solid, so it fits only a containment
    // that ContainmentDecides has accepted; RecordFaceSteps asks that first. Intersection leaves
    // the switch and takes the last return, which also covers a value outside the enum.
    const std::string inner = redInner ? "red" : "blue";
    const std::string found = "The run found the " + inner + " solid wholly inside the other: ";
    switch (operation) {
    case SolidOperation::Intersection:
        break;
    case SolidOperation::Union:
        return found + "the other solid's faces are the union, no face is cut";
    case SolidOperation::RedMinusBlue:
    case SolidOperation::BlueMinusRed:
        return found + "nothing is left of it, no face is cut";
    }
    return found + "its faces are the common part, no face is cut";
}

const char* SideName(FaceSide side) {
    return side == FaceSide::Red ? "red" : "blue";
}

FaceSide OtherSide(FaceSide side) {
    return side == FaceSide::Red ? FaceSide::Blue : FaceSide::Red;
}

// Whether the face has a frame: ClipBySolid cuts only a face whose first two vertices
// differ.
bool HasFrame(const CPlaneArea& face) {
    // Guards front() on an empty vertex list as well as a lone vertex, which has no edge. The test
    // below compares vertex pointers, not coordinates.
    if (face.m_Vertices.size() < 2) {
        return false;
    }
    const Vector_3D* a = face.m_Vertices.front();
    const Vector_3D* b = face.NextVertex(a);
    return b != nullptr && b != a;
}

// Copies the coordinates, so a recorded ring stays usable after the face or piece it came from is
// destroyed.
std::vector<Vector_3D> RingOf(const CPlaneArea& face) {
    std::vector<Vector_3D> ring;
    for (const Vector_3D* p : face.m_Vertices) {
        ring.push_back(*p);
    }
    return ring;
}

// A lifted piece's own ring, then its holes.
std::vector<std::vector<Vector_3D>> RingsOf(const CPlaneArea& piece) {
    // Entry 0 is the outer ring, which lets a reader tell it from the holes. Only direct children
    // are taken, without descending further.
    std::vector<std::vector<Vector_3D>> rings{RingOf(piece)};
    for (const CPlaneArea* hole : piece.m_Children) {
        rings.push_back(RingOf(*hole));
    }
    return rings;
}

// Appends depth first without clearing rings: a polygon comes before its children, and each child
// before its own children. A polygon with two childless children adds three entries.
void FramedRings(const Polygon_2D& polygon, std::vector<std::vector<Vector_2D>>& rings) {
    rings.push_back(PlanarRingOf(polygon));
    for (const Polygon_2D* child : polygon.m_Children) {
        FramedRings(*child, rings);
    }
}

} // namespace

// Returns positions in the solid's face list, the same numbering RecordFaceSteps takes as face.
// withPiece may be null; otherwise it gets, appended without clearing, those cut faces that leave
// at least one piece of three or more vertices.
std::vector<int> CutFaces(const CPlaneObject& blue, const CPlaneObject& red, FaceSide side,
                          std::vector<int>* withPiece, SolidOperation operation) {
    const QuietRandom quiet;
    std::vector<int> cut;
    const ClipperShape blueShape(blue);
    const ClipperShape redShape(red);
    // Both shapes are built once, used for this test and then reused for all faces in the loop. A
    // deciding containment means no face is cut, so the list is returned empty.
    const std::optional<ClipOutcome> containment =
        FindContainment(blue, red, blueShape, redShape, operation);
    if (containment && ContainmentDecides(*containment, operation)) {
        return cut;
    }
    const PassRule rule = PassOf(side, operation);
    const CPlaneObject& solid = side == FaceSide::Red ? red : blue;
    const ClipperShape& clipper = side == FaceSide::Red ? blueShape : redShape;
    int index = 0;
    for (const CPlaneArea* f : solid.m_Faces) {
        // Counted before the skips, so positions stay true to the face list: if face 0 has two
        // vertices and face 1 is cut, the result is {1}, not {0}.
        const int at = index++;
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        // ClipBySolid makes at least one piece, possibly empty, exactly when the face is
        // not whole and has a frame and a section; ClipOutsideSolid makes pieces exactly
        // when it walks the face.
        const ClippedFace clipped = CutForRule(*f, clipper, rule);
        if (clipped.wholeFace || clipped.pieces.empty()) {
            continue;
        }
        const bool whole = OutsideKeepsWholeFace(*f, clipped, rule);
        // An outside pass keeps its pieces without asking about the overlap; an inside pass may
        // leave a coplanar overlap to the other pass. Pieces beside the overlap count as a cut
        // even then.
        const bool keeps = rule.part == FacePart::Outside || PassKeeps(*f, clipped, rule.shared);
        if (keeps || !clipped.besidePieces.empty()) {
            cut.push_back(at);
            const auto proper = [](const std::unique_ptr<CPlaneArea>& p) {
                return p->m_Vertices.size() >= 3;
            };
            // Being cut and leaving a piece are separate answers. An outside cut whose only piece
            // has 0 vertices, with nothing beside it, goes into cut but not into withPiece. A face
            // kept whole counts as a piece whatever its own pieces look like.
            const bool piece =
                whole ||
                (keeps && std::any_of(clipped.pieces.begin(), clipped.pieces.end(), proper)) ||
                std::any_of(clipped.besidePieces.begin(), clipped.besidePieces.end(), proper);
            if (withPiece != nullptr && piece) {
                withPiece->push_back(at);
            }
        }
    }
    return cut;
}

// Returns early with the steps written so far wherever a simpler rule settles the face. An index
// out of range sets error and returns before valid is set; the other early returns leave valid
// true and explain themselves in a step.
FaceSteps RecordFaceSteps(const CPlaneObject& blue, const CPlaneObject& red, FaceSide side,
                          int face, SolidOperation operation) {
    FaceSteps steps;
    steps.side = side;
    steps.face = face;
    steps.operation = operation;
    const PassRule rule = PassOf(side, operation);
    const bool outside = rule.part == FacePart::Outside;
    steps.outsidePart = outside;
    steps.turned = rule.turned;
    const CPlaneObject& solid = side == FaceSide::Red ? red : blue;
    const CPlaneObject& other = side == FaceSide::Red ? blue : red;
    const int count = static_cast<int>(solid.m_Faces.size());
    if (face < 0 || face >= count) {
        // Index 12 in a solid of 6 faces is reported as face 13. A negative index is printed as it
        // is, because FaceNumber would turn -1 into "?".
        steps.error = std::string(SideName(side)) + " face " +
                      (face >= 0 ? FaceNumber(face) : std::to_string(face)) +
                      " is out of range (the " + SideName(side) + " solid has " +
                      std::to_string(count) + " faces)";
        return steps;
    }
    steps.valid = true;
    const QuietRandom quiet;
    // Stepping from begin() stays inside the list only because face was checked against count
    // above.
    const CPlaneArea& f = **std::next(solid.m_Faces.begin(), face);
    const std::string name = std::string(SideName(side)) + " face " + FaceNumber(face);
    const std::string otherName = SideName(OtherSide(side));
    steps.faceRing = RingOf(f);
    steps.normal = f.m_Normal;
    // The frame ClipBySolid lays into the face.
    Polygon_2D facePolygon;
    if (HasFrame(f)) {
        const Vector_3D* a = f.m_Vertices.front();
        const Vector_3D* b = f.NextVertex(a);
        // With normal (0, 0, 1) and constant 2 the origin is (0, 0, 2). A first edge along (1, 0,
        // 0) then gives the y axis (1, 0, 0) x (0, 0, 1) = (0, -1, 0), so x axis times y axis
        // points against the normal, and a ring's turning sense in the frame is the reverse of
        // that seen from the normal's side.
        steps.origin = f.m_Normal * f.m_D;
        steps.axisX = Normalized(*b - *a);
        steps.axisY = CrossProduct(steps.axisX, f.m_Normal);
        LoadFromFace(facePolygon, f, steps.axisX, steps.axisY);
        FramedRings(facePolygon, steps.faceRings);
    }

    const ClipperShape blueShape(blue);
    const ClipperShape redShape(red);
    const ClipperShape& clipper = side == FaceSide::Red ? blueShape : redShape;
    const std::optional<ClipOutcome> containment =
        FindContainment(blue, red, blueShape, redShape, operation);
    if (containment && ContainmentDecides(*containment, operation)) {
        AddStep(steps, StepPhase::Section,
                DecidedText(operation, *containment == ClipOutcome::RedInsideBlue));
        return steps;
    }
    if (f.m_Vertices.size() < 3) {
        AddStep(steps, StepPhase::Section,
                "The " + name + " has fewer than three vertices: the run skips it");
        return steps;
    }
    // A kept piece of the solid a difference takes away is turned to bound the result.
    const std::string turned = rule.turned ? ", turned (ring reversed, normal negated)" : "";
    // Records the uncut face as one planar piece and one lifted piece. The step stores running
    // totals, so the first piece gives 1. A face without a frame can get here through the
    // wholly-inside branches; its faceRings are empty, and the step then shows no frame.
    const auto keepWhole = [&](const std::string& text) {
        RecordedStep& kept = AddStep(steps, StepPhase::Lift, text);
        steps.pieces.push_back(steps.faceRings);
        steps.lifted.push_back({steps.faceRing});
        kept.frame = !steps.faceRings.empty();
        kept.pieces = static_cast<int>(steps.pieces.size());
        kept.lifted = static_cast<int>(steps.lifted.size());
    };
    if (outside && IsFaceInSolid(f, clipper)) {
        AddStep(steps, StepPhase::Section,
                "The " + name + " lies wholly inside the " + otherName +
                    " solid: nothing of it is outside, no section is built");
        // This unobserved cut serves only to learn about a coplanar overlap; its pieces are
        // discarded.
        if (OutsideKeepsWholeFace(f, ClipOutsideSolid(f, clipper), rule)) {
            keepWhole("It lies on a face of the " + otherName +
                      " solid facing the other way, where the solids touch: that overlap "
                      "bounds the result, the " +
                      name + " is kept whole");
        } else {
            AddStep(steps, StepPhase::Lift, "Nothing of the " + name + " is kept");
        }
        return steps;
    }
    // An outside pass has already returned above, so from here to the end of the branch the rule
    // keeps the inside part.
    if (IsFaceInSolid(f, clipper)) {
        AddStep(steps, StepPhase::Section,
                "The " + name + " lies wholly inside the " + otherName +
                    " solid: it is kept whole, no section is built");
        if (!PassKeeps(f, ClipBySolid(f, clipper), rule.shared)) {
            AddStep(steps, StepPhase::Lift,
                    "It lies on a face of the " + otherName +
                        " solid, and the run keeps that overlap in the other pass or not at all");
            return steps;
        }
        keepWhole("The " + name + " is kept whole" + turned);
        return steps;
    }
    // Tested only after the wholly-inside branches, because a face without a frame can still be
    // kept whole there.
    if (!HasFrame(f)) {
        AddStep(steps, StepPhase::Section,
                "The " + name + " has no first edge to lay a frame along: the run skips it");
        return steps;
    }

    // Keyed by the face objects themselves, so the recorder can turn a face the cutter reports
    // into its position in the other solid's list, counted from 0.
    std::unordered_map<const CPlaneArea*, int> otherIndex;
    int index = 0;
    for (const CPlaneArea* g : other.m_Faces) {
        otherIndex.emplace(g, index++);
    }
    // The recorder keeps a reference to steps, so its steps and those added directly below end up
    // in one sequence.
    FaceRecorder recorder(steps, otherIndex, otherName, rule.part);
    const ClippedFace clipped = CutForRule(f, clipper, rule, &recorder);
    // Can be asked only after the cut, which is when the section builder reports. Without a
    // section an inside pass is left with nothing, while an outside pass keeps the whole face.
    if (!recorder.SectionFound()) {
        AddStep(steps, StepPhase::Section,
                "No face of the " + otherName + " solid meets the plane of the " + name +
                    ": there is no section, nothing of the face is inside");
        if (outside) {
            keepWhole("The " + name + " is kept whole");
        }
        return steps;
    }

    // Added between the cut and AddPlanarSteps, so that it follows the section steps written
    // during the cut and precedes the walk steps, whose points are given in this frame.
    RecordedStep& frame = AddStep(
        steps, StepPhase::Frame,
        "Frame: origin " + Text(steps.origin) + " (normal times the plane's constant), x axis " +
            Text(steps.axisX) + " along the face's first edge, y axis " + Text(steps.axisY) +
            " = x axis times the normal; the face's ring and the section are carried into it");
    // A new step starts from what the last one showed, so setting this once carries the frame into
    // the steps that follow.
    frame.frame = true;
    recorder.AddPlanarSteps();

    if (OutsideKeepsWholeFace(f, clipped, rule)) {
        steps.cut = true;
        keepWhole(std::string("The face lies on a face of the ") + otherName + " solid facing " +
                  (clipped.coplanar < 0 ? "the other way" : "the same way") +
                  ": their overlap bounds the result too, and the run keeps it in this pass, so "
                  "the whole face is kept");
        return steps;
    }
    // The same test as in CutFaces; change both together, or a face listed there as cut may be
    // recorded here as uncut. An outside pass makes keeps true, so the texts below concern an
    // inside pass only.
    const bool keeps = outside || PassKeeps(f, clipped, rule.shared);
    steps.cut = keeps || !clipped.besidePieces.empty();
    if (!keeps) {
        AddStep(
            steps, StepPhase::Lift,
            clipped.coplanar < 0
                ? "The face lies on a face of the " + otherName +
                      " solid facing the other way: their overlap bounds nothing and is not kept"
                : "The face lies on a face of the " + otherName +
                      " solid facing the same way: the run keeps their overlap in the other "
                      "solid's pass, not here");
    }
    // A named empty vector of the same const type lets the conditional below yield a reference. A
    // temporary there would require copying the unique_ptrs, which does not compile.
    static const std::vector<std::unique_ptr<CPlaneArea>> kNone;
    int piece = 0;
    for (const std::unique_ptr<CPlaneArea>& lifted : keeps ? clipped.pieces : kNone) {
        // Counts skipped pieces too: if the first is too small and the second is kept, the text
        // says "Piece 2" while the step's lifted total is 1.
        ++piece;
        const std::size_t points = lifted->m_Vertices.size();
        if (points < 3) {
            // With no planar piece recorded, the short entry is the cutter's empty result rather
            // than a real piece that collapsed, so the text carries no piece number.
            if (steps.pieces.empty()) {
                AddStep(steps, StepPhase::Lift,
                        std::string("Nothing of the face lies ") +
                            (outside ? "outside" : "inside") + ": no piece to lift");
            } else {
                AddStep(steps, StepPhase::Lift,
                        "Piece " + std::to_string(piece) + " lifts to " + std::to_string(points) +
                            " vertices: too few to bound anything, not kept");
            }
            continue;
        }
        steps.lifted.push_back(RingsOf(*lifted));
        RecordedStep& step =
            AddStep(steps, StepPhase::Lift,
                    "Piece " + std::to_string(piece) + " lifted into the face's plane" + turned +
                        ": " + std::to_string(points) + " vertices" +
                        (lifted->m_Children.empty()
                             ? std::string()
                             : ", " + std::to_string(lifted->m_Children.size()) + " holes"));
        step.lifted = static_cast<int>(steps.lifted.size());
    }
    // Runs even when keeps is false, since these pieces lie outside the shared overlap. They are
    // not numbered, and one with fewer than three vertices is passed over without a step.
    for (const std::unique_ptr<CPlaneArea>& lifted : clipped.besidePieces) {
        const std::size_t points = lifted->m_Vertices.size();
        if (points < 3) {
            continue;
        }
        steps.lifted.push_back(RingsOf(*lifted));
        RecordedStep& step =
            AddStep(steps, StepPhase::Lift,
                    "Beside the " + otherName +
                        " solid's faces in this plane, the plane passes through its inside: a "
                        "piece there lifted into the face's plane, " +
                        std::to_string(points) + " vertices, kept whatever the overlap's pass");
        step.lifted = static_cast<int>(steps.lifted.size());
    }
    return steps;
}
