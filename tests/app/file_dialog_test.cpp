// The program's file dialogs never read the files they list. Qt's own icon provider
// sniffs each listed file's content for its icon and type, which froze the program on a
// folder whose files block on read (/proc/kmsg as root). The dialogs are shown on a folder
// watched by inotify, left open until every file's type is listed, and no file of it may
// have been opened. A FIFO in the folder would block whoever opened it: the guard below
// opens its other end so that such a fault fails the test instead of hanging it.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>

#include "app/step_dock.h"
#include "gui_support.h"

// The view's dialogs, reachable from the test.
class DialogView : public RecordingView {
  public:
    QString OpenDialog() { return ChooseSolidPath(QStringLiteral("Open Red Solid")); }
    QString ExportDialog() { return ChooseExportPath(); }
};

// The dock's Save SVG dialog, reachable from the test.
class DialogDock : public CStepDock {
  public:
    using CStepDock::CStepDock;
    QString SvgDialog() { return ChooseSvgPath(); }
};

class FileDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CMainFrame> m_Frame;
    DialogView* m_View = nullptr;

    // Listed; the FIFO beside them is not (the dialogs leave system files out), but it
    // must not be opened either.
    static constexpr std::array<const char*, 3> kFiles = {"notes", "part.obj", "blank.stl"};

    // Every listed file that was opened while the dialog was shown, by name.
    static QStringList OpenedNames(int fd) {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = read(fd, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0) {
                    names << QString::fromLocal8Bit(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

  private slots:
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }
    void cleanupTestCase() { m_Frame.reset(); }

    void dialogsNeverReadTheFilesTheyList_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("open solid") << 0;
        QTest::newRow("export") << 1;
        QTest::newRow("save svg") << 2;
    }

    void dialogsNeverReadTheFilesTheyList() {
        QFETCH(int, which);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(mkfifo(QFile::encodeName(dir.filePath("pipe.off")).constData(), 0600) == 0);
        for (const char* name : kFiles) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Content that only a look inside could type: no name tells it.
            file.write("solid x\n# Wavefront\nv 0 0 0\n");
        }
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(),
                                  IN_OPEN | IN_ACCESS) >= 0);
        m_View->SetOpenFolder(dir.path());
        m_View->SetExportFolder(dir.path());
        // A dialog is made in the working folder before it is sent elsewhere.
        const QString working = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));

        bool listed = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* model = dialog != nullptr ? dialog->findChild<QFileSystemModel*>() : nullptr;
            if (model == nullptr) {
                return;
            }
            // Every file shown, as by a pattern typed into the name box.
            if (dialog->nameFilters() != QStringList{QStringLiteral("*")}) {
                dialog->setNameFilter(QStringLiteral("*"));
            }
            // The type column is filled once the model's worker has looked at the file.
            listed = true;
            for (const char* name : kFiles) {
                const QModelIndex index = model->index(dir.filePath(QString::fromLatin1(name)));
                listed = listed && index.isValid() && !model->type(index).isEmpty();
            }
            if (listed) {
                driver.stop();
                dialog->reject();
            }
        });
        driver.start(20);
        // A dialog still open after a minute has hung on a file: the other end of the FIFO
        // lets whatever waits on it go on, and the dialog is closed.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [&] {
            const int fd = ::open(QFile::encodeName(dir.filePath("pipe.off")).constData(),
                                  O_RDWR | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
            }
        });
        guard.start(60000);
        DialogDock dock(nullptr, m_Frame.get());
        // The dock starts where the home folder is, when it has saved nothing yet.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir.path()));
        const QString chosen = which == 0   ? m_View->OpenDialog()
                               : which == 1 ? m_View->ExportDialog()
                                            : dock.SvgDialog();
        qputenv("HOME", home);
        driver.stop();
        guard.stop();
        QDir::setCurrent(working);
        QVERIFY(chosen.isEmpty());
        QVERIFY2(listed, "the dialog never listed the type of every file");
        const QStringList opened = OpenedNames(watch);
        ::close(watch);
        QVERIFY2(opened.isEmpty(), qPrintable(QStringLiteral("opened: ") + opened.join(u' ')));
    }
};

QUILMORA_GUI_TEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
