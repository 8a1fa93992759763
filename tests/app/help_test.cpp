// The help dialog: its rows and geometry, and the commands its rows carry out.

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>

#include <iterator>
#include <memory>

#include "app/dialog_units.h"
#include "app/dlghelp.h"
#include "app/mainframe.h"
#include "geometry/random.h"
#include "gui_support.h"

// Drives one help dialog of one main frame, from the way it opens to the commands its rows run. Qt
// Test runs the slots in the order they are declared, and the frame made in initTestCase lives
// until cleanupTestCase, so the dialog, its chosen row and most view settings carry over from test
// to test. The tests that expect no chosen row must therefore stay ahead of the first one that
// clicks a row. Helpers open the dialog with F1 and click cells; results are read from the view,
// the global scene and the frame's actions.
class HelpTest : public QObject {
    Q_OBJECT

  private:
    // Filled together with m_Frame by OpenTestFrame in initTestCase and not owned here; it is null
    // before that, so no helper may run earlier.
    RecordingView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

    // Asks the view afresh at each call, which lets escapeHidesAndF1ShowsTheSameDialog find out
    // whether the dialog has been replaced.
    CDlgHelp* Dialog() const { return m_View->HelpDialog(); }

    // visualRect answers in the coordinates of the table's viewport, so the point suits only
    // clicks sent to viewport(), not to the table or the dialog.
    QPoint CellCentre(int row, int column) const {
        QTableWidget* list = Dialog()->m_List;
        return list->visualRect(list->model()->index(row, column)).center();
    }

    void ClickRow(int row) {
        QTest::mouseClick(Dialog()->m_List->viewport(), Qt::LeftButton, Qt::NoModifier,
                          CellCentre(row, 0));
        // A failed check returns from this helper only: the test is marked as failed, but its
        // caller runs on with whatever row is chosen.
        QCOMPARE(Dialog()->m_nSelected, row);
    }

    // The order matters: the frame must be active before the view can take the focus, and F1 is
    // sent to the view. Waiting for exposure lets callers read geometry and click at once. It also
    // serves when the dialog is already open from an earlier test.
    void ShowHelp() {
        m_Frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
        m_View->setFocus();
        QTest::keyClick(m_View, Qt::Key_F1);
        QVERIFY(QTest::qWaitForWindowExposed(Dialog()));
    }

  private slots:
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    // Runs before each test and resets only the scene and the playing flag. A test that depends on
    // the distance, the operation or the chosen row has to set it itself.
    void init() {
        ClearScene();
        m_View->m_bPlaying = 0;
    }

    void dialogIsMadeHidden() {
        QVERIFY(Dialog() != nullptr);
        QVERIFY(!Dialog()->isVisible());
        QVERIFY(!Dialog()->isModal());
        QCOMPARE(Dialog()->m_nSelected, -1);
    }

    void f1ShowsTheHelpDialog() {
        ShowHelp();
        QVERIFY(Dialog()->isVisible());
        QCOMPARE(Dialog()->windowTitle(), QStringLiteral("Help Dialog"));
        const auto* title = Dialog()->findChild<QLabel*>(QStringLiteral("titleLabel"));
        QVERIFY(title != nullptr);
        QCOMPARE(title->text(), QStringLiteral("Quilmora Help"));
        const auto* icon = Dialog()->findChild<QLabel*>(QStringLiteral("iconLabel"));
        QVERIFY(icon != nullptr);
        QVERIFY(!icon->pixmap().isNull());
        QVERIFY(!Dialog()->windowIcon().isNull());
    }

    void okWithNoRowChosenDoesNothing() {
        ShowHelp();
        QCOMPARE(Dialog()->m_nSelected, -1);
        QTest::mouseClick(Dialog()->m_btnOK, Qt::LeftButton);
        // Return in a dialog presses its default button, which is OK here, so both ways of
        // confirming are tried with nothing chosen.
        QTest::keyClick(Dialog(), Qt::Key_Return);
        // init emptied the scene, so a pair built by mistake would show here.
        QVERIFY(g_ObjectList.empty());
        QCOMPARE(m_View->m_bPlaying, 0);
        QVERIFY(Dialog()->isVisible());
    }

    void rowsAreSplitAtTheColon() {
        // The position in this table is the row number that other tests and help_exit_probe.cpp
        // use directly, such as 3 for Enter or 8 for the wheel. A row inserted in the middle
        // shifts those numbers.
        const struct {
            const char* key;
            const char* action;
        } expected[] = {
            {"Ctrl + P", "Play / Stop"},
            {"Alt + F4", "Exit"},
            {"Space Bar", "Reset Scene"},
            {"Enter", "Start Clipping"},
            {"F1", "This Help"},
            {"-->", "Next Scene(if Stopped)"},
            {"Mouse Move + L Button", "Rotate Scene"},
            {"Mouse R Button", "Default Scene pos"},
            {"Mouse Wheel", "Zoom In / Out"},
            {"S", "Show / Hide Solids(if Clipped)"},
            {"M", "Slow Motion On / Off"},
            {"Ctrl + E", "Export Common Part(if Clipped)"},
            {"L", "Live Common Part On / Off"},
            {"F2", "Step by Step(if Clipped)"},
            {"Ctrl + O", "Open Red Solid"},
            {"Ctrl + Shift + O", "Open Blue Solid"},
            {"Ctrl + Shift + S", "Save Image"},
            {"Page Down / Page Up", "Step by Step: next / previous face"},
            {"Left / Right", "Step by Step: one step back / on"},
            {"Shift + Left / Right", "Step by Step: start / end of the phase"},
            {"Home", "Step by Step: fit the picture again"},
            {"Ctrl + 1", "Operation: Intersection"},
            {"Ctrl + 2", "Operation: Union"},
            {"Ctrl + 3", "Operation: Red minus Blue"},
            {"Ctrl + 4", "Operation: Blue minus Red"},
        };
        QTableWidget* list = Dialog()->m_List;
        const int rows = int(std::size(expected));
        // Stops the test on a wrong count, before the loop dereferences items that a shorter table
        // would not have.
        QCOMPARE(list->rowCount(), rows);
        QCOMPARE(list->columnCount(), 2);
        for (int row = 0; row < rows; ++row) {
            QCOMPARE(list->item(row, 0)->text(), QString::fromLatin1(expected[row].key));
            QCOMPARE(list->item(row, 1)->text(), QString::fromLatin1(expected[row].action));
        }
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Control"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Action performed"));
        QVERIFY(list->showGrid());
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // The rule: the first colon splits, spaces at the end of both parts go, and spaces at the
    // start of the action stay. So "A   :  b  " gives "A" and "  b", "K:a:b" gives "K" and "a:b",
    // and text without a colon is all key.
    void splitRuleOnOddRows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        QTest::newRow("spaces before and after") << "A   :  b  "
                                                 << "A"
                                                 << "  b";
        QTest::newRow("no colon") << "Lonely   "
                                  << "Lonely"
                                  << "";
        QTest::newRow("nothing after the colon") << "Key :"
                                                 << "Key"
                                                 << "";
        QTest::newRow("second colon kept") << "K:a:b"
                                           << "K"
                                           << "a:b";
        QTest::newRow("only spaces") << "   "
                                     << ""
                                     << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void splitRuleOnOddRows() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, action);
        const HelpRow row = SplitHelpRow(text.toStdString());
        QCOMPARE(QString::fromStdString(row.key), key);
        QCOMPARE(QString::fromStdString(row.action), action);
    }

    void geometryFitsTheRows() {
        ShowHelp();
        QTableWidget* list = Dialog()->m_List;
        const int rowHeight = list->rowHeight(0);
        // Row 0 stands for every row in the height sum; with 25 rows of 20 pixels the list must be
        // 27 * 20 = 540 high.
        QVERIFY(rowHeight > 0);
        // All rows and two more: the header and a spare one.
        QCOMPARE(list->height(), rowHeight * (list->rowCount() + 2));
        // The old widths are the least the columns get.
        const DialogUnits du(Dialog());
        QVERIFY(list->width() >= du.X(203));
        QVERIFY(list->horizontalHeader()->sectionSize(0) >= 140);
        // Unlike the fixed 140 pixels of the first column, this least width follows the dialog
        // units: if du.X(203) came to 350, the second column would need at least 205.
        QVERIFY(list->horizontalHeader()->sectionSize(1) >= du.X(203) - 145);
        QVERIFY(Dialog()->width() >= list->geometry().right() + du.X(8));
        const QRect ok = Dialog()->m_btnOK->geometry();
        // Adds top and height because QRect::bottom() is one pixel less than that sum. With the
        // list at 10 and 540 high, the button starts at 553.
        QCOMPARE(ok.top(), list->geometry().top() + list->height() + 3);
        QCOMPARE(Dialog()->height(), ok.top() + ok.height() + 10);
        QCOMPARE(Dialog()->m_btnOK->text(), QString::fromUtf8("\u041e\u041a"));
        QVERIFY(Dialog()->m_btnOK->isDefault());
        QCOMPARE(Dialog()->m_btnCancel->text(),
                 QString::fromUtf8("\u041e\u0442\u043c\u0435\u043d\u0430"));
        QVERIFY(!Dialog()->m_btnCancel->isVisible());
        // Every row is visible without scrolling.
        for (int row = 0; row < list->rowCount(); ++row) {
            QVERIFY(
                list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 1))));
        }
    }

    // No cell is elided and the list needs no horizontal scroll bar at the dialog's size.
    void everyTextFitsItsCell() {
        ShowHelp();
        QTableWidget* list = Dialog()->m_List;
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QVERIFY(!list->verticalScrollBar()->isVisible());
        // A bar can be hidden while the columns still overflow; a maximum of 0 shows there is
        // nothing to scroll to.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        const QFontMetrics metrics(list->font());
        // The space Qt's common style leaves on each side of an item's text. With a focus margin
        // of 2 this is 3, so a text rectangle 100 wide has room for 94 pixels.
        const int margin =
            list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int row = 0; row < list->rowCount(); ++row) {
            for (int column = 0; column < 2; ++column) {
                const QModelIndex index = list->model()->index(row, column);
                const QString text = index.data().toString();
                // The style's own text rectangle inside the painted cell (the visual
                // rectangle, without the grid line), then its margins.
                QStyleOptionViewItem option;
                // Must come before the assignments below: initFrom fills in the rectangle and font
                // metrics of the whole viewport, which they replace with those of the cell.
                option.initFrom(list->viewport());
                option.rect = list->visualRect(index);
                option.text = text;
                option.font = list->font();
                option.fontMetrics = metrics;
                option.features = QStyleOptionViewItem::HasDisplay;
                option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
                option.textElideMode = list->textElideMode();
                const QRect textRect =
                    list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
                const int room = textRect.width() - 2 * margin;
                // elidedText gives the text back unchanged only when it fits the room, so equality
                // is the test for no dots.
                QVERIFY2(metrics.elidedText(text, Qt::ElideRight, room) == text,
                         qPrintable(QStringLiteral("\"%1\" needs %2 pixels, has %3")
                                        .arg(text)
                                        .arg(metrics.horizontalAdvance(text))
                                        .arg(room)));
                QVERIFY(list->viewport()->rect().contains(list->visualRect(index)));
            }
        }
        for (int column = 0; column < 2; ++column) {
            // The size hint covers the header's own caption, which the cell loop above does not
            // measure.
            QVERIFY(list->horizontalHeader()->sectionSize(column) >=
                    list->horizontalHeader()->sectionSizeHint(column));
        }
    }

    // The rows of the wheel and of the View menu's toggles, carried out by a double click.
    void newRowsCarryOutTheirBindings() {
        ShowHelp();
        QWidget* viewport = Dialog()->m_List->viewport();
        // As in a real double click: a click, then the double-click event, in one cell.
        const auto doubleClick = [&](int row) {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(row, 1));
            // A mismatch leaves the lambda before the double click is sent, so a misplaced click
            // cannot carry out another row, such as row 1, which ends the process. The calling
            // test still runs on.
            QCOMPARE(Dialog()->m_nSelected, row);
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(row, 1));
        };
        // Sets a known start, so the 10.0 below depends on one notch alone.
        m_View->m_Distance = CChildView::kStartDistance;
        doubleClick(8); // Mouse Wheel: one notch nearer
        QCOMPARE(m_View->m_Distance, 10.0f);

        doubleClick(10); // M: slow motion on, then off
        QVERIFY(m_View->IsSlowMotion());
        // A slow tick lasts four times the normal 50.
        QCOMPARE(m_View->TickInterval(), 200);
        doubleClick(10);
        QVERIFY(!m_View->IsSlowMotion());
        QCOMPARE(m_View->TickInterval(), 50);

        doubleClick(12); // L: live common part on, then off
        QVERIFY(m_View->IsLiveCommonPart());
        QVERIFY(m_Frame->findChild<QAction*>(QStringLiteral("actionLiveCommonPart"))->isChecked());
        doubleClick(12);
        QVERIFY(!m_View->IsLiveCommonPart());

        // S: only the clipped scene has solids to hide.
        SeedRandom(2u);
        // The seed is set first because the pair is drawn from the random sequence. The two units
        // are then moved to half a unit apart, so that Enter has an overlap to clip.
        ResetScene();
        g_pRedUnit->m_Position = Vector_3D(0.0f, -0.25f, 0.0f);
        g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.25f, 0.0f);
        doubleClick(9);
        // Before a clip the row has no effect, so the solids still count as shown.
        QVERIFY(m_View->ShowsSolids());
        doubleClick(3); // Enter
        // The clip keeps the pair and adds a red and a blue result unit: 2 + 2 = 4.
        QCOMPARE(int(g_ObjectList.size()), 4);
        doubleClick(9);
        QVERIFY(!m_View->ShowsSolids());
        QVERIFY(!m_Frame->findChild<QAction*>(QStringLiteral("actionShowSolids"))->isChecked());
        doubleClick(9);
        QVERIFY(m_View->ShowsSolids());
    }

    // The rows of F2, Ctrl + E and S before a clip say why they do nothing.
    void rowsThatNeedAClipSayWhy() {
        ShowHelp();
        SeedRandom(2u);
        ResetScene();
        // ResetScene was called directly and not through the view, so the frame is told to catch
        // up with the new pair.
        m_Frame->UpdateFromView();
        QWidget* viewport = Dialog()->m_List->viewport();
        for (const char* key : {"F2", "Ctrl + E", "S"}) {
            // Finds the row by its key text, so this test survives reordering. The match has to be
            // exact, or "S" could also pick "Space Bar".
            const QList<QTableWidgetItem*> found =
                Dialog()->m_List->findItems(QLatin1String(key), Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), key);
            const int row = found.front()->row();
            // All three rows give the same message; without clearing it, the one left by the row
            // before would satisfy the check.
            m_Frame->statusBar()->clearMessage();
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(row, 1));
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(row, 1));
            QCOMPARE(m_Frame->statusBar()->currentMessage(),
                     QStringLiteral("Clip a pair first (Enter)"));
        }
        QCOMPARE(int(g_ObjectList.size()), 2);
    }

    // The operation rows choose what Start Clipping makes, as Ctrl+1 to Ctrl+4 do, and the
    // Edit > Operation menu follows.
    void operationRowsChooseTheOperation() {
        ShowHelp();
        QWidget* viewport = Dialog()->m_List->viewport();
        const struct {
            const char* key;
            SolidOperation operation;
            const char* action;
        } rows[] = {{"Ctrl + 3", SolidOperation::RedMinusBlue, "actionOperationRedMinusBlue"},
                    {"Ctrl + 2", SolidOperation::Union, "actionOperationUnion"},
                    {"Ctrl + 4", SolidOperation::BlueMinusRed, "actionOperationBlueMinusRed"},
                    {"Ctrl + 1", SolidOperation::Intersection, "actionOperationIntersection"}};
        // Each operation differs from the one before it, so a row that did nothing would be
        // noticed. Ctrl + 1 comes last and leaves the view on Intersection for the tests that
        // follow, as init does not restore it.
        for (const auto& r : rows) {
            const QList<QTableWidgetItem*> found =
                Dialog()->m_List->findItems(QLatin1String(r.key), Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), r.key);
            const int row = found.front()->row();
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(row, 1));
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(row, 1));
            QCOMPARE(m_View->Operation(), r.operation);
            QVERIFY(m_Frame->findChild<QAction*>(QLatin1String(r.action))->isChecked());
        }
    }

    void doubleClickOnSpaceBarBuildsAFreshPair() {
        ShowHelp();
        SeedRandom(17u);
        ResetScene();
        // Marks the old red unit by name and height; a fresh one must show neither mark, but the
        // name RED_UNIT and the start height -3.
        g_pRedUnit->m_Name = "marked";
        g_pRedUnit->m_Position.y = 1.0f;
        const int frames = m_View->frames;
        // A double click is a press and release, then the double-click event, in one cell.
        QWidget* viewport = Dialog()->m_List->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(2, 1));
        QCOMPARE(Dialog()->m_nSelected, 2);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(2, 1));
        QCOMPARE(int(g_ObjectList.size()), 2);
        QCOMPARE(g_pRedUnit->m_Name, std::string("RED_UNIT"));
        QCOMPARE(g_pRedUnit->m_Position.y, -3.0f);
        // Asks for more frames, not exactly one more, since the window may also repaint for other
        // reasons.
        QVERIFY(m_View->frames > frames);
        QVERIFY(Dialog()->isVisible());
    }

    void okCarriesOutTheChosenRow() {
        ShowHelp();
        ClickRow(0); // Ctrl + P on an empty scene: a pair, playing
        // Clears the flag after the row is chosen, so the 1 seen below can come only from OK.
        m_View->m_bPlaying = 0;
        QTest::mouseClick(Dialog()->m_btnOK, Qt::LeftButton);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QCOMPARE(m_View->m_bPlaying, 1);
        // The row stays chosen after OK, so a second press runs Ctrl + P again and stops the play,
        // leaving the pair in place.
        QTest::mouseClick(Dialog()->m_btnOK, Qt::LeftButton);
        QCOMPARE(m_View->m_bPlaying, 0);
        QVERIFY(!m_Frame->findChild<QAction*>(QStringLiteral("actionPlayStop"))->isChecked());

        ClickRow(5); // --> steps only while paused
        const float y = g_pRedUnit->m_Position.y;
        QTest::mouseClick(Dialog()->m_btnOK, Qt::LeftButton);
        // One step moves the unit by exactly one velocity: from -3 with a velocity of 0.1 it would
        // reach -2.9.
        QCOMPARE(g_pRedUnit->m_Position.y, y + g_pRedUnit->m_Velocity.y);
        m_View->m_bPlaying = 1;
        const float playingY = g_pRedUnit->m_Position.y;
        QTest::mouseClick(Dialog()->m_btnOK, Qt::LeftButton);
        QCOMPARE(g_pRedUnit->m_Position.y, playingY);
        m_View->m_bPlaying = 0;

        ClickRow(4); // F1: nothing
        const Vector_3D before = g_pRedUnit->m_Position;
        QTest::mouseClick(Dialog()->m_btnOK, Qt::LeftButton);
        QCOMPARE(g_pRedUnit->m_Position.y, before.y);
        QCOMPARE(int(g_ObjectList.size()), 2);

        ClickRow(3); // Enter: a clipping run
        // Zeroed so that the count after Return shows exactly one pause for the run.
        m_View->pauses = 0;
        QTest::keyClick(Dialog(), Qt::Key_Return);
        QCOMPARE(m_View->pauses, 1);
        QCOMPARE(g_pBlueUnit->m_bTransparent, 1);
        QCOMPARE(m_View->m_bPlaying, 0);
        QVERIFY(Dialog()->isVisible());
    }

    void rotateRowDrawsSignThenMagnitude_data() {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed : {1u, 2u, 99u, 12345u}) {
            // Names each data row after its seed, so a failure report tells which sequence to
            // replay.
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void rotateRowDrawsSignThenMagnitude() {
        QFETCH(unsigned, seed);
        ShowHelp();
        ClickRow(6);
        SeedRandom(seed);
        // Foretells the command's draws in their order: sign and size for Y, then for X. An even
        // draw gives 1 and an odd one -1; the size is 15 to 29, so a draw of 37 gives 37 % 15 + 15
        // = 22. Each draw has its own statement because C++ does not fix the order of calls within
        // one expression.
        const int signY = 1 - 2 * (NextRandom() % 2);
        const int magnitudeY = NextRandom() % 15 + 15;
        const int signX = 1 - 2 * (NextRandom() % 2);
        const int magnitudeX = NextRandom() % 15 + 15;
        // The fifth value. Meeting it again after the command shows that the command took four
        // draws from the sequence, no more and no fewer.
        const int next = NextRandom();
        // Rewinds the sequence so that the command draws the same numbers as the forecast.
        SeedRandom(seed);
        const int frames = m_View->frames;
        Dialog()->ExecuteSelected();
        QCOMPARE(m_View->m_RotY, float(signY * magnitudeY));
        QCOMPARE(m_View->m_RotX, float(signX * magnitudeX));
        QCOMPARE(NextRandom(), next);
        QVERIFY(m_View->frames > frames);

        ClickRow(7); // Mouse R Button: the default view
        Dialog()->ExecuteSelected();
        // Both angles were at least 15 in size after the row before, so zero here proves that this
        // row reset them.
        QCOMPARE(m_View->m_RotX, 0.0f);
        QCOMPARE(m_View->m_RotY, 0.0f);
    }

    void escapeHidesAndF1ShowsTheSameDialog() {
        ShowHelp();
        ClickRow(3);
        CDlgHelp* before = Dialog();
        QTest::keyClick(Dialog(), Qt::Key_Escape);
        QVERIFY(!Dialog()->isVisible());
        ShowHelp();
        // Escape only hides the dialog: the same object comes back with its chosen row, and
        // close() further down must behave alike.
        QCOMPARE(Dialog(), before);
        QCOMPARE(Dialog()->m_nSelected, 3);
        QCOMPARE(Dialog()->m_List->currentRow(), 3);
        int rows = 0;
        // The row table has no stored length; the first row that starts with a null character ends
        // it, so such a row in the middle would cut off the rest.
        while (g_HelpRows[rows][0] != '\0') {
            ++rows;
        }
        QCOMPARE(Dialog()->m_List->rowCount(), rows);
        Dialog()->close();
        QVERIFY(!Dialog()->isVisible());
        ShowHelp();
        QCOMPARE(Dialog()->m_nSelected, 3);
        QVERIFY(Dialog()->m_List->selectionModel()->isRowSelected(3, QModelIndex()));
    }
};

// Placed after the complete class. The moc include that follows is needed because a Q_OBJECT class
// is defined in a .cpp file.
QUILMORA_GUI_TEST_MAIN(HelpTest)
#include "help_test.moc"
