#pragma once

// Shared pieces of the GUI tests: the program's own start-up around QTest, a view that
// records what a clipping run asks of it, and pixel classifiers for read-back frames.

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/childview.h"
#include "app/mainframe.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"

// Mesa unloads its DRI driver when the X connection closes, before LeakSanitizer looks;
// what the driver keeps for good would then be reported from an unknown module, past any
// suppression. Pinned, the driver stays loaded and lsan.supp can name it.
inline void PinGLDriver() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const char* name = info->dlpi_name;
            if (name != nullptr && std::strstr(name, "/dri/") != nullptr &&
                std::strstr(name, "_dri.so") != nullptr) {
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            }
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers) {
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// The surface format before the QApplication, the names and images after it, as main()
// does; then the test object. What the window remembers goes to a folder of the test's
// own, never to the user's settings.
#define QUILMORA_GUI_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char* argv[]) {                                                             \
        SetDefaultSurfaceFormat();                                                                 \
        QApplication app(argc, argv);                                                              \
        const QTemporaryDir settingsDir;                                                           \
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());     \
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());        \
        SetApplicationIdentity();                                                                  \
        int status = 0;                                                                            \
        {                                                                                          \
            TestObject test;                                                                       \
            status = QTest::qExec(&test, argc, argv);                                              \
        }                                                                                          \
        ClearScene();                                                                              \
        PinGLDriver();                                                                             \
        return status;                                                                             \
    }

// Closes every message box that opens while it lives, as a person would with its first
// button, and keeps the texts.
class MessageBoxWatch : public QObject {
  public:
    MessageBoxWatch() {
        connect(&m_Timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->buttons().constFirst()->click();
            }
        });
        m_Timer.start(10);
    }

    QStringList texts;

  private:
    QTimer m_Timer;
};

// Skips the 500 ms wait of a clipping run and keeps the frame shown before it.
class RecordingView : public CChildView {
  public:
    void RenderScene() override {
        ++frames;
        CChildView::RenderScene();
    }
    void PauseBeforeClipping() override {
        ++pauses;
        framesBeforePause = frames;
        playingAtPause = m_bPlaying;
        blueTransparentAtPause = g_pBlueUnit != nullptr && g_pBlueUnit->m_bTransparent == 1;
        frameAtPause = grabFramebuffer();
        const QLabel* pane = window()->findChild<QLabel*>(QStringLiteral("statePane"));
        paneAtPause = pane != nullptr ? pane->text() : QString();
        paneFitsAtPause = pane != nullptr && pane->width() >= pane->sizeHint().width();
    }

    int frames = 0;
    int pauses = 0;
    int framesBeforePause = -1;
    int playingAtPause = -1;
    bool blueTransparentAtPause = false;
    QImage frameAtPause;
    QString paneAtPause;          // the status bar's state pane
    bool paneFitsAtPause = false; // laid out for its text, not cut off
};

// The clear colour, within one step.
inline bool IsBackground(QRgb p) {
    return std::abs(qRed(p) - 255) <= 1 && std::abs(qGreen(p) - 245) <= 1 &&
           std::abs(qBlue(p) - 221) <= 1;
}

// A lit red face is clearly red; unlit faces are grey (emission and ambient only) and
// count as neither colour, nor does the warm off-white background.
inline bool IsRed(QRgb p) {
    return qRed(p) > 120 && qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
}
inline bool IsBlue(QRgb p) {
    return qBlue(p) > 120 && qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60;
}

struct PixelSet {
    int count = 0;
    double sumX = 0.0;
    double sumY = 0.0;
    int minX = 1 << 30;
    int maxX = -1;
    double CentreX() const { return count > 0 ? sumX / count : -1.0; }
    double CentreY() const { return count > 0 ? sumY / count : -1.0; }
};

template <typename Pred> PixelSet Collect(const QImage& image, Pred pred) {
    PixelSet set;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (pred(line[x])) {
                ++set.count;
                set.sumX += x;
                set.sumY += y;
                set.minX = std::min(set.minX, x);
                set.maxX = std::max(set.maxX, x);
            }
        }
    }
    return set;
}

// A frame with one unit alone in the scene, read back, and where the unit's points land in
// it. PixelOf holds for units at the default placement, as clipping results are: their
// coordinates go to GL as they are.
struct UnitFrame {
    QImage image; // Format_RGB32
    std::array<GLdouble, 16> modelview{};
    std::array<GLdouble, 16> projection{};
    std::array<GLint, 4> viewport{};

    QPoint PixelOf(const Vector_3D& p) const {
        GLdouble x = 0.0, y = 0.0, z = 0.0;
        gluProject(p.x, p.y, p.z, modelview.data(), projection.data(), viewport.data(), &x, &y, &z);
        // GL counts rows from the bottom, images from the top.
        return {static_cast<int>(std::lround(x)),
                image.height() - 1 - static_cast<int>(std::lround(y))};
    }
    QRgb At(const Vector_3D& p) const {
        const QPoint q = PixelOf(p);
        return image.valid(q) ? image.pixel(q) : 0;
    }
};

// Draws the scene with unit as its only member (the scene owns it until the next
// ClearScene) and reads the frame back.
template <typename View> UnitFrame RenderUnitAlone(View* view, CGLObject* unit) {
    ClearScene();
    g_ObjectList.push_back(unit);
    view->RenderScene();
    UnitFrame frame;
    frame.image = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    view->makeCurrent();
    // After a frame the modelview matrix holds the camera alone: each unit pops its own.
    glGetDoublev(GL_MODELVIEW_MATRIX, frame.modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, frame.projection.data());
    glGetIntegerv(GL_VIEWPORT, frame.viewport.data());
    view->doneCurrent();
    return frame;
}

// A unit of the catalogue, coloured as the scene colours its pair, put at (x, y, z) with
// no rotation and no motion.
inline CGLObject* PlaceUnit(int code, unsigned long colour, float x, float y, float z) {
    CGLObject* unit = MakeUnitForCode(code);
    unit->m_pSolid->SetColor(colour);
    unit->m_Position = Vector_3D(x, y, z);
    return unit;
}

// The main frame of the GUI tests around a recording view (or a test's own subclass):
// 800 x 640, shown, active, with its GL context ready.
template <typename View = RecordingView>
bool OpenTestFrame(std::unique_ptr<CMainFrame>& frame, View*& view) {
    view = new View();
    frame = std::make_unique<CMainFrame>(view);
    frame->resize(800, 640);
    frame->show();
    frame->activateWindow();
    return QTest::qWaitForWindowActive(frame.get()) &&
           QTest::qWaitFor([view] { return view->IsGLReady(); });
}
