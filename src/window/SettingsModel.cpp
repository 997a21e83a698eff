#include "SettingsModel.h"

#include "Notifier.h"
#include "Settings.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "WidgetReload.h"
#include "WorkspaceManager.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString notifyKey = u"notify"_s;
} // namespace

SettingsModel::SettingsModel(TaskStore &store, WorkspaceManager *manager, Notifier *notifier)
    : m_store(&store), m_manager(manager), m_notifier(notifier)
{
}

int SettingsModel::languageIndex() const
{
    return int(Langs::all().indexOf(Langs::current()));
}

void SettingsModel::chooseLanguage(Lang lang)
{
    Langs::setCurrent(lang);
    announce(true);
}

int SettingsModel::themeIndex() const
{
    return int(AppThemes::all().indexOf(AppThemes::current()));
}

void SettingsModel::chooseTheme(AppTheme theme)
{
    AppThemes::setCurrent(theme);
    announce(true);
}

int SettingsModel::clockIndex() const
{
    const QString stored = ClockStyles::stored();
    const QList<ClockStyle> &offered = ClockStyles::offered();
    for (int i = 0; i < offered.size(); ++i)
        if (ClockStyles::isChecked(stored, offered.at(i)))
            return i;
    return -1;
}

void SettingsModel::chooseClock(ClockStyle style)
{
    ClockStyles::store(style);
    announce(false);
}

bool SettingsModel::notify()
{
    return Notifier::enabled();
}

void SettingsModel::setNotify(bool on)
{
    Settings::app().setValue(notifyKey, on);
    // The answer changes nothing: reminders are rebuilt, or removed, either way.
    if (m_notifier)
        m_notifier->requestPermission();
    if (m_manager)
        m_manager->scheduleNotifications();
    SettingsWatch::shared().check();
}

void SettingsModel::announce(bool reloadWidgets)
{
    if (m_store)
        Q_EMIT m_store->tasksChanged();
    // The widgets only need to read the settings again. Saving the task list for it would write this
    // process's copy over a task the widget has just ticked off.
    if (reloadWidgets)
        WidgetReload::request();
    // Windows of this process follow at once, not when the folder watch notices.
    SettingsWatch::shared().check();
}

void SettingsModel::reloadBackups()
{
    m_backups = TaskStore::backups();
}

void SettingsModel::createNow()
{
    if (m_store)
        m_store->makeBackup();
    reloadBackups();
}
