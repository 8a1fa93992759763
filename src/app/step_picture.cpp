/*
 * Draws one step of a recorded face clipping, both for a widget on screen and for an SVG file. The
 * step's counts say how much of each list in the record is shown, and the same counts drive the
 * bounds, the label places and the painting. Bounds come in frame coordinates, FitFrameToRect
 * turns them into a transform, and PaintStepPicture draws through it without knowing which device
 * it serves. The widget puts its own zoom and pan on top of that fit, while the SVG writer fits
 * the whole record and leaves them out.
 */
#include "step_picture.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QSvgGenerator>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Device units kept free on each side by FitFrameToRect, giving marks and labels at the edge some
// room.
constexpr double kMargin = 24.0;
// Far enough out to see the whole section about a face a thousandth of its size.
constexpr double kMinZoom = 0.001;
constexpr double kMaxZoom = 200.0;
// Device units; StepLabelRects keeps labels clear of marks of this size, so painting and placing
// must share the value.
constexpr double kMarkRadius = 4.5;

QColor Alpha(const StepRgb& rgb, int alpha) {
    QColor c = StepColour(rgb);
    c.setAlpha(alpha);
    return c;
}

// Keeps the ring's order and does not repeat the first point at the end; whoever draws the result
// decides whether it is closed.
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
    // Even-odd filling leaves the holes empty whichever way their rings run; drawn as separate
    // polygons they would be painted over.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& ring : rings) {
        path.addPolygon(Mapped(ring, t));
        // addPolygon leaves the ring open, so without this the outline would lack its last edge.
        path.closeSubpath();
    }
    painter.drawPath(path);
}

// A box grown point by point. The first point sets all four sides, so the initial zeros never
// count: a first point (5, 7) gives 5..5 by 7..7, not 0..5 by 0..7. The sides mean something only
// once any is true.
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

// Bounds a step's count by the list it counts into, a negative count becoming 0, so the loops
// below can index without further checks.
int Clamp(int count, std::size_t size) {
    return std::clamp(count, 0, static_cast<int>(size));
}

QString CrossingLabel(const RecordedCrossing& crossing) {
    return QStringLiteral("%1 %2")
        .arg(crossing.number)
        .arg(crossing.entering ? QStringLiteral("in") : QStringLiteral("out"));
}

QRectF BoxOf(const Extent& e) {
    // A box flat in one direction (or a point) still gets a size.
    const double size = std::max({e.maxX - e.minX, e.maxY - e.minY, 1e-9});
    // FitFrameToRect divides by both sides, so neither may be zero. A flat extent from (0, 0) to
    // (10, 0) has size 10 and gets height 0.01, centred on y = 0; a lone point gets 1e-12 each
    // way.
    const double w = std::max(e.maxX - e.minX, size * 1e-3);
    const double h = std::max(e.maxY - e.minY, size * 1e-3);
    return {(e.minX + e.maxX - w) / 2, (e.minY + e.maxY - h) / 2, w, h};
}

} // namespace

QColor StepColour(const StepRgb& rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

// Reads the lists whole, whatever the step, so pictures fitted to it keep one scale through all
// steps of a record.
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
    return BoxOf(e);
}

// Starts from the face and widens the box by what the step shows; a step outside the list gets the
// bounds of the whole record.
QRectF StepFocusBounds(const FaceSteps& record, int step) {
    if (step < 0 || step >= static_cast<int>(record.steps.size())) {
        return StepPictureBounds(record);
    }
    const RecordedStep& now = record.steps[static_cast<std::size_t>(step)];
    Extent face;
    for (const auto& ring : record.faceRings) {
        for (const Vector_2D& p : ring) {
            face.Add(p);
        }
    }
    Extent e = face;
    // The section near the face: within the face's size of its box.
    if (face.any) {
        // For a face 10 wide and 4 high at the origin the reach is 10 both ways, so section points
        // with x in -10..20 and y in -10..14 count.
        const double reach = std::max(face.maxX - face.minX, face.maxY - face.minY);
        const auto near = [&](const Vector_2D& p) {
            return p.x >= face.minX - reach && p.x <= face.maxX + reach &&
                   p.y >= face.minY - reach && p.y <= face.maxY + reach;
        };
        for (int i = 0; i < Clamp(now.sectionRings, record.sectionRings.size()); ++i) {
            // Corners are tested one at a time: a ring can add just some of its corners, and an
            // edge that passes the face with both ends far off adds nothing.
            for (const Vector_2D& p : record.sectionRings[static_cast<std::size_t>(i)]) {
                if (near(p)) {
                    e.Add(p);
                }
            }
        }
    }
    // The chord this step adds, whole.
    const int before = step > 0 ? record.steps[static_cast<std::size_t>(step - 1)].chords : 0;
    // The counts are running totals, so a rise over the previous step means a new chord: from 2 to
    // 3 it is chords[2]. With a larger rise just the last one is taken. The upper test guards the
    // index, as this count is not clamped.
    if (now.chords > before && now.chords <= static_cast<int>(record.chords.size())) {
        const RecordedChord& chord = record.chords[static_cast<std::size_t>(now.chords - 1)];
        e.Add(chord.framed[0]);
        e.Add(chord.framed[1]);
    }
    for (int i = 0; i < Clamp(now.crossings, record.crossings.size()); ++i) {
        e.Add(record.crossings[static_cast<std::size_t>(i)].at);
    }
    // The last fragment counts with all its recorded points, although PaintStepPicture draws just
    // the first fragmentPoints of it.
    for (int i = 0; i < Clamp(now.fragments, record.fragments.size()); ++i) {
        for (const Vector_2D& p : record.fragments[static_cast<std::size_t>(i)]) {
            e.Add(p);
        }
    }
    for (int i = 0; i < Clamp(now.pieces, record.pieces.size()); ++i) {
        for (const auto& ring : record.pieces[static_cast<std::size_t>(i)]) {
            for (const Vector_2D& p : ring) {
                e.Add(p);
            }
        }
    }
    return e.any ? BoxOf(e) : StepPictureBounds(record);
}

// Places labels greedily in crossing order, earlier ones never moving for later ones. Entry i of
// the result belongs to crossing i, which PaintStepPicture relies on; a step outside the list
// gives an empty result.
std::vector<QRectF> StepLabelRects(const FaceSteps& record, int step, const QTransform& t,
                                   const QFontMetricsF& metrics) {
    std::vector<QRectF> placed;
    if (step < 0 || step >= static_cast<int>(record.steps.size())) {
        return placed;
    }
    const int shown =
        Clamp(record.steps[static_cast<std::size_t>(step)].crossings, record.crossings.size());
    // All marks are laid out before the first label, so that a label also keeps off the marks of
    // later crossings.
    std::vector<QRectF> marks;
    for (int i = 0; i < shown; ++i) {
        const QPointF at = t.map(QPointF(record.crossings[static_cast<std::size_t>(i)].at.x,
                                         record.crossings[static_cast<std::size_t>(i)].at.y));
        marks.emplace_back(at - QPointF(kMarkRadius, kMarkRadius),
                           QSizeF(2 * kMarkRadius, 2 * kMarkRadius));
    }
    for (int i = 0; i < shown; ++i) {
        const QSizeF size =
            metrics.boundingRect(CrossingLabel(record.crossings[static_cast<std::size_t>(i)]))
                .size() +
            QSizeF(2.0, 0.0);
        const QPointF c = marks[static_cast<std::size_t>(i)].center();
        // Two units more than the radius, 6.5 in all; a label touching its own mark's box would be
        // at risk of being turned down by the test below.
        const double gap = kMarkRadius + 2.0;
        // Right above, right below, left above, left below, then straight above / below,
        // then further out on the right and the left.
        const QPointF corners[] = {
            {c.x() + gap, c.y() - gap - size.height()},
            {c.x() + gap, c.y() + gap},
            {c.x() - gap - size.width(), c.y() - gap - size.height()},
            {c.x() - gap - size.width(), c.y() + gap},
            {c.x() - size.width() / 2, c.y() - gap - size.height()},
            {c.x() - size.width() / 2, c.y() + gap},
            {c.x() + gap, c.y() - size.height() / 2},
            {c.x() - gap - size.width(), c.y() - size.height() / 2},
        };
        // Stands when all 32 tries (8 places at 4 distances) meet something, so each crossing
        // still gets a rectangle.
        QRectF chosen(corners[0], size);
        // The factors are 1.0, 2.2, 3.4 and 4.6, applied to the offset from mark centre to label
        // centre. A 20 by 10 label at the right above starts at offset (16.5, -11.5) and goes to
        // (36.3, -25.3) on the second round.
        for (int ring = 0; ring < 4; ++ring) {
            bool found = false;
            for (const QPointF& corner : corners) {
                // Each ring of tries moves a label's height further out.
                const QPointF out =
                    (corner + QPointF(size.width(), size.height()) / 2 - c) * (1.0 + ring * 1.2);
                const QRectF box(c + out - QPointF(size.width(), size.height()) / 2, size);
                const auto meets = [&box](const QRectF& r) { return r.intersects(box); };
                if (std::none_of(placed.begin(), placed.end(), meets) &&
                    std::none_of(marks.begin(), marks.end(), meets)) {
                    chosen = box;
                    found = true;
                    break;
                }
            }
            if (found) {
                break;
            }
        }
        placed.push_back(chosen);
    }
    return placed;
}

QTransform FitFrameToRect(const QRectF& bounds, const QRectF& target) {
    // The floor of 1 keeps the scale positive when the target is smaller than its margins. The
    // bounds must have width and height above zero.
    const double w = std::max(1.0, target.width() - 2 * kMargin);
    const double h = std::max(1.0, target.height() - 2 * kMargin);
    // The smaller ratio fits both directions. Bounds of 2 by 2 about the origin in an 800 by 600
    // target give min(752 / 2, 552 / 2) = 276, so (1, 1) lands at (676, 24), right on the top
    // margin.
    const double scale = std::min(w / bounds.width(), h / bounds.height());
    const QPointF c = bounds.center();
    const QPointF to = target.center();
    // Frame point p goes to to + scale * (p.x - c.x, c.y - p.y).
    return QTransform(scale, 0.0, 0.0, -scale, to.x() - scale * c.x(), to.y() + scale * c.y());
}

// Paints from back to front: face, axes, chords, section, pieces, walk, crossings, current entry.
// Moving a layer changes what covers what. The painter's state is saved and restored, so the
// caller gets back its own pen, brush and hints.
void PaintStepPicture(QPainter& painter, const FaceSteps& record, int step, const QTransform& t,
                      const StepPictureColours& colours) {
    if (step < 0 || step >= static_cast<int>(record.steps.size())) {
        return;
    }
    const RecordedStep& now = record.steps[static_cast<std::size_t>(step)];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The face from the first step on, so that a chord has something to be near; filled
    // once it is carried into the frame.
    {
        // Before the frame flag is set the face is a faint tint with a dotted outline; afterwards
        // the tint is stronger and the outline solid.
        QColor fill = colours.face;
        fill.setAlpha(now.frame ? 110 : 35);
        painter.setPen(
            QPen(colours.face.darker(130), 1.5, now.frame ? Qt::SolidLine : Qt::DotLine));
        painter.setBrush(fill);
        FillRings(painter, record.faceRings, t);
    }
    if (now.frame) {
        // The axes from the frame's origin, one tenth of the picture long.
        const QRectF box = StepPictureBounds(record);
        const double length = 0.15 * std::max(box.width(), box.height());
        const QPointF o = t.map(QPointF(0.0, 0.0));
        painter.setPen(QPen(QColor(60, 60, 60), 1.5));
        painter.drawLine(o, t.map(QPointF(length, 0.0)));
        painter.drawLine(o, t.map(QPointF(0.0, length)));
        // The offsets are added after mapping, so the letter keeps its distance from the axis end
        // at any zoom.
        painter.drawText(t.map(QPointF(length, 0.0)) + QPointF(3.0, 4.0), QStringLiteral("x"));
        painter.drawText(t.map(QPointF(0.0, length)) + QPointF(-4.0, -4.0), QStringLiteral("y"));
    }

    QPen chordPen(StepColour(step_palette::kChord), 1.0, Qt::DashLine);
    painter.setPen(chordPen);
    // The brush still holds the face's fill; left in place, it would fill the section rings drawn
    // as polygons below.
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < Clamp(now.chords, record.chords.size()); ++i) {
        const RecordedChord& chord = record.chords[static_cast<std::size_t>(i)];
        painter.drawLine(t.map(QPointF(chord.framed[0].x, chord.framed[0].y)),
                         t.map(QPointF(chord.framed[1].x, chord.framed[1].y)));
    }

    painter.setPen(QPen(colours.section, 2.5));
    for (int i = 0; i < Clamp(now.sectionRings, record.sectionRings.size()); ++i) {
        painter.drawPolygon(Mapped(record.sectionRings[static_cast<std::size_t>(i)], t));
    }

    painter.setPen(QPen(StepColour(step_palette::kPiece).darker(150), 1.5));
    // Partly transparent, so the face and the section lines under a finished piece still show.
    painter.setBrush(Alpha(step_palette::kPiece, 170));
    for (int i = 0; i < Clamp(now.pieces, record.pieces.size()); ++i) {
        FillRings(painter, record.pieces[static_cast<std::size_t>(i)], t);
    }

    painter.setPen(
        QPen(StepColour(step_palette::kWalk), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const int fragments = Clamp(now.fragments, record.fragments.size());
    for (int i = 0; i < fragments; ++i) {
        const auto& fragment = record.fragments[static_cast<std::size_t>(i)];
        QPolygonF path = Mapped(fragment, t);
        // Just the last fragment is still growing; earlier ones are drawn whole. With 2 fragments
        // and fragmentPoints 3, the second shows its first three points. The min matters because
        // resize would otherwise append points at (0, 0).
        if (i == fragments - 1) {
            path.resize(std::min(static_cast<int>(path.size()), std::max(0, now.fragmentPoints)));
        }
        if (path.size() >= 2) {
            painter.drawPolyline(path);
        }
    }

    // Needs the same step, transform and font as the drawing below, so that the rectangles fit the
    // text and the list is as long as the loop.
    const std::vector<QRectF> labels =
        StepLabelRects(record, step, t, QFontMetricsF(painter.font()));
    for (int i = 0; i < Clamp(now.crossings, record.crossings.size()); ++i) {
        const RecordedCrossing& crossing = record.crossings[static_cast<std::size_t>(i)];
        const QPointF at = t.map(QPointF(crossing.at.x, crossing.at.y));
        const QColor mark =
            StepColour(crossing.entering ? step_palette::kEntering : step_palette::kLeaving);
        painter.setPen(QPen(mark, 1.5));
        // Entering marks are filled and leaving ones hollow, so the two differ by more than
        // colour.
        painter.setBrush(crossing.entering ? QBrush(mark) : QBrush(Qt::white));
        painter.drawEllipse(at, kMarkRadius, kMarkRadius);
        painter.setPen(mark.darker(120));
        painter.drawText(labels[static_cast<std::size_t>(i)], Qt::AlignCenter,
                         CrossingLabel(crossing));
    }

    // A negative list, ring or entry rings nothing, and so does an index past the end: each one is
    // checked before it is used.
    if (now.list >= 0 && now.list < 2 && now.ring >= 0 && now.entry >= 0) {
        const auto& rings = record.pointLists[now.list];
        if (now.ring < static_cast<int>(rings.size()) &&
            now.entry < static_cast<int>(rings[static_cast<std::size_t>(now.ring)].size())) {
            const PointListEntry& e =
                rings[static_cast<std::size_t>(now.ring)][static_cast<std::size_t>(now.entry)];
            painter.setPen(QPen(StepColour(step_palette::kCurrent), 2.0));
            painter.setBrush(Qt::NoBrush);
            // Wider than a crossing mark (8 against 4.5), so the ring stays visible around a mark
            // at the same point.
            painter.drawEllipse(t.map(QPointF(e.at.x, e.at.y)), 8.0, 8.0);
        }
    }

    painter.restore();
}

CStepPicture::CStepPicture(QWidget* parent) : QWidget(parent) {
    // Takes focus by Tab and by click, without which the Home key would not reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    // paintEvent fills the whole area itself.
    setAutoFillBackground(false);
}

void CStepPicture::Show(const FaceSteps* record, int step, const StepPictureColours& colours) {
    // Every step is shown fitted to what it is about.
    if (record != m_pRecord || step != m_Step) {
        ResetView();
    }
    m_pRecord = record;
    m_Step = step;
    m_Colours = colours;
    update();
}

void CStepPicture::ResetView() {
    // Zoom 1 and no pan mean the fitted view, since FrameToWidget works out the fit afresh on each
    // call; a resized widget therefore refits by itself.
    m_Zoom = 1.0;
    m_Pan = QPointF(0.0, 0.0);
    update();
}

QTransform CStepPicture::FrameToWidget() const {
    const QRectF area(rect());
    const QTransform fit = FitFrameToRect(
        m_pRecord != nullptr ? StepFocusBounds(*m_pRecord, m_Step) : QRectF(-1, -1, 2, 2), area);
    const QPointF c = area.center();
    // Applied left to right: fit, scale about the widget's centre c, then shift. A fitted point f
    // ends at c + m_Pan + m_Zoom * (f - c), so the pan is in widget pixels whatever the zoom.
    // wheelEvent inverts this formula, so the two must change together.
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
    // A purely sideways scroll has no vertical part; ignoring it passes it on to the parent.
    if (delta == 0) {
        event->ignore();
        return;
    }
    // The point under the cursor stays where it is.
    const QPointF p = event->position();
    const QPointF c = QRectF(rect()).center();
    // The fitted point now under the cursor, found with the old zoom and pan, so it must be taken
    // before either changes.
    const QPointF q = (p - c - m_Pan) / m_Zoom + c;
    // A usual wheel notch of 120 multiplies the zoom by 2^0.25, about 1.19, so four notches double
    // it.
    m_Zoom = std::clamp(m_Zoom * std::pow(2.0, delta / 480.0), kMinZoom, kMaxZoom);
    // Solves FrameToWidget's formula for the pan with the zoom after clamping, so the point holds
    // still at the limits too. With centre x 200, cursor x 300 and zoom going from 1 to 2, the pan
    // becomes 100 - 200 = -100, and 200 - 100 + 2 * 100 is 300 again.
    m_Pan = p - c - (q - c) * m_Zoom;
    update();
    event->accept();
}

void CStepPicture::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Home) {
        ResetView();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CStepPicture::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // Sets the start of a drag; without it the first move would jump by the distance from where
    // the last drag ended.
    m_LastDrag = event->position();
    event->accept();
}

void CStepPicture::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Not divided by the zoom, because the pan is applied after scaling: the picture follows
        // the cursor one to one.
        m_Pan += event->position() - m_LastDrag;
        m_LastDrag = event->position();
        update();
    }
    event->accept();
}

// Works in two passes, since the image's size must be set before painting starts: the text is
// measured first, then drawn with the same font and widths. Without a record the caption and
// legend are still written.
QString CStepPicture::WriteSvg(const QString& path, const QStringList& caption) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return file.errorString();
    }
    constexpr int kWidth = 800;
    constexpr int kPictureHeight = 600;
    const QFont font;
    const QFontMetricsF metrics(font);
    const double line = metrics.lineSpacing();
    // The caption's lines wrap at the picture's width.
    const QRectF textArea(12.0, 8.0, kWidth - 24.0, 1e6);
    double captionHeight = 0.0;
    for (const QString& text : caption) {
        // Must advance exactly as y does in the drawing loop below, or the caption would run into
        // the picture or leave a gap.
        captionHeight +=
            metrics.boundingRect(textArea, Qt::TextWordWrap, text).height() + line * 0.25;
    }
    const double legendTop = 8.0 + captionHeight + kPictureHeight;
    const double derivedHeight =
        metrics
            .boundingRect(textArea, Qt::TextWordWrap, QString::fromUtf8(step_palette::kDerivedNote))
            .height();
    const int height = static_cast<int>(std::ceil(legendTop + 2.0 * line + derivedHeight + 12.0));

    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(kWidth, height));
    svg.setViewBox(QRect(0, 0, kWidth, height));
    svg.setTitle(QStringLiteral("Step by Step"));
    svg.setDescription(caption.join(QLatin1Char('\n')));
    {
        // The inner scope ends the painter before the file is closed; the generator finishes its
        // output only when painting ends.
        QPainter painter(&svg);
        painter.setFont(font);
        painter.fillRect(QRectF(0, 0, kWidth, height), Qt::white);
        painter.setPen(Qt::black);
        double y = 8.0;
        for (const QString& text : caption) {
            const QRectF box(12.0, y, kWidth - 24.0, 1e6);
            const QRectF used = metrics.boundingRect(box, Qt::TextWordWrap, text);
            painter.drawText(QRectF(12.0, y, kWidth - 24.0, used.height()), Qt::TextWordWrap, text);
            y += used.height() + line * 0.25;
        }
        if (m_pRecord != nullptr) {
            const QRectF area(0.0, 8.0 + captionHeight, kWidth, kPictureHeight);
            painter.save();
            // Keeps marks and labels near the edge of the picture out of the caption and the
            // legend.
            painter.setClipRect(area);
            PaintStepPicture(painter, *m_pRecord, m_Step,
                             FitFrameToRect(StepPictureBounds(*m_pRecord), area), m_Colours);
            painter.restore();
        }
        // The legend: a swatch and a name for each layer, then what in / out mean.
        double x = 12.0;
        const double swatch = line * 0.7;
        for (const step_palette::LegendEntry& entry : step_palette::kLegend) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(StepColour(entry.colour));
            painter.drawRect(QRectF(x, legendTop + (line - swatch) / 2, swatch, swatch));
            // The entries run along a single row without wrapping, so names added to the legend
            // have to fit the picture's width.
            x += swatch + 4.0;
            painter.setPen(Qt::black);
            const QString name = QString::fromUtf8(entry.name);
            painter.drawText(QRectF(x, legendTop, metrics.horizontalAdvance(name) + 2.0, line),
                             Qt::AlignVCenter, name);
            x += metrics.horizontalAdvance(name) + 16.0;
        }
        painter.setPen(QColor(80, 80, 80));
        painter.drawText(QRectF(12.0, legendTop + 1.5 * line, kWidth - 24.0, derivedHeight),
                         Qt::TextWordWrap, QString::fromUtf8(step_palette::kDerivedNote));
    }
    // Closing writes out what is still buffered, so the error is read after it. On failure the
    // partly written file stays where it is.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    return QString();
}
