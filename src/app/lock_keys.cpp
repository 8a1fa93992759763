/*
 * Asks the X server, over Qt's own connection, for the indicator named after each lock key;
 * without QUILMORA_HAVE_XKB the query just returns the defaults.
 */
#include "lock_keys.h"

#include <QGuiApplication>

#ifdef QUILMORA_HAVE_XKB
#include <QtGui/qguiapplication_platform.h>

// Xlib last: its macros (None, Bool, Status) clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

#ifdef QUILMORA_HAVE_XKB
namespace {

bool IndicatorOn(Display* display, const char* name) {
    // True means only look up: a name the server does not know gives 0 instead of a new atom.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0) {
        return false;
    }
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) {
        return false;
    }
    return on != False;
}

} // namespace
#endif

LockKeyState QueryLockKeys() {
    LockKeyState state;
#ifdef QUILMORA_HAVE_XKB
    // The interface is null when Qt runs on a platform other than X11, even in a build with XKB.
    auto* x11 =
        qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display != nullptr) {
        state.caps = IndicatorOn(display, "Caps Lock");
        state.num = IndicatorOn(display, "Num Lock");
        state.scroll = IndicatorOn(display, "Scroll Lock");
    }
#endif
    return state;
}
