/*
 * Builds the main window around the 3D view and keeps its actions, menus and bars in step with
 * that view. Commands travel from an action's signal to a slot of the view; state comes back
 * through StateChanged, on which UpdateFromView reads the view afresh and sets texts, check marks
 * and enabled states. The constructor's order matters: the dock exists before the actions that
 * connect to it, and the actions before the menus and bars that show them. The program's own
 * messages go through ShowMessage, which trades places with the state pane in the status bar.
 */
#include "mainframe.h"

#include <QAction>
#include <QActionGroup>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <iterator>

#include "aboutdlg.h"
#include "childview.h"
#include "dlghelp.h"
#include "lock_keys.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "settings.h"
#include "shape_menus.h"
#include "state_pane.h"
#include "step_dock.h"

CMainFrame::CMainFrame(CChildView* view) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QStringLiteral("Quilmora"));
    setWindowIcon(QApplication::windowIcon());

    // A view passed in belongs to the window once setCentralWidget has taken it, just like one
    // made here, so the caller must not delete it.
    m_wndView = view != nullptr ? view : new CChildView();
    m_wndView->setObjectName(QStringLiteral("view"));
    setCentralWidget(m_wndView);
    setFocusProxy(m_wndView);

    // Step by Step: shown from a cut run until the next reset; closing leaves the scene
    // paused.
    m_pStepDock = new CStepDock(m_wndView, this);
    addDockWidget(Qt::RightDockWidgetArea, m_pStepDock);
    m_pStepDock->hide();

    // Restored before ChoicesChanged is connected, so changes signalled while the stored choices
    // are being applied are not written straight back.
    RestoreChoices(*m_wndView);
    connect(m_wndView, &CChildView::ChoicesChanged, this, [this] { RememberChoices(*m_wndView); });

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    // Connected only now because UpdateFromView uses the actions without testing them for null.
    // The direct call below catches up with whatever the view signalled earlier, such as the
    // effect of the restored choices.
    connect(m_wndView, &CChildView::StateChanged, this, &CMainFrame::UpdateFromView);
    connect(m_wndView, &CChildView::StatusMessage, this, &CMainFrame::ShowMessage);
    UpdateFromView();
    m_wndView->setFocus();
}

// The window is the action's parent and deletes it. Shortcut, icon, check state and connection are
// left to the caller.
QAction* CMainFrame::NewAction(const QString& name, const QString& text, const QString& prompt) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    // A prompt is "status tip\ntooltip".
    if (!prompt.isEmpty()) {
        // Without a line break split is -1, and left(-1) returns the whole string: all of it
        // becomes the status tip, and the tooltip stays the one Qt derives from the action's text.
        const qsizetype split = prompt.indexOf(QLatin1Char('\n'));
        action->setStatusTip(prompt.left(split));
        if (split >= 0) {
            action->setToolTip(prompt.mid(split + 1));
        }
    }
    // Added to the window itself as well, so the shortcut works while a bar is hidden.
    addAction(action);
    return action;
}

void CMainFrame::CreateActions() {
    m_pPlayStop = NewAction(QStringLiteral("actionPlayStop"), QStringLiteral("&Play"));
    m_pPlayStop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_pPlayStop->setCheckable(true);
    m_pPlayStop->setIcon(QIcon(QStringLiteral(":/icons/play-stop.png")));
    m_pPlayStop->setToolTip(QStringLiteral("Play / Stop (Ctrl+P)"));
    // triggered is emitted for a user's click or key and for trigger(), but not for setChecked().
    // UpdateFromView can therefore set check marks without calling back into the view; the
    // checkable actions of the view below depend on the same difference.
    connect(m_pPlayStop, &QAction::triggered, m_wndView, &CChildView::OnPlayStop);

    m_pOpenRedSolid =
        NewAction(QStringLiteral("actionOpenRedSolid"), QStringLiteral("Open &Red Solid..."),
                  QStringLiteral("Put a closed solid from an OBJ, OFF, STL or PLY "
                                 "file in the red unit's place\nOpen Red Solid "
                                 "(Ctrl+O)"));
    m_pOpenRedSolid->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_pOpenRedSolid, &QAction::triggered, m_wndView, &CChildView::OnOpenRedSolid);
    m_pOpenBlueSolid =
        NewAction(QStringLiteral("actionOpenBlueSolid"), QStringLiteral("Open &Blue Solid..."),
                  QStringLiteral("Put a closed solid from an OBJ, OFF, STL or PLY "
                                 "file in the blue unit's place\nOpen Blue Solid "
                                 "(Ctrl+Shift+O)"));
    m_pOpenBlueSolid->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(m_pOpenBlueSolid, &QAction::triggered, m_wndView, &CChildView::OnOpenBlueSolid);

    m_pExport = NewAction(QStringLiteral("actionExportCommonPart"),
                          QStringLiteral("&Export Common Part..."),
                          QStringLiteral("Write the common part of the clipping run to an OBJ, "
                                         "OFF or STL file\nExport Common Part (Ctrl+E)"));
    m_pExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(m_pExport, &QAction::triggered, m_wndView, &CChildView::OnExportCommonPart);

    m_pSaveImage = NewAction(QStringLiteral("actionSaveImage"), QStringLiteral("Save &Image..."),
                             QStringLiteral("Save a picture of the 3D view as a PNG file\nSave "
                                            "Image (Ctrl+Shift+S)"));
    m_pSaveImage->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(m_pSaveImage, &QAction::triggered, m_wndView, &CChildView::OnSaveImage);

    m_pExit = NewAction(QStringLiteral("actionExit"), QStringLiteral("E&xit"),
                        QStringLiteral("Quit the application\nExit"));
    m_pExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // On macOS the menu role moves the item into the application menu; elsewhere it stays where
    // CreateMenus puts it.
    m_pExit->setMenuRole(QAction::QuitRole);
    // Leaving through close() rather than quitting outright means closeEvent still runs and stores
    // the window's geometry.
    connect(m_pExit, &QAction::triggered, this, &QWidget::close);

    m_pResetScene = NewAction(QStringLiteral("actionResetScene"), QStringLiteral("Reset Scene"));
    m_pResetScene->setShortcut(QKeySequence(Qt::Key_Space));
    connect(m_pResetScene, &QAction::triggered, m_wndView, &CChildView::OnResetScene);

    // Enter means the keypad key and the main Return key alike; the first one names the
    // item in the menu.
    m_pStartClipping =
        NewAction(QStringLiteral("actionStartClipping"), QStringLiteral("Start Clipping"));
    m_pStartClipping->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    connect(m_pStartClipping, &QAction::triggered, m_wndView, &CChildView::OnStartClipping);

    m_pNextScene = NewAction(QStringLiteral("actionNextScene"), QStringLiteral("Next Scene"));
    m_pNextScene->setShortcut(QKeySequence(Qt::Key_Right));
    connect(m_pNextScene, &QAction::triggered, m_wndView, &CChildView::OnNextScene);

    // Edit > Operation: what Start Clipping makes, Ctrl+1 to Ctrl+4.
    auto* operations = new QActionGroup(this);
    operations->setExclusive(true);
    // Both arrays run parallel to kOperations and are read with its index, so a new operation
    // needs an entry at the same place in each. Index 1, for example, gives the object name
    // "actionOperationUnion", the prompt for the union and Ctrl+2.
    const char* const names[] = {"Intersection", "Union", "RedMinusBlue", "BlueMinusRed"};
    const char* const prompts[] = {"the common part of the two solids",
                                   "the union of the two solids", "the red solid less the blue one",
                                   "the blue solid less the red one"};
    for (std::size_t i = 0; i < std::size(kOperations); ++i) {
        // A copy for the lambda below, which captures it by value and is called long after the
        // loop has ended.
        const SolidOperation operation = kOperations[i];
        const QString title = QLatin1String(OperationTitle(operation));
        // The first arg() call fills %1 and %2 together, the second fills the %3 that remains. For
        // i = 2 the status tip reads "Start Clipping makes the red solid less the blue one" and
        // the tooltip is the title followed by "(Ctrl+3)".
        QAction* action =
            NewAction(QStringLiteral("actionOperation%1").arg(QLatin1String(names[i])), title,
                      QStringLiteral("Start Clipping makes %1\n%2 (Ctrl+%3)")
                          .arg(QLatin1String(prompts[i]), title)
                          .arg(i + 1));
        // Qt's codes for the digit keys are consecutive, so adding i = 3 to Key_1 gives Key_4.
        // This holds for at most nine operations.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        action->setCheckable(true);
        operations->addAction(action);
        connect(action, &QAction::triggered, m_wndView,
                [this, operation] { m_wndView->SetOperation(operation); });
        m_Operations.push_back(action);
    }

    m_pViewToolBar = NewAction(QStringLiteral("actionViewToolBar"), QStringLiteral("&Toolbar"),
                               QStringLiteral("Show or hide the toolbar\nToggle ToolBar"));
    // Checked here without any effect on a bar, since neither bar is connected yet; CreateToolBar
    // and CreateStatusBar connect these two items once the bars exist.
    m_pViewToolBar->setCheckable(true);
    m_pViewToolBar->setChecked(true);

    m_pViewStatusBar =
        NewAction(QStringLiteral("actionViewStatusBar"), QStringLiteral("&Status Bar"),
                  QStringLiteral("Show or hide the status bar\nToggle Status Bar"));
    m_pViewStatusBar->setCheckable(true);
    m_pViewStatusBar->setChecked(true);

    m_pShowSolids = NewAction(QStringLiteral("actionShowSolids"), QStringLiteral("Show S&olids"),
                              QStringLiteral("Show or hide the red and blue solids of a clipped "
                                             "pair\nShow Solids (S)"));
    m_pShowSolids->setShortcut(QKeySequence(Qt::Key_S));
    m_pShowSolids->setCheckable(true);
    // triggered carries the new check state, which becomes the bool argument of the slot. Slow
    // Motion and Live Common Part pass theirs on in the same way.
    connect(m_pShowSolids, &QAction::triggered, m_wndView, &CChildView::SetShowSolids);

    m_pSlowMotion = NewAction(QStringLiteral("actionSlowMotion"), QStringLiteral("Slow &Motion"),
                              QStringLiteral("Run the animation at a quarter of its speed\n"
                                             "Slow Motion (M)"));
    m_pSlowMotion->setShortcut(QKeySequence(Qt::Key_M));
    m_pSlowMotion->setCheckable(true);
    connect(m_pSlowMotion, &QAction::triggered, m_wndView, &CChildView::SetSlowMotion);

    m_pLiveCommonPart = NewAction(
        QStringLiteral("actionLiveCommonPart"), QStringLiteral("&Live Common Part"),
        QStringLiteral("Clip the pair where it stands at every tick and show the common part "
                       "inside the see-through solids\nLive Common Part (L)"));
    m_pLiveCommonPart->setShortcut(QKeySequence(Qt::Key_L));
    m_pLiveCommonPart->setCheckable(true);
    connect(m_pLiveCommonPart, &QAction::triggered, m_wndView, &CChildView::SetLiveCommonPart);
    m_pStepByStep = NewAction(QStringLiteral("actionStepByStep"), QStringLiteral("Step &by Step"),
                              QStringLiteral("Pause and show how the run cut a face, step by "
                                             "step\nStep by Step (F2)"));
    m_pStepByStep->setShortcut(QKeySequence(Qt::Key_F2));
    m_pStepByStep->setCheckable(true);
    connect(m_pStepByStep, &QAction::triggered, this, [this](bool on) {
        if (on) {
            // The lower limit of 320 takes over in windows narrower than 960: a width of 900 would
            // give 300 and gets 320, a width of 1200 gives 400.
            m_pStepDock->Open();
            // A third of the window for the dock, the rest for the view.
            resizeDocks({m_pStepDock}, {std::max(320, width() / 3)}, Qt::Horizontal);
        } else {
            m_pStepDock->close();
        }
        // Whether the action is enabled depends on its own check mark, so it is worked out again
        // after either branch: closing the dock when no cut run is left disables the action.
        UpdateFromView();
    });
    // Serves a dock that is closed by its own means rather than through the action.
    // setChecked(false) does not emit triggered, so the handler above is not run and the dock is
    // not closed a second time.
    connect(m_pStepDock, &CStepDock::Closed, this, [this] {
        m_pStepByStep->setChecked(false);
        UpdateFromView();
    });
    // trigger() flips the check mark and runs the handler above, so a request from the view opens
    // a closed dock and closes an open one. On a disabled action it would do nothing at all, which
    // is why the reason is shown instead.
    connect(m_wndView, &CChildView::StepByStepAsked, m_pStepByStep, [this] {
        if (m_pStepByStep->isEnabled()) {
            m_pStepByStep->trigger();
        } else {
            ShowMessage(m_wndView->WhyNotNow(CChildView::ClipCommand::StepByStep));
        }
    });
    // Step keys arrive at the view, which has the focus, and are passed to the dock while it is
    // visible. Otherwise the user gets a reason: an empty answer from WhyNotNow means that
    // stepping is possible now and only the dock is not open.
    connect(m_wndView, &CChildView::StepKeyAsked, m_pStepDock,
            [this](int key, Qt::KeyboardModifiers modifiers) {
                if (m_pStepDock->isVisible()) {
                    m_pStepDock->HandleKey(key, modifiers);
                    return;
                }
                QString why = m_wndView->WhyNotNow(CChildView::ClipCommand::StepByStep);
                if (why.isEmpty()) {
                    why = QStringLiteral("Open Step by Step first (F2)");
                }
                ShowMessage(why);
            });
    ExplainDisabledKeys();

    m_pHelp = NewAction(QStringLiteral("actionHelp"), QStringLiteral("Help"),
                        QStringLiteral("Display help for current task or command\nHelp (F1)"));
    m_pHelp->setShortcut(QKeySequence(Qt::Key_F1));
    m_pHelp->setIcon(QIcon(QStringLiteral(":/icons/help.png")));
    connect(m_pHelp, &QAction::triggered, m_wndView, &CChildView::OnHelp);

    m_pAbout = NewAction(QStringLiteral("actionAbout"), QStringLiteral("&About Quilmora..."),
                         QStringLiteral("Display the program's name and version\nAbout"));
    m_pAbout->setMenuRole(QAction::AboutRole);
    connect(m_pAbout, &QAction::triggered, this, &CMainFrame::OnAppAbout);
}

void CMainFrame::ExplainDisabledKeys() {
    // A disabled action's key does nothing at all: while the action is disabled a
    // shortcut of the same keys stands in for it and says why in the status bar.
    using Command = CChildView::ClipCommand;
    // These are the three actions that UpdateFromView disables. Another action that can become
    // disabled needs an entry here as well as a WhyNotNow command, or its key goes silent.
    const std::pair<QAction*, Command> keys[] = {{m_pExport, Command::Export},
                                                 {m_pShowSolids, Command::ShowSolids},
                                                 {m_pStepByStep, Command::StepByStep}};
    for (const auto& [action, command] : keys) {
        auto* shortcut = new QShortcut(action->shortcut(), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Starts disabled because two enabled shortcuts with the same keys in one window are
        // ambiguous to Qt, and then neither does its work. UpdateFromView switches it on when the
        // action goes off.
        shortcut->setEnabled(false);
        // The capture makes a copy under the same name because a structured binding cannot be
        // captured directly before C++20.
        connect(shortcut, &QShortcut::activated, this,
                [this, command = command] { ShowMessage(m_wndView->WhyNotNow(command)); });
        m_DisabledKeys.push_back({action, shortcut});
    }
}

// The menus hold the same QAction objects as the toolbar and the window, so one setEnabled,
// setText or setChecked in UpdateFromView changes an action everywhere it appears. The object
// names give the menus a stable handle that does not depend on their titles.
void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(m_pPlayStop);
    file->addSeparator();
    file->addAction(m_pOpenRedSolid);
    file->addAction(m_pOpenBlueSolid);
    file->addSeparator();
    file->addAction(m_pExport);
    file->addAction(m_pSaveImage);
    file->addSeparator();
    file->addAction(m_pExit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    edit->addAction(m_pResetScene);
    edit->addAction(m_pStartClipping);
    edit->addSeparator();
    edit->addAction(m_pNextScene);
    edit->addSeparator();
    QMenu* operation = edit->addMenu(QStringLiteral("&Operation"));
    operation->setObjectName(QStringLiteral("menuOperation"));
    // Listed in creation order, so the menu runs from Ctrl+1 upwards.
    for (QAction* action : m_Operations) {
        operation->addAction(action);
    }

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    view->addAction(m_pViewToolBar);
    view->addAction(m_pViewStatusBar);
    view->addSeparator();
    view->addAction(m_pShowSolids);
    view->addAction(m_pSlowMotion);
    view->addAction(m_pLiveCommonPart);
    view->addAction(m_pStepByStep);
    view->addSeparator();
    // Made after the separator, so what it appends to the View menu comes below the items above.
    m_pShapeMenus = new CShapeMenus(m_wndView, view, this);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addAction(m_pHelp);
    help->addAction(m_pAbout);
}

void CMainFrame::CreateToolBar() {
    m_wndToolBar = addToolBar(QStringLiteral("Standard"));
    m_wndToolBar->setObjectName(QStringLiteral("toolBar"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->addAction(m_pPlayStop);
    m_wndToolBar->addAction(m_pHelp);

    // toggled, unlike triggered, is also emitted when code changes the check mark, so the bar
    // follows in both cases. The two connections do not chase each other: setting a check mark to
    // the value it already has emits nothing.
    connect(m_pViewToolBar, &QAction::toggled, m_wndToolBar, &QWidget::setVisible);
    // Hidden from the window's own context menu: the View item follows.
    connect(m_wndToolBar, &QToolBar::visibilityChanged, m_pViewToolBar, [this](bool visible) {
        // Hiding the whole window makes the toolbar invisible too. Without this test that would
        // clear the check mark, and the connection above would then hide the bar itself, so it
        // would be missing when the window is shown again.
        if (!isHidden()) {
            m_pViewToolBar->setChecked(visible);
        }
    });
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // A normal widget: status tips cover it for a while, then it shows again.
    m_pIdleText = new QLabel(QStringLiteral("For Help Press F1"), bar);
    m_pIdleText->setObjectName(QStringLiteral("idleText"));
    // The stretch of 1 gives the idle text the free width and pushes the permanent widgets to the
    // right.
    bar->addWidget(m_pIdleText, 1);

    // Permanent: it stays while a status tip covers the idle text.
    m_pStatePane = new QLabel(bar);
    m_pStatePane->setObjectName(QStringLiteral("statePane"));
    bar->addPermanentWidget(m_pStatePane);

    // Each label is as wide as its text plus 12 pixels from the start, although it is still blank.
    // The text is kept in a property because the label's own text is cleared whenever the key is
    // off, and UpdateLockIndicators reads it back from there.
    const auto indicator = [bar](const QString& name, const QString& text) {
        auto* label = new QLabel(bar);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 12);
        label->setProperty("indicatorText", text);
        bar->addPermanentWidget(label);
        return label;
    };
    m_pCaps = indicator(QStringLiteral("indicatorCaps"), QStringLiteral("CAP"));
    m_pNum = indicator(QStringLiteral("indicatorNum"), QStringLiteral("NUM"));
    m_pScroll = indicator(QStringLiteral("indicatorScroll"), QStringLiteral("SCRL"));

    connect(m_pViewStatusBar, &QAction::toggled, bar, &QWidget::setVisible);
    // The state pane steps aside for the program's own messages (ShowMessage) and comes
    // back when the message goes.
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        // Status tips are messages too. A tip that replaces a program message arrives here with
        // text, so the pane stays away until the tip has gone as well.
        if (message.isEmpty()) {
            m_pStatePane->show();
        }
    });

    // The lock keys can change in any window; their state is read a few times a second.
    connect(&m_LockTimer, &QTimer::timeout, this, &CMainFrame::UpdateLockIndicators);
    m_LockTimer.start(250);
    // Fills the indicators at once instead of leaving them blank until the timer first fires after
    // 250 ms.
    UpdateLockIndicators();
}

void CMainFrame::ShowMessage(const QString& text) {
    // The state pane is permanent and can be long (shapes, seed, the run, the modes): the
    // message would be cut short beside it, so the pane makes room while it shows.
    m_pStatePane->hide();
    // Nothing here shows the pane again: that is left to the messageChanged handler in
    // CreateStatusBar, or to UpdateFromView when a new state comes first.
    statusBar()->showMessage(text, kMessageMs);
}

void CMainFrame::UpdateLockIndicators() {
    const LockKeyState state = QueryLockKeys();
    // A key that is off gets an empty text rather than a hidden label, so the other indicators do
    // not shift.
    const auto show = [](QLabel* label, bool on) {
        label->setText(on ? label->property("indicatorText").toString() : QString());
    };
    show(m_pCaps, state.caps);
    show(m_pNum, state.num);
    show(m_pScroll, state.scroll);
}

// Reads everything from the view and the scene at each call instead of being told what changed, so
// it can be called after any event and as often as needed. New state that an action should reflect
// belongs here.
void CMainFrame::UpdateFromView() {
    // Shown pressed only while something plays: the empty start has nothing to play.
    m_pPlayStop->setChecked(m_wndView->m_bPlaying != 0 && !g_ObjectList.empty());
    m_pExport->setEnabled(m_wndView->ExportApplies());
    // The export writes the result on screen, whichever operation made it.
    const SolidOperation shown = m_wndView->ShownOperation().value_or(SolidOperation::Intersection);
    // With no result shown the operation falls back to Intersection, so the item keeps the wording
    // it was created with. For the other operations the text is built from the operation's title.
    m_pExport->setText(
        shown == SolidOperation::Intersection
            ? QStringLiteral("&Export Common Part...")
            : QStringLiteral("&Export %1...").arg(QLatin1String(OperationTitle(shown))));
    // CreateActions filled m_Operations in the order of kOperations, so one index serves both. The
    // mark shows the operation chosen for the next run, which can differ from the one that made
    // the result on screen.
    for (std::size_t i = 0; i < m_Operations.size(); ++i) {
        m_Operations[i]->setChecked(kOperations[i] == m_wndView->Operation());
    }
    m_pShowSolids->setEnabled(m_wndView->ShowSolidsApplies());
    m_pShowSolids->setChecked(m_wndView->ShowsSolids());
    m_pSlowMotion->setChecked(m_wndView->IsSlowMotion());
    m_pLiveCommonPart->setChecked(m_wndView->IsLiveCommonPart());
    // Available from a cut run until the next reset; an open dock can always be closed.
    m_pStepByStep->setEnabled(LatestCutRun() != nullptr || m_pStepByStep->isChecked());
    for (const auto& [action, shortcut] : m_DisabledKeys) {
        shortcut->setEnabled(!action->isEnabled());
    }
    if (m_pStatePane != nullptr) {
        const QString text = QString::fromStdString(m_wndView->StateText());
        // Compared first because StateChanged can arrive with the same text. Without the test
        // every such signal would clear a message that has only just been shown.
        if (m_pStatePane->text() != text) {
            m_pStatePane->setText(text);
            // A new state outdates a message that made the pane step aside.
            if (m_pStatePane->isHidden()) {
                // Clearing a message already brings the pane back through messageChanged; the
                // show() after it covers a pane that is hidden while the bar has no message to
                // clear.
                statusBar()->clearMessage();
                m_pStatePane->show();
            }
            // Laid out now, not when the event loop next runs: Start Clipping shows the
            // pane's "clipping..." and then blocks it for the pause and the run.
            if (QLayout* layout = statusBar()->layout()) {
                layout->activate();
            }
        }
    }
}

// Sets a normal geometry before maximising, so the window has a sensible size and place to return
// to. On an available area of 1920 by 1080 that is 1280 by 720, moved by 320 and 180 from the
// area's corner to its centre. Without a primary screen only the maximising remains.
void CMainFrame::ShowMaximised() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize normal = available.size() * 2 / 3;
        setGeometry(QRect(available.topLeft(), normal)
                        .translated((available.width() - normal.width()) / 2,
                                    (available.height() - normal.height()) / 2));
    }
    showMaximized();
}

// A false answer from RestoreWindowGeometry means there is no earlier geometry to use, and the
// window opens maximised instead.
void CMainFrame::ShowAsLastTime() {
    if (RestoreWindowGeometry(*this)) {
        show();
    } else {
        ShowMaximised();
    }
}

void CMainFrame::OnAppAbout() {
    CAboutDlg about(this);
    // exec() returns only when the dialog has been closed, so the dialog can live on the stack.
    about.exec();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The help dialog must not keep the program alive once the main window is gone.
    if (m_wndView->HelpDialog() != nullptr) {
        m_wndView->HelpDialog()->hide();
    }
    // Stored before the base class handles the event, while the window is still open with the
    // geometry the user left it in.
    RememberWindowGeometry(*this);
    QMainWindow::closeEvent(event);
}
