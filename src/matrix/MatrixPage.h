#pragma once

#include "Filter.h"
#include "MatrixTask.h"
#include "TaskEditor.h"

#include "TaskStore.h"

#include <QPointer>
#include <QWidget>

class ProgressTile;
class QGridLayout;
class QuadrantCard;
class StatCard;

// The task matrix section of a main window: four quadrant cards in a 2×2 grid (do now and plan above,
// delegate and drop below) showing the window's tasks as the sidebar filter and the search field select them,
// over a strip of statistics of all tasks. It owns no data: it shows the store and redraws whenever the store
// changes.
class MatrixPage : public QWidget
{
    Q_OBJECT
public:
    // Lower than this (a small laptop's screen) the cards draw closer, so that every quadrant keeps three
    // rows in sight.
    static constexpr int compactBelow = 700;
    static constexpr int stripHeight = 80;

    explicit MatrixPage(TaskStore *store, QWidget *parent = nullptr);

    TaskStore *store() const { return m_store; }
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    QString search() const { return m_search; }
    // Matched against titles as typed (not trimmed), ignoring case.
    void setSearch(const QString &text);

    QuadrantCard *card(Quadrant q) const;
    StatCard *statCard(int i) const { return m_statCards.value(i); } // today, week, important
    ProgressTile *progressTile() const { return m_progress; }

    // Opens the editor sheet for a copy of the task; nothing happens for an id the store no longer has.
    void editTask(const QUuid &id);
    TaskEditor *editor() const { return m_editor; }

    // Shows the store's tasks now rather than on the next turn of the event loop.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRefresh();
    // An arrow key led out of a card's rows: the focus goes to the card that way, if there is one.
    void focusNextCard(QuadrantCard *from, int key, int row);
    // The cards follow the filter and the search; the statistics only the store.
    void refreshCards();

    QPointer<TaskStore> m_store;
    Filter m_filter = Filter::all;
    QString m_search;
    QList<QuadrantCard *> m_cards;
    QList<StatCard *> m_statCards;
    ProgressTile *m_progress = nullptr;
    QPointer<TaskEditor> m_editor;
    bool m_refreshPending = false;
    bool m_compact = false;
    QGridLayout *m_grid = nullptr;
    void setCompact(bool compact);
};
