#pragma once

#include "Deadline.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

// What the in-app browser decides while a court page loads, apart from the web engine that shows it: where a
// downloaded act is stored, when a finished page's text is taken as the act, and which status line to show.
// It lives in the program, under its clock and timers; the web view, in the browser plug-in, only reports to
// it (WebActViews).
// It hands over at most one result (a file or a page text): the first one wins, everything after it is
// dropped, and from then on the timers, page checks and load failures report nothing.
//
// Main thread only. The page text is parsed on the thread pool.
class WebActCoordinator : public QObject
{
    Q_OBJECT
public:
    struct Delays
    {
        int pageCheckMs = 2500; // after a page finished, before its text is looked at
        int slowMs = 45000;     // without a result, the slow-site notice
        int timeoutMs = 60000;  // one load without an end
    };

    // A page text longer than this (in user-perceived characters) may be an act.
    static constexpr int pageMinimum = 600;

    explicit WebActCoordinator(QObject *parent = nullptr);

    void setDelays(const Delays &delays) { m_delays = delays; }
    const Delays &delays() const { return m_delays; }

    bool done() const { return m_done; }
    // The file the latest download goes to; empty before any.
    QString destination() const { return m_destination; }

    // The view was made and its first load begins: starts the slow-site timer.
    void start();
    void loadStarted();
    // A load ended well: its text is looked at after a pause.
    void loadSucceeded();
    // A load ended badly. An aborted load (a navigation that became a download, or a stopped one) is no
    // failure.
    void loadFailed(const QString &description, bool aborted);

    // A download begins: the path it is to be written to, a new file in `folder`. Empty when a result was
    // already handed over (the download is then not wanted).
    QString downloadStarted(const QString &suggestedName, const QString &folder);
    void downloadFinished(const QString &path);
    void downloadFailed(const QString &description);

    // The visible text of the page, as the view read it for pageTextWanted().
    void pageText(const QString &text);
    // The same, with the addresses of documents the page shows in embedded frames: each is downloaded once.
    void pageContent(const QString &text, const QList<QUrl> &frameDocuments);

    // Document types that embedded frames are downloaded for.
    static const QStringList fileTypes;

    // "<seconds>_<name>": the suggested name, or "act.pdf" when it is empty or not a plain file name, with
    // ".pdf" added when it has no extension.
    static QString storedName(const QString &suggested, qint64 seconds);
    // `name` in `folder`, or with "-2", "-3", … before the extension when that name is taken: an act already
    // stored (and maybe attached to a case) is never replaced.
    static QString freePath(const QString &folder, const QString &name);

Q_SIGNALS:
    void status(const QString &text, bool failed);
    void fileReady(const QString &path);
    void pageAccepted(const QString &text);
    // The view is asked for the page's visible text; it answers with pageText().
    void pageTextWanted();
    // The current load took too long; the view stops it.
    void stopWanted();
    // A document shown in an embedded frame is to be downloaded like a link to it.
    void downloadWanted(const QUrl &url);

private:
    void finish();
    void hint();

    Delays m_delays;
    QString m_destination;
    bool m_done = false;
    Deadline m_slow{0};
    Deadline m_timeout{0};
    QSet<QUrl> m_framesAsked;
};
