// The view's GL state, its projection on resize, and what it draws, read back.

#include <QSignalSpy>
#include <QTest>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/draw.h"
#include "app/mainframe.h"
#include "geometry/random.h"
#include "gui_support.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

using Matrix = std::array<GLfloat, 16>;

// Wants a query name such as GL_PROJECTION_MATRIX, not the mode name GL_PROJECTION. The 16 values
// come column by column, so a translation sits in elements 12 to 14. The view's context must be
// current when it is called.
Matrix CurrentMatrix(GLenum which) {
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

// The projection gluPerspective makes for these values, on a scratch stack entry.
Matrix PerspectiveOf(double aspect) {
    // The push keeps the projection under test intact, so a comparison may evaluate CurrentMatrix
    // and this function in either order. On return the matrix mode is GL_MODELVIEW, whatever it
    // was on entry.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // gluPerspective multiplies the matrix already there, which is why the identity is loaded
    // first. The planes 1 and 20 repeat the values that setUpStateMatchesInitGL expects in
    // g_NearPlane and g_FarPlane; a change to those has to be made here too.
    gluPerspective(30.0, aspect, 1.0, 20.0);
    const Matrix m = CurrentMatrix(GL_PROJECTION_MATRIX);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return m;
}

// GL answers this query for one side at a time, so the side must be GL_FRONT or GL_BACK;
// GL_FRONT_AND_BACK is an error here. The array has room for the four values of a colour.
std::array<GLfloat, 4> MaterialOf(GLenum side, GLenum what) {
    std::array<GLfloat, 4> v{};
    glGetMaterialfv(side, what, v.data());
    return v;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init before each test and
// each data row. The tests share one view, one GL context and the global g_ObjectList, so state
// that one of them leaves behind is seen by the next unless init or the test puts it back.
class ViewTest : public QObject {
    Q_OBJECT

  private:
    RecordingView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

    // Draws the current g_ObjectList and reads the result back. Tests take widths and heights from
    // the returned image, not from the widget, because the device pixel ratio can make the two
    // differ.
    QImage Frame() {
        m_View->RenderScene();
        return m_View->grabFramebuffer();
    }

    // Everything that is not background, with one unit alone in the scene.
    PixelSet Footprint(CGLObject* unit) {
        // Clearing before and after means the set holds this unit's pixels alone, and that the
        // next call starts empty. The callers build a new unit for each call and do not use the
        // pointer again once it has been passed in.
        ClearScene();
        g_ObjectList.push_back(unit);
        const PixelSet set = Collect(Frame(), [](QRgb p) { return !IsBackground(p); });
        ClearScene();
        return set;
    }

  private slots:
    void initTestCase() {
        QVERIFY(OpenTestFrame(m_Frame, m_View));
        m_View->m_bPlaying = 0;
    }

    void cleanupTestCase() {
        // The scene is emptied while the frame still exists, so no test unit is left in the global
        // list when the frame goes down.
        ClearScene();
        m_Frame.reset();
    }

    // A failed QCOMPARE or QVERIFY returns from its slot at once and skips the lines after it.
    // Resetting the scene, the playing flag and the angles here, before the next test, keeps such
    // a failure from spreading.
    void init() {
        ClearScene();
        m_View->m_bPlaying = 0;
        m_View->m_RotX = m_View->m_RotY = m_View->m_RotZ = 0.0f;
    }

    // Declared before the other tests on purpose: it reads the GL state as start-up left it, and
    // later tests change materials, matrices and switches in the same context.
    void setUpStateMatchesInitGL() {
        m_View->makeCurrent();
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        QCOMPARE(clear[0], 1.0f);
        QCOMPARE(clear[1], 0.96f);
        QCOMPARE(clear[2], 0.866f);
        QCOMPARE(clear[3], 1.0f);
        GLfloat depthClear = 0.0f;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
        QCOMPARE(depthClear, 1.0f);

        const struct {
            GLenum what;
            std::array<GLfloat, 4> value;
        } light[] = {
            {GL_AMBIENT, {0.5f, 0.5f, 0.5f, 1.0f}},
            {GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f}},
            // Eye coordinates: the same numbers only when given with the identity.
            {GL_POSITION, {-20.0f, 0.0f, 20.0f, 1.0f}},
        };
        for (const auto& row : light) {
            std::array<GLfloat, 4> got{};
            glGetLightfv(GL_LIGHT1, row.what, got.data());
            QCOMPARE(got, row.value);
        }
        QVERIFY(glIsEnabled(GL_LIGHT1));
        // GL_LIGHT0 must stay off, or the scene would be lit by a second source and the colours
        // that the pixel tests classify would shift.
        QVERIFY(!glIsEnabled(GL_LIGHT0));
        QVERIFY(glIsEnabled(GL_DEPTH_TEST));

        GLint value = 0;
        glGetIntegerv(GL_SHADE_MODEL, &value);
        QCOMPARE(value, GLint(GL_SMOOTH));
        glGetIntegerv(GL_DEPTH_FUNC, &value);
        QCOMPARE(value, GLint(GL_LEQUAL));
        glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
        QCOMPARE(value, GLint(GL_NICEST));
        glGetIntegerv(GL_DEPTH_BITS, &value);
        QVERIFY2(value >= 24, "a depth buffer of at least 24 bits");

        // GL works in device pixels, so the aspect comes from the rounded pixel sizes. A 401 by
        // 300 widget at ratio 1.5 has 602 by 450 pixels and an aspect of 1.3378, not the 1.3367 of
        // the widget size.
        const double ratio = m_View->devicePixelRatioF();
        const double aspect =
            std::round(m_View->width() * ratio) / std::round(m_View->height() * ratio);
        // QCOMPARE allows a small tolerance for single floats, but compares arrays element by
        // element for equality. The two matrices must therefore match exactly, not just nearly.
        QCOMPARE(CurrentMatrix(GL_PROJECTION_MATRIX), PerspectiveOf(aspect));
        m_View->doneCurrent();

        QCOMPARE(m_View->m_Distance, 10.5f);
        QCOMPARE(g_NearPlane, 1.0f);
        QCOMPARE(g_FarPlane, 20.0f);
    }

    void resizeKeepsOnePixelAndTheFieldOfView_data() {
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::addColumn<int>("viewportHeight");
        QTest::addColumn<double>("aspect");
        // A height of 0 would make the aspect a division by zero. The row expects it to be raised
        // to 1, which gives a viewport height of 1 and an aspect of 400 / 1 = 400.
        QTest::newRow("zero height") << 400 << 0 << 1 << 400.0;
        QTest::newRow("wide") << 640 << 200 << 200 << 3.2;
        QTest::newRow("tall") << 100 << 300 << 300 << 100.0 / 300.0;
    }

    void resizeKeepsOnePixelAndTheFieldOfView() {
        QFETCH(int, cx);
        QFETCH(int, cy);
        QFETCH(int, viewportHeight);
        QFETCH(double, aspect);
        m_View->makeCurrent();
        glMatrixMode(GL_MODELVIEW);
        // Moves the modelview matrix away from the identity, so that finding the identity further
        // down proves OnSize loaded it and did not merely leave it alone.
        glTranslatef(1.0f, 2.0f, 3.0f);
        m_View->OnSize(cx, cy);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        QCOMPARE(viewport[0], 0);
        QCOMPARE(viewport[1], 0);
        QCOMPARE(viewport[2], cx);
        QCOMPARE(viewport[3], viewportHeight);
        QCOMPARE(CurrentMatrix(GL_PROJECTION_MATRIX), PerspectiveOf(aspect));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        QCOMPARE(mode, GLint(GL_MODELVIEW));
        Matrix identity{};
        // Elements 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix. PerspectiveOf touches
        // only the projection stack, so the modelview matrix read here is the one OnSize left.
        identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
        QCOMPARE(CurrentMatrix(GL_MODELVIEW_MATRIX), identity);
        // Later tests draw with this same view, so its real size in device pixels has to go back
        // into the viewport and the projection.
        const double ratio = m_View->devicePixelRatioF();
        m_View->OnSize(qRound(m_View->width() * ratio), qRound(m_View->height() * ratio));
        m_View->doneCurrent();
    }

    void creationSeedsTheGenerator() {
        CChildView::s_FixedSeed = 4321u;
        // Seeding with 1 first makes sure that a match with seed 4321 can come only from the new
        // view's creation. The comparison also fails if creation draws numbers after seeding,
        // because first would then be a later number of the sequence.
        SeedRandom(1u);
        auto* other = new CChildView();
        const int first = NextRandom();
        SeedRandom(4321u);
        QCOMPARE(first, NextRandom());
        delete other;
        // Both globals outlive the second view: the fixed seed is emptied again, and g_pView is
        // pointed at the view that the remaining tests use.
        CChildView::s_FixedSeed.reset();
        g_pView = m_View;
    }

    void emptySceneShowsTheClearColour() {
        const QImage image = Frame();
        // Checked first because a null image has no pixels, and the count of 0 below would then
        // pass without anything having been drawn.
        QVERIFY(!image.isNull());
        const PixelSet other = Collect(image, [](QRgb p) { return !IsBackground(p); });
        QCOMPARE(other.count, 0);
    }

    void resetPutsRedLeftAndBlueRight_data() {
        QTest::addColumn<unsigned>("seed");
        // ResetScene is run after seeding the generator, so several seeds are tried: the sides
        // must hold for different random sequences, not for one lucky start.
        for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void resetPutsRedLeftAndBlueRight() {
        QFETCH(unsigned, seed);
        SeedRandom(seed);
        ResetScene();
        const QImage image = Frame();
        const int centre = image.width() / 2;
        const PixelSet red = Collect(image, IsRed);
        const PixelSet blue = Collect(image, IsBlue);
        // The counts come before the limits, since the extent of an empty set would say nothing.
        // The limits are strict: in an image 800 wide the centre is column 400, so red may reach
        // column 399 and blue may start at 401.
        QVERIFY(red.count > 100);
        QVERIFY(blue.count > 100);
        QVERIFY2(red.maxX < centre, "no red pixel right of the centre");
        QVERIFY2(blue.minX > centre, "no blue pixel left of the centre");
    }

    // y to the right, z up, x into the screen.
    void placementPermutesTheAxes() {
        const PixelSet atOrigin = Footprint(PlaceUnit(2, 0x0000FF, 0.0f, 0.0f, 0.0f));
        const PixelSet left = Footprint(PlaceUnit(2, 0x0000FF, 0.0f, -1.5f, 0.0f));
        const PixelSet up = Footprint(PlaceUnit(2, 0x0000FF, 0.0f, 0.0f, 1.5f));
        const PixelSet away = Footprint(PlaceUnit(2, 0x0000FF, 2.0f, 0.0f, 0.0f));
        QVERIFY(atOrigin.count > 1000);
        // A tenth of the frame height, 60 pixels in a frame of 600, sets a real move apart from
        // the 3 pixels allowed as noise. Image rows count downwards, so the unit moved up must
        // have the smaller CentreY.
        const double step = m_View->grabFramebuffer().height() * 0.1;
        QVERIFY(left.CentreX() < atOrigin.CentreX() - step);
        QVERIFY(std::abs(left.CentreY() - atOrigin.CentreY()) < 3.0);
        QVERIFY(up.CentreY() < atOrigin.CentreY() - step);
        QVERIFY(std::abs(up.CentreX() - atOrigin.CentreX()) < 3.0);
        QVERIFY(std::abs(away.CentreX() - atOrigin.CentreX()) < 3.0);
        QVERIFY(std::abs(away.CentreY() - atOrigin.CentreY()) < 3.0);
        // Depth shows only as size. Seen from 10.5 away, a unit moved 2 further shrinks to about
        // (10.5 / 12.5) squared, or 0.71 of its area, which is below the limit of 0.8.
        QVERIFY(away.count < atOrigin.count * 0.8);
    }

    void childrenAreNotPlacedByTheirParent() {
        CGLObject* parent = PlaceUnit(2, 0x0000FF, 0.0f, -1.5f, 0.0f);
        // Switches off the parent's own geometry while its children are still drawn. If the
        // parent's offset of -1.5 reached the child, the family's centre would lie to the left of
        // the child drawn alone.
        parent->m_bDrawGeometry = 0;
        parent->m_Children.push_back(PlaceUnit(2, 0xFF0000, 0.0f, 0.0f, 0.0f));
        const PixelSet family = Footprint(parent);
        const PixelSet alone = Footprint(PlaceUnit(2, 0xFF0000, 0.0f, 0.0f, 0.0f));
        QCOMPARE(family.count, alone.count);
        QCOMPARE(family.CentreX(), alone.CentreX());
    }

    void viewAnglesTurnTheScene() {
        // Turned 90 degrees about the vertical axis, a unit left of the centre comes
        // towards the viewer, in front of the centre.
        const PixelSet left = Footprint(PlaceUnit(2, 0x0000FF, 0.0f, -2.0f, 0.0f));
        m_View->m_RotY = 90.0f;
        const PixelSet turned = Footprint(PlaceUnit(2, 0x0000FF, 0.0f, -2.0f, 0.0f));
        // The angle goes back to 0 before the reference unit is drawn, because Footprint renders
        // with whatever angles the view holds at that moment.
        m_View->m_RotY = 0.0f;
        const PixelSet atOrigin = Footprint(PlaceUnit(2, 0x0000FF, 0.0f, 0.0f, 0.0f));
        QVERIFY(left.CentreX() < atOrigin.CentreX() - 20.0);
        QVERIFY(std::abs(turned.CentreX() - atOrigin.CentreX()) < 3.0);
        QVERIFY(turned.count > atOrigin.count);
    }

    void quadricKindsDraw_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("draws");
        for (const char* kind :
             {"UFO_OBJ", "SPHERE_OBJ", "TEA_POT", "CONE_OBJ", "DISK_OBJ", "PARTIAL_DISK_OBJ"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << true;
        }
        // These two rows expect a blank frame: a kind that is not known, and a plane unit without
        // a solid, must draw nothing instead of falling back to some other shape.
        QTest::newRow("unknown kind") << QStringLiteral("CUBE_OBJ") << false;
        QTest::newRow("plane kind without solid") << QStringLiteral("PLANE_OBJ") << false;
    }

    void quadricKindsDraw() {
        QFETCH(QString, kind);
        QFETCH(bool, draws);
        auto* unit = new CGLObject();
        unit->m_Kind = kind.toStdString();
        unit->m_Size = Vector_3D(0.5f, 1.0f, 1.0f);
        const PixelSet set = Footprint(unit);
        QCOMPARE(set.count > 0, draws);
    }

    // All quadric kinds draw with one shared GLU quadric: a kind must draw the same
    // pixels whichever kinds were drawn before it.
    void quadricKindsDrawTheSameInAnyOrder() {
        const char* kinds[] = {"SPHERE_OBJ", "CONE_OBJ", "DISK_OBJ", "PARTIAL_DISK_OBJ"};
        const auto frameOf = [this](const char* kind) {
            ClearScene();
            auto* unit = new CGLObject();
            unit->m_Kind = kind;
            unit->m_Size = Vector_3D(0.5f, 1.0f, 1.0f);
            unit->m_Rotation[1] = 35.0; // shows the cone's and the disks' shading
            g_ObjectList.push_back(unit);
            // RGB32 ignores alpha, so the image comparison below depends on the visible colours
            // alone.
            const QImage image = Frame().convertToFormat(QImage::Format_RGB32);
            ClearScene();
            return image;
        };
        std::vector<QImage> first;
        for (const char* kind : kinds) {
            first.push_back(frameOf(kind));
            QVERIFY(Collect(first.back(), [](QRgb p) { return !IsBackground(p); }).count > 0);
        }
        // Going backwards gives the kinds other predecessors: CONE_OBJ follows SPHERE_OBJ in the
        // first pass and DISK_OBJ in this one. A quadric setting that one kind leaves behind would
        // show up as a different image.
        for (int i = static_cast<int>(std::size(kinds)) - 1; i >= 0; --i) {
            QVERIFY2(frameOf(kinds[i]) == first[static_cast<std::size_t>(i)], kinds[i]);
        }
    }

    void emptyFaceIssuesNothing() {
        m_View->makeCurrent();
        // The switches and the marker are set to values that DrawFace changes for a real face, as
        // faceMaterialGoesToTheFrontOnly shows. Finding them untouched means the face without
        // corners was left before any state was set.
        glDisable(GL_LIGHTING);
        glDisable(GL_AUTO_NORMAL);
        const GLfloat marker[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        glMaterialfv(GL_FRONT, GL_DIFFUSE, marker);
        CPlaneArea face;
        DrawFace(&face);
        QVERIFY(!glIsEnabled(GL_LIGHTING));
        QVERIFY(!glIsEnabled(GL_AUTO_NORMAL));
        QCOMPARE(MaterialOf(GL_FRONT, GL_DIFFUSE),
                 (std::array<GLfloat, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
        QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
        m_View->doneCurrent();
    }

    void faceMaterialGoesToTheFrontOnly() {
        std::unique_ptr<CGLObject> unit(MakeUnitForCode(1));
        // The low byte of the colour is red, so 0x0000FF gives a diffuse of (1, 0, 0, 1). With
        // green then set to 0.75, the front must read (1, 0.75, 0, 1), while the marker on the
        // back must survive.
        unit->m_pSolid->SetColor(0x0000FF);
        CPlaneArea* face = unit->m_pSolid->m_Faces.front();
        face->m_Material.m_Diffuse[1] = 0.75f;
        face->m_Material.m_Emission[2] = 0.125f;
        m_View->makeCurrent();
        const GLfloat marker[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        glMaterialfv(GL_BACK, GL_DIFFUSE, marker);
        glDisable(GL_LIGHTING);
        DrawFace(face);
        QVERIFY(glIsEnabled(GL_LIGHTING));
        QVERIFY(glIsEnabled(GL_AUTO_NORMAL));
        QCOMPARE(MaterialOf(GL_FRONT, GL_DIFFUSE),
                 (std::array<GLfloat, 4>{1.0f, 0.75f, 0.0f, 1.0f}));
        QCOMPARE(MaterialOf(GL_FRONT, GL_EMISSION),
                 (std::array<GLfloat, 4>{0.2f, 0.2f, 0.125f, 1.0f}));
        QCOMPARE(MaterialOf(GL_BACK, GL_DIFFUSE), (std::array<GLfloat, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
        GLfloat normal[3];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        // GL keeps the current normal as it was given, before any matrix is applied, so it can be
        // compared directly with the face's own.
        QCOMPARE(normal[0], face->m_Normal.x);
        QCOMPARE(normal[1], face->m_Normal.y);
        QCOMPARE(normal[2], face->m_Normal.z);
        GLint modes[2];
        glGetIntegerv(GL_POLYGON_MODE, modes);
        QCOMPARE(modes[0], GLint(GL_FILL));
        QCOMPARE(modes[1], GLint(GL_FILL));
        m_View->doneCurrent();
        unit->Clear();
    }

    void unitMaterialGoesToBothSides() {
        auto unit = std::make_unique<CGLObject>();
        // A plane unit without a solid has no faces to draw, so no face material can replace the
        // front values before they are read. The components not set here are the material's
        // defaults, and a change to those changes the expected numbers.
        unit->m_Kind = "PLANE_OBJ";
        unit->m_Material.m_Diffuse[0] = 0.5f;
        unit->m_Material.m_Shininess = 7.0f;
        m_View->makeCurrent();
        DrawUnit(*unit);
        for (GLenum side : {GLenum(GL_FRONT), GLenum(GL_BACK)}) {
            QCOMPARE(MaterialOf(side, GL_DIFFUSE),
                     (std::array<GLfloat, 4>{0.5f, 0.5f, 0.0f, 1.0f}));
            QCOMPARE(MaterialOf(side, GL_AMBIENT),
                     (std::array<GLfloat, 4>{0.25f, 0.25f, 0.25f, 0.5f}));
            GLfloat shininess = 0.0f;
            glGetMaterialfv(side, GL_SHININESS, &shininess);
            QCOMPARE(shininess, 7.0f);
        }
        QVERIFY(glIsEnabled(GL_LIGHTING));
        m_View->doneCurrent();
    }

    void transparentUnitBlendsAndRestores() {
        std::unique_ptr<CGLObject> unit(PlaceUnit(1, 0xFF0000, 1.0f, 0.5f, -0.25f));
        unit->m_Rotation[0] = 30.0;
        unit->m_bTransparent = 1;
        m_View->makeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -10.5f);
        glRotatef(20.0f, 1.0f, 0.0f, 0.0f);
        const Matrix before = CurrentMatrix(GL_MODELVIEW_MATRIX);
        // Both switches start opposite to the expected result. DrawUnit must therefore set
        // blending off and depth test on after a transparent unit; it does not bring back what the
        // caller had.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        DrawUnit(*unit);
        QCOMPARE(CurrentMatrix(GL_MODELVIEW_MATRIX), before);
        QVERIFY(!glIsEnabled(GL_BLEND));
        QVERIFY(glIsEnabled(GL_DEPTH_TEST));
        GLint src = 0;
        GLint dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        // The result is source * (1 - source) + destination * source for each channel. A channel
        // at 1 lets the background's value through, a channel at 0 turns it black: pure blue over
        // (1, 0.96, 0.866) gives (0, 0, 0.866).
        QCOMPARE(src, GLint(GL_ONE_MINUS_SRC_COLOR));
        QCOMPARE(dst, GLint(GL_SRC_COLOR));

        // An opaque unit leaves both switches as they were.
        unit->m_bTransparent = 0;
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        DrawUnit(*unit);
        QVERIFY(glIsEnabled(GL_BLEND));
        QVERIFY(!glIsEnabled(GL_DEPTH_TEST));
        // The context keeps its switches from test to test, so the usual state is set back by hand
        // after the opaque check.
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        QCOMPARE(CurrentMatrix(GL_MODELVIEW_MATRIX), before);
        m_View->doneCurrent();
        unit->Clear();
    }

    // Without depth test the transparent unit is blended even where it lies behind an
    // opaque one drawn before it.
    void transparentUnitIgnoresDepth() {
        CGLObject* red = PlaceUnit(1, 0x0000FF, -2.0f, 0.0f, 0.0f);
        CGLObject* blue = PlaceUnit(1, 0xFF0000, 2.0f, 0.0f, 0.0f);
        blue->m_bTransparent = 1;
        g_ObjectList.push_back(red);
        g_ObjectList.push_back(blue);
        // Hiding one unit at a time gives three frames of the same scene, which can then be
        // compared pixel by pixel. The red unit at x = -2 is the nearer one, since x runs into the
        // screen.
        blue->m_bDrawGeometry = 0;
        const QImage redOnly = Frame().convertToFormat(QImage::Format_RGB32);
        blue->m_bDrawGeometry = 1;
        const QImage both = Frame().convertToFormat(QImage::Format_RGB32);
        red->m_bDrawGeometry = 0;
        const QImage blueOnly = Frame().convertToFormat(QImage::Format_RGB32);
        int overlap = 0;
        int changed = 0;
        for (int y = 0; y < both.height(); ++y) {
            for (int x = 0; x < both.width(); ++x) {
                if (IsRed(redOnly.pixel(x, y)) && !IsBackground(blueOnly.pixel(x, y))) {
                    ++overlap;
                    changed += both.pixel(x, y) != redOnly.pixel(x, y) ? 1 : 0;
                }
            }
        }
        // With no overlap the next line would compare 0 with 0 and pass. If the depth test were
        // still on, the red unit would hide the blue one and changed would stay at 0.
        QVERIFY(overlap > 1000);
        QCOMPARE(changed, overlap);
        ClearScene();
    }

    // A blue box in front of a red one: while the clipping run waits, the red box shows
    // through the blue; drawn opaque, the blue hides it.
    void clippingRunShowsRedThroughTransparentBlue() {
        ClearScene();
        CGLObject* red = PlaceUnit(1, 0x0000FF, 2.0f, 0.0f, 0.0f);
        red->m_Name = "RED_UNIT";
        CGLObject* blue = PlaceUnit(1, 0xFF0000, -2.0f, 0.0f, 0.0f);
        blue->m_Name = "BLUE_UNIT";
        g_ObjectList.push_back(red);
        g_ObjectList.push_back(blue);
        g_pRedUnit = red;
        g_pBlueUnit = blue;

        // Four reference frames come first: red alone, blue opaque alone, blue transparent alone,
        // and both opaque. They are taken before the run starts, and both flags end as they began.
        blue->m_bDrawGeometry = 0;
        const QImage redOnly = Frame().convertToFormat(QImage::Format_RGB32);
        blue->m_bDrawGeometry = 1;
        red->m_bDrawGeometry = 0;
        const QImage blueOpaqueAlone = Frame().convertToFormat(QImage::Format_RGB32);
        blue->m_bTransparent = 1;
        const QImage blueTransparentAlone = Frame().convertToFormat(QImage::Format_RGB32);
        blue->m_bTransparent = 0;
        red->m_bDrawGeometry = 1;
        const QImage opaque = Frame().convertToFormat(QImage::Format_RGB32);

        m_View->m_bPlaying = 1;
        m_View->frames = 0;
        m_View->pauses = 0;
        m_View->setFocus();
        // keyClick delivers the key before it returns, so the checks below already see what the
        // view recorded at its pause. The playing flag must be 0 during the wait and 1 again after
        // it.
        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(m_View->pauses, 1);
        QVERIFY2(m_View->framesBeforePause >= 1, "a frame is drawn before the wait");
        QVERIFY(m_View->blueTransparentAtPause);
        QCOMPARE(m_View->playingAtPause, 0);
        QCOMPARE(m_View->m_bPlaying, 1);
        m_View->m_bPlaying = 0;
        const QImage during = m_View->frameAtPause.convertToFormat(QImage::Format_RGB32);
        // The loops below use one pair of coordinates for all the images, which is valid only
        // while their sizes agree.
        QCOMPARE(during.size(), opaque.size());

        const auto diff = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        };
        double hiddenByOpaque = 0.0;
        double seenThrough = 0.0;
        double besideRed = 0.0;
        int overlap = 0;
        int beside = 0;
        for (int y = 0; y < during.height(); ++y) {
            for (int x = 0; x < during.width(); ++x) {
                if (IsBackground(blueOpaqueAlone.pixel(x, y))) {
                    continue;
                }
                // Splits the blue box's pixels by what lies behind them. Pixels where the red box
                // alone gives neither clear red nor plain background, such as blended edges, are
                // counted in neither group.
                if (IsRed(redOnly.pixel(x, y))) {
                    ++overlap;
                    hiddenByOpaque += diff(opaque.pixel(x, y), blueOpaqueAlone.pixel(x, y));
                    seenThrough += diff(during.pixel(x, y), blueTransparentAlone.pixel(x, y));
                } else if (IsBackground(redOnly.pixel(x, y))) {
                    ++beside;
                    besideRed += diff(during.pixel(x, y), blueTransparentAlone.pixel(x, y));
                }
            }
        }
        // These counts also guard the averages below against a division by zero. An average is the
        // summed difference of three channels per pixel, between 0 and 765, so a few odd edge
        // pixels do not fail the test.
        QVERIFY(overlap > 1000);
        QVERIFY(beside > 1000);
        QVERIFY2(hiddenByOpaque / overlap < 3.0, "opaque blue in front hides the red box");
        QVERIFY2(seenThrough / overlap > 40.0, "the red box shows through the transparent blue");
        QVERIFY2(besideRed / beside < 3.0, "away from the red box the blue looks as it does alone");
        ClearScene();
    }
};

QUILMORA_GUI_TEST_MAIN(ViewTest)
#include "view_test.moc"
