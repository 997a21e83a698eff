/*
 * Runs the plug-in's widgets as desktop windows: load() fetches the descriptors, restore() or the
 * menu places instances through add(), and remove() takes them away, with placements and the
 * autostart entry kept in step. Reload requests from the listener, the folder watcher and finished
 * intents meet in one pause timer before reloadAll(). Timelines and intents run on the pool's
 * threads; their results come back as queued calls, so the workers never touch the instance list.
 * load() has to precede restore(), since add() looks widgets up in the loaded list.
 */
#include "WidgetHost.h"

#include "AppPaths.h"
#include "L10n.h"
#include "Settings.h"
#include "WidgetAutostart.h"
#include "WidgetInstance.h"
#include "WidgetReload.h"
#include "WidgetWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>

#ifdef __GLIBC__
#include <malloc.h>
#endif

WidgetHost::WidgetHost(QObject *parent) : QObject(parent), m_placementsFile(defaultPlacementsFile())
{
    connect(&m_coalesce, &PauseTimer::timeout, this, &WidgetHost::reloadAll);
    connect(&m_minute, &IntervalTimer::timeout, this, &WidgetHost::reloadDue);
    m_minute.start();
    m_listener = new WidgetReload(this);
    connect(m_listener, &WidgetReload::reloadRequested, this, &WidgetHost::requestReload);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WidgetHost::requestReload);
    watchFolders();
    // Filtering the application object lets the host notice the quit before its windows close;
    // add() relies on that through m_quitting.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool WidgetHost::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the application closes its windows for the quit.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        m_quitting = true;
    return QObject::eventFilter(watched, event);
}

void WidgetHost::raiseAll()
{
    for (WidgetInstance *i : std::as_const(m_instances)) {
        i->window()->show();
        i->window()->raise();
    }
}

WidgetHost::~WidgetHost()
{
    // Providers and intents still running must not hand anything back to instances that are going away.
    m_pool.waitForDone();
    // Results queued but not yet run are dropped with this object, so none of them looks for a
    // deleted instance.
    qDeleteAll(m_instances);
    m_instances.clear();
}

void WidgetHost::limitMemory()
{
#ifdef __GLIBC__
    // One arena for all threads keeps the workers' allocations in one heap. Arenas that already
    // exist are not merged, so this belongs before the first worker starts.
    mallopt(M_ARENA_MAX, 1);
#endif
}

namespace {
// What a reload decoded and dropped goes back to the system rather than waiting in the heap for the next.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace

QString WidgetHost::defaultPluginPath()
{
    const QString fromEnv = qEnvironmentVariable("TAVRIN_PLUGIN");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList candidates{dir + QStringLiteral("/libTavrin.so"),
                                 dir + QStringLiteral("/../lib/pellanor/libTavrin.so")};
    for (const QString &candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    // A path is returned even when no candidate exists; the failure then shows up in load().
    return dir + QStringLiteral("/libTavrin.so");
}

QString WidgetHost::defaultPlacementsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tavrin-host/widgets.json");
}

bool WidgetHost::load(const QString &pluginPath, QString *error)
{
    m_loader.setFileName(pluginPath);
    QObject *root = m_loader.instance();
    // instance() is null when the library cannot be loaded; a library that loads but lacks the
    // interface fails the cast. The two cases get different messages.
    m_extension = root ? qobject_cast<WidgetExtension *>(root) : nullptr;
    if (!m_extension) {
        if (error)
            *error =
                root ? QStringLiteral("%1 is not a widget plug-in").arg(pluginPath) : m_loader.errorString();
        return false;
    }
    // The descriptors belong to the plug-in; the host holds plain pointers and never deletes them.
    m_widgets = m_extension->widgets();
    return true;
}

const WidgetDescriptor *WidgetHost::widget(const QString &kind) const
{
    for (const WidgetDescriptor *d : m_widgets)
        if (d->kind() == kind)
            return d;
    return nullptr;
}

void WidgetHost::watchFolders()
{
    // Atomic saves replace files, which drops a watch on the file itself; a folder watch keeps firing.
    const QString root = AppPaths::container();
    const QString settings = QFileInfo(Settings::group().filePath()).absolutePath();
    // A folder has to exist to be watched, so the settings folder is created; the data folder is
    // skipped if it is missing.
    QDir().mkpath(settings);
    for (const QString &dir : {root, settings})
        if (QFileInfo(dir).isDir() && !m_watcher.directories().contains(dir))
            m_watcher.addPath(dir);
}

bool WidgetHost::isListening() const
{
    return m_listener->isListening();
}

void WidgetHost::requestReload()
{
    // A running pause is not restarted, so a steady stream of requests cannot put the reload off
    // for good: five requests within one pause give one reload.
    if (!m_coalesce.isActive())
        m_coalesce.start();
}

void WidgetHost::reloadAll()
{
    // A direct call also answers any request still waiting.
    m_coalesce.stop();
    ++m_reloads;
    for (WidgetInstance *i : std::as_const(m_instances))
        i->reload();
    Q_EMIT reloaded();
}

void WidgetHost::reloadDue()
{
    for (WidgetInstance *i : std::as_const(m_instances))
        i->reloadIfDue();
}

WidgetInstance *WidgetHost::instance(int id) const
{
    for (WidgetInstance *i : m_instances)
        if (i->id() == id)
            return i;
    return nullptr;
}

void WidgetHost::fetchTimeline(WidgetInstance &target, quint64 generation)
{
    const WidgetDescriptor *descriptor = &target.descriptor();
    // Only the id goes along, not the instance: the widget may be removed during the read, and
    // then instance(id) finds nothing and the result is dropped.
    const int id = target.id();
    m_pool.start([this, descriptor, id, generation] {
        // The provider is a temporary and is gone before the heap is trimmed, leaving only the
        // timeline.
        const WidgetTimeline timeline = descriptor->makeProvider()->timeline();
        returnFreedMemory();
        QMetaObject::invokeMethod(
            this,
            [this, id, generation, timeline] {
                if (WidgetInstance *i = instance(id))
                    i->deliver(generation, timeline);
            },
            Qt::QueuedConnection);
    });
}

void WidgetHost::run(const WidgetIntent &intent)
{
    if (!m_extension)
        return;
    WidgetExtension *extension = m_extension;
    m_pool.start([this, extension, intent] {
        const bool changed = extension->perform(intent);
        // The pause timer and the widgets belong to the host's thread, so the outcome is queued
        // there.
        QMetaObject::invokeMethod(
            this,
            [this, intent, changed] {
                Q_EMIT intentFinished(intent.action, intent.parameter, changed);
                // The intent's save also asks for a reload over the bus; this one covers a host without a
                // bus.
                if (changed)
                    requestReload();
            },
            Qt::QueuedConnection);
    });
}

WidgetInstance *WidgetHost::add(const QString &kind, WidgetFamily family, std::optional<QPoint> position)
{
    const WidgetDescriptor *d = widget(kind);
    if (!d)
        return nullptr;
    // An unsupported size falls back to the second one offered, systemMedium in a list of all
    // four, or to the first if there is only one. An empty list gives index -1, for which value()
    // returns systemSmall.
    if (!d->supportedFamilies().contains(family))
        family = d->supportedFamilies().value(qMin<qsizetype>(1, d->supportedFamilies().size() - 1));
    // Ids count up and are not reused, so a late timeline for a removed widget cannot reach
    // another one.
    auto *i = new WidgetInstance(*this, *d, family, m_nextID++);
    m_instances.append(i);
    WidgetWindow *w = i->window();
    if (position) {
        w->move(*position);
        w->keepOnScreen(); // the screen it was saved on may be gone
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // New widgets go down the right-hand side of the screen, one below the other.
        const QRect area = screen->availableGeometry();
        // Starts 40 below the top and goes under the lowest window: one 170 high at 40 has
        // bottom() 209, so the next lands at 225. The new instance is already in the list and has
        // to be left out.
        int y = area.top() + 40;
        for (WidgetInstance *other : std::as_const(m_instances))
            if (other != i)
                y = qMax(y, other->window()->geometry().bottom() + 16);
        w->move(area.right() - w->width() - 40, y);
    }
    connect(w, &WidgetWindow::moved, this, [this] { savePlacements(); });
    connect(w, &WidgetWindow::menuRequested, this, [this, i](const QPoint &at) { showMenu(i, at); });
    // Closed by the window manager: removed as from its menu, or the host would keep a widget nobody can
    // reach. The quit closes every window too; those stay placed for the next start.
    connect(w, &WidgetWindow::closed, this, [this, i] {
        if (!m_quitting)
            remove(i);
    });
    i->start();
    w->show();
    updateAutostart();
    return i;
}

void WidgetHost::remove(WidgetInstance *instance)
{
    // A second call for the same widget ends here.
    if (!m_instances.removeOne(instance))
        return;
    instance->window()->hide();
    // Deletion waits for the event loop because this can run inside a signal of the instance's own
    // window.
    instance->deleteLater();
    savePlacements();
    updateAutostart();
    if (m_instances.isEmpty())
        Q_EMIT emptied();
}

void WidgetHost::keepAutostart(const QString &program)
{
    // Until this is called there is no autostart object and updateAutostart() does nothing.
    m_autostart = std::make_unique<WidgetAutostart>(program);
    updateAutostart();
}

void WidgetHost::updateAutostart()
{
    if (m_autostart)
        m_autostart->update(!m_instances.isEmpty());
}

void WidgetHost::restore()
{
    Settings store(m_placementsFile);
    const QJsonArray saved = store.value(QStringLiteral("widgets")).toArray();
    for (const QJsonValue &v : saved) {
        const QJsonObject o = v.toObject();
        const auto family = WidgetFamilies::fromRaw(o.value(QStringLiteral("family")).toString());
        if (!family)
            continue;
        // An entry without both coordinates is placed like a new widget.
        std::optional<QPoint> at;
        if (o.contains(QStringLiteral("x")) && o.contains(QStringLiteral("y")))
            at = QPoint(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt());
        add(o.value(QStringLiteral("kind")).toString(), *family, at);
    }
    // Nothing placed means a first start, an empty list or only unknown entries; then each widget
    // is added once. Before load() the widget list is empty too, and this would save an empty list
    // over the placements.
    if (m_instances.isEmpty()) {
        for (const WidgetDescriptor *d : std::as_const(m_widgets))
            add(d->kind(), WidgetFamily::systemMedium);
        savePlacements();
    }
}

void WidgetHost::savePlacements() const
{
    QJsonArray list;
    for (const WidgetInstance *i : m_instances) {
        const QPoint at = i->window()->pos();
        list.append(QJsonObject{{QStringLiteral("kind"), i->descriptor().kind()},
                                {QStringLiteral("family"), WidgetFamilies::raw(i->family())},
                                {QStringLiteral("x"), at.x()},
                                {QStringLiteral("y"), at.y()}});
    }
    QDir().mkpath(QFileInfo(m_placementsFile).absolutePath());
    Settings(m_placementsFile).setValue(QStringLiteral("widgets"), list);
}

QString WidgetHost::familyName(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return L(QStringLiteral("wh.small"));
    case WidgetFamily::systemMedium:
        return L(QStringLiteral("wh.medium"));
    case WidgetFamily::systemLarge:
        return L(QStringLiteral("wh.large"));
    case WidgetFamily::systemExtraLarge:
        return L(QStringLiteral("wh.xlarge"));
    }
    return {};
}

QMenu *WidgetHost::makeMenu(WidgetInstance *target)
{
    // Built anew each time, in the interface language of that moment.
    auto *menu = new QMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu *sizes = menu->addMenu(L(QStringLiteral("wh.size")));
    for (WidgetFamily f : target->descriptor().supportedFamilies()) {
        QAction *a = sizes->addAction(familyName(f));
        a->setCheckable(true);
        a->setChecked(f == target->family());
        connect(a, &QAction::triggered, this, [this, target, f] {
            target->setFamily(f);
            savePlacements();
        });
    }
    QMenu *adds = menu->addMenu(L(QStringLiteral("wh.add")));
    for (const WidgetDescriptor *d : std::as_const(m_widgets)) {
        QAction *a = adds->addAction(d->displayName());
        a->setToolTip(d->description());
        const QString kind = d->kind();
        connect(a, &QAction::triggered, this, [this, kind] {
            // add() picks another size if the widget has no medium one. It does not save the
            // placements itself, so that follows here.
            add(kind, WidgetFamily::systemMedium);
            savePlacements();
        });
    }
    menu->addAction(L(QStringLiteral("wh.reload")), this, &WidgetHost::reloadAll);
    menu->addSeparator();
    menu->addAction(L(QStringLiteral("wh.remove")), this, [this, target] { remove(target); });
    menu->addAction(L(QStringLiteral("w.trayQuit")), qApp, &QCoreApplication::quit);
    return menu;
}

void WidgetHost::showMenu(WidgetInstance *target, const QPoint &globalPos)
{
    QMenu *menu = makeMenu(target);
    // The menu may outlive the widget it was opened on; it only acts on one still placed.
    connect(target, &QObject::destroyed, menu, &QMenu::close);
    menu->popup(globalPos);
}
