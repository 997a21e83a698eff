#pragma once

#include "AppSection.h"
#include "ExtraSheet.h"
#include "Filter.h"
#include "HFilter.h"

#include <QList>
#include <QWidget>

class BackupMenu;
class DateAndClock;
class PrefsRow;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SideRow;
class TaskStore;
class Workspace;

// The left column of a main window: the profile control, the date with the desk clock, the filter rows of the
// shown section with their counts, the language and theme menus, the motto, and the backups and More menus.
// It keeps no data: it shows the section and filters its window tells it, asks for another filter with a
// signal, and counts from the window's workspace (none: every count is zero).
class Sidebar : public QWidget
{
    Q_OBJECT
public:
    // `backups` is the local database's task store, which the backups menu always works on.
    Sidebar(Workspace *workspace, AppSection section, TaskStore &backups, QWidget *parent = nullptr);

    // Puts the profile control at the top of the column (the sidebar takes it over); null removes it.
    void setProfileControl(QWidget *control);
    QWidget *profileControl() const { return m_profileControl; }

    // The filter rows on show: one per hearings filter or one per task filter, in their order.
    const QList<SideRow *> &rows() const { return m_rows; }
    DateAndClock *dateAndClock() const { return m_date; }
    PrefsRow *prefsRow() const { return m_prefs; }
    QLabel *motto() const { return m_motto; }
    BackupMenu *backupMenu() const { return m_backups; }
    QToolButton *moreMenu() const { return m_more; }

    // Counts and the date again (the stores changed, or a new day began).
    void refresh();
    // The rows of `section`, with their counts.
    void showSection(AppSection section);
    // Marks the chosen filters' rows.
    void showFilters(Filter filter, HFilter hfilter);

Q_SIGNALS:
    // A filter row was clicked.
    void filterChosen(Filter filter);
    void hfilterChosen(HFilter filter);
    // The More menu asks for the calendar-link or the feedback sheet.
    void extraRequested(ExtraSheet kind);

private:
    void updateCounts();
    void updateSelection();
    QToolButton *buildMoreMenu();

    Workspace *m_workspace;
    AppSection m_rowsSection = AppSection::hearings;
    Filter m_filter = Filter::all;
    HFilter m_hfilter = HFilter::all;
    QVBoxLayout *m_column;
    QWidget *m_profileSlot;
    QWidget *m_profileControl = nullptr;
    DateAndClock *m_date;
    QVBoxLayout *m_rowsColumn;
    QList<SideRow *> m_rows;
    PrefsRow *m_prefs;
    QLabel *m_motto;
    BackupMenu *m_backups;
    QToolButton *m_more;
};
