#include <QApplication>

#include "application.h"
#include "gl_probe.h"
#include "mainframe.h"
#include "options.h"
#include "scene/scene.h"

int main(int argc, char* argv[]) {
    if (const int status = ApplyCommandLine(argc, argv); status >= 0) {
        return status;
    }

    SetDefaultSurfaceFormat();
    // The command line is the program's own: Qt gets only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    HoldStartupMessages();
    QApplication app(qtArgc, argv);
    ReleaseStartupMessages();
    SetApplicationIdentity();

    if (!RequireOpenGL()) {
        return 1;
    }

    CMainFrame frame;
    frame.ShowAsLastTime();
    const int status = app.exec();
    ClearScene();
    return status;
}
