#include "childview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "api/catalogue_solid.h"
#include "application.h"
#include "dlghelp.h"
#include "draw.h"
#include "export.h"
#include "file_dialogs.h"
#include "geometry/random.h"
#include "model/solid.h"
#include "picking.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "window_system.h"

CChildView* g_pView = nullptr;
float g_NearPlane = 1.0f;
float g_FarPlane = 20.0f;

std::optional<unsigned> CChildView::s_FixedSeed;

namespace {

// The seed of the latest SeedRandomFromClock and the sequence's state right after it: a
// pair built from that state is the seed's first.
unsigned g_Seed = 1;
RandomState g_SeededState;

} // namespace

void SeedRandomFromClock() {
    g_Seed = CChildView::s_FixedSeed ? *CChildView::s_FixedSeed
                                     : static_cast<unsigned>(std::time(nullptr));
    SeedRandom(g_Seed);
    g_SeededState = SaveRandom();
}

CChildView::CChildView(QWidget* parent) : QOpenGLWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
    g_pView = this;
    SeedRandomFromClock();
    // InitGL runs from initializeGL, once Qt has made the context current.
    connect(&m_Timer, &QTimer::timeout, this, &CChildView::OnTimer);
    // main() clears the scene once the event loop ends, before the view is deleted.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_Live.Stop(); });
    }
    m_Timer.start(kTickMs);
    m_pHelpDlg = new CDlgHelp(this);
}

CChildView::~CChildView() {
    m_Timer.stop();
    m_Live.Stop();
    delete m_pHelpDlg;
    m_pHelpDlg = nullptr;
    if (g_pView == this) {
        g_pView = nullptr;
    }
}

void CChildView::initializeGL() {
    InitGL();
    m_bGLReady = true;
}

void CChildView::InitGL() {
    const QRect clientRect(0, 0, width(), height());
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);

    const double aspect = clientRect.height() != 0 ? static_cast<double>(clientRect.width()) /
                                                         static_cast<double>(clientRect.height())
                                                   : 1.0;
    g_NearPlane = 1.0f;
    g_FarPlane = 20.0f;
    m_Distance = kStartDistance;

    SeedRandomFromClock();

    // Given with the identity modelview, the light stays fixed relative to the viewer:
    // left of and behind the camera.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position[4] = {-20.0f, 0.0f, 20.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHT1);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, aspect, g_NearPlane, g_FarPlane);
    glMatrixMode(GL_MODELVIEW);

    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glClearColor(1.0f, 0.96f, 0.866f, 1.0f);
    glClearDepth(1.0);
}

void CChildView::resizeGL(int w, int h) {
    const qreal ratio = devicePixelRatioF();
    OnSize(qRound(w * ratio), qRound(h * ratio));
}

void CChildView::OnSize(int cx, int cy) {
    if (!m_bGLReady) {
        return;
    }
    if (cy == 0) {
        cy = 1;
    }
    glViewport(0, 0, cx, cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(cx) / static_cast<double>(cy), g_NearPlane,
                   g_FarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CChildView::paintGL() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glTranslatef(0.0f, 0.0f, -m_Distance);
    glRotatef(m_RotX, 1.0f, 0.0f, 0.0f);
    glRotatef(m_RotY, 0.0f, 1.0f, 0.0f);
    glRotatef(m_RotZ, 0.0f, 0.0f, 1.0f);
    const bool hidePair = !m_bShowSolids && ShowSolidsApplies();
    const bool live = ShowsLiveCommonPart();
    if (live) {
        DrawLiveFrame();
    } else {
        // During the drift the frozen red solid is see-through too while a half is inside
        // it, so that both halves show from the first frame.
        const bool redSeeThrough = !hidePair && PairHoldsAHalf();
        // While Step by Step shows a run, the pair as the run cut it (step_overlay.h).
        const CutRun* run = m_bPicking ? LatestCutRun() : nullptr;
        for (CGLObject* unit : g_ObjectList) {
            const bool pair = unit == g_pRedUnit || unit == g_pBlueUnit;
            if (hidePair && pair) {
                continue;
            }
            const bool seeThrough = redSeeThrough && unit == g_pRedUnit;
            if (run != nullptr && pair) {
                DrawRunSolid(unit == g_pRedUnit ? *run->red : *run->blue, *unit, seeThrough);
                continue;
            }
            DrawUnit(*unit, seeThrough);
        }
    }
    if (m_StepOverlay) {
        DrawStepOverlay(*m_StepOverlay);
    }
    m_bShowsEmptyFrame = g_ObjectList.empty() && !m_StepOverlay;
    glFinish();
}

bool CChildView::PairHoldsAHalf() const {
    if (!ShowSolidsApplies() || g_pResultRed == nullptr || g_pResultBlue == nullptr) {
        return false;
    }
    const CBoxObject red = PlacedBox(*g_pRedUnit);
    const CBoxObject blue = PlacedBox(*g_pBlueUnit);
    for (const CGLObject* half : {g_pResultRed, g_pResultBlue}) {
        const CBoxObject box = PlacedBox(*half);
        if (box.Intersects(red) || box.Intersects(blue)) {
            return true;
        }
    }
    return false;
}

void CChildView::DrawLiveFrame() {
    // The pair faint, then the common part over it, opaque and lit in the colours of its
    // pieces: inside the two solids it would otherwise read as a grey blend of all three.
    for (CGLObject* unit : g_ObjectList) {
        DrawUnit(*unit, true);
    }
    // Faint: the see-through pair washed most of the way back to the clear colour.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1.0f, 0.96f, 0.866f, kLiveWash);
    glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    const std::shared_ptr<const LiveCommonPart> part = m_Live.Latest();
    if (part != nullptr && part->unit != nullptr) {
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawUnit(*part->unit);
    }
}

void CChildView::RenderScene() {
    // Synchronous: the frame is drawn and on screen when this returns. Within one screen
    // refresh of the last composed frame (Enter just after a timer frame) Qt turns the
    // repaint into a posted update, which a clipping run would hold back until its end;
    // the window's update request, sent here, composes and swaps the frame at once.
    repaint();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window(), &request);
    SyncWindowSystem();
}

void CChildView::PauseBeforeClipping() {
    QThread::msleep(500);
}

void CChildView::paintEvent(QPaintEvent* event) {
    QOpenGLWidget::paintEvent(event);
    if (!m_bGLReady && !m_bFailureChecked && isVisible() && !size().isEmpty()) {
        m_bFailureChecked = true;
        // Not from inside a paint: the message box runs its own event loop.
        QTimer::singleShot(0, this, &CChildView::ReportContextFailure);
    }
}

void CChildView::ReportContextFailure() {
    if (m_bGLReady) {
        return;
    }
    // Qt only warns when the widget's context cannot be made or made current; a probe
    // with the same format tells the two apart.
    QOpenGLContext probe;
    probe.setFormat(format());
    const QString text = probe.create() ? QStringLiteral("SetPixelFormat failed")
                                        : QStringLiteral("ChoosePixelFormat failed");
    QMessageBox::warning(this, QStringLiteral("Quilmora"), text);
}

void CChildView::OnTimer() {
    // An empty scene does not change from tick to tick: once its frame is on screen the
    // timer draws nothing (the flag starts on, so it would redraw it 20 times a second).
    if (m_bPlaying && g_ObjectList.empty() && m_bShowsEmptyFrame) {
        return;
    }
    if (m_bPlaying) {
        Step();
        if (ShowsLiveCommonPart()) {
            // Skipped while the previous clip runs; the frame shows the latest finished one.
            m_Live.Request(*g_pRedUnit, *g_pBlueUnit, m_Operation);
        }
        RenderScene();
        NotifyStateChanged(); // a merge may have removed the frozen pair
    }
}

void CChildView::keyPressEvent(QKeyEvent* event) {
    // Page Down / Page Up page through the faces of Step by Step; its dock takes them while
    // it is open, so here they only say what they need (the frame answers StepKeyAsked).
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        emit StepKeyAsked(event->key(), event->modifiers());
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void CChildView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_LastMouse = event->position().toPoint();
        m_PressPosition = event->position();
    } else if (event->button() == Qt::RightButton) {
        OnDefaultView();
    }
    QOpenGLWidget::mousePressEvent(event);
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QPoint now = event->position().toPoint();
        const int dx = now.x() - m_LastMouse.x();
        const int dy = now.y() - m_LastMouse.y();
        m_LastMouse = now;
        // One degree per pixel: across the screen turns about the vertical axis.
        m_RotY += static_cast<float>(dx);
        m_RotX += static_cast<float>(dy);
        RenderScene();
    }
    QOpenGLWidget::mouseMoveEvent(event);
}

void CChildView::mouseReleaseEvent(QMouseEvent* event) {
    // A click, not the end of a drag that turned the view.
    if (m_bPicking && event->button() == Qt::LeftButton &&
        (event->position() - m_PressPosition).manhattanLength() <
            QApplication::startDragDistance()) {
        if (const auto picked = PickAt(event->position())) {
            emit FacePicked(picked->first, picked->second);
        }
    }
    QOpenGLWidget::mouseReleaseEvent(event);
}

std::optional<std::pair<int, int>> CChildView::PickAt(QPointF position) {
    const CutRun* run = LatestCutRun();
    if (run == nullptr || !m_bGLReady) {
        return std::nullopt;
    }
    // After a frame the modelview matrix holds the camera alone.
    GLMatrix4 modelview{}, projection{};
    std::array<int, 4> viewport{};
    makeCurrent();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    doneCurrent();
    const qreal ratio = devicePixelRatioF();
    const double winX = position.x() * ratio;
    const double winY = viewport[1] + viewport[3] - position.y() * ratio;
    const bool pairShown = m_bShowSolids || !ShowSolidsApplies();
    const std::optional<PickedFace> picked =
        PickRunFace(*run, modelview, projection, viewport, winX, winY, pairShown);
    if (!picked) {
        return std::nullopt;
    }
    return std::make_pair(picked->side == FaceSide::Red ? 0 : 1, picked->face);
}

void CChildView::SetStepOverlay(std::optional<StepOverlay> overlay) {
    m_StepOverlay = std::move(overlay);
    update();
}

void CChildView::PauseScene() {
    m_bPlaying = 0;
    NotifyStateChanged();
}

void CChildView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        Zoom(static_cast<float>(delta) / 120.0f);
    }
    event->accept();
}

void CChildView::Zoom(float notches) {
    m_Distance =
        std::clamp(m_Distance - kDistancePerNotch * notches, kNearestDistance, kFarthestDistance);
    RenderScene();
    emit StateChanged();
}

void CChildView::OnPlayStop() {
    if (g_ObjectList.empty()) {
        ForgetRun();
        m_Live.Stop();
        NotePairSeed();
        ResetScene();
        ReturnFreedMemory();
        RenderScene();
        m_bPlaying = 1;
    } else {
        m_bPlaying = m_bPlaying ? 0 : 1;
    }
    NotifyStateChanged();
}

void CChildView::OnResetScene() {
    RebuildPair();
}

void CChildView::RebuildPair() {
    ForgetRun();
    m_Live.Stop();
    NotePairSeed();
    ResetScene();
    ReturnFreedMemory();
    RenderScene();
    NotifyStateChanged();
}

void CChildView::ChooseShape(int side, int code) {
    UnitChoice& choice = side == 0 ? g_RedChoice : g_BlueChoice;
    choice = UnitChoice();
    choice.code = ShapeName(code) != nullptr ? code : 0;
    emit ChoicesChanged();
    RebuildPair();
}

void CChildView::OnOpenSolid(int side) {
    const QString title =
        side == 0 ? QStringLiteral("Open Red Solid") : QStringLiteral("Open Blue Solid");
    const QString chosen = ChooseSolidPath(title);
    if (chosen.isEmpty()) {
        return;
    }
    quilmora::detail::CatalogueSolid opened =
        quilmora::detail::ReadCatalogueSolid(QFile::encodeName(chosen).toStdString());
    if (opened.solid == nullptr) {
        QString problem = QString::fromStdString(opened.error);
        while (problem.endsWith(QLatin1Char('.'))) {
            problem.chop(1); // a reader's own message may end with its stop
        }
        QMessageBox::warning(window(), title,
                             QStringLiteral("%1 was not opened: %2.").arg(chosen, problem));
        return;
    }
    UnitChoice& choice = side == 0 ? g_RedChoice : g_BlueChoice;
    choice = UnitChoice();
    choice.solid = std::move(opened.solid);
    choice.name = QFileInfo(chosen).fileName().toStdString();
    m_OpenFolder = QFileInfo(chosen).absolutePath();
    emit ChoicesChanged();
    RebuildPair();
}

QString CChildView::ChooseSolidPath(const QString& title) {
    QFileDialog dialog(window(), title);
    PrepareFileDialog(dialog, m_OpenFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Meshes (*.obj *.off *.stl *.ply)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

void CChildView::OnStartClipping() {
    // Enter does nothing in the clipped and merged scenes; the pane says what does.
    const std::size_t units = g_ObjectList.size();
    const BusyCursor busy;
    m_Live.Stop();
    // The pane says so during the pause and the clip: the frame before the pause shows it.
    m_bClipping = units == 2;
    if (m_bClipping) {
        NotifyStateChanged();
    }
    const std::optional<ClipRunReport> report = StartClipping(this, m_Operation);
    m_bClipping = false;
    ReturnFreedMemory(); // what the run's workers built and released
    if (report) {
        m_LastRun = ReadRunFacts(*report);
        m_bEnterIgnored = false;
    } else {
        m_bEnterIgnored = units == 4 || units == 1;
    }
    NotifyStateChanged();
}

void CChildView::Step() {
    const std::size_t units = g_ObjectList.size();
    TimerStep();
    if (units == 4 && g_ObjectList.size() == 1) {
        ReturnFreedMemory(); // the merge deleted the frozen pair
    }
}

void CChildView::OnNextScene() {
    if (!m_bPlaying) {
        Step();
        RenderScene();
    }
    NotifyStateChanged();
}

void CChildView::OnHelp() {
    m_pHelpDlg->show();
    m_pHelpDlg->raise();
    m_pHelpDlg->activateWindow();
}

void CChildView::OnDefaultView() {
    m_RotX = 0.0f;
    m_RotY = 0.0f;
    m_Distance = kStartDistance;
    RenderScene();
    emit StateChanged();
}

bool CChildView::ShowSolidsApplies() const {
    return g_ObjectList.size() == 4 && g_pRedUnit != nullptr && g_pBlueUnit != nullptr;
}

void CChildView::SetShowSolids(bool show) {
    if (!ShowSolidsApplies()) {
        emit StatusMessage(WhyNotNow(ClipCommand::ShowSolids));
        emit StateChanged();
        return;
    }
    if (show == m_bShowSolids) {
        emit StateChanged();
        return;
    }
    m_bShowSolids = show;
    RenderScene();
    emit StateChanged();
}

void CChildView::SetSlowMotion(bool slow) {
    m_bSlowMotion = slow;
    m_Timer.setInterval(slow ? kTickMs * kSlowMotionFactor : kTickMs);
    emit StateChanged();
}

bool CChildView::ShowsLiveCommonPart() const {
    return m_bLive && m_bPlaying && g_ObjectList.size() == 2 && g_pRedUnit != nullptr &&
           g_pBlueUnit != nullptr;
}

void CChildView::SetLiveCommonPart(bool on) {
    m_bLive = on;
    if (!on) {
        m_Live.Stop();
        ReturnFreedMemory();
    }
    RenderScene();
    emit StateChanged();
}

bool CChildView::ExportApplies() const {
    return CommonPartExportApplies();
}

std::optional<SolidOperation> CChildView::ShownOperation() const {
    const bool freshPair =
        g_ObjectList.size() == 2 && g_pBlueUnit != nullptr && g_pBlueUnit->m_bTransparent == 0;
    if (!m_LastRun || g_ObjectList.empty() || freshPair) {
        return std::nullopt;
    }
    return m_LastRun->operation;
}

void CChildView::SetOperation(SolidOperation operation) {
    if (operation == m_Operation) {
        emit StateChanged();
        return;
    }
    m_Operation = operation;
    // The live frame shows the latest clip, of the operation before, until the next one.
    emit ChoicesChanged();
    NotifyStateChanged();
}

void CChildView::OnExportCommonPart() {
    // Taken before any dialog: the timer goes on meanwhile and may merge the results.
    const SolidOperation operation = ShownOperation().value_or(SolidOperation::Intersection);
    const std::optional<CommonPart> part = TakeCommonPart(operation);
    if (!part) {
        emit StatusMessage(WhyNotNow(ClipCommand::Export));
        return;
    }
    const QString title = ExportTitle();
    const QString noun = QString::fromStdString(ResultNoun(operation));
    if (part->mesh.faces.empty()) {
        QMessageBox::warning(window(), title, QStringLiteral("The %1 has no faces.").arg(noun));
        return;
    }
    if (!part->check.closed) {
        const QString question =
            part->check.boundaryEdges > 0
                ? QStringLiteral("The %1 is not closed (%2 boundary edges). Export "
                                 "it anyway?")
                      .arg(noun)
                      .arg(part->check.boundaryEdges)
                : QStringLiteral("The %1 is not closed (%2 edges whose faces "
                                 "disagree on the way round). Export it anyway?")
                      .arg(noun)
                      .arg(part->check.misorientedEdges);
        if (!ConfirmOpenExport(question)) {
            return;
        }
    }
    const QString chosen = ChooseExportPath();
    if (chosen.isEmpty()) {
        return;
    }
    // File names are the system's bytes, whatever the locale makes of them.
    const ExportName name = ResolveExportName(QFile::encodeName(chosen).toStdString());
    const QString path = QFile::decodeName(QByteArray::fromStdString(name.path));
    if (!name.format) {
        QMessageBox::warning(window(), title, QString::fromStdString(name.problem));
        return;
    }
    const std::string problem =
        WriteCommonPart(name.path, CommonPartText(*part, *name.format, operation));
    if (!problem.empty()) {
        QMessageBox::warning(window(), title,
                             QStringLiteral("The %1 was not exported: %2.")
                                 .arg(noun, QFile::decodeName(QByteArray::fromStdString(problem))));
        return;
    }
    m_ExportFolder = QFileInfo(path).absolutePath();
    emit ChoicesChanged();
    emit StatusMessage(QStringLiteral("Exported the %1 to %2").arg(noun, path));
}

QString CChildView::ExportTitle() const {
    const SolidOperation operation = ShownOperation().value_or(SolidOperation::Intersection);
    return operation == SolidOperation::Intersection
               ? QStringLiteral("Export Common Part")
               : QStringLiteral("Export %1").arg(QLatin1String(OperationTitle(operation)));
}

QString CChildView::ChooseExportPath() {
    QFileDialog dialog(window(), ExportTitle());
    PrepareFileDialog(dialog, m_ExportFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = {QStringLiteral("Wavefront OBJ (*.obj)"),
                                 QStringLiteral("Object File Format (*.off)"),
                                 QStringLiteral("Binary STL (*.stl)")};
    dialog.setNameFilters(filters);
    // A name typed without an extension gets the chosen filter's, so the dialog's own
    // overwrite question asks about the file that will be written.
    dialog.setDefaultSuffix(QStringLiteral("obj"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
        static const char* const kSuffixes[] = {"obj", "off", "stl"};
        const qsizetype index = filters.indexOf(f);
        dialog.setDefaultSuffix(QLatin1String(kSuffixes[index >= 0 ? index : 0]));
    });
    dialog.selectFile(QString::fromStdString(
        ExportFileName(ShownOperation().value_or(SolidOperation::Intersection))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

void CChildView::OnSaveImage() {
    // Taken before the dialog, which covers part of the view and lets the timer go on.
    const QImage image = grabFramebuffer();
    const QString title = QStringLiteral("Save Image");
    const QString path = ChooseImagePath();
    if (path.isEmpty()) {
        return;
    }
    // Written under a temporary name and renamed into place: a failure leaves nothing.
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                            : file.errorString();
        file.cancelWriting();
        QMessageBox::warning(window(), title,
                             QStringLiteral("The image was not saved: %1.").arg(reason));
        return;
    }
    m_ImageFolder = QFileInfo(path).absolutePath();
    emit StatusMessage(QStringLiteral("Saved the image (%1 x %2) to %3")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(path));
}

QString CChildView::ChooseImagePath() {
    QFileDialog dialog(window(), QStringLiteral("Save Image"));
    PrepareFileDialog(dialog, m_ImageFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PNG image (*.png)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(QStringLiteral("quilmora.png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

bool CChildView::ConfirmOpenExport(const QString& question) {
    return QMessageBox::question(window(), ExportTitle(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::string CChildView::StateText() const {
    SceneFacts facts = ReadSceneFacts(m_bPlaying != 0, m_LastRun, m_bEnterIgnored);
    facts.clipping = m_bClipping;
    facts.liveMode = m_bLive && !ShowsLiveCommonPart();
    facts.slowMotion = m_bSlowMotion;
    facts.operation = m_Operation;
    if (facts.units > 0 && m_PairNumber > 0) {
        facts.seed = m_PairSeed;
        facts.pairNumber = m_PairNumber;
    }
    if (ShowsLiveCommonPart()) {
        if (const std::shared_ptr<const LiveCommonPart> part = m_Live.Latest()) {
            facts.live = LiveClipFacts{part->faces, part->milliseconds, part->operation};
        }
    }
    return StatePaneText(facts);
}

QString CChildView::WhyNotNow(ClipCommand command) const {
    const bool applies = command == ClipCommand::Export       ? ExportApplies()
                         : command == ClipCommand::ShowSolids ? ShowSolidsApplies()
                                                              : LatestCutRun() != nullptr;
    if (applies) {
        return QString();
    }
    const std::size_t units = g_ObjectList.size();
    if (units == 0) {
        return QStringLiteral("Clip a pair first (Space, then Enter)");
    }
    // A fresh pair: the blue solid turns see-through only when a run clips it.
    if (units == 2 && g_pBlueUnit != nullptr && g_pBlueUnit->m_bTransparent == 0) {
        return QStringLiteral("Clip a pair first (Enter)");
    }
    const SolidOperation shown = ShownOperation().value_or(SolidOperation::Intersection);
    if (command == ClipCommand::StepByStep && (units == 4 || units == 1)) {
        // A union of a solid inside the other is the outer one, whole.
        return QStringLiteral("The run cut no face, one solid lies inside the other: press "
                              "Space for a new pair");
    }
    if (units == 1) {
        // Merged: export and Step by Step still apply; the solids are gone.
        return QStringLiteral("The solids were removed when the halves merged: press Space for a "
                              "new pair");
    }
    if (shown != SolidOperation::Intersection) {
        // Only a difference leaves nothing.
        return QStringLiteral("%1 left nothing: press Space for a new pair")
            .arg(QLatin1String(OperationTitle(shown)));
    }
    return QStringLiteral(
        "Only a run that cuts both solids leaves a common part: press Space for a new pair");
}

void CChildView::NotePairSeed() {
    // Any draw since the seeding (an earlier pair, a run's colours) makes a later pair.
    m_PairSeed = g_Seed;
    m_PairNumber = SaveRandom() == g_SeededState ? 1 : std::max(m_PairNumber, 1) + 1;
}

void CChildView::ForgetRun() {
    m_LastRun.reset();
    m_bEnterIgnored = false;
}

void CChildView::NotifyStateChanged() {
    // Outside the clipped scene there is no frozen pair to hide; the next one shows.
    if (!ShowSolidsApplies()) {
        m_bShowSolids = true;
    }
    emit StateChanged();
}
