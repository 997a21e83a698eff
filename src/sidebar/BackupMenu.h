#pragma once

#include "BackupMenuModel.h"

#include <QToolButton>

class QMenu;
class TaskStore;

// The sidebar's backups menu, always over the local database's task store whatever profile the window shows.
// Its list of recent backups is read again each time the menu opens.
class BackupMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit BackupMenu(TaskStore &store, QWidget *parent = nullptr);

    TaskStore &store() const { return m_store; }
    // Fills the menu for the backup files as they are now.
    void rebuildMenu();
    // What an entry of the menu does.
    void perform(BackupMenuModel::Action action, const QString &path = {});

    // Its title as a whole; the button shows it cut short with "…" where the sidebar is too narrow.
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void add(QMenu *menu, const BackupMenuModel::Entry &entry);

    TaskStore &m_store;
    QString m_title;
    bool m_opened = false;
};
