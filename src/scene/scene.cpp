#include "scene.h"

#include <iterator>

#include "clipping.h"
#include "geometry/random.h"
#include "model/builders.h"
#include "model/solid.h"
#include "unit.h"

std::list<CGLObject*> g_ObjectList;
const int g_ShapeCodes[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, -1};
CGLObject* g_pRedUnit = nullptr;
CGLObject* g_pBlueUnit = nullptr;
CGLObject* g_pResultRed = nullptr;
CGLObject* g_pResultBlue = nullptr;
Vector_3D g_TargetRed{0.0f, 0.0f, 0.0f};
Vector_3D g_TargetBlue{0.0f, 0.0f, 0.0f};
UnitChoice g_RedChoice;
UnitChoice g_BlueChoice;

namespace {
// Clears and deletes a unit that has left the list; no reference may outlive it.
void DeleteUnit(CGLObject* unit) {
    for (CGLObject** ref : {&g_pRedUnit, &g_pBlueUnit, &g_pResultRed, &g_pResultBlue}) {
        if (*ref == unit) {
            *ref = nullptr;
        }
    }
    unit->Clear();
    delete unit;
}

void DeleteAllUnits() {
    while (!g_ObjectList.empty()) {
        CGLObject* unit = g_ObjectList.back();
        g_ObjectList.pop_back();
        DeleteUnit(unit);
    }
}
} // namespace

const char* ShapeName(int code) {
    switch (code) {
    case 1:
        return "box";
    case 2:
        return "sphere";
    case 3:
        return "frustum";
    case 4:
        return "cone";
    case 7:
        return "torus";
    case 8:
        return "tetrahedron";
    case 9:
        return "cube";
    case 10:
        return "octahedron";
    case 11:
        return "dodecahedron";
    case 12:
        return "icosahedron";
    default:
        return nullptr;
    }
}

// Codes 8 to 12 go on to BuildRegularPolyhedron as the choice of polyhedron. An unknown code
// returns before a unit is allocated; otherwise the caller owns the unit until it joins the list.
CGLObject* MakeUnitForCode(int code) {
    CPlaneObject* solid = nullptr;
    switch (code) {
    case 1:
        solid = new CPlaneObject(3.0f, 2.0f, 1.0f);
        break;
    case 2:
        BuildSphere(solid = new CPlaneObject(), 1.5);
        break;
    case 3:
        BuildFrustum(solid = new CPlaneObject(), 1.5, 1.0, 2.0);
        break;
    case 4:
        BuildCone(solid = new CPlaneObject(), 1.0, 3.0);
        break;
    case 7:
        BuildTorus(solid = new CPlaneObject(), 1.0, 0.5);
        break;
    case 8:
        BuildRegularPolyhedron(solid = new CPlaneObject(), 8, 3.0);
        break;
    case 9:
        BuildRegularPolyhedron(solid = new CPlaneObject(), 9, 2.0);
        break;
    case 10:
        BuildRegularPolyhedron(solid = new CPlaneObject(), 10, 2.0);
        break;
    case 11:
        BuildRegularPolyhedron(solid = new CPlaneObject(), 11, 1.25);
        break;
    case 12:
        BuildRegularPolyhedron(solid = new CPlaneObject(), 12, 1.5);
        break;
    default:
        return nullptr;
    }
    CGLObject* unit = new CGLObject();
    unit->m_Kind = "PLANE_OBJ";
    unit->m_pSolid = solid;
    unit->m_ShapeCode = code;
    return unit;
}

void BuildRandomUnit() {
    int n = 0;
    while (g_ShapeCodes[n] >= 0) {
        ++n;
    }
    // The table has ten usable codes, so a draw of 13 gives index 3 and code 4, a cone.
    const int code = g_ShapeCodes[NextRandom() % n];
    CGLObject* unit = MakeUnitForCode(code);
    for (double& angle : unit->m_Rotation) {
        angle = NextRandom() % 90;
    }
    unit->m_Position = Vector_3D(0.0f, 0.0f, 0.0f);
    unit->m_bDrawGeometry = 1;
    // Only the random spin stays: the pair drifts along y alone.
    unit->RandomizeMotion();
    // The velocity draws are still consumed, which keeps the spin on the fourth to sixth draw of
    // RandomizeMotion.
    unit->m_Velocity = Vector_3D(0.0f, 0.0f, 0.0f);
    g_ObjectList.push_back(unit);
}

namespace {
// The drawn unit's solid replaced by the chosen one; the sequence is left where the draws
// of BuildRandomUnit put it.
void ApplyChoice(CGLObject& unit, const UnitChoice& choice) {
    if (choice.IsRandom()) {
        return;
    }
    const RandomState drawn = SaveRandom();
    CPlaneObject* solid = nullptr;
    if (choice.solid != nullptr) {
        solid = new CPlaneObject();
        solid->AppendFaces(*choice.solid);
    } else if (CGLObject* made = MakeUnitForCode(choice.code)) {
        solid = made->m_pSolid;
        made->m_pSolid = nullptr;
        delete made;
    }
    RestoreRandom(drawn);
    if (solid == nullptr) {
        return; // a code without a shape: the drawn shape stays
    }
    delete unit.m_pSolid;
    unit.m_pSolid = solid;
    unit.m_ShapeCode = choice.solid != nullptr ? 0 : choice.code;
    unit.m_SolidName = choice.solid != nullptr ? choice.name : std::string();
}
} // namespace

void ResetScene() {
    DeleteAllUnits();
    ForgetCutRun();

    BuildRandomUnit();
    CGLObject* red = g_ObjectList.back();
    ApplyChoice(*red, g_RedChoice);
    red->m_Position.y -= 3.0f;
    red->m_Name = "RED_UNIT";
    red->m_pSolid->SetColor(0x0000FF);
    red->m_Velocity.y = 0.05f;

    BuildRandomUnit();
    CGLObject* blue = g_ObjectList.back();
    ApplyChoice(*blue, g_BlueChoice);
    blue->m_Position.y += 3.0f;
    blue->m_Name = "BLUE_UNIT";
    blue->m_pSolid->SetColor(0xFF0000);
    blue->m_Velocity.y = -0.05f;

    g_pRedUnit = red;
    g_pBlueUnit = blue;
}

namespace {
// The first result is back at its start: put both results in place, drop the frozen
// pair and pour the second result's faces and vertices into the first.
void MergeResults() {
    CGLObject* first = g_pResultRed;
    CGLObject* second = g_pResultBlue;
    first->m_Position = g_TargetRed;
    second->m_Position = g_TargetBlue;
    for (int i = 0; i < 3; ++i) {
        first->m_Rotation[i] = 0.0;
        second->m_Rotation[i] = 0.0;
    }
    const Vector_3D zero(0.0f, 0.0f, 0.0f);
    // The first result keeps its spin, so the merged unit goes on turning in place.
    second->m_Spin = zero;
    second->m_Velocity = zero;
    first->m_Velocity = zero;

    for (int i = 0; i < 2; ++i) {
        CGLObject* head = g_ObjectList.front();
        g_ObjectList.pop_front();
        DeleteUnit(head);
    }

    CPlaneObject* into = first->m_pSolid;
    CPlaneObject* from = second->m_pSolid;
    if (into != nullptr && from != nullptr) {
        for (CPlaneArea* face : from->m_Faces) {
            face->m_pOwner = into;
        }
        // Splice relinks the nodes without converting coordinates, so the second solid's vertices
        // are now placed by the first unit. It also leaves the source lists empty, so deleting the
        // tail cannot take the moved faces along.
        into->m_Faces.splice(into->m_Faces.end(), from->m_Faces);
        into->m_Vertices.splice(into->m_Vertices.end(), from->m_Vertices);
    }

    CGLObject* tail = g_ObjectList.back();
    g_ObjectList.pop_back();
    DeleteUnit(tail);
}
} // namespace

void TimerStep() {
    // A merge needs the clipped state: the pair, then the two results, in that order.
    if (g_ObjectList.size() == 4 && g_pResultRed != nullptr && g_pResultBlue != nullptr &&
        *std::next(g_ObjectList.begin(), 2) == g_pResultRed &&
        g_ObjectList.back() == g_pResultBlue) {
        const float d = Distance(g_pResultRed->m_Position, g_TargetRed);
        if (d < VEC_EPSILON) {
            MergeResults();
        }
    }
    // A unit merged above still takes its step in this tick.
    for (CGLObject* unit : g_ObjectList) {
        unit->Step();
    }
}

void ClearScene() {
    DeleteAllUnits();
    ForgetCutRun();
    g_pRedUnit = g_pBlueUnit = g_pResultRed = g_pResultBlue = nullptr;
    g_TargetRed = g_TargetBlue = Vector_3D(0.0f, 0.0f, 0.0f);
    g_RedChoice = g_BlueChoice = UnitChoice();
}
