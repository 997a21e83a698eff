#pragma once

#include "ActResult.h"
#include "ActReview.h"
#include "CaseField.h"
#include "CaseNumberIndex.h"
#include "CourtCase.h"
#include "CourtDialogs.h"
#include "CourtSheet.h"
#include "WindowSheet.h"
#include "Workspace.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

// The intake of court acts for one window: acts come in as dropped or chosen files, links, pasted text, pages
// and downloads of the in-app browser, or a blank manual entry; each is read and parsed off the main thread
// and becomes an act review. Reviews are shown one at a time in the window's one sheet (windowSheet(), which
// any view may close; the controller keeps what its sheets show); a review that arrives while any sheet is up
// waits, and the oldest waiting one is shown 0.35 s after a sheet closes. Applying a review writes the case
// into the workspace's case store. The controller also opens attached acts, deletes cases and exports the
// hearings.
//
// Main thread only. Reads run on the global thread pool and come back to the main thread; a controller that
// is gone by then (its window closed or switched profile) is left alone and its waiting reviews are dropped.
class CourtController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int busy READ busy NOTIFY busyChanged)
public:
    // How a review is written: into a new case, or into the existing case with `id`.
    struct Mode
    {
        enum class Kind
        {
            create,
            update
        };
        Kind kind = Kind::create;
        QUuid id;

        static Mode create() { return {}; }
        static Mode update(const QUuid &id) { return {Kind::update, id}; }
    };

    static constexpr int nextReviewDelayMs = 350;
    static constexpr int browserDelayMs = 50;
    static constexpr int browserOverSheetDelayMs = 450;
    // Application setting: host-name suffixes of court sites whose links open in the in-app browser.
    static const QString courtSitesKey; // "courtSites"

    // Without dialogs the panels, the alert and opening with other applications do nothing.
    explicit CourtController(Workspace *workspace, std::unique_ptr<CourtDialogs> dialogs = nullptr,
                             QObject *parent = nullptr);
    ~CourtController() override;

    Workspace *workspace() const { return m_workspace; }
    CourtDialogs *dialogs() const { return m_dialogs.get(); }

    const std::optional<CourtSheet> &sheet() const { return m_sheet; }
    // The window's one sheet: setSheet() puts sheets up there, and its closing from anywhere clears sheet().
    WindowSheet *windowSheet() const { return m_windowSheet; }
    // Every assignment of none looks at the queue 0.35 s later. A review on screen that another sheet
    // replaces goes back to the head of the queue.
    void setSheet(std::optional<CourtSheet> sheet);
    // Acts being read, downloaded or parsed.
    int busy() const { return m_busy; }
    const QList<ActReview> &pending() const { return m_pending; }

    // Local files are copied into the act folder and read together; every other item is taken as a link.
    // True when the list was not empty.
    bool handleDrop(const QList<QUrl> &items, std::optional<QUuid> target = std::nullopt);
    void ingest(const QList<QUrl> &files, std::optional<QUuid> target = std::nullopt);
    // A typed or pasted link: court sites open in the in-app browser, other links are downloaded and read; a
    // failed download opens the in-app browser too.
    void ingest(const QString &link, std::optional<QUuid> target = std::nullopt);
    // The open panel: several files only when no target is given.
    void pickFiles(std::optional<QUuid> target = std::nullopt);
    // A file the in-app browser saved in the act folder, and the page it came from.
    void ingestDownloaded(const QString &path, const QUrl &link, std::optional<QUuid> target);
    // The text of a court page shown in the in-app browser.
    void ingestPage(const QString &text, const QUrl &link, std::optional<QUuid> target);
    // A read result becomes a review: a failure carries its message, a text is parsed first.
    void handle(const ActResult &result, std::optional<CaseAttachment> attachment,
                std::optional<QUuid> target);
    // A blank review; for a case, with a proposed timed hearing marked as a postponement.
    void manual(std::optional<QUuid> target);
    // The drafts an earlier quit kept for the workspace's case file, queued as any review; each draft goes
    // from disk once its review is added or discarded.
    void resumeDrafts();
    // The review `id` was kept as a draft: when its sheet closes or the controller goes, its draft and its
    // stored act stay.
    void keptAsDraft(const QUuid &id) { m_kept.insert(id); }

    // 10:00 on the seventh day after today, local time.
    static QDateTime defaultHearing();
    // The link in a typed text, or none.
    static std::optional<QUrl> normalizeLink(const QString &text);
    // A file or link still being read after this long gets its review with the "unreadable" error, which the
    // user can cancel; the reading's late result is dropped.
    static constexpr int readingTimeLimitMs = 120'000;
    static QStringList courtSites();

    // Writes a reviewed act into a new case or the case of `mode`; an update of a case that has gone does
    // nothing.
    void apply(const ActReview &review, const Mode &mode, const QSet<CaseField> &accept, bool addHearing,
               bool markPostponed);

    // Opens an attached act: its stored copy, else a copy fetched from the profile's server, else its link.
    // Only documents of the kinds the reader takes and only web links are handed to other applications.
    QCoro::Task<> open(CaseAttachment attachment);
    void confirmDelete(const CourtCase &c);
    void exportICS();
    void exportCSV();

Q_SIGNALS:
    void sheetChanged();
    void busyChanged();

private:
    // What a background read hands back: the read result and, for a text, what the parser made of it.
    struct Outcome
    {
        ActResult result;
        ParsedAct parsed;
    };

    // Runs off the main thread: reads a file and parses its text.
    static Outcome readAndParse(const QString &path);
    void enqueue(ActReview review);
    void showNext();
    // Puts a review up, first matching an act for no case with the case of the same number, as the store is
    // now: acts queued together find the case the first of them made.
    void showReview(ActReview review);
    // The act copied into the act folder, or none when it could not be copied.
    std::optional<CaseAttachment> copyIn(const QString &source);
    void openBrowser(const QUrl &link, std::optional<QUuid> target);
    QCoro::Task<> fetchLink(QUrl link, std::optional<QUuid> target);
    // Runs `work` on the thread pool and queues its review; `busy` counts it meanwhile.
    void readInBackground(std::function<Outcome()> work, std::optional<CaseAttachment> attachment,
                          std::optional<QUuid> target);
    ActReview review(const Outcome &outcome, std::optional<CaseAttachment> attachment,
                     std::optional<QUuid> target) const;
    void setBusy(int busy);
    void toast(const QString &message) const;
    // A review that ended without being applied takes its stored copy of the act with it, unless a case of
    // any profile refers to that file.
    void discardCopy(const ActReview &review);

    QPointer<Workspace> m_workspace;
    std::unique_ptr<CourtDialogs> m_dialogs;
    std::optional<CourtSheet> m_sheet;
    WindowSheet *m_windowSheet;
    int m_busy = 0;
    QList<ActReview> m_pending;
    QSet<QUuid> m_applied; // reviews applied, until their sheet closes
    QSet<QUuid> m_kept;    // reviews kept as drafts at the quit
    CaseNumberIndex m_numbers;
};
