/*
 * Joins the drop bar, the hearings table and the counts into one page and keeps them in step with
 * the case index. A new filter or search goes to the list model, then showState() picks the list
 * or the empty message and fills the counts, and layOut() restores the scroll position; that order
 * matters because layOut() asks which of the two is shown. Typed searches pass through
 * setSearchSoon(), which applies them at once or after a pause according to a cost that
 * setSearch() keeps measuring. Drops and the bar's buttons go to the court controller for no
 * particular case.
 */
#include "HearingsPage.h"

#include "CaseIndex.h"
#include "CaseListModel.h"
#include "CaseListView.h"
#include "CasePainting.h"
#include "CaseStore.h"
#include "CourtController.h"
#include "DropBar.h"
#include "FileDrop.h"
#include "HearingsHeader.h"
#include "L10n.h"
#include "PillButton.h"
#include "PostponePopover.h"
#include "StatCard.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <time.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tiles in the constructor and the values in showState() follow this order, and stat() finds a
// card by its place here.
const QStringList statKeys{u"st.hToday"_s, u"st.hWeek"_s, u"st.hUpcoming"_s, u"st.cases"_s};

// A search that costs no more than this is applied with the key that made it: the rows follow the typing.
constexpr int searchBudgetMs = 30;
// The main thread's own time: what a search costs it, not how long a busy machine took to give it the core.
qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Whole seconds are widened to 64 bits before they are multiplied, so the nanoseconds do not
    // overflow.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What a case costs a search, and a row the layout, until a long list has shown what they cost here.
constexpr double defaultNsPerCase = 300;
constexpr double defaultNsPerRow = 100;
// Searches over fewer cases (layouts of fewer rows) say too little about the cost of one.
constexpr qsizetype learnFromCases = 2000;

QPixmap emptyIcon(qreal ratio)
{
    QPixmap pix(QSize(48, 48) * ratio);
    // With the ratio set, painting is in logical units: at a ratio of 2 the pixmap is 96 pixels
    // wide but still drawn on as 48.
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    CasePainting::drawIcon(p, QRectF(4, 4, 40, 40), u"building.columns"_s,
                           ViewPalette::color(ThemeColors::current().accent, 0.5));
    return pix;
}

} // namespace

HearingsPage::HearingsPage(CaseStore *store, CourtController *court, QWidget *parent)
    : QWidget(parent), m_dropBar(new DropBar(this)), m_list(new CaseListView(this)),
      m_body(new QStackedWidget(this)), m_empty(new QWidget(this)), m_emptyText(new QLabel(m_empty))
{
    setObjectName(u"hearingsPage"_s);
    setAcceptDrops(true);
    m_actions.store = store;
    m_actions.court = court;
    m_list->setActions(m_actions);
    m_header = new HearingsHeader(m_list, this);
    const ThemeColors &t = ThemeColors::current();

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(14);
    page->addWidget(m_dropBar);

    auto *table = new QVBoxLayout;
    table->setSpacing(0);
    table->addWidget(m_header);
    m_body->addWidget(m_list);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(10);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setPixmap(emptyIcon(devicePixelRatioF()));
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyText->setObjectName(u"emptyText"_s);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setTextFormat(Qt::PlainText);
    QPalette muted = m_emptyText->palette();
    muted.setColor(QPalette::WindowText, ViewPalette::color(t.secondaryInk));
    m_emptyText->setPalette(muted);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_emptyIcon);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_body->addWidget(m_empty);
    table->addWidget(m_body, 1);
    page->addLayout(table, 1);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(14);
    const struct
    {
        const char16_t *icon;
        QColor color;
    } tiles[] = {{u"bolt.fill", ViewPalette::tint(Quadrant::doNow)},
                 {u"calendar", ViewPalette::tint(Quadrant::drop)},
                 {u"clock", ViewPalette::color(t.warning)},
                 {u"building.columns", ViewPalette::tint(Quadrant::plan)}};
    for (int i = 0; i < 4; ++i) {
        auto *card =
            new StatCard(QString::fromUtf16(tiles[i].icon), tiles[i].color, 0, L(statKeys.at(i)), this);
        card->setObjectName(statKeys.at(i));
        card->setFixedHeight(statsHeight);
        m_stats.append(card);
        stats->addWidget(card, 1);
    }
    page->addLayout(stats);

    // The drop bar's buttons all start an act for no particular case.
    auto connectButton = [this](const QString &key, auto action) {
        // The controller is looked up at the click, not captured, so the button does nothing when
        // there is none by then.
        connect(m_dropBar->button(key), &QAbstractButton::clicked, this, [this, action] {
            if (m_actions.court)
                action(*m_actions.court);
        });
    };
    connectButton(u"act.link"_s, [](CourtController &c) { c.setSheet(CourtSheet::link(std::nullopt)); });
    connectButton(u"act.text"_s, [](CourtController &c) { c.setSheet(CourtSheet::text(std::nullopt)); });
    connectButton(u"act.file"_s, [](CourtController &c) { c.pickFiles(std::nullopt); });
    connectButton(u"act.manual"_s, [](CourtController &c) { c.manual(std::nullopt); });

    // The list reports drags over itself, so the bar lights up there as it does over the rest of
    // the page.
    connect(m_list, &CaseListView::pageDropHover, this, &HearingsPage::setDropOn);
    connect(m_list, &CaseListView::postponeRequested, this, &HearingsPage::postponeRequested);
    connect(this, &HearingsPage::postponeRequested, this, [this](const QUuid &caseId, const QRect &anchor) {
        // Clear of the whole row it acts on, named after its case.
        const QRect row = m_list->rowRect(caseId);
        // An invalid row gives an empty rectangle. Valid ones are turned into screen coordinates,
        // as are the other rows below.
        const QRect rowOnScreen =
            row.isValid() ? QRect(m_list->viewport()->mapToGlobal(row.topLeft()), row.size()) : QRect();
        // Number 12/24 and title Rent give "12/24 · Rent". If one of them is empty, joining them
        // gives the other alone, with no stray dot.
        QString name;
        if (m_actions.store)
            for (const CourtCase &c : m_actions.store->cases())
                if (c.id == caseId)
                    name = c.number.isEmpty() || c.title.isEmpty()
                               ? QString(c.number + c.title)
                               : QString(c.number + u" \u00B7 "_s + c.title);
        QList<QRect> others;
        for (const QRect &r : m_list->otherRowsInSight(caseId))
            others.append(QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size()));
        PostponePopover::open(caseId, anchor, m_actions.court, this, rowOnScreen, name.simplified(), others);
    });
    m_searchBudgetMs = searchBudgetMs;
    m_searchNsPerCase = defaultNsPerCase;
    m_layoutNsPerRow = defaultNsPerRow;
    connect(&m_searchTimer, &PauseTimer::timeout, this, &HearingsPage::applyPendingSearch);
    if (store) {
        m_index = &CaseIndex::of(*store);
        // Called before the connections below, so a signal it sends does not reach a model that
        // has no index yet.
        m_index->checkDay();
        // A change to some cases is applied to the rows in place; a rebuilt index goes the longer
        // way through showCases().
        connect(m_index, &CaseIndex::changed, this, [this](const CaseIndex::Change &change) {
            m_list->caseModel()->apply(change);
            showState();
        });
        connect(m_index, &CaseIndex::rebuilt, this, [this] { showCases(true); });
        // A list that lands empty changes nothing in the index: the loading word goes all the same.
        if (!store->isReady())
            connect(store, &CaseStore::casesChanged, this, &HearingsPage::showState,
                    Qt::SingleShotConnection);
    }
    m_list->caseModel()->setIndex(m_index);
    if (court) {
        connect(court, &CourtController::busyChanged, this,
                [this] { m_dropBar->setBusy(m_actions.court && m_actions.court->busy() > 0); });
        // The signal tells only of later changes, so work already under way is picked up here.
        m_dropBar->setBusy(court->busy() > 0);
    }
    showState();
}

HearingsPage::~HearingsPage() = default;

void HearingsPage::setFilter(HFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    showCases(false);
}

void HearingsPage::setSearch(const QString &text)
{
    // Stopped before the comparison, so that a search set directly drops a waiting one even when
    // its text is already shown.
    m_searchTimer.stop();
    if (text == m_search)
        return;
    m_search = text;
    if (!m_index) {
        showCases(false);
        return;
    }
    // What the search costs is learnt in its two parts: the cases looked at, and the rows laid out.
    CaseListModel *model = m_list->caseModel();
    const QString needle = CaseKeys::searchable(text, QLocale::system());
    // Asked before show(), which makes this search the current one and would change the answer.
    const CaseListModel::Work work = model->work(m_filter, needle);
    const qint64 start = threadNs();
    // Read before the rows change, as the scroll range can shrink with them.
    const int scrolled = m_list->verticalScrollBar()->value();
    const bool changed = model->show(m_filter, needle);
    const qint64 searched = threadNs();
    // Has to come before layOut(), which does nothing while the empty message is the current page.
    showState();
    if (changed)
        layOut(scrolled);
    const qint64 end = threadNs();
    // For example, 4000 cases tested in 1.2 ms give 300 ns a case.
    if (work.tested >= learnFromCases)
        m_searchNsPerCase = double(searched - start) / double(work.tested);
    // The conditions are those under which layOut() really laid out rows; otherwise the time would
    // say nothing about their cost.
    if (changed && m_list->isVisible() && !isEmptyShown() && model->rowCount() >= learnFromCases)
        m_layoutNsPerRow = double(end - searched) / double(model->rowCount());
}

void HearingsPage::setSearchSoon(const QString &text)
{
    // Stored in either case, so the timer applies the latest text and not the one that started it.
    m_pendingSearch = text;
    // Clearing the search never waits. With a budget of 0 or less every other search does.
    if (text.isEmpty() || (m_searchBudgetMs > 0 && searchCost(text) <= m_searchBudgetMs))
        applyPendingSearch();
    else
        m_searchTimer.start();
}

double HearingsPage::searchCost(const QString &text) const
{
    if (!m_index)
        return 0;
    // A search looks at the cases a search it contains found (none when it was made lately), and lays out
    // at most as many rows.
    const CaseListModel::Work work =
        m_list->caseModel()->work(m_filter, CaseKeys::searchable(text, QLocale::system()));
    // Nanoseconds to milliseconds: 20000 cases at 300 ns and 5000 rows at 100 ns come to 6.5 ms,
    // within the budget of 30.
    return (double(work.tested) * m_searchNsPerCase + double(work.rows) * m_layoutNsPerRow) / 1e6;
}

void HearingsPage::applyPendingSearch()
{
    setSearch(m_pendingSearch);
}

void HearingsPage::setProfiles(WorkspaceManager *manager, CaseActions::CopyToProfile copy)
{
    m_actions.manager = manager;
    m_actions.copyToProfile = std::move(copy);
    // The list was given the actions in the constructor, before these two were set, so it needs
    // them again.
    m_list->setActions(m_actions);
}

CaseListModel *HearingsPage::model() const
{
    return m_list->caseModel();
}

StatCard *HearingsPage::stat(const QString &key) const
{
    const qsizetype i = statKeys.indexOf(key);
    return i < 0 ? nullptr : m_stats.at(i);
}

void HearingsPage::refresh()
{
    // A new day orders every case again by itself.
    if (!m_index || !m_index->checkDay())
        showCases(true);
}

// With `reorder` the model sorts out its rows again under the filter and search it already has,
// and that counts as a change. Since rebuild() is given neither of the two, a new filter or search
// has to come in with `reorder` false.
void HearingsPage::showCases(bool reorder)
{
    CaseListModel *model = m_list->caseModel();
    const int scrolled = m_list->verticalScrollBar()->value();
    bool changed = true;
    if (reorder)
        model->rebuild();
    else
        changed = model->show(m_filter, CaseKeys::searchable(m_search, QLocale::system()));
    showState();
    if (changed)
        layOut(scrolled);
}

void HearingsPage::layOut(int scrolled)
{
    // Keep the reader's place in the list: lay the rows out at once (heights of unchanged cases are
    // remembered) so the scroll range is known again.
    if (!isEmptyShown() && m_list->isVisible()) {
        // A scroll bar limits its value to its range, so setting the position before the rows are
        // laid out could cut it short.
        m_list->doItemsLayout();
        m_list->verticalScrollBar()->setValue(scrolled);
    }
}

void HearingsPage::showState()
{
    // Tells a store without cases from a filter or search that lets none through; each has its own
    // message.
    const bool none = !m_index || m_index->cases().isEmpty();
    if (m_list->caseModel()->caseCount() == 0) {
        const bool loading = m_actions.store && !m_actions.store->isReady();
        m_emptyText->setText(L(loading ? u"case.loading"_s : none ? u"empty.cases"_s : u"empty.filter"_s));
        // While the cases are loading the text stands alone, without the icon.
        m_emptyIcon->setVisible(!loading);
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_list);
    }
    // A list still being read has no counts yet: none rather than noughts.
    if (m_actions.store && !m_actions.store->isReady()) {
        for (StatCard *card : std::as_const(m_stats))
            card->clearValue();
        return;
    }
    const HearingStats s = m_index ? m_index->stats() : HearingStats();
    // In the order of statKeys, one value for each card.
    const qint64 values[] = {s.today, s.week, s.upcoming, s.cases};
    for (int i = 0; i < 4; ++i)
        m_stats.at(i)->setValue(values[i]);
}

bool HearingsPage::dropOn() const
{
    return m_dropBar->dropOn();
}

bool HearingsPage::isEmptyShown() const
{
    return m_body->currentWidget() == m_empty;
}

QString HearingsPage::emptyText() const
{
    return isEmptyShown() ? m_emptyText->text() : QString();
}

void HearingsPage::setDropOn(bool on)
{
    m_dropBar->setDropOn(on);
}

void HearingsPage::dragEnterEvent(QDragEnterEvent *event)
{
    if (FileDrop::acceptCopy(event))
        setDropOn(true);
}

void HearingsPage::dragMoveEvent(QDragMoveEvent *event)
{
    // Answered on every move too, because a modifier key pressed during the drag can change the
    // action the source proposes.
    FileDrop::acceptCopy(event);
}

void HearingsPage::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropOn(false);
    event->accept();
}

void HearingsPage::dropEvent(QDropEvent *event)
{
    // A drop ends the drag without a leave event, so the highlight is put out here, whether or not
    // the files are taken.
    setDropOn(false);
    if (!FileDrop::takes(event) || !m_actions.court) {
        event->ignore();
        return;
    }
    // The drop is accepted only when the controller takes the links; otherwise the source is told
    // that nothing was copied.
    if (m_actions.court->handleDrop(event->mimeData()->urls(), std::nullopt)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void HearingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setCompact(height() < compactBelow);
}

void HearingsPage::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // With one line the hint may be cut; the bar then offers all of it as its tool tip.
    m_dropBar->setHintLines(compact ? 1 : DropBar::maxHintLines);
    // The cast holds because the constructor gives the page a QVBoxLayout. 14 is the spacing set
    // there.
    static_cast<QBoxLayout *>(layout())->setSpacing(compact ? 10 : 14);
    // The sidebar counts the same hearings: on a short page the rows have the room.
    for (StatCard *card : std::as_const(m_stats))
        card->setVisible(!compact);
}
