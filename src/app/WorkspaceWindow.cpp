#include "WorkspaceWindow.h"

#include "CourtController.h"
#include "L10n.h"
#include "MainView.h"
#include "Settings.h"
#include "UpdateBar.h"
#include "WidgetCourtDialogs.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

WorkspaceWindow::WorkspaceWindow(std::shared_ptr<Workspace> workspace, WorkspaceManager &manager,
                                 WindowContext::SwitchProfile switchProfile, TaskStore &backups,
                                 QWidget *parent)
    : QWidget(parent), m_workspace(std::move(workspace)), m_manager(manager),
      m_switch(std::move(switchProfile)), m_backups(backups), m_column(new QVBoxLayout(this))
{
    setObjectName(u"workspaceWindow"_s);
    m_court =
        std::make_unique<CourtController>(m_workspace.get(), std::make_unique<WidgetCourtDialogs>(this));
    m_column->setContentsMargins(0, 0, 0, 0);
    // The window shown or switched last decides where a new window opens.
    Settings::app().setValue(u"lastProfile"_s, m_workspace->id());
    rebuildView();
    // What an earlier quit kept of unfinished reviews comes back once the window is up, as reviews do.
    if (m_workspace->takeReviewDrafts())
        QMetaObject::invokeMethod(m_court.get(), &CourtController::resumeDrafts, Qt::QueuedConnection);
}

WorkspaceWindow::~WorkspaceWindow()
{
    // The view goes first: it holds the controller and the workspace by pointer.
    delete m_view;
}

QString WorkspaceWindow::title() const
{
    const auto &profile = m_workspace->profile();
    if (!profile)
        return L(u"app"_s) + u" — "_s + L(u"prof.local"_s);
    // Two profiles of one e-mail on servers that look alike: the title says which server.
    const QList<SavedProfile> saved = m_manager.profiles();
    if (profile->hasTwinIn(saved))
        return L(u"app"_s) + u" — "_s + profile->email + u" · "_s + profile->hostAmong(saved);
    return L(u"app"_s) + u" — "_s + profile->email;
}

void WorkspaceWindow::rebuildView()
{
    if (m_view) {
        // The old view may be the one whose action led here: it stops listening now and goes later.
        m_view->retire();
        m_column->removeWidget(m_view);
        m_view->deleteLater();
    }
    WindowContext context;
    context.workspace = m_workspace.get();
    context.court = m_court.get();
    context.manager = &m_manager;
    context.switchProfile = m_switch;
    m_view = new MainView(context, m_backups, this);
    UpdateBar::follow(m_view.data(), UpdateChecker::shared());
    m_column->addWidget(m_view);
    m_view->show(); // at once, not on the layout's next turn: the window shows no gap meanwhile
    Q_EMIT viewRebuilt();
}
