#pragma once

#include "CaseActions.h"
#include "HFilter.h"
#include "PauseTimer.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class CaseIndex;
class CaseListModel;
class CaseListView;
class DropBar;
class HearingsHeader;
class QLabel;
class QStackedWidget;
class StatCard;

// The hearings section of a main window: the drop bar, the table of the workspace's cases in date groups
// (narrowed by the sidebar's filter and the header's search) or an empty-state message, and four statistics.
// Files and links dropped anywhere on the page go to the window's intake controller for no particular case; a
// drop on a case row goes to that case. The page follows the case store and the controller's busy count by
// itself; the window hands it the filter and the search text.
class HearingsPage : public QWidget
{
    Q_OBJECT
public:
    HearingsPage(CaseStore *store, CourtController *court, QWidget *parent = nullptr);
    ~HearingsPage() override;

    HFilter filter() const { return m_filter; }
    void setFilter(HFilter filter);
    QString search() const { return m_search; }
    // Used exactly as typed: a blank is a search too. Applied at once.
    void setSearch(const QString &text);
    // The search as it is being typed: applied at once when it is expected to cost the main thread no more
    // than the search budget (an empty one always), else once the typing pauses for a moment.
    void setSearchSoon(const QString &text);
    // Milliseconds a search typed may take before it waits for a pause in the typing (0: every search waits).
    void setSearchBudget(int ms) { m_searchBudgetMs = ms; }
    bool isSearchPending() const { return m_searchTimer.isActive(); }
    // Applies a search still waiting for the typing to pause, as the pause would.
    void applyPendingSearch();
    // Enables "Copy to" in the case menu: the profiles come from `manager`, `copy` asks and copies.
    void setProfiles(WorkspaceManager *manager, CaseActions::CopyToProfile copy);

    // Groups and counts again from the store; they change by themselves only when the store, the filter or
    // the search does, so the window calls this at midnight.
    void refresh();

    bool dropOn() const;
    bool isEmptyShown() const;
    QString emptyText() const;
    DropBar *dropBar() const { return m_dropBar; }
    HearingsHeader *header() const { return m_header; }
    CaseListView *list() const { return m_list; }
    CaseListModel *model() const;
    // "st.hToday", "st.hWeek", "st.hUpcoming", "st.cases"
    StatCard *stat(const QString &key) const;

    // Lower than this (a small laptop's screen) the drop bar's hint takes one line (the whole of it in the
    // tool tip) and the statistics, which the sidebar's counts repeat, step aside, so that the table keeps
    // its rows in sight.
    static constexpr int compactBelow = 600;
    static constexpr int statsHeight = 80;

Q_SIGNALS:
    // The plus button of a case row: the postponement popover of that case, anchored at `anchor` (global).
    void postponeRequested(const QUuid &caseId, const QRect &anchor);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setCompact(bool compact);
    bool m_compact = false;
    void setDropOn(bool on);
    // Shows the cases again as a whole, keeping the reader's place: ordered afresh, or as the filter and the
    // search now say.
    void showCases(bool reorder);
    // Lays out the rows shown anew, back at the list's scroll position `scrolled`.
    void layOut(int scrolled);
    // The empty state or the list, and the statistics.
    void showState();
    // What applying `needle` is expected to cost the main thread, in milliseconds.
    double searchCost(const QString &needle) const;

    CaseActions m_actions;
    HFilter m_filter = HFilter::all;
    QString m_search;
    QString m_pendingSearch;
    // Long enough to take a word typed at speed as one search, short enough not to be noticed.
    static constexpr int searchPauseMs = 150;
    PauseTimer m_searchTimer{searchPauseMs};
    int m_searchBudgetMs = 0;
    double m_searchNsPerCase = 0; // a case looked at, learnt from the searches of many cases
    double m_layoutNsPerRow = 0;  // a row laid out, learnt from the layouts of many rows
    QPointer<CaseIndex> m_index;

    DropBar *m_dropBar;
    HearingsHeader *m_header;
    CaseListView *m_list;
    QStackedWidget *m_body;
    QWidget *m_empty;
    QLabel *m_emptyIcon;
    QLabel *m_emptyText;
    QList<StatCard *> m_stats;
};
