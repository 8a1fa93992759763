#pragma once

// Point-, face- and segment-versus-solid tests by ray parity.
//
// Rays are CLineSegments from P - 10000 dir to P + 10000 dir, centred on the tested
// point; only crossings strictly in front of P count. Arithmetic is float throughout;
// the tolerance is VEC_EPSILON.

#include "geometry/segment.h"
#include "geometry/vector.h"

class CPlaneArea;
class CPlaneObject;

bool IsPointInSolid(CPlaneObject& solid, const Vector_3D& p);
bool IsFaceInSolid(CPlaneArea& face, CPlaneObject& solid);
int RayCrossingParity(CPlaneObject& solid, const Vector_3D& p, const Vector_3D& dir);
bool SegmentCrossesFace(const CPlaneArea& face, const CLineSegment& segment, Vector_3D& hit);
bool SegmentCrossesPlane(const CLineSegment& segment, const CPlaneArea& face, Vector_3D& hit);
