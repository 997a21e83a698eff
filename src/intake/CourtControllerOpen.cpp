// Opening attached acts, deleting cases, exporting the hearings.
#include "CourtController.h"

#include "ActReader.h"
#include "AppPaths.h"
#include "CaseStore.h"
#include "CloudClient.h"
#include "CloudSync.h"
#include "FileOps.h"
#include "FileStore.h"
#include "HearingsCsv.h"
#include "Ics.h"
#include "L10n.h"
#include "Numerals.h"
#include "PlainFileName.h"
#include "Workspace.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Only documents the reader itself takes go to other applications: a stored name comes from a court site or
// from the server and could otherwise name something the desktop would run.
bool isActDocument(const QString &name)
{
    // Only the part after the last dot counts, so "act.pdf.exe" is judged as "exe". Lower-casing
    // lets "ACT.PDF" match a listed "pdf".
    const QString extension = QFileInfo(name).suffix().toLower();
    if (extension.isEmpty())
        return false;
    for (const ActFileType &type : ActReader::types()) {
        if (type.extensions.contains(extension))
            return true;
    }
    return false;
}

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

// Tries the sources in turn and stops at the first that serves: the copy in the acts folder, the
// server's copy, then the link. The attachment is taken by value because the coroutine is
// suspended during the download and its frame must own what it reads afterwards.
QCoro::Task<> CourtController::open(CaseAttachment attachment)
{
    // The controller can be destroyed while the download is awaited; this pointer then turns null,
    // and no member may be touched.
    QPointer<CourtController> self(this);
    bool refused = false;

    if (attachment.file && PlainFileName::isPlain(*attachment.file)) {
        const QString name = *attachment.file;
        const QString path = AppPaths::acts() + u'/' + name;
        const QFileInfo stored(path);
        if (!isActDocument(name) || (stored.exists() && !stored.isFile())) {
            // A refusal does not end the attempt: the link below may still open, and the message
            // appears only if it does not.
            refused = true;
        } else if (stored.exists()) {
            // A stored copy is opened as it is, without asking the server.
            if (m_dialogs)
                m_dialogs->openExternally(QUrl::fromLocalFile(path));
            co_return;
        } else if (CloudSync *sync = m_workspace ? m_workspace->sync() : nullptr) {
            // Holding the shared pointer in the coroutine frame keeps the client alive until the
            // fetch returns.
            if (const std::shared_ptr<CloudClient> client = sync->client()) {
                const CloudResult<QByteArray> fetched = co_await client->getFile(name);
                if (!self)
                    co_return;
                // Written whole or not at all: a torn copy would shadow the server's for good.
                if (fetched.ok() && FileStore::writeAtomically(path, fetched.value())) {
                    if (m_dialogs)
                        m_dialogs->openExternally(QUrl::fromLocalFile(path));
                    co_return;
                }
            }
        }
    }

    if (attachment.link) {
        const QUrl url(*attachment.link);
        if (url.isValid() && !url.isEmpty()) {
            if (isWebLink(url)) {
                if (m_dialogs)
                    m_dialogs->openExternally(url);
                co_return;
            }
            refused = true;
        }
    }

    if (refused)
        toast(L(u"act.refused"_s) + u'\n' + attachment.name);
}

void CourtController::confirmDelete(const CourtCase &c)
{
    if (!m_dialogs || !m_workspace)
        return;
    // The alert runs its own event loop, in which the list `c` may come from can change.
    const QUuid id = c.id;
    QStringList lines;
    if (!c.number.isEmpty())
        lines.append(c.number);
    if (!c.title.isEmpty())
        lines.append(c.title);
    QPointer<CourtController> self(this);
    const bool chosen =
        m_dialogs->confirm(L(u"case.deleteQ"_s), lines.join(u'\n'), L(u"delete"_s), L(u"cancel"_s));
    // `self` is tested before m_workspace because reading a member of a destroyed controller is
    // invalid. Removal goes by the id copied above, not through `c`.
    if (chosen && self && m_workspace)
        m_workspace->store().remove(id);
}

void CourtController::exportICS()
{
    if (!m_dialogs || !m_workspace)
        return;
    QPointer<CourtController> self(this);
    const QString path = m_dialogs->chooseSaveLocation(u"hearings_"_s + FileOps::stamp() + u".ics"_s,
                                                       u"iCalendar (*.ics)"_s, L(u"ics.title"_s));
    // The controller or the workspace may be gone when the panel returns, so both are checked
    // again. A cancelled panel ends the export without a message.
    if (path.isEmpty() || !self || !m_workspace)
        return;
    // The cases are read after the panel closes, so the file holds the list as it stands then.
    const Ics::Calendar calendar = Ics::text(m_workspace->store().cases());
    QString error;
    if (!FileStore::writeAtomically(path, calendar.text.toUtf8(), &error)) {
        toast(L(u"backup.fail"_s) + u'\n' + error);
        return;
    }
    toast(L(u"ics.ok"_s).replace(u"%d"_s, Numerals::number(calendar.events)));
    m_dialogs->reveal(path);
}

void CourtController::exportCSV()
{
    if (!m_dialogs || !m_workspace)
        return;
    QPointer<CourtController> self(this);
    const QString path = m_dialogs->chooseSaveLocation(u"hearings_"_s + FileOps::stamp() + u".csv"_s,
                                                       u"CSV (*.csv)"_s, QString());
    if (path.isEmpty() || !self || !m_workspace)
        return;
    QString error;
    if (!HearingsCsv::write(m_workspace->store().cases(), path, &error)) {
        toast(L(u"backup.fail"_s) + u'\n' + error);
        return;
    }
    toast(L(u"export.ok"_s));
}
