#pragma once

// The About box: the icon, the program's title and version, OK. Shown modally.

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
