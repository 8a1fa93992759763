#pragma once

// The help dialog: a non-modal list of the key bindings that can also carry out the
// binding chosen in it (OK, Enter or a double click on a row). Made once, hidden, by the
// view; Escape and the close box hide it, and Help shows the same dialog again.

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTableWidget;

// The rows, each a key, spaces, a colon and an action; ended by an empty text.
extern const char* const g_HelpRows[];

struct HelpRow {
    std::string key;
    std::string action;
};

// Splits a row at its first colon; trailing spaces are removed from both parts.
HelpRow SplitHelpRow(const std::string& text);

class CDlgHelp : public QDialog {
    Q_OBJECT

  public:
    explicit CDlgHelp(QWidget* parent = nullptr);

    int m_nSelected = -1;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr; // hidden; Escape and the close box cancel
    QTableWidget* m_List = nullptr;

  public slots:
    void ExecuteSelected();

  private:
    void OnInitDialog();
    void FitColumnsToTexts();
    int NeededColumnWidth(int column) const;
    void FitListToRows();
    void OnItemChanged(int row);
};
