#include "draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>
#include <string>

#include "model/face.h"
#include "model/solid.h"
#include "scene/unit.h"

namespace {

void SetMaterial(GLenum side, const CMaterialColors& m) {
    glMaterialfv(side, GL_AMBIENT, m.m_Ambient);
    glMaterialfv(side, GL_DIFFUSE, m.m_Diffuse);
    glMaterialfv(side, GL_SPECULAR, m.m_Specular);
    glMaterialfv(side, GL_SHININESS, &m.m_Shininess);
    glMaterialfv(side, GL_EMISSION, m.m_Emission);
}

// One quadric serves every unit of a quadric kind. A GLU quadric holds only client-side
// settings (no GL object), so it does not belong to a context and may live until exit.
struct QuadricDeleter {
    void operator()(GLUquadric* quadric) const { gluDeleteQuadric(quadric); }
};

// Null when GLU is out of memory; then the next draw tries again.
GLUquadric* SharedQuadric() {
    static std::unique_ptr<GLUquadric, QuadricDeleter> quadric;
    if (quadric == nullptr) {
        quadric.reset(gluNewQuadric());
    }
    if (quadric != nullptr) {
        // The settings of a fresh quadric, set again so that every unit draws as with
        // a quadric of its own.
        gluQuadricDrawStyle(quadric.get(), GLU_FILL);
        gluQuadricNormals(quadric.get(), GLU_SMOOTH);
        gluQuadricOrientation(quadric.get(), GLU_OUTSIDE);
        gluQuadricTexture(quadric.get(), GL_FALSE);
    }
    return quadric.get();
}

} // namespace

void DrawUnit(const CGLObject& unit) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    SetMaterial(GL_FRONT_AND_BACK, unit.m_Material);
    // Drawn after the opaque units, without depth test: what lies behind shows through.
    if (unit.m_bTransparent) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_SRC_COLOR);
    }
    glEnable(GL_LIGHTING);
    glTranslatef(unit.m_Position.y, unit.m_Position.z, -unit.m_Position.x);
    glRotatef(static_cast<float>(unit.m_Rotation[0]), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(unit.m_Rotation[1]), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(unit.m_Rotation[2]), 0.0f, 0.0f, 1.0f);
    glScalef(static_cast<float>(unit.m_Scale[1]), static_cast<float>(unit.m_Scale[2]),
             static_cast<float>(unit.m_Scale[0]));
    if (unit.m_bDrawGeometry) {
        DrawUnitGeometry(unit);
    }
    if (unit.m_bTransparent) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glPopMatrix();
    // After the pop: a child's placement is not combined with its parent's.
    for (const CGLObject* child : unit.m_Children) {
        DrawUnit(*child);
    }
}

void DrawUnitGeometry(const CGLObject& unit) {
    SetMaterial(GL_FRONT_AND_BACK, unit.m_Material);
    if (unit.m_Kind == "PLANE_OBJ") {
        if (unit.m_pSolid != nullptr) {
            for (const CPlaneArea* face : unit.m_pSolid->m_Faces) {
                DrawFace(face);
            }
        }
        return;
    }
    GLUquadric* quadric = SharedQuadric();
    if (quadric == nullptr) {
        return; // out of memory in GLU: nothing to draw with
    }
    const std::string& kind = unit.m_Kind;
    const Vector_3D& size = unit.m_Size;
    if (kind == "UFO_OBJ" || kind == "SPHERE_OBJ" || kind == "TEA_POT") {
        gluSphere(quadric, size.x, 20, 20);
    } else if (kind == "CONE_OBJ") {
        gluCylinder(quadric, size.x, 0.0, size.y, 20, 20);
    } else if (kind == "DISK_OBJ") {
        gluDisk(quadric, size.x, size.y, 32, 32);
    } else if (kind == "PARTIAL_DISK_OBJ") {
        gluPartialDisk(quadric, size.x, size.y, 32, 32, unit.m_PartialStart, unit.m_PartialSweep);
    }
}

void DrawFace(const CPlaneArea* face) {
    if (face->m_Vertices.empty()) {
        return;
    }
    glEnable(GL_LIGHTING);
    SetMaterial(GL_FRONT, face->m_Material);
    glEnable(GL_AUTO_NORMAL);
    glNormal3f(face->m_Normal.x, face->m_Normal.y, face->m_Normal.z);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_POLYGON);
    for (const Vector_3D* v : face->m_Vertices) {
        glVertex3f(v->x, v->y, v->z);
    }
    glEnd();
}
