#include "draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/face.h"
#include "model/measure.h"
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

// One tessellator serves every face; like a quadric it holds client-side state only.
struct TessDeleter {
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

// What one tessellation collects: the triangles' corners, the points the combine
// callback makes (kept until the polygon ends, released with the context) and whether
// GLU reported an error.
struct TessContext {
    std::deque<std::array<GLdouble, 3>> made;
    std::vector<float> corners;
    bool failed = false;
};

void GLAPIENTRY OnTessBegin(GLenum type, void* data) {
    // The edge flag callback below makes GLU hand out separate triangles only.
    if (type != GL_TRIANGLES) {
        static_cast<TessContext*>(data)->failed = true;
    }
}
void GLAPIENTRY OnTessVertex(void* vertex, void* data) {
    const auto* p = static_cast<const GLdouble*>(vertex);
    auto& corners = static_cast<TessContext*>(data)->corners;
    corners.push_back(static_cast<float>(p[0]));
    corners.push_back(static_cast<float>(p[1]));
    corners.push_back(static_cast<float>(p[2]));
}
void GLAPIENTRY OnTessEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnTessEnd(void*) {}
void GLAPIENTRY OnTessCombine(const GLdouble coords[3], void* [4], const GLfloat[4], void** out,
                              void* data) {
    auto& made = static_cast<TessContext*>(data)->made;
    made.push_back({coords[0], coords[1], coords[2]});
    *out = made.back().data();
}
void GLAPIENTRY OnTessError(GLenum, void* data) {
    static_cast<TessContext*>(data)->failed = true;
}

// Null when GLU is out of memory; then the next face tries again.
GLUtesselator* SharedTessellator() {
    static std::unique_ptr<GLUtesselator, TessDeleter> tess;
    if (tess == nullptr) {
        tess.reset(gluNewTess());
        if (tess == nullptr) {
            return nullptr;
        }
        using Callback = void(GLAPIENTRY*)();
        gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(OnTessBegin));
        gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(OnTessVertex));
        gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA,
                        reinterpret_cast<Callback>(OnTessEdgeFlag));
        gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<Callback>(OnTessEnd));
        gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA,
                        reinterpret_cast<Callback>(OnTessCombine));
        gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(OnTessError));
        gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    }
    return tess.get();
}

// The face's rings as GLU contours (odd winding, about the face's normal), cut into
// triangles wound like the own ring. Empty when GLU fails.
std::vector<float> Tessellate(const CPlaneArea& face) {
    GLUtesselator* tess = SharedTessellator();
    if (tess == nullptr) {
        return {};
    }
    // Every input point stays put until the polygon ends: GLU keeps the pointers.
    std::deque<std::array<GLdouble, 3>> points;
    TessContext context;
    gluTessNormal(tess, face.m_Normal.x, face.m_Normal.y, face.m_Normal.z);
    gluTessBeginPolygon(tess, &context);
    const auto contour = [&](const CPlaneArea& ring) {
        gluTessBeginContour(tess);
        for (const Vector_3D* v : ring.m_Vertices) {
            points.push_back({v->x, v->y, v->z});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    };
    contour(face);
    for (const CPlaneArea* hole : face.m_Children) {
        if (hole->m_Vertices.size() >= 3) {
            contour(*hole);
        }
    }
    gluTessEndPolygon(tess);
    if (context.failed || context.corners.size() % 9 != 0) {
        return {};
    }
    // GLU winds its triangles counter-clockwise about the normal; a ring that winds
    // against its normal is drawn wound as it was (which side is the front stays).
    if (measure::RingSign(face) < 0) {
        for (std::size_t t = 0; t < context.corners.size(); t += 9) {
            std::swap_ranges(context.corners.begin() + static_cast<long>(t + 3),
                             context.corners.begin() + static_cast<long>(t + 6),
                             context.corners.begin() + static_cast<long>(t + 6));
        }
    }
    return std::move(context.corners);
}

// Works out on a face's first draw how it is drawn (see CPlaneArea::Drawing).
void Examine(const CPlaneArea& face) {
    using Kind = CPlaneArea::Drawing::Kind;
    if (face.m_Drawing.kind != Kind::Unexamined) {
        return;
    }
    if (IsConvexForDrawing(face)) {
        face.m_Drawing.kind = Kind::Polygon;
        return;
    }
    std::vector<float> corners = Tessellate(face);
    if (corners.empty()) {
        face.m_Drawing.kind = Kind::Polygon; // GLU could not: drawn as before, as one polygon
        return;
    }
    face.m_Drawing.kind = Kind::Triangles;
    face.m_Drawing.corners = std::move(corners);
}

} // namespace

bool IsConvexForDrawing(const CPlaneArea& face) {
    if (HasHoles(face)) {
        return false;
    }
    const std::vector<const Vector_3D*> ring(face.m_Vertices.begin(), face.m_Vertices.end());
    const std::size_t n = ring.size();
    const double nx = face.m_Normal.x, ny = face.m_Normal.y, nz = face.m_Normal.z;
    bool left = false;
    bool right = false;
    for (std::size_t k = 0; k < n && !(left && right); ++k) {
        const Vector_3D& a = *ring[(k + n - 1) % n];
        const Vector_3D& b = *ring[k];
        const Vector_3D& c = *ring[(k + 1) % n];
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
        const double vx = double(c.x) - b.x, vy = double(c.y) - b.y, vz = double(c.z) - b.z;
        const double turn =
            (uy * vz - uz * vy) * nx + (uz * vx - ux * vz) * ny + (ux * vy - uy * vx) * nz;
        // Corners on a straight stretch, within float rounding, turn neither way.
        const double tolerance =
            1e-6 * std::sqrt((ux * ux + uy * uy + uz * uz) * (vx * vx + vy * vy + vz * vz));
        left = left || turn > tolerance;
        right = right || turn < -tolerance;
    }
    return !(left && right);
}

void DrawUnit(const CGLObject& unit, bool seeThrough) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    SetMaterial(GL_FRONT_AND_BACK, unit.m_Material);
    const bool transparent = seeThrough || unit.m_bTransparent;
    // Drawn after the opaque units, without depth test: what lies behind shows through.
    if (transparent) {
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
    if (transparent) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glPopMatrix();
    // After the pop: a child's placement is not combined with its parent's.
    for (const CGLObject* child : unit.m_Children) {
        DrawUnit(*child, seeThrough);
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
    Examine(*face);
    if (face->m_Drawing.kind == CPlaneArea::Drawing::Kind::Triangles) {
        const std::vector<float>& corners = face->m_Drawing.corners;
        glBegin(GL_TRIANGLES);
        for (std::size_t k = 0; k < corners.size(); k += 3) {
            glVertex3f(corners[k], corners[k + 1], corners[k + 2]);
        }
        glEnd();
        return;
    }
    glBegin(GL_POLYGON);
    for (const Vector_3D* v : face->m_Vertices) {
        glVertex3f(v->x, v->y, v->z);
    }
    glEnd();
}
