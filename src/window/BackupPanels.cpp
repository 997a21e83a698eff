/*
 * Puts the dialogs in front of the task store's backup and restore. Saving asks for a path and
 * writes the store's bundle there. Restoring from a chosen file goes through confirmRestore(), and
 * only its accept button leads on to restore(), which replaces data without asking again.
 */
#include "BackupPanels.h"

#include "FileOps.h"
#include "FileStore.h"
#include "L10n.h"
#include "TaskStore.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace BackupPanels {

namespace {
const QString jsonFilter = u"JSON (*.json)"_s;
} // namespace

void backupToFolder(TaskStore &store, QWidget *parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = u"Velmora_backup_"_s + FileOps::stamp() + u".json"_s;
    // With no documents folder the bare file name is proposed, because joining it to an empty
    // folder would point at the root directory.
    const QString path = QFileDialog::getSaveFileName(
        parent, L(u"b.toFolder"_s), folder.isEmpty() ? proposed : folder + u'/' + proposed, jsonFilter);
    // An empty path means the dialog was cancelled, which ends without a message.
    if (path.isEmpty())
        return;
    QString error;
    // Written whole or not at all: an existing file of that name is never left half replaced.
    if (!FileStore::writeAtomically(path, store.bundleData(), &error)) {
        store.show(L(u"backup.fail"_s) + u'\n' + error);
        return;
    }
    store.show(L(u"backup.ok"_s) + u'\n' + QFileInfo(path).absoluteFilePath());
}

void restoreFromFile(TaskStore &store, QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, L(u"b.restoreFile"_s), {}, jsonFilter);
    if (!path.isEmpty())
        confirmRestore(store, path, parent);
}

void confirmRestore(TaskStore &store, const QString &path, QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, L(u"b.confirm"_s), L(u"b.confirm"_s), QMessageBox::NoButton,
                    parent);
    box.setInformativeText(QFileInfo(path).fileName() + u"\n\n"_s + L(u"b.confirmInfo"_s));
    QPushButton *restoreButton = box.addButton(L(u"restore"_s), QMessageBox::AcceptRole);
    box.addButton(L(u"cancel"_s), QMessageBox::RejectRole);
    box.setDefaultButton(restoreButton);
    box.exec();
    // Comparing the clicked button makes Cancel, Escape and closing the box all count as a
    // refusal; Enter restores, as that button is the default.
    if (box.clickedButton() == restoreButton)
        restore(store, path);
}

void restore(TaskStore &store, const QString &path)
{
    // Only a failure is reported from here.
    if (!store.restore(path))
        store.show(L(u"backup.fail"_s) + u'\n' + L(u"b.badFile"_s));
}

} // namespace BackupPanels
