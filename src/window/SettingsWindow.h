#pragma once

#include "Notifier.h"
#include "WorkspaceManager.h"

#include <QPointer>
#include <QWidget>

class SettingsView;
class QVBoxLayout;
class TaskStore;

// The application's settings window: one fixed-size window, opened from the menus and the tray, rebuilt in
// the new language and theme like every other window. It works on the local database's task list.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 520;
    static constexpr int height = 500;

    // On the application's default task store, workspace manager and notifier.
    explicit SettingsWindow(QWidget *parent = nullptr);
    SettingsWindow(TaskStore &store, WorkspaceManager *manager, Notifier *notifier,
                   QWidget *parent = nullptr);

    // Builds the content again in the current language and theme.
    void rebuild();
    QWidget *content() const { return m_content; }
    SettingsView *view() const;

    static QString title();

private:
    TaskStore &m_store;
    QPointer<WorkspaceManager> m_manager;
    QPointer<Notifier> m_notifier;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};
