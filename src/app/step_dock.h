#pragma once

// The Step by Step dock: how the latest cut run cut one face, event by event. The face
// is picked in the view (a click; a click on a result piece picks its source face) or
// with Page Down / Page Up through the faces the run cut, red faces then blue. The dock
// shows the face's frame in 2D (CStepPicture), the two operands' point lists with the
// current entry, and one line per step so far; the view draws the face, its plane, the
// section and, at the Lift phase, the lifted pieces in place.
//
// Keys while the dock has the focus: Left / Right one step back or on (never the scene's
// Next Scene), Shift+Left / Shift+Right the start / end of the phase (again: of the phase
// before / after), Home fits the picture again. Opening pauses the scene; closing leaves
// it paused. The run belongs to the scene: after a reset the dock drops its record and
// every list, and says so.
//
// Everything the student reads counts from 1: faces (index i is face i+1), the points P1,
// P2, ... of the face and S1, S2, ... of the section, edges, chords, crossings, steps.
// Page Down / Page Up offer first the cut faces that keep a piece, red then blue, then
// the other cut faces; a face can also be picked by its number.

#include <QDockWidget>

#include <optional>
#include <vector>

#include "clip3d/face_steps.h"
#include "picking.h"
#include "step_picture.h"

class CChildView;
class QComboBox;
class QLabel;
class QSpinBox;
class QListWidget;
class QPushButton;
class QShortcut;
class QTreeWidget;

class CStepDock : public QDockWidget {
    Q_OBJECT

  public:
    // view may be null (a dock that only shows records handed to it).
    explicit CStepDock(CChildView* view, QWidget* parent = nullptr);

    // Pauses the scene, shows the dock with the latest cut run and takes the focus.
    void Open();

    // Records face of the latest cut run and shows its first step.
    void PickFace(FaceSide side, int face);
    // Shows a record made elsewhere, with the face's and the other solid's colours; the
    // face picked stays the one the view marks.
    void ShowRecord(FaceSteps record, const StepPictureColours& colours);
    // The next (+1, Page Down) or previous (-1, Page Up) face the run cut; nothing when
    // the run reports none.
    void PageFace(int direction);
    // Picks face number (from 1) of side; a number the solid does not have is refused
    // with a line in the dock.
    void JumpToFace(FaceSide side, int number);

    void StepBy(int delta);
    void GoToStep(int step);
    void GoToPhaseStart();
    void GoToPhaseEnd();
    // The dock's own keys (Left / Right with or without Shift, Page Down / Page Up,
    // Home); false for any other.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    bool HasRecord() const { return m_Record.has_value(); }
    const FaceSteps* Record() const { return m_Record ? &*m_Record : nullptr; }
    int CurrentStep() const { return m_Step; }
    QString Message() const;
    CStepPicture* Picture() const { return m_pPicture; }
    // The cut faces in paging order: the PieceFaceCount() that keep a piece first.
    const std::vector<PickedFace>& CutFaceList() const { return m_CutFaces; }
    int PieceFaceCount() const { return m_PieceFaces; }
    // The caption of a saved picture: solid and face, step n of m and phase, the step's text.
    QStringList SvgCaption() const;
    std::optional<PickedFace> Picked() const { return m_Picked; }

  public slots:
    // After every change of the scene: a reset drops the record, a new run is read.
    void SyncWithScene();
    void OnSaveSvg();

  signals:
    void Closed();

  protected:
    // The file dialog of Save SVG (empty when cancelled); replaced by tests.
    virtual QString ChooseSvgPath();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void DropRecord(const QString& message);
    void Refresh();
    void FillPointLists();
    void UpdateOverlay();

    CChildView* m_pView = nullptr;
    unsigned m_RunSerial = 0; // the run read last; 0 for none
    bool m_bRunGone = false;
    std::vector<PickedFace> m_CutFaces;
    int m_PieceFaces = 0;
    std::optional<PickedFace> m_Picked;
    std::optional<FaceSteps> m_Record;
    StepPictureColours m_Colours;
    int m_Step = -1;
    QString m_SvgFolder;

    QLabel* m_pMessage = nullptr;
    CStepPicture* m_pPicture = nullptr;
    QTreeWidget* m_pLists[2] = {nullptr, nullptr};
    QListWidget* m_pLog = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pForward = nullptr;
    QPushButton* m_pSaveSvg = nullptr;
    QPushButton* m_pFit = nullptr;
    QLabel* m_pLegend = nullptr;
    QComboBox* m_pJumpSide = nullptr;
    QSpinBox* m_pJumpNumber = nullptr;
    QShortcut* m_pNextFace = nullptr;
    QShortcut* m_pPreviousFace = nullptr;
};
