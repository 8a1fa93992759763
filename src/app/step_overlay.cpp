/*
 * Draws the picked face's overlay in fixed-function GL, and a run's solid through DrawUnit. For
 * each draw, FramesOf reads the global units anew and yields two placements, one for the face, its
 * plane, the section and the chords, and one for the lifted pieces. DrawStepOverlay applies each
 * under its own matrix push and emits the points unchanged. With the depth test off, drawing order
 * alone decides what lies on top: square, face, chords, section, pieces.
 */
#include "step_overlay.h"

#include <GL/gl.h>

#include "draw.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "step_palette.h"

namespace {

// Dividing by 255.0f keeps the fraction: 240 gives about 0.94, where integer division would give
// 0.
void Colour(const StepRgb& c, float alpha) {
    glColor4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

void Vertex(const Vector_3D& v) {
    glVertex3f(v.x, v.y, v.z);
}

// GL_LINE_LOOP joins the last point to the first, so a ring need not repeat its first point.
void Loop(const std::vector<Vector_3D>& ring) {
    glBegin(GL_LINE_LOOP);
    for (const Vector_3D& v : ring) {
        Vertex(v);
    }
    glEnd();
}

// A fan: exact for convex rings, a rough fill for the others (their outlines are exact).
void Fan(const std::vector<Vector_3D>& ring) {
    glBegin(GL_POLYGON);
    for (const Vector_3D& v : ring) {
        Vertex(v);
    }
    glEnd();
}

} // namespace

const CGLObject* ResultUnitOf(FaceSide side) {
    return side == FaceSide::Red && g_pResultBlue != nullptr ? g_pResultBlue : g_pResultRed;
}

namespace {

// A null unit gives an unplaced frame, which Place turns into no transform.
OverlayFrame FrameOf(const CGLObject* unit) {
    OverlayFrame frame;
    if (unit == nullptr) {
        return frame;
    }
    frame.placed = true;
    frame.position = unit->m_Position;
    for (int k = 0; k < 3; ++k) {
        frame.rotation[k] = unit->m_Rotation[k];
        frame.scale[k] = unit->m_Scale[k];
    }
    return frame;
}

// As DrawUnit places a unit.
void Place(const OverlayFrame& frame) {
    if (!frame.placed) {
        return;
    }
    // Position and scale change axes: GL x, y, z take components 1, 2 and 0, with 0 negated for
    // the position only. A position of (1, 2, 3) translates by (2, 3, -1). GL applies the last
    // call to the points first, so they are scaled, turned about z, x and y, then moved;
    // reordering the calls changes the placement.
    glTranslatef(frame.position.y, frame.position.z, -frame.position.x);
    glRotatef(static_cast<float>(frame.rotation[0]), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(frame.rotation[1]), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(frame.rotation[2]), 0.0f, 0.0f, 1.0f);
    glScalef(static_cast<float>(frame.scale[1]), static_cast<float>(frame.scale[2]),
             static_cast<float>(frame.scale[0]));
}

} // namespace

StepOverlayFrames FramesOf(FaceSide side) {
    const CGLObject* pair = side == FaceSide::Red ? g_pRedUnit : g_pBlueUnit;
    StepOverlayFrames frames;
    frames.pieces = FrameOf(ResultUnitOf(side));
    frames.face = pair != nullptr ? OverlayFrame{} : frames.pieces;
    return frames;
}

void DrawStepOverlay(const StepOverlay& overlay) {
    const StepOverlayFrames frames = FramesOf(overlay.side);
    // The colour buffer group holds the blend function and colour mask, the depth group the depth
    // mask, so the final pop restores them too.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The frame stays opaque where the overlay blends in: a grab of the window composes
    // the view by its alpha.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Place(frames.face);

    if (overlay.hasSquare) {
        Colour(step_palette::kPlane, 0.18f);
        glBegin(GL_QUADS);
        for (const Vector_3D& v : overlay.square) {
            Vertex(v);
        }
        glEnd();
        glLineWidth(1.0f);
        Colour(step_palette::kPlane, 0.6f);
        Loop({overlay.square.begin(), overlay.square.end()});
    }

    if (!overlay.face.empty()) {
        Colour(step_palette::kFace, 0.45f);
        Fan(overlay.face);
        glLineWidth(3.0f);
        Colour(step_palette::kFace, 1.0f);
        Loop(overlay.face);
    }

    glLineWidth(1.5f);
    Colour(step_palette::kChord, 0.9f);
    glBegin(GL_LINES);
    for (const auto& chord : overlay.chords) {
        Vertex(chord[0]);
        Vertex(chord[1]);
    }
    glEnd();

    glLineWidth(2.5f);
    Colour(step_palette::kSection, 1.0f);
    for (const auto& ring : overlay.sectionRings) {
        Loop(ring);
    }

    // Back to the camera's matrix before the second placement; otherwise, with the pair gone, the
    // result unit's transform would apply twice to the pieces.
    glPopMatrix();
    glPushMatrix();
    Place(frames.pieces);
    for (const auto& piece : overlay.lifted) {
        Colour(step_palette::kPiece, 0.55f);
        Fan(piece);
        glLineWidth(2.5f);
        Colour(step_palette::kPiece, 1.0f);
        Loop(piece);
    }
    glPopMatrix();
    glPopAttrib();
}

void DrawRunSolid(const CPlaneObject& solid, const CGLObject& unit, bool seeThrough) {
    // A unit at the default placement that borrows the solid for one draw.
    CGLObject look;
    look.m_Kind = unit.m_Kind;
    look.m_Material = unit.m_Material;
    look.m_bTransparent = unit.m_bTransparent;
    look.m_bDrawGeometry = unit.m_bDrawGeometry;
    look.m_pSolid = const_cast<CPlaneObject*>(&solid);
    DrawUnit(look, seeThrough);
    // Cleared before look is destroyed, because the solid still belongs to the caller.
    look.m_pSolid = nullptr;
}
