/*
 * Readies a file dialog and gives it an icon provider shared by all dialogs. The provider fetches
 * its icons once in its constructor; its lookups then hand out those icons or put together a short
 * type name, using only what QFileInfo reports. PrepareFileDialog chooses the dialog kind,
 * installs the provider and sets the start folder, in that order.
 */
#include "file_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

namespace {

// Icons and types from what a stat tells: folder, file, the name's extension. The icons
// are made once on the window thread; the dialog's file model asks from its own thread.
class NameIconProvider : public QAbstractFileIconProvider {
  public:
    NameIconProvider() {
        const QStyle* style = QApplication::style();
        m_Folder = style->standardIcon(QStyle::SP_DirIcon);
        m_File = style->standardIcon(QStyle::SP_FileIcon);
        m_Drive = style->standardIcon(QStyle::SP_DriveHDIcon);
        m_Computer = style->standardIcon(QStyle::SP_ComputerIcon);
        m_Network = style->standardIcon(QStyle::SP_DriveNetIcon);
        m_Desktop = style->standardIcon(QStyle::SP_DesktopIcon);
        m_Trash = style->standardIcon(QStyle::SP_TrashIcon);
    }

    QIcon icon(IconType type) const override {
        switch (type) {
        case Computer:
            return m_Computer;
        case Desktop:
            return m_Desktop;
        case Trashcan:
            return m_Trash;
        case Network:
            return m_Network;
        case Drive:
            return m_Drive;
        case Folder:
            return m_Folder;
        case File:
            break;
        }
        return m_File;
    }

    QIcon icon(const QFileInfo& info) const override {
        // A root is a directory too, so it has to be tested first; otherwise "/" would get the
        // folder icon.
        if (info.isRoot()) {
            return m_Drive;
        }
        return info.isDir() ? m_Folder : m_File;
    }

    QString type(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return QStringLiteral("Drive");
        }
        if (info.isDir()) {
            return QStringLiteral("Folder");
        }
        // suffix() is what follows the last dot: "part.tar.gz" is a "GZ File", while "README" has
        // no suffix and is a plain "File".
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File")
                                : QStringLiteral("%1 File").arg(suffix.toUpper());
    }

  private:
    QIcon m_Folder, m_File, m_Drive, m_Computer, m_Network, m_Desktop, m_Trash;
};

} // namespace

void PrepareFileDialog(QFileDialog& dialog, const QString& folder) {
    // Made on first use, after the application; it outlives every dialog.
    static NameIconProvider provider;
    // Set before the other properties, because the provider has an effect only on Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&provider);
    // A path that names a file fails isDir() as well, so it also opens the home folder.
    dialog.setDirectory(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath());
}
