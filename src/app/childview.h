#pragma once

// The view: the main frame's only client window, in which the scene is drawn. It owns
// the GL state (set once by InitGL, the projection again on every resize), the 50 ms
// animation timer, the scene commands and the mouse rotation, and the help dialog.
//
// Frames: Qt presents what paintGL draws. RenderScene repaints, composes and swaps at
// once and waits for the X server, so a frame asked for by a command is on screen before
// the command goes on (Start Clipping sleeps right after it, under a busy cursor).

#include <QBasicTimer>
#include <QOpenGLWidget>
#include <QPoint>

#include <optional>

#include "scene/clipping.h"

class CDlgHelp;

class CChildView : public QOpenGLWidget, public CSceneView {
    Q_OBJECT

  public:
    explicit CChildView(QWidget* parent = nullptr);
    ~CChildView() override;

    void RenderScene() override;
    void PauseBeforeClipping() override;

    // The resize rule: a zero height counts as one pixel; viewport and projection follow.
    void OnSize(int cx, int cy);

    CDlgHelp* HelpDialog() const { return m_pHelpDlg; }
    bool IsGLReady() const { return m_bGLReady; }

    // Set from QUILMORA_SEED: rand() is seeded with it instead of the clock.
    static std::optional<unsigned> s_FixedSeed;

    CDlgHelp* m_pHelpDlg = nullptr; // owned
    QPoint m_LastMouse{0, 0};
    float m_RotY = 0.0f;
    float m_RotX = 0.0f;
    float m_RotZ = 0.0f;
    float m_Distance = 10.5f;

  public slots:
    void OnPlayStop();
    void OnResetScene();
    void OnStartClipping();
    void OnNextScene();
    void OnHelp();
    // The right-button handling: the view angles back to the default view.
    void OnDefaultView();

  signals:
    // After every command and tick; the Play/Stop action follows it.
    void PlayingChanged(bool playing);

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void InitGL();
    void ReportContextFailure();
    void NotifyPlaying();

    QBasicTimer m_Timer;
    bool m_bGLReady = false;
    bool m_bFailureChecked = false;
};

// The one view; the help dialog runs its commands through it.
extern CChildView* g_pView;
extern float g_NearPlane;
extern float g_FarPlane;

// Seeds rand() from the clock (or the fixed seed).
void SeedRandomFromClock();
