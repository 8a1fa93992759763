// Edit > Operation: the keys and the menu that choose what Start Clipping makes, the
// choice remembered, and a run of each operation in the window: the result on screen is
// the engine's for that operation, the state pane names it, Step by Step shows its walk
// and the export writes it.

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainframe.h"
#include "app/step_dock.h"
#include "clip3d/intersect_solids.h"
#include "gui_support.h"
#include "model/measure.h"
#include "model/solid.h"

// The export's file dialog answered by the test.
class OperationView : public RecordingView {
  public:
    QString ChooseExportPath() override { return chosenPath; }
    bool ConfirmOpenExport(const QString&) override { return true; }
    QString chosenPath;
};

namespace {

// The red 3 x 2 x 1 box at the origin and the blue one moved by (1, 0.5, 0.25), unturned:
// their common part is 2 x 1.5 x 0.75 (volume 2.25), their union 9.75, either difference
// 3.75.
void PlaceBoxPair() {
    CGLObject* red = PlaceUnit(1, 0x0000FF, 0.0f, 0.0f, 0.0f);
    red->m_Name = "RED_UNIT";
    red->m_Velocity = Vector_3D(0.0f, 0.05f, 0.0f);
    CGLObject* blue = PlaceUnit(1, 0xFF0000, 1.0f, 0.5f, 0.25f);
    blue->m_Name = "BLUE_UNIT";
    blue->m_Velocity = Vector_3D(0.0f, -0.05f, 0.0f);
    g_ObjectList.push_back(red);
    g_ObjectList.push_back(blue);
    g_pRedUnit = red;
    g_pBlueUnit = blue;
}

// The octahedron (edge 2) inside the sphere of radius 1.5, both at the origin.
void PlaceOctahedronInSphere() {
    CGLObject* red = PlaceUnit(10, 0x0000FF, 0.0f, 0.0f, 0.0f);
    red->m_Name = "RED_UNIT";
    CGLObject* blue = PlaceUnit(2, 0xFF0000, 0.0f, 0.0f, 0.0f);
    blue->m_Name = "BLUE_UNIT";
    g_ObjectList.push_back(red);
    g_ObjectList.push_back(blue);
    g_pRedUnit = red;
    g_pBlueUnit = blue;
}

double VolumeOf(const CGLObject* unit) {
    return unit != nullptr && unit->m_pSolid != nullptr
               ? measure::EnclosedVolume(unit->m_pSolid->m_Faces)
               : 0.0;
}

// The volume of the engine's result of the operation on the run's baked pair.
double EngineVolume(const CutRun& run, SolidOperation operation) {
    const SolidsIntersection result = CombineSolids(*run.blue, *run.red, operation);
    double volume = 0.0;
    for (const std::unique_ptr<CPlaneObject>* part :
         {&result.inner, &result.bluePieces, &result.redPieces}) {
        if (*part != nullptr) {
            volume += measure::EnclosedVolume((*part)->m_Faces);
        }
    }
    return volume;
}

// The volume an OBJ file's faces enclose (fans of signed tetrahedra: exact for any planar
// ring), and its `g` lines.
struct ObjVolume {
    double volume = 0.0;
    int groups = 0;
    std::string firstLine;
    std::string lastGroup; // the name of its last `g` line
};

ObjVolume ReadObjVolume(const QString& path) {
    ObjVolume out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    std::istringstream text(file.readAll().toStdString());
    std::vector<std::array<double, 3>> points;
    std::string line;
    while (std::getline(text, line)) {
        if (out.firstLine.empty()) {
            out.firstLine = line;
        }
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "v") {
            std::array<double, 3> p{};
            in >> p[0] >> p[1] >> p[2];
            points.push_back(p);
        } else if (tag == "g") {
            ++out.groups;
            in >> out.lastGroup;
        } else if (tag == "f") {
            std::vector<std::array<double, 3>> ring;
            std::string corner;
            while (in >> corner) {
                ring.push_back(points.at(std::stoul(corner.substr(0, corner.find('/'))) - 1));
            }
            for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
                const auto& a = ring[0];
                const auto& b = ring[i];
                const auto& c = ring[i + 1];
                out.volume +=
                    (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                     a[2] * (b[0] * c[1] - b[1] * c[0])) /
                    6.0;
            }
        }
    }
    return out;
}

struct OperationKeys {
    Qt::Key key;
    SolidOperation operation;
    const char* action;
    const char* remembered;
};

const OperationKeys kKeys[] = {
    {Qt::Key_1, SolidOperation::Intersection, "actionOperationIntersection", "intersection"},
    {Qt::Key_2, SolidOperation::Union, "actionOperationUnion", "union"},
    {Qt::Key_3, SolidOperation::RedMinusBlue, "actionOperationRedMinusBlue", "red_minus_blue"},
    {Qt::Key_4, SolidOperation::BlueMinusRed, "actionOperationBlueMinusRed", "blue_minus_red"},
};

} // namespace

class OperationTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<CMainFrame> m_Frame;
    OperationView* m_View = nullptr;

    QAction* Action(const char* name) const {
        return m_Frame->findChild<QAction*>(QLatin1String(name));
    }
    QString Pane() const {
        return m_Frame->findChild<QLabel*>(QStringLiteral("statePane"))->text();
    }
    void Choose(SolidOperation operation) {
        for (const OperationKeys& k : kKeys) {
            if (k.operation == operation) {
                QTest::keyClick(m_View, k.key, Qt::ControlModifier);
            }
        }
        QCOMPARE(m_View->Operation(), operation);
    }
    void Clip() {
        QTest::keyClick(m_View, Qt::Key_Return);
        m_Frame->UpdateFromView();
    }

  private slots:
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }

    void cleanupTestCase() {
        m_View->SetOperation(SolidOperation::Intersection);
        ClearScene();
        m_Frame.reset();
    }

    void init() {
        if (m_Frame->StepDock()->isVisible()) {
            m_Frame->StepDock()->close();
        }
        m_View->SetOperation(SolidOperation::Intersection);
        ClearScene();
        m_View->m_bPlaying = 0;
        m_Frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
        m_View->setFocus();
        m_Frame->UpdateFromView();
    }

    // Ctrl+1 to Ctrl+4 check one item of Edit > Operation each, the intersection at
    // start; the choice is remembered and a new window starts with it.
    void keysChooseAndTheChoiceIsRemembered() {
        QVERIFY(Action("actionOperationIntersection")->isChecked());
        for (const OperationKeys& k : {kKeys[2], kKeys[1], kKeys[3], kKeys[0], kKeys[1]}) {
            QTest::keyClick(m_View, k.key, Qt::ControlModifier);
            QCOMPARE(m_View->Operation(), k.operation);
            for (const OperationKeys& other : kKeys) {
                QCOMPARE(Action(other.action)->isChecked(), other.operation == k.operation);
            }
            QCOMPARE(QSettings().value(QStringLiteral("clipping/operation")).toString(),
                     QLatin1String(k.remembered));
        }
        // Chosen with the menu's item too.
        Action("actionOperationBlueMinusRed")->trigger();
        QCOMPARE(m_View->Operation(), SolidOperation::BlueMinusRed);

        m_Frame->close();
        m_Frame.reset();
        ClearScene();
        QVERIFY(OpenTestFrame(m_Frame, m_View));
        QCOMPARE(m_View->Operation(), SolidOperation::BlueMinusRed);
        QVERIFY(Action("actionOperationBlueMinusRed")->isChecked());
        QVERIFY(!Action("actionOperationIntersection")->isChecked());

        // A name that is no operation starts with the intersection.
        QSettings().setValue(QStringLiteral("clipping/operation"), QStringLiteral("xor"));
        m_Frame->close();
        m_Frame.reset();
        QVERIFY(OpenTestFrame(m_Frame, m_View));
        QCOMPARE(m_View->Operation(), SolidOperation::Intersection);
        QVERIFY(Action("actionOperationIntersection")->isChecked());
    }

    // Start Clipping with each operation: the halves on screen hold the engine's result
    // of that operation, the pane names it, the export item and file follow it, and the
    // halves merge into one unit of the same volume.
    void eachOperationShowsAndExportsItsResult() {
        const struct {
            SolidOperation operation;
            double volume;
            const char* pane;
            const char* exportText;
            const char* noun;
            const char* merged; // the merged unit's group
        } cases[] = {
            {SolidOperation::Intersection, 2.25, "| common part: ", "&Export Common Part...",
             "common part", "common_part"},
            {SolidOperation::Union, 9.75, "| Union: ", "&Export Union...", "union", "union"},
            {SolidOperation::RedMinusBlue, 3.75, "| Red minus Blue: ", "&Export Red minus Blue...",
             "difference red minus blue", "red_minus_blue"},
            {SolidOperation::BlueMinusRed, 3.75, "| Blue minus Red: ", "&Export Blue minus Red...",
             "difference blue minus red", "blue_minus_red"},
        };
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const auto& c : cases) {
            QTest::qWait(1);
            ClearScene();
            PlaceBoxPair();
            Choose(c.operation);
            Clip();
            QCOMPARE(int(g_ObjectList.size()), 4);
            const CutRun* run = LatestCutRun();
            QVERIFY(run != nullptr);
            QCOMPARE(run->operation, c.operation);
            const double shown = VolumeOf(g_pResultRed) + VolumeOf(g_pResultBlue);
            QVERIFY(std::abs(shown - EngineVolume(*run, c.operation)) < 1e-9);
            QVERIFY2(std::abs(shown - c.volume) < 1e-5, qPrintable(QString::number(shown)));
            QVERIFY2(Pane().contains(QLatin1String(c.pane)), qPrintable(Pane()));
            QVERIFY(!Pane().contains(QStringLiteral("next clip")));
            QCOMPARE(Action("actionExportCommonPart")->text(), QLatin1String(c.exportText));

            m_View->chosenPath = dir.filePath(QStringLiteral("result.obj"));
            Action("actionExportCommonPart")->trigger();
            QCOMPARE(m_Frame->statusBar()->currentMessage(),
                     QStringLiteral("Exported the %1 to %2")
                         .arg(QLatin1String(c.noun), m_View->chosenPath));
            const ObjVolume written = ReadObjVolume(m_View->chosenPath);
            QCOMPARE(written.groups, 2);
            QVERIFY2(std::abs(written.volume - c.volume) < 1e-4,
                     qPrintable(QString::number(written.volume)));
            QVERIFY(QString::fromStdString(written.firstLine).contains(QLatin1String(c.noun)));

            // The halves drift apart and merge into one unit of the same volume.
            int ticks = 0;
            while (g_ObjectList.size() == 4 && ticks < 200) {
                TimerStep();
                ++ticks;
            }
            QCOMPARE(int(g_ObjectList.size()), 1);
            QVERIFY(std::abs(VolumeOf(g_ObjectList.front()) - shown) < 1e-9);
            m_Frame->UpdateFromView();
            QVERIFY(Action("actionExportCommonPart")->isEnabled());
            Action("actionExportCommonPart")->trigger();
            const ObjVolume merged = ReadObjVolume(m_View->chosenPath);
            QCOMPARE(merged.groups, 1);
            QCOMPARE(merged.lastGroup, std::string(c.merged));
            QVERIFY(std::abs(merged.volume - c.volume) < 1e-4);
        }
    }

    // The shown result keeps its operation when another is chosen: the pane says what
    // the next Start Clipping makes, Enter still needs a new pair, and the scene stays.
    void changingTheOperationAfterARunKeepsTheScene() {
        PlaceBoxPair();
        Choose(SolidOperation::Union);
        Clip();
        QCOMPARE(int(g_ObjectList.size()), 4);
        const double shown = VolumeOf(g_pResultRed) + VolumeOf(g_pResultBlue);
        Choose(SolidOperation::RedMinusBlue);
        m_Frame->UpdateFromView();
        QVERIFY2(Pane().contains(QStringLiteral("| Union: ")), qPrintable(Pane()));
        QVERIFY2(Pane().contains(QStringLiteral("| next clip: Red minus Blue")),
                 qPrintable(Pane()));
        QCOMPARE(Action("actionExportCommonPart")->text(), QStringLiteral("&Export Union..."));
        QVERIFY(Action("actionOperationRedMinusBlue")->isChecked());
        Clip();
        QCOMPARE(int(g_ObjectList.size()), 4);
        QCOMPARE(VolumeOf(g_pResultRed) + VolumeOf(g_pResultBlue), shown);
        QVERIFY(Pane().contains(QStringLiteral("already clipped")));
        QCOMPARE(LatestCutRun()->operation, SolidOperation::Union);

        // The next pair gets the new operation.
        ClearScene();
        PlaceBoxPair();
        m_Frame->UpdateFromView();
        QVERIFY2(Pane().contains(QStringLiteral("| next clip: Red minus Blue")),
                 qPrintable(Pane()));
        Clip();
        QVERIFY(std::abs(VolumeOf(g_pResultRed) + VolumeOf(g_pResultBlue) - 3.75) < 1e-5);
        QVERIFY(!Pane().contains(QStringLiteral("next clip")));
    }

    // A difference can leave nothing: no unit is made, the pair goes on moving, the pane
    // says so and the commands that need a result say why they do nothing. A union never
    // does: the sphere around the octahedron is the result, whole.
    void anEmptyDifferenceAndAUnionOfASolidInsideTheOther() {
        PlaceOctahedronInSphere();
        Choose(SolidOperation::RedMinusBlue);
        Clip();
        QCOMPARE(int(g_ObjectList.size()), 2);
        QVERIFY(g_pResultRed == nullptr && g_pResultBlue == nullptr);
        QVERIFY2(Pane().contains(QStringLiteral("| Red minus Blue: nothing is left, the red "
                                                "solid is inside the blue: press Space for a "
                                                "new pair")),
                 qPrintable(Pane()));
        QVERIFY(!Action("actionExportCommonPart")->isEnabled());
        QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("Red minus Blue left nothing: press Space for a new pair"));

        ClearScene();
        PlaceOctahedronInSphere();
        const double sphere = VolumeOf(g_pBlueUnit);
        Choose(SolidOperation::Union);
        Clip();
        QCOMPARE(int(g_ObjectList.size()), 4);
        QVERIFY(std::abs(VolumeOf(g_pResultRed) - sphere) < 1e-5 * sphere);
        QCOMPARE(g_pResultBlue->m_pSolid->m_Faces.size(), std::size_t(0));
        QVERIFY2(Pane().contains(QStringLiteral("(the red solid is inside the blue)")),
                 qPrintable(Pane()));
        QVERIFY(Action("actionExportCommonPart")->isEnabled());
        // No face was cut: Step by Step has nothing to show, and says so.
        QVERIFY(LatestCutRun() == nullptr);
        QTest::keyClick(m_View, Qt::Key_F2);
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("The run cut no face, one solid lies inside the other: press "
                                "Space for a new pair"));
    }

    // Step by Step after a union: a red face's record is the walk that keeps its
    // stretches outside the blue solid's section, and the dock says which part is kept.
    void stepByStepShowsTheWalkOfTheOperation() {
        PlaceBoxPair();
        Choose(SolidOperation::Union);
        Clip();
        QTest::keyClick(m_View, Qt::Key_F2);
        CStepDock* dock = m_Frame->StepDock();
        QTRY_VERIFY(dock->isVisible());
        const std::vector<PickedFace>& faces = dock->CutFaceList();
        QVERIFY(!faces.empty());
        const PickedFace first = faces.front();
        dock->PickFace(first.side, first.face);
        const FaceSteps* record = dock->Record();
        QVERIFY(record != nullptr);
        QCOMPARE(record->operation, SolidOperation::Union);
        QVERIFY(record->outsidePart);
        QVERIFY(!record->turned);
        QVERIFY(!record->lifted.empty());
        bool outsideWalk = false;
        for (const RecordedStep& step : record->steps) {
            outsideWalk =
                outsideWalk || step.text == "Walk along the face's boundary: its stretches outside "
                                            "the section are kept";
        }
        QVERIFY(outsideWalk);
        const QString other =
            first.side == FaceSide::Red ? QStringLiteral("blue") : QStringLiteral("red");
        QVERIFY2(dock->findChild<QLabel*>(QStringLiteral("stepMessage"))
                     ->text()
                     .contains(QStringLiteral("(Union: the part outside the %1 solid)").arg(other)),
                 qPrintable(dock->findChild<QLabel*>(QStringLiteral("stepMessage"))->text()));
        dock->close();
    }
};

QUILMORA_GUI_TEST_MAIN(OperationTest)
#include "operation_test.moc"
