#pragma once

// The sphere and the torus of the catalogue with a finer angle step, for measuring how
// clipping time grows with the face count: the catalogue's builders with a given number
// of steps, each a whole turn (half a turn for the sphere's bands) divided by it.

class CPlaneObject;

// `bands` latitude bands of 2 * bands longitude steps: 4 * bands^2 faces.
void BuildFineSphere(CPlaneObject* solid, double radius, int bands);
// `steps` steps around the ring and around the tube: 2 * steps^2 faces.
void BuildFineTorus(CPlaneObject* solid, double ringRadius, double tubeRadius, int steps);
