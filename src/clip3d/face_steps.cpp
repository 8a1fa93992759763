#include "clip3d/face_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    QuietRandom() : m_Saved(SaveRandom()) {}
    ~QuietRandom() { RestoreRandom(m_Saved); }
    QuietRandom(const QuietRandom&) = delete;
    QuietRandom& operator=(const QuietRandom&) = delete;

  private:
    RandomState m_Saved;
};

// The pass of the run that cuts side's faces: blue's faces first, red's second.
SharedFaces PassOf(FaceSide side) {
    return side == FaceSide::Blue ? SharedFaces::FirstPass : SharedFaces::SecondPass;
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
    if (face.m_Vertices.size() < 2) {
        return false;
    }
    const Vector_3D* a = face.m_Vertices.front();
    const Vector_3D* b = face.NextVertex(a);
    return b != nullptr && b != a;
}

std::vector<Vector_3D> RingOf(const CPlaneArea& face) {
    std::vector<Vector_3D> ring;
    for (const Vector_3D* p : face.m_Vertices) {
        ring.push_back(*p);
    }
    return ring;
}

// A lifted piece's own ring, then its holes.
std::vector<std::vector<Vector_3D>> RingsOf(const CPlaneArea& piece) {
    std::vector<std::vector<Vector_3D>> rings{RingOf(piece)};
    for (const CPlaneArea* hole : piece.m_Children) {
        rings.push_back(RingOf(*hole));
    }
    return rings;
}

void FramedRings(const Polygon_2D& polygon, std::vector<std::vector<Vector_2D>>& rings) {
    rings.push_back(PlanarRingOf(polygon));
    for (const Polygon_2D* child : polygon.m_Children) {
        FramedRings(*child, rings);
    }
}

} // namespace

std::vector<int> CutFaces(const CPlaneObject& blue, const CPlaneObject& red, FaceSide side,
                          std::vector<int>* withPiece) {
    const QuietRandom quiet;
    std::vector<int> cut;
    const ClipperShape blueShape(blue);
    const ClipperShape redShape(red);
    if (AllVerticesInside(red, blueShape) || AllVerticesInside(blue, redShape)) {
        return cut;
    }
    const CPlaneObject& solid = side == FaceSide::Red ? red : blue;
    const ClipperShape& clipper = side == FaceSide::Red ? blueShape : redShape;
    int index = 0;
    for (const CPlaneArea* f : solid.m_Faces) {
        const int at = index++;
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        // ClipBySolid makes at least one piece, possibly empty, exactly when the face is
        // not whole and has a frame and a section.
        const ClippedFace clipped = ClipBySolid(*f, clipper);
        const bool keeps = PassKeeps(*f, clipped, PassOf(side));
        if (!clipped.wholeFace && !clipped.pieces.empty() &&
            (keeps || !clipped.besidePieces.empty())) {
            cut.push_back(at);
            const auto proper = [](const std::unique_ptr<CPlaneArea>& p) {
                return p->m_Vertices.size() >= 3;
            };
            const bool piece =
                (keeps && std::any_of(clipped.pieces.begin(), clipped.pieces.end(), proper)) ||
                std::any_of(clipped.besidePieces.begin(), clipped.besidePieces.end(), proper);
            if (withPiece != nullptr && piece) {
                withPiece->push_back(at);
            }
        }
    }
    return cut;
}

FaceSteps RecordFaceSteps(const CPlaneObject& blue, const CPlaneObject& red, FaceSide side,
                          int face) {
    FaceSteps steps;
    steps.side = side;
    steps.face = face;
    const CPlaneObject& solid = side == FaceSide::Red ? red : blue;
    const CPlaneObject& other = side == FaceSide::Red ? blue : red;
    const int count = static_cast<int>(solid.m_Faces.size());
    if (face < 0 || face >= count) {
        steps.error = std::string(SideName(side)) + " face " +
                      (face >= 0 ? FaceNumber(face) : std::to_string(face)) +
                      " is out of range (the " + SideName(side) + " solid has " +
                      std::to_string(count) + " faces)";
        return steps;
    }
    steps.valid = true;
    const QuietRandom quiet;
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
        steps.origin = f.m_Normal * f.m_D;
        steps.axisX = Normalized(*b - *a);
        steps.axisY = CrossProduct(steps.axisX, f.m_Normal);
        LoadFromFace(facePolygon, f, steps.axisX, steps.axisY);
        FramedRings(facePolygon, steps.faceRings);
    }

    const ClipperShape blueShape(blue);
    const ClipperShape redShape(red);
    const ClipperShape& clipper = side == FaceSide::Red ? blueShape : redShape;
    const bool redInner = AllVerticesInside(red, blueShape);
    if (redInner || AllVerticesInside(blue, redShape)) {
        AddStep(
            steps, StepPhase::Section,
            std::string("The run found the ") + (redInner ? "red" : "blue") +
                " solid wholly inside the other: its faces are the common part, no face is cut");
        return steps;
    }
    if (f.m_Vertices.size() < 3) {
        AddStep(steps, StepPhase::Section,
                "The " + name + " has fewer than three vertices: the run skips it");
        return steps;
    }
    if (IsFaceInSolid(f, clipper)) {
        AddStep(steps, StepPhase::Section,
                "The " + name + " lies wholly inside the " + otherName +
                    " solid: it is kept whole, no section is built");
        if (!PassKeeps(f, ClipBySolid(f, clipper), PassOf(side))) {
            AddStep(steps, StepPhase::Lift,
                    "It lies on a face of the " + otherName +
                        " solid, and the run keeps that overlap in the other pass or not at all");
            return steps;
        }
        RecordedStep& kept = AddStep(steps, StepPhase::Lift, "The " + name + " is kept whole");
        steps.pieces.push_back(steps.faceRings);
        steps.lifted.push_back({steps.faceRing});
        kept.frame = !steps.faceRings.empty();
        kept.pieces = 1;
        kept.lifted = 1;
        return steps;
    }
    if (!HasFrame(f)) {
        AddStep(steps, StepPhase::Section,
                "The " + name + " has no first edge to lay a frame along: the run skips it");
        return steps;
    }

    std::unordered_map<const CPlaneArea*, int> otherIndex;
    int index = 0;
    for (const CPlaneArea* g : other.m_Faces) {
        otherIndex.emplace(g, index++);
    }
    FaceRecorder recorder(steps, otherIndex, otherName);
    const ClippedFace clipped = ClipBySolid(f, clipper, &recorder, &recorder);
    if (!recorder.SectionFound()) {
        AddStep(steps, StepPhase::Section,
                "No face of the " + otherName + " solid meets the plane of the " + name +
                    ": there is no section, nothing of the face is inside");
        return steps;
    }

    RecordedStep& frame = AddStep(
        steps, StepPhase::Frame,
        "Frame: origin " + Text(steps.origin) + " (normal times the plane's constant), x axis " +
            Text(steps.axisX) + " along the face's first edge, y axis " + Text(steps.axisY) +
            " = x axis times the normal; the face's ring and the section are carried into it");
    frame.frame = true;
    recorder.AddPlanarSteps();

    const bool keeps = PassKeeps(f, clipped, PassOf(side));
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
    static const std::vector<std::unique_ptr<CPlaneArea>> kNone;
    int piece = 0;
    for (const std::unique_ptr<CPlaneArea>& lifted : keeps ? clipped.pieces : kNone) {
        ++piece;
        const std::size_t points = lifted->m_Vertices.size();
        if (points < 3) {
            if (steps.pieces.empty()) {
                AddStep(steps, StepPhase::Lift,
                        "Nothing of the face lies inside: no piece to lift");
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
                    "Piece " + std::to_string(piece) +
                        " lifted into the face's plane: " + std::to_string(points) + " vertices" +
                        (lifted->m_Children.empty()
                             ? std::string()
                             : ", " + std::to_string(lifted->m_Children.size()) + " holes"));
        step.lifted = static_cast<int>(steps.lifted.size());
    }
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
