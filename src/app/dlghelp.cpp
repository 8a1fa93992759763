#include "dlghelp.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

#include <cstdio>
#include <cstdlib>

#include "childview.h"
#include "dialog_units.h"

#include "geometry/random.h"

const char* const g_HelpRows[] = {
    "Ctrl + P    :Play / Stop",
    "Alt + F4    :Exit",
    "Space Bar   :Reset Scene",
    "Enter       :Start Clipping",
    "F1          :This Help",
    "-->         :Next Scene(if Stopped)",
    "Mouse Move + L Button :Rotate Scene",
    "Mouse R Button :Default Scene pos",
    "Mouse Wheel :Zoom In / Out",
    "S           :Show / Hide Solids(if Clipped)",
    "M           :Slow Motion On / Off",
    "Ctrl + E    :Export Common Part(if Clipped)",
    "L           :Live Common Part On / Off",
    "F2          :Step by Step(if Clipped)",
    "Ctrl + O    :Open Red Solid",
    "Ctrl + Shift + O :Open Blue Solid",
    "Ctrl + Shift + S :Save Image",
    "Page Down / Page Up :Step by Step: next / previous face",
    "Left / Right :Step by Step: one step back / on",
    "Shift + Left / Right :Step by Step: start / end of the phase",
    "Home        :Step by Step: fit the picture again",
    "Ctrl + 1    :Operation: Intersection",
    "Ctrl + 2    :Operation: Union",
    "Ctrl + 3    :Operation: Red minus Blue",
    "Ctrl + 4    :Operation: Blue minus Red",
    "",
};

namespace {

constexpr std::size_t kRowBuffer = 256;

void TrimTrailingSpaces(std::string& s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
}

} // namespace

HelpRow SplitHelpRow(const std::string& text) {
    // The row is read from a buffer of 256 characters; what does not fit is dropped.
    const std::string row = text.substr(0, kRowBuffer - 1);
    // The key is the first token between colons (leading colons are skipped).
    const std::size_t start = row.find_first_not_of(':');
    std::string key;
    if (start != std::string::npos) {
        const std::size_t end = row.find(':', start);
        key = row.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    // The action starts one past the key's length, counted from the row's start.
    const std::size_t actionStart = key.size() + 1;
    HelpRow result;
    result.action = actionStart < row.size() ? row.substr(actionStart) : std::string();
    result.key = key;
    TrimTrailingSpaces(result.key);
    TrimTrailingSpaces(result.action);
    return result;
}

CDlgHelp::CDlgHelp(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Help Dialog"));
    const DialogUnits du(this);

    // Created in tab order: OK first, so that it has the focus when the dialog opens
    // and Enter does nothing until a row is chosen.
    m_btnOK = new QPushButton(QStringLiteral("ОК"), this);
    m_btnOK->setObjectName(QStringLiteral("okButton"));
    m_btnOK->setDefault(true);
    m_btnOK->setGeometry(du.Rect(80, 156, 50, 14));

    m_btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_btnCancel->setObjectName(QStringLiteral("cancelButton"));
    m_btnCancel->setGeometry(du.Rect(133, 156, 50, 14));
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->hide();
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* title = new QLabel(QStringLiteral("Quilmora Help"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setGeometry(du.Rect(49, 9, 165, 14));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconLabel"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/quilmora-32.png")).pixmap(32, 32));
    icon->setGeometry(du.X(17), du.Y(9), 32, 32);

    m_List = new QTableWidget(this);
    m_List->setObjectName(QStringLiteral("helpList"));
    m_List->setGeometry(du.Rect(14, 33, 203, 120));
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_List->setWordWrap(false);
    m_List->verticalHeader()->hide();
    m_List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_List->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_List->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_List->horizontalHeader()->setStretchLastSection(false);
    m_List->horizontalHeader()->setSectionsClickable(false);
    m_List->horizontalHeader()->setHighlightSections(false);
    // The chosen row stays marked while the focus is elsewhere.
    QPalette palette = m_List->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    m_List->setPalette(palette);

    resize(du.X(225), du.Y(179));
    move(du.X(0), du.Y(40));

    OnInitDialog();

    connect(m_btnOK, &QPushButton::clicked, this, &CDlgHelp::ExecuteSelected);
    connect(m_List->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Every change reports a row: the one selected, else the one left.
                if (!selected.indexes().isEmpty()) {
                    OnItemChanged(selected.indexes().first().row());
                } else if (!deselected.indexes().isEmpty()) {
                    OnItemChanged(deselected.indexes().first().row());
                }
            });
    connect(m_List, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { ExecuteSelected(); });
}

void CDlgHelp::OnInitDialog() {
    setWindowIcon(QIcon(QStringLiteral(":/icons/quilmora-16.png")));

    m_List->setColumnCount(2);
    m_List->setHorizontalHeaderLabels(
        {QStringLiteral("Control"), QStringLiteral("Action performed")});
    m_List->setShowGrid(true);

    for (int i = 0; g_HelpRows[i][0] != '\0'; ++i) {
        const HelpRow row = SplitHelpRow(g_HelpRows[i]);
        m_List->insertRow(i);
        auto* key = new QTableWidgetItem(QString::fromStdString(row.key));
        auto* action = new QTableWidgetItem(QString::fromStdString(row.action));
        key->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        action->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_List->setItem(i, 0, key);
        m_List->setItem(i, 1, action);
    }

    FitColumnsToTexts();
    FitListToRows();
}

int CDlgHelp::NeededColumnWidth(int column) const {
    // A cell's text is drawn inside a margin on each side and beside one pixel of grid;
    // wider text is elided.
    const QFontMetricsF metrics(m_List->font());
    const int margin =
        m_List->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_List) + 1;
    const int grid = m_List->showGrid() ? 1 : 0;
    int needed = m_List->horizontalHeader()->sectionSizeHint(column);
    for (int row = 0; row < m_List->rowCount(); ++row) {
        if (const QTableWidgetItem* item = m_List->item(row, column)) {
            // Glyph widths are fractional; the elision compares them unrounded.
            const int text =
                static_cast<int>(std::ceil(metrics.horizontalAdvance(item->text()))) + 2 * margin;
            const int hint = m_List->sizeHintForIndex(m_List->model()->index(row, column)).width();
            needed = std::max(needed, std::max(text, hint) + grid);
        }
    }
    return needed;
}

void CDlgHelp::FitColumnsToTexts() {
    // The old widths (140 pixels for the key, the list's width less 145 for the action)
    // are minimums: a column widens to its longest text, the list to both columns and
    // the dialog to the list, keeping the margins around it.
    // Measured in the fonts and style the list is shown with.
    ensurePolished();
    m_List->ensurePolished();
    const QRect list = m_List->geometry();
    const int keyWidth = std::max(140, NeededColumnWidth(0));
    const int actionWidth = std::max(list.width() - 145, NeededColumnWidth(1));
    const int slack = std::max(5, 2 * m_List->frameWidth());
    const int listWidth = std::max(list.width(), keyWidth + actionWidth + slack);
    const int rightMargin = width() - (list.x() + list.width());
    m_List->horizontalHeader()->resizeSection(0, keyWidth);
    m_List->horizontalHeader()->resizeSection(1, listWidth - keyWidth - slack);
    m_List->setGeometry(list.x(), list.y(), listWidth, list.height());
    resize(std::max(width(), list.x() + listWidth + rightMargin), height());
}

void CDlgHelp::FitListToRows() {
    const int n = m_List->rowCount();
    if (n == 0) {
        return;
    }
    const int rowHeight = m_List->rowHeight(0);
    const QRect list = m_List->geometry();
    m_List->setGeometry(list.x(), list.y(), list.width(), rowHeight * (n + 2));

    const QRect ok = m_btnOK->geometry();
    const QRect fitted = m_List->geometry();
    m_btnOK->setGeometry(ok.x(), fitted.y() + fitted.height() + 3, ok.width(), ok.height());

    const QRect okNow = m_btnOK->geometry();
    setFixedSize(width(), okNow.y() + okNow.height() + 10);
}

void CDlgHelp::OnItemChanged(int row) {
    m_nSelected = row;
    m_btnOK->setEnabled(m_nSelected >= 0);
}

void CDlgHelp::ExecuteSelected() {
    if (m_nSelected < 0) {
        return;
    }
    const QTableWidgetItem* item = m_List->item(m_nSelected, 0);
    if (item == nullptr) {
        return;
    }
    const QString key = item->text();
    if (key == QLatin1String("Alt + F4")) {
        // At once, as the row says: no shutdown of the windows, no prompt.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    CChildView* view = g_pView;
    if (view == nullptr) {
        return;
    }
    if (key == QLatin1String("Ctrl + P")) {
        view->OnPlayStop();
    } else if (key == QLatin1String("Space Bar")) {
        view->OnResetScene();
    } else if (key == QLatin1String("Enter")) {
        view->OnStartClipping();
    } else if (key == QLatin1String("-->")) {
        view->OnNextScene();
    } else if (key == QLatin1String("Mouse Move + L Button")) {
        // Sign first, then magnitude, for each angle: whole degrees, 15 to 29 either way.
        const int signY = 1 - 2 * (NextRandom() % 2);
        const int magnitudeY = NextRandom();
        view->m_RotY = static_cast<float>(signY * (magnitudeY % 15 + 15));
        const int signX = 1 - 2 * (NextRandom() % 2);
        const int magnitudeX = NextRandom();
        view->m_RotX = static_cast<float>(signX * (magnitudeX % 15 + 15));
        view->RenderScene();
    } else if (key == QLatin1String("Mouse R Button")) {
        view->OnDefaultView();
    } else if (key == QLatin1String("Mouse Wheel")) {
        view->Zoom(1.0f); // one notch nearer
    } else if (key == QLatin1String("S")) {
        view->SetShowSolids(!view->ShowsSolids());
    } else if (key == QLatin1String("M")) {
        view->SetSlowMotion(!view->IsSlowMotion());
    } else if (key == QLatin1String("Ctrl + E")) {
        view->OnExportCommonPart();
    } else if (key == QLatin1String("L")) {
        view->SetLiveCommonPart(!view->IsLiveCommonPart());
    } else if (key == QLatin1String("F2")) {
        emit view->StepByStepAsked();
    } else if (key == QLatin1String("Page Down / Page Up")) {
        // A row of two keys does the first, as the wheel's row zooms in.
        emit view->StepKeyAsked(Qt::Key_PageDown, Qt::NoModifier);
    } else if (key == QLatin1String("Left / Right")) {
        emit view->StepKeyAsked(Qt::Key_Left, Qt::NoModifier);
    } else if (key == QLatin1String("Shift + Left / Right")) {
        emit view->StepKeyAsked(Qt::Key_Left, Qt::ShiftModifier);
    } else if (key == QLatin1String("Home")) {
        emit view->StepKeyAsked(Qt::Key_Home, Qt::NoModifier);
    } else if (key == QLatin1String("Ctrl + O")) {
        view->OnOpenRedSolid();
    } else if (key == QLatin1String("Ctrl + Shift + O")) {
        view->OnOpenBlueSolid();
    } else if (key == QLatin1String("Ctrl + Shift + S")) {
        view->OnSaveImage();
    } else {
        // Ctrl + 1 to Ctrl + 4: the operations in the order of the Edit > Operation menu.
        for (std::size_t i = 0; i < std::size(kOperations); ++i) {
            if (key == QStringLiteral("Ctrl + %1").arg(i + 1)) {
                view->SetOperation(kOperations[i]);
            }
        }
    }
}
