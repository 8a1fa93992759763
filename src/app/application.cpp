#include "application.h"

#include <QApplication>
#include <QIcon>
#include <QSurfaceFormat>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "childview.h"

void SetDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

void SetApplicationIdentity() {
    // The images live in a static library: nothing else would pull their resource in.
    Q_INIT_RESOURCE(quilmora);

    // The display name follows the application name. Setting it explicitly would make
    // Qt append " — Quilmora" to every window title on X11 ("Help Dialog — Quilmora").
    QApplication::setApplicationName(QStringLiteral("Quilmora"));
    QApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quilmora"));

    QIcon icon;
    for (int size : {16, 32, 48, 128}) {
        icon.addFile(QStringLiteral(":/icons/quilmora-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
}

bool ApplySeedFromEnvironment() {
    if (!qEnvironmentVariableIsSet("QUILMORA_SEED")) {
        return true;
    }
    const QString text = qEnvironmentVariable("QUILMORA_SEED");
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok || value > 4294967295ULL) {
        std::fprintf(
            stderr,
            "quilmora: QUILMORA_SEED must be a whole number from 0 to 4294967295, not \"%s\"\n",
            text.toLocal8Bit().constData());
        return false;
    }
    CChildView::s_FixedSeed = static_cast<unsigned>(value);
    return true;
}

namespace {

struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

// Qt's xcb event thread starts while the application object is made and may report too.
std::mutex g_HeldMutex;

std::vector<HeldMessage>& HeldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}

QtMessageHandler g_PreviousHandler = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard<std::mutex> lock(g_HeldMutex);
        HeldMessages().push_back({type, QString::fromUtf8(context.category), text});
        return;
    }
    // The only fatal message while the application object is made: no platform plugin
    // could start. Qt would abort after this handler returns.
    const QByteArray display = qgetenv("DISPLAY");
    std::string line = "quilmora: cannot open the display";
    line += display.isEmpty() ? std::string(" (DISPLAY is not set)")
                              : " \"" + display.toStdString() + "\"";
    if (const QByteArray platform = qgetenv("QT_QPA_PLATFORM"); !platform.isEmpty()) {
        line += " (Qt platform \"" + platform.toStdString() + "\")";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void HoldStartupMessages() {
    g_PreviousHandler = qInstallMessageHandler(HoldMessage);
}

void ReleaseStartupMessages() {
    qInstallMessageHandler(g_PreviousHandler);
    std::vector<HeldMessage> held;
    {
        const std::lock_guard<std::mutex> lock(g_HeldMutex);
        held.swap(HeldMessages());
    }
    for (const HeldMessage& m : held) {
        const QByteArray category = m.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(m.type, context, m.text);
    }
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
