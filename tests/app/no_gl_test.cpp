// Without OpenGL the program says so and ends with status 1 instead of crashing in the
// view. Where windows can be shown it also shows the "ChoosePixelFormat failed" box;
// where they cannot (offscreen, minimal) it must not wait for a box nobody sees.
//
// This process runs on xcb without any GL integration (set in main), so its own probe
// fails while its windows still show; the program itself runs as a child on the
// platforms without windows.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "app/application.h"
#include "app/gl_probe.h"

namespace {

QStringList Lines(const QByteArray& text) {
    QStringList lines;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << QString::fromLocal8Bit(line);
        }
    }
    return lines;
}

} // namespace

class NoGLTest : public QObject {
    Q_OBJECT

  private slots:
    void programEndsWithOneLineWhereNoWindowShows_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("withDisplay");
        QTest::newRow("offscreen on an X display") << QStringLiteral("offscreen") << true;
        QTest::newRow("offscreen, no display at all") << QStringLiteral("offscreen") << false;
        QTest::newRow("minimal") << QStringLiteral("minimal") << true;
    }
    void programEndsWithOneLineWhereNoWindowShows() {
        QFETCH(QString, platform);
        QFETCH(bool, withDisplay);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
        if (!withDisplay) {
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILMORA_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        // A box nobody can see would keep it running until this gives up.
        const bool finished = program.waitForFinished(60000);
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(finished, "the program kept running");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList lines = Lines(program.readAllStandardError());
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.front().contains(QLatin1String("OpenGL is needed")),
                 qPrintable(lines.front()));
    }

    void boxWhereWindowsShow() {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run on an X server (xvfb-run)");
        QString text;
        QString title;
        QMessageBox::StandardButtons buttons;
        int boxes = 0;
        // The box is modal: look at it from inside its own event loop, then press OK.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            ++boxes;
            text = box->text();
            title = box->windowTitle();
            buttons = box->standardButtons();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        watch.start(20);

        std::FILE* err = std::tmpfile();
        QVERIFY(err != nullptr);
        const bool ready = RequireOpenGL(err);
        watch.stop();
        std::rewind(err);
        QByteArray written;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, err) != nullptr) {
            written += chunk;
        }
        std::fclose(err);

        QVERIFY(!ready);
        QCOMPARE(boxes, 1);
        QCOMPARE(text, QStringLiteral("ChoosePixelFormat failed"));
        QCOMPARE(title, QStringLiteral("Quilmora"));
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        const QStringList lines = Lines(written);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.front().contains(QLatin1String("OpenGL is needed")),
                 qPrintable(lines.front()));
    }
};

int main(int argc, char* argv[]) {
    // The xcb platform without GLX or EGL: windows, but no OpenGL context.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    SetApplicationIdentity();
    NoGLTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "no_gl_test.moc"
