#pragma once

// The scene: one global list of units and its lifecycle.
//
// States (list contents): empty; pair (red, blue); pair plus one lone result; clipped
// (red frozen, blue frozen and transparent, first result, second result); merged (one
// unit). The references below are non-owning and are set to null the moment the unit
// they name is deleted.

#include <list>

#include "geometry/vector.h"

class CGLObject;

extern std::list<CGLObject*> g_ObjectList; // owning, drawing and animation order
extern const int g_ShapeCodes[];           // 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, then -1
extern CGLObject* g_pRedUnit;
extern CGLObject* g_pBlueUnit;
extern CGLObject* g_pResultRed;
extern CGLObject* g_pResultBlue;
extern Vector_3D g_TargetRed;
extern Vector_3D g_TargetBlue;

// The catalogue solid of a shape code into a new unit of kind "PLANE_OBJ" (no rand()
// draws of its own beyond those of the faces); null for a code without a shape.
CGLObject* MakeUnitForCode(int code);
// The catalogue name of a shape code ("box", "sphere", "frustum", "cone", "torus",
// "tetrahedron", "cube", "octahedron", "dodecahedron", "icosahedron"); null for a code
// without a shape.
const char* ShapeName(int code);
void BuildRandomUnit();
void ResetScene();
void TimerStep();
// Deletes every unit and clears every reference and target: the program-start state.
void ClearScene();
