// The help dialog's "Alt + F4" row ends the process at once with status 0: this program
// chooses that row and presses OK; reaching the end of main() is the failure.

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

#include "app/application.h"
#include "app/childview.h"
#include "app/dlghelp.h"
#include "app/mainframe.h"
#include "scene/scene.h"

int main(int argc, char* argv[]) {
    SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    SetApplicationIdentity();
    CMainFrame frame;
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        std::fprintf(stderr, "the main window was never shown\n");
        return 4;
    }
    ResetScene();
    CDlgHelp* help = frame.View()->HelpDialog();
    help->show();
    if (!QTest::qWaitForWindowExposed(help)) {
        std::fprintf(stderr, "the help dialog was never shown\n");
        return 4;
    }
    QTableWidget* list = help->m_List;
    const QPoint cell = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    if (help->m_nSelected != 1 || list->item(1, 0)->text() != QLatin1String("Alt + F4")) {
        std::fprintf(stderr, "the \"Alt + F4\" row could not be chosen\n");
        return 4;
    }
    QTest::mouseClick(help->m_btnOK, Qt::LeftButton);
    std::fprintf(stderr, "the program went on after \"Alt + F4\"\n");
    ClearScene();
    return 3;
}
