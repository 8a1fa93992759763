#pragma once

// Face cutting: the piece of a face inside a solid is the planar intersection of the face
// and the solid's section in the face's plane, both carried into the face's frame (see
// section.h), lifted back into space.

#include <memory>
#include <vector>

class CPlaneArea;
class CPlaneObject;
class ClipperShape;

// What lies of a face inside a solid: the whole face (then no pieces), or the pieces
// made for it, which the result owns (none when nothing of the face is inside).
struct ClippedFace {
    bool wholeFace = false;
    std::vector<std::unique_ptr<CPlaneArea>> pieces;
    // Chains of the section that did not close and were left out of it.
    int droppedChains = 0;
};

// The whole face when it lies inside solid (see IsFaceInSolid); else, when the face and
// the solid have a section in the face's plane, every piece of the planar common part,
// each with its holes as child faces (without owner; a piece may have fewer than three
// vertices); else nothing. Only the first piece draws from rand() (15 values, as any new
// face): one, possibly empty, whenever the section exists.
ClippedFace ClipBySolid(const CPlaneArea& face, const CPlaneObject& solid);
// As above, with the clipper's convexity checked at most once for all its faces, as the
// driver calls it.
ClippedFace ClipBySolid(const CPlaneArea& face, const ClipperShape& clipper);

// Appends to destination every piece of each face of source that lies inside clipper,
// each with its holes and its source face's plane and material. Of one source face only
// the first kept piece is a face that draws from rand(). Returns the number of section
// chains left out because they did not close.
int ClipFacesBySolid(const CPlaneObject& source, const CPlaneObject& clipper,
                     CPlaneObject& destination);
