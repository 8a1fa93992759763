// File > Export Common Part: when the command applies, the files it writes read back by
// Assimp, the question before an open mesh, and the failures that leave nothing behind.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <set>

#include "app/dlghelp.h"
#include "app/mainframe.h"
#include "gui_support.h"
#include "model/face.h"
#include "model/solid.h"

// The export's dialogs answered by the test: the file dialog's choice and the answer to
// the question before an open mesh, each call recorded.
class ExportView : public RecordingView {
  public:
    // An empty chosenPath stands for a cancelled dialog, and init() clears it, so a test that sets
    // no path tests the cancel case.
    QString ChooseExportPath() override {
        // Counted before the branch, so the scripted answer and the real dialog both add one. A
        // count that stays put shows that the command stopped before asking for a name.
        ++choices;
        return realDialog ? CChildView::ChooseExportPath() : chosenPath;
    }
    bool ConfirmOpenExport(const QString& question) override {
        // Kept word for word, so that a test can compare the whole question and also see that none
        // was asked.
        questions << question;
        return answer;
    }

    QString ChooseImagePath() override {
        ++imageChoices;
        return realDialog ? CChildView::ChooseImagePath() : imagePath;
    }
    QString chosenPath;
    QString imagePath; // Save Image's choice
    int imageChoices = 0;
    bool realDialog = false; // the program's own file dialog, driven by the test
    bool answer = true;
    int choices = 0;
    QStringList questions;
};

namespace {

// The red 3 x 2 x 1 box at the origin and the blue one moved by (1, 0.5, 0.25), unturned,
// drifting and spinning as a reset's pair would: their common part is the box from
// (-0.5, -0.5, -0.25) to (1.5, 1, 0.5).
void PlaceBoxPair() {
    CGLObject* red = PlaceUnit(1, 0x0000FF, 0.0f, 0.0f, 0.0f);
    red->m_Name = "RED_UNIT";
    red->m_Velocity = Vector_3D(0.0f, 0.05f, 0.0f);
    red->m_Spin = Vector_3D(0.3f, -0.2f, 0.4f);
    // Moved by (1, 0.5, 0.25), this box spans x from 1 - 1.5 = -0.5 to 2.5, while the red one ends
    // at 1.5: the shared range is -0.5 to 1.5. In the same way y gives -0.5 to 1 and z gives -0.25
    // to 0.5. IsCommonBoxCorner and ReadWithAssimp hold numbers taken from this, so a change of
    // size or position here must be carried over to them.
    CGLObject* blue = PlaceUnit(1, 0xFF0000, 1.0f, 0.5f, 0.25f);
    blue->m_Name = "BLUE_UNIT";
    blue->m_Velocity = Vector_3D(0.0f, -0.05f, 0.0f);
    blue->m_Spin = Vector_3D(-0.1f, 0.2f, 0.0f);
    g_ObjectList.push_back(red);
    g_ObjectList.push_back(blue);
    // The globals point at the same two objects as the list, not at copies.
    g_pRedUnit = red;
    g_pBlueUnit = blue;
}

// Each coordinate must be near one of its two limits, which lets through the eight corners and
// nothing else. The tolerance of 1e-5 leaves room for rounding when numbers are written and read
// again.
bool IsCommonBoxCorner(const aiVector3D& p) {
    const auto either = [](float v, float a, float b) {
        return std::abs(v - a) < 1e-5f || std::abs(v - b) < 1e-5f;
    };
    return either(p.x, -0.5f, 1.5f) && either(p.y, -0.5f, 1.0f) && either(p.z, -0.25f, 0.5f);
}

// The defaults describe a file that could not be read. allCorners starts true and stays so when
// there are no vertices, so it proves something only together with read and the number of corners.
struct ReadBack {
    bool read = false;
    unsigned faces = 0;
    bool allCorners = true;               // every vertex is a corner of the common box
    std::set<std::array<int, 3>> corners; // the corners met, as signs
};

ReadBack ReadWithAssimp(const QString& path) {
    ReadBack back;
    // The importer owns the scene and frees it on return, so whatever the tests need is copied
    // into ReadBack.
    Assimp::Importer importer;
    // The flags are 0, so Assimp does no post-processing: a four-sided face is not split into
    // triangles, and the face counts are those of the file.
    const aiScene* scene = importer.ReadFile(QFile::encodeName(path).toStdString(), 0);
    if (scene == nullptr) {
        return back;
    }
    back.read = true;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        // Summed over all meshes, since the result must not depend on how the importer divides the
        // file's groups among them.
        back.faces += mesh->mNumFaces;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D& p = mesh->mVertices[v];
            back.allCorners = back.allCorners && IsCommonBoxCorner(p);
            // The thresholds are the middles of the common box, such as (-0.5 + 1.5) / 2 = 0.5 for
            // x. The corner (1.5, -0.5, 0.5) becomes {1, 0, 1}. Being a set, it counts a corner
            // repeated by several faces once, so a size of 8 means that every corner was met.
            back.corners.insert({p.x > 0.5f, p.y > 0.25f, p.z > 0.125f});
        }
    }
    return back;
}

// The OBJ file's own structure, which Assimp does not keep: its `g` and `v` lines, and
// the vertex indices that faces of more than one group use.
struct ObjLines {
    int groups = 0;
    int vertices = 0;
    int sharedIndices = 0;
};

ObjLines ReadObjLines(const QString& path) {
    QFile file(path);
    ObjLines lines;
    // An unreadable file gives all zeros, which cannot match the counts that the caller expects.
    if (!file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    std::vector<std::set<int>> used;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // simplified() folds runs of white space into one space, so there are no empty words
        // between the others. A blank line still gives one empty word, so words[0] exists for any
        // line.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words[0] == "g") {
            ++lines.groups;
            // Each `g` line opens a new set, and the faces that follow go into the last one. Faces
            // before the first `g` belong to no group and are passed over.
            used.emplace_back();
        } else if (words[0] == "v") {
            ++lines.vertices;
        } else if (words[0] == "f" && !used.empty()) {
            for (qsizetype i = 1; i < words.size(); ++i) {
                // Only a plain index is understood: for a word such as 3/1/2 toInt() gives 0, and
                // the count of shared indices would mean nothing.
                used.back().insert(words[i].toInt());
            }
        }
    }
    std::set<int> seen;
    std::set<int> shared;
    for (const std::set<int>& group : used) {
        for (int index : group) {
            // An index occurs once at most within a group's set, so a failed insert means that an
            // earlier group used it. Groups {1, 2, 3} and {2, 3, 4} give the shared indices 2 and
            // 3.
            if (!seen.insert(index).second) {
                shared.insert(index);
            }
        }
    }
    lines.sharedIndices = int(shared.size());
    return lines;
}

// Every entry below dir, files and folders, hidden ones too.
QStringList Entries(const QString& dir) {
    QStringList entries;
    // Hidden and system entries are included so that a temporary file left behind by an export
    // would show up too.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << QDir(dir).relativeFilePath(it.next());
    }
    // The iterator promises no order, and the tests compare whole lists.
    entries.sort();
    return entries;
}

} // namespace

// One frame and view serve all the tests, and init() puts them back to a known state before each.
// The tests act mostly as a user would, by keys sent to the view, with ExportView answering in
// place of the dialogs. They then judge by the recorded calls, the folder's entries, the files
// read back and the status bar. Every check on the scene goes through the global object list, so
// tests cannot run side by side in one process.
class ExportCommandTest : public QObject {
    Q_OBJECT

  private:
    ExportView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

    QAction* Export() const {
        // Looked up by object name, so renaming the action makes this return null, and the tests
        // use the result without checking it.
        return m_Frame->findChild<QAction*>(QStringLiteral("actionExportCommonPart"));
    }

    // The box pair clipped, then ticks of drift (past 120 the results have merged).
    bool ClipBoxPair(int ticks) {
        PlaceBoxPair();
        QTest::keyClick(m_View, Qt::Key_Return);
        // A successful run leaves four objects in the list: the two units and their two results.
        if (g_ObjectList.size() != 4) {
            return false;
        }
        for (int tick = 0; tick < ticks; ++tick) {
            // One press of Right is one tick. With m_bPlaying at 0 from init() the tests count the
            // ticks themselves, so the state reached does not depend on the machine's speed.
            QTest::keyClick(m_View, Qt::Key_Right);
        }
        return true;
    }

  private slots:
    // If this fails, Qt Test runs none of the test functions, so they may rely on both pointers.
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    void init() {
        ClearScene();
        // Play is stopped here as well because a failed check leaves a test at once, before its
        // own line that stops it.
        m_View->m_bPlaying = 0;
        m_View->choices = 0;
        m_View->questions.clear();
        m_View->answer = true;
        m_View->chosenPath.clear();
        m_View->imagePath.clear();
        m_View->imageChoices = 0;
        m_View->realDialog = false;
        m_Frame->statusBar()->clearMessage();
        // The scene and the view's fields were changed directly above, so the frame is brought up
        // to date only after that.
        m_Frame->UpdateFromView();
        // A message box of the test before takes the activation with it.
        m_Frame->activateWindow();
        // Shortcuts such as Ctrl+E reach an action only while its window is active, so the keys
        // wait for that.
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
        m_View->setFocus();
    }

    // Goes through the scenes in the order a user meets them: empty, a pair, clipped, merged and
    // reset, then once more with play on. The number of choices shows whether the command really
    // ran, apart from how the action looks.
    void commandAppliesToTheClippedAndMergedScenes() {
        QVERIFY(!Export()->isEnabled()); // empty
        QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(m_View, Qt::Key_Space);
        QVERIFY(!Export()->isEnabled()); // a pair before its run
        QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_View->choices, 0);

        ClearScene();
        QVERIFY(ClipBoxPair(0));
        QVERIFY(Export()->isEnabled());
        QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier); // cancelled: nothing more
        QCOMPARE(m_View->choices, 1);
        // ClipBoxPair(0) used no ticks, so these 121 are the whole drift and go one past 120.
        for (int tick = 0; tick < 121; ++tick) {
            QTest::keyClick(m_View, Qt::Key_Right);
        }
        QCOMPARE(int(g_ObjectList.size()), 1);
        QVERIFY(Export()->isEnabled());
        // The help dialog's row runs the same command.
        CDlgHelp* help = m_View->HelpDialog();
        const QList<QTableWidgetItem*> rows =
            help->m_List->findItems(QStringLiteral("Ctrl + E"), Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        help->m_List->selectRow(rows.front()->row());
        help->ExecuteSelected();
        QCOMPARE(m_View->choices, 2);

        QTest::keyClick(m_View, Qt::Key_Space);
        QVERIFY(!Export()->isEnabled()); // after a reset
        // The row selected above is used again. This and the direct call below do not press the
        // disabled action through its shortcut, so they show that the command itself declines in a
        // scene without a common part.
        help->ExecuteSelected();
        m_View->OnExportCommonPart();
        QCOMPARE(m_View->choices, 2);

        // Played, the merge enables it at the timer's pace as well.
        ClearScene();
        // Stops short of the merge at 121, which leaves the last ticks to the timer. QTRY_COMPARE
        // runs the event loop while it waits, and without that the timer could not fire.
        QVERIFY(ClipBoxPair(110));
        m_View->m_bPlaying = 1;
        QTRY_COMPARE(int(g_ObjectList.size()), 1);
        QVERIFY(Export()->isEnabled());
        m_View->m_bPlaying = 0;
    }

    void writtenFilesReadBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("ticks");
        // A box has six sides. OBJ and OFF keep each as one face, while STL holds only triangles,
        // two to a side, which makes 12.
        QTest::addColumn<unsigned>("faces");
        QTest::newRow("OBJ at once") << "part.obj"
                                     << "part.obj" << 0 << 6u;
        QTest::newRow("OBJ drifting") << "part.obj"
                                      << "part.obj" << 30 << 6u;
        QTest::newRow("OBJ merged") << "part.obj"
                                    << "part.obj" << 121 << 6u;
        QTest::newRow("OFF drifting") << "part.OFF"
                                      << "part.OFF" << 30 << 6u;
        // The capitals in the extension must not matter for the format, yet the file keeps the
        // name as typed.
        QTest::newRow("STL at once") << "part.Stl"
                                     << "part.Stl" << 0 << 12u;
        QTest::newRow("STL merged") << "part.stl"
                                    << "part.stl" << 121 << 12u;
        QTest::newRow("no extension") << "part"
                                      << "part.obj" << 30 << 6u;
    }

    void writtenFilesReadBack() {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(int, ticks);
        QFETCH(unsigned, faces);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(ClipBoxPair(ticks));
        m_View->chosenPath = dir.filePath(name);
        QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_View->choices, 1);
        QVERIFY(m_View->questions.isEmpty()); // the common box is closed
        // Exactly one entry: the file under its final name, with nothing temporary beside it.
        QCOMPARE(Entries(dir.path()), QStringList{written});

        const QString path = dir.filePath(written);
        const ReadBack back = ReadWithAssimp(path);
        QVERIFY(back.read);
        QCOMPARE(back.faces, faces);
        QVERIFY(back.allCorners); // the run's coordinates, not those drawn
        // Closes the gap left by allCorners, which a file without vertices would also pass.
        QCOMPARE(int(back.corners.size()), 8);
        if (written.endsWith(QLatin1String(".obj"))) {
            const ObjLines lines = ReadObjLines(path);
            const bool merged = ticks > 120;
            QCOMPARE(lines.groups, merged ? 1 : 2);
            // Eight also while there are two groups: a corner used by both result units is written
            // once and shared by index, not repeated for each unit.
            QCOMPARE(lines.vertices, 8);
            // The two result units meet along the common box's edges: four corners at
            // least are used by both groups.
            QVERIFY(merged || lines.sharedIndices >= 4);
        }
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("Exported the common part to ") + path);
    }

    // The first four reasons are the system's own texts for its error codes. The last comes from
    // the name's check, which puts the unknown extension in quotes.
    void refusedExportsShowTheReasonAndLeaveNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "missing/part.obj"
                                        << "No such file or directory";
        QTest::newRow("a file for the folder") << "file/part.obj"
                                               << "Not a directory";
        QTest::newRow("a folder for the file") << "folder.stl"
                                               << "Is a directory";
        QTest::newRow("read-only folder") << "locked/part.off"
                                          << "Permission denied";
        QTest::newRow("no format") << "part.ply"
                                   << "\".ply\"";
    }

    void refusedExportsShowTheReasonAndLeaveNothing() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // All the obstacles are made for every row, and the row's name picks the one the export
        // runs into.
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.stl/inside")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QByteArray locked = QFile::encodeName(dir.filePath(QStringLiteral("locked")));
        // Without write permission the folder can still be listed, so Entries() sees into it, but
        // no file can be made there.
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::ExeOwner);
        // A user such as root passes over the permission bits, and the refusal expected by this
        // row would not come.
        if (name.startsWith(QLatin1String("locked")) && access(locked.constData(), W_OK) == 0) {
            QSKIP("this user may write into a read-only folder");
        }
        // Taken after the obstacles are in place, so that any difference later comes from the
        // export.
        const QStringList before = Entries(dir.path());

        QVERIFY(ClipBoxPair(0));
        m_View->chosenPath = dir.filePath(name);
        {
            // Must exist before the key is sent, since the message box comes up while that key is
            // being handled.
            MessageBoxWatch watch;
            QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier);
            QCOMPARE(watch.texts.size(), 1);
            QVERIFY2(watch.texts[0].contains(reason), qPrintable(watch.texts[0]));
            QVERIFY2(!watch.texts[0].contains(QLatin1Char('\n')), qPrintable(watch.texts[0]));
        }
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Covers both halves of a refusal: no new file, whole or partial, and none of the earlier
        // entries gone.
        QCOMPARE(Entries(dir.path()), before);
        QVERIFY(m_Frame->statusBar()->currentMessage().isEmpty());
        QVERIFY(Export()->isEnabled());
    }

    // The program's file dialog: a name typed without an extension gets the one of the
    // file type chosen, .obj until another is chosen.
    void fileDialogAddsTheChosenTypesExtension_data() {
        QTest::addColumn<int>("type"); // -1: the type the dialog opens with
        QTest::addColumn<QString>("written");
        // The numbers are positions in the dialog's list of file types: 0 for OBJ, 1 for OFF, 2
        // for STL. A change in the order of that list must be followed here.
        QTest::newRow("as it opens") << -1 << "part.obj";
        QTest::newRow("OFF") << 1 << "part.off";
        QTest::newRow("STL") << 2 << "part.stl";
        QTest::newRow("OBJ again") << 0 << "part.obj";
    }

    void fileDialogAddsTheChosenTypesExtension() {
        QFETCH(int, type);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(ClipBoxPair(0));
        m_View->realDialog = true;
        QString typeShown;
        QTimer driver;
        // The key press below does not return while the modal dialog is open, so the dialog is
        // driven from a timer, which goes on firing inside the dialog's event loop. The captured
        // locals outlive that call.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The dialog may not be up yet at this tick; the timer tries again after 10 ms.
            if (dialog == nullptr) {
                return;
            }
            // Stopped before the dialog is touched, so that a later tick cannot drive it a second
            // time.
            driver.stop();
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // These object names belong to the widgets of Qt's own dialog. Without them the dialog
            // is closed, since the test would otherwise hang in it; typeShown stays empty and the
            // check after the key press fails.
            if (types == nullptr || name == nullptr) {
                dialog->reject();
                return;
            }
            if (type >= 0) {
                // As a person choosing it: the combo box says so by its activated signals.
                types->setCurrentIndex(type);
                // setCurrentIndex() does not send these signals, as Qt keeps them for a choice
                // made by the user.
                emit types->activated(type);
                emit types->textActivated(types->itemText(type));
            }
            typeShown = types->currentText();
            dialog->setDirectory(dir.path());
            name->setText(QStringLiteral("part"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        driver.start(10);
        QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier);
        QVERIFY2(!typeShown.isEmpty(), "the dialog is Qt's own, with a file type box");
        QCOMPARE(Entries(dir.path()), QStringList{written});
        QVERIFY(ReadWithAssimp(dir.filePath(written)).read);
    }

    // File > Save Image (Ctrl+Shift+S): the view as it is drawn, at its size, as a PNG
    // (whatever the name's extension), in any scene; the status bar names the file.
    void saveImageWritesTheViewAsDrawn() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(ClipBoxPair(10));
        m_View->RenderScene();
        // Both pictures are brought to one format without alpha, because QImage's comparison takes
        // the format into account.
        const QImage drawn = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        // The framebuffer is counted in device pixels: a view of 400 x 300 at a ratio of 2 gives
        // 800 x 600.
        QCOMPARE(drawn.size(), m_View->size() * m_View->devicePixelRatio());
        for (const QString& name : {QStringLiteral("view.png"), QStringLiteral("view.jpg")}) {
            m_View->imagePath = dir.filePath(name);
            QTest::keySequence(m_View, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
            QFile file(m_View->imagePath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The eight bytes that open every PNG file. They are read directly because the name
            // view.jpg says nothing about the real contents.
            QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
            file.close();
            const QImage saved = QImage(m_View->imagePath).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(saved.size(), drawn.size());
            // Equality pixel by pixel can be asked for because PNG loses nothing.
            QVERIFY(saved == drawn);
            QCOMPARE(m_Frame->statusBar()->currentMessage(),
                     QStringLiteral("Saved the image (%1 x %2) to %3")
                         .arg(drawn.width())
                         .arg(drawn.height())
                         .arg(m_View->imagePath));
        }
        QCOMPARE(m_View->imageChoices, 2);
        // An empty scene is a picture too; a cancelled dialog writes nothing.
        ClearScene();
        m_View->imagePath.clear();
        m_Frame->statusBar()->clearMessage();
        m_Frame->findChild<QAction*>(QStringLiteral("actionSaveImage"))->trigger();
        // The dialog was asked a third time, so the unchanged folder below is due to the cancel
        // and not to a command that did not run.
        QCOMPARE(m_View->imageChoices, 3);
        QCOMPARE(Entries(dir.path()), (QStringList{"view.jpg", "view.png"}));
        QCOMPARE(m_Frame->statusBar()->currentMessage(), QString());
        // The help dialog's row does the same.
        CDlgHelp* help = m_View->HelpDialog();
        const QList<QTableWidgetItem*> rows =
            help->m_List->findItems(QStringLiteral("Ctrl + Shift + S"), Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        help->m_List->selectRow(rows.front()->row());
        m_View->imagePath = dir.filePath(QStringLiteral("empty.png"));
        help->ExecuteSelected();
        // A file that is missing or cannot be read gives a null image of size 0 x 0, so this also
        // checks that the picture was written.
        QCOMPARE(QImage(m_View->imagePath).size(), drawn.size());
    }

    // The scene is empty here, as init() leaves it, and the command must still get as far as
    // writing.
    void saveImageIntoAMissingFolderSaysWhyAndLeavesNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        m_View->imagePath = dir.filePath(QStringLiteral("missing/view.png"));
        const MessageBoxWatch watch;
        QTest::keySequence(m_View, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(watch.texts.size(), 1);
        QVERIFY2(watch.texts.front().startsWith(QLatin1String("The image was not saved: ")),
                 qPrintable(watch.texts.front()));
        // The missing folder is not made on the way either.
        QCOMPARE(Entries(dir.path()), QStringList());
        QCOMPARE(m_Frame->statusBar()->currentMessage(), QString());
    }

    // A face of the common box taken away: four edges are used by one face only.
    void openMeshIsExportedOnlyOnYes_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void openMeshIsExportedOnlyOnYes() {
        QFETCH(bool, answer);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(ClipBoxPair(0));
        std::list<CPlaneArea*>& faces = g_pResultBlue->m_pSolid->m_Faces;
        QVERIFY(!faces.empty());
        // The list holds plain pointers, so pop_back() alone would not free the face.
        delete faces.back();
        faces.pop_back();
        m_View->answer = answer;
        m_View->chosenPath = dir.filePath(QStringLiteral("open.obj"));
        QTest::keyClick(m_View, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_View->questions,
                 QStringList{QStringLiteral(
                     "The common part is not closed (4 boundary edges). Export it anyway?")});
        // The question comes before the file dialog: after a no, the user is never asked for a
        // name.
        QCOMPARE(m_View->choices, answer ? 1 : 0);
        if (answer) {
            QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("open.obj")});
            // The six sides less the one taken away: the gap is exported as it is and not filled.
            QCOMPARE(ReadWithAssimp(dir.filePath(QStringLiteral("open.obj"))).faces, 5u);
        } else {
            QVERIFY(Entries(dir.path()).isEmpty());
            QVERIFY(m_Frame->statusBar()->currentMessage().isEmpty());
        }
    }
};

// The .moc include after this is needed because the class with Q_OBJECT is defined in a .cpp file,
// so its generated code has to be compiled here.
QUILMORA_GUI_TEST_MAIN(ExportCommandTest)
#include "export_command_test.moc"
