#pragma once

// Drawing of units and faces with the fixed-function pipeline, in immediate mode (one
// glBegin/glEnd per face, every frame). Draw and DrawGeometry are members of CGLObject.
//
// Axes: a unit's y is the screen's horizontal axis, its z the vertical one and its x
// the depth (positive x away from the viewer); vertex coordinates go to GL unchanged.
// Faces carry their own material on the front side; the back keeps the unit's.

class CPlaneArea;

void DrawFace(const CPlaneArea* face);

// Lets units release the GLU quadrics they made (called once by the view).
void InstallQuadricRelease();
