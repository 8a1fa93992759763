#pragma once

// Where a solid's surface touches a face's plane without passing through it.
//
// Notation: f is the face whose plane P (n.p = d) cuts, B the solid whose faces g are cut
// (chords.h). A vertex of B lies on P when |n.p - d| is strictly below VEC_EPSILON, above
// or below P otherwise. Each face of B holds its own copies of its corners; where copies
// could fall on different sides of the tolerance the solid's listed corner decides
// (PlaneOffset, chords.h), so every face of B sees one answer for each corner of B
// against P: the chords and the touching faces below alike.
//
// A face g of B touches P when it has a vertex above or below P, none on the other side,
// and makes exactly one chord, of two of its own vertices on P: an edge of B lying in P.
// Its side is +1 (the rest of g above P) or -1 (below). The two faces along an edge of B
// that lies in P both touch there. On opposite sides, B's surface passes through P along
// the edge and the edge bounds the section once: the chord met first is kept, the other
// dropped (two equal chords would chain into two equal rings, which cancel under the
// even-odd rule or leave a ring open). On the same side, B only folds against P there:
// B's section has no area at the edge, so both chords are dropped. So a plane that
// touches a curved solid along a ring of its vertices (a box resting on a torus) cuts no
// disk out of it.
//
// The chords are still made and their draws owed (draws.h): dropping them changes which
// rings a section has, not the generator's sequence. A section whose every chord folds
// exists and has no ring.

#include <cstddef>
#include <vector>

#include "clip3d/chords.h"

class CPlaneArea;
class FaceIndex;

// Whether g and f lie in one plane, as both passes of a run decide it for that pair of
// faces: the planes are the same (IsSamePlane), or they are parallel (IsSamePlane's normal
// test) and a corner of one of the two lies on the other's plane as the chords decide it
// (PlaneOffset). The second covers parallel faces about the tolerance apart (the same
// solid moved by it), whose constants, rounded apart, differ by a hair more than the
// tolerance while some corners of one lie within it of the other's plane and the rest
// just beyond: taken apart, the chords would pair those corners as an edge in the plane,
// and the faces beside each would cut a strip of the tolerance's width with one end on
// their edge and the other off it. The answer does not depend on which of the two is f.
// corners, when given, is the index of g's solid.
bool InFacePlane(const CPlaneArea& g, const CPlaneArea& f, const FaceIndex* corners);

// A face's chord that lies along an edge of B in P, with the side of the face.
struct TouchingChord {
    std::size_t ordinal = 0; // where the caller keeps that face's chord
    Vector_3D a, b;          // the chord's two points
    int side = 0;            // +1 above P, -1 below
};

// Whether chords[0..count) could be those of a touching face: one chord, of two of the
// face's own vertices. Nearly no face's are, so the section builder asks this first.
inline bool OneChordOfVertices(const LightChord* chords, std::size_t count) {
    return count == 1 && chords[0].count == 2 && chords[0].points[0].vertex != nullptr &&
           chords[0].points[1].vertex != nullptr;
}

// Whether g touches f's plane given the chords AppendPlaneChords made of it
// (chords[0..count)): the chord and g's side, with ordinal; false otherwise. corners,
// when given, is the index of g's solid, as for the chords.
bool TouchingChordOf(const CPlaneArea& g, const CPlaneArea& f, const LightChord* chords,
                     std::size_t count, std::size_t ordinal, const FaceIndex* corners,
                     TouchingChord& out);

// Marks, among touches, the chords to drop: those with a chord of the same two points
// (near, in either order) whose face touches from the same side, and of two whose faces
// touch from opposite sides the later one. folded[i] is set for touches[i]; folded is
// resized to touches.size().
void FoldedTouches(const std::vector<TouchingChord>& touches, std::vector<char>& folded);
