/*
 * Moves units tick by tick, frees what they own and builds the matrix that turns and scales their
 * points. Step, RandomizeMotion and Clear recurse into the children. The axis matrices feed
 * GetOwnRotation, whose product GetPointMatrix extends with the scales for RotatePoint; the
 * products run left to right because points are row vectors.
 */
#include "unit.h"

#include <cmath>

#include "geometry/random.h"
#include "model/matrix.h"
#include "model/solid.h"

// Clear leaves the emptied solid attached, so it is deleted here.
CGLObject::~CGLObject() {
    Clear();
    delete m_pSolid;
}

void CGLObject::Clear() {
    if (m_pSolid != nullptr) {
        m_pSolid->Clear();
    }
    while (!m_Children.empty()) {
        CGLObject* child = m_Children.front();
        m_Children.pop_front();
        child->Clear();
        delete child;
    }
}

void CGLObject::Step() {
    // A bouncing tick reverses the velocity and then moves twice by it.
    if ((m_Name == "RED_UNIT" || m_Name == "BLUE_UNIT") && std::fabs(m_Position.y) > 3.0f) {
        m_Velocity.y = -m_Velocity.y;
        // From y = 3.05 at 0.05 per tick, this move gives about 3.00 and the next 2.95, which is
        // inside the limit again, so the following tick does not flip back.
        m_Position = m_Position + m_Velocity;
    }
    m_Position = m_Position + m_Velocity;
    m_Rotation[0] += m_Spin.x;
    m_Rotation[1] += m_Spin.y;
    m_Rotation[2] += m_Spin.z;
    for (CGLObject* child : m_Children) {
        child->Step();
    }
}

namespace {
// One of -0.5, -0.4, ..., 0.4: the integer lies in -5 .. 4, the factor is 0.1f widened.
float RandomTenth() {
    // A draw of 17 gives 7 - 5 = 2 and so 0.2.
    return static_cast<float>((NextRandom() % 10 - 5) * static_cast<double>(0.1f));
}

void RotationCosSin(float degrees, float& c, float& s) {
    const double radians = degrees * 3.1415926 / 180.0;
    c = static_cast<float>(std::cos(radians));
    s = static_cast<float>(std::sin(radians));
}
} // namespace

void CGLObject::RandomizeMotion() {
    // One draw per statement: the order of rand() calls is part of the behaviour.
    m_Velocity.x = RandomTenth();
    m_Velocity.y = RandomTenth();
    m_Velocity.z = RandomTenth();
    m_Spin.x = RandomTenth();
    m_Spin.y = RandomTenth();
    m_Spin.z = RandomTenth();
    for (CGLObject* child : m_Children) {
        child->RandomizeMotion();
    }
}

void MatrixRotateX(float* m, float degrees) {
    float c, s;
    RotationCosSin(degrees, c, s);
    MatrixLoadIdentity(m);
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void MatrixRotateY(float* m, float degrees) {
    float c, s;
    RotationCosSin(degrees, c, s);
    MatrixLoadIdentity(m);
    // A positive angle turns x towards z, the opposite sense to the y-to-z and x-to-y cycle of the
    // other two.
    m[0] = c;
    m[2] = s;
    m[8] = -s;
    m[10] = c;
}

void MatrixRotateZ(float* m, float degrees) {
    float c, s;
    RotationCosSin(degrees, c, s);
    MatrixLoadIdentity(m);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void CGLObject::GetOwnRotation(float* r) const {
    float rx[16], ry[16], rz[16], xy[16];
    MatrixRotateX(rx, static_cast<float>(m_Rotation[2]));
    MatrixRotateY(ry, static_cast<float>(m_Rotation[1]));
    MatrixRotateZ(rz, -static_cast<float>(m_Rotation[0]));
    MatrixMultiply(xy, rx, ry);
    MatrixMultiply(r, xy, rz);
}

void CGLObject::GetPointMatrix(float* m) const {
    float scale[3][16];
    for (int axis = 0; axis < 3; ++axis) {
        MatrixLoadIdentity(scale[axis]);
        // 5 * axis picks the diagonal elements 0, 5 and 10.
        scale[axis][5 * axis] = static_cast<float>(m_Scale[axis]);
    }

    float a[16], b[16];
    GetOwnRotation(b);
    // Scaling after the turn stretches along the fixed axes, not the solid's own.
    MatrixMultiply(a, b, scale[0]);
    MatrixMultiply(b, a, scale[1]);
    MatrixMultiply(m, b, scale[2]);
}

Vector_3D CGLObject::RotatePoint(Vector_3D p) const {
    float m[16];
    GetPointMatrix(m);
    return MatrixTransformPoint(m, p);
}
