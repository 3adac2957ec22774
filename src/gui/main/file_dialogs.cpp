/*
 * File open and save dialogs that share one remembered starting folder, kept in a function-local
 * static. SetDialogFolder and DialogFolder write and read that folder, and ChooseFile starts its
 * dialog there.
 */
#include "main/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString& Folder() {
    // Created on first use, so its value does not depend on the order in which static objects are
    // initialised.
    static QString folder;
    return folder;
}

}  // namespace

void SetDialogFolder(const QString& folder) { Folder() = folder; }

QString DialogFolder() { return Folder(); }

QString ChooseFile(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setWindowTitle(!request.Title.isEmpty() ? request.Title
                          : request.Save           ? QStringLiteral("Сохранить как")
                                                   : QStringLiteral("Открыть"));
    dialog.setNameFilter(request.Filter);
    if (!request.Suffix.isEmpty()) dialog.setDefaultSuffix(request.Suffix);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!Folder().isEmpty()) dialog.setDirectory(Folder());
    if (!request.Start.isEmpty()) {
        // A bare name starts in the data folder, a path in its own folder.
        const QFileInfo start(request.Start);
        // An absolute start path replaces the remembered folder. A bare name keeps it.
        if (start.isAbsolute()) dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    // Returns an empty string on cancel. The remembered folder is never changed here.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}
