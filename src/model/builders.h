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

// The catalogue's angle steps of the sphere and the torus (pi / 20 and pi / 10, rounded
// as the catalogue has always had them).
inline constexpr int kSphereBands = 20;
inline constexpr double kSphereStep = 0.15707963;
inline constexpr int kTorusSteps = 20;
inline constexpr double kTorusStep = 0.31415926;

// `bands` latitude bands of `step` radians from the north pole, each of 2 * bands cells
// of `step` radians around the axis: 4 * bands^2 faces, those at the poles collapsed.
// Finer spheres pass pi / bands as the step.
void BuildSphere(CPlaneObject* solid, double radius, int bands = kSphereBands,
                 double step = kSphereStep);
void BuildFrustum(CPlaneObject* solid, double bottomRadius, double topRadius, double height);
void BuildCone(CPlaneObject* solid, double radius, double height);
// `steps` cells of `step` radians around the ring, each of `steps` cells of `step`
// radians around the tube: 2 * steps^2 faces. Finer tori pass 2 pi / steps as the step.
void BuildTorus(CPlaneObject* solid, double ringRadius, double tubeRadius, int steps = kTorusSteps,
                double step = kTorusStep);

// AppendNewFace, the one way builders add a face, is declared with the solid (solid.h).
