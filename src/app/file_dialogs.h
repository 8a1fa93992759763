#pragma once

// Every file dialog of the program is made ready here: Qt's own dialog (not the desktop's,
// whose listing the program does not control) with an icon provider that answers from the
// file's name and kind alone. Qt's default provider sniffs each listed file's content to
// pick its icon and type, so a folder such as /proc, whose files block on read
// (/proc/kmsg), froze the dialog and the program with it; a stat is all that is asked now.

#include <QString>

class QFileDialog;
class QWidget;

// A dialog opened at folder (the home folder when it is empty or gone).
void PrepareFileDialog(QFileDialog& dialog, const QString& folder);
