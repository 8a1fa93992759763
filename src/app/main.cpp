#include <QApplication>

#include "application.h"
#include "gl_probe.h"
#include "mainframe.h"
#include "scene/scene.h"

int main(int argc, char* argv[]) {
    SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    SetApplicationIdentity();
    if (!ApplySeedFromEnvironment()) {
        return 2;
    }

    if (!RequireOpenGL()) {
        return 1;
    }

    CMainFrame frame;
    frame.ShowMaximised();
    const int status = app.exec();
    ClearScene();
    return status;
}
