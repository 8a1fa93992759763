#pragma once

// Face cutting: the piece of a face inside a solid is the planar intersection of the face
// and the solid's section in the face's plane, both carried into the face's frame (see
// section.h), lifted back into space.

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "geometry/vector.h"

class CPlaneArea;
class CPlaneObject;
class ClipObserver;
class ClipperShape;
class SectionObserver;

// Which part of its faces a pass keeps: the pieces inside the clipper (the common part's
// boundary), or those outside it (the face minus the clipper's section in its plane).
enum class FacePart { Inside, Outside };

// What lies of a face inside a solid: the whole face (then no pieces), or the pieces
// made for it, which the result owns (none when nothing of the face is inside). Cut for
// the outside part, the same fields tell what lies outside: the whole face when nothing
// of it is inside, else the pieces of the face minus the section.
struct ClippedFace {
    bool wholeFace = false;
    std::vector<std::unique_ptr<CPlaneArea>> pieces;
    // Chains of the section that did not close and were left out of it.
    int droppedChains = 0;
    // When the section was made of faces of the solid lying in the face's plane: +1 when
    // the face's normal and theirs point the same way, -1 when they are opposed; else 0.
    // Their normal (the first one's) is kept.
    int coplanar = 0;
    Vector_3D coplanarNormal{0.0f, 0.0f, 0.0f};
    // With coplanar +1, which of the two planes bounds the part this cut keeps, where
    // they lie apart by kPlanesTold or more (see SharedFaces below; both passes tell them
    // apart alike): +1 the face's, -1 the other's, 0 where they are not told apart.
    int coplanarBound = 0;
    // With coplanar set, for a clipper that is not convex and a face inside it beside its
    // faces in the plane too (InteriorSectionBeside, section.h): the pieces of the face
    // inside that other part of the section. They bound the result whatever the pass
    // decides for the overlap (they are made without drawing, and kept after the pieces).
    std::vector<std::unique_ptr<CPlaneArea>> besidePieces;
    // The first piece was made without drawing (as ClipFacesBySolid cuts faces, on any
    // thread); its 15 draws are the caller's to make.
    bool firstPieceOwed = false;
};

// The whole face when it lies inside solid (see IsFaceInSolid); else, when the face and
// the solid have a section in the face's plane, every piece of the planar common part,
// each with its holes as child faces (without owner; a piece may have fewer than three
// vertices); else nothing. Only the first piece draws from rand() (15 values, as any new
// face): one, possibly empty, whenever the section exists.
ClippedFace ClipBySolid(const CPlaneArea& face, const CPlaneObject& solid);
// As above, with the clipper's convexity checked at most once for all its faces, as the
// driver calls it; the draws of the section's faces are owed to the clipper and made when
// it goes (the count is the same). Observers of the section and of the planar clipper are
// told each step; they change nothing.
ClippedFace ClipBySolid(const CPlaneArea& face, const ClipperShape& clipper,
                        SectionObserver* sectionObserver = nullptr,
                        ClipObserver* clipObserver = nullptr);
// The part of the face outside the solid, found as ClipBySolid finds the inside one:
// the whole face when the face's plane does not meet the solid or the planar common part
// is provably empty; nothing when the face lies inside; else the pieces of the planar
// difference (SubtractPolygons), with holes where the solid passes through the face.
// Where the section is made of the solid's faces in the face's plane, coplanar tells so
// and the pieces are the face less their overlap; the caller decides whether the overlap
// bounds its result (OverlapKept), and then keeps the whole face instead.
ClippedFace ClipOutsideSolid(const CPlaneArea& face, const ClipperShape& clipper,
                             SectionObserver* sectionObserver = nullptr,
                             ClipObserver* clipObserver = nullptr);

// How far apart the constants of two same-way faces in one plane (InFacePlane) must lie
// for the overlap to be kept by the face that bounds the part a pass keeps: a share of the
// tolerance well above the rounding of the constants of faces near the origin.
inline constexpr float kPlanesTold = 0.5f * VEC_EPSILON;

// The overlap of two coplanar faces whose normals point the same way bounds the common
// part once. Where their planes lie kPlanesTold or more apart (the same solid moved by
// about the tolerance, a face inside a larger one), one answer for the plane says which
// keeps it: the faces of the solid that cover less of the plane, whose edges bound the
// overlap and whose neighbours end there; where both cover about as much, for the inside
// part the face behind the other's plane, for the outside part the one ahead of it.
// Otherwise, of a run's two passes one keeps it and the other does not: the first pass
// (blue's faces) when the blue face's normal points to the positive side of x (then of y,
// then of z, where the earlier components are zero), the second pass otherwise. Both
// passes decide by the same blue normal, so exactly one keeps it, and each result unit of
// two identical solids gets half of the faces. The overlap of opposed coplanar faces
// (solids touching there) bounds nothing and is never kept.
//
// The other set operations keep overlaps by the same kind of rule: the union, like the
// intersection, the overlap of same-way faces once (FirstPass, SecondPass) and never that
// of opposed ones; a difference keeps the overlap of opposed faces (the solid taken away
// touches the other from outside there) in the pass of the outside pieces (Opposed), and
// no overlap in the pass of the inside pieces (Neither).
enum class SharedFaces { FirstPass, SecondPass, Opposed, Neither };

// Whether the overlap of face with the clipper's coplanar faces (clipped.coplanar not 0)
// bounds the result of the pass shared, as above.
bool OverlapKept(const CPlaneArea& face, const ClippedFace& clipped, SharedFaces shared);
// Whether the pass shared keeps what ClipBySolid gave for face: the overlap of coplanar
// faces as OverlapKept says, anything else always.
bool PassKeeps(const CPlaneArea& face, const ClippedFace& clipped, SharedFaces shared);

// Appends to destination every piece of each face of source that lies inside clipper,
// each with its holes and its source face's plane and material. Of one source face only
// the first kept piece is a face that draws from rand(). Returns the number of section
// chains left out because they did not close.
int ClipFacesBySolid(const CPlaneObject& source, const CPlaneObject& clipper,
                     CPlaneObject& destination, SharedFaces shared = SharedFaces::FirstPass);
// The faces are cut on worker threads (not one of them draws: what their faces owe is
// counted), then kept in face order on the calling thread, which makes every draw of the
// serial run at the same place in its sequence. The result is the same for any number of
// threads.
int ClipFacesBySolid(const CPlaneObject& source, const ClipperShape& clipper,
                     CPlaneObject& destination, SharedFaces shared = SharedFaces::FirstPass);

// One pass of the call below: source's faces cut by clipper, kept in destination. With
// sources set, each face appended to destination appends there the place of the face of
// source it came from (0 for the first face of source.m_Faces). The part kept is the
// inside one or the outside one; turned pieces (the inside part of the solid taken away
// by a difference) are kept with their rings reversed and their plane's normal and
// constant negated, so that they bound the result from its side.
struct FacePass {
    const CPlaneObject& source;
    const ClipperShape& clipper;
    CPlaneObject& destination;
    SharedFaces shared = SharedFaces::FirstPass;
    std::vector<int>* sources = nullptr;
    FacePart part = FacePart::Inside;
    bool turned = false;
};
// The passes' faces cut together (threads that are done with one pass go on with the
// next), then kept pass after pass: the same as ClipFacesBySolid for each pass in turn.
// Returns the chains left out in all of them.
int ClipFacesBySolid(std::span<const FacePass> passes);

// How many threads ClipFacesBySolid cuts faces on: at most threads (0: as many as the
// machine has, or the number in the environment variable QUILMORA_THREADS when that is
// set), and one for fewer than minFaces source faces in all its passes, where threads do
// not pay (measured on the every-pair benchmark: pairs of 24 faces and more, such as
// cone or icosahedron pairs, gain from threads, the smallest pairs do not). The same
// decides a run's other work that threads may share: the two face indexes, the vertex
// containment tests, the bake of a pair. Set on the calling thread between runs.
struct FaceThreads {
    int threads = 0;
    int minFaces = 24;
};
FaceThreads GetFaceThreads();
void SetFaceThreads(const FaceThreads& how);
// The threads for work on faces faces (or vertices) at once, as above.
int FaceThreadsFor(int faces);
// Runs work where it may spread over threads threads (at once on the calling thread for
// one).
void RunOnFaceThreads(int threads, const std::function<void()>& work);
