#include "draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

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

void ReleaseQuadric(GLUquadric* quadric) {
    gluDeleteQuadric(quadric);
}

} // namespace

void InstallQuadricRelease() {
    CGLObject::s_ReleaseQuadric = &ReleaseQuadric;
}

void CGLObject::Draw() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    SetMaterial(GL_FRONT_AND_BACK, m_Material);
    // Drawn after the opaque units, without depth test: what lies behind shows through.
    if (m_bTransparent) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_SRC_COLOR);
    }
    glEnable(GL_LIGHTING);
    glTranslatef(m_Position.y, m_Position.z, -m_Position.x);
    glRotatef(static_cast<float>(m_Rotation[0]), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(m_Rotation[1]), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(m_Rotation[2]), 0.0f, 0.0f, 1.0f);
    glScalef(static_cast<float>(m_Scale[1]), static_cast<float>(m_Scale[2]),
             static_cast<float>(m_Scale[0]));
    if (m_bDrawGeometry) {
        DrawGeometry();
    }
    if (m_bTransparent) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glPopMatrix();
    // After the pop: a child's placement is not combined with its parent's.
    for (CGLObject* child : m_Children) {
        child->Draw();
    }
}

void CGLObject::DrawGeometry() {
    SetMaterial(GL_FRONT_AND_BACK, m_Material);
    const bool isPlane = m_Kind == "PLANE_OBJ";
    if (!isPlane && m_pQuadric == nullptr) {
        m_pQuadric = gluNewQuadric();
    }
    if (isPlane) {
        if (m_pSolid != nullptr) {
            for (const CPlaneArea* face : m_pSolid->m_Faces) {
                DrawFace(face);
            }
        }
        return;
    }
    if (m_pQuadric == nullptr) {
        return; // out of memory in GLU: nothing to draw with
    }
    if (m_Kind == "UFO_OBJ" || m_Kind == "SPHERE_OBJ" || m_Kind == "TEA_POT") {
        gluSphere(m_pQuadric, m_Size.x, 20, 20);
    } else if (m_Kind == "CONE_OBJ") {
        gluCylinder(m_pQuadric, m_Size.x, 0.0, m_Size.y, 20, 20);
    } else if (m_Kind == "DISK_OBJ") {
        gluDisk(m_pQuadric, m_Size.x, m_Size.y, 32, 32);
    } else if (m_Kind == "PARTIAL_DISK_OBJ") {
        gluPartialDisk(m_pQuadric, m_Size.x, m_Size.y, 32, 32, m_PartialStart, m_PartialSweep);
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
