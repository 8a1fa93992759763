// The scene commands through the window's shortcuts, and the mouse rotation.

#include <QAction>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <memory>

#include "app/mainframe.h"
#include "gui_support.h"
#include "model/solid.h"

class CommandsTest : public QObject {
    Q_OBJECT

  private:
    RecordingView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

    QAction* Action(const char* name) const {
        return m_Frame->findChild<QAction*>(QLatin1String(name));
    }

    QToolButton* PlayButton() const {
        return qobject_cast<QToolButton*>(
            m_Frame->ToolBar()->widgetForAction(Action("actionPlayStop")));
    }

    void Drag(Qt::MouseButtons buttons, QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), m_View->mapToGlobal(QPointF(to)),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_View, &move);
    }

    // A pair whose solids overlap at the origin, so that a clipping run cuts faces.
    void OverlappingPair(unsigned seed) {
        std::srand(seed);
        ResetScene();
        g_pRedUnit->m_Position = Vector_3D(0.0f, -0.25f, 0.0f);
        g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.25f, 0.0f);
    }

  private slots:
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    void init() {
        ClearScene();
        m_View->m_bPlaying = 1;
        m_View->m_RotX = m_View->m_RotY = 0.0f;
        m_View->setFocus();
    }

    void playStopBuildsAPairThenToggles() {
        QVERIFY(Action("actionPlayStop")->isChecked());
        m_View->m_bPlaying = 0;
        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QCOMPARE(g_ObjectList.front()->m_Name, std::string("RED_UNIT"));
        QCOMPARE(m_View->m_bPlaying, 1);
        QVERIFY(Action("actionPlayStop")->isChecked());
        QVERIFY(PlayButton()->isChecked());

        // The timer moves the pair while it plays.
        const float start = g_pRedUnit->m_Position.y;
        QTRY_VERIFY(g_pRedUnit->m_Position.y > start);

        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_View->m_bPlaying, 0);
        QVERIFY(!Action("actionPlayStop")->isChecked());
        QVERIFY(!PlayButton()->isChecked());
        const float paused = g_pRedUnit->m_Position.y;
        QTest::qWait(200);
        QCOMPARE(g_pRedUnit->m_Position.y, paused);

        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_View->m_bPlaying, 1);
        QVERIFY(PlayButton()->isChecked());
        QCOMPARE(int(g_ObjectList.size()), 2);
    }

    void spaceReplacesTheSceneAndKeepsPlaying_data() {
        QTest::addColumn<int>("playing");
        QTest::newRow("playing") << 1;
        QTest::newRow("paused") << 0;
    }

    void spaceReplacesTheSceneAndKeepsPlaying() {
        QFETCH(int, playing);
        OverlappingPair(3u);
        m_View->m_bPlaying = playing;
        g_pRedUnit->m_Name = "marked";
        QTest::keyClick(m_View, Qt::Key_Space);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QCOMPARE(g_pRedUnit->m_Name, std::string("RED_UNIT"));
        QCOMPARE(g_pRedUnit->m_Position.y, -3.0f);
        QCOMPARE(m_View->m_bPlaying, playing);
    }

    void rightStepsOnceOnlyWhilePaused() {
        std::srand(11u);
        ResetScene();
        m_View->m_bPlaying = 1;
        const float before = g_pRedUnit->m_Position.y;
        QTest::keyClick(m_View, Qt::Key_Right);
        QCOMPARE(g_pRedUnit->m_Position.y, before);

        m_View->m_bPlaying = 0;
        const Vector_3D position = g_pRedUnit->m_Position;
        const double angle = g_pRedUnit->m_Rotation[0];
        QTest::keyClick(m_View, Qt::Key_Right);
        QCOMPARE(g_pRedUnit->m_Position.y, position.y + g_pRedUnit->m_Velocity.y);
        QCOMPARE(g_pRedUnit->m_Rotation[0], angle + g_pRedUnit->m_Spin.x);
        QTest::keyClick(m_View, Qt::Key_Right);
        QCOMPARE(g_pRedUnit->m_Position.y,
                 (position.y + g_pRedUnit->m_Velocity.y) + g_pRedUnit->m_Velocity.y);
        QCOMPARE(m_View->m_bPlaying, 0);
    }

    void enterRunsAClippingAndKeepsPlaying_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("playing");
        QTest::addColumn<unsigned>("seed");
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
        CGLObject* red = g_pRedUnit;
        CGLObject* blue = g_pBlueUnit;
        QTest::keyClick(m_View, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_View->pauses, 1);
        QCOMPARE(m_View->m_bPlaying, playing);
        QCOMPARE(blue->m_bTransparent, 1);
        const int units = int(g_ObjectList.size());
        QVERIFY2(units >= 2 && units <= 4, "the pair, with two, one or no result units");
        QCOMPARE(g_ObjectList.front(), red);
        if (units == 4) {
            QCOMPARE(g_pResultRed->m_Name, std::string("RED_UNIT"));
            QCOMPARE(g_pResultBlue->m_Name, std::string("BLUE_UNIT"));
            QCOMPARE(red->m_Velocity.y, 0.0f);
            QCOMPARE(blue->m_Velocity.y, 0.0f);
        }
        // Outside the pair state the command does nothing.
        m_View->pauses = 0;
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
        std::srand(5u);
        ResetScene();
        m_View->m_bPlaying = 0;
        const int frames = m_View->frames;
        QTest::mousePress(m_View, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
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
        std::srand(6u);
        ResetScene();
        m_View->m_bPlaying = 1;
        m_View->m_RotX = 40.0f;
        m_View->m_RotY = -75.0f;
        m_View->m_Distance = 10.5f;
        QTest::mouseClick(m_View, Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
        QCOMPARE(m_View->m_RotX, 0.0f);
        QCOMPARE(m_View->m_RotY, 0.0f);
        QCOMPARE(m_View->m_Distance, 10.5f);
        QCOMPARE(m_View->m_bPlaying, 1);
    }

    void shortcutsWorkWhateverHasTheFocus() {
        m_Frame->ToolBar()->setFocus();
        m_View->m_bPlaying = 0;
        QTest::keyClick(m_Frame->ToolBar(), Qt::Key_Space);
        QCOMPARE(int(g_ObjectList.size()), 2);
        QTest::keyClick(m_Frame->ToolBar(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_View->m_bPlaying, 1);
        m_View->setFocus();
    }

    void editingAcceleratorsDoNothing() {
        std::srand(8u);
        ResetScene();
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

QUILMORA_GUI_TEST_MAIN(CommandsTest)
#include "commands_test.moc"
