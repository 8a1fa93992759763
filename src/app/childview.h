#pragma once

// The view: the main frame's only client window, in which the scene is drawn. It owns
// the GL state (set once by InitGL, the projection again on every resize), the 50 ms
// animation timer, the scene commands and the mouse rotation, and the help dialog.
//
// Frames: Qt presents what paintGL draws. RenderScene repaints, composes and swaps at
// once and waits for the X server, so a frame asked for by a command is on screen before
// the command goes on (Start Clipping sleeps right after it, under a busy cursor).

#include <QOpenGLWidget>
#include <QPoint>
#include <QTimer>

#include <optional>
#include <string>
#include <utility>

#include "scene/clipping.h"
#include "scene/live_clip.h"
#include "state_pane.h"
#include "step_overlay.h"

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

    // The animation timer's period: 50 ms, four times that in slow motion.
    static constexpr int kTickMs = 50;
    static constexpr int kSlowMotionFactor = 4;
    int TickInterval() const { return m_Timer.interval(); }

    // Camera distance: the wheel moves it within these bounds, half a unit per notch
    // (120 units of wheel turn); the right button puts back the start value.
    static constexpr float kStartDistance = 10.5f;
    static constexpr float kNearestDistance = 6.0f;
    static constexpr float kFarthestDistance = 15.0f;
    static constexpr float kDistancePerNotch = 0.5f;
    // Positive notches bring the camera nearer.
    void Zoom(float notches);

    // The frozen pair can be hidden while the clipped scene shows it (four units).
    bool ShowSolidsApplies() const;
    bool ShowsSolids() const { return m_bShowSolids; }
    bool IsSlowMotion() const { return m_bSlowMotion; }

    // Export Common Part applies to the clipped and merged scenes.
    bool ExportApplies() const;

    // Edit > Operation: the set operation the next Start Clipping (and the live clip)
    // makes; Intersection, the common part, at start.
    SolidOperation Operation() const { return m_Operation; }
    // The operation of the result the scene shows (the clipped and merged scenes, a run
    // that left nothing), which may differ from the chosen one; none for a fresh pair.
    std::optional<SolidOperation> ShownOperation() const;

    // The status bar's state text for the scene as it is now.
    std::string StateText() const;

    // The commands that need a clipped pair, and why one does nothing in the scene as it
    // is now ("Clip a pair first (Enter)"), for the status bar; empty where it applies.
    // Their keys and help rows show this instead of doing nothing silently.
    enum class ClipCommand { Export, ShowSolids, StepByStep };
    QString WhyNotNow(ClipCommand command) const;

    // Step by Step: while picking, a left click (without a drag) picks the latest cut
    // run's face under the cursor (FacePicked); the overlay is drawn over the scene.
    void SetPicking(bool on) { m_bPicking = on; }
    void SetStepOverlay(std::optional<StepOverlay> overlay);
    const std::optional<StepOverlay>& Overlay() const { return m_StepOverlay; }
    // The run's face under a point of the widget (logical pixels), as drawn now.
    std::optional<std::pair<int, int>> PickAt(QPointF position);

    // Live Common Part (View menu, L): while the scene plays the pair alone, every tick
    // has the pair clipped where it stands on a worker thread, and the frame shows the
    // latest common part opaque inside the two solids drawn transparent. The scene, its
    // flags and the random sequence stay as they are; Enter works as before.
    bool IsLiveCommonPart() const { return m_bLive; }
    // How far the live frame washes the see-through pair back to the clear colour.
    static constexpr float kLiveWash = 0.6f;
    bool ShowsLiveCommonPart() const;
    LiveClipper& LiveClip() { return m_Live; }
    // One tick of the animation timer, which calls it every period.
    void OnTimer();

    // Where the export and open dialogs start: the folders of the latest export and the
    // latest solid opened.
    const QString& ExportFolder() const { return m_ExportFolder; }
    const QString& OpenFolder() const { return m_OpenFolder; }
    void SetExportFolder(const QString& folder) { m_ExportFolder = folder; }
    void SetOpenFolder(const QString& folder) { m_OpenFolder = folder; }

    // Set from --seed or QUILMORA_SEED: the random sequence is seeded with it, not the clock.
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
    // The right-button handling: the view angles and the distance back to the default.
    void OnDefaultView();
    // Ignored outside the clipped scene, where the solids are always shown.
    void SetShowSolids(bool show);
    void SetSlowMotion(bool slow);
    void SetLiveCommonPart(bool on);
    // A result on screen stays as its run made it: the next Start Clipping makes the new
    // operation, and the state pane says so meanwhile.
    void SetOperation(SolidOperation operation);
    // Asks before an open mesh, then for the file; writes it or says why it could not.
    // Ignored outside the clipped and merged scenes.
    void OnExportCommonPart();
    // File > Save Image: the 3D view as drawn now, at its size on screen, as a PNG file.
    void OnSaveImage();
    void PauseScene();
    // View > Red Shape and Blue Shape (side 0 red, 1 blue): a catalogue code, or 0 for the
    // design's random draw. The pair is built anew at once, as Space would.
    void ChooseShape(int side, int code);
    // File > Open Red Solid... and Open Blue Solid...: a mesh file for that side. A closed
    // solid takes the side's place and the pair is built anew, as Space would (Space then
    // keeps it and draws new placements); any other file is named in a message box with
    // its fault, and the scene stays as it was.
    void OnOpenSolid(int side);
    void OnOpenRedSolid() { OnOpenSolid(0); }
    void OnOpenBlueSolid() { OnOpenSolid(1); }

  signals:
    // side 0 red, 1 blue; face the index in the baked solid's face list.
    void FacePicked(int side, int face);
    // The help dialog's Step by Step row.
    void StepByStepAsked();
    // The help dialog's rows of the dock's keys: the key as if pressed in the dock.
    void StepKeyAsked(int key, Qt::KeyboardModifiers modifiers);
    // After every command, tick, wheel turn and toggle: the frame's actions (Play/Stop
    // among them) and state pane follow it.
    void StateChanged();
    // A message for the status bar (after an export).
    void StatusMessage(const QString& text);
    // A shape or an operation chosen, a solid opened or a dialog's folder changed: what is
    // remembered between runs.
    void ChoicesChanged();

  protected:
    // The dialogs of an export, replaced by tests: the file to write (empty when the
    // dialog was cancelled), and whether to write a mesh that is not closed.
    virtual QString ChooseExportPath();
    virtual bool ConfirmOpenExport(const QString& question);
    // The open dialog, replaced by tests: the file to read (empty when cancelled).
    virtual QString ChooseSolidPath(const QString& title);
    // The file Save Image writes (empty when the dialog was cancelled), replaced by tests.
    virtual QString ChooseImagePath();

    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void InitGL();
    void ReportContextFailure();
    void NotifyStateChanged();
    void ForgetRun();
    // The pair built anew with the current choices, as Space does.
    void RebuildPair();
    // One tick of the scene (TimerStep), for the timer and Next Scene.
    void Step();
    // The clipped scene: a half's box meets a box of the frozen pair.
    bool PairHoldsAHalf() const;
    // A frame of the live common part: the pair faint, the common part opaque over it.
    void DrawLiveFrame();
    // Before a reset command builds a pair: which pair of the seed it is, for the pane.
    void NotePairSeed();
    // The title of the export dialogs: "Export Common Part", "Export Union", ...
    QString ExportTitle() const;

    QTimer m_Timer;
    bool m_bGLReady = false;
    bool m_bFailureChecked = false;
    bool m_bShowSolids = true;
    bool m_bSlowMotion = false;
    SolidOperation m_Operation = SolidOperation::Intersection;
    // The latest clipping run of the current pair, for the state pane.
    std::optional<ClipRunFacts> m_LastRun;
    bool m_bEnterIgnored = false;
    // Where the open dialogs open next: the folder of the latest solid opened.
    QString m_OpenFolder;
    bool m_bClipping = false;        // within Start Clipping: its pause and its run
    bool m_bShowsEmptyFrame = false; // the latest frame drew an empty scene
    // The seed of the pair the reset commands built last, and which pair of it (0: none).
    unsigned m_PairSeed = 0;
    int m_PairNumber = 0;
    // Where the export dialog opens next: the folder of the latest export.
    QString m_ExportFolder;
    // Where the Save Image dialog opens next: the folder of the latest image.
    QString m_ImageFolder;
    bool m_bLive = false;
    // Stopped before anything deletes the pair or clips it for good (it borrows the
    // pair's solids): reset, Start Clipping, the mode switched off, the end of the program.
    LiveClipper m_Live;
    bool m_bPicking = false;
    QPointF m_PressPosition;
    std::optional<StepOverlay> m_StepOverlay;
};

// The one view; the help dialog runs its commands through it.
extern CChildView* g_pView;
extern float g_NearPlane;
extern float g_FarPlane;

// Seeds the random sequence from the clock (or the fixed seed).
void SeedRandomFromClock();
