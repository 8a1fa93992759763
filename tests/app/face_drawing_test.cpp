// Faces that GL_POLYGON cannot draw (non-convex outlines, holes) drawn as a person sees
// them: covered inside the outline, the background showing in notches and holes.

#include <QTest>

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/draw.h"
#include "app/mainframe.h"
#include "gui_support.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

using Outline = std::vector<std::pair<float, float>>;

// A square of side 4 about the origin with a notch of width 1 cut down from its top edge
// to its centre; counter-clockwise.
const Outline kNotched = {{-2, -2},  {2, -2},    {2, 2},     {0.5f, 2},
                          {0.5f, 0}, {-0.5f, 0}, {-0.5f, 2}, {-2, 2}};
const Outline kSquare = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
const Outline kHole = {{-0.75f, -0.75f}, {0.75f, -0.75f}, {0.75f, 0.75f}, {-0.75f, 0.75f}};

// Rings in the plane z = 0, facing the viewer (normal +z); a ring is turned to start at
// its corner start and, when reversed, run the other way.
std::vector<Vector_3D*> RingOf(CPlaneObject& solid, Outline outline, std::size_t start,
                               bool reversed) {
    // The reversal comes before the rotation, so start counts corners of the reversed list: kHole
    // reversed with start 0 begins at its last corner, (-0.75, 0.75).
    if (reversed) {
        std::reverse(outline.begin(), outline.end());
    }
    // Rotating changes only the first corner, not the order round the ring. The modulo lets one
    // start serve rings of different lengths: 5 on a ring of four corners begins at corner 1.
    std::rotate(outline.begin(), outline.begin() + static_cast<long>(start % outline.size()),
                outline.end());
    std::vector<Vector_3D*> ring;
    for (const auto& [x, y] : outline) {
        Vector_3D p(x, y, 0.0f);
        // A point the solid already holds is used again, so rings that meet at a corner share one
        // vertex pointer. A negative index means that the point is new.
        const int index = solid.FindVertexIndex(&p);
        if (index >= 0) {
            ring.push_back(*std::next(solid.m_Vertices.begin(), index));
        } else {
            // The solid's list and the ring hold the same pointer, not two copies of the point.
            solid.m_Vertices.push_back(new Vector_3D(p));
            ring.push_back(solid.m_Vertices.back());
        }
    }
    return ring;
}

// A unit of kind PLANE_OBJ whose solid is the one face outline with the given holes.
CGLObject* FaceUnit(const Outline& outline, const std::vector<Outline>& holes, std::size_t start,
                    bool reverseHoles) {
    auto* unit = new CGLObject();
    unit->m_Kind = "PLANE_OBJ";
    unit->m_pSolid = new CPlaneObject();
    unit->m_pSolid->SetColor(0x0000FF);
    CPlaneArea* face = AppendNewFace(unit->m_pSolid);
    const std::vector<Vector_3D*> ring = RingOf(*unit->m_pSolid, outline, start, false);
    face->m_Vertices.assign(ring.begin(), ring.end());
    // The plane z = 0 is set by hand and not worked out from the ring, so a test can later reverse
    // the ring and leave the normal at +z.
    face->m_Normal = Vector_3D(0.0f, 0.0f, 1.0f);
    face->m_D = 0.0f;
    for (const Outline& h : holes) {
        // The holes start at the same corner number as the outline, but only they can be reversed;
        // the outline is always passed as it was listed.
        const std::vector<Vector_3D*> hole = RingOf(*unit->m_pSolid, h, start, reverseHoles);
        AddHole(*face)->m_Vertices.assign(hole.begin(), hole.end());
    }
    return unit;
}

// A point in the plane z = 0, in the same coordinates as the outlines, and whether the face should
// hide the background there.
struct Sample {
    float x, y;
    bool covered;
};

} // namespace

// One frame and view serve the whole run, while each row builds a unit of its own. The first two
// tests judge the picture by sampled points, the last two by what DrawFace leaves in the face's
// m_Drawing.
class FaceDrawingTest : public QObject {
    Q_OBJECT

  private:
    RecordingView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

    // Every sample point shows the face or the background as it should.
    void ExpectSamples(CGLObject* unit, const std::vector<Sample>& samples) {
        // The unit is rendered once and all the samples are read from that one picture.
        const UnitFrame frame = RenderUnitAlone(m_View, unit);
        for (const Sample& s : samples) {
            const bool covered = !IsBackground(frame.At(Vector_3D(s.x, s.y, 0.0f)));
            // A failed check returns from this helper at once and skips the ClearScene below;
            // init() clears the scene again before the next row.
            QVERIFY2(covered == s.covered, qPrintable(QStringLiteral("(%1, %2) should %3 covered")
                                                          .arg(s.x)
                                                          .arg(s.y)
                                                          .arg(s.covered ? "be" : "not be")));
        }
        ClearScene();
    }

  private slots:
    void initTestCase() {
        QVERIFY(OpenTestFrame(m_Frame, m_View));
        m_View->m_bPlaying = 0;
    }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    // QTest runs this before each data row. The samples are fixed points, so the view must be
    // unturned and nothing may be playing when the picture is taken.
    void init() {
        ClearScene();
        m_View->m_bPlaying = 0;
        m_View->m_RotX = m_View->m_RotY = m_View->m_RotZ = 0.0f;
    }

    // Started at every corner: a fan from some of them fills across the notch.
    void notchShowsTheBackground_data() {
        QTest::addColumn<int>("start");
        for (int start = 0; start < static_cast<int>(kNotched.size()); ++start) {
            QTest::addRow("from corner %d", start) << start;
        }
    }

    void notchShowsTheBackground() {
        QFETCH(int, start);
        // The first five points lie in the body, the next three in the notch (x within 0.5 of the
        // middle, y from 0 to 2) and the last above the top edge. A fan from corner 0 would hold
        // the triangle (-2, -2), (0.5, 2), (0.5, 0), which at x = 0 spans y from -0.4 to 1.2 and
        // so would cover (0, 1).
        ExpectSamples(FaceUnit(kNotched, {}, static_cast<std::size_t>(start), false),
                      {{-1.25f, 1.0f, true},
                       {1.25f, 1.0f, true},
                       {0.0f, -1.0f, true},
                       {-1.7f, -1.7f, true},
                       {1.7f, 1.7f, true},
                       {0.0f, 1.0f, false},
                       {0.3f, 0.4f, false},
                       {-0.3f, 1.7f, false},
                       {0.0f, 2.5f, false}});
    }

    void holeShowsTheBackground_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("reverseHole");
        // Each start is tried with the hole running both ways, eight rows in all, since the
        // direction of a hole's ring must not decide whether it stays open.
        for (int start = 0; start < 4; ++start) {
            QTest::addRow("from corner %d", start) << start << false;
            QTest::addRow("from corner %d, hole reversed", start) << start << true;
        }
    }

    void holeShowsTheBackground() {
        QFETCH(int, start);
        QFETCH(bool, reverseHole);
        // The hole reaches 0.75 from the centre on each side: the five covered points lie between
        // it and the outline, the last three inside it.
        ExpectSamples(FaceUnit(kSquare, {kHole}, static_cast<std::size_t>(start), reverseHole),
                      {{-1.5f, 0.0f, true},
                       {1.5f, 0.0f, true},
                       {0.0f, 1.5f, true},
                       {0.0f, -1.5f, true},
                       {1.7f, 1.7f, true},
                       {0.0f, 0.0f, false},
                       {0.5f, 0.5f, false},
                       {-0.5f, -0.4f, false}});
    }

    // The triangles kept after the first draw tile the face and wind like its ring, so
    // the side that counts as front stays the ring's; a convex face keeps its polygon.
    void keptTrianglesTileTheFace_data() {
        QTest::addColumn<bool>("reverseRing");
        QTest::newRow("ring with its normal") << false;
        QTest::newRow("ring against its normal") << true;
    }

    void keptTrianglesTileTheFace() {
        QFETCH(bool, reverseRing);
        struct Shape {
            Outline outline;
            std::vector<Outline> holes;
            double area;
        };
        // The square has area 16. The notch takes 1 x 2 from it and leaves 14; the hole takes 1.5
        // x 1.5 and leaves 13.75.
        for (const Shape& shape : {Shape{kNotched, {}, 14.0}, Shape{kSquare, {kHole}, 13.75}}) {
            std::unique_ptr<CGLObject> unit(FaceUnit(shape.outline, shape.holes, 0, false));
            CPlaneArea* face = unit->m_pSolid->m_Faces.front();
            if (reverseRing) {
                // Only the outer ring is turned round. The normal stays at +z and the hole keeps
                // its order, so the ring now runs clockwise against its normal.
                face->m_Vertices.reverse();
            }
            // DrawFace makes GL calls, which need the view's context to be current. The triangles
            // it keeps are plain floats, so they can be read after the context is released.
            m_View->makeCurrent();
            DrawFace(face);
            m_View->doneCurrent();
            QCOMPARE(face->m_Drawing.kind, CPlaneArea::Drawing::Kind::Triangles);
            const std::vector<float>& c = face->m_Drawing.corners;
            // A triangle takes nine floats, x, y and z for each of three corners, so any other
            // multiple would mean a broken list.
            QVERIFY(!c.empty() && c.size() % 9 == 0);
            double area = 0.0;
            for (std::size_t t = 0; t < c.size(); t += 9) {
                // Twice the signed area in x and y, positive when counter-clockwise: (0, 0), (1,
                // 0), (0, 1) gives 1. The face lies in z = 0, so z is left out. A flat triangle
                // gives 0 and passes either way.
                const double turn = (c[t + 3] - c[t]) * (c[t + 7] - c[t + 1]) -
                                    (c[t + 4] - c[t + 1]) * (c[t + 6] - c[t]);
                QVERIFY(reverseRing ? turn <= 0.0 : turn >= 0.0);
                area += std::abs(turn) / 2.0;
            }
            // The areas are summed without sign, so an overlap or a filled notch makes the sum too
            // large and a gap makes it too small.
            QVERIFY(std::abs(area - shape.area) < 1e-4);
            unit->Clear();
        }
    }

    void convexForDrawing_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("convex");
        QTest::newRow("square") << QStringLiteral("square") << true;
        QTest::newRow("corner on an edge") << QStringLiteral("straight") << true;
        QTest::newRow("corner a float step off an edge")
            << QStringLiteral("almost straight") << true;
        QTest::newRow("notched") << QStringLiteral("notched") << false;
        QTest::newRow("with a hole") << QStringLiteral("holed") << false;
        QTest::newRow("with a two-point child") << QStringLiteral("two-point child") << true;
    }

    void convexForDrawing() {
        QFETCH(QString, shape);
        QFETCH(bool, convex);
        const std::string s = shape.toStdString();
        Outline outline = kSquare;
        if (s == "straight") {
            // The new corner goes between (-2, -2) and (2, -2), exactly on the bottom edge, where
            // the outline does not turn at all.
            outline.insert(outline.begin() + 1, {0.3f, -2.0f});
        } else if (s == "almost straight") {
            // One float step from -2 towards 0 is about 1.2e-7, a dent into the square. Taken
            // strictly the outline is no longer convex, but so small a step must still count as
            // convex.
            outline.insert(outline.begin() + 1, {0.3f, std::nextafter(-2.0f, 0.0f)});
        } else if (s == "notched") {
            outline = kNotched;
        }
        std::unique_ptr<CGLObject> unit(
            FaceUnit(outline, s == "holed" ? std::vector<Outline>{kHole} : std::vector<Outline>{},
                     0, false));
        CPlaneArea* face = unit->m_pSolid->m_Faces.front();
        if (s == "two-point child") {
            // The child shares the outline's first two corners. Two points enclose no area, so it
            // must not count as a hole and the face keeps its polygon.
            CPlaneArea* child = AddHole(*face);
            child->m_Vertices.assign(face->m_Vertices.begin(),
                                     std::next(face->m_Vertices.begin(), 2));
        }
        // The predicate and the drawing are checked against the same expectation, so DrawFace
        // cannot choose differently from IsConvexForDrawing for these shapes.
        QCOMPARE(IsConvexForDrawing(*face), convex);
        m_View->makeCurrent();
        DrawFace(face);
        m_View->doneCurrent();
        QCOMPARE(face->m_Drawing.kind == CPlaneArea::Drawing::Kind::Polygon, convex);
        unit->Clear();
    }
};

QUILMORA_GUI_TEST_MAIN(FaceDrawingTest)

#include "face_drawing_test.moc"
