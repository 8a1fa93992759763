/*
 * Builds the whole box in its constructor: child widgets placed by hand through one DialogUnits,
 * owned by the dialog, with OK closing it through accept.
 */
#include "aboutdlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "dialog_units.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Quilmora"));
    const DialogUnits du(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setGeometry(du.Rect(134, 104, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconLabel"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/quilmora-32.png")).pixmap(32, 32));
    // Only the position goes through du; the size stays 32 by 32, matching the pixmap requested
    // above.
    icon->setGeometry(du.X(14), du.Y(14), 32, 32);

    auto* text = new QLabel(QStringLiteral("Quilmora, Version 1.0"), this);
    text->setObjectName(QStringLiteral("versionLabel"));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setGeometry(du.Rect(42, 14, 135, 8));

    // No layout manages the children, so they would not follow a resize.
    setFixedSize(du.X(191), du.Y(125));
}
