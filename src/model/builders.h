#pragma once

// The shape catalogue. Every solid is centred on its origin with outward normals.
// Each new face draws 15 rand() values, collapsed faces included.

class CPlaneObject;

// Codes 9 cube, 10 octahedron, 11 dodecahedron, 12 icosahedron; any other a tetrahedron.
void BuildRegularPolyhedron(CPlaneObject* solid, int code, double edge);
void BuildSphere(CPlaneObject* solid, double radius);
void BuildFrustum(CPlaneObject* solid, double bottomRadius, double topRadius, double height);
void BuildCone(CPlaneObject* solid, double radius, double height);
void BuildTorus(CPlaneObject* solid, double ringRadius, double tubeRadius);
