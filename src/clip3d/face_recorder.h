#pragma once

// The observer behind RecordFaceSteps (face_steps.h). It writes the section's steps as the
// builder reports them, and keeps the planar clipper's reports to write its steps once it
// is done: the clipper finds the crossings of an edge while it walks that edge, and the
// record shows every crossing before the walk.
//
// Crossings are numbered in the order the face's walk finds them; the section's walk
// finds the same points again from the other side and names them by the nearest number
// (within ten times VEC_EPSILON), a point only it finds gets the next number. Whether the
// face's boundary enters the section at a crossing is derived from the walk's own inside
// test: the stretch after the crossing is kept, the one before it is not (for a walk of
// the face's part outside the section, the other way round).

#include <string>
#include <unordered_map>
#include <vector>

#include "clip2d/clip_observer.h"
#include "clip2d/polygon.h"
#include "clip3d/clip_faces.h" // FacePart
#include "clip3d/face_steps.h"
#include "clip3d/section_observer.h"

class CPlaneArea;

// Texts number faces, points, edges, chords, crossings, loops and pieces from 1: face
// index i is "face i+1", the face's points are P1, P2, ... (across its rings, in walk
// order), the section's S1, S2, ...; edge k runs from point k to the next of its ring.
// An index of -1 (not found) is "?".
std::string FaceNumber(int index);

// "(0.31, -0.12)": three decimals at most, trailing zeros dropped.
std::string Text(const Vector_2D& p);
std::string Text(const Vector_3D& p);

// Appends a step showing what the last one showed (no point list entry marked).
RecordedStep& AddStep(FaceSteps& steps, StepPhase phase, std::string text);
// The ring of polygon's points, in ring order.
std::vector<Vector_2D> PlanarRingOf(const Polygon_2D& polygon);

class FaceRecorder : public SectionObserver, public ClipObserver {
  public:
    // steps holds the frame (origin and axes) when a section is recorded; otherIndex
    // gives the other solid's faces their positions in its face list. part says which
    // stretches of the face's boundary the planar walk keeps: those inside the section
    // (IntersectPolygons) or outside it (SubtractPolygons).
    FaceRecorder(FaceSteps& steps, std::unordered_map<const CPlaneArea*, int> otherIndex,
                 std::string otherName, FacePart part = FacePart::Inside);

    // Whether the section builder found a section (chords or a face in the plane).
    bool SectionFound() const { return m_SectionFound; }
    // Writes the point lists, the crossings and the walk, joining and piece steps from
    // what the clipper reported.
    void AddPlanarSteps();

    void SectionIsFace(const CPlaneArea& solidFace) override;
    void SectionIsFaces(const std::vector<const CPlaneArea*>& solidFaces,
                        const CPlaneArea& section) override;
    void ChordMade(const CPlaneArea& from, const CPlaneArea& chord) override;
    void LoopBegun(const CPlaneArea& chord) override;
    void ChordJoined(const CPlaneArea& chord, int join, bool closes) override;
    void LoopKept(const CPlaneArea& loop) override;
    void LoopDropped(const CPlaneArea& loop) override;
    void SectionDone(const CPlaneArea& section) override;

    void WalkBegun(Polygon_2D& subject, Polygon_2D& clip) override;
    void CrossingFound(const Vector_2D& crossing) override;
    void FragmentBegun(const Polygon_2D& fragment) override;
    void Stretch(const Vector_2D& from, const Vector_2D& to, bool kept) override;
    void FragmentClosed(const Polygon_2D& fragment) override;
    void FragmentsJoined(const Polygon_2D& fragment, const Polygon_2D& absorbed,
                         bool reversed) override;
    void LoopSplitOff(const Polygon_2D& chain, const Polygon_2D& loop) override;
    void ChainDropped(const Polygon_2D& chain) override;
    void PieceFound(const Polygon_2D& piece) override;

  private:
    struct Found {
        const Vector_2D* point;
        Vector_2D at;
        CrossingEdges edges;
        std::size_t event; // position among the walk's events
        // Section's walk only: the face's boundary runs into the section after the point.
        bool faceEnters = false;
    };
    enum class Kind { Crossing, Begun, Stretch, Closed };
    struct Event {
        Kind kind = Kind::Crossing;
        int index = -1; // crossing (in the walk's list) or fragment
        const Vector_2D* from = nullptr;
        const Vector_2D* to = nullptr;
        Vector_2D fromAt, toAt;
        bool kept = false;
        PolygonSide side = PolygonSide::Outside;
        int ring = -1;
        int fragmentPoints = 0;
    };
    // Points are keys only: they are released when the clipper is done, so their
    // coordinates are copied as they are reported.
    struct Walk {
        Polygon_2D* subject = nullptr; // valid while the clipper runs
        Polygon_2D* clip = nullptr;
        std::vector<std::vector<const Vector_2D*>> rings;
        std::vector<std::vector<Vector_2D>> ringPoints;
        std::vector<int> firstEdge; // name of each ring's first edge
        std::unordered_map<const Vector_2D*, int> vertexName;
        std::vector<Found> crossings;
        std::unordered_map<const Vector_2D*, int> crossingOf;
        std::vector<Event> events;
        // After AddPlanarSteps: each point's (ring, entry) in the point list.
        std::unordered_map<const Vector_2D*, std::pair<int, int>> entryOf;
        std::vector<int> numbers; // crossing number of each found crossing
    };
    struct Join {
        std::string text;
    };

    RecordedStep& Add(StepPhase phase, std::string text);
    Vector_2D Framed(const Vector_3D& p) const;
    std::vector<Vector_2D> FramedRing(const CPlaneArea& ring) const;
    void BeginFirstLoop();
    void FinishFirstLoop();
    int RingOfEdge(const Walk& walk, int edge) const;
    int RingOfPoint(const Walk& walk, const Vector_2D* p) const;
    std::string PointName(int walk, const Vector_2D* p, const Vector_2D& at) const;
    std::string Label(const Polygon_2D& chain);
    void NumberCrossings();
    void WritePointLists();
    void WriteWalk(int walk);

    FaceSteps& m_Steps;
    std::unordered_map<const CPlaneArea*, int> m_OtherIndex;
    std::string m_OtherName;
    FacePart m_Part = FacePart::Inside;

    bool m_SectionFound = false;
    const CPlaneArea* m_pFirstChord = nullptr;
    std::unordered_map<const CPlaneArea*, int> m_ChordNumber;
    int m_Loops = 0;
    bool m_LoopClosed = false;
    bool m_FirstFinished = false;
    std::vector<int> m_SectionLoops; // loop number of each section ring

    int m_Walk = -1;
    Walk m_Walks[2];
    const Polygon_2D* m_pCurrent = nullptr;
    std::unordered_map<const Polygon_2D*, int> m_FragmentOf;
    std::unordered_map<const Polygon_2D*, std::string> m_Labels;
    int m_SplitRings = 0;
    std::vector<Join> m_Joins;
    std::vector<std::string> m_CrossingMarks; // by crossing number - 1
};
