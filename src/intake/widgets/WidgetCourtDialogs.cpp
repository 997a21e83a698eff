/*
 * Puts blocking file pickers and a two-button warning over one window, and passes links and paths
 * on to the desktop. The pickers open at DialogFolder::start() and return after the user has
 * answered; a cancelled one gives back an empty list or string. reveal() goes through the static
 * revealPath(), which sends a D-Bus request, returns at once and opens the containing folder later
 * if that request ends in an error.
 */
#include "WidgetCourtDialogs.h"

#include "DialogFolder.h"
#include "L10n.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

WidgetCourtDialogs::WidgetCourtDialogs(QWidget *window) : m_window(window) {}

QStringList WidgetCourtDialogs::chooseFiles(const QString &message, const QStringList &patterns,
                                            bool multiple)
{
    QFileDialog dialog(m_window, message);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Qt reads the patterns from the parentheses, separated by spaces: "*.rtf" and "*.txt" become
    // "label (*.rtf *.txt)".
    dialog.setNameFilter(L(u"act.filter"_s) + u" ("_s + patterns.join(u' ') + u')');
    dialog.setDirectory(DialogFolder::start());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString WidgetCourtDialogs::chooseSaveLocation(const QString &proposedName, const QString &filter,
                                               const QString &message)
{
    QFileDialog dialog(m_window, message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDirectory(DialogFolder::start());
    dialog.selectFile(proposedName);
    const QString suffix = QFileInfo(proposedName).suffix();
    // A name typed without an extension takes the proposed one: "act.txt" gives "txt". A proposed
    // name without a dot leaves typed names as they are.
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool WidgetCourtDialogs::confirm(const QString &message, const QString &informative, const QString &accept,
                                 const QString &cancel)
{
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::NoButton, m_window);
    box.setInformativeText(informative);
    QPushButton *yes = box.addButton(accept, QMessageBox::DestructiveRole);
    QPushButton *no = box.addButton(cancel, QMessageBox::RejectRole);
    // Every question here destroys something: a plain Return answers Cancel, as desktop applications do here.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // Compared by button, since exec() returns no standard button code for custom buttons. Escape
    // and closing the box count as the cancel button, so both give false.
    return box.clickedButton() == yes;
}

bool WidgetCourtDialogs::openExternally(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void WidgetCourtDialogs::reveal(const QString &path)
{
    revealPath(path);
}

void WidgetCourtDialogs::revealPath(const QString &path)
{
    const QFileInfo info(path);
    // The file manager gets a URI, not a path, hence the absolute path and the full encoding: a
    // space becomes %20.
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{uri} << QString();
    // Asked without waiting: a file manager that is slow to start must not hold up the window. Without one,
    // the folder opens instead.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    // The reply arrives after this function has returned, so the folder is captured by value. No
    // reply within 5000 ms counts as an error too. The watcher has no parent and deletes itself
    // here.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        if (watcher->isError())
            QDesktopServices::openUrl(folder);
        watcher->deleteLater();
    });
}
