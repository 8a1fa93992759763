// The scene commands through the window's shortcuts, and the mouse rotation.

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>
#include <list>
#include <memory>

#include "app/mainframe.h"
#include "geometry/random.h"
#include "gui_support.h"
#include "model/solid.h"

// Opens one main window and drives its scene by sending key, mouse and wheel events to it, then
// checks the global scene objects, the view's fields, the actions and the text of the state pane.
// The window is shared by the whole run, so init() brings the scene and the main view settings
// back to a known start before a test or data row. A typical test seeds the random sequence,
// builds a pair through ResetScene() or the Space key, sends keys, and compares the result at
// once, because the events are delivered synchronously. Where the real timer matters, the test
// lets the event loop run with QTRY_VERIFY or qWait. Modes that init() does not touch, such as
// live mode or hidden solids, have to be put back by the test that changes them.
class CommandsTest : public QObject {
    Q_OBJECT

  private:
    // Set by OpenTestFrame() together with m_Frame and not deleted here; it must not be used once
    // cleanupTestCase() has reset the frame.
    RecordingView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

    // The name must be the object name of an existing action: findChild() gives null for an
    // unknown one, and the callers use the result without a check.
    QAction* Action(const char* name) const {
        return m_Frame->findChild<QAction*>(QLatin1String(name));
    }

    // The tool bar makes its own widget for the action, so the button's checked state is tested
    // apart from the action's.
    QToolButton* PlayButton() const {
        return qobject_cast<QToolButton*>(
            m_Frame->ToolBar()->widgetForAction(Action("actionPlayStop")));
    }

    // A move event has no button of its own, hence the Qt::NoButton in the middle; the held
    // buttons travel in the argument after it. Passing Qt::NoButton as buttons therefore makes a
    // plain hover. sendEvent() returns after the view has handled the move, so the angles can be
    // compared straight away.
    void Drag(Qt::MouseButtons buttons, QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), m_View->mapToGlobal(QPointF(to)),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_View, &move);
    }

    // A pair whose solids overlap at the origin, so that a clipping run cuts faces.
    void OverlappingPair(unsigned seed) {
        // Seeding has to come before ResetScene(), which makes the pair, so that a given seed
        // leads to the same shapes in each run.
        SeedRandom(seed);
        ResetScene();
        // The centres end up half a unit apart on the y axis, in place of the start positions,
        // where red is at y = -3.
        g_pRedUnit->m_Position = Vector_3D(0.0f, -0.25f, 0.0f);
        g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.25f, 0.0f);
    }

  private slots:
    // When this check fails, QtTest runs none of the test functions, so they can rely on both
    // pointers.
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    // QtTest calls this before each test function and again before each data row. The view's
    // counters, pauses and frames, are not reset here, so tests either zero them or compare with a
    // value taken beforehand.
    void init() {
        ClearScene();
        m_View->m_bPlaying = 1;
        m_View->m_RotX = m_View->m_RotY = 0.0f;
        // The start distance is 10.5, the value that the wheel rows and the right button test
        // count from.
        m_View->m_Distance = CChildView::kStartDistance;
        m_View->SetSlowMotion(false);
        m_View->setFocus();
    }

    // QtTest takes only private slots without parameters that return void as tests, so this helper
    // is not run as one. The delta is the vertical angle in Qt's units, where 120 is one notch of
    // a common wheel; the pixel delta stays empty.
    void Wheel(int delta) {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, m_View->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_View, &wheel);
    }

    // Reads the label afresh at each call, so the text is the one after the latest command. Its
    // return type keeps QtTest from running it as a test.
    QString StatePane() const {
        return m_Frame->findChild<QLabel*>(QStringLiteral("statePane"))->text();
    }

    void playStopBuildsAPairThenToggles() {
        // The empty start plays nothing, whatever the flag says.
        m_Frame->UpdateFromView();
        QCOMPARE(m_View->m_bPlaying, 1);
        QVERIFY(!Action("actionPlayStop")->isChecked());
        QVERIFY(!PlayButton()->isChecked());
        // Cleared by hand, so that the 1 checked after the shortcut can only come from the
        // command.
        m_View->m_bPlaying = 0;
        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QCOMPARE(g_ObjectList.front()->m_Name, std::string("RED_UNIT"));
        QCOMPARE(m_View->m_bPlaying, 1);
        QVERIFY(Action("actionPlayStop")->isChecked());
        QVERIFY(PlayButton()->isChecked());

        // The timer moves the pair while it plays.
        const float start = g_pRedUnit->m_Position.y;
        // QTRY_VERIFY keeps the event loop running until the condition holds or its timeout ends,
        // which gives the timer the chance to fire. The red solid starts low and moves up, so a
        // larger y is progress.
        QTRY_VERIFY(g_pRedUnit->m_Position.y > start);

        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_View->m_bPlaying, 0);
        QVERIFY(!Action("actionPlayStop")->isChecked());
        QVERIFY(!PlayButton()->isChecked());
        const float paused = g_pRedUnit->m_Position.y;
        // The wait runs the event loop for 200 ms, time for four ticks of 50 ms, so a scene that
        // still moved would show a different y.
        QTest::qWait(200);
        QCOMPARE(g_pRedUnit->m_Position.y, paused);

        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_View->m_bPlaying, 1);
        QVERIFY(PlayButton()->isChecked());
        // Still two units: with a pair present the shortcut only toggles the flag and adds
        // nothing.
        QCOMPARE(int(g_ObjectList.size()), 2);
    }

    void spaceReplacesTheSceneAndKeepsPlaying_data() {
        QTest::addColumn<int>("playing");
        QTest::newRow("playing") << 1;
        QTest::newRow("paused") << 0;
    }

    void spaceReplacesTheSceneAndKeepsPlaying() {
        QFETCH(int, playing);
        // Puts red at y = -0.25, away from its start height, so that the -3 expected below proves
        // a new placement.
        OverlappingPair(3u);
        m_View->m_bPlaying = playing;
        // The mark tells a replaced unit from one that was only moved back: a new red unit carries
        // the name RED_UNIT again.
        g_pRedUnit->m_Name = "marked";
        QTest::keyClick(m_View, Qt::Key_Space);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QCOMPARE(g_pRedUnit->m_Name, std::string("RED_UNIT"));
        QCOMPARE(g_pRedUnit->m_Position.y, -3.0f);
        QCOMPARE(m_View->m_bPlaying, playing);
    }

    void rightStepsOnceOnlyWhilePaused() {
        SeedRandom(11u);
        ResetScene();
        m_View->m_bPlaying = 1;
        const float before = g_pRedUnit->m_Position.y;
        QTest::keyClick(m_View, Qt::Key_Right);
        QCOMPARE(g_pRedUnit->m_Position.y, before);

        m_View->m_bPlaying = 0;
        // Position and angle are copied before the step; the velocity and spin can be read
        // afterwards because a step leaves them as they are.
        const Vector_3D position = g_pRedUnit->m_Position;
        const double angle = g_pRedUnit->m_Rotation[0];
        QTest::keyClick(m_View, Qt::Key_Right);
        QCOMPARE(g_pRedUnit->m_Position.y, position.y + g_pRedUnit->m_Velocity.y);
        QCOMPARE(g_pRedUnit->m_Rotation[0], angle + g_pRedUnit->m_Spin.x);
        QTest::keyClick(m_View, Qt::Key_Right);
        // Adds the velocity twice in turn instead of doubling it, which follows the two float
        // additions of the two steps and their rounding.
        QCOMPARE(g_pRedUnit->m_Position.y,
                 (position.y + g_pRedUnit->m_Velocity.y) + g_pRedUnit->m_Velocity.y);
        QCOMPARE(m_View->m_bPlaying, 0);
    }

    void enterRunsAClippingAndKeepsPlaying_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("playing");
        QTest::addColumn<unsigned>("seed");
        // Qt has separate codes for the main Return key and the keypad's Enter, and both must
        // start the run. QtTest checks the type of each value against its column, hence the int()
        // casts and the u on the seeds.
        QTest::newRow("Return, playing") << int(Qt::Key_Return) << 0 << 1 << 1u;
        QTest::newRow("Return, paused") << int(Qt::Key_Return) << 0 << 0 << 2u;
        QTest::newRow("keypad Enter, playing")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << 3u;
        QTest::newRow("keypad Enter, paused")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0 << 4u;
    }

    void enterRunsAClippingAndKeepsPlaying() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, playing);
        QFETCH(unsigned, seed);
        OverlappingPair(seed);
        m_View->m_bPlaying = playing;
        m_View->pauses = 0;
        // The pointers are kept from before the run, so the checks below show that the original
        // objects are still there and lead the list.
        CGLObject* red = g_pRedUnit;
        CGLObject* blue = g_pBlueUnit;
        QTest::keyClick(m_View, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_View->pauses, 1);
        QCOMPARE(m_View->m_bPlaying, playing);
        QCOMPARE(blue->m_bTransparent, 1);
        const int units = int(g_ObjectList.size());
        QVERIFY2(units >= 2 && units <= 4, "the pair, with two, one or no result units");
        QCOMPARE(g_ObjectList.front(), red);
        // Four units mean that both results exist, behind the pair in the list. Only then are the
        // result pointers read and the pair expected to stand still.
        if (units == 4) {
            QCOMPARE(g_pResultRed->m_Name, std::string("RED_UNIT"));
            QCOMPARE(g_pResultBlue->m_Name, std::string("BLUE_UNIT"));
            // QCOMPARE allows floats a relative tolerance, which shrinks to nothing at zero, so
            // this asks for a velocity of exactly 0.
            QCOMPARE(red->m_Velocity.y, 0.0f);
            QCOMPARE(blue->m_Velocity.y, 0.0f);
        }
        // Outside the pair state the command does nothing.
        m_View->pauses = 0;
        // Two units are still a pair, so the second key press is tried only after a run that added
        // result units.
        if (units != 2) {
            QTest::keyClick(m_View, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(m_View->pauses, 0);
            QCOMPARE(int(g_ObjectList.size()), units);
        }
    }

    void enterOnAnEmptySceneDoesNothing() {
        m_View->pauses = 0;
        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(m_View->pauses, 0);
        QVERIFY(g_ObjectList.empty());
    }

    void leftDragTurnsOneDegreePerPixel() {
        SeedRandom(5u);
        ResetScene();
        // Paused, so that the rise of the frame counter below comes from the drag and not from a
        // playing scene.
        m_View->m_bPlaying = 0;
        const int frames = m_View->frames;
        QTest::mousePress(m_View, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        // Horizontal pixels go to m_RotY and vertical ones to m_RotX. From the press at (100,
        // 100), the move to (130, 100) gives 30 and 0; the move on to (120, 112) takes 10 off the
        // first and adds 12 to the second, leaving 20 and 12.
        Drag(Qt::LeftButton, QPoint(130, 100));
        QCOMPARE(m_View->m_RotY, 30.0f);
        QCOMPARE(m_View->m_RotX, 0.0f);
        QVERIFY(m_View->frames > frames);
        Drag(Qt::LeftButton, QPoint(120, 112));
        QCOMPARE(m_View->m_RotY, 20.0f);
        QCOMPARE(m_View->m_RotX, 12.0f);
        QTest::mouseRelease(m_View, Qt::LeftButton, Qt::NoModifier, QPoint(120, 112));

        // Without the button nothing turns.
        Drag(Qt::NoButton, QPoint(300, 300));
        QCOMPARE(m_View->m_RotY, 20.0f);
        QCOMPARE(m_View->m_RotX, 12.0f);
        QCOMPARE(m_View->m_RotZ, 0.0f);
    }

    void rightButtonRestoresTheViewAngles() {
        SeedRandom(6u);
        ResetScene();
        m_View->m_bPlaying = 1;
        // Angles and distance are all set away from their defaults, so a value that the click
        // failed to restore would show.
        m_View->m_RotX = 40.0f;
        m_View->m_RotY = -75.0f;
        m_View->m_Distance = 7.0f;
        QTest::mouseClick(m_View, Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
        QCOMPARE(m_View->m_RotX, 0.0f);
        QCOMPARE(m_View->m_RotY, 0.0f);
        QCOMPARE(m_View->m_Distance, 10.5f); // the wheel's zoom goes back too
        QCOMPARE(m_View->m_bPlaying, 1);
    }

    void shortcutsWorkWhateverHasTheFocus() {
        m_Frame->ToolBar()->setFocus();
        m_View->m_bPlaying = 0;
        // The keys go to the tool bar instead of the view. The scene is empty at this point, so
        // two units prove that Space reached the command from there.
        QTest::keyClick(m_Frame->ToolBar(), Qt::Key_Space);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QTest::keyClick(m_Frame->ToolBar(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_View->m_bPlaying, 1);
        m_View->setFocus();
    }

    void wheelMovesTheCameraWithinItsBounds_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("turns");
        QTest::addColumn<float>("distance");
        // A notch of 120 is half a unit, and forward turns bring the camera nearer. Nine notches
        // take 10.5 to exactly 6.0; thirty would give -4.5 and stop at 6.0. The other way, thirty
        // notches would give 25.5 and stop at 15.0. The delta of 30000 is 250 notches in one
        // event, which must be held at the bound as well.
        QTest::newRow("one notch nearer") << 120 << 1 << 10.0f;
        QTest::newRow("one notch farther") << -120 << 1 << 11.0f;
        QTest::newRow("half a notch") << 60 << 1 << 10.25f;
        QTest::newRow("exactly to the nearest") << 120 << 9 << 6.0f;
        QTest::newRow("past the nearest") << 120 << 30 << 6.0f;
        QTest::newRow("past the farthest") << -120 << 30 << 15.0f;
        QTest::newRow("one huge turn") << 30000 << 1 << 6.0f;
        QTest::newRow("no vertical turn") << 0 << 3 << 10.5f;
    }

    void wheelMovesTheCameraWithinItsBounds() {
        QFETCH(int, delta);
        QFETCH(int, turns);
        QFETCH(float, distance);
        for (int i = 0; i < turns; ++i) {
            Wheel(delta);
        }
        QCOMPARE(m_View->m_Distance, distance);
        // Back from a bound at once.
        Wheel(delta > 0 ? -120 : 120);
        QCOMPARE(m_View->m_Distance,
                 std::clamp(distance + (delta > 0 ? 0.5f : -0.5f), 6.0f, 15.0f));
    }

    // A solid at the centre looks bigger from nearer.
    void wheelZoomShowsTheSceneNearer() {
        m_View->m_bPlaying = 0;
        g_ObjectList.push_back(PlaceUnit(9, 0x0000FF, 0.0f, 0.0f, 0.0f));
        // Thirty notches are more than enough for either bound: 9 lead from 10.5 to 15.0, and 18
        // lead from there back to 6.0.
        for (int i = 0; i < 30; ++i) {
            Wheel(-120);
        }
        const int far = Collect(m_View->grabFramebuffer(), IsRed).count;
        for (int i = 0; i < 30; ++i) {
            Wheel(120);
        }
        const int near = Collect(m_View->grabFramebuffer(), IsRed).count;
        QVERIFY(far > 0);
        // From 15.0 to 6.0 the distance shrinks 2.5 times, so in perspective the area grows about
        // 6.25 times; a factor of 4 leaves room for the solid's depth and its edges.
        QVERIFY2(near > 4 * far, qPrintable(QStringLiteral("%1 vs %2").arg(near).arg(far)));
    }

    void slowMotionRunsTheTimerAtAQuarter() {
        QCOMPARE(m_View->TickInterval(), 50);
        QTest::keyClick(m_View, Qt::Key_M);
        QVERIFY(m_View->IsSlowMotion());
        QVERIFY(Action("actionSlowMotion")->isChecked());
        // A quarter of the speed means four times the interval, 200 ms for 50 ms. The state is
        // checked through the key and through the action, since both must reach the same mode.
        QCOMPARE(m_View->TickInterval(), 200);
        Action("actionSlowMotion")->trigger();
        QVERIFY(!m_View->IsSlowMotion());
        QCOMPARE(m_View->TickInterval(), 50);
        QTest::keyClick(m_View, Qt::Key_M);
        QTest::keyClick(m_View, Qt::Key_M);
        QCOMPARE(m_View->TickInterval(), 50);
        // The pair still moves in slow motion.
        m_View->SetSlowMotion(true);
        QTest::keyClick(m_View, Qt::Key_Space);
        const float start = g_pRedUnit->m_Position.y;
        QTRY_VERIFY(g_pRedUnit->m_Position.y > start);
    }

    void showSolidsHidesTheFrozenPairOfAClippedScene() {
        QAction* show = Action("actionShowSolids");
        OverlappingPair(2u);
        m_View->m_bPlaying = 0;
        // OverlappingPair() writes to the globals without going through a command, so the actions
        // have to be brought up to date by hand.
        m_Frame->UpdateFromView();
        QVERIFY(!show->isEnabled()); // a pair: nothing to hide yet
        QTest::keyClick(m_View, Qt::Key_S);
        QVERIFY(m_View->ShowsSolids());

        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(int(g_ObjectList.size()), 4);
        QVERIFY(show->isEnabled());
        QVERIFY(show->isChecked());
        // The scene is paused, so frames grabbed at different moments differ only by what is
        // shown, and whole images can be compared.
        const QImage shown = m_View->grabFramebuffer();
        QTest::keyClick(m_View, Qt::Key_S);
        QVERIFY(!show->isChecked());
        QVERIFY(!m_View->ShowsSolids());
        const QImage hidden = m_View->grabFramebuffer();
        QVERIFY(hidden != shown);
        QVERIFY(Collect(hidden, IsRed).count > 0 && Collect(hidden, IsBlue).count > 0);
        // Hidden, the frame is the one the results alone make.
        std::list<CGLObject*> pair;
        // Moves the list nodes of the first two units, the frozen pair, into a local list; the
        // objects themselves are neither copied nor deleted. They must go back to the front before
        // the scene is used again, because the pair is expected ahead of its results.
        pair.splice(pair.begin(), g_ObjectList, g_ObjectList.begin(),
                    std::next(g_ObjectList.begin(), 2));
        const QImage resultsAlone = m_View->grabFramebuffer();
        g_ObjectList.splice(g_ObjectList.begin(), pair);
        QVERIFY(hidden == resultsAlone);
        show->trigger();
        QVERIFY(m_View->ShowsSolids());
        QVERIFY(m_View->grabFramebuffer() == shown);

        // Hidden through the merge, the next clipped pair shows again.
        QTest::keyClick(m_View, Qt::Key_S);
        // Each Right key is one tick while paused. After 121 of them the halves have merged and a
        // single unit is left.
        for (int tick = 0; tick < 121; ++tick) {
            QTest::keyClick(m_View, Qt::Key_Right);
        }
        QCOMPARE(int(g_ObjectList.size()), 1);
        QVERIFY(!show->isEnabled());
        QVERIFY(show->isChecked());
        // init() does not reset this mode, so the return to visible solids also keeps later tests
        // from starting with them hidden.
        QVERIFY(m_View->ShowsSolids());
    }

    // The drift: from the first frame both halves show as they do alone, inside the frozen
    // pair (the red solid see-through while a half is in it, as the blue one is).
    void bothHalvesShowFromTheFirstFrameOfTheDrift() {
        OverlappingPair(2u);
        m_View->m_bPlaying = 0;
        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(int(g_ObjectList.size()), 4);
        // RGB32 drops the alpha channel, so the pixel comparison below looks at colour alone.
        const QImage shown = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(m_View, Qt::Key_S);
        const QImage halves = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(m_View, Qt::Key_S);
        int halfPixels = 0, same = 0;
        for (int y = 0; y < halves.height(); ++y) {
            for (int x = 0; x < halves.width(); ++x) {
                if (!IsBackground(halves.pixel(x, y))) {
                    ++halfPixels;
                    // The comparison counts as 0 or 1, so same is the number of pixels of the
                    // halves that look identical with the solids around them.
                    same += shown.pixel(x, y) == halves.pixel(x, y);
                }
            }
        }
        // With 1000 pixels of the halves, at least 980 must match. The minimum of 500 is needed
        // because with an empty picture 0 >= 0 would pass.
        QVERIFY2(halfPixels > 500 && same >= halfPixels * 98 / 100,
                 qPrintable(QStringLiteral("%1 of %2").arg(same).arg(halfPixels)));
        QVERIFY(Collect(halves, IsRed).count > 0 && Collect(halves, IsBlue).count > 0);
    }

    // The pane after seeded runs and placed pairs that reach each dead end.
    void statePaneSaysWhatToDo_data() {
        QTest::addColumn<unsigned>("seed"); // 0: the placed pair below
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("redCode");
        QTest::addColumn<int>("blueCode");
        QTest::addColumn<float>("blueY");
        QTest::addColumn<QString>("text");
        // Run times vary, so the expected texts are regular expressions: this part accepts both
        // "12 ms" and "0.4 ms". For the same reason the bars, plus signs and brackets in the rows
        // are escaped.
        const QString ms = QStringLiteral("[0-9]+(\\.[0-9])? ms");
        QTest::newRow("apart at the start")
            << 5u << 0 << 0 << 0 << 0.0f
            << QStringLiteral("Paused \\| red tetrahedron, blue box \\| the solids do not overlap: "
                              "press Space for a new pair \\(%1\\)")
                   .arg(ms);
        QTest::newRow("blue inside red")
            << 6u << 60 << 0 << 0 << 0.0f
            << QStringLiteral(
                   "Paused \\| red sphere, blue icosahedron \\| the blue solid is inside "
                   "the red: press Space for a new pair \\(%1\\)")
                   .arg(ms);
        QTest::newRow("cut both ways")
            << 1u << 60 << 0 << 0 << 0.0f
            << QStringLiteral("Paused \\| red cone, blue tetrahedron \\| common part: 20 \\+ 4 "
                              "faces, %1")
                   .arg(ms);
        // Seed 0 selects the placed pair, with the shape codes in the third and fourth columns and
        // the height of the blue solid in the fifth.
        QTest::newRow("red inside blue")
            << 0u << 0 << 10 << 2 << 0.0f
            << QStringLiteral("Paused \\| red octahedron, blue sphere \\| the red solid is inside "
                              "the blue: press Space for a new pair \\(%1\\)")
                   .arg(ms);
        // The half of the octahedron below the plane of the cube's top face lies inside
        // the cube: one piece of the cube's top face, seven of the octahedron's faces.
        QTest::newRow("half inside")
            << 0u << 0 << 9 << 10 << 1.0f
            << QStringLiteral("Paused \\| red cube, blue octahedron \\| common part: 1 \\+ 7 "
                              "faces, %1")
                   .arg(ms);
    }

    void statePaneSaysWhatToDo() {
        QFETCH(unsigned, seed);
        QFETCH(int, ticks);
        QFETCH(int, redCode);
        QFETCH(int, blueCode);
        QFETCH(float, blueY);
        QFETCH(QString, text);
        QCOMPARE(StatePane(), QStringLiteral("Empty scene: press Ctrl+P or Space"));
        m_View->m_bPlaying = 0;
        if (seed != 0) {
            SeedRandom(seed);
            QTest::keyClick(m_View, Qt::Key_Space);
            for (int tick = 0; tick < ticks; ++tick) {
                QTest::keyClick(m_View, Qt::Key_Right);
            }
        } else {
            CGLObject* red = PlaceUnit(redCode, 0x0000FF, 0.0f, 0.0f, 0.0f);
            CGLObject* blue = PlaceUnit(blueCode, 0xFF0000, 0.0f, blueY, 0.0f);
            red->m_Name = "RED_UNIT";
            blue->m_Name = "BLUE_UNIT";
            // The placed pair has to be entered both in the list, red first, and in the two global
            // pointers, as a pair made by the commands would be.
            g_ObjectList.push_back(red);
            g_ObjectList.push_back(blue);
            g_pRedUnit = red;
            g_pBlueUnit = blue;
            // The units were placed without a command, so one step is made before the pane is
            // read.
            QTest::keyClick(m_View, Qt::Key_Right);
        }
        const QString pair = StatePane();
        QVERIFY2(pair.startsWith(QStringLiteral("Paused | red ")), qPrintable(pair));
        QVERIFY(!pair.contains(QLatin1String("press")));
        QTest::keyClick(m_View, Qt::Key_Return);
        // After the shapes, the seed the view's sequence started from (the tests seed
        // it themselves, so its value here says nothing).
        const QString seedPart = QStringLiteral("( \\| seed [0-9]+(, pair [0-9]+)?)?");
        const QLatin1String bar(" \\| ");
        QString pattern = text;
        // Finds the second bar by searching on from just after the first, and puts the optional
        // seed part in front of it: "Paused | red cone, blue tetrahedron" comes before the
        // insertion and "| common part" after it.
        pattern.insert(pattern.indexOf(bar, pattern.indexOf(bar) + 1), seedPart);
        // Anchored, so the whole pane text has to match and any extra hint at its end fails the
        // row.
        const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern));
        QVERIFY2(expected.match(StatePane()).hasMatch(), qPrintable(StatePane()));
        // Space always helps, and a fresh pair says nothing of the old run.
        QTest::keyClick(m_View, Qt::Key_Space);
        QVERIFY2(!StatePane().contains(QLatin1String("press")), qPrintable(StatePane()));
        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(StatePane().startsWith(QStringLiteral("Playing | red ")), qPrintable(StatePane()));
    }

    // Enter where it does nothing: the clipped scene and the merged one.
    void statePaneAnswersAnIgnoredEnter() {
        m_View->m_bPlaying = 0;
        // Seed 1 with 60 steps is the run of the "cut both ways" row: a red cone and a blue
        // tetrahedron that leave a common part.
        SeedRandom(1u);
        QTest::keyClick(m_View, Qt::Key_Space);
        for (int tick = 0; tick < 60; ++tick) {
            QTest::keyClick(m_View, Qt::Key_Right);
        }
        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(int(g_ObjectList.size()), 4);
        const QString clipped = StatePane();
        QVERIFY(!clipped.contains(QLatin1String("press")));
        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(StatePane(),
                 clipped + QStringLiteral(" | already clipped: press Space for a new pair"));

        for (int tick = 0; tick < 121; ++tick) {
            QTest::keyClick(m_View, Qt::Key_Right);
        }
        QCOMPARE(int(g_ObjectList.size()), 1);
        // The seed and the run as the clipped scene told them.
        const QString run = clipped.mid(clipped.indexOf(QLatin1String(" | seed")));
        QCOMPARE(StatePane(),
                 QStringLiteral("Paused | merged common part of red cone and blue tetrahedron") +
                     run + QStringLiteral(" | already clipped: press Space for a new pair"));
        QTest::keyClick(m_View, Qt::Key_Space);
        QVERIFY(!StatePane().contains(QLatin1String("already")));
    }

    // The pane during Start Clipping's pause (and the run after it), with the modes on.
    void statePaneTellsTheClipAndTheModes() {
        OverlappingPair(2u);
        m_View->m_bPlaying = 1;
        QTest::keyClick(m_View, Qt::Key_M);
        QVERIFY2(StatePane().endsWith(QLatin1String(" | slow motion")), qPrintable(StatePane()));
        // init() does not zero this counter, so the run is counted as a difference.
        const int pauses = m_View->pauses;
        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(m_View->pauses, pauses + 1);
        // The view stored this text during the pause; by the time keyClick() returns, the pane
        // already shows the result of the run.
        QVERIFY2(m_View->paneAtPause.startsWith(QLatin1String("clipping... | red ")),
                 qPrintable(m_View->paneAtPause));
        QVERIFY(m_View->paneFitsAtPause); // the event loop waits for the run
        QVERIFY2(StatePane().startsWith(QLatin1String("Playing | red ")), qPrintable(StatePane()));
        QTest::keyClick(m_View, Qt::Key_M);
        QVERIFY(!StatePane().contains(QLatin1String("slow motion")));
        // Live mode on while the clipped scene plays: nothing to clip live.
        QTest::keyClick(m_View, Qt::Key_L);
        QVERIFY2(StatePane().endsWith(QLatin1String(" | live: on while a pair plays")),
                 qPrintable(StatePane()));
        // Live mode is switched off again here because init() does not do it.
        QTest::keyClick(m_View, Qt::Key_L);
        QVERIFY(!StatePane().contains(QLatin1String("live")));
    }

    // The seed of the program's sequence, and which pair of it the scene shows.
    void statePaneShowsTheSeed() {
        // With a fixed seed set, SeedRandomFromClock() starts from 85 instead of the clock. The
        // value is cleared right after the call, so later seeding is not tied to it.
        CChildView::s_FixedSeed = 85u;
        SeedRandomFromClock();
        CChildView::s_FixedSeed.reset();
        m_View->m_bPlaying = 0;
        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        // The first pair of a sequence is shown with the seed alone; the number appears from the
        // second pair on.
        QCOMPARE(StatePane(), QStringLiteral("Playing | red sphere, blue torus | seed 85"));
        QTest::keyClick(m_View, Qt::Key_Space);
        QVERIFY2(StatePane().endsWith(QLatin1String(" | seed 85, pair 2")),
                 qPrintable(StatePane()));
        QTest::keyClick(m_View, Qt::Key_Space);
        QVERIFY2(StatePane().endsWith(QLatin1String(" | seed 85, pair 3")),
                 qPrintable(StatePane()));
    }

    // An empty scene does not change: the timer draws it once, then nothing while the
    // flag plays on; a pair is drawn at every tick.
    void anEmptyPlayingSceneIsNotRedrawn() {
        QCOMPARE(m_View->m_bPlaying, 1);
        // This tick uses up the single drawing an empty scene gets, so the counter read next is a
        // stable base.
        m_View->OnTimer();
        const int frames = m_View->frames;
        for (int tick = 0; tick < 10; ++tick) {
            m_View->OnTimer();
        }
        // The calls above were made by hand; the wait also gives the view's own timer time for
        // about three ticks.
        QTest::qWait(3 * CChildView::kTickMs);
        QCOMPARE(m_View->frames, frames);
        QCOMPARE(StatePane(), QStringLiteral("Empty scene: press Ctrl+P or Space"));
        // Turning the view still draws.
        m_View->OnDefaultView();
        QCOMPARE(m_View->frames, frames + 1);

        SeedRandom(3u);
        ResetScene();
        for (int tick = 0; tick < 3; ++tick) {
            m_View->OnTimer();
        }
        // One frame from OnDefaultView() and three from the ticks make 4. After the scene is
        // emptied, two ticks add only one more, which makes 5.
        QCOMPARE(m_View->frames, frames + 4);
        // Emptied, the next tick clears the picture once.
        ClearScene();
        m_View->OnTimer();
        m_View->OnTimer();
        QCOMPARE(m_View->frames, frames + 5);
        // Grabbing renders the scene itself, so it comes after the last comparison of the frame
        // counter.
        QVERIFY(Collect(m_View->grabFramebuffer(), [](QRgb p) { return !IsBackground(p); }).count ==
                0);
    }

    // F2, Ctrl+E and S need a clipped pair: before it their keys say so in the status bar
    // (the actions themselves stay disabled), and once the action applies the key does it.
    void keysThatNeedAClipSayWhy() {
        const QKeySequence keys[] = {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_E),
                                     QKeySequence(Qt::Key_S)};
        // Returns one message per key, in the order of the array. The bar is cleared before each
        // key, so an old message can't pass for the answer to the next one, and a silent key gives
        // an empty string.
        const auto messagesAfterKeys = [&] {
            QStringList messages;
            for (const QKeySequence& key : keys) {
                m_Frame->statusBar()->clearMessage();
                QTest::keySequence(m_View, key);
                messages << m_Frame->statusBar()->currentMessage();
            }
            return messages;
        };
        m_View->m_bPlaying = 0;
        m_Frame->UpdateFromView();
        QCOMPARE(messagesAfterKeys(),
                 QStringList(3, QStringLiteral("Clip a pair first (Space, then Enter)")));
        OverlappingPair(2u);
        m_Frame->UpdateFromView();
        QVERIFY(!Action("actionExportCommonPart")->isEnabled());
        QCOMPARE(messagesAfterKeys(), QStringList(3, QStringLiteral("Clip a pair first (Enter)")));
        // The refused keys must also leave the scene as it was.
        QCOMPARE(int(g_ObjectList.size()), 2);

        // Clipped: S does its work and says nothing.
        QTest::keyClick(m_View, Qt::Key_Return);
        QCOMPARE(int(g_ObjectList.size()), 4);
        m_Frame->statusBar()->clearMessage();
        QTest::keyClick(m_View, Qt::Key_S);
        QVERIFY(!m_View->ShowsSolids());
        QCOMPARE(m_Frame->statusBar()->currentMessage(), QString());
        // Merged: the solids are gone.
        for (int tick = 0; tick < 121; ++tick) {
            QTest::keyClick(m_View, Qt::Key_Right);
        }
        QCOMPARE(int(g_ObjectList.size()), 1);
        QTest::keyClick(m_View, Qt::Key_S);
        QCOMPARE(m_Frame->statusBar()->currentMessage(),
                 QStringLiteral("The solids were removed when the halves merged: press Space for "
                                "a new pair"));

        // A run that left no common part (seed 5 apart at the start).
        SeedRandom(5u);
        QTest::keyClick(m_View, Qt::Key_Space);
        QTest::keyClick(m_View, Qt::Key_Return);
        // The blue solid turns transparent in a run even without a result, which proves that Enter
        // did its work on solids that are apart.
        QVERIFY(g_pBlueUnit->m_bTransparent);
        // mid(1) leaves out the answer to F2, so only those to Ctrl+E and S are compared.
        QCOMPARE(messagesAfterKeys().mid(1),
                 QStringList(2, QStringLiteral("Only a run that cuts both solids leaves a common "
                                               "part: press Space for a new pair")));
    }

    void editingAcceleratorsDoNothing() {
        SeedRandom(8u);
        ResetScene();
        // With a paused pair in the scene, a stray step, a new unit or a toggle would show in the
        // position, the count or the flag.
        m_View->m_bPlaying = 0;
        const Vector_3D before = g_pRedUnit->m_Position;
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_X),
              QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_Z),
              QKeySequence(Qt::Key_F6)}) {
            QTest::keySequence(m_View, keys);
        }
        QCOMPARE(int(g_ObjectList.size()), 2);
        QCOMPARE(g_pRedUnit->m_Position.y, before.y);
        QCOMPARE(m_View->m_bPlaying, 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included here,
// after the full definition, for the slots to be known to QtTest.
QUILMORA_GUI_TEST_MAIN(CommandsTest)
#include "commands_test.moc"
