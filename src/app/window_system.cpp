#include "window_system.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#ifdef QUILMORA_HAVE_X11
#include <X11/Xlib.h>
#endif

void SyncWindowSystem() {
#ifdef QUILMORA_HAVE_X11
    if (auto* x11 = qGuiApp != nullptr
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr) {
        // Qt's xcb connection and Xlib's display are one socket: this also carries what
        // Qt queued with xcb and what GLX queued for the swap.
        if (Display* display = x11->display()) {
            XSync(display, False);
        }
    }
#endif
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SyncWindowSystem();
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
    SyncWindowSystem();
}
