#pragma once

#include "AppSection.h"
#include "ExtraSheet.h"

#include <QList>
#include <QWidget>

class BackupMenu;
class DateAndClock;
class MainView;
class PrefsRow;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SideRow;
class TaskStore;

// The left column of a main window: the profile control, the date with the desk clock, the filter rows of the
// shown section with their counts, the language and theme menus, the motto, and the backups and More menus.
// It keeps no data: it shows and sets the filters of its main view and reads the window's stores.
class Sidebar : public QWidget
{
    Q_OBJECT
public:
    // `backups` is the local database's task store, which the backups menu always works on.
    Sidebar(MainView &view, TaskStore &backups, QWidget *parent = nullptr);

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

Q_SIGNALS:
    // The More menu asks for the calendar-link or the feedback sheet.
    void extraRequested(ExtraSheet kind);

private:
    void buildRows(AppSection section);
    void updateCounts();
    void updateSelection();
    QToolButton *buildMoreMenu();

    MainView &m_view;
    AppSection m_rowsSection = AppSection::hearings;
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
