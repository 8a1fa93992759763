#pragma once

// A scene unit: a placement (position, rotation in degrees, scale), a material, a drawing
// kind, an optional owned solid, a motion (velocity, spin per tick) and owned children.
// The app draws units (DrawUnit in src/app/draw.h); a unit knows nothing of GL.

#include <list>
#include <memory>
#include <string>

#include "geometry/box.h"
#include "geometry/vector.h"
#include "model/material.h"

class CPlaneObject;

class CGLObject {
  public:
    CGLObject() = default;
    CGLObject(const CGLObject&) = delete;
    CGLObject& operator=(const CGLObject&) = delete;
    // Releases the solid and the children.
    virtual ~CGLObject();

    // Empties the solid (it stays attached) and deletes the children.
    void Clear();
    // One tick: the bounce of "RED_UNIT" / "BLUE_UNIT" beyond |y| > 3, the move, the spin.
    void Step();
    // Six rand() draws: velocity x, y, z, spin x, y, z, each (rand() % 10 - 5) * 0.1f.
    void RandomizeMotion();
    // The rotation of the angles alone: X by m_Rotation[2], then Y by m_Rotation[1], then Z
    // by -m_Rotation[0], multiplied in that order (row vectors). Points and normals turn by
    // this one product, so baked normals stay bit-consistent with baked points.
    void GetOwnRotation(float* r) const;
    // The own rotation times the x, y and z scale matrices, in that order: what
    // RotatePoint applies (it builds the matrix anew for every point).
    void GetPointMatrix(float* m) const;
    // The point turned by the rotation angles and scaled, without translation.
    Vector_3D RotatePoint(Vector_3D p) const;

    // World-space baking (bake.cpp). TransformPointToWorld places one point by
    // RotatePoint and the position, then by each parent; BakeToWorld builds each unit's
    // matrix once and gives every point the same values.
    Vector_3D TransformPointToWorld(Vector_3D p) const;
    void GetWorldRotation(float* r) const;
    CPlaneObject* BakeToWorld() const; // new solid the caller owns, or null without a solid

    double m_Rotation[3] = {0.0, 0.0, 0.0};
    double m_Scale[3] = {1.0, 1.0, 1.0};
    float m_PartialStart = 0.0f;
    float m_PartialSweep = 6.283185f;
    std::string m_Name;
    std::string m_Kind;
    Vector_3D m_Position{0.0f, 0.0f, 0.0f};
    Vector_3D m_Size{2.0f, 1.0f, 3.0f};
    CGLObject* m_pParent = nullptr; // non-owning
    CMaterial m_Material;
    int m_bDrawGeometry = 1;
    int m_bTransparent = 0;
    int m_ShapeCode = 0;     // catalogue code the solid was built from; 0 for any other solid
    std::string m_SolidName; // a solid of the user's own: its file's name; else empty
    CPlaneObject* m_pSolid = nullptr; // owned
    std::list<CGLObject*> m_Children; // owned
    Vector_3D m_Velocity{0.0f, 0.0f, 0.0f};
    Vector_3D m_Spin{0.0f, 0.0f, 0.0f};
};

// The two units baked (BakeToWorld each: the same solids, null without a solid), red's
// draws then blue's; large pairs bake on two threads at once. The solids need
// model/solid.h where they go.
struct BakedPair {
    std::unique_ptr<CPlaneObject> red;
    std::unique_ptr<CPlaneObject> blue;
};
BakedPair BakePairToWorld(const CGLObject& red, const CGLObject& blue);

// A box round the unit's solid where it stands: it holds every point of the faces that
// BakeToWorld keeps (three points or more, holes too) as baking places them, with a margin
// of 1e-4 per unit of distance from the origin; empty without a solid or a face. Made
// without baking, from the placed corners of the faces' own box.
CBoxObject PlacedBox(const CGLObject& unit);

// Fills a 4 x 4 rotation matrix (row-major, row vectors) about one axis by `degrees`
// taken as float and converted with 3.1415926 / 180.0; cos and sin rounded to float.
void MatrixRotateX(float* m, float degrees);
void MatrixRotateY(float* m, float degrees);
void MatrixRotateZ(float* m, float degrees);
