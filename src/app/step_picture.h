#pragma once

// The picture of one face's record in its frame (x right, y up), after a chosen step, in
// the colours of step_palette.h: the face's rings (outlined from the first step, filled
// from the Frame step on, with the frame's axes), the other solid's chords and section
// rings, the pieces finished (filled), the walk so far as a path, the crossings numbered
// in the order found with their entering / leaving marks (derived from the clipper's
// inside test, as the legend says) and the current point list entry ringed. Points are
// mapped to the device by the given transform and drawn there, so pens and labels keep
// their size at any zoom; crossing labels are placed so that they do not overlap.
//
// CStepPicture shows each step fitted to what it is about (StepFocusBounds); the wheel
// zooms about the cursor (far enough out for the whole section), a left drag pans, Home
// fits again. Save SVG writes the whole picture of the step with a caption and the legend.

#include <QColor>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <QFontMetricsF>

#include <vector>

#include "clip3d/face_steps.h"
#include "step_palette.h"

class QPainter;

struct StepPictureColours {
    QColor face{step_palette::kFace.r, step_palette::kFace.g, step_palette::kFace.b};
    QColor section{step_palette::kSection.r, step_palette::kSection.g, step_palette::kSection.b};
};

QColor StepColour(const StepRgb& rgb);

// What the record can show, in the frame; a unit square about the origin when nothing.
QRectF StepPictureBounds(const FaceSteps& record);
// What steps[step] is about, in the frame: the face, the chord it adds, the crossings,
// walk and pieces shown so far, and the section where it comes near the face (within the
// face's size of it); the whole record when none of these has a point.
QRectF StepFocusBounds(const FaceSteps& record, int step);
// Where the crossing labels of steps[step] go on the device, in crossing order: beside
// each mark, on the first side where the label meets neither an earlier label nor a mark.
std::vector<QRectF> StepLabelRects(const FaceSteps& record, int step,
                                   const QTransform& frameToDevice, const QFontMetricsF& metrics);
// Fits bounds into target, less a margin, y turned up.
QTransform FitFrameToRect(const QRectF& bounds, const QRectF& target);
// The picture after steps[step]; nothing of the record's lists when step is outside them.
void PaintStepPicture(QPainter& painter, const FaceSteps& record, int step,
                      const QTransform& frameToDevice, const StepPictureColours& colours);

class CStepPicture : public QWidget {
    Q_OBJECT

  public:
    explicit CStepPicture(QWidget* parent = nullptr);

    // The record is not copied: it must outlive the picture's use of it (null: none).
    void Show(const FaceSteps* record, int step, const StepPictureColours& colours);
    QTransform FrameToWidget() const;
    // Fits the current step again (Home).
    void ResetView();
    // Writes the whole picture of the current step (every layer it shows fitted, not the
    // view's zoom), the caption's lines above it and the legend below; an empty text on
    // success, else why not.
    QString WriteSvg(const QString& path, const QStringList& caption) const;

    double Zoom() const { return m_Zoom; }
    QSize sizeHint() const override { return {420, 320}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const FaceSteps* m_pRecord = nullptr;
    int m_Step = -1;
    StepPictureColours m_Colours;
    double m_Zoom = 1.0;
    QPointF m_Pan{0.0, 0.0};
    QPointF m_LastDrag{0.0, 0.0};
};
