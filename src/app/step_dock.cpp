/*
 * Shows how the latest cut run worked out one face, step by step, as a picture, two point lists, a
 * log and an overlay in the view. A click in the view, paging or a typed number all lead to
 * PickFace, which records the face's steps and hands them to ShowRecord; from then on m_Step
 * selects the step and Refresh redraws the widgets from m_Record and m_Step. SyncWithScene
 * compares the run's serial with m_RunSerial and drops the record when the run has changed.
 * PickFace, JumpToFace and UpdateOverlay touch the run's solids only while the two serials match.
 */
#include "step_dock.h"

#include <QCloseEvent>
#include <QComboBox>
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
#include <QSpinBox>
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
#include "state_pane.h"
#include "step_palette.h"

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

// The index counts from 0. Anything outside the solid gives null, so a bad index ends in an
// overlay without a face and not in a read past the end.
const CPlaneArea* FaceAt(const CPlaneObject& solid, int index) {
    if (index < 0 || index >= static_cast<int>(solid.m_Faces.size())) {
        return nullptr;
    }
    auto it = solid.m_Faces.begin();
    std::advance(it, index);
    return *it;
}

QString Coordinate(double v) {
    return QString::number(v, 'f', 3);
}

// Faces are stored from 0 and shown from 1, here as in the jump box and the SVG name: face 0 of
// the red solid reads "Red face 1".
QString FaceName(const FaceSteps& r) {
    return QStringLiteral("%1 face %2").arg(SideName(r.side)).arg(r.face + 1);
}

// The legend of the picture and the overlay: a swatch and a name for each layer, then
// what in / out mean.
QString LegendHtml() {
    QString html;
    for (const step_palette::LegendEntry& entry : step_palette::kLegend) {
        html += QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2 &nbsp; ")
                    .arg(StepColour(entry.colour).name(), QString::fromUtf8(entry.name));
    }
    return html + QStringLiteral("<br><small>%1</small>")
                      .arg(QString::fromUtf8(step_palette::kDerivedNote).toHtmlEscaped());
}

Vector_3D Lift(const FaceSteps& r, const Vector_2D& p) {
    return Vector_3D(static_cast<float>(r.origin.x + p.x * r.axisX.x + p.y * r.axisY.x),
                     static_cast<float>(r.origin.y + p.x * r.axisX.y + p.y * r.axisY.y),
                     static_cast<float>(r.origin.z + p.x * r.axisX.z + p.y * r.axisY.z));
}

double Len(const Vector_3D& v) {
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

} // namespace

// Builds the widgets, then the connections, and calls Refresh last because that writes to nearly
// all of them. The widgets belong to content through Qt's parent chain, and setWidget gives
// content to the dock.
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
        // A column for each coordinate, so both show at the dock's width.
        m_pLists[i]->setColumnCount(3);
        m_pLists[i]->setHeaderLabels({headers[i], QStringLiteral("x"), QStringLiteral("y")});
        m_pLists[i]->setRootIsDecorated(true);
        m_pLists[i]->setIndentation(10);
        m_pLists[i]->header()->setStretchLastSection(false);
        m_pLists[i]->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // The current entry stays marked while the focus is elsewhere.
        QPalette palette = m_pLists[i]->palette();
        palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         palette.brush(QPalette::Active, QPalette::Highlight));
        palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                         palette.brush(QPalette::Active, QPalette::HighlightedText));
        m_pLists[i]->setPalette(palette);
    }

    m_pLog = new QListWidget(content);
    m_pLog->setObjectName(QStringLiteral("stepLog"));
    // Long lines wrap rather than scroll sideways.
    m_pLog->setWordWrap(true);
    m_pLog->setTextElideMode(Qt::ElideNone);
    m_pLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pLog->setResizeMode(QListView::Adjust);
    QPalette palette = m_pLog->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    m_pLog->setPalette(palette);

    // The picture, the lists and the log one above the other, each the dock's full width:
    // beside the picture the lists' x and y columns would be cut off.
    auto* split = new QSplitter(Qt::Vertical, content);
    split->addWidget(m_pPicture);
    split->addWidget(lists);
    split->addWidget(m_pLog);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 2);
    layout->addWidget(split, 1);

    m_pLegend = new QLabel(LegendHtml(), content);
    m_pLegend->setObjectName(QStringLiteral("stepLegend"));
    m_pLegend->setWordWrap(true);
    m_pLegend->setTextFormat(Qt::RichText);
    layout->addWidget(m_pLegend);

    auto* buttons = new QHBoxLayout;
    m_pBack = new QPushButton(QStringLiteral("Back"), content);
    m_pBack->setObjectName(QStringLiteral("stepBack"));
    m_pForward = new QPushButton(QStringLiteral("Forward"), content);
    m_pForward->setObjectName(QStringLiteral("stepForward"));
    m_pSaveSvg = new QPushButton(QStringLiteral("Save SVG..."), content);
    m_pSaveSvg->setObjectName(QStringLiteral("stepSaveSvg"));
    m_pFit = new QPushButton(QStringLiteral("Fit"), content);
    m_pFit->setObjectName(QStringLiteral("stepFit"));
    m_pFit->setToolTip(QStringLiteral("Fit the picture to the step again (Home)"));
    for (QPushButton* button : {m_pBack, m_pForward, m_pSaveSvg, m_pFit}) {
        // Clicking keeps the focus where it was, so the keys go on stepping.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    buttons->addWidget(m_pBack);
    buttons->addWidget(m_pForward);
    buttons->addWidget(m_pFit);
    buttons->addStretch(1);
    // A face by its number.
    m_pJumpSide = new QComboBox(content);
    m_pJumpSide->setObjectName(QStringLiteral("stepJumpSide"));
    m_pJumpSide->addItems({QStringLiteral("Red face"), QStringLiteral("Blue face")});
    m_pJumpNumber = new QSpinBox(content);
    m_pJumpNumber->setObjectName(QStringLiteral("stepJumpNumber"));
    // The lowest number is 1 as faces are shown from 1; the upper limit is only a bound for
    // typing, and JumpToFace checks the number against the solid.
    m_pJumpNumber->setRange(1, 1000000);
    m_pJumpNumber->setToolTip(QStringLiteral("Enter: show this face"));
    auto* go = new QPushButton(QStringLiteral("Show"), content);
    go->setObjectName(QStringLiteral("stepJumpGo"));
    go->setAutoDefault(false);
    buttons->addWidget(m_pSaveSvg);
    auto* jumpRow = new QHBoxLayout;
    jumpRow->addWidget(new QLabel(QStringLiteral("Go to"), content));
    jumpRow->addWidget(m_pJumpSide);
    jumpRow->addWidget(m_pJumpNumber);
    jumpRow->addWidget(go);
    jumpRow->addStretch(1);
    layout->addLayout(jumpRow);
    const auto jump = [this] {
        JumpToFace(m_pJumpSide->currentIndex() == 0 ? FaceSide::Red : FaceSide::Blue,
                   m_pJumpNumber->value());
    };
    connect(go, &QPushButton::clicked, this, jump);
    m_pJumpNumber->installEventFilter(this);
    // editingFinished comes on Enter and also when the box loses the focus. Enter leaves the focus
    // in the box, so the test keeps a mere click elsewhere from changing the face; a click on Show
    // jumps once, through its own signal.
    connect(m_pJumpNumber, &QSpinBox::editingFinished, this, [this, jump] {
        if (m_pJumpNumber->hasFocus()) {
            jump();
        }
    });
    layout->addLayout(buttons);
    setWidget(content);

    connect(m_pBack, &QPushButton::clicked, this, [this] { StepBy(-1); });
    connect(m_pForward, &QPushButton::clicked, this, [this] { StepBy(1); });
    connect(m_pSaveSvg, &QPushButton::clicked, this, &CStepDock::OnSaveSvg);
    connect(m_pFit, &QPushButton::clicked, m_pPicture, &CStepPicture::ResetView);
    // The log holds steps 0 to m_Step in order, so a row is a step index. Clicking an earlier line
    // goes back to it, and Refresh drops the lines after it.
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
        // The shortcuts belong to the parent window and start disabled; Open turns them on and
        // closeEvent turns them off, so they don't take the two keys while the dock is closed.
        // Without a parent neither is made, hence the null tests in both places.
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

// show() has to come before SyncWithScene, which returns at once while the dock is hidden. Focus
// goes to the picture because its key events pass through eventFilter, so the arrow keys step
// straight away.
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

// Picking stops and the overlay goes, as both belong to an open dock. The record, the picked face
// and the step stay, so opening again on the same run shows the same step.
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

// Runs on every StateChanged, so it must be cheap when nothing happened: an equal serial ends it
// with just the overlay. While hidden it does nothing, and Open catches up.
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
    m_PieceFaces = 0;
    m_Picked.reset();
    // Set only on the change from a run to none, so Refresh can tell a run that went away from one
    // never made.
    m_bRunGone = serial == 0 && hadRun;
    if (run != nullptr) {
        // The faces that keep a piece show the whole method: they come first.
        std::vector<PickedFace> rest;
        for (FaceSide side : {FaceSide::Red, FaceSide::Blue}) {
            std::vector<int> withPiece;
            const std::vector<int> cut =
                CutFaces(*run->blue, *run->red, side, &withPiece, run->operation);
            std::size_t next = 0;
            // withPiece is read with one cursor, which relies on it listing its faces in the same
            // order as cut. With cut 2, 5, 7 and withPiece 5, face 5 goes into m_CutFaces while 2
            // and 7 go into rest.
            for (int face : cut) {
                if (next < withPiece.size() && withPiece[next] == face) {
                    m_CutFaces.push_back(PickedFace{side, face});
                    ++next;
                } else {
                    rest.push_back(PickedFace{side, face});
                }
            }
        }
        // Taken before rest is appended: it marks the border between faces with a piece and those
        // without. The order is red then blue in both groups.
        m_PieceFaces = static_cast<int>(m_CutFaces.size());
        m_CutFaces.insert(m_CutFaces.end(), rest.begin(), rest.end());
    }
    DropRecord(QString());
}

// m_Record is reset first because FillPointLists and Refresh read it: without a record they leave
// the lists and the log empty and disable Back, Forward and Save SVG. A step of -1 means there is
// none.
void CStepDock::DropRecord(const QString& message) {
    m_Record.reset();
    m_Step = -1;
    // Nothing of the old face stays: the lists, the log and the picture go with it.
    m_pLog->clear();
    FillPointLists();
    if (!message.isEmpty()) {
        m_pMessage->setText(message);
    }
    Refresh();
}

QString CStepDock::Message() const {
    return m_pMessage->text();
}

// A pick can arrive after the run has changed but before the dock has synced; the face number
// could then belong to another solid, so it is ignored.
void CStepDock::PickFace(FaceSide side, int face) {
    const CutRun* run = LatestCutRun();
    if (run == nullptr || run->serial != m_RunSerial) {
        return;
    }
    m_Picked = PickedFace{side, face};
    // "Go to" shows the face on view, however it was reached (click, paging, typing).
    m_pJumpSide->setCurrentIndex(side == FaceSide::Red ? 0 : 1);
    // setValue doesn't emit editingFinished, so this doesn't start another jump.
    m_pJumpNumber->setValue(face + 1);
    // The palette's colours, as the overlay draws them.
    ShowRecord(RecordFaceSteps(*run->blue, *run->red, side, face, run->operation),
               StepPictureColours{});
}

// number is the one shown to the user, from 1. A number beyond the solid leaves the face on view
// as it is and only changes the message.
void CStepDock::JumpToFace(FaceSide side, int number) {
    const CutRun* run = LatestCutRun();
    if (run == nullptr || run->serial != m_RunSerial) {
        return;
    }
    const CPlaneObject& own = side == FaceSide::Red ? *run->red : *run->blue;
    const int count = static_cast<int>(own.m_Faces.size());
    if (number < 1 || number > count) {
        m_pMessage->setText(
            QStringLiteral("The %1 solid has faces 1 to %2: there is no face %3.")
                .arg(side == FaceSide::Red ? QStringLiteral("red") : QStringLiteral("blue"))
                .arg(count)
                .arg(number));
        return;
    }
    PickFace(side, number - 1);
}

// Starts a record at its first step, or at -1 when it has none. m_Picked isn't touched, so
// PickFace sets it beforehand; the overlay and the "x of y" text need it. The log is cleared
// because Refresh only adds or removes lines at its end and would keep those of the record before.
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
    // With no picked cut face, paging starts at the first face forwards or the last backwards.
    // Otherwise it goes round: adding n keeps the left side of % from going negative, so with 5
    // faces, going back from 0 gives (0 - 1 + 5) % 5 = 4.
    const int next = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
    PickFace(m_CutFaces[next].side, m_CutFaces[next].face);
}

void CStepDock::StepBy(int delta) {
    GoToStep(m_Step + delta);
}

// All stepping ends here, so the clamp is what keeps m_Step a valid index: with 9 steps, 12
// becomes 8 and -1 becomes 0. Without steps m_Step stays at -1.
void CStepDock::GoToStep(int step) {
    if (!m_Record || m_Record->steps.empty()) {
        return;
    }
    m_Step = std::clamp(step, 0, static_cast<int>(m_Record->steps.size()) - 1);
    Refresh();
}

// Goes back to the first step of the phase, and from there to the first step of the phase before.
// With steps Section, Section, Frame, Frame at 0 to 3, step 3 leads to 2 and step 2 to 0. At step
// 0 nothing moves.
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
        // start has moved by one already, so m_Step - 1 names the phase being walked through.
        while (start > 0 && steps[start - 1].phase == steps[m_Step - 1].phase) {
            --start;
        }
    }
    GoToStep(start);
}

// The mirror of GoToPhaseStart: with the same four steps, 0 leads to 1 and 1 leads to 3; the last
// step stays.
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

// Tree positions must follow pointLists exactly, ring by ring and entry by entry, because Refresh
// finds the current point by those indices. Leaving out or sorting entries would mark the wrong
// line.
void CStepDock::FillPointLists() {
    for (int list = 0; list < 2; ++list) {
        QTreeWidget* tree = m_pLists[list];
        tree->clear();
        if (!m_Record) {
            continue;
        }
        // The recorder's names: P1, P2, ... of the face, S1, S2, ... of the section, counted
        // across the rings; a crossing by its number.
        const auto& rings = m_Record->pointLists[list];
        const QString prefix = list == 0 ? QStringLiteral("P") : QStringLiteral("S");
        const QString owner = list == 0 ? QStringLiteral("face") : QStringLiteral("section");
        // Set outside the ring loop, and crossings don't advance it: a ring of P1, a crossing and
        // P2 is followed by P3 in the next ring.
        int vertex = 0;
        for (std::size_t r = 0; r < rings.size(); ++r) {
            auto* ring = new QTreeWidgetItem(tree);
            ring->setText(0, QStringLiteral("Ring %1").arg(r + 1));
            for (const PointListEntry& e : rings[r]) {
                auto* item = new QTreeWidgetItem(ring);
                const QString name = e.crossing == 0 ? prefix + QString::number(++vertex)
                                                     : QStringLiteral("\u00d7%1").arg(e.crossing);
                item->setText(0, name);
                item->setText(1, Coordinate(e.at.x));
                item->setText(2, Coordinate(e.at.y));
                item->setToolTip(0,
                                 e.crossing == 0
                                     ? QStringLiteral("point %1 of the %2 (%3, %4)")
                                           .arg(name, owner, Coordinate(e.at.x), Coordinate(e.at.y))
                                     : QStringLiteral("crossing %1 (%2, %3)")
                                           .arg(e.crossing)
                                           .arg(Coordinate(e.at.x), Coordinate(e.at.y)));
                for (int column = 1; column < 3; ++column) {
                    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
                }
            }
        }
        tree->expandAll();
    }
}

// Brings the widgets and the overlay into line with m_Record and m_Step; callers change those
// first and then call it. It also runs without a record, as it does at construction.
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
            // A step that points at no list entry fails these tests, and the lists then show no
            // current entry.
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
        QString face = FaceName(*m_Record);
        // The position is given only when the record is that of the picked face; a record handed
        // straight to ShowRecord may belong to no pick.
        if (m_Picked && m_Picked->side == m_Record->side && m_Picked->face == m_Record->face) {
            const auto at =
                std::find_if(m_CutFaces.begin(), m_CutFaces.end(), [this](const PickedFace& f) {
                    return f.side == m_Picked->side && f.face == m_Picked->face;
                });
            if (at != m_CutFaces.end()) {
                const int i = static_cast<int>(at - m_CutFaces.begin());
                // i counts over both groups, the text within one. With 7 cut faces, 3 of them with
                // a piece, i = 4 reads "cut face without a piece, 2 of 4".
                face += i < m_PieceFaces
                            ? QStringLiteral(" (cut face with a piece, %1 of %2)")
                                  .arg(i + 1)
                                  .arg(m_PieceFaces)
                            : QStringLiteral(" (cut face without a piece, %1 of %2)")
                                  .arg(i - m_PieceFaces + 1)
                                  .arg(m_CutFaces.size() - static_cast<std::size_t>(m_PieceFaces));
            }
        }
        if (m_Record->valid && m_Record->operation != SolidOperation::Intersection) {
            // Which part of the face the run's operation keeps.
            const bool red = m_Record->side == FaceSide::Red;
            face += QStringLiteral(" (%1: the part %2 the %3 solid%4)")
                        .arg(QLatin1String(OperationTitle(m_Record->operation)),
                             m_Record->outsidePart ? QStringLiteral("outside")
                                                   : QStringLiteral("inside"),
                             red ? QStringLiteral("blue") : QStringLiteral("red"),
                             m_Record->turned ? QStringLiteral(", turned") : QString());
        }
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
        // This case is tested before the next one, since m_RunSerial is 0 in both.
        message = QStringLiteral("The run is gone: press Enter to cut the pair again.");
    } else if (m_RunSerial == 0) {
        message = QStringLiteral("No cut run: press Enter to cut the pair, then pick a face.");
    } else if (m_CutFaces.empty()) {
        message = QStringLiteral("Click a face in the view to see how the run cut it.");
    } else if (m_PieceFaces == 0) {
        // Solids apart, or red's pieces none and blue's none: no first group to offer.
        message = QStringLiteral("Click a face in the view, or press Page Down / Page Up for "
                                 "the %1 faces the run cut; none of them keeps a piece.")
                      .arg(m_CutFaces.size());
    } else {
        message = QStringLiteral("Click a face in the view, or press Page Down / Page Up for "
                                 "the %1 faces the run cut: first the %2 that keep a piece "
                                 "(red, then blue), then the others.")
                      .arg(m_CutFaces.size())
                      .arg(m_PieceFaces);
    }
    m_pMessage->setText(message);
    UpdateOverlay();
}

// Builds a fresh overlay from the record and the run's own solid, or takes the overlay away when
// the dock is hidden, nothing is picked or the run has changed. The face's vertices are copied, so
// its outline holds no pointers into the run.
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
        // An axis shorter than 0.5 is taken as not set. The first edge then gives one direction,
        // and its cross product with the normal gives one at right angles to it in the face's
        // plane.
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
        // With corners 2 from the centre, half becomes 1.5 * 2 = 3; a section point at 4 then
        // widens it to 1.15 * 4 = 4.6. All the record's section rings count, not just those of the
        // current step, so the square keeps its size while stepping.
        double half = 0.0;
        for (const Vector_3D& v : overlay.face) {
            half = std::max(half, 1.5 * reach(v));
        }
        for (const auto& ring : r.sectionRings) {
            for (const Vector_2D& p : ring) {
                half = std::max(half, 1.15 * reach(Lift(r, p)));
            }
        }
        // The corners go round the square, so neighbours in the array share an edge; in another
        // order they would no longer trace the outline.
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
    // The step holds counts, not geometry: chords = 3 means that the first three chords of the
    // record are shown by now. std::min keeps such a count within the record.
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
        // Only the Lift phase shows lifted entries, and of each just the front element; an empty
        // entry is skipped because front() on it is undefined.
        if (s.phase == StepPhase::Lift) {
            for (int i = 0; i < std::min(s.lifted, static_cast<int>(r.lifted.size())); ++i) {
                if (!r.lifted[static_cast<std::size_t>(i)].empty()) {
                    overlay.lifted.push_back(r.lifted[static_cast<std::size_t>(i)].front());
                }
            }
        }
    }
    // Where it is drawn is read from the scene when it is drawn (step_overlay.h).
    overlay.side = m_Picked->side;
    m_pView->SetStepOverlay(std::move(overlay));
}

// Shift turns single steps into phase jumps. Ctrl, Alt and the like make it return false, so such
// combinations are not taken here; the keypad flag is masked out so that keypad arrows work too.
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
    case Qt::Key_Home:
        m_pPicture->ResetView();
        return true;
    default:
        return false;
    }
}

// Qt asks with ShortcutOverride before it fires a shortcut; accepting it makes the key arrive as
// an ordinary KeyPress, which comes through here a second time and reaches HandleKey. Both passes
// must therefore agree on which keys are taken.
bool CStepDock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (watched == m_pJumpNumber) {
            // Enter there shows the face typed (never Start Clipping); the number's own
            // keys stay its own.
            if (event->type() == QEvent::ShortcutOverride &&
                (k == Qt::Key_Return || k == Qt::Key_Enter)) {
                // The Enter that follows as a KeyPress goes on to the spin box, whose
                // editingFinished starts the jump.
                event->accept();
                return true;
            }
            return QDockWidget::eventFilter(watched, event);
        }
        const bool ours = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_PageUp ||
                          k == Qt::Key_PageDown || k == Qt::Key_Home;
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

// Offers a name made of the face and step as shown, such as red_face_4_step_2.svg, and hands
// PrepareFileDialog the folder of the last saved picture. Cancelling gives an empty string, which
// OnSaveSvg takes as a quiet end.
QString CStepDock::ChooseSvgPath() {
    QString name = QStringLiteral("step.svg");
    if (m_Record) {
        name = QStringLiteral("%1_face_%2_step_%3.svg")
                   .arg(m_Record->side == FaceSide::Red ? QStringLiteral("red")
                                                        : QStringLiteral("blue"))
                   .arg(m_Record->face + 1)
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
    // The comparison ignores case: "a.SVG" stays, "a" becomes "a.svg".
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".svg");
    }
    // WriteSvg reports by text: empty means written, anything else is the reason shown to the
    // user.
    const QString problem = m_pPicture->WriteSvg(path, SvgCaption());
    if (!problem.isEmpty()) {
        QMessageBox::warning(window(), QStringLiteral("Save SVG"),
                             QStringLiteral("The picture was not saved: %1.").arg(problem));
        return;
    }
    // Remembered only after a picture was written, so a failed or cancelled save doesn't change
    // the folder.
    m_SvgFolder = QFileInfo(path).absolutePath();
    if (m_pView != nullptr) {
        emit m_pView->StatusMessage(QStringLiteral("Step by Step picture written to %1")
                                        .arg(QDir::toNativeSeparators(path)));
    }
}

// Gives two lines, the place and the step's own text. The first reads, for example, "red box, face
// 4: step 2 of 9 (Section)"; without a step the list is empty.
QStringList CStepDock::SvgCaption() const {
    if (!m_Record || m_Step < 0) {
        return {};
    }
    // The solid by its shape while the pair is there; by its colour alone after that.
    QString solid =
        m_Record->side == FaceSide::Red ? QStringLiteral("red") : QStringLiteral("blue");
    const CGLObject* unit = m_Record->side == FaceSide::Red ? g_pRedUnit : g_pBlueUnit;
    if (unit != nullptr && unit->m_ShapeCode != 0) {
        if (const char* name = ShapeName(unit->m_ShapeCode)) {
            solid += QLatin1Char(' ') + QString::fromUtf8(name);
        }
    }
    const RecordedStep& s = m_Record->steps[static_cast<std::size_t>(m_Step)];
    return {QStringLiteral("%1, face %2: step %3 of %4 (%5)")
                .arg(solid)
                .arg(m_Record->face + 1)
                .arg(m_Step + 1)
                .arg(m_Record->steps.size())
                .arg(QLatin1String(PhaseName(s.phase))),
            QStringLiteral("%1. %2").arg(m_Step + 1).arg(QString::fromStdString(s.text))};
}
