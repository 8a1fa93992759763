#pragma once

// The sphere and the torus of the catalogue with a finer angle step, for measuring how
// clipping time grows with the face count. Same construction as BuildSphere and
// BuildTorus (cells of two triangles, fresh points settled after both are filled), but
// the number of steps is a parameter and the step is a full turn divided by it.

class CPlaneObject;

// `bands` latitude bands of 2 * bands longitude steps: 4 * bands^2 faces.
void BuildFineSphere(CPlaneObject* solid, double radius, int bands);
// `steps` steps around the ring and around the tube: 2 * steps^2 faces.
void BuildFineTorus(CPlaneObject* solid, double ringRadius, double tubeRadius, int steps);
