/*
 * Connects the task store to files through panels that finish in a callback. A backup or an export
 * goes from askSave to a function taking a path, which writes and reports; a restore goes from the
 * open panel to confirmRestore, which reads the file, asks, and hands what it read to restoreRead.
 * The panels outlive the calls that open them, so their callbacks hold the store in a QPointer and
 * do nothing once it is gone.
 */
#include "FileOpsPanels.h"

#include "DialogFolder.h"
#include "FileStore.h"
#include "L10n.h"
#include "Numerals.h"
#include "TaskStore.h"
#include "Toasts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace FileOps {

namespace {

const QString jsonFilter = u"JSON (*.json)"_s;
const QString csvFilter = u"CSV (*.csv)"_s;

void failed(const QString &reason)
{
    Toasts::shared().show(L(u"backup.fail"_s) + u'\n' + reason);
}

// A save panel proposing `name`; `then` gets the chosen file.
void askSave(QWidget *parent, const QString &name, const QString &filter, const QString &folder,
             const QString &message, std::function<void(const QString &)> then)
{
    auto *dialog = new QFileDialog(parent, message);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(u"fileOpsSavePanel"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    // Taken from the proposed name: after "matrix.csv", a typed "week" without an extension
    // becomes week.csv.
    dialog->setDefaultSuffix(QFileInfo(name).suffix());
    // The two exports pass an empty folder and so begin at DialogFolder::start().
    dialog->setDirectory(folder.isEmpty() ? DialogFolder::start() : folder);
    dialog->selectFile(name);
    // Emitted only when the panel is accepted, so on Cancel `then` is not called.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [then = std::move(then)](const QString &path) {
                         if (!path.isEmpty())
                             then(path);
                     });
    dialog->open();
}

// Restores what a file held when it was read, or says why it cannot: the system's reason when it could not
// be read, else that it is not a backup.
bool restoreRead(TaskStore &store, std::optional<TaskStore::Restorable> incoming, const QString &why,
                 bool badFile)
{
    // Without a parsed file the store is not touched; badFile decides whether the toast's second
    // line is the fixed text or `why`.
    if (!incoming) {
        Toasts::shared().show(L(u"restore.fail"_s) + u'\n' + (badFile ? L(u"b.badFile"_s) : why));
        return false;
    }
    // A failure here is the safety backup's, and the store has said why.
    return store.restore(std::move(*incoming));
}

} // namespace

QString backupName()
{
    return u"Velmora_backup_"_s + stamp() + u".json"_s;
}

bool saveBackupTo(TaskStore &store, const QString &path)
{
    QString error;
    if (!FileStore::writeAtomically(path, store.bundleData(), &error)) {
        failed(error);
        return false;
    }
    // Made absolute first, so that even a relative path tells the user where the backup is.
    Toasts::shared().show(L(u"backup.ok"_s) + u'\n' +
                          QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    return true;
}

// Writes the same bundleData() as saveBackupTo; the two differ in what they report on success.
bool exportJSONTo(TaskStore &store, const QString &path)
{
    QString error;
    if (FileStore::writeAtomically(path, store.bundleData(), &error))
        return true;
    failed(error);
    return false;
}

bool exportCSVTo(TaskStore &store, const QString &path)
{
    QString error;
    if (store.exportCSV(path, &error))
        return true;
    failed(error);
    return false;
}

// Restores at once, without a question; confirmRestore is the way in that asks first.
bool restoreFrom(TaskStore &store, const QString &path)
{
    QString why;
    bool badFile = false;
    std::optional<TaskStore::Restorable> incoming = TaskStore::readRestorable(path, &why, &badFile);
    return restoreRead(store, std::move(incoming), why, badFile);
}

void backupToFolder(TaskStore &store, QWidget *parent)
{
    const QPointer<TaskStore> target(&store);
    askSave(parent, backupName(), jsonFilter, DialogFolder::start(), L(u"b.toFolder"_s),
            [target](const QString &path) {
                if (target)
                    saveBackupTo(*target, path);
            });
}

void restoreFromFile(TaskStore &store, QWidget *parent)
{
    const QPointer<TaskStore> target(&store);
    // Becomes null with the parent, so confirmRestore gets a live widget or none, and a message
    // box may have no parent.
    const QPointer<QWidget> window(parent);
    auto *dialog = new QFileDialog(parent, L(u"b.restoreFile"_s));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(u"fileOpsOpenPanel"_s);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(jsonFilter);
    dialog->setDirectory(DialogFolder::start());
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [target, window](const QString &path) {
        if (target && !path.isEmpty())
            confirmRestore(*target, path, window);
    });
    dialog->open();
}

void confirmRestore(TaskStore &store, const QString &path, QWidget *parent)
{
    const QPointer<TaskStore> target(&store);
    auto *box = new QMessageBox(QMessageBox::Question, L(u"b.confirm"_s), L(u"b.confirm"_s),
                                QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(u"fileOpsRestoreAlert"_s);
    // What will be replaced, named: a bundle replaces the local cases too, a bare task list only the tasks.
    // The file is read once, here: what the question names is what is restored.
    QString why;
    bool badFile = false;
    // A file that fails here still gets the question; the reason is shown only after the user
    // chooses to restore, from the `why` and `badFile` kept for the callback.
    const std::optional<TaskStore::Restorable> incoming = TaskStore::readRestorable(path, &why, &badFile);
    QString info = L(u"b.confirmInfo"_s);
    // What counts is that cases are present, not how many: 3 cases and 12 tasks put 3 and then 12
    // into the text, and an empty list still says 0. A file without cases, or one that failed to
    // read, keeps the plain text.
    if (incoming && incoming->cases)
        info = L(u"b.confirmAll"_s)
                   .arg(Numerals::number(incoming->cases->size()), Numerals::number(incoming->tasks.size()));
    box->setInformativeText(QFileInfo(path).fileName() + u"\n\n"_s + info);
    QPushButton *restore = box->addButton(L(u"restore"_s), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(L(u"cancel"_s), QMessageBox::RejectRole);
    // As on the desktops here, a destructive question answers Cancel to a plain Return.
    box->setDefaultButton(cancel);
    // Escape answers Cancel too, so a restore needs its own button chosen.
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    // The callback owns a copy of `incoming`, since this function has returned long before the
    // answer. A change to the file while the question is open therefore has no effect on what is
    // restored.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [target, incoming, why, badFile, restore](QAbstractButton *chosen) {
                         if (chosen == restore && target)
                             restoreRead(*target, incoming, why, badFile);
                     });
    box->open();
}

void exportCSV(TaskStore &store, QWidget *parent)
{
    const QPointer<TaskStore> target(&store);
    // The proposed name has no stamp, unlike a backup's, so a second export suggests the same file
    // again.
    askSave(parent, u"matrix.csv"_s, csvFilter, QString(), QString(), [target](const QString &path) {
        if (target)
            exportCSVTo(*target, path);
    });
}

void exportJSON(TaskStore &store, QWidget *parent)
{
    const QPointer<TaskStore> target(&store);
    askSave(parent, u"matrix_backup.json"_s, jsonFilter, QString(), QString(), [target](const QString &path) {
        if (target)
            exportJSONTo(*target, path);
    });
}

} // namespace FileOps
