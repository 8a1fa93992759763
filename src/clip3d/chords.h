#pragma once

// Chords of a face cut by a plane, and their chaining into a section outline.
//
// A chord is a face used only for its ring of at most two points, in the ring order of
// the face they came from: vertices of that face lying in the plane (|n.p - d| strictly
// below VEC_EPSILON as PlaneOffset decides it, referenced, never owned) and new points where an
// edge crosses the plane (owned by the chord face that takes them; an edge that passes a corner
// of the plane's face within the tolerance crosses it at that corner). Points are near when
// strictly closer than VEC_EPSILON.
//
// The section builder makes its chords as light values instead (LightChord): the same
// points in the same order, chained by ChainLightChords into the same rings, with no face
// made for a chord. The face-per-chord functions remain for watching the work step by
// step (section_observer.h) and as the reference the light ones are tested against.

#include <cstddef>
#include <vector>

#include "geometry/vector.h"

class CPlaneArea;
class FaceIndex;
class SectionObserver;

// How the chaining finds the chord that joins: through cells of chord ends, or by walking
// the chords in list order; either way the same chord and join, in the same sequence.
// Fastest walks the list (chords made face by face come nearly in ring order, so the
// walks stay short) and turns to the cells once the walks have read many times more
// chords than the list held.
enum class ChordSearch { Fastest, Windowed, InListOrder };

// The offset n . v - d of g's ring vertex v from the plane (n, d) by which every face of
// g's solid decides v's side: v's own where it lies clearly inside or outside the
// tolerance, and where a face's copy of a corner could fall on the other side of it
// than another face's copy, that of the solid's listed corner for v (the first listed
// near it; corners, when given, is the index of g's solid). So the faces along an edge
// agree on which of its ends lie in the plane, and on whether it crosses.
float PlaneOffset(const CPlaneArea& g, const Vector_3D* v, const Vector_3D& n, float d,
                  const FaceIndex* corners);

// Whether g's edge from r to s (s the vertex after r in g's ring) crosses the plane (n, d)
// as the chords of g in that plane decide it (neither end within the tolerance, the ends
// on opposite sides), and where: at is then the very point the chord takes, so a face
// that cuts g's edge there can use the same point.
// With planeFace (the face whose plane it is), at is the corner of planeFace that the edge
// passes within the tolerance of, where the crossing lies near one, as the chords of
// planeFace's section take it.
bool EdgeCrossesPlane(const CPlaneArea& g, const Vector_3D* r, const Vector_3D* s,
                      const Vector_3D& n, float d, const FaceIndex* corners, Vector_3D& at,
                      const CPlaneArea* planeFace = nullptr);

// Collects the points where g meets the plane of f, two to a chord: the first chord in
// section's own ring, further chords as its children (scratch faces, which draw nothing
// from rand(); the section builder counts them, draws.h). New crossing points are
// adopted by the chord face that takes them. corners, when given, is the index of g's
// solid, which finds the solid's listed corners without walking its vertex list.
void AddPlaneChords(const CPlaneArea& g, const CPlaneArea& f, CPlaneArea& section,
                    const FaceIndex* corners = nullptr);
// Drops every ring vertex that is the same object as, or near, the vertex kept before
// it (the ring's closing pair is not compared); children first, recursively.
void RemoveNearDuplicates(CPlaneArea& face);
// Joins the chords in chain.m_Children onto chain's ring; chords no join reaches stay.
// A joined chord is released after the chain has adopted the points it owned.
// Joins, tried for the chords in list order, the first chord and test that pass winning:
// the chain's tail near the chord's first point (the chord's points go on at the tail in
// order), tail near its last point (at the tail, last first), head near its first point
// or head near its last point (at the head, last first). A point near one already in the
// chain is never added, so a closing chord adds nothing.
// An observer is told of every loop begun and chord joined (section_observer.h).
void ChainChords(CPlaneArea& chain, SectionObserver* observer = nullptr,
                 ChordSearch search = ChordSearch::Fastest);
// After ChainChords: chains the chords left in chain.m_Children into further loops with
// the same joins. The first chord left starts a loop, which grows until no chord joins
// or until it closes (the far end of the chord just joined falls near the loop's other
// end). A closed loop of three points or more becomes a child of chain, in the order the
// loops were started: a scratch face (no rand() draws) that adopts the points its chords
// owned and has no plane yet. Every other loop is released with its points. Returns the
// number of loops released.
// An observer is also told which loops are kept and which dropped.
int ChainFurtherLoops(CPlaneArea& chain, SectionObserver* observer = nullptr,
                      ChordSearch search = ChordSearch::Fastest);

// A chord point as a value: where it lies, and the ring vertex of the cut face it is
// (null for a new crossing point, which no other chord point is ever the same object as).
struct ChordPoint {
    Vector_3D at;
    Vector_3D* vertex = nullptr;
};
// A chord as a value: at most two points, in the order a chord face would hold them.
struct LightChord {
    ChordPoint points[2];
    int count = 0;
};

// AddPlaneChords as values appended to out: the chord the collecting face would hold in
// its own ring (it may hold fewer than two points), then one per further chord, each with
// the points that chord face would hold. Nothing is allocated but out's growth.
void AppendPlaneChords(const CPlaneArea& g, const CPlaneArea& f, std::vector<LightChord>& out,
                       const FaceIndex* corners = nullptr);

// The rings ChainLightChords made: the chain's, then each kept loop's, in that order.
struct ChainedRings {
    std::vector<ChordPoint> points;
    std::vector<std::size_t> ends; // where each ring ends in points
    int dropped = 0;               // what ChainFurtherLoops returns
};
// What RemoveNearDuplicates, ChainChords and then ChainFurtherLoops make of a chain face
// whose ring is chords[0] and whose children are the further chords, in order: the same
// rings, points and loops dropped, with any search. normal is the plane's, for how the
// chain's points are looked up (any vector gives the same rings). The chords are used
// up: a point near the other point of its chord is dropped from it, as
// RemoveNearDuplicates does.
void ChainLightChords(std::vector<LightChord>& chords, const Vector_3D& normal, ChordSearch search,
                      ChainedRings& out);
