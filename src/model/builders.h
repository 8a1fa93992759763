#pragma once

// The shape catalogue. Every solid is centred on its origin with outward normals.
// Each new face draws 15 rand() values, collapsed faces included.
//
// Vertex ownership: every builder makes fresh heap points and settles each one after
// the faces that may hold it are filled (face.h): the solid keeps what it lists, the
// first face whose ring took the point keeps the rest, anything left is deleted.

class CPlaneObject;

// Codes 9 cube, 10 octahedron, 11 dodecahedron, 12 icosahedron; any other a tetrahedron.
void BuildRegularPolyhedron(CPlaneObject* solid, int code, double edge);
void BuildSphere(CPlaneObject* solid, double radius);
void BuildFrustum(CPlaneObject* solid, double bottomRadius, double topRadius, double height);
void BuildCone(CPlaneObject* solid, double radius, double height);
void BuildTorus(CPlaneObject* solid, double ringRadius, double tubeRadius);

// AppendNewFace, the one way builders add a face, is declared with the solid (solid.h).
