#include "SettingsWindow.h"

#include "L10n.h"
#include "Notifier.h"
#include "SettingsView.h"
#include "TaskStore.h"
#include "WorkspaceManager.h"

#include <QKeySequence>
#include <QShortcut>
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
    // Closed from the keyboard like any other window of the desktop (Ctrl+W also where the platform's own
    // close keys are others).
    QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Close))
        if (!closeKeys.contains(keys))
            closeKeys.append(keys);
    auto *close = new QShortcut(this);
    close->setKeys(closeKeys);
    connect(close, &QShortcut::activated, this, &QWidget::close);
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
    // The control that had the focus is found again in the new content by its name, so that the keys go
    // on where they were (a theme chosen with the arrow keys, then the next one).
    QString focused;
    if (QWidget *f = focusWidget(); f && m_content && m_content->isAncestorOf(f))
        focused = f->objectName();
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    auto *view = new SettingsView(m_store, m_manager, m_notifier, this);
    view->setObjectName(u"settingsContent"_s);
    m_content = view;
    m_column->addWidget(m_content);
    if (!focused.isEmpty())
        if (QWidget *again = m_content->findChild<QWidget *>(focused))
            again->setFocus(Qt::OtherFocusReason);
}
