#include "gl_probe.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>
#include <QSurfaceFormat>
#include <QtGlobal>

namespace {

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

bool CanMakeGLContext() {
    const QtMessageHandler previous = qInstallMessageHandler(DropMessage);
    bool ok = false;
    {
        QOpenGLContext context;
        context.setFormat(QSurfaceFormat::defaultFormat());
        if (context.create() && context.isValid()) {
            QOffscreenSurface surface;
            surface.setFormat(context.format());
            surface.create();
            if (surface.isValid() && context.makeCurrent(&surface)) {
                ok = true;
                context.doneCurrent();
            }
        }
    }
    qInstallMessageHandler(previous);
    return ok;
}

bool PlatformShowsWindows(const QString& platformName) {
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

bool RequireOpenGL(std::FILE* err) {
    // The plugins without windows give widgets a raster backing store, which cannot
    // compose a GL widget, even where one of them (offscreen on an X display) makes a
    // GLX context: the view fails there all the same.
    const QString platform = QGuiApplication::platformName();
    const bool windows = PlatformShowsWindows(platform);
    if (windows && CanMakeGLContext()) {
        return true;
    }
    std::fprintf(err,
                 "quilmora: OpenGL is needed to draw the window, and none is available here "
                 "(Qt platform \"%s\")\n",
                 platform.toLocal8Bit().constData());
    std::fflush(err);
    if (windows) {
        QMessageBox::warning(nullptr, QStringLiteral("Quilmora"),
                             QStringLiteral("ChoosePixelFormat failed"));
    }
    return false;
}
