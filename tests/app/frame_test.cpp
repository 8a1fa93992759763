// The main window: title, menus, toolbar, status bar, About box, and the program's own
// view (with its real wait before a clipping run).

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <memory>

#include "app/dlghelp.h"
#include "app/mainframe.h"
#include "geometry/random.h"
#include "gui_support.h"

namespace {

// One expected menu entry for CheckMenu. The text keeps its "&" mnemonic marks, because
// QAction::text() returns them. An empty shortcut is a demand that the action has none. A
// separator's shortcut isn't looked at.
struct MenuItem {
    const char* text; // nullptr for a separator
    QKeySequence shortcut;
};

} // namespace

// Drives one maximised main window with the program's own view through its menus, toolbar, status
// bar, About box and a clipping run. The window is shared: initTestCase builds it, init empties
// the scene and refreshes the frame before each test, and cleanupTestCase destroys it. Other
// state, such as the play flag, the visibility of the bars and the status message, carries over,
// so tests put back what later ones need. Qt Test runs the slots in the order they are declared.
// The toolbar test relies on this to find the play flag as the program set it, and the exit test
// comes last because it closes the window.
class FrameTest : public QObject {
    Q_OBJECT

  private:
    // Null before initTestCase and after cleanupTestCase. The helpers and tests dereference it
    // unchecked.
    std::unique_ptr<CMainFrame> m_Frame;

    // Finds the action by its object name, at any depth below the frame. An unknown name gives
    // null, which most callers use at once, so the names here must match those the program sets.
    QAction* Action(const char* name) const {
        return m_Frame->findChild<QAction*>(QLatin1String(name));
    }
    QLabel* Label(const char* name) const {
        return m_Frame->findChild<QLabel*>(QLatin1String(name));
    }

    // Compares one top-level menu, entry by entry, with the expected list. A failed check returns
    // from this helper only; the calling test goes on, though it is still marked as failed.
    void CheckMenu(int index, const char* title, const std::vector<MenuItem>& items) {
        const QList<QAction*> top = m_Frame->menuBar()->actions();
        QVERIFY(index < top.size());
        QCOMPARE(top[index]->text(), QString::fromLatin1(title));
        const QList<QAction*> actions = top[index]->menu()->actions();
        // Separators are actions too, so they count: the File menu below has 9 entries, 3 of them
        // separators. Equal sizes also keep the indexing in the loop in range.
        QCOMPARE(actions.size(), qsizetype(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction* action = actions[qsizetype(i)];
            if (items[i].text == nullptr) {
                QVERIFY(action->isSeparator());
                continue;
            }
            QCOMPARE(action->text(), QString::fromLatin1(items[i].text));
            // shortcut() gives the primary key sequence only; a second one has to be looked up
            // through shortcuts().
            QCOMPARE(action->shortcut(), items[i].shortcut);
        }
    }

  private slots:
    void initTestCase() {
        m_Frame = std::make_unique<CMainFrame>();
        m_Frame->ShowMaximised();
        m_Frame->activateWindow();
        // Shortcuts fire only in an active window, so the key clicks of the later tests need this.
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
        // The view gets its GL context through events that follow the show, so the check is
        // repeated while the event loop runs.
        QTRY_VERIFY(m_Frame->View()->IsGLReady());
    }

    // The scene is emptied while the view still exists, and only then is the window destroyed.
    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    // Qt Test calls this before each test. The frame is refreshed after the scene is emptied, so
    // that it doesn't go on showing the previous test's pair.
    void init() {
        ClearScene();
        m_Frame->UpdateFromView();
    }

    void applicationAndWindowNames() {
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Quilmora"));
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Quilmora"));
        // A default-constructed QSettings derives its storage place from the organisation and
        // application names, so a changed string here would also cut users off from their saved
        // settings.
        QCOMPARE(QApplication::organizationName(),
                 QStringLiteral("Local AppWizard-Generated Applications"));
        QCOMPARE(m_Frame->windowTitle(), QStringLiteral("Quilmora"));
        // A bit test, not a comparison: the state of an active window also holds Qt::WindowActive.
        QVERIFY(m_Frame->windowState() & Qt::WindowMaximized);
        QVERIFY(!m_Frame->windowIcon().isNull());
        // QCOMPARE wants both sides to have the same type, hence the cast to the base class.
        QCOMPARE(m_Frame->centralWidget(), static_cast<QWidget*>(m_Frame->View()));
        QCOMPARE(g_pView, m_Frame->View());
    }

    void menusHoldTheItemsInOrder() {
        QCOMPARE(m_Frame->menuBar()->actions().size(), 4);
        CheckMenu(0, "&File",
                  {{"&Play", QKeySequence(Qt::CTRL | Qt::Key_P)},
                   {nullptr, {}},
                   {"Open &Red Solid...", QKeySequence(Qt::CTRL | Qt::Key_O)},
                   {"Open &Blue Solid...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
                   {nullptr, {}},
                   {"&Export Common Part...", QKeySequence(Qt::CTRL | Qt::Key_E)},
                   {"Save &Image...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                   {nullptr, {}},
                   {"E&xit", QKeySequence(Qt::ALT | Qt::Key_F4)}});
        CheckMenu(1, "&Edit",
                  {{"Reset Scene", QKeySequence(Qt::Key_Space)},
                   {"Start Clipping", QKeySequence(Qt::Key_Enter)},
                   {nullptr, {}},
                   {"Next Scene", QKeySequence(Qt::Key_Right)},
                   {nullptr, {}},
                   {"&Operation", {}}});
        // Edit > Operation: four exclusive choices, the intersection checked at start.
        const QList<QAction*> edit = m_Frame->menuBar()->actions()[1]->menu()->actions();
        // The submenu hangs on the last entry of Edit, which CheckMenu has just compared as
        // "&Operation".
        QMenu* operation = edit.back()->menu();
        QVERIFY(operation != nullptr);
        QCOMPARE(operation->objectName(), QStringLiteral("menuOperation"));
        const struct {
            const char* name;
            const char* text;
            Qt::Key key;
        } operations[] = {{"actionOperationIntersection", "Intersection", Qt::Key_1},
                          {"actionOperationUnion", "Union", Qt::Key_2},
                          {"actionOperationRedMinusBlue", "Red minus Blue", Qt::Key_3},
                          {"actionOperationBlueMinusRed", "Blue minus Red", Qt::Key_4}};
        QCOMPARE(operation->actions().size(), qsizetype(std::size(operations)));
        for (std::size_t i = 0; i < std::size(operations); ++i) {
            QAction* action = operation->actions()[qsizetype(i)];
            // Compares pointers: the action found by name must be the very one at this place in
            // the menu, not a second action with the same text.
            QCOMPARE(action, Action(operations[i].name));
            QCOMPARE(action->text(), QString::fromLatin1(operations[i].text));
            QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | operations[i].key));
            QVERIFY(action->isCheckable());
            // Only the first entry, Intersection, may be checked. This is the start state, so no
            // earlier test may pick another operation.
            QCOMPARE(action->isChecked(), i == 0);
            QVERIFY(action->actionGroup() != nullptr && action->actionGroup()->isExclusive());
            // Only the presence of a tip is required here; its wording is left free.
            QVERIFY(!action->statusTip().isEmpty());
        }
        CheckMenu(2, "&View",
                  {{"&Toolbar", {}},
                   {"&Status Bar", {}},
                   {nullptr, {}},
                   {"Show S&olids", QKeySequence(Qt::Key_S)},
                   {"Slow &Motion", QKeySequence(Qt::Key_M)},
                   {"&Live Common Part", QKeySequence(Qt::Key_L)},
                   {"Step &by Step", QKeySequence(Qt::Key_F2)},
                   {nullptr, {}},
                   {"&Red Shape", {}},
                   {"Bl&ue Shape", {}}});
        CheckMenu(3, "&Help", {{"Help", QKeySequence(Qt::Key_F1)}, {"&About Quilmora...", {}}});
        // Qt tells the keypad's Key_Enter from the main Key_Return. CheckMenu has seen Enter as
        // the primary shortcut, so Return must be an additional one.
        QVERIFY(Action("actionStartClipping")->shortcuts().contains(QKeySequence(Qt::Key_Return)));
    }

    void frameworkCommandsHaveTheirPrompts() {
        const struct {
            const char* action;
            const char* statusTip;
            const char* toolTip;
        } prompts[] = {
            // Only what the program does: it has no documents and the box no copyright.
            {"actionExit", "Quit the application", "Exit"},
            {"actionViewToolBar", "Show or hide the toolbar", "Toggle ToolBar"},
            {"actionViewStatusBar", "Show or hide the status bar", "Toggle Status Bar"},
            {"actionShowSolids", "Show or hide the red and blue solids of a clipped pair",
             "Show Solids (S)"},
            {"actionSlowMotion", "Run the animation at a quarter of its speed", "Slow Motion (M)"},
            {"actionLiveCommonPart",
             "Clip the pair where it stands at every tick and show the common part inside the "
             "see-through solids",
             "Live Common Part (L)"},
            {"actionExportCommonPart",
             "Write the common part of the clipping run to an OBJ, OFF or STL file",
             "Export Common Part (Ctrl+E)"},
            {"actionSaveImage", "Save a picture of the 3D view as a PNG file",
             "Save Image (Ctrl+Shift+S)"},
            {"actionHelp", "Display help for current task or command", "Help (F1)"},
            {"actionAbout", "Display the program's name and version", "About"},
        };
        for (const auto& p : prompts) {
            QCOMPARE(Action(p.action)->statusTip(), QString::fromLatin1(p.statusTip));
            QCOMPARE(Action(p.action)->toolTip(), QString::fromLatin1(p.toolTip));
        }
        // These four scene commands must have no status tip at all.
        for (const char* scene :
             {"actionPlayStop", "actionResetScene", "actionStartClipping", "actionNextScene"}) {
            QVERIFY(Action(scene)->statusTip().isEmpty());
        }
        // A status tip covers the idle text for a while.
        QStatusTipEvent tip(QStringLiteral("Show or hide the toolbar"));
        // Sent straight to the frame, with no mouse hovering over a menu. QMainWindow answers the
        // event by showing the tip as a temporary status bar message.
        QApplication::sendEvent(m_Frame.get(), &tip);
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("Show or hide the toolbar"));
        // The braces matter: with round brackets the line would declare a function. An empty tip
        // clears the temporary message.
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(m_Frame.get(), &none);
        QCOMPARE(Label("idleText")->text(), QStringLiteral("For Help Press F1"));
    }

    void toolbarHasPlayStopAndHelp() {
        QToolBar* bar = m_Frame->ToolBar();
        QCOMPARE(m_Frame->toolBarArea(bar), Qt::TopToolBarArea);
        const QList<QAction*> actions = bar->actions();
        // Exactly two actions, which also matches the length of the tips array indexed below.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0], Action("actionPlayStop"));
        QCOMPARE(actions[1], Action("actionHelp"));
        const char* tips[] = {"Play / Stop (Ctrl+P)", "Help (F1)"};
        for (int i = 0; i < actions.size(); ++i) {
            QVERIFY(!actions[i]->icon().isNull());
            // The button's tooltip names the key that does the same.
            QCOMPARE(bar->widgetForAction(actions[i])->toolTip(), QString::fromLatin1(tips[i]));
            // Guards against a shortcut being changed without its tooltip: for Play / Stop the tip
            // must contain "Ctrl+P" as the platform writes it.
            QVERIFY(bar->widgetForAction(actions[i])
                        ->toolTip()
                        .contains(actions[i]->shortcut().toString(QKeySequence::NativeText)));
        }
        auto* play = qobject_cast<QToolButton*>(bar->widgetForAction(actions[0]));
        QVERIFY(play != nullptr);
        QVERIFY(play->isCheckable());
        // The empty start plays nothing: not pressed, though the flag starts set.
        QCOMPARE(m_Frame->View()->m_bPlaying, 1);
        QVERIFY(!play->isChecked());
        // From here the clicks alternate: the first fills the empty scene with two units and
        // presses the button, the second sets the flag to 0 and releases it, the third presses it
        // again.
        QTest::mouseClick(play, Qt::LeftButton); // builds a pair, plays
        QCOMPARE(int(g_ObjectList.size()), 2);
        QVERIFY(play->isChecked());
        QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(m_Frame->View()->m_bPlaying, 0);
        QVERIFY(!play->isChecked());
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(play->isChecked());
    }

    void viewMenuHidesAndShowsTheBars() {
        QVERIFY(m_Frame->ToolBar()->isVisible());
        QVERIFY(m_Frame->statusBar()->isVisible());
        Action("actionViewToolBar")->trigger();
        QVERIFY(!m_Frame->ToolBar()->isVisible());
        QVERIFY(!Action("actionViewToolBar")->isChecked());
        Action("actionViewStatusBar")->trigger();
        QVERIFY(!m_Frame->statusBar()->isVisible());
        // The shortcuts do not depend on the bars.
        m_Frame->View()->setFocus();
        // init left the scene empty, so two units afterwards prove that Space reached its command
        // with both bars hidden.
        QTest::keyClick(m_Frame->View(), Qt::Key_Space);
        QCOMPARE(int(g_ObjectList.size()), 2);
        // Triggering each action again brings its bar back; the window is shared, and the next
        // test needs the status bar's labels visible.
        Action("actionViewToolBar")->trigger();
        Action("actionViewStatusBar")->trigger();
        QVERIFY(m_Frame->ToolBar()->isVisible());
        QVERIFY(m_Frame->statusBar()->isVisible());
        QVERIFY(Action("actionViewToolBar")->isChecked());
        QVERIFY(Action("actionViewStatusBar")->isChecked());
    }

    void statusBarShowsIdleTextAndLockKeys() {
        QCOMPARE(Label("idleText")->text(), QStringLiteral("For Help Press F1"));
        const char* names[] = {"indicatorCaps", "indicatorNum", "indicatorScroll"};
        for (const char* name : names) {
            QVERIFY(Label(name) != nullptr);
            QVERIFY(Label(name)->isVisible());
        }
        QCOMPARE(Label("indicatorCaps")->x() < Label("indicatorNum")->x(), true);
        QCOMPARE(Label("indicatorNum")->x() < Label("indicatorScroll")->x(), true);

        // Key events made by QTest stay inside Qt and don't change the X server's lock state, so
        // an outside tool has to press the key.
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty()) {
            // QSKIP leaves the test here; the label checks above have already run.
            QSKIP("xdotool is needed to press a lock key on the X server");
        }
        // The key toggles, so the expectations depend on the starting state. With Caps Lock on,
        // the label goes from "CAP" to empty and back; with it off, from empty to "CAP" and back.
        const bool capsWasOn = !Label("indicatorCaps")->text().isEmpty();
        QCOMPARE(QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("Caps_Lock")}),
                 0);
        // The key press arrives through the X server some time after the tool has ended, so the
        // label is polled.
        QTRY_COMPARE(Label("indicatorCaps")->text(), capsWasOn ? QString() : QStringLiteral("CAP"));
        // The second press also restores the lock state for the later tests and for the desktop.
        QCOMPARE(QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("Caps_Lock")}),
                 0);
        QTRY_COMPARE(Label("indicatorCaps")->text(), capsWasOn ? QStringLiteral("CAP") : QString());
    }

    void ownMessagesAreReadWhole() {
        // A fresh pair's state pane is long; the reason a key does nothing must show whole.
        QTest::keyClick(m_Frame->View(), Qt::Key_Space);
        QVERIFY(!Label("statePane")->text().isEmpty());
        QVERIFY(Label("statePane")->isVisible());
        // The pair exists but hasn't been clipped, so the export command answers with a message
        // and opens no dialog.
        QTest::keyClick(m_Frame->View(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("Clip a pair first (Enter)"));
        // A temporary message hides the status bar's ordinary widgets but not its permanent ones,
        // so the pane has to be an ordinary one to make room.
        QVERIFY(!Label("statePane")->isVisible());
        m_Frame->statusBar()->clearMessage();
        QVERIFY(Label("statePane")->isVisible());
    }

    void pageKeysSayWhatTheyNeed() {
        // Page Down / Page Up step through Step by Step's faces; before that they say why not.
        QTest::keyClick(m_Frame->View(), Qt::Key_PageDown);
        // The scene is empty here, so the message names both steps. Once Space has made a pair,
        // the message below asks for Enter alone.
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("Clip a pair first (Space, then Enter)"));
        QTest::keyClick(m_Frame->View(), Qt::Key_Space);
        QTest::keyClick(m_Frame->View(), Qt::Key_PageUp);
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("Clip a pair first (Enter)"));
        // Removes the message, which would otherwise still cover the status bar in the next test.
        m_Frame->statusBar()->clearMessage();
    }

    void aboutBoxIsModal() {
        QString title;
        QString text;
        bool modal = false;
        bool hasIcon = false;
        // Must be queued before the action is triggered: trigger() doesn't return until the modal
        // box closes, and this runs inside the box's own event loop. It copies the results into
        // the locals above, which outlive the box and are checked after it has closed.
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            modal = box->isModal();
            const auto* version = box->findChild<QLabel*>(QStringLiteral("versionLabel"));
            text = version != nullptr ? version->text() : QString();
            const auto* icon = box->findChild<QLabel*>(QStringLiteral("iconLabel"));
            hasIcon = icon != nullptr && !icon->pixmap().isNull();
            auto* ok = box->findChild<QPushButton*>(QStringLiteral("okButton"));
            QVERIFY(ok != nullptr);
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            // Closing the box ends its event loop and lets trigger() return.
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        Action("actionAbout")->trigger();
        QCOMPARE(title, QStringLiteral("About Quilmora"));
        QVERIFY(modal);
        QVERIFY(hasIcon);
        QCOMPARE(text, QStringLiteral("Quilmora, Version 1.0"));
    }

    // The program's own view waits before the run and keeps the flag.
    void startClippingWithTheRealWait() {
        CChildView* view = m_Frame->View();
        // A fixed seed makes ResetScene draw the same random numbers on every run.
        SeedRandom(21u);
        ResetScene();
        // Overrides the places given by ResetScene: the two units now stand 0.4 apart along y,
        // from -0.2 to 0.2, and level in x and z.
        g_pRedUnit->m_Position = Vector_3D(0.0f, -0.2f, 0.0f);
        g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.2f, 0.0f);
        view->m_bPlaying = 1;
        view->setFocus();
        // Uses the main Return key, the second shortcut of Start Clipping. The checks follow
        // without polling, so the wait and the run must be over when keyClick returns.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->m_bPlaying, 1);
        QCOMPARE(g_pBlueUnit->m_bTransparent, 1);
        // Accepts two to four units instead of pinning down one exact count.
        QVERIFY(g_ObjectList.size() >= 2 && g_ObjectList.size() <= 4);
        QVERIFY(Action("actionPlayStop")->isChecked());
    }

    // Exit must hide the window without deleting it: the frame is still read here, and m_Frame
    // destroys it later. The help dialog must be hidden too, because a visible window can keep a
    // Qt program running.
    void exitClosesTheWindow() {
        Action("actionExit")->trigger();
        QVERIFY(!m_Frame->isVisible());
        QVERIFY(!m_Frame->View()->HelpDialog()->isVisible());
    }
};

// Expands to main(), so it stands outside the class and any namespace. The moc include after it is
// needed because a class with Q_OBJECT is defined in a source file.
QUILMORA_GUI_TEST_MAIN(FrameTest)
#include "frame_test.moc"
