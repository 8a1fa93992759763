#pragma once

// Drawing of units and faces with the fixed-function pipeline, in immediate mode (one
// glBegin/glEnd per face, every frame).
//
// Axes: a unit's y is the screen's horizontal axis, its z the vertical one and its x
// the depth (positive x away from the viewer); vertex coordinates go to GL unchanged.
// Faces carry their own material on the front side; the back keeps the unit's.

class CGLObject;
class CPlaneArea;

// The unit with its placement, material and blend switches, its own geometry unless
// m_bDrawGeometry is 0, then its children, each placed on its own (not combined with
// the parent's placement). Leaves the modelview matrix as it found it.
void DrawUnit(const CGLObject& unit);
// The unit's own primitives: the solid's faces for kind "PLANE_OBJ", a GLU quadric
// for the quadric kinds, nothing for any other kind.
void DrawUnitGeometry(const CGLObject& unit);
void DrawFace(const CPlaneArea* face);
