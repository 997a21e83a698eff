#pragma once

#include "AppTheme.h"
#include "ClockStyle.h"
#include "Lang.h"
#include "Notifier.h"
#include "TaskStore.h"
#include "WorkspaceManager.h"

#include <QPointer>
#include <QString>
#include <QStringList>

// What the settings window reads and changes, without its widgets: the interface language, the colour theme
// and the desk-clock style (shared with the widget host), the reminders switch, and the backups of the local
// task list. Every choice is written at once and announced, so open windows, the widgets and a second
// process see it.
class SettingsModel
{
public:
    SettingsModel(TaskStore &store, WorkspaceManager *manager, Notifier *notifier);

    TaskStore &store() const { return *m_store; }

    int languageIndex() const;
    void chooseLanguage(Lang lang);
    int themeIndex() const;
    void chooseTheme(AppTheme theme);
    // The stored style's place among the offered ones; -1 for a style that is not offered.
    int clockIndex() const;
    void chooseClock(ClockStyle style);

    static bool notify();
    // Writes "notify", asks for the desktop's permission again and rebuilds the reminders.
    void setNotify(bool on);

    // The backups, newest first, as last read.
    const QStringList &backups() const { return m_backups; }
    void reloadBackups();
    void createNow();

private:
    // Observers of the store redraw, and the widgets take up the choice.
    void announce(bool reloadWidgets);

    QPointer<TaskStore> m_store;
    QPointer<WorkspaceManager> m_manager;
    QPointer<Notifier> m_notifier;
    QStringList m_backups;
};
