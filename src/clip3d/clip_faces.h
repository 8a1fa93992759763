#pragma once

// Face cutting: the piece of a face inside a solid (CPlaneArea::ClipBySolid) is the
// planar intersection of the face and the solid's section in the face's plane, both
// carried into the face's frame (see section.h), lifted back into space.

class CPlaneObject;

// Appends to destination the piece of each face of source that lies inside clipper,
// each with its source face's plane and material.
void ClipFacesBySolid(CPlaneObject& source, CPlaneObject& clipper, CPlaneObject& destination);
