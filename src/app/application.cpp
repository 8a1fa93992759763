#include "application.h"

#include <QApplication>
#include <QIcon>
#include <QSurfaceFormat>
#include <QtGlobal>

#include <cstdio>
#include <string>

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
