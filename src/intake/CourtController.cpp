#include "CourtController.h"

#include "ActFiles.h"
#include "CaseStore.h"
#include "Deadline.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "ReviewDrafts.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;

const QString CourtController::courtSitesKey = u"courtSites"_s;

CourtController::CourtController(Workspace *workspace, std::unique_ptr<CourtDialogs> dialogs, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_dialogs(std::move(dialogs)),
      m_windowSheet(new WindowSheet(this))
{
    // Closed by whoever was done with it (the sign-in sheet, a view): the sheet's content goes too.
    connect(m_windowSheet, &WindowSheet::changed, this, [this] {
        if (m_sheet && !m_windowSheet->isOpen())
            setSheet(std::nullopt);
    });
    if (m_workspace)
        connect(&m_workspace->store(), &CaseStore::casesChanged, this, [this] { m_numbers.invalidate(); });
}

CourtController::~CourtController()
{
    // The reviews still waiting or on screen end with the controller; the case files are read once for all
    // their copies. A review kept as a draft keeps its act for the next start.
    QStringList copies;
    const auto collect = [this, &copies](const ActReview &review) {
        if (review.attachment && review.attachment->file && !review.kept && !m_kept.contains(review.id))
            copies.append(*review.attachment->file);
    };
    if (m_sheet && m_sheet->kind() == CourtSheet::Kind::review &&
        !m_applied.contains(m_sheet->actReview()->id))
        collect(*m_sheet->actReview());
    for (const ActReview &r : std::as_const(m_pending))
        collect(r);
    if (copies.isEmpty())
        return;
    const QSet<QString> named =
        ActFiles::stillNamed(copies, m_workspace ? m_workspace->store().cases() : QList<CourtCase>());
    for (const QString &file : std::as_const(copies)) {
        if (!named.contains(file))
            ActFiles::remove(file);
    }
}

void CourtController::setSheet(std::optional<CourtSheet> sheet)
{
    // A review the user has not dealt with yet must not vanish under another sheet: it waits at the head of
    // the queue and comes back once that sheet closes.
    if (sheet && m_sheet && m_sheet->kind() == CourtSheet::Kind::review && sheet->id() != m_sheet->id())
        m_pending.prepend(*m_sheet->actReview());
    if (!sheet && m_sheet && m_sheet->kind() == CourtSheet::Kind::review) {
        // The sheet closes before or after it applies: look once the current step is over.
        const ActReview ended = *m_sheet->actReview();
        QMetaObject::invokeMethod(
            this,
            [this, ended] {
                if (m_kept.contains(ended.id))
                    return;
                if (!m_applied.remove(ended.id))
                    discardCopy(ended);
                // Added or discarded: the draft it came from is done with.
                if (ended.kept && m_workspace)
                    ReviewDrafts::remove(m_workspace->store().filePath(), ended.id);
            },
            Qt::QueuedConnection);
    }
    m_sheet = std::move(sheet);
    m_windowSheet->show(m_sheet ? m_sheet->id() : QString());
    Q_EMIT sheetChanged();
    if (!m_sheet)
        PauseTimer::once(nextReviewDelayMs, this, [this] { showNext(); });
}

void CourtController::resumeDrafts()
{
    if (!m_workspace)
        return;
    for (ActReview draft : ReviewDrafts::load(m_workspace->store().filePath()))
        enqueue(std::move(draft));
}

void CourtController::discardCopy(const ActReview &review)
{
    if (!review.attachment || !review.attachment->file)
        return;
    const QString &file = *review.attachment->file;
    if (!ActFiles::isNamed(file, m_workspace ? m_workspace->store().cases() : QList<CourtCase>()))
        ActFiles::remove(file);
}

void CourtController::enqueue(ActReview review)
{
    if (!m_sheet)
        showReview(std::move(review));
    else
        m_pending.append(std::move(review));
}

void CourtController::showNext()
{
    if (m_sheet || m_pending.isEmpty())
        return;
    showReview(m_pending.takeFirst());
}

void CourtController::showReview(ActReview review)
{
    review.match.reset();
    review.reason.clear();
    review.sameNumber = 0;
    if (!review.target && m_workspace) {
        const CaseNumberIndex::Found found =
            m_numbers.find(m_workspace->store().cases(), review.parsed.number);
        review.sameNumber = found.count;
        if (found.count == 1) {
            review.match = found.first;
            review.reason = L(u"match.number"_s);
        }
    }
    setSheet(CourtSheet::review(std::move(review)));
}

void CourtController::setBusy(int busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CourtController::toast(const QString &message) const
{
    Toasts::shared().show(message);
}

void CourtController::readInBackground(std::function<Outcome()> work,
                                       std::optional<CaseAttachment> attachment, std::optional<QUuid> target)
{
    setBusy(m_busy + 1);
    // The watcher belongs to the controller: its signal always comes through this (the main) thread's event
    // loop, and a controller gone by then takes its watcher with it, so nothing is delivered.
    auto *watcher = new QFutureWatcher<Outcome>(this);
    auto *limit = new Deadline(readingTimeLimitMs, watcher);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, limit, attachment, target] {
        limit->stop();
        watcher->deleteLater();
        setBusy(m_busy - 1);
        enqueue(review(watcher->result(), attachment, target));
    });
    connect(limit, &Deadline::timeout, this, [this, watcher, attachment, target] {
        // The reading cannot be stopped on its thread; it goes on there and its result goes nowhere.
        watcher->disconnect(this);
        connect(watcher, &QFutureWatcher<Outcome>::finished, watcher, &QObject::deleteLater);
        setBusy(m_busy - 1);
        enqueue(review(Outcome{ActResult::failure(ActReaderError::unreadable()), ParsedAct()}, attachment,
                       target));
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
    limit->start();
}

ActReview CourtController::review(const Outcome &outcome, std::optional<CaseAttachment> attachment,
                                  std::optional<QUuid> target) const
{
    ActReview r = ActReview::make(std::move(attachment), target);
    if (!outcome.result.ok()) {
        r.readError = L(u"read.fail"_s) + u": "_s + outcome.result.error->message();
        return r;
    }
    r.parsed = outcome.parsed;
    if (r.parsed.isEmpty())
        r.readError = L(u"parse.empty"_s);
    return r;
}
