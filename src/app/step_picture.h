#pragma once

// The picture of one face's record in its frame (x right, y up), after a chosen step:
// the face's rings filled in its colour, the frame's axes, the other solid's chords and
// section rings in that solid's colour, the pieces finished (filled), the walk so far as
// a path, the crossings numbered in the order found with their entering / leaving marks
// (derived from the clipper's inside test, as the legend says) and the current point
// list entry ringed. Points are mapped to the device by the given transform and drawn
// there, so pens and labels keep their size at any zoom.
//
// CStepPicture shows it fitted to the widget; the wheel zooms about the cursor and a
// left drag pans. The same drawing goes to an SVG file.

#include <QColor>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include "clip3d/face_steps.h"

class QPainter;

struct StepPictureColours {
    QColor face{220, 40, 40};
    QColor section{40, 60, 220};
};

// What the record can show, in the frame; a unit square about the origin when nothing.
QRectF StepPictureBounds(const FaceSteps& record);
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
    void ResetView();
    // Writes the picture as it is shown; an empty text on success, else why not.
    QString WriteSvg(const QString& path) const;

    double Zoom() const { return m_Zoom; }
    QSize sizeHint() const override { return {420, 320}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    const FaceSteps* m_pRecord = nullptr;
    int m_Step = -1;
    StepPictureColours m_Colours;
    double m_Zoom = 1.0;
    QPointF m_Pan{0.0, 0.0};
    QPointF m_LastDrag{0.0, 0.0};
};
