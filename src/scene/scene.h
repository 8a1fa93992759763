#pragma once

// The scene: one global list of units and its lifecycle.
//
// States (list contents): empty; pair (red, blue); pair plus one lone result; clipped
// (red frozen, blue frozen and transparent, first result, second result); merged (one
// unit). The references below are non-owning and are set to null the moment the unit
// they name is deleted.

#include <list>
#include <memory>
#include <string>

#include "geometry/vector.h"

class CGLObject;
class CPlaneObject;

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

// What a reset puts on one side of the pair: the design's random shape (the default), a
// catalogue shape, or a solid of the user's own. Every reset makes the design's draws
// whatever the choice (the code, the drawn shape's face colours, the angles, the motion):
// a chosen shape or solid then takes the drawn solid's place, built or copied with the
// sequence put back afterwards (the pair's colour covers every face anyway). So the
// placements and everything drawn after a reset do not depend on the choice.
struct UnitChoice {
    int code = 0; // a catalogue code; 0 with no solid: the random draw
    // A solid of the user's own (code 0), centred and at the catalogue's size; shared so
    // that a choice is cheap to copy and every reset copies its faces anew.
    std::shared_ptr<const CPlaneObject> solid;
    std::string name; // the solid's name for the state pane: its file's name

    bool IsRandom() const { return code == 0 && solid == nullptr; }
};
extern UnitChoice g_RedChoice;
extern UnitChoice g_BlueChoice;

// Empties the scene and builds the red/blue pair, each unit as its choice says.
void ResetScene();
void TimerStep();
// Deletes every unit and clears every reference, target and choice: the program-start
// state.
void ClearScene();
