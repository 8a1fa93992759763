#pragma once

// The main window: menu, toolbar, status bar and the view as its only client. Menu
// items, shortcuts and toolbar buttons are actions connected to the view's commands;
// the shortcuts belong to the whole window, so they work whichever child has the focus.

#include <QMainWindow>
#include <QTimer>

#include <utility>
#include <vector>

class CChildView;
class CShapeMenus;
class CStepDock;
class QAction;
class QLabel;
class QShortcut;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    // The view may be given (tests hand in a subclass); by default the frame makes one.
    explicit CMainFrame(CChildView* view = nullptr);

    CChildView* View() const { return m_wndView; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    CStepDock* StepDock() const { return m_pStepDock; }

    // How long a message (such as an export's) covers the idle text of the status bar.
    static constexpr int kMessageMs = 10000;

    // Maximised; a window manager that restores the window gets two thirds of the screen.
    void ShowMaximised();
    // Where and as large as the window was when the last run closed it; maximised the
    // first time.
    void ShowAsLastTime();

  public slots:
    void OnAppAbout();
    void UpdateLockIndicators();
    // Play/Stop's check, Export, Show Solids and Slow Motion, and the state pane, from the
    // view.
    void UpdateFromView();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QAction* NewAction(const QString& name, const QString& text, const QString& prompt = QString());
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    // A message of the program's own in the status bar for a while, read whole.
    void ShowMessage(const QString& text);
    void ExplainDisabledKeys();

    QToolBar* m_wndToolBar = nullptr;
    CChildView* m_wndView = nullptr;
    QLabel* m_pIdleText = nullptr;
    QLabel* m_pStatePane = nullptr;
    QLabel* m_pCaps = nullptr;
    QLabel* m_pNum = nullptr;
    QLabel* m_pScroll = nullptr;
    QTimer m_LockTimer;

    QAction* m_pPlayStop = nullptr;
    QAction* m_pOpenRedSolid = nullptr;
    QAction* m_pOpenBlueSolid = nullptr;
    CShapeMenus* m_pShapeMenus = nullptr;
    QAction* m_pExport = nullptr;
    QAction* m_pSaveImage = nullptr;
    QAction* m_pExit = nullptr;
    QAction* m_pResetScene = nullptr;
    QAction* m_pStartClipping = nullptr;
    QAction* m_pNextScene = nullptr;
    // Edit > Operation, in the order of kOperations; one is checked.
    std::vector<QAction*> m_Operations;
    QAction* m_pViewToolBar = nullptr;
    QAction* m_pViewStatusBar = nullptr;
    QAction* m_pShowSolids = nullptr;
    QAction* m_pSlowMotion = nullptr;
    QAction* m_pLiveCommonPart = nullptr;
    QAction* m_pStepByStep = nullptr;
    CStepDock* m_pStepDock = nullptr;
    QAction* m_pHelp = nullptr;
    QAction* m_pAbout = nullptr;
    // Stand-ins for the keys of disabled actions (ExplainDisabledKeys).
    std::vector<std::pair<QAction*, QShortcut*>> m_DisabledKeys;
};
