/*
 * Turns reports about loads, downloads and page text into status lines, requests to the view and
 * one result. start() arms the slow-site notice and loadStarted() the limit for one load; a good
 * load leads, after a pause, to pageTextWanted(), and the answer comes back through pageContent().
 * A finished download, or a text in which the parser finds a case number, calls finish(), which
 * sets m_done before the result goes out.
 */
#include "WebActCoordinator.h"

#include "CaseParser.h"
#include "Clock.h"
#include "GraphemeCount.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "PlainFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

using namespace Qt::Literals::StringLiterals;

const QStringList WebActCoordinator::fileTypes = {
    u"application/pdf"_s,
    u"application/msword"_s,
    u"application/rtf"_s,
    u"application/octet-stream"_s,
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s,
    u"application/x-pdf"_s,
};

WebActCoordinator::WebActCoordinator(QObject *parent) : QObject(parent)
{
    connect(&m_slow, &Deadline::timeout, this, [this] {
        if (!m_done)
            Q_EMIT status(L(u"web.slow"_s), true);
    });
    connect(&m_timeout, &Deadline::timeout, this, [this] {
        if (m_done)
            return;
        // The stop comes back from the view as an aborted load, which loadFailed() passes over, so
        // the time-out line below stays in place.
        Q_EMIT stopWanted();
        Q_EMIT status(L(u"web.fail"_s) + u": net::ERR_TIMED_OUT"_s, true);
    });
}

void WebActCoordinator::start()
{
    m_slow.start(m_delays.slowMs);
}

void WebActCoordinator::loadStarted()
{
    m_timeout.start(m_delays.timeoutMs);
}

void WebActCoordinator::loadSucceeded()
{
    m_timeout.stop();
    if (m_done)
        return;
    PauseTimer::once(m_delays.pageCheckMs, this, [this] {
        if (!m_done)
            Q_EMIT pageTextWanted();
    });
}

void WebActCoordinator::loadFailed(const QString &description, bool aborted)
{
    // An aborted load has ended too: its limit must stop, or a time-out would be reported for a
    // load no longer running.
    m_timeout.stop();
    if (aborted || m_done)
        return;
    Q_EMIT status(L(u"web.fail"_s) + u": "_s + description, true);
}

QString WebActCoordinator::downloadStarted(const QString &suggestedName, const QString &folder)
{
    if (m_done)
        return QString();
    m_timeout.stop();
    Q_EMIT status(L(u"web.downloading"_s), false);
    const qint64 seconds = Clock::now().toSecsSinceEpoch();
    m_destination = freePath(folder, storedName(suggestedName, seconds));
    return m_destination;
}

void WebActCoordinator::downloadFinished(const QString &path)
{
    if (m_done || path.isEmpty())
        return;
    finish();
    Q_EMIT fileReady(path);
}

void WebActCoordinator::downloadFailed(const QString &description)
{
    Q_EMIT status(L(u"web.fail"_s) + u": "_s + description, true);
}

void WebActCoordinator::pageContent(const QString &text, const QList<QUrl> &frameDocuments)
{
    if (m_done)
        return;
    for (const QUrl &url : frameDocuments) {
        const QString scheme = url.scheme().toLower();
        // The set outlives a single page check, so a frame seen again after a reload is not asked
        // for twice.
        if ((scheme != u"http"_s && scheme != u"https"_s) || m_framesAsked.contains(url))
            continue;
        m_framesAsked.insert(url);
        Q_EMIT downloadWanted(url);
    }
    pageText(text);
}

void WebActCoordinator::pageText(const QString &text)
{
    if (m_done)
        return;
    if (GraphemeCount::upTo(text, pageMinimum + 1) <= pageMinimum) {
        hint();
        return;
    }
    // Court pages that list many cases take the parser a while: never on the main thread.
    auto *watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so a quick end is not missed. The watcher is a child of this
    // object: if that goes meanwhile, the answer is dropped and the pool thread finishes on its
    // own copy of the text.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, text] {
        watcher->deleteLater();
        if (m_done)
            return;
        if (!watcher->result()) {
            hint();
            return;
        }
        finish();
        Q_EMIT pageAccepted(text);
    });
    watcher->setFuture(QtConcurrent::run([text] { return !CaseParser::parse(text).number.isEmpty(); }));
}

void WebActCoordinator::finish()
{
    m_done = true;
    m_slow.stop();
    m_timeout.stop();
}

void WebActCoordinator::hint()
{
    Q_EMIT status(L(u"web.captcha"_s), false);
}

QString WebActCoordinator::storedName(const QString &suggested, qint64 seconds)
{
    QString name = suggested;
    if (name.isEmpty() || !PlainFileName::isPlain(name) || name.contains(u'\\'))
        name = u"act.pdf"_s;
    if (QFileInfo(name).suffix().isEmpty())
        name += u".pdf"_s;
    // With 1700000000 seconds, "order" becomes "1700000000_order.pdf" and an empty name
    // "1700000000_act.pdf".
    return QString::number(seconds) + u'_' + name;
}

QString WebActCoordinator::freePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 starts the name, not an extension. "a.b.pdf" splits at its last dot, so
    // its second name is "a.b-2.pdf".
    const bool hasExtension = dot > 0;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? name : base + u'-' + QString::number(n) + extension;
        const QFileInfo existing(dir.filePath(candidate));
        // exists() follows links and is false for one whose target is missing; the second test
        // still counts that name as taken.
        if (!existing.exists() && !existing.isSymLink())
            return existing.filePath();
    }
}
