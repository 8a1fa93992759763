#pragma once

// Sections of solids by face planes and face cutting.
//
// Frame of a face f with unit normal n and constant d: origin O = n * d,
// X = Normalized(b - a) for its first two ring vertices a, b, and Y = X x n. The frame is
// left-handed with respect to n; the planar clipper does not care.
//
// The section of a solid in f's plane is either a face of the solid lying in that plane
// (the first in face-list order) or a new face: the chords where the solid's faces meet
// the plane, chained into one ring. A new section refers to the solid's vertices that lie
// in the plane and owns the crossing points it made; it has no owner and f's plane.

class CPlaneArea;
class CPlaneObject;

// The section of solid in face's plane: a face of solid lying in that plane (returned
// as is, still the solid's), a new face the caller owns, or null.
CPlaneArea* SectionOfSolid(CPlaneObject& solid, const CPlaneArea& face);
