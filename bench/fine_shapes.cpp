/*
 * Hands each catalogue builder a step count with its matching angle: 10 bands give 18 degrees, 20
 * torus steps likewise.
 */
#include "fine_shapes.h"

#include <numbers>

#include "model/builders.h"

void BuildFineSphere(CPlaneObject* solid, double radius, int bands) {
    BuildSphere(solid, radius, bands, std::numbers::pi / bands);
}

void BuildFineTorus(CPlaneObject* solid, double ringRadius, double tubeRadius, int steps) {
    BuildTorus(solid, ringRadius, tubeRadius, steps, 2.0 * std::numbers::pi / steps);
}
