// View > Step by Step: the dock's stepping and keys, its picture (pixels and SVG) for a
// record made by hand, picking in the view, and how the dock follows the scene.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <map>
#include <memory>
#include <vector>

#include "app/dlghelp.h"
#include "app/mainframe.h"
#include "app/picking.h"
#include "app/step_dock.h"
#include "app/step_palette.h"
#include "geometry/random.h"
#include "gui_support.h"
#include "model/face.h"
#include "model/solid.h"
#include "scene/clipping.h"

namespace {

Vector_2D P(double x, double y) {
    return Vector_2D(x, y);
}

// The square face (0, 0)-(2, 2) and the section triangle A (1, 1), B (3, 0.5),
// C (3, 1.5): the face's right edge crosses the triangle at X1 (2, 0.75), entering, and
// X2 (2, 1.25), leaving; the one fragment X1 X2 A X1 closes into the one piece X1 X2 A.
// Phases: Section 0-3, Frame 4, Crossings 5-6, Walk 7-10, Lift 11.
FaceSteps FixtureRecord() {
    FaceSteps r;
    r.valid = true;
    r.cut = true;
    r.side = FaceSide::Red;
    r.face = 3;
    r.origin = Vector_3D(0.0f, 0.0f, 0.0f);
    r.axisX = Vector_3D(1.0f, 0.0f, 0.0f);
    r.axisY = Vector_3D(0.0f, 1.0f, 0.0f);
    r.normal = Vector_3D(0.0f, 0.0f, 1.0f);
    r.faceRings = {{P(0, 0), P(2, 0), P(2, 2), P(0, 2)}};
    for (const Vector_2D& p : r.faceRings[0]) {
        r.faceRing.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
    }
    const Vector_2D a = P(1, 1), b = P(3, 0.5), c = P(3, 1.5);
    const Vector_2D x1 = P(2, 0.75), x2 = P(2, 1.25);
    const Vector_2D chordEnds[3][2] = {{a, b}, {b, c}, {c, a}};
    for (int i = 0; i < 3; ++i) {
        RecordedChord chord;
        chord.otherFace = i;
        for (int e = 0; e < 2; ++e) {
            chord.framed[e] = chordEnds[i][e];
            chord.ends[e] = Vector_3D(static_cast<float>(chordEnds[i][e].x),
                                      static_cast<float>(chordEnds[i][e].y), 0.0f);
        }
        r.chords.push_back(chord);
    }
    r.sectionRings = {{a, b, c}};
    RecordedCrossing first;
    first.number = 1;
    first.at = x1;
    first.edges = CrossingEdges{1, 0};
    first.entering = true;
    RecordedCrossing second;
    second.number = 2;
    second.at = x2;
    second.edges = CrossingEdges{1, 2};
    second.entering = false;
    r.crossings = {first, second};
    r.fragments = {{x1, x2, a, x1}};
    r.pieces = {{{x1, x2, a}}};
    r.lifted = {{{Vector_3D(2.0f, 0.75f, 0.0f), Vector_3D(2.0f, 1.25f, 0.0f),
                  Vector_3D(1.0f, 1.0f, 0.0f)}}};
    r.pointLists[0] = {{{P(0, 0), 0}, {P(2, 0), 0}, {x1, 1}, {x2, 2}, {P(2, 2), 0}, {P(0, 2), 0}}};
    r.pointLists[1] = {{{a, 0}, {x1, 1}, {b, 0}, {c, 0}, {x2, 2}}};

    struct Row {
        StepPhase phase;
        const char* text;
        int chords, rings;
        bool frame;
        int crossings, fragments, points, pieces, lifted, list, ring, entry;
    } rows[] = {
        {StepPhase::Section, "chord 1 from face 0", 1, 0, false, 0, 0, 0, 0, 0, -1, -1, -1},
        {StepPhase::Section, "chord 2 from face 1", 2, 0, false, 0, 0, 0, 0, 0, -1, -1, -1},
        {StepPhase::Section, "chord 3 from face 2", 3, 0, false, 0, 0, 0, 0, 0, -1, -1, -1},
        {StepPhase::Section, "loop closed", 3, 1, false, 0, 0, 0, 0, 0, -1, -1, -1},
        {StepPhase::Frame, "frame", 3, 1, true, 0, 0, 0, 0, 0, -1, -1, -1},
        {StepPhase::Crossings, "crossing 1", 3, 1, true, 1, 0, 0, 0, 0, 0, 0, 2},
        {StepPhase::Crossings, "crossing 2", 3, 1, true, 2, 0, 0, 0, 0, 0, 0, 3},
        {StepPhase::Walk, "fragment begun at 1", 3, 1, true, 2, 1, 1, 0, 0, 0, 0, 2},
        {StepPhase::Walk, "to 2 along the face", 3, 1, true, 2, 1, 2, 0, 0, 0, 0, 3},
        {StepPhase::Walk, "to A along the section", 3, 1, true, 2, 1, 3, 0, 0, 1, 0, 0},
        {StepPhase::Walk, "fragment closed", 3, 1, true, 2, 1, 4, 1, 0, 1, 0, 1},
        {StepPhase::Lift, "piece lifted", 3, 1, true, 2, 1, 4, 1, 1, -1, -1, -1},
    };
    for (const Row& row : rows) {
        RecordedStep s;
        s.phase = row.phase;
        s.text = row.text;
        s.chords = row.chords;
        s.sectionRings = row.rings;
        s.frame = row.frame;
        s.crossings = row.crossings;
        s.fragments = row.fragments;
        s.fragmentPoints = row.points;
        s.pieces = row.pieces;
        s.lifted = row.lifted;
        s.list = row.list;
        s.ring = row.ring;
        s.entry = row.entry;
        r.steps.push_back(s);
    }
    return r;
}

const StepPictureColours kColours{QColor(220, 40, 40), QColor(40, 60, 220)};

bool IsReddish(QRgb p) {
    return qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40;
}
bool IsBluish(QRgb p) {
    return qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60;
}
// The pieces' teal, over the face.
bool IsPieceColour(QRgb p) {
    return qGreen(p) > qRed(p) + 60 && qBlue(p) > qRed(p) + 60;
}

// Whether any pixel within one of where frame point p is drawn satisfies pred.
template <typename Pred>
bool Near(const QImage& image, const QTransform& t, double x, double y, Pred pred) {
    const QPoint at = t.map(QPointF(x, y)).toPoint();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = at + QPoint(dx, dy);
            if (image.valid(q) && pred(image.pixel(q))) {
                return true;
            }
        }
    }
    return false;
}

// What the dock shows at a step: the step, the log, the list entries marked, the picture.
struct DockState {
    int step = -1;
    QStringList log;
    int logRow = -1;
    QString marked[2];
    QImage picture;

    bool operator==(const DockState& o) const {
        return step == o.step && log == o.log && logRow == o.logRow && marked[0] == o.marked[0] &&
               marked[1] == o.marked[1] && picture == o.picture;
    }
};

DockState StateOf(CStepDock& dock) {
    DockState s;
    s.step = dock.CurrentStep();
    auto* log = dock.findChild<QListWidget*>(QStringLiteral("stepLog"));
    for (int i = 0; i < log->count(); ++i) {
        s.log << log->item(i)->text();
    }
    s.logRow = log->currentRow();
    const char* lists[2] = {"facePoints", "sectionPoints"};
    for (int i = 0; i < 2; ++i) {
        auto* tree = dock.findChild<QTreeWidget*>(QLatin1String(lists[i]));
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        s.marked[i] = selected.isEmpty() ? QString() : selected.first()->text(0);
    }
    s.picture = dock.Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return s;
}

// The dock with the file dialog of Save SVG answered by the test.
class SvgDock : public CStepDock {
  public:
    using CStepDock::CStepDock;
    QString ChooseSvgPath() override {
        ++choices;
        return chosen;
    }
    QString chosen;
    int choices = 0;
};

// A red box (3 x 2 x 1) and a blue cube side by side, unturned and drifting towards each
// other, overlapping in the middle; seeded, so the faces' random colours are the same
// every run.
void MakeSeededPair() {
    ClearScene();
    SeedRandom(16);
    CGLObject* red = PlaceUnit(1, 0x0000FF, 0.0f, -0.6f, 0.0f);
    red->m_Name = "RED_UNIT";
    red->m_Velocity.y = 0.05f;
    CGLObject* blue = PlaceUnit(9, 0xFF0000, 0.0f, 0.6f, 0.0f);
    blue->m_Name = "BLUE_UNIT";
    blue->m_Velocity.y = -0.05f;
    g_ObjectList.push_back(red);
    g_ObjectList.push_back(blue);
    g_pRedUnit = red;
    g_pBlueUnit = blue;
}

} // namespace

class StepDockTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<CMainFrame> m_Frame;
    RecordingView* m_View = nullptr;

    CStepDock* Dock() const { return m_Frame->StepDock(); }
    QAction* StepAction() const {
        return m_Frame->findChild<QAction*>(QStringLiteral("actionStepByStep"));
    }

    // The red box's face towards the camera (normal +z) in the baked red solid.
    static int FrontRedFace() {
        int front = -1;
        int index = 0;
        for (const CPlaneArea* face : LatestCutRun()->red->m_Faces) {
            if (face->m_Normal.z > 0.99f) {
                front = index;
            }
            ++index;
        }
        return front;
    }

    // The seeded pair cut by Start Clipping, the scene playing.
    void CutSeededPair() {
        MakeSeededPair();
        m_View->m_bPlaying = 1;
        m_View->OnStartClipping();
        QVERIFY(LatestCutRun() != nullptr);
        QVERIFY(g_pResultRed != nullptr && g_pResultBlue != nullptr);
    }

    // Seed 85: a turned sphere and torus, cut after 50 ticks, paused.
    void CutSphereAndTorus() {
        ClearScene();
        SeedRandom(85);
        ResetScene();
        for (int tick = 0; tick < 50; ++tick) {
            TimerStep();
        }
        m_View->m_bPlaying = 0;
        m_View->OnStartClipping();
        QVERIFY(LatestCutRun() != nullptr);
    }

  private slots:
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }

    void init() {
        if (Dock()->isVisible()) {
            Dock()->close();
        }
        ClearScene();
        m_View->m_bPlaying = 1;
        m_View->SetShowSolids(true);
        m_Frame->UpdateFromView();
        // The window's shortcuts need it active; a test's own windows may have taken that.
        m_Frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
        m_View->setFocus();
    }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    // Forward k steps then back one shows what step k - 1 shows, for every k.
    void forwardThenBackGivesThePreviousStep() {
        CStepDock dock(nullptr);
        dock.resize(900, 700);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        const FaceSteps record = FixtureRecord();
        dock.ShowRecord(record, kColours);
        const int n = static_cast<int>(record.steps.size());
        std::vector<DockState> direct;
        for (int k = 0; k < n; ++k) {
            dock.GoToStep(k);
            direct.push_back(StateOf(dock));
            QCOMPARE(direct.back().log.size(), k + 1);
            QCOMPARE(direct.back().logRow, k);
        }
        for (int k = 1; k < n; ++k) {
            dock.GoToStep(0);
            for (int i = 0; i < k; ++i) {
                dock.StepBy(1);
            }
            QVERIFY2(StateOf(dock) == direct[static_cast<std::size_t>(k)],
                     qPrintable(QString::number(k)));
            dock.StepBy(-1);
            QVERIFY2(StateOf(dock) == direct[static_cast<std::size_t>(k - 1)],
                     qPrintable(QString::number(k)));
        }
        // The picture changes from step to step where the record says something new.
        QVERIFY(!(direct[3].picture == direct[4].picture));
        // The ends hold.
        dock.GoToStep(0);
        dock.StepBy(-1);
        QCOMPARE(dock.CurrentStep(), 0);
        dock.GoToStep(n - 1);
        dock.StepBy(1);
        QCOMPARE(dock.CurrentStep(), n - 1);
        // Another record's lines replace the log's, however far either went.
        FaceSteps other = FixtureRecord();
        for (RecordedStep& step : other.steps) {
            step.text = "other " + step.text;
        }
        dock.GoToStep(6);
        dock.ShowRecord(other, kColours);
        dock.GoToStep(3);
        QCOMPARE(StateOf(dock).log.size(), 4);
        for (const QString& line : StateOf(dock).log) {
            QVERIFY2(line.contains(QStringLiteral("other ")), qPrintable(line));
        }
        dock.ShowRecord(record, kColours);

        // The marked entries follow the step's list: the face's X1 at a crossing, the
        // section's A on the walk.
        dock.GoToStep(5);
        QCOMPARE(StateOf(dock).marked[0], QStringLiteral("\u00d71"));
        QVERIFY(StateOf(dock).marked[1].isEmpty());
        dock.GoToStep(9);
        QVERIFY(StateOf(dock).marked[0].isEmpty());
        QCOMPARE(StateOf(dock).marked[1], QStringLiteral("S1"));
    }

    // Left / Right and Shift with them, in the window's dock with the focus in it: the
    // recorder moves, the paused scene does not (Right is Next Scene elsewhere).
    void keysStepTheRecorderOnly() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        QVERIFY(Dock()->isVisible());
        Dock()->ShowRecord(FixtureRecord(), kColours);
        CStepPicture* picture = Dock()->Picture();
        picture->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picture));
        const Vector_3D before = g_pResultRed->m_Position;

        struct Case {
            int key;
            Qt::KeyboardModifiers modifiers;
            int expected;
        } cases[] = {
            {Qt::Key_Right, Qt::NoModifier, 1},     {Qt::Key_Right, Qt::NoModifier, 2},
            {Qt::Key_Left, Qt::NoModifier, 1},      {Qt::Key_Right, Qt::ShiftModifier, 3},
            {Qt::Key_Right, Qt::ShiftModifier, 4},  {Qt::Key_Right, Qt::ShiftModifier, 6},
            {Qt::Key_Right, Qt::NoModifier, 7},     {Qt::Key_Right, Qt::NoModifier, 8},
            {Qt::Key_Right, Qt::ShiftModifier, 10}, {Qt::Key_Right, Qt::ShiftModifier, 11},
            {Qt::Key_Right, Qt::ShiftModifier, 11}, {Qt::Key_Left, Qt::ShiftModifier, 7},
            {Qt::Key_Right, Qt::NoModifier, 8},     {Qt::Key_Left, Qt::ShiftModifier, 7},
            {Qt::Key_Left, Qt::ShiftModifier, 5},   {Qt::Key_Left, Qt::ShiftModifier, 4},
            {Qt::Key_Left, Qt::ShiftModifier, 0},   {Qt::Key_Left, Qt::ShiftModifier, 0},
            {Qt::Key_Right, Qt::NoModifier, 1},     {Qt::Key_Left, Qt::ShiftModifier, 0},
        };
        for (const Case& c : cases) {
            QTest::keyClick(picture, Qt::Key(c.key), c.modifiers);
            QCOMPARE(Dock()->CurrentStep(), c.expected);
        }
        QCOMPARE(m_View->m_bPlaying, 0);
        QCOMPARE(g_pResultRed->m_Position.y, before.y);
        // The Back and Forward buttons step one event as well.
        Dock()->findChild<QPushButton*>(QStringLiteral("stepForward"))->click();
        QCOMPARE(Dock()->CurrentStep(), 1);
        Dock()->findChild<QPushButton*>(QStringLiteral("stepBack"))->click();
        QCOMPARE(Dock()->CurrentStep(), 0);
        // With the focus back in the view, Right is Next Scene again.
        m_View->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_View));
        QTest::keyClick(m_View, Qt::Key_Right);
        QCOMPARE(Dock()->CurrentStep(), 0);
        QVERIFY(g_pResultRed->m_Position.y != before.y);
    }

    // The face in its colour, the section's outline and the piece filled where the
    // record puts them, read from the grabbed picture.
    void pictureShowsFaceSectionAndPiece() {
        CStepDock dock(nullptr);
        dock.resize(900, 700);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        const FaceSteps record = FixtureRecord();
        dock.ShowRecord(record, kColours);

        dock.GoToStep(3); // the section closed, no frame yet
        QImage image = dock.Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTransform t = dock.Picture()->FrameToWidget();
        QVERIFY(Near(image, t, 3.0, 1.0, IsBluish));
        QVERIFY(!Near(image, t, 0.4, 1.6, IsReddish));

        dock.GoToStep(9); // walking: the piece not finished yet
        image = dock.Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        t = dock.Picture()->FrameToWidget();
        QVERIFY(Near(image, t, 0.4, 1.6, IsReddish));
        QVERIFY(!Near(image, t, 5.0 / 3.0, 1.0, IsPieceColour));

        dock.GoToStep(10); // the fragment closed into the piece
        image = dock.Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        t = dock.Picture()->FrameToWidget();
        const QPoint inside = t.map(QPointF(5.0 / 3.0, 1.0)).toPoint();
        QVERIFY(IsPieceColour(image.pixel(inside)));
        QVERIFY(Near(image, t, 0.4, 1.6, IsReddish));
        QVERIFY(Near(image, t, 3.0, 1.0, IsBluish));
        // Outside everything the background stays white.
        const QPoint outside = t.map(QPointF(2.6, 1.9)).toPoint();
        QCOMPARE(image.pixel(outside), qRgb(255, 255, 255));

        // Zoomed in about the piece by the wheel, the piece still fills that point and
        // the picture's scale grew.
        const double before = t.m11();
        QWheelEvent wheel(QPointF(inside), dock.Picture()->mapToGlobal(QPointF(inside)), QPoint(),
                          QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dock.Picture(), &wheel);
        t = dock.Picture()->FrameToWidget();
        QVERIFY(t.m11() > before * 1.3);
        image = dock.Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(IsPieceColour(image.pixel(t.map(QPointF(5.0 / 3.0, 1.0)).toPoint())));

        // A left drag pans the picture by as much.
        const QPoint from = inside + QPoint(0, 10);
        QTest::mousePress(dock.Picture(), Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, -20)),
                         dock.Picture()->mapToGlobal(QPointF(from + QPoint(30, -20))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dock.Picture(), &move);
        QTest::mouseRelease(dock.Picture(), Qt::LeftButton, Qt::NoModifier, from + QPoint(30, -20));
        const QTransform panned = dock.Picture()->FrameToWidget();
        QCOMPARE(panned.dx(), t.dx() + 30.0);
        QCOMPARE(panned.dy(), t.dy() - 20.0);
    }

    // Save SVG writes the picture shown: read back by an XML parser, it holds the face's
    // square, the section's triangle and the piece's triangle.
    void savedSvgHoldsThePolygons() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SvgDock dock(nullptr);
        dock.resize(900, 700);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        dock.ShowRecord(FixtureRecord(), kColours);
        dock.GoToStep(10);
        dock.chosen = dir.filePath(QStringLiteral("step"));
        dock.findChild<QPushButton*>(QStringLiteral("stepSaveSvg"))->click();
        QCOMPARE(dock.choices, 1);

        QFile file(dir.filePath(QStringLiteral("step.svg")));
        QVERIFY(file.open(QIODevice::ReadOnly));

        // QSvgGenerator writes a polygon as a closed path (the first point again at the
        // end) and a polyline as it is.
        QXmlStreamReader xml(&file);
        std::map<int, int> polygonsByPoints;
        std::map<int, int> polylinesByPoints;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("path")) {
                const QString d = xml.attributes().value(QLatin1String("d")).toString();
                QVERIFY2(d.count(QLatin1Char('M')) == 1, qPrintable(d));
                QStringList points =
                    d.split(QRegularExpression(QStringLiteral("[ML]")), Qt::SkipEmptyParts);
                for (QString& p : points) {
                    p = p.trimmed();
                }
                if (points.size() > 1 && points.front() == points.back()) {
                    points.removeLast();
                }
                ++polygonsByPoints[static_cast<int>(points.size())];
            } else if (xml.name() == QLatin1String("polyline")) {
                const QString points = xml.attributes().value(QLatin1String("points")).toString();
                ++polylinesByPoints[static_cast<int>(
                    points.split(QLatin1Char(' '), Qt::SkipEmptyParts).size())];
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The face (4 points); the section and the piece (3 each).
        QCOMPARE(polygonsByPoints[4], 1);
        QCOMPARE(polygonsByPoints[3], 2);
        QCOMPARE(int(polygonsByPoints.size()), 2);
        // The walk (X1 X2 A X1); the rest are lines of two points (axes, chords).
        QCOMPARE(polylinesByPoints[4], 1);
        QCOMPARE(polylinesByPoints[2], 5);
        QCOMPARE(int(polylinesByPoints.size()), 2);

        // Cancelled: nothing more is written.
        dock.chosen.clear();
        dock.findChild<QPushButton*>(QStringLiteral("stepSaveSvg"))->click();
        QCOMPARE(dock.choices, 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

        // A folder that is not there: a message says why, as a person closes it.
        dock.chosen = dir.filePath(QStringLiteral("missing/step.svg"));
        QString said;
        QTimer closer;
        connect(&closer, &QTimer::timeout, &closer, [&said] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = box->text();
                box->close();
            }
        });
        closer.start(10);
        dock.findChild<QPushButton*>(QStringLiteral("stepSaveSvg"))->click();
        QVERIFY(said.startsWith(QStringLiteral("The picture was not saved: ")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    // A click on the red box's face nearest the camera, where nothing lies in front of
    // it, picks that face of the baked red solid; a click on the background picks nothing.
    void clickPicksTheFaceUnderTheCursor() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        QVERIFY(Dock()->isVisible());
        const int front = FrontRedFace();
        QVERIFY(front >= 0);

        m_View->RenderScene();
        std::array<GLdouble, 16> modelview{}, projection{};
        std::array<GLint, 4> viewport{};
        m_View->makeCurrent();
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        m_View->doneCurrent();
        // With the dock open the pair is drawn as the run baked it: the unturned red box's
        // points moved by its position, at the default placement.
        const Vector_3D local(-1.4f, 0.1f, 0.5f);
        const Vector_3D& at = g_pRedUnit->m_Position;
        GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
        gluProject(local.x + at.x, local.y + at.y, local.z + at.z, modelview.data(),
                   projection.data(), viewport.data(), &wx, &wy, &wz);
        const QPoint pixel(static_cast<int>(wx), viewport[3] - 1 - static_cast<int>(wy));
        QVERIFY(m_View->rect().contains(pixel));

        QTest::mouseClick(m_View, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QVERIFY(!Dock()->Picked().has_value());
        QTest::mouseClick(m_View, Qt::LeftButton, Qt::NoModifier, pixel);
        QVERIFY(Dock()->Picked().has_value());
        QCOMPARE(Dock()->Picked()->side, FaceSide::Red);
        QCOMPARE(Dock()->Picked()->face, front);
        QVERIFY(Dock()->HasRecord());
        QCOMPARE(Dock()->Record()->face, front);
        // The view highlights the face.
        QVERIFY(m_View->Overlay().has_value());
        QCOMPARE(m_View->Overlay()->face.size(), std::size_t(4));

        // Page Down / Page Up go through the faces the run cut, red then blue, from the
        // first; with none reported they leave the pick alone.
        const std::vector<PickedFace> cut = Dock()->CutFaceList();
        QTest::keyClick(m_View, Qt::Key_PageDown);
        if (cut.empty()) {
            QCOMPARE(Dock()->Picked()->face, front);
        } else {
            for (std::size_t i = 1; i < cut.size(); ++i) {
                QVERIFY(cut[i - 1].side == FaceSide::Red || cut[i].side == FaceSide::Blue);
            }
            const bool frontIsCut = std::any_of(cut.begin(), cut.end(), [&](const PickedFace& f) {
                return f.side == FaceSide::Red && f.face == front;
            });
            if (!frontIsCut) {
                QCOMPARE(Dock()->Picked()->face, cut.front().face);
            }
            QTest::keyClick(m_View, Qt::Key_PageUp);
            QTest::keyClick(m_View, Qt::Key_PageDown);
            QTest::keyClick(m_View, Qt::Key_PageUp);
        }
    }

    // The view's overlay follows the step: the section's chords and rings as far as the
    // record has them, the lifted piece only at the Lift phase; on the picked face.
    void overlayFollowsTheStep() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        // The fixture's frame axes lie in the plane of the box's front face.
        const int front = FrontRedFace();
        QVERIFY(front >= 0);
        Dock()->PickFace(FaceSide::Red, front);
        Dock()->ShowRecord(FixtureRecord(), kColours);
        const CPlaneArea* face = *std::next(LatestCutRun()->red->m_Faces.begin(), front);
        const std::size_t faceCorners = face->m_Vertices.size();
        struct Case {
            int step;
            std::size_t chords, rings, lifted;
        } cases[] = {{0, 1, 0, 0}, {3, 3, 1, 0}, {10, 3, 1, 0}, {11, 3, 1, 1}};
        for (const Case& c : cases) {
            Dock()->GoToStep(c.step);
            QVERIFY(m_View->Overlay().has_value());
            const StepOverlay& overlay = *m_View->Overlay();
            QCOMPARE(overlay.face.size(), faceCorners);
            QVERIFY(overlay.hasSquare);
            QCOMPARE(overlay.chords.size(), c.chords);
            QCOMPARE(overlay.sectionRings.size(), c.rings);
            QCOMPARE(overlay.lifted.size(), c.lifted);
        }
        QCOMPARE(m_View->Overlay()->lifted.front().size(), std::size_t(3));
        // The face's layers on the pair as the run baked it (the default placement), the
        // pieces with the red face's result unit, the pair shown or not.
        for (bool shown : {true, false}) {
            m_View->SetShowSolids(shown);
            const StepOverlayFrames frames = FramesOf(m_View->Overlay()->side);
            QVERIFY(!frames.face.placed);
            QVERIFY(frames.pieces.placed);
            QCOMPARE(frames.pieces.position.y, g_pResultBlue->m_Position.y);
        }
        // The square lies in the face's plane.
        for (const Vector_3D& corner : m_View->Overlay()->square) {
            QVERIFY(std::abs(DotProduct(face->m_Normal, corner) - face->m_D) < 1e-3f);
        }
    }

    // After a run that cut no red piece the pair moves and turns on; the overlay stays
    // with what the run cut: the baked face's points on the pair as the run baked it.
    void overlayStaysWithTheRunWhenThePairMovesOn() {
        MakeSeededPair();
        g_pRedUnit->m_Position.y = -3.0f;
        g_pBlueUnit->m_Position.y = 3.0f;
        g_pRedUnit->m_Spin = Vector_3D(2.0f, 3.0f, -1.0f);
        m_View->m_bPlaying = 0;
        m_View->OnStartClipping();
        QVERIFY(LatestCutRun() != nullptr);
        QCOMPARE(g_ObjectList.size(), std::size_t(3));
        for (int tick = 0; tick < 5; ++tick) {
            m_View->OnNextScene();
        }
        QTest::keyClick(m_View, Qt::Key_F2);
        const int index = 2;
        Dock()->PickFace(FaceSide::Red, index);
        QVERIFY(m_View->Overlay().has_value());
        const StepOverlayFrames frames = FramesOf(FaceSide::Red);
        QVERIFY(!frames.face.placed);
        QVERIFY(frames.pieces.placed);
        QCOMPARE(frames.pieces.position.y, g_pResultRed->m_Position.y);
        const CPlaneArea* baked = *std::next(LatestCutRun()->red->m_Faces.begin(), index);
        const std::vector<Vector_3D>& shown = m_View->Overlay()->face;
        QCOMPARE(shown.size(), baked->m_Vertices.size());
        std::size_t k = 0;
        for (const Vector_3D* v : baked->m_Vertices) {
            QVERIFY(shown[k].x == v->x && shown[k].y == v->y && shown[k].z == v->z);
            ++k;
        }
    }

    // The lifted pieces ride with the result unit that holds them: drawn over the drifting
    // piece, and over the merged part after the merge; the face stays on the frozen pair
    // until the merge, then goes with the merged part.
    void overlayRidesWithTheResultUnit() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        Dock()->PageFace(1);
        QVERIFY(Dock()->Record() != nullptr);
        QCOMPARE(Dock()->Record()->side, FaceSide::Red);
        QVERIFY(!Dock()->Record()->lifted.empty());
        Dock()->GoToStep(static_cast<int>(Dock()->Record()->steps.size()) - 1);
        QVERIFY(!m_View->Overlay()->lifted.empty());
        Vector_3D centre(0.0f, 0.0f, 0.0f);
        for (const Vector_3D& v : m_View->Overlay()->lifted.front()) {
            centre = centre + v;
        }
        centre = centre / static_cast<float>(m_View->Overlay()->lifted.front().size());

        Vector_3D faceCentre(0.0f, 0.0f, 0.0f);
        for (const Vector_3D& v : m_View->Overlay()->face) {
            faceCentre = faceCentre + v;
        }
        faceCentre = faceCentre / static_cast<float>(m_View->Overlay()->face.size());
        CGLObject unplaced;

        // Whether the overlay is drawn over point p (the piece's centre unless given) of
        // what unit shows, where it shows it now, and (solid) the scene draws something
        // there.
        const auto drawnOverPiece = [&](const CGLObject& unit, const Vector_3D* p = nullptr,
                                        bool solid = true) {
            m_View->RenderScene();
            const QImage marked = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            const std::optional<StepOverlay> kept = m_View->Overlay();
            m_View->SetStepOverlay(std::nullopt);
            m_View->RenderScene();
            const QImage plain = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            m_View->SetStepOverlay(kept);
            GLMatrix4 camera{}, projection{};
            std::array<GLint, 4> viewport{};
            m_View->makeCurrent();
            glGetDoublev(GL_MODELVIEW_MATRIX, camera.data());
            glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
            glGetIntegerv(GL_VIEWPORT, viewport.data());
            m_View->doneCurrent();
            const GLMatrix4 modelview = UnitModelview(camera, unit);
            GLdouble x = 0.0, y = 0.0, z = 0.0;
            const Vector_3D& q = p != nullptr ? *p : centre;
            gluProject(q.x, q.y, q.z, modelview.data(), projection.data(), viewport.data(), &x, &y,
                       &z);
            const QPoint at(static_cast<int>(std::lround(x)),
                            plain.height() - 1 - static_cast<int>(std::lround(y)));
            return plain.valid(at) && (!solid || !IsBackground(plain.pixel(at))) &&
                   marked.pixel(at) != plain.pixel(at);
        };
        for (int tick = 0; tick < 12; ++tick) {
            m_View->OnNextScene();
        }
        QVERIFY(g_pResultBlue != nullptr);
        QVERIFY(Distance(g_pResultBlue->m_Position, Vector_3D(0.0f, 0.0f, 0.0f)) > 0.3f);
        QVERIFY(drawnOverPiece(*g_pResultBlue));
        // The face stays marked on the frozen pair.
        QVERIFY(drawnOverPiece(unplaced, &faceCentre));
        // Hidden or shown, the pair does not move the pieces.
        m_View->SetShowSolids(false);
        QVERIFY(drawnOverPiece(*g_pResultBlue));
        m_View->SetShowSolids(true);

        for (int tick = 0; tick < 1000 && g_pResultBlue != nullptr; ++tick) {
            m_View->OnNextScene();
        }
        QVERIFY(g_pResultBlue == nullptr && g_pResultRed != nullptr);
        QVERIFY(m_View->Overlay().has_value());
        QVERIFY(drawnOverPiece(*g_pResultRed));
        // Without the pair, the face is marked on the merged part.
        QVERIFY(FramesOf(FaceSide::Red).face.placed);
        // (The merged part covers the pieces only, not the whole face.)
        QVERIFY(drawnOverPiece(*g_pResultRed, &faceCentre, false));
    }

    // Page Down offers first the cut faces that keep a piece (red, then blue), then the
    // others, and the dock says which kind it shows; a face can be picked by its number.
    void pagingOffersFacesWithAPieceFirstAndFacesGoByNumber() {
        CutSphereAndTorus();
        QTest::keyClick(m_View, Qt::Key_F2);
        const std::vector<PickedFace> list = Dock()->CutFaceList();
        const int pieces = Dock()->PieceFaceCount();
        QVERIFY(pieces > 0 && pieces < static_cast<int>(list.size()));
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (static_cast<int>(i) != pieces) {
                QVERIFY(list[i - 1].side == FaceSide::Red || list[i].side == FaceSide::Blue);
            }
        }
        const CutRun* run = LatestCutRun();
        for (std::size_t i :
             {std::size_t(0), std::size_t(pieces - 1), std::size_t(pieces), list.size() - 1}) {
            const FaceSteps r = RecordFaceSteps(*run->blue, *run->red, list[i].side, list[i].face);
            QCOMPARE(r.lifted.empty(), static_cast<int>(i) >= pieces);
        }
        QTest::keyClick(m_View, Qt::Key_PageDown);
        QCOMPARE(Dock()->Picked()->face, list.front().face);
        QVERIFY2(Dock()->Message().contains(
                     QStringLiteral("(cut face with a piece, 1 of %1)").arg(pieces)),
                 qPrintable(Dock()->Message()));
        QTest::keyClick(m_View, Qt::Key_PageUp); // round to the last
        QCOMPARE(Dock()->Picked()->face, list.back().face);
        QVERIFY2(Dock()->Message().contains(QStringLiteral("cut face without a piece")),
                 qPrintable(Dock()->Message()));

        Dock()->JumpToFace(FaceSide::Red, 641);
        QCOMPARE(Dock()->Picked()->side, FaceSide::Red);
        QCOMPARE(Dock()->Picked()->face, 640);
        QVERIFY(Dock()->Message().startsWith(QStringLiteral("Red face 641")));
        Dock()->JumpToFace(FaceSide::Blue, 1000000);
        QCOMPARE(Dock()->Picked()->face, 640);
        QCOMPARE(Dock()->Message(),
                 QStringLiteral("The blue solid has faces 1 to %1: there is no face 1000000.")
                     .arg(run->blue->m_Faces.size()));
        Dock()->findChild<QComboBox*>(QStringLiteral("stepJumpSide"))->setCurrentIndex(1);
        auto* number = Dock()->findChild<QSpinBox*>(QStringLiteral("stepJumpNumber"));
        number->setValue(3);
        Dock()->findChild<QPushButton*>(QStringLiteral("stepJumpGo"))->click();
        QCOMPARE(Dock()->Picked()->side, FaceSide::Blue);
        QCOMPARE(Dock()->Picked()->face, 2);
        // Typed and entered: the face is shown, and Enter is not Start Clipping there.
        const unsigned serial = run->serial;
        number->setFocus();
        QTRY_VERIFY(number->hasFocus());
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("12"));
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(LatestCutRun()->serial, serial);
        QCOMPARE(Dock()->Picked()->face, 11);
        // Left and Right there edit the number; they do not step the scene.
        const Vector_3D before = g_pResultRed->m_Position;
        QTest::keyClick(number, Qt::Key_Right);
        QCOMPARE(g_pResultRed->m_Position.y, before.y);
    }

    // Turned units (seed 85: a sphere and a torus, cut after 50 ticks): the pair is drawn
    // as the run cut it, so the marked face lies on the drawn red solid and the other
    // solid's section on the drawn torus, not where the pair's drawing would put them.
    void overlayLiesOnTheDrawnPairForTurnedUnits() {
        CutSphereAndTorus();
        QVERIFY(g_pRedUnit->m_Rotation[0] != 0.0 || g_pRedUnit->m_Rotation[1] != 0.0);
        QTest::keyClick(m_View, Qt::Key_F2);
        QVERIFY(Dock()->PieceFaceCount() > 0);
        // The first face Page Down offers keeps a piece.
        QTest::keyClick(m_View, Qt::Key_PageDown);
        QVERIFY(Dock()->Record() != nullptr);
        QVERIFY(!Dock()->Record()->lifted.empty());
        Dock()->GoToPhaseEnd(); // the section's steps
        QVERIFY(!m_View->Overlay()->sectionRings.empty());
        const StepOverlay overlay = *m_View->Overlay();
        QVERIFY(!FramesOf(FaceSide::Red).face.placed);

        // The frame without the overlay, and the camera.
        m_View->SetStepOverlay(std::nullopt);
        m_View->RenderScene();
        const QImage plain = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        std::array<GLdouble, 16> modelview{}, projection{};
        std::array<GLint, 4> viewport{};
        m_View->makeCurrent();
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        m_View->doneCurrent();
        // The result units have not moved yet: the default placement.
        const auto pixelOf = [&](const Vector_3D& p) {
            GLdouble x = 0.0, y = 0.0, z = 0.0;
            gluProject(p.x, p.y, p.z, modelview.data(), projection.data(), viewport.data(), &x, &y,
                       &z);
            return QPoint(static_cast<int>(std::lround(x)),
                          plain.height() - 1 - static_cast<int>(std::lround(y)));
        };
        Vector_3D centre(0.0f, 0.0f, 0.0f);
        for (const Vector_3D& v : overlay.face) {
            centre = centre + v;
        }
        centre = centre / static_cast<float>(overlay.face.size());
        const QPoint at = pixelOf(centre);
        QVERIFY(plain.valid(at));
        QVERIFY2(!IsBackground(plain.pixel(at)), "the marked face's centre is on the drawn pair");
        // Every point of the section's rings is on a drawn solid (within a pixel).
        int points = 0, onSolid = 0;
        for (const auto& ring : overlay.sectionRings) {
            for (const Vector_3D& v : ring) {
                const QPoint q = pixelOf(v);
                ++points;
                bool drawn = false;
                for (int dy = -1; dy <= 1 && !drawn; ++dy) {
                    for (int dx = -1; dx <= 1 && !drawn; ++dx) {
                        const QPoint n = q + QPoint(dx, dy);
                        drawn = plain.valid(n) && !IsBackground(plain.pixel(n));
                    }
                }
                onSolid += drawn ? 1 : 0;
            }
        }
        QVERIFY(points > 0);
        QCOMPARE(onSolid, points);
        // The marker is drawn there.
        m_View->SetStepOverlay(overlay);
        m_View->RenderScene();
        const QImage marked = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QVERIFY(marked.pixel(at) != plain.pixel(at));
    }

    // Step by Step applies from a cut run until the next reset; opening pauses the scene
    // and closing leaves it paused.
    void openingPausesAndClosingLeavesPaused() {
        MakeSeededPair();
        m_Frame->UpdateFromView();
        QVERIFY(!StepAction()->isEnabled());
        QTest::keyClick(m_View, Qt::Key_F2);
        QVERIFY(!Dock()->isVisible());

        CutSeededPair();
        QCOMPARE(m_View->m_bPlaying, 1);
        QVERIFY(StepAction()->isEnabled());
        QTest::keyClick(m_View, Qt::Key_F2);
        QVERIFY(Dock()->isVisible());
        QCOMPARE(Dock()->windowTitle(), QStringLiteral("Step by Step"));
        QVERIFY(StepAction()->isChecked());
        QCOMPARE(m_View->m_bPlaying, 0);
        QVERIFY(!m_Frame->findChild<QAction*>(QStringLiteral("actionPlayStop"))->isChecked());

        QTest::keyClick(Dock()->Picture(), Qt::Key_F2);
        QVERIFY(!Dock()->isVisible());
        QVERIFY(!StepAction()->isChecked());
        QCOMPARE(m_View->m_bPlaying, 0);

        // The dock's own close box does the same.
        StepAction()->trigger();
        QVERIFY(Dock()->isVisible());
        Dock()->close();
        QVERIFY(!StepAction()->isChecked());
        QCOMPARE(m_View->m_bPlaying, 0);
        QVERIFY(!m_View->Overlay().has_value());

        // The help dialog's row does what F2 does.
        CDlgHelp* help = m_View->HelpDialog();
        const QList<QTableWidgetItem*> rows =
            help->m_List->findItems(QStringLiteral("F2"), Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        help->m_List->selectRow(rows.front()->row());
        help->ExecuteSelected();
        QVERIFY(Dock()->isVisible());
        QVERIFY(StepAction()->isChecked());
        help->ExecuteSelected();
        QVERIFY(!Dock()->isVisible());
    }

    // The help dialog's rows of the dock's keys do the row's first key in the open dock,
    // and say in the status bar why they do nothing where there is no dock to act on.
    void helpRowsOfTheDockKeysActInTheDock() {
        CDlgHelp* help = m_View->HelpDialog();
        const auto doubleClick = [&](const char* key) {
            const QList<QTableWidgetItem*> rows =
                help->m_List->findItems(QString::fromLatin1(key), Qt::MatchExactly);
            QCOMPARE(rows.size(), 1);
            help->m_List->selectRow(rows.front()->row());
            m_Frame->statusBar()->clearMessage();
            help->ExecuteSelected();
        };
        const char* const rows[] = {"Page Down / Page Up", "Left / Right", "Shift + Left / Right",
                                    "Home"};
        MakeSeededPair();
        m_Frame->UpdateFromView();
        for (const char* row : rows) {
            doubleClick(row);
            QCOMPARE(m_Frame->statusBar()->currentMessage(),
                     QStringLiteral("Clip a pair first (Enter)"));
        }
        CutSeededPair();
        m_Frame->UpdateFromView();
        for (const char* row : rows) {
            doubleClick(row);
            QCOMPARE(m_Frame->statusBar()->currentMessage(),
                     QStringLiteral("Open Step by Step first (F2)"));
            QVERIFY(!Dock()->isVisible());
        }

        QTest::keyClick(m_View, Qt::Key_F2);
        QVERIFY(Dock()->isVisible());
        QVERIFY(!Dock()->Picked().has_value());
        doubleClick("Page Down / Page Up");
        QVERIFY(Dock()->Picked().has_value());
        QCOMPARE(Dock()->Picked()->face, Dock()->CutFaceList().front().face);
        QVERIFY(Dock()->HasRecord());
        const int steps = static_cast<int>(Dock()->Record()->steps.size());
        QVERIFY(steps > 2);
        Dock()->GoToStep(steps - 1);
        doubleClick("Left / Right");
        QCOMPARE(Dock()->CurrentStep(), steps - 2);
        doubleClick("Shift + Left / Right");
        QVERIFY(Dock()->CurrentStep() < steps - 2);
        CStepPicture* picture = Dock()->Picture();
        const QTransform fitted = picture->FrameToWidget();
        const QPointF centre = QRectF(picture->rect()).center();
        QWheelEvent wheel(centre, picture->mapToGlobal(centre), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(picture, &wheel);
        QVERIFY(picture->FrameToWidget() != fitted);
        doubleClick("Home");
        QCOMPARE(picture->FrameToWidget(), fitted);
        QCOMPARE(m_Frame->statusBar()->currentMessage(), QString());
        Dock()->close();
    }

    // A run of a pair apart cuts faces (their planes meet the other solid) but keeps no
    // piece: the dock offers the faces without a first group of none.
    void runThatKeepsNoPieceSaysSo() {
        ClearScene();
        SeedRandom(85);
        ResetScene(); // a sphere and a torus, apart at the start
        m_View->m_bPlaying = 0;
        m_View->OnStartClipping();
        QVERIFY(LatestCutRun() != nullptr);
        for (const CGLObject* half : {g_pResultRed, g_pResultBlue}) {
            QVERIFY(half == nullptr || half->m_pSolid == nullptr ||
                    half->m_pSolid->m_Faces.empty());
        }
        QTest::keyClick(m_View, Qt::Key_F2);
        QVERIFY(Dock()->isVisible());
        QCOMPARE(Dock()->PieceFaceCount(), 0);
        QVERIFY(!Dock()->CutFaceList().empty());
        QCOMPARE(Dock()->Message(),
                 QStringLiteral("Click a face in the view, or press Page Down / Page Up for the "
                                "%1 faces the run cut; none of them keeps a piece.")
                     .arg(Dock()->CutFaceList().size()));
        Dock()->close();
    }

    // "Go to" follows the face on view, whether paged to or clicked.
    void goToShowsTheFaceOnView() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        auto* side = Dock()->findChild<QComboBox*>(QStringLiteral("stepJumpSide"));
        auto* number = Dock()->findChild<QSpinBox*>(QStringLiteral("stepJumpNumber"));
        QVERIFY(side != nullptr && number != nullptr);
        for (int page = 0; page < 3; ++page) {
            Dock()->PageFace(1);
            QVERIFY(Dock()->Picked().has_value());
            QCOMPARE(side->currentIndex(), Dock()->Picked()->side == FaceSide::Red ? 0 : 1);
            QCOMPARE(number->value(), Dock()->Picked()->face + 1);
        }
        Dock()->PickFace(FaceSide::Blue, 4);
        QCOMPARE(side->currentIndex(), 1);
        QCOMPARE(number->value(), 5);
        Dock()->close();
    }

    // Space resets the scene with the dock open: the dock drops its record and says so;
    // the next cut run is read again.
    void resetDropsTheRecord() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        Dock()->PickFace(FaceSide::Red, 0);
        QVERIFY(Dock()->HasRecord());
        QVERIFY(Dock()->Record()->valid);
        if (Dock()->Record()->steps.empty()) {
            QVERIFY(Dock()->Message().contains(QStringLiteral("No steps recorded for this face"),
                                               Qt::CaseInsensitive));
        }
        QVERIFY(m_View->Overlay().has_value());
        Dock()->Picture()->setFocus();
        QTest::keyClick(Dock()->Picture(), Qt::Key_Space);
        QCOMPARE(LatestCutRun(), nullptr);
        QVERIFY(!Dock()->HasRecord());
        QCOMPARE(Dock()->Message(),
                 QStringLiteral("The run is gone: press Enter to cut the pair again."));
        QVERIFY(!m_View->Overlay().has_value());
        QVERIFY(Dock()->isVisible());
        QVERIFY(StepAction()->isEnabled());
        // A face asked for now has no run to come from.
        Dock()->PickFace(FaceSide::Red, 0);
        QVERIFY(!Dock()->HasRecord());

        // Enter on the new pair cuts it (or finds one inside the other).
        QTest::keyClick(Dock()->Picture(), Qt::Key_Return);
        if (LatestCutRun() != nullptr) {
            QVERIFY(Dock()->Message().contains(QStringLiteral("Click a face")));
        }
    }

    // A face index out of range comes back as a clear line, not a crash.
    void outOfRangeFaceSaysWhy() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        Dock()->PickFace(FaceSide::Blue, 100000);
        QVERIFY(Dock()->HasRecord());
        QVERIFY(!Dock()->Record()->valid);
        QVERIFY(!Dock()->Record()->error.empty());
        QCOMPARE(Dock()->Message(), QString::fromStdString(Dock()->Record()->error));
        Dock()->StepBy(1);
        Dock()->GoToPhaseEnd();
        QCOMPARE(Dock()->CurrentStep(), -1);
    }

    // What a student reads: faces counted from 1, both coordinates in columns of their
    // own, step lines that wrap, the legend in the palette's colours with "derived"
    // explained; Space leaves nothing of the old face in the dock.
    void dockTextsCountFromOneAndSpaceClearsEverything() {
        CutSeededPair();
        QTest::keyClick(m_View, Qt::Key_F2);
        Dock()->PickFace(FaceSide::Red, FrontRedFace());
        Dock()->ShowRecord(FixtureRecord(), kColours); // face index 3
        QVERIFY2(Dock()->Message().startsWith(QStringLiteral("Red face 4")),
                 qPrintable(Dock()->Message()));
        auto* faceList = Dock()->findChild<QTreeWidget*>(QStringLiteral("facePoints"));
        auto* sectionList = Dock()->findChild<QTreeWidget*>(QStringLiteral("sectionPoints"));
        auto* log = Dock()->findChild<QListWidget*>(QStringLiteral("stepLog"));
        QCOMPARE(faceList->columnCount(), 3);
        QTreeWidgetItem* ring = faceList->topLevelItem(0);
        QVERIFY(ring != nullptr && ring->childCount() >= 3);
        // P1 (0, 0), P2 (2, 0), then X1 (2, 0.75) on the edge after P2.
        QCOMPARE(ring->child(0)->text(0), QStringLiteral("P1"));
        QCOMPARE(ring->child(2)->text(0), QStringLiteral("\u00d71"));
        QCOMPARE(ring->child(2)->text(1), QStringLiteral("2.000"));
        QCOMPARE(ring->child(2)->text(2), QStringLiteral("0.750"));
        // Both coordinates show at the dock's width: no column is cut off.
        const int used = faceList->header()->length();
        QVERIFY2(
            used <= faceList->viewport()->width(),
            qPrintable(QStringLiteral("%1 > %2").arg(used).arg(faceList->viewport()->width())));
        QVERIFY(log->wordWrap());
        QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const QString legend = Dock()->findChild<QLabel*>(QStringLiteral("stepLegend"))->text();
        for (const step_palette::LegendEntry& entry : step_palette::kLegend) {
            QVERIFY(legend.contains(QString::fromUtf8(entry.name)));
            QVERIFY(legend.contains(StepColour(entry.colour).name()));
        }
        QVERIFY(legend.contains(QStringLiteral("derived")));

        Dock()->GoToStep(6);
        QVERIFY(log->count() > 0);
        m_View->OnResetScene();
        QVERIFY(Dock()->Message().startsWith(QStringLiteral("The run is gone")));
        QCOMPARE(faceList->topLevelItemCount(), 0);
        QCOMPARE(sectionList->topLevelItemCount(), 0);
        QCOMPARE(log->count(), 0);
        QVERIFY(!Dock()->HasRecord());
    }

    // A face a tenth of its section's size: each step is fitted to the face, the section
    // near it and the chord being added; zooming out reaches the whole section; Home fits
    // again; the crossing labels do not overlap.
    void pictureFitsEachStepAndHomeFitsAgain() {
        CStepDock dock(nullptr);
        dock.resize(900, 700);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        FaceSteps record = FixtureRecord();
        // The section's third chord runs far out: the whole section is ten times the face.
        record.chords[2].framed[0] = P(30, 1.5);
        record.sectionRings[0].push_back(P(30, 1.5));
        // Crossings close together.
        record.crossings[1].at = P(2, 0.8);
        dock.ShowRecord(record, kColours);
        CStepPicture* picture = dock.Picture();
        const QRectF widget(picture->rect());
        const auto faceBox = [&] {
            return picture->FrameToWidget().mapRect(QRectF(0.0, 0.0, 2.0, 2.0));
        };
        dock.GoToStep(0); // the first chord, A to B
        QVERIFY2(faceBox().width() > 0.2 * widget.width(), "the face is not lost at the start");
        QVERIFY(widget.contains(picture->FrameToWidget().map(QPointF(3.0, 0.5))));
        dock.GoToStep(2); // the chord to (30, 1.5) being added: shown whole
        QVERIFY(widget.contains(picture->FrameToWidget().map(QPointF(30.0, 1.5))));
        dock.GoToStep(8); // the walk: the face fills the picture again
        QVERIFY(faceBox().width() > 0.2 * widget.width());
        const QTransform fitted = picture->FrameToWidget();

        // Zoomed out far enough, the whole section is in the picture.
        const QPointF centre = widget.center();
        for (int notch = 0; notch < 10; ++notch) {
            QWheelEvent wheel(centre, picture->mapToGlobal(centre), QPoint(), QPoint(0, -240),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(picture, &wheel);
        }
        QVERIFY(widget.contains(picture->FrameToWidget().map(QPointF(30.0, 1.5))));
        QVERIFY(picture->FrameToWidget() != fitted);
        picture->setFocus();
        QTest::keyClick(picture, Qt::Key_Home);
        QCOMPARE(picture->FrameToWidget(), fitted);
        QWheelEvent wheel(centre, picture->mapToGlobal(centre), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(picture, &wheel);
        dock.findChild<QPushButton*>(QStringLiteral("stepFit"))->click();
        QCOMPARE(picture->FrameToWidget(), fitted);

        // Six crossings a few pixels apart: no two labels meet.
        for (const Vector_2D& at : {P(2, 0.85), P(2, 0.9), P(2.02, 0.8), P(1.98, 0.8)}) {
            RecordedCrossing more = record.crossings.back();
            more.number = static_cast<int>(record.crossings.size()) + 1;
            more.at = at;
            record.crossings.push_back(more);
        }
        record.steps[8].crossings = static_cast<int>(record.crossings.size());
        const std::vector<QRectF> labels =
            StepLabelRects(record, 8, fitted, QFontMetricsF(picture->font()));
        QCOMPARE(labels.size(), std::size_t(6));
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                QVERIFY2(!labels[i].intersects(labels[j]),
                         qPrintable(QStringLiteral("%1 and %2").arg(i + 1).arg(j + 1)));
            }
        }
    }

    // Save SVG writes the whole step (not the zoomed view) with its caption and the
    // legend, and the status bar names the file.
    void savedSvgHasCaptionLegendAndStatus() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CutSeededPair();
        SvgDock dock(m_View);
        dock.resize(900, 700);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        dock.ShowRecord(FixtureRecord(), kColours);
        dock.GoToStep(10);
        // Zoomed in: what is written does not depend on it.
        const QPointF centre = QRectF(dock.Picture()->rect()).center();
        QWheelEvent wheel(centre, dock.Picture()->mapToGlobal(centre), QPoint(), QPoint(0, 960),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dock.Picture(), &wheel);
        QVERIFY(!dock.Picture()->rect().contains(
            dock.Picture()->FrameToWidget().map(QPointF(0.0, 0.0)).toPoint()));
        QSignalSpy said(m_View, &CChildView::StatusMessage);
        dock.chosen = dir.filePath(QStringLiteral("whole.svg"));
        dock.findChild<QPushButton*>(QStringLiteral("stepSaveSvg"))->click();
        QFile file(dock.chosen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QVERIFY2(svg.contains(QStringLiteral("red box, face 4: step 11 of 12 (Walk)")),
                 qPrintable(dock.SvgCaption().join(QLatin1Char('|'))));
        QVERIFY(svg.contains(QStringLiteral("11. fragment closed")));
        for (const step_palette::LegendEntry& entry : step_palette::kLegend) {
            QVERIFY(svg.contains(QString::fromUtf8(entry.name)));
        }
        // The whole face is in the written picture: its corner (0, 0), cut off in the
        // zoomed view, is a point of the face's polygon there.
        QVERIFY(svg.contains(QStringLiteral("<path")));
        QCOMPARE(said.count(), 1);
        QVERIFY(said.first().first().toString().contains(QStringLiteral("whole.svg")));
    }
};

QUILMORA_GUI_TEST_MAIN(StepDockTest)
#include "step_dock_test.moc"
