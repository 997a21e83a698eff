/*
 * Drives the calendar link and feedback sheets. A calendar model with a profile starts reading its
 * stored link from the keychain while it is constructed; makeLink() asks the server for a path,
 * joins it to a base address and stores the result, and send() posts the feedback text. These
 * coroutines may outlive the model, so they hold a QPointer and check it before touching members
 * after a wait. m_busy keeps makeLink() and send() from overlapping.
 */
#include "ExtraSheetModel.h"

#include "CloudClient.h"
#include "CloudConfig.h"
#include "Keychain.h"
#include "L10n.h"
#include "ProductSite.h"
#include "Settings.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QPointer>
#include <QTextBoundaryFinder>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts characters as a reader sees them: "e" followed by a combining accent is two code units
// but counts as 1.
qsizetype graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

} // namespace

ExtraSheetModel::Servers ExtraSheetModel::Servers::standard()
{
    return Servers{CloudConfig::defaultURL(), ProductSite::address()};
}

ExtraSheetModel::ExtraSheetModel(ExtraSheet kind, const Workspace &workspace, Servers servers,
                                 QObject *parent)
    : QObject(parent), m_kind(kind), m_workspaceId(workspace.id()), m_profile(workspace.profile()),
      m_servers(std::move(servers))
{
    if (m_profile) {
        m_email = m_profile->email;
        if (kind == ExtraSheet::calendar)
            readLink();
    }
}

QCoro::Task<> ExtraSheetModel::readLink()
{
    const QPointer<ExtraSheetModel> self(this);
    m_reading = true;
    const QString account = linkAccount(m_workspaceId);
    const Keychain::Answer link = co_await Keychain::read(account);
    if (!self)
        co_return;
    m_reading = false;
    if (!m_link.isEmpty()) {
        Q_EMIT changed();
        co_return; // a link made meanwhile is the newer one
    }
    m_link = link.value.value_or(QString());
    if (!link.ok)
        m_note = link.error;
    Q_EMIT changed();
}

void ExtraSheetModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

void ExtraSheetModel::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT changed();
}

bool ExtraSheetModel::canSend() const
{
    // Spaces at the ends do not count: " ok " has 2 characters and cannot be sent, "yes" can.
    return !m_busy && graphemes(m_text.trimmed()) >= 3;
}

void ExtraSheetModel::linkCopied()
{
    m_note = L(u"cal.copied"_s);
    Q_EMIT changed();
}

void ExtraSheetModel::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

QCoro::Task<> ExtraSheetModel::makeLink()
{
    if (!m_profile || m_busy)
        co_return;
    setBusy(true);
    QPointer<ExtraSheetModel> self(this);
    // What the later steps need from the model is copied before the first wait, since the model
    // may be gone after it.
    const QString account = linkAccount(m_workspaceId);
    const QString base = linkBase(m_profile->url, m_servers);
    const SavedProfile profile = *m_profile;
    const CloudConfig::Loaded loaded = co_await CloudConfig::load(profile);
    const std::shared_ptr<CloudClient> client = CloudClient::create(loaded.cfg);
    const CloudResult<QString> answer = co_await client->calendarPath();

    std::optional<QString> link;
    std::optional<QString> failure;
    if (!answer) {
        failure = answer.error().message();
    } else {
        link = joinLink(base, answer.value());
        if (!link)
            failure = CloudError::http(0).message();
    }
    // Stored even when the sheet has closed meanwhile: the server's previous link no longer works.
    if (link) {
        const Keychain::Answer kept = co_await Keychain::write(account, *link);
        if (!kept.ok)
            failure = kept.error;
    }
    if (!self)
        co_return;
    // A link the keychain refused is still shown, with the reason in the note; a failed request
    // leaves the former link in place.
    if (link)
        m_link = *link;
    m_note = failure;
    // Comes last, because its changed() also announces the link and the note set above.
    setBusy(false);
}

QCoro::Task<> ExtraSheetModel::send()
{
    if (!canSend())
        co_return;
    setBusy(true);
    QPointer<ExtraSheetModel> self(this);
    CloudConfig cfg;
    // Feedback goes to the default server even when the profile uses another one, with the
    // fingerprint the settings hold for that server.
    cfg.url = m_servers.defaultServer;
    cfg.fingerprint = Settings::app().string(CloudConfig::pinKey(m_servers.defaultServer));
    const std::shared_ptr<CloudClient> client = CloudClient::create(cfg);
    const CloudResult<void> sent = co_await client->feedback(m_text.trimmed(), m_email);
    if (sent) {
        // Shown before the check below, so the thanks appear even when the sheet has closed
        // meanwhile.
        Toasts::shared().show(L(u"fb.thanks"_s));
        if (!self)
            co_return;
        Q_EMIT closeWanted();
        setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    m_note = L(u"fb.fail"_s);
    setBusy(false);
}

QString ExtraSheetModel::linkBase(const QString &serverURL, const Servers &servers)
{
    return serverURL == servers.defaultServer ? servers.productSite : serverURL;
}

std::optional<QString> ExtraSheetModel::joinLink(const QString &base, const QString &path)
{
    // The path must start at the root with a single slash; a leading "//" would be read as a host
    // when resolved as a relative address, and some readers treat a backslash as a slash.
    if (!path.startsWith(u'/') || path.startsWith(u"//"_s) || path.contains(u'\\'))
        return std::nullopt;
    // An address saved with a closing "/" would otherwise give "//" before the path.
    const QString head = base.endsWith(u'/') ? base.chopped(1) : base;
    const QString joined = head + path;
    const QUrl site(head, QUrl::StrictMode);
    const QUrl url(joined, QUrl::StrictMode);
    // The server's path may change only what follows the base's scheme, user info, host and port.
    // An empty base is refused too, as an empty QUrl is not valid.
    if (!site.isValid() || !url.isValid() || url.scheme() != site.scheme() || url.host() != site.host() ||
        url.port() != site.port() || url.userInfo() != site.userInfo())
        return std::nullopt;
    return joined;
}
