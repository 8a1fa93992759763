#include "step_dock.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "childview.h"
#include "file_dialogs.h"
#include "model/face.h"
#include "model/solid.h"
#include "scene/clipping.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace {

const char* PhaseName(StepPhase phase) {
    switch (phase) {
    case StepPhase::Section:
        return "Section";
    case StepPhase::Frame:
        return "Frame";
    case StepPhase::Crossings:
        return "Crossings";
    case StepPhase::Walk:
        return "Walk";
    case StepPhase::Lift:
        return "Lift";
    }
    return "";
}

QString SideName(FaceSide side) {
    return side == FaceSide::Red ? QStringLiteral("Red") : QStringLiteral("Blue");
}

QColor ColourOf(const CMaterialColors& material) {
    const auto channel = [](float v) { return std::clamp(static_cast<int>(v * 255.0f), 0, 255); };
    return QColor(channel(material.m_Diffuse[0]), channel(material.m_Diffuse[1]),
                  channel(material.m_Diffuse[2]));
}

const CPlaneArea* FaceAt(const CPlaneObject& solid, int index) {
    if (index < 0 || index >= static_cast<int>(solid.m_Faces.size())) {
        return nullptr;
    }
    auto it = solid.m_Faces.begin();
    std::advance(it, index);
    return *it;
}

QString Point(const Vector_2D& p) {
    return QStringLiteral("(%1, %2)").arg(p.x, 0, 'f', 3).arg(p.y, 0, 'f', 3);
}

Vector_3D Lift(const FaceSteps& r, const Vector_2D& p) {
    return Vector_3D(static_cast<float>(r.origin.x + p.x * r.axisX.x + p.y * r.axisY.x),
                     static_cast<float>(r.origin.y + p.x * r.axisX.y + p.y * r.axisY.y),
                     static_cast<float>(r.origin.z + p.x * r.axisX.z + p.y * r.axisY.z));
}

// Takes the run's world points back into the coordinates of a unit of the pair: the
// bake turned and scaled them by RotatePoint (linear) and moved them by the position the
// unit had then.
class UnitCoordinates {
  public:
    explicit UnitCoordinates(const CutRun::Placement* baked) {
        if (baked == nullptr) {
            return;
        }
        CGLObject unit;
        for (int k = 0; k < 3; ++k) {
            unit.m_Rotation[k] = baked->rotation[k];
            unit.m_Scale[k] = baked->scale[k];
        }
        const Vector_3D e[3] = {unit.RotatePoint(Vector_3D(1.0f, 0.0f, 0.0f)),
                                unit.RotatePoint(Vector_3D(0.0f, 1.0f, 0.0f)),
                                unit.RotatePoint(Vector_3D(0.0f, 0.0f, 1.0f))};
        // Columns of the map are the images of the axes.
        const double m[3][3] = {
            {e[0].x, e[1].x, e[2].x}, {e[0].y, e[1].y, e[2].y}, {e[0].z, e[1].z, e[2].z}};
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (det == 0.0) {
            return;
        }
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                m_Inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
            }
        }
        m_Position = baked->position;
        m_bPlaced = true;
    }
    bool Placed() const { return m_bPlaced; }
    Vector_3D operator()(const Vector_3D& world) const {
        if (!m_bPlaced) {
            return world;
        }
        const double d[3] = {double(world.x) - m_Position.x, double(world.y) - m_Position.y,
                             double(world.z) - m_Position.z};
        double out[3];
        for (int r = 0; r < 3; ++r) {
            out[r] = m_Inverse[r][0] * d[0] + m_Inverse[r][1] * d[1] + m_Inverse[r][2] * d[2];
        }
        return Vector_3D(static_cast<float>(out[0]), static_cast<float>(out[1]),
                         static_cast<float>(out[2]));
    }

  private:
    bool m_bPlaced = false;
    Vector_3D m_Position{0.0f, 0.0f, 0.0f};
    double m_Inverse[3][3] = {};
};

double Len(const Vector_3D& v) {
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

} // namespace

CStepDock::CStepDock(CChildView* view, QWidget* parent)
    : QDockWidget(QStringLiteral("Step by Step"), parent), m_pView(view) {
    setObjectName(QStringLiteral("stepDock"));
    setAllowedAreas(Qt::AllDockWidgetAreas);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);

    m_pMessage = new QLabel(content);
    m_pMessage->setObjectName(QStringLiteral("stepMessage"));
    m_pMessage->setWordWrap(true);
    layout->addWidget(m_pMessage);

    m_pPicture = new CStepPicture(content);
    m_pPicture->setObjectName(QStringLiteral("stepPicture"));

    auto* lists = new QSplitter(Qt::Vertical, content);
    const QString headers[2] = {QStringLiteral("Face points"), QStringLiteral("Section points")};
    for (int i = 0; i < 2; ++i) {
        m_pLists[i] = new QTreeWidget(lists);
        m_pLists[i]->setObjectName(i == 0 ? QStringLiteral("facePoints")
                                          : QStringLiteral("sectionPoints"));
        m_pLists[i]->setHeaderLabel(headers[i]);
        m_pLists[i]->setRootIsDecorated(true);
        // The current entry stays marked while the focus is elsewhere.
        QPalette palette = m_pLists[i]->palette();
        palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         palette.brush(QPalette::Active, QPalette::Highlight));
        palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                         palette.brush(QPalette::Active, QPalette::HighlightedText));
        m_pLists[i]->setPalette(palette);
    }

    auto* top = new QSplitter(Qt::Horizontal, content);
    top->addWidget(m_pPicture);
    top->addWidget(lists);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 2);

    m_pLog = new QListWidget(content);
    m_pLog->setObjectName(QStringLiteral("stepLog"));
    QPalette palette = m_pLog->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    m_pLog->setPalette(palette);

    auto* split = new QSplitter(Qt::Vertical, content);
    split->addWidget(top);
    split->addWidget(m_pLog);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    m_pBack = new QPushButton(QStringLiteral("Back"), content);
    m_pBack->setObjectName(QStringLiteral("stepBack"));
    m_pForward = new QPushButton(QStringLiteral("Forward"), content);
    m_pForward->setObjectName(QStringLiteral("stepForward"));
    m_pSaveSvg = new QPushButton(QStringLiteral("Save SVG..."), content);
    m_pSaveSvg->setObjectName(QStringLiteral("stepSaveSvg"));
    for (QPushButton* button : {m_pBack, m_pForward, m_pSaveSvg}) {
        // Clicking keeps the focus where it was, so the keys go on stepping.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    buttons->addWidget(m_pBack);
    buttons->addWidget(m_pForward);
    buttons->addStretch(1);
    buttons->addWidget(m_pSaveSvg);
    layout->addLayout(buttons);
    setWidget(content);

    connect(m_pBack, &QPushButton::clicked, this, [this] { StepBy(-1); });
    connect(m_pForward, &QPushButton::clicked, this, [this] { StepBy(1); });
    connect(m_pSaveSvg, &QPushButton::clicked, this, &CStepDock::OnSaveSvg);
    connect(m_pLog, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { GoToStep(m_pLog->row(item)); });

    // The keys reach the dock before the window's shortcuts (Right is Next Scene).
    installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(m_pPicture), static_cast<QWidget*>(m_pLog),
                       static_cast<QWidget*>(m_pLists[0]), static_cast<QWidget*>(m_pLists[1])}) {
        w->installEventFilter(this);
    }
    // Page Up / Page Down page through the cut faces wherever the focus is in the window,
    // while the dock is open.
    if (parent != nullptr) {
        m_pNextFace = new QShortcut(QKeySequence(Qt::Key_PageDown), parent);
        m_pPreviousFace = new QShortcut(QKeySequence(Qt::Key_PageUp), parent);
        m_pNextFace->setEnabled(false);
        m_pPreviousFace->setEnabled(false);
        connect(m_pNextFace, &QShortcut::activated, this, [this] { PageFace(1); });
        connect(m_pPreviousFace, &QShortcut::activated, this, [this] { PageFace(-1); });
    }
    if (m_pView != nullptr) {
        connect(m_pView, &CChildView::StateChanged, this, &CStepDock::SyncWithScene);
        connect(m_pView, &CChildView::FacePicked, this, [this](int side, int face) {
            PickFace(side == 0 ? FaceSide::Red : FaceSide::Blue, face);
        });
    }
    Refresh();
}

void CStepDock::Open() {
    if (m_pView != nullptr) {
        m_pView->PauseScene();
        m_pView->SetPicking(true);
    }
    show();
    raise();
    for (QShortcut* shortcut : {m_pNextFace, m_pPreviousFace}) {
        if (shortcut != nullptr) {
            shortcut->setEnabled(true);
        }
    }
    SyncWithScene();
    UpdateOverlay();
    m_pPicture->setFocus(Qt::OtherFocusReason);
}

void CStepDock::closeEvent(QCloseEvent* event) {
    for (QShortcut* shortcut : {m_pNextFace, m_pPreviousFace}) {
        if (shortcut != nullptr) {
            shortcut->setEnabled(false);
        }
    }
    if (m_pView != nullptr) {
        m_pView->SetPicking(false);
        m_pView->SetStepOverlay(std::nullopt);
    }
    QDockWidget::closeEvent(event);
    emit Closed();
}

void CStepDock::SyncWithScene() {
    if (!isVisible()) {
        return;
    }
    const CutRun* run = LatestCutRun();
    const unsigned serial = run != nullptr ? run->serial : 0;
    if (serial == m_RunSerial) {
        // The pair may have merged away or been hidden: the overlay follows.
        UpdateOverlay();
        return;
    }
    const bool hadRun = m_RunSerial != 0;
    m_RunSerial = serial;
    m_CutFaces.clear();
    m_Picked.reset();
    m_bRunGone = serial == 0 && hadRun;
    if (run != nullptr) {
        for (FaceSide side : {FaceSide::Red, FaceSide::Blue}) {
            for (int face : CutFaces(*run->blue, *run->red, side)) {
                m_CutFaces.push_back(PickedFace{side, face});
            }
        }
    }
    DropRecord(QString());
}

void CStepDock::DropRecord(const QString& message) {
    m_Record.reset();
    m_Step = -1;
    if (!message.isEmpty()) {
        m_pMessage->setText(message);
    }
    Refresh();
}

QString CStepDock::Message() const {
    return m_pMessage->text();
}

void CStepDock::PickFace(FaceSide side, int face) {
    const CutRun* run = LatestCutRun();
    if (run == nullptr || run->serial != m_RunSerial) {
        return;
    }
    m_Picked = PickedFace{side, face};
    const CPlaneObject& own = side == FaceSide::Red ? *run->red : *run->blue;
    const CPlaneObject& other = side == FaceSide::Red ? *run->blue : *run->red;
    StepPictureColours colours;
    if (const CPlaneArea* f = FaceAt(own, face)) {
        colours.face = ColourOf(f->m_Material);
    }
    if (!other.m_Faces.empty()) {
        colours.section = ColourOf(other.m_Faces.front()->m_Material);
    }
    ShowRecord(RecordFaceSteps(*run->blue, *run->red, side, face), colours);
}

void CStepDock::ShowRecord(FaceSteps record, const StepPictureColours& colours) {
    m_Record = std::move(record);
    m_Colours = colours;
    m_Step = m_Record->steps.empty() ? -1 : 0;
    m_pLog->clear(); // the lines of another record
    FillPointLists();
    Refresh();
}

void CStepDock::PageFace(int direction) {
    if (!isVisible() || m_CutFaces.empty()) {
        return;
    }
    const int n = static_cast<int>(m_CutFaces.size());
    int at = -1;
    if (m_Picked) {
        for (int i = 0; i < n; ++i) {
            if (m_CutFaces[i].side == m_Picked->side && m_CutFaces[i].face == m_Picked->face) {
                at = i;
            }
        }
    }
    const int next = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
    PickFace(m_CutFaces[next].side, m_CutFaces[next].face);
}

void CStepDock::StepBy(int delta) {
    GoToStep(m_Step + delta);
}

void CStepDock::GoToStep(int step) {
    if (!m_Record || m_Record->steps.empty()) {
        return;
    }
    m_Step = std::clamp(step, 0, static_cast<int>(m_Record->steps.size()) - 1);
    Refresh();
}

void CStepDock::GoToPhaseStart() {
    if (!m_Record || m_Step < 0) {
        return;
    }
    const auto& steps = m_Record->steps;
    int start = m_Step;
    while (start > 0 && steps[start - 1].phase == steps[m_Step].phase) {
        --start;
    }
    if (start == m_Step && start > 0) {
        // Already there: the start of the phase before.
        --start;
        while (start > 0 && steps[start - 1].phase == steps[m_Step - 1].phase) {
            --start;
        }
    }
    GoToStep(start);
}

void CStepDock::GoToPhaseEnd() {
    if (!m_Record || m_Step < 0) {
        return;
    }
    const auto& steps = m_Record->steps;
    const int last = static_cast<int>(steps.size()) - 1;
    int end = m_Step;
    while (end < last && steps[end + 1].phase == steps[m_Step].phase) {
        ++end;
    }
    if (end == m_Step && end < last) {
        // Already there: the end of the phase after.
        ++end;
        while (end < last && steps[end + 1].phase == steps[m_Step + 1].phase) {
            ++end;
        }
    }
    GoToStep(end);
}

void CStepDock::FillPointLists() {
    for (int list = 0; list < 2; ++list) {
        QTreeWidget* tree = m_pLists[list];
        tree->clear();
        if (!m_Record) {
            continue;
        }
        const auto& rings = m_Record->pointLists[list];
        for (std::size_t r = 0; r < rings.size(); ++r) {
            auto* ring = new QTreeWidgetItem(tree);
            ring->setText(0, QStringLiteral("Ring %1").arg(r + 1));
            int vertex = 0;
            for (const PointListEntry& e : rings[r]) {
                auto* item = new QTreeWidgetItem(ring);
                item->setText(
                    0, e.crossing == 0
                           ? QStringLiteral("P%1  %2").arg(++vertex).arg(Point(e.at))
                           : QStringLiteral("\u00d7%1  %2").arg(e.crossing).arg(Point(e.at)));
            }
        }
        tree->expandAll();
    }
}

void CStepDock::Refresh() {
    const bool steps = m_Record && !m_Record->steps.empty();
    m_pPicture->Show(m_Record ? &*m_Record : nullptr, m_Step, m_Colours);
    m_pBack->setEnabled(steps && m_Step > 0);
    m_pForward->setEnabled(steps && m_Step + 1 < static_cast<int>(m_Record->steps.size()));
    m_pSaveSvg->setEnabled(steps);

    // The log: every step so far, the current one selected.
    const int lines = steps ? m_Step + 1 : 0;
    while (m_pLog->count() > lines) {
        delete m_pLog->takeItem(m_pLog->count() - 1);
    }
    for (int i = m_pLog->count(); i < lines; ++i) {
        const RecordedStep& s = m_Record->steps[static_cast<std::size_t>(i)];
        m_pLog->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(QString::fromStdString(s.text)));
    }
    if (lines > 0) {
        m_pLog->setCurrentRow(lines - 1);
        m_pLog->scrollToItem(m_pLog->item(lines - 1));
    }

    for (int list = 0; list < 2; ++list) {
        QTreeWidget* tree = m_pLists[list];
        QTreeWidgetItem* current = nullptr;
        if (steps) {
            const RecordedStep& s = m_Record->steps[static_cast<std::size_t>(m_Step)];
            if (s.list == list && s.ring >= 0 && s.ring < tree->topLevelItemCount()) {
                QTreeWidgetItem* ring = tree->topLevelItem(s.ring);
                if (s.entry >= 0 && s.entry < ring->childCount()) {
                    current = ring->child(s.entry);
                }
            }
        }
        tree->clearSelection();
        tree->setCurrentItem(current);
        if (current != nullptr) {
            current->setSelected(true);
            tree->scrollToItem(current);
        }
    }

    QString message;
    if (m_Record) {
        const QString face =
            QStringLiteral("%1 face %2").arg(SideName(m_Record->side)).arg(m_Record->face);
        if (!m_Record->valid) {
            message = QString::fromStdString(m_Record->error);
        } else if (!steps) {
            message = QStringLiteral("%1: no steps recorded for this face.").arg(face);
        } else {
            const RecordedStep& s = m_Record->steps[static_cast<std::size_t>(m_Step)];
            message = QStringLiteral("%1%2: step %3 of %4 (%5)")
                          .arg(face)
                          .arg(m_Record->cut ? QString() : QStringLiteral(" (not cut by the run)"))
                          .arg(m_Step + 1)
                          .arg(m_Record->steps.size())
                          .arg(QLatin1String(PhaseName(s.phase)));
        }
    } else if (m_bRunGone) {
        message = QStringLiteral("The run is gone: press Enter to cut the pair again.");
    } else if (m_RunSerial == 0) {
        message = QStringLiteral("No cut run: press Enter to cut the pair, then pick a face.");
    } else if (m_CutFaces.empty()) {
        message = QStringLiteral("Click a face in the view to see how the run cut it.");
    } else {
        message = QStringLiteral("Click a face in the view, or press Page Down / Page Up for "
                                 "the %1 faces the run cut (red, then blue).")
                      .arg(m_CutFaces.size());
    }
    m_pMessage->setText(message);
    UpdateOverlay();
}

void CStepDock::UpdateOverlay() {
    if (m_pView == nullptr) {
        return;
    }
    const CutRun* run = LatestCutRun();
    if (!isVisible() || !m_Record || !m_Picked || run == nullptr || run->serial != m_RunSerial) {
        m_pView->SetStepOverlay(std::nullopt);
        return;
    }
    const FaceSteps& r = *m_Record;
    const CPlaneObject& own = m_Picked->side == FaceSide::Red ? *run->red : *run->blue;
    const CPlaneArea* face = FaceAt(own, m_Picked->face);
    StepOverlay overlay;
    if (face != nullptr && face->m_Vertices.size() >= 3) {
        for (const Vector_3D* v : face->m_Vertices) {
            overlay.face.push_back(*v);
        }
        // The square: about the face's centre, along the frame's axes (or the face's first
        // edge).
        double c[3] = {0.0, 0.0, 0.0};
        for (const Vector_3D& v : overlay.face) {
            c[0] += v.x;
            c[1] += v.y;
            c[2] += v.z;
        }
        for (double& x : c) {
            x /= static_cast<double>(overlay.face.size());
        }
        Vector_3D ax = r.axisX, ay = r.axisY;
        if (Len(ax) < 0.5 || Len(ay) < 0.5) {
            const Vector_3D& a = overlay.face[0];
            const Vector_3D& b = overlay.face[1];
            ax = Normalized(b - a);
            ay = CrossProduct(ax, Normalized(face->m_Normal));
        }
        // Half its width: a little more than the face and the whole section reach.
        const auto reach = [&c](const Vector_3D& v) {
            return std::sqrt((v.x - c[0]) * (v.x - c[0]) + (v.y - c[1]) * (v.y - c[1]) +
                             (v.z - c[2]) * (v.z - c[2]));
        };
        double half = 0.0;
        for (const Vector_3D& v : overlay.face) {
            half = std::max(half, 1.5 * reach(v));
        }
        for (const auto& ring : r.sectionRings) {
            for (const Vector_2D& p : ring) {
                half = std::max(half, 1.15 * reach(Lift(r, p)));
            }
        }
        const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            const double sx = signs[k][0] * half, sy = signs[k][1] * half;
            overlay.square[static_cast<std::size_t>(k)] =
                Vector_3D(static_cast<float>(c[0] + sx * ax.x + sy * ay.x),
                          static_cast<float>(c[1] + sx * ax.y + sy * ay.y),
                          static_cast<float>(c[2] + sx * ax.z + sy * ay.z));
        }
        overlay.hasSquare = half > 0.0;
    }
    if (m_Step >= 0) {
        const RecordedStep& s = r.steps[static_cast<std::size_t>(m_Step)];
        for (int i = 0; i < std::min(s.chords, static_cast<int>(r.chords.size())); ++i) {
            overlay.chords.push_back({r.chords[static_cast<std::size_t>(i)].ends[0],
                                      r.chords[static_cast<std::size_t>(i)].ends[1]});
        }
        for (int i = 0; i < std::min(s.sectionRings, static_cast<int>(r.sectionRings.size()));
             ++i) {
            std::vector<Vector_3D> ring;
            for (const Vector_2D& p : r.sectionRings[static_cast<std::size_t>(i)]) {
                ring.push_back(Lift(r, p));
            }
            overlay.sectionRings.push_back(std::move(ring));
        }
        if (s.phase == StepPhase::Lift) {
            for (int i = 0; i < std::min(s.lifted, static_cast<int>(r.lifted.size())); ++i) {
                if (!r.lifted[static_cast<std::size_t>(i)].empty()) {
                    overlay.lifted.push_back(r.lifted[static_cast<std::size_t>(i)].front());
                }
            }
        }
    }
    // On the face as the pair shows it, while its unit is there and shown.
    const CGLObject* unit = m_Picked->side == FaceSide::Red ? g_pRedUnit : g_pBlueUnit;
    const bool shown = unit != nullptr && unit->m_pSolid != nullptr && unit->m_pParent == nullptr &&
                       (m_pView->ShowsSolids() || !m_pView->ShowSolidsApplies());
    const UnitCoordinates toUnit(
        !shown ? nullptr
               : (m_Picked->side == FaceSide::Red ? &run->redPlacement : &run->bluePlacement));
    if (toUnit.Placed()) {
        overlay.placed = true;
        overlay.position = unit->m_Position;
        for (int k = 0; k < 3; ++k) {
            overlay.rotation[k] = unit->m_Rotation[k];
            overlay.scale[k] = unit->m_Scale[k];
        }
        for (Vector_3D& v : overlay.face) {
            v = toUnit(v);
        }
        for (Vector_3D& v : overlay.square) {
            v = toUnit(v);
        }
        for (auto& chord : overlay.chords) {
            chord = {toUnit(chord[0]), toUnit(chord[1])};
        }
        for (auto* rings : {&overlay.sectionRings, &overlay.lifted}) {
            for (auto& ring : *rings) {
                for (Vector_3D& v : ring) {
                    v = toUnit(v);
                }
            }
        }
    }
    m_pView->SetStepOverlay(std::move(overlay));
}

bool CStepDock::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const Qt::KeyboardModifiers others = modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier) {
        return false;
    }
    switch (key) {
    case Qt::Key_Left:
        shift ? GoToPhaseStart() : StepBy(-1);
        return true;
    case Qt::Key_Right:
        shift ? GoToPhaseEnd() : StepBy(1);
        return true;
    case Qt::Key_PageDown:
        PageFace(1);
        return !shift;
    case Qt::Key_PageUp:
        PageFace(-1);
        return !shift;
    default:
        return false;
    }
}

bool CStepDock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        const bool ours =
            k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_PageUp || k == Qt::Key_PageDown;
        const Qt::KeyboardModifiers others =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (ours && others == Qt::NoModifier) {
            if (event->type() == QEvent::ShortcutOverride) {
                // Taken here, so the window's shortcut (Right: Next Scene) does not fire.
                event->accept();
                return true;
            }
            HandleKey(k, key->modifiers());
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

QString CStepDock::ChooseSvgPath() {
    QString name = QStringLiteral("step.svg");
    if (m_Record) {
        name = QStringLiteral("%1_face_%2_step_%3.svg")
                   .arg(m_Record->side == FaceSide::Red ? QStringLiteral("red")
                                                        : QStringLiteral("blue"))
                   .arg(m_Record->face)
                   .arg(m_Step + 1);
    }
    QFileDialog dialog(window(), QStringLiteral("Save SVG"));
    PrepareFileDialog(dialog, m_SvgFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("SVG pictures (*.svg)"));
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

void CStepDock::OnSaveSvg() {
    if (!m_Record || m_Step < 0) {
        return;
    }
    QString path = ChooseSvgPath();
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".svg");
    }
    const QString problem = m_pPicture->WriteSvg(path);
    if (!problem.isEmpty()) {
        QMessageBox::warning(window(), QStringLiteral("Save SVG"),
                             QStringLiteral("The picture was not saved: %1.").arg(problem));
        return;
    }
    m_SvgFolder = QFileInfo(path).absolutePath();
}
