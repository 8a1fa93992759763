// The pair of one's choice: View > Red Shape and Blue Shape, File > Open Red Solid... and
// Open Blue Solid..., what Space keeps, what a file that is no closed solid leaves behind,
// an opened solid through a clipping run, Step by Step and export, and what the window
// remembers between runs.

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include "app/dlghelp.h"
#include "app/export.h"
#include "app/step_dock.h"
#include "geometry/random.h"
#include "gui_support.h"
#include "model/solid.h"
#include "quilmora/quilmora.h"

// The open dialog answered by the test.
class ChoiceView : public RecordingView {
  public:
    // Stands in for the file dialog: the title is kept so that a test can tell which side asked,
    // and path is handed back at once, without waiting for a user.
    QString ChooseSolidPath(const QString& title) override {
        titles << title;
        return path;
    }

    // Set before an open action is triggered; it stays until the next test changes it. Empty means
    // that the dialog was cancelled.
    QString path;
    // Grows with every call, over several tests, so a test that compares the list clears it first.
    QStringList titles;
};

namespace {

// A cube of side 10 around (100, 0, 0), its faces counter-clockwise seen from outside.
QByteArray CubePoint(int i) {
    // Corners 0 to 3 go round the bottom square at z = -5, and 4 to 7 stand above them in the same
    // order. Corner 6, for example, is (105, 5, 5), straight above corner 2.
    const int x = (i == 1 || i == 2 || i == 5 || i == 6) ? 105 : 95;
    const int y = (i == 2 || i == 3 || i == 6 || i == 7) ? 5 : -5;
    const int z = i >= 4 ? 5 : -5;
    return QByteArray::number(x) + ' ' + QByteArray::number(y) + ' ' + QByteArray::number(z);
}
// Corner numbers from 0. Neighbouring faces run their common edge in opposite directions: the
// bottom goes from 1 to 0, the next face from 0 to 1. A consistently oriented closed solid needs
// this.
const int kCubeFaces[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {2, 3, 7, 6},
                              {0, 4, 7, 3}, {1, 2, 6, 5}, {4, 5, 6, 7}};

// As OBJ; the last (top) face line may be changed to make faulty files.
QByteArray CubeObj(const QByteArray& top = "f 5 6 7 8\n") {
    QByteArray text;
    for (int i = 0; i < 8; ++i) {
        text += "v " + CubePoint(i) + '\n';
    }
    // OBJ counts vertices from 1, so "f 1 4 3 2" is the face {0, 3, 2, 1} of kCubeFaces. With top
    // empty the cube lacks its lid; with "f 8 7 6 5" the lid is there but turned inwards.
    return text + "f 1 4 3 2\nf 1 2 6 5\nf 3 4 8 7\nf 1 5 8 4\nf 2 3 7 6\n" + top;
}

// As OFF, ASCII PLY or ASCII STL (two triangles a face).
QByteArray CubeIn(const QByteArray& format) {
    QByteArray text;
    if (format == "stl") {
        text = "solid cube\n";
        for (const auto& f : kCubeFaces) {
            // Splits the square into a fan from its first corner: t = 1 takes corners 0, 1, 2 and
            // t = 2 takes 0, 2, 3. Both triangles keep the winding of the square; {0, 3, 2, 1}
            // gives 0, 3, 2 and 0, 2, 1.
            for (const int t : {1, 2}) {
                // The normal is left at zero, so only the order of the vertices tells which side
                // is outside. STL has no shared vertices either: the 8 corners are written as 6 *
                // 2 * 3 = 36 vertex lines.
                text += "facet normal 0 0 0\nouter loop\n";
                for (const int k : {0, t, t + 1}) {
                    text += "vertex " + CubePoint(f[k]) + '\n';
                }
                text += "endloop\nendfacet\n";
            }
        }
        return text + "endsolid cube\n";
    }
    // A format other than "stl" and "off" is written as PLY. The counts in both headers must agree
    // with the 8 vertex and 6 face lines below.
    text = format == "off" ? QByteArray("OFF\n8 6 0\n")
                           : QByteArray("ply\nformat ascii 1.0\nelement vertex 8\nproperty float "
                                        "x\nproperty float y\nproperty float z\nelement face "
                                        "6\nproperty list uchar int vertex_indices\nend_header\n");
    for (int i = 0; i < 8; ++i) {
        text += CubePoint(i) + '\n';
    }
    for (const auto& f : kCubeFaces) {
        // The leading 4 is the number of corners. OFF and PLY both count vertices from 0, so the
        // two formats share these lines and kCubeFaces is used unshifted.
        text += QByteArray("4 ") + QByteArray::number(f[0]) + ' ' + QByteArray::number(f[1]) + ' ' +
                QByteArray::number(f[2]) + ' ' + QByteArray::number(f[3]) + '\n';
    }
    return text;
}

// False if the file can't be opened or is written only in part. The file is closed on return, so
// the reader under test finds the content on disk.
bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The shape codes of a pair, compared as one value so that a single check covers both sides.
struct Codes {
    int red, blue;
    bool operator==(const Codes& other) const { return red == other.red && blue == other.blue; }
};

// A side without a unit gives -1. It can't be 0, because that is the code of a unit read from a
// file.
Codes PairCodes() {
    return {g_pRedUnit != nullptr ? g_pRedUnit->m_ShapeCode : -1,
            g_pBlueUnit != nullptr ? g_pBlueUnit->m_ShapeCode : -1};
}

} // namespace

// The tests share one window and the global scene. Some of them choose only the blue side and then
// check that the red choice is random, so a red choice must not leak into them from an earlier
// test.
class PairChoiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CMainFrame> m_Frame;
    // Filled in by OpenTestFrame together with m_Frame, and so replaced when a test opens a second
    // window.
    ChoiceView* m_View = nullptr;

    // Null if the window has no action of that name. Choose checks for this; the direct callers
    // rely on the name being right.
    QAction* Action(const QString& name) const { return m_Frame->findChild<QAction*>(name); }
    // Looks the label up at each call, so it also works after the window has been replaced.
    QString StatePane() const {
        return m_Frame->findChild<QLabel*>(QStringLiteral("statePane"))->text();
    }
    // Shortcuts reach the window only while it is active; a message box just closed may
    // still hold that.
    void Activate() {
        // A failed check in this helper or in Choose leaves only the helper: the failure is
        // recorded, but the calling test goes on.
        m_Frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
    }
    // Triggers the action itself, not its shortcut, so the window need not be active.
    void Choose(const QString& action) {
        QAction* a = Action(action);
        QVERIFY2(a != nullptr, qPrintable(action));
        a->trigger();
    }

  private slots:
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }
    void cleanupTestCase() { m_Frame.reset(); }
    // Qt Test runs this before each test and each data row, so a row starts without the units of
    // the one before.
    void init() {
        ClearScene();
        m_View->m_bPlaying = 0;
        m_Frame->UpdateFromView();
    }

    void menusOfferRandomAndTheTenShapes() {
        // The lists are compared whole, so order and number count as well: Random and ten shapes,
        // eleven items. Hidden items are skipped below because the menu also holds one for an
        // opened file, which shows only while a file is chosen.
        const QStringList names = {QStringLiteral("Random"),      QStringLiteral("Box"),
                                   QStringLiteral("Sphere"),      QStringLiteral("Frustum"),
                                   QStringLiteral("Cone"),        QStringLiteral("Torus"),
                                   QStringLiteral("Tetrahedron"), QStringLiteral("Cube"),
                                   QStringLiteral("Octahedron"),  QStringLiteral("Dodecahedron"),
                                   QStringLiteral("Icosahedron")};
        for (const QString& colour : {QStringLiteral("Red"), QStringLiteral("Blue")}) {
            auto* menu = m_Frame->findChild<QMenu*>(QStringLiteral("menu%1Shape").arg(colour));
            QVERIFY(menu != nullptr);
            QCOMPARE(QString(menu->title()).remove(QLatin1Char('&')),
                     QStringLiteral("%1 Shape").arg(colour));
            QStringList shown;
            for (QAction* item : menu->actions()) {
                if (!item->isSeparator() && item->isVisible()) {
                    shown << item->text();
                    QVERIFY(item->isCheckable());
                }
            }
            QCOMPARE(shown, names);
            QVERIFY(Action(QStringLiteral("action%1ShapeRandom").arg(colour))->isChecked());
        }
        QCOMPARE(Action(QStringLiteral("actionOpenRedSolid"))->text(),
                 QStringLiteral("Open &Red Solid..."));
        QCOMPARE(Action(QStringLiteral("actionOpenRedSolid"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(Action(QStringLiteral("actionOpenBlueSolid"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        const QList<QAction*> file =
            m_Frame->findChild<QMenu*>(QStringLiteral("menuFile"))->actions();
        QVERIFY(file.indexOf(Action(QStringLiteral("actionOpenRedSolid"))) <
                file.indexOf(Action(QStringLiteral("actionExportCommonPart"))));
    }

    // Choosing builds the pair at once; Space keeps the shapes and draws new placements,
    // those the random pair of the same seed has; "Random" gives the design's draws back.
    void chosenShapesStayAcrossSpace() {
        SeedRandom(85u);
        Choose(QStringLiteral("actionRedShapeCube"));
        Choose(QStringLiteral("actionBlueShapeTorus"));
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(PairCodes(), (Codes{9, 7}));
        QVERIFY2(StatePane().contains(QStringLiteral("red cube, blue torus")),
                 qPrintable(StatePane()));
        QVERIFY(Action(QStringLiteral("actionRedShapeCube"))->isChecked());
        QVERIFY(!Action(QStringLiteral("actionRedShapeRandom"))->isChecked());
        for (unsigned seed : {5u, 97u, 1234u}) {
            // The random pair of this seed first, for its placements.
            g_RedChoice = g_BlueChoice = UnitChoice();
            SeedRandom(seed);
            ResetScene();
            // One value from the red unit, one from the blue, and the number that follows in the
            // sequence. Together they show whether a later build draws the same numbers: if chosen
            // shapes used up fewer draws than random ones, the placements or the next number would
            // shift.
            const double redAngle = g_pRedUnit->m_Rotation[1];
            const float blueSpin = g_pBlueUnit->m_Spin.z;
            const int next = NextRandom();
            // Set directly, without building a pair; the Space key below must do that from these
            // codes.
            g_RedChoice.code = 9;
            g_BlueChoice.code = 7;

            Activate();
            // Seeded after the window has become active and right before the key, so that nothing
            // handled during the wait can take a number from the sequence.
            SeedRandom(seed);
            QTest::keyClick(m_View, Qt::Key_Space);
            QCOMPARE(PairCodes(), (Codes{9, 7}));
            QCOMPARE(g_pRedUnit->m_Rotation[1], redAngle);
            QCOMPARE(g_pBlueUnit->m_Spin.z, blueSpin);
            QCOMPARE(NextRandom(), next);
        }
        Choose(QStringLiteral("actionRedShapeRandom"));
        Choose(QStringLiteral("actionBlueShapeRandom"));
        for (unsigned seed : {5u, 97u, 1234u}) {
            SeedRandom(seed);
            // The first number after seeding picks the red shape: a draw of 23 would take entry 3
            // of the table. The sequence is seeded again below, so that Space meets the same first
            // number.
            const int red = g_ShapeCodes[NextRandom() % 10];
            Activate();
            SeedRandom(seed);
            QTest::keyClick(m_View, Qt::Key_Space);
            QCOMPARE(g_pRedUnit->m_ShapeCode, red);
        }
    }

    void fileThatIsNoClosedSolidLeavesTheSceneAsItWas_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        // A status of 0 or more is one whose message must appear in the text; -1 marks files that
        // have no such status to look for. Without its lid the cube has four edges with only one
        // face.
        QTest::newRow("open") << "open.obj" << CubeObj("") << int(quilmora::Status::NotClosed);
        QTest::newRow("flipped face") << "flipped.obj" << CubeObj("f 8 7 6 5\n")
                                      << int(quilmora::Status::InconsistentOrientation);
        QTest::newRow("empty") << "empty.stl" << QByteArray() << -1;
        QTest::newRow("garbage") << "garbage.ply" << QByteArray("\x01\x02\xff\xfe garbage", 12)
                                 << -1;
        // The content "-" means that no file is written, so the path leads nowhere.
        QTest::newRow("missing") << "missing.off" << QByteArray("-") << -1;
    }

    void fileThatIsNoClosedSolidLeavesTheSceneAsItWas() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        if (content != "-") {
            QVERIFY(WriteFile(path, content));
        }
        SeedRandom(7u);
        Choose(QStringLiteral("actionBlueShapeCone"));
        // The pointers are kept, not just the codes: a pair thrown away and rebuilt with equal
        // shapes would have the same codes but would not be the scene as it was.
        const CGLObject* red = g_pRedUnit;
        const CGLObject* blue = g_pBlueUnit;
        const Codes codes = PairCodes();
        const QString pane = StatePane();
        // A file that is refused must not use up random numbers either, or the next pair of a
        // seeded run would differ.
        const RandomState sequence = SaveRandom();
        const QString folder = m_View->OpenFolder();

        m_View->path = path;
        m_View->titles.clear();
        Activate();
        // Must exist before the key is pressed, since the message box comes up while the key is
        // handled.
        MessageBoxWatch watch;
        QTest::keyClick(m_View, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_View->titles, QStringList{QStringLiteral("Open Red Solid")});
        QCOMPARE(watch.texts.size(), 1);
        const QString text = watch.texts.constFirst();
        QVERIFY2(text.startsWith(path + QStringLiteral(" was not opened: ")), qPrintable(text));
        // Exactly one full stop, whether or not the reason put into the sentence brings its own.
        QVERIFY2(text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("..")),
                 qPrintable(text));
        if (status >= 0) {
            const QString fault =
                QString::fromLatin1(quilmora::Message(static_cast<quilmora::Status>(status)));
            QVERIFY2(text.contains(fault), qPrintable(text));
        }
        QCOMPARE(g_pRedUnit, red);
        QCOMPARE(g_pBlueUnit, blue);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QVERIFY(PairCodes() == codes);
        QCOMPARE(StatePane(), pane);
        QVERIFY(SaveRandom() == sequence);
        QVERIFY(g_RedChoice.IsRandom());
        QVERIFY(Action(QStringLiteral("actionRedShapeRandom"))->isChecked());
        QCOMPARE(m_View->OpenFolder(), folder);
    }

    // The file's solid takes the red side at the catalogue's size; Space keeps it; it is
    // clipped, explained and exported as a catalogue unit is.
    void openedSolidGoesThroughTheRun() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("block.obj"));
        QVERIFY(WriteFile(path, CubeObj()));
        Choose(QStringLiteral("actionBlueShapeOctahedron"));
        m_View->path = path;
        MessageBoxWatch watch;
        SeedRandom(11u);
        const RandomState before = SaveRandom();
        Action(QStringLiteral("actionOpenRedSolid"))->trigger();
        QVERIFY2(watch.texts.isEmpty(), qPrintable(watch.texts.join(u'\n')));
        // Read without a draw; the reset then draws as the design does.
        RestoreRandom(before);
        // Builds the pair once directly and once by Space, both from the saved state. Equal angles
        // show that the key draws as a plain reset does, with a solid from a file as well.
        ResetScene();
        const double angle = g_pRedUnit->m_Rotation[0];
        RestoreRandom(before);
        Activate();
        QTest::keyClick(m_View, Qt::Key_Space);
        QCOMPARE(g_pRedUnit->m_Rotation[0], angle);

        // Code 0 stands for a solid from a file; its name is then kept in m_SolidName.
        QCOMPARE(g_pRedUnit->m_ShapeCode, 0);
        QCOMPARE(g_pRedUnit->m_SolidName, std::string("block.obj"));
        QCOMPARE(m_View->OpenFolder(), QFileInfo(path).absolutePath());
        QVERIFY2(StatePane().contains(QStringLiteral("red block.obj, blue octahedron")),
                 qPrintable(StatePane()));
        QCOMPARE(g_pRedUnit->m_pSolid->m_Faces.size(), std::size_t(6));
        // The extremes are taken over the three axes together, so they test scale and centring at
        // once. The file's cube has side 10 around x = 100: x = 95 becomes (95 - 100) * 0.3 =
        // -1.5. Scaled but not centred, x = 105 would give 31.5.
        float low = 1e9f, high = -1e9f;
        for (const Vector_3D* v : g_pRedUnit->m_pSolid->m_Vertices) {
            low = std::min({low, v->x, v->y, v->z});
            high = std::max({high, v->x, v->y, v->z});
        }
        QCOMPARE(low, -1.5f);
        QCOMPARE(high, 1.5f);
        QVERIFY(Action(QStringLiteral("actionRedShapeFile"))->isVisible());
        QVERIFY(Action(QStringLiteral("actionRedShapeFile"))->isChecked());
        QCOMPARE(Action(QStringLiteral("actionRedShapeFile"))->text(), QStringLiteral("block.obj"));

        // Overlapping, then clipped.
        g_pRedUnit->m_Position = Vector_3D(0.0f, -0.5f, 0.0f);
        // The centres are now 1 apart, while the red cube reaches at least 1.5 from its centre in
        // every direction. The blue centre is therefore inside the cube however the two are
        // turned, and the common part can't be empty.
        g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.5f, 0.0f);
        Activate();
        QTest::keyClick(m_View, Qt::Key_Return);
        // The pair stays in the scene and the run adds two results: 2 + 2 = 4.
        QCOMPARE(int(g_ObjectList.size()), 4);
        QVERIFY(LatestCutRun() != nullptr);
        // The seed stands between the shapes and the run's outcome.
        QVERIFY2(
            StatePane().contains(QRegularExpression(QStringLiteral(
                "red block\\.obj, blue octahedron \\| seed \\d+(, pair \\d+)? \\| common part: "))),
            qPrintable(StatePane()));
        const std::optional<CommonPart> part = TakeCommonPart();
        QVERIFY(part.has_value());
        QVERIFY(!part->mesh.faces.empty());
        QVERIFY(part->check.closed);

        Activate();
        QTest::keyClick(m_View, Qt::Key_F2);
        CStepDock* dock = m_Frame->StepDock();
        QVERIFY(dock->isVisible());
        QVERIFY(!dock->CutFaceList().empty());
        // Having cut faces is not enough: the dock must also have a record to show once it has
        // moved to one.
        dock->PageFace(+1);
        QVERIFY(dock->HasRecord());
        dock->close();

        // The other items drop the file.
        Choose(QStringLiteral("actionRedShapeBox"));
        QVERIFY(!Action(QStringLiteral("actionRedShapeFile"))->isVisible());
        QCOMPARE(g_pRedUnit->m_ShapeCode, 1);
        // Hiding the menu item would not do; the solid itself must be gone from the choice, or the
        // next pair could still be built from it.
        QVERIFY(g_RedChoice.solid == nullptr);
    }

    // Every format the reader knows opens as a solid; the blue side, as the red one.
    void everyFormatOpens_data() {
        // OBJ is missing here because openedSolidGoesThroughTheRun reads that format.
        QTest::addColumn<QString>("format");
        QTest::newRow("OFF") << "off";
        QTest::newRow("PLY") << "ply";
        QTest::newRow("STL") << "stl";
    }

    void everyFormatOpens() {
        QFETCH(QString, format);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("cube.") + format);
        QVERIFY(WriteFile(path, CubeIn(format.toLatin1())));
        m_View->path = path;
        MessageBoxWatch watch;
        Action(QStringLiteral("actionOpenBlueSolid"))->trigger();
        QVERIFY2(watch.texts.isEmpty(), qPrintable(watch.texts.join(u'\n')));
        QCOMPARE(g_pBlueUnit->m_SolidName, ("cube." + format).toStdString());
        // At least 6, not exactly 6, because the STL file describes the cube by 12 triangles while
        // the others give 6 squares.
        QVERIFY(g_pBlueUnit->m_pSolid->m_Faces.size() >= 6u);
        QVERIFY2(StatePane().contains(QStringLiteral("blue cube.") + format),
                 qPrintable(StatePane()));
        QVERIFY(g_RedChoice.IsRandom());
    }

    // The help dialog's rows open the dialog of their side.
    void helpRowsOpenEitherSide() {
        CDlgHelp* help = m_View->HelpDialog();
        m_View->path.clear(); // the dialog cancelled
        m_View->titles.clear();
        for (const QString& key :
             {QStringLiteral("Ctrl + O"), QStringLiteral("Ctrl + Shift + O")}) {
            // An exact match, and only one: a key listed twice would leave it open which row is
            // run.
            const QList<QTableWidgetItem*> found = help->m_List->findItems(key, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            help->m_List->selectRow(found.constFirst()->row());
            help->ExecuteSelected();
        }
        QCOMPARE(m_View->titles, (QStringList{QStringLiteral("Open Red Solid"),
                                              QStringLiteral("Open Blue Solid")}));
        // A cancelled dialog must not build a pair, so the scene stays as empty as init left it.
        QVERIFY(g_ObjectList.empty());
    }

    // Shapes, folders and geometry come back in the next window; a file does not.
    void choicesFoldersAndGeometryAreRemembered() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The name has two suffixes and the content is OBJ, so the file opens only if the last
        // suffix decides.
        const QString path = dir.filePath(QStringLiteral("block.off.obj"));
        QVERIFY(WriteFile(path, CubeObj()));
        Choose(QStringLiteral("actionRedShapeDodecahedron"));
        Choose(QStringLiteral("actionBlueShapeTorus"));
        m_View->path = path;
        Action(QStringLiteral("actionOpenBlueSolid"))->trigger();
        QVERIFY(g_BlueChoice.solid != nullptr);
        // A folder that exists on every system and differs from the one opened from, so mixing up
        // the two remembered folders would show.
        m_View->SetExportFolder(QDir::rootPath());
        // Red has now been chosen twice; the later choice, the sphere, is the one that must come
        // back.
        Choose(QStringLiteral("actionRedShapeSphere"));
        m_Frame->resize(700, 560);
        m_Frame->move(30, 40);
        // Gives the window system time to carry out the resize and move before the geometry is
        // read.
        QTest::qWait(50);
        const QRect geometry = m_Frame->geometry();
        // Closing and then destroying the window ends the first run; the folders checked below are
        // asked of a new view, so they must come from what was stored.
        m_Frame->close();
        m_Frame.reset();
        ClearScene();

        QVERIFY(OpenTestFrame(m_Frame, m_View));
        QCOMPARE(g_RedChoice.code, 2);
        QCOMPARE(g_BlueChoice.code, 7); // the torus chosen before the file
        QVERIFY(g_BlueChoice.solid == nullptr);
        QVERIFY(Action(QStringLiteral("actionRedShapeSphere"))->isChecked());
        QVERIFY(Action(QStringLiteral("actionBlueShapeTorus"))->isChecked());
        QCOMPARE(m_View->OpenFolder(), QFileInfo(path).absolutePath());
        QCOMPARE(m_View->ExportFolder(), QDir::rootPath());
        m_Frame->hide();
        // Hidden and given another size first, so that the match below can only be the work of
        // ShowAsLastTime.
        m_Frame->resize(300, 200);
        m_Frame->ShowAsLastTime();
        QVERIFY(QTest::qWaitForWindowExposed(m_Frame.get()));
        QCOMPARE(m_Frame->geometry().size(), geometry.size());
        QCOMPARE(m_Frame->geometry().topLeft(), geometry.topLeft());

        // Ctrl+P on the empty scene builds the remembered pair.
        Activate();
        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(PairCodes(), (Codes{2, 7}));
        Choose(QStringLiteral("actionRedShapeRandom"));
        Choose(QStringLiteral("actionBlueShapeRandom"));
        // Read while the window is still open: a choice is stored when it is made, not only on
        // closing. Going back to random also keeps the sphere and torus out of the settings left
        // behind.
        QCOMPARE(QSettings().value(QStringLiteral("shapes/red")).toString(),
                 QStringLiteral("random"));
    }
};

QUILMORA_GUI_TEST_MAIN(PairChoiceTest)
#include "pair_choice_test.moc"
