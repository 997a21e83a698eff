#include "SettingsWindow.h"

#include "L10n.h"
#include "Notifier.h"
#include "SettingsView.h"
#include "TaskStore.h"
#include "WorkspaceManager.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SettingsWindow::SettingsWindow(QWidget *parent)
    : SettingsWindow(TaskStore::shared(), &WorkspaceManager::shared(), &Notifier::shared(), parent)
{
}

SettingsWindow::SettingsWindow(TaskStore &store, WorkspaceManager *manager, Notifier *notifier,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(store), m_manager(manager), m_notifier(notifier),
      m_column(new QVBoxLayout(this))
{
    setObjectName(u"settingsWindow"_s);
    setFixedSize(width, height);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString SettingsWindow::title()
{
    QString text = L(u"w.settings"_s);
    // The menu item's text ends with an ellipsis; the window's title does not.
    while (text.endsWith(u'…') || text.endsWith(u'.'))
        text.chop(1);
    return text.trimmed();
}

SettingsView *SettingsWindow::view() const
{
    return qobject_cast<SettingsView *>(m_content);
}

void SettingsWindow::rebuild()
{
    setWindowTitle(title());
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    auto *view = new SettingsView(m_store, m_manager, m_notifier, this);
    view->setObjectName(u"settingsContent"_s);
    m_content = view;
    m_column->addWidget(m_content);
}
