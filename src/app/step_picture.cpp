/*
 * Paints a FaceSteps record as it stood after one step, for the widget and for an SVG file alike.
 * A step holds counts into the record's full lists, so PaintStepPicture draws that many leading
 * items and going back needs no undo. FitFrameToRect turns the record's bounds into a base
 * transform, and FrameToWidget adds the zoom and pan that the mouse handlers change. Until Show
 * supplies a record the widget stays white.
 */
#include "step_picture.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMargin = 24.0;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 200.0;

const QColor kPieceFill(40, 170, 90, 200);
const QColor kPieceEdge(0, 100, 40);
const QColor kWalk(240, 130, 0);
const QColor kEntering(0, 130, 60);
const QColor kLeaving(200, 60, 0);

QPolygonF Mapped(const std::vector<Vector_2D>& ring, const QTransform& t) {
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(ring.size()));
    for (const Vector_2D& p : ring) {
        polygon << t.map(QPointF(p.x, p.y));
    }
    return polygon;
}

// One ring as a polygon, several (outer ring then holes) as one even-odd path.
void FillRings(QPainter& painter, const std::vector<std::vector<Vector_2D>>& rings,
               const QTransform& t) {
    if (rings.empty()) {
        return;
    }
    if (rings.size() == 1) {
        painter.drawPolygon(Mapped(rings.front(), t));
        return;
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& ring : rings) {
        // addPolygon leaves the subpath open; closing it makes the outline include the edge from
        // the last point back to the first.
        path.addPolygon(Mapped(ring, t));
        path.closeSubpath();
    }
    painter.drawPath(path);
}

// The flag lets the first point replace the zeros, so a ring far from the origin does not drag the
// origin into the box.
struct Extent {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool any = false;
    void Add(const Vector_2D& p) {
        minX = any ? std::min(minX, p.x) : p.x;
        maxX = any ? std::max(maxX, p.x) : p.x;
        minY = any ? std::min(minY, p.y) : p.y;
        maxY = any ? std::max(maxY, p.y) : p.y;
        any = true;
    }
};

// Keeps a step's count within its list: for 5 items, -1 gives 0 and 9 gives 5.
int Clamp(int count, std::size_t size) {
    return std::clamp(count, 0, static_cast<int>(size));
}

} // namespace

// Measures the whole record, not the current step, so the picture holds still while stepping.
QRectF StepPictureBounds(const FaceSteps& record) {
    Extent e;
    for (const auto& ring : record.faceRings) {
        for (const Vector_2D& p : ring) {
            e.Add(p);
        }
    }
    for (const auto& ring : record.sectionRings) {
        for (const Vector_2D& p : ring) {
            e.Add(p);
        }
    }
    for (const RecordedChord& chord : record.chords) {
        e.Add(chord.framed[0]);
        e.Add(chord.framed[1]);
    }
    if (!e.any) {
        return {-1.0, -1.0, 2.0, 2.0};
    }
    // A box flat in one direction (or a point) still gets a size.
    const double size = std::max({e.maxX - e.minX, e.maxY - e.minY, 1e-9});
    // A box 10 wide and 0 high gets height 0.01, centred on its line; a single point gets 1e-12
    // both ways. FitFrameToRect divides by both sizes, so neither may be zero.
    const double w = std::max(e.maxX - e.minX, size * 1e-3);
    const double h = std::max(e.maxY - e.minY, size * 1e-3);
    return {(e.minX + e.maxX - w) / 2, (e.minY + e.maxY - h) / 2, w, h};
}

QTransform FitFrameToRect(const QRectF& bounds, const QRectF& target) {
    // The floor of 1 keeps the scale positive when the target is smaller than its margins. Bounds
    // of 10 by 5 in a 420 by 320 target leave 372 by 272; the smaller ratio, 37.2, serves both
    // axes so shapes are not distorted.
    const double w = std::max(1.0, target.width() - 2 * kMargin);
    const double h = std::max(1.0, target.height() - 2 * kMargin);
    const double scale = std::min(w / bounds.width(), h / bounds.height());
    const QPointF c = bounds.center();
    const QPointF to = target.center();
    // Frame point p goes to to + scale * (p.x - c.x, c.y - p.y).
    return QTransform(scale, 0.0, 0.0, -scale, to.x() - scale * c.x(), to.y() + scale * c.y());
}

void PaintStepPicture(QPainter& painter, const FaceSteps& record, int step, const QTransform& t,
                      const StepPictureColours& colours) {
    if (step < 0 || step >= static_cast<int>(record.steps.size())) {
        return;
    }
    const RecordedStep& now = record.steps[static_cast<std::size_t>(step)];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (now.frame) {
        QColor fill = colours.face;
        fill.setAlpha(110);
        painter.setPen(QPen(colours.face.darker(130), 1.5));
        painter.setBrush(fill);
        FillRings(painter, record.faceRings, t);
        // The axes from the frame's origin, one tenth of the picture long.
        const QRectF box = StepPictureBounds(record);
        const double length = 0.15 * std::max(box.width(), box.height());
        const QPointF o = t.map(QPointF(0.0, 0.0));
        painter.setPen(QPen(QColor(60, 60, 60), 1.5));
        painter.drawLine(o, t.map(QPointF(length, 0.0)));
        painter.drawLine(o, t.map(QPointF(0.0, length)));
        painter.drawText(t.map(QPointF(length, 0.0)) + QPointF(3.0, 4.0), QStringLiteral("x"));
        painter.drawText(t.map(QPointF(0.0, length)) + QPointF(-4.0, -4.0), QStringLiteral("y"));
    }

    QPen chordPen(colours.section, 1.0, Qt::DashLine);
    painter.setPen(chordPen);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < Clamp(now.chords, record.chords.size()); ++i) {
        const RecordedChord& chord = record.chords[static_cast<std::size_t>(i)];
        painter.drawLine(t.map(QPointF(chord.framed[0].x, chord.framed[0].y)),
                         t.map(QPointF(chord.framed[1].x, chord.framed[1].y)));
    }

    // The brush is still empty from the chords, so the rings are outlines and the face stays
    // visible inside them.
    painter.setPen(QPen(colours.section, 2.5));
    for (int i = 0; i < Clamp(now.sectionRings, record.sectionRings.size()); ++i) {
        painter.drawPolygon(Mapped(record.sectionRings[static_cast<std::size_t>(i)], t));
    }

    painter.setPen(QPen(kPieceEdge, 1.5));
    painter.setBrush(kPieceFill);
    for (int i = 0; i < Clamp(now.pieces, record.pieces.size()); ++i) {
        FillRings(painter, record.pieces[static_cast<std::size_t>(i)], t);
    }

    painter.setPen(QPen(kWalk, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const int fragments = Clamp(now.fragments, record.fragments.size());
    for (int i = 0; i < fragments; ++i) {
        const auto& fragment = record.fragments[static_cast<std::size_t>(i)];
        QPolygonF path = Mapped(fragment, t);
        // The newest fragment alone is cut short. With fragments 3 and fragmentPoints 2, the first
        // two are drawn whole and the third stops after two points.
        if (i == fragments - 1) {
            path.resize(std::min(static_cast<int>(path.size()), std::max(0, now.fragmentPoints)));
        }
        if (path.size() >= 2) {
            painter.drawPolyline(path);
        }
    }

    for (int i = 0; i < Clamp(now.crossings, record.crossings.size()); ++i) {
        const RecordedCrossing& crossing = record.crossings[static_cast<std::size_t>(i)];
        const QPointF at = t.map(QPointF(crossing.at.x, crossing.at.y));
        const QColor mark = crossing.entering ? kEntering : kLeaving;
        painter.setPen(QPen(mark, 1.5));
        painter.setBrush(crossing.entering ? QBrush(mark) : QBrush(Qt::white));
        painter.drawEllipse(at, 4.5, 4.5);
        painter.setPen(mark.darker(120));
        painter.drawText(
            at + QPointF(7.0, -6.0),
            QStringLiteral("%1 %2")
                .arg(crossing.number)
                .arg(crossing.entering ? QStringLiteral("in") : QStringLiteral("out")));
    }

    // A negative list, ring or entry marks nothing; the upper bounds are checked before either
    // vector is indexed.
    if (now.list >= 0 && now.list < 2 && now.ring >= 0 && now.entry >= 0) {
        const auto& rings = record.pointLists[now.list];
        if (now.ring < static_cast<int>(rings.size()) &&
            now.entry < static_cast<int>(rings[static_cast<std::size_t>(now.ring)].size())) {
            const PointListEntry& e =
                rings[static_cast<std::size_t>(now.ring)][static_cast<std::size_t>(now.entry)];
            painter.setPen(QPen(QColor(230, 180, 0), 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(t.map(QPointF(e.at.x, e.at.y)), 8.0, 8.0);
        }
    }

    if (now.crossings > 0) {
        painter.setPen(QColor(90, 90, 90));
        // Placed from the viewport, not through t, so the legend stays in its corner under zoom
        // and pan.
        const QRectF device = painter.viewport();
        painter.drawText(QPointF(device.left() + 6.0, device.bottom() - 6.0),
                         QStringLiteral("in / out: derived from the clipper's inside test"));
    }
    painter.restore();
}

CStepPicture::CStepPicture(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    setAutoFillBackground(false);
}

void CStepPicture::Show(const FaceSteps* record, int step, const StepPictureColours& colours) {
    // Stepping through one record keeps the zoom and pan; a different pointer, null included,
    // starts from the fitted view.
    if (record != m_pRecord) {
        ResetView();
    }
    m_pRecord = record;
    m_Step = step;
    m_Colours = colours;
    update();
}

void CStepPicture::ResetView() {
    m_Zoom = 1.0;
    m_Pan = QPointF(0.0, 0.0);
    update();
}

QTransform CStepPicture::FrameToWidget() const {
    const QRectF area(rect());
    const QTransform fit = FitFrameToRect(
        m_pRecord != nullptr ? StepPictureBounds(*m_pRecord) : QRectF(-1, -1, 2, 2), area);
    const QPointF c = area.center();
    // QTransform products apply left to right: fit, centre to the origin, zoom, then back with the
    // pan added. With centre (210, 160), zoom 2 and pan (10, 0), a fitted point at (220, 160)
    // lands at (240, 160). wheelEvent inverts this formula, so the two must change together.
    return fit * QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(m_Zoom, m_Zoom) *
           QTransform::fromTranslate(c.x() + m_Pan.x(), c.y() + m_Pan.y());
}

void CStepPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_pRecord != nullptr) {
        PaintStepPicture(painter, *m_pRecord, m_Step, FrameToWidget(), m_Colours);
    }
}

void CStepPicture::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // The point under the cursor stays where it is.
    const QPointF p = event->position();
    const QPointF c = QRectF(rect()).center();
    const QPointF q = (p - c - m_Pan) / m_Zoom + c;
    // A delta of 120, one notch on a common wheel, multiplies by 2^0.25, so four notches double
    // the zoom. Clamping before the pan is solved keeps the point fixed at the limits too. With
    // centre x 210, zoom 1 and no pan, doubling at x 310 gives pan -100: 210 - 100 + 2 * 100 =
    // 310.
    m_Zoom = std::clamp(m_Zoom * std::pow(2.0, delta / 480.0), kMinZoom, kMaxZoom);
    m_Pan = p - c - (q - c) * m_Zoom;
    update();
    event->accept();
}

void CStepPicture::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    m_LastDrag = event->position();
    event->accept();
}

void CStepPicture::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // The movement is added unscaled because FrameToWidget applies the pan after the zoom, so
        // the picture follows the cursor at any zoom.
        m_Pan += event->position() - m_LastDrag;
        m_LastDrag = event->position();
        update();
    }
    event->accept();
}

QString CStepPicture::WriteSvg(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return file.errorString();
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size());
    // One view box unit per widget pixel, so FrameToWidget serves the file unchanged.
    svg.setViewBox(QRect(QPoint(0, 0), size()));
    svg.setTitle(QStringLiteral("Step by Step"));
    {
        // The painter must end before the file is closed, since the generator writes its output
        // then; leaving this block destroys it.
        QPainter painter(&svg);
        if (m_pRecord != nullptr) {
            PaintStepPicture(painter, *m_pRecord, m_Step, FrameToWidget(), m_Colours);
        }
    }
    file.close();
    // Writes are buffered, so a failure such as a full disk may show only once closing has flushed
    // them.
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    return QString();
}
