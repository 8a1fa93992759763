#pragma once

// A record of how one face of a run was cut, step by step, for showing the method: the
// other solid's section in the face's plane (chords made, joined, loops closed, dropped or
// found to be holes), the face's frame, the crossings of the two boundaries in the order
// found, the walk along them, the fragments and their joining, and the pieces lifted back
// into space. Recording cuts that one face again, serially, with an observer on the
// section builder and the planar clipper: the pieces are those of the run, and the random
// sequence is left where the run left it (its state is saved and put back).
//
// The picture after step k is given by the counts in steps[k]: each list below is shown up
// to that many entries, so stepping back and forth needs no replay.

#include <string>
#include <vector>

#include "clip3d/intersect_solids.h" // SolidOperation
#include "geometry/vector.h"

class CPlaneObject;

enum class StepPhase { Section, Frame, Crossings, Walk, Lift };

// Which solid's face: red faces are cut by blue, blue faces by red.
enum class FaceSide { Red, Blue };

struct RecordedChord {
    int otherFace = -1;  // index of the other solid's face that made it (face-list order)
    Vector_3D ends[2];   // in space
    Vector_2D framed[2]; // in the face's frame
};

struct RecordedCrossing {
    int number = 0;      // 1, 2, ... in the order found
    Vector_2D at;        // in the face's frame
    CrossingEdges edges; // subject edge (face ring) and clip edge (section ring)
    // Derived from the clipper's inside test (it keeps no such labels): the face's boundary,
    // walked forward, goes into the section after this crossing.
    bool entering = false;
};

// One entry of an operand's point list: a ring vertex or a crossing on the edge before it.
struct PointListEntry {
    Vector_2D at;
    int crossing = 0; // 0 for a ring vertex, else the crossing's number
};

struct RecordedStep {
    StepPhase phase = StepPhase::Section;
    std::string text; // one line in plain words
    // What the picture shows after this step.
    int chords = 0;         // entries of FaceSteps::chords
    int sectionRings = 0;   // entries of FaceSteps::sectionRings
    bool frame = false;     // the face polygon and axes in the frame
    int crossings = 0;      // entries of FaceSteps::crossings
    int fragments = 0;      // entries of FaceSteps::fragments begun
    int fragmentPoints = 0; // points shown of the last begun fragment (earlier ones whole)
    int pieces = 0;         // entries of FaceSteps::pieces finished (filled)
    int lifted = 0;         // entries of FaceSteps::lifted shown in space
    // The highlighted point list entry: list 0 = the face, 1 = the section; -1 = none.
    int list = -1;
    int ring = -1;
    int entry = -1;
};

struct FaceSteps {
    bool valid = false; // false: the index is out of range (error says why)
    std::string error;
    FaceSide side = FaceSide::Red;
    int face = -1; // index in the baked solid's face list
    SolidOperation operation = SolidOperation::Intersection;
    bool outsidePart = false; // the run keeps the face's part outside the other solid
    bool turned = false;      // its kept pieces are turned (a difference's inside part)
    bool cut = false;         // the run cut this face (false: whole, outside or no section)
    // The face's frame: origin and unit axes in space, its plane's unit normal.
    Vector_3D origin, axisX, axisY, normal;
    std::vector<Vector_3D> faceRing;               // in space
    std::vector<std::vector<Vector_2D>> faceRings; // own ring then holes, in the frame
    std::vector<RecordedChord> chords;
    std::vector<std::vector<Vector_2D>> sectionRings; // in the frame, in the order finished
    std::vector<RecordedCrossing> crossings;
    std::vector<std::vector<Vector_2D>> fragments; // in the order begun
    // Pieces in the frame: outer ring then holes.
    std::vector<std::vector<std::vector<Vector_2D>>> pieces;
    // Pieces lifted into space: outer ring then holes.
    std::vector<std::vector<std::vector<Vector_3D>>> lifted;
    // The operands' point lists in walk order: [0] the face's rings, [1] the section's.
    std::vector<std::vector<PointListEntry>> pointLists[2];
    std::vector<RecordedStep> steps;
};

// Of the runs of every operation: a face is cut for the part of it the operation keeps
// (PassRuleOf), inside the other solid (the intersection; the solid a difference takes
// away, whose pieces are then turned) or outside it (the union; the solid a difference
// keeps: the face less the other solid's section, the walk keeping the face's stretches
// outside the section).
//
// The faces of the solid on side that the run of the operation on (blue, red) cut, in
// face-list order: none after a containment that decides the result; else every face of three
// vertices or more that does not lie wholly inside the other solid (IsFaceInSolid), has a frame
// (its first two vertices differ) and has a section in the other solid (SectionOfSolid), except a
// face whose section is a face of the other solid that ClipFacesBySolid leaves out (opposed
// normals, or same-way normals in the pass that does not keep the overlap). A cut face may leave no
// piece. For the outside part, a face is cut when the walk runs: not one kept whole because nothing
// of it is inside (its plane misses the other solid, or the planar common part is provably empty),
// nor one left out because it lies wholly inside. Leaves the random sequence as it was. With
// withPiece, also the cut faces that keep a piece of three vertices or more (the ones whose record
// shows the whole method), in the same order.
std::vector<int> CutFaces(const CPlaneObject& blue, const CPlaneObject& red, FaceSide side,
                          std::vector<int>* withPiece = nullptr,
                          SolidOperation operation = SolidOperation::Intersection);

// Records the cut of face index of the solid on side against the other solid, for the run
// of the operation on the baked solids (blue, red). An index out of range gives valid false
// and one line in error; it never throws.
FaceSteps RecordFaceSteps(const CPlaneObject& blue, const CPlaneObject& red, FaceSide side,
                          int face, SolidOperation operation = SolidOperation::Intersection);
