#pragma once

// Sections of solids by face planes and face cutting.
//
// Frame of a face f with unit normal n and constant d: origin O = n * d,
// X = Normalized(b - a) for its first two ring vertices a, b, and Y = X x n. The frame is
// left-handed with respect to n; the planar clipper does not care.

class CPlaneArea;
class CPlaneObject;

// The section of solid in face's plane: a face of solid lying in that plane (returned
// as is, still the solid's), a new face the caller owns, or null.
CPlaneArea* SectionOfSolid(CPlaneObject& solid, const CPlaneArea& face);
