#pragma once

// Face cutting: the piece of a face inside a solid is the planar intersection of the face
// and the solid's section in the face's plane, both carried into the face's frame (see
// section.h), lifted back into space.

#include <memory>
#include <vector>

class CPlaneArea;
class CPlaneObject;

// What lies of a face inside a solid: the whole face (then no pieces), or the pieces
// made for it, which the result owns (none when nothing of the face is inside).
struct ClippedFace {
    bool wholeFace = false;
    std::vector<std::unique_ptr<CPlaneArea>> pieces;
};

// The whole face when every vertex of it lies inside solid; else, when the face and the
// solid have a section in the face's plane, one piece built from the planar common part
// (without owner; it may have fewer than three vertices); else nothing.
ClippedFace ClipBySolid(const CPlaneArea& face, const CPlaneObject& solid);

// Appends to destination the piece of each face of source that lies inside clipper,
// each with its source face's plane and material.
void ClipFacesBySolid(const CPlaneObject& source, const CPlaneObject& clipper,
                      CPlaneObject& destination);
