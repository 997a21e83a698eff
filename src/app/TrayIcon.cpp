#include "TrayIcon.h"

#include "AppDelegate.h"
#include "Icons.h"
#include "L10n.h"
#include "VelmoraApp.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace Qt::Literals::StringLiterals;

TrayIcon::TrayIcon(VelmoraApp &app, QObject *parent) : QObject(parent), m_app(app)
{
    if (!available())
        return;
    m_menu = new QMenu();
    m_icon = new QSystemTrayIcon(Icons::icon(u"square.grid.2x2.fill"_s), this);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            m_app.delegate().reopen();
    });
    retext();
    m_icon->show();
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

bool TrayIcon::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::isShown() const
{
    return m_icon && m_icon->isVisible();
}

void TrayIcon::retext()
{
    if (!m_icon)
        return;
    m_icon->setToolTip(L(u"app"_s));
    m_menu->clear();
    m_menu->addAction(L(u"w.trayOpen"_s), this, [this] { m_app.delegate().reopen(); });
    m_menu->addAction(L(u"w.settings"_s), this, [this] { m_app.showSettings(); });
    m_menu->addSeparator();
    m_menu->addAction(L(u"w.trayQuit"_s), qApp, &QCoreApplication::quit);
}
