#pragma once

// Chords of a face cut by a plane, and their chaining into a section outline.
//
// A chord is a face used only for its ring of at most two points, in the ring order of
// the face they came from: vertices of that face lying in the plane (|n.p - d| strictly
// below VEC_EPSILON, referenced, never owned) and new points where an edge crosses the
// plane (owned by the chord face that takes them). Points are near when strictly closer
// than VEC_EPSILON.

class CPlaneArea;
class FaceIndex;
class SectionObserver;

// How the chaining finds the chord that joins: through cells of chord ends, or by walking
// the chords in list order; either way the same chord and join, in the same sequence.
// Fastest walks the list (chords made face by face come nearly in ring order, so the
// walks stay short) and turns to the cells once the walks have read many times more
// chords than the list held.
enum class ChordSearch { Fastest, Windowed, InListOrder };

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
