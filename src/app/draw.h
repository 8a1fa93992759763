#pragma once

// Drawing of units and faces with the fixed-function pipeline, in immediate mode (one
// glBegin/glEnd per face, every frame).
//
// Axes: a unit's y is the screen's horizontal axis, its z the vertical one and its x
// the depth (positive x away from the viewer); vertex coordinates go to GL unchanged.
// Faces carry their own material on the front side; the back keeps the unit's.
//
// GL_POLYGON is defined for convex polygons only. A face that is convex and has no holes
// is drawn as one polygon from its ring; any other face as triangles that the GLU
// tessellator cuts from its ring and holes (odd winding, about the face's normal, wound
// like the ring), worked out on the face's first draw and kept in the face
// (CPlaneArea::m_Drawing), so they go with the face and follow it into another solid.
// Where GLU fails the face is drawn as one polygon. The normal is the face's in both.

class CGLObject;
class CPlaneArea;

// The unit with its placement, material and blend switches, its own geometry unless
// m_bDrawGeometry is 0, then its children, each placed on its own (not combined with
// the parent's placement). Leaves the modelview matrix as it found it. seeThrough draws
// it as a transparent unit whatever its flag says (the live common part's pair).
void DrawUnit(const CGLObject& unit, bool seeThrough = false);
// The unit's own primitives: the solid's faces for kind "PLANE_OBJ", a GLU quadric
// for the quadric kinds, nothing for any other kind.
void DrawUnitGeometry(const CGLObject& unit);
void DrawFace(const CPlaneArea* face);
// Convex for drawing: no holes, and every corner turns the same way about the face's
// normal, corners on a straight stretch (within 1e-6 of the edges' lengths) aside.
bool IsConvexForDrawing(const CPlaneArea& face);
