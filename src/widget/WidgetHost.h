#pragma once

#include "IntervalTimer.h"
#include "PauseTimer.h"
#include "WidgetExtension.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPluginLoader>
#include <QPoint>
#include <QThreadPool>
#include <memory>

class QMenu;
class WidgetAutostart;
class WidgetInstance;
class WidgetReload;

// Stands in for the desktop's widget host: loads a widget plug-in, places its widgets as desktop windows,
// fetches their timelines on worker threads, and reloads every widget when asked (the application's reload
// signal on the session bus, or a change in the storage folder or the shared settings when no signal comes).
// The buttons of the widgets run their intents here, on a worker thread, and a reload follows.
class WidgetHost : public QObject, public IntentRunner
{
    Q_OBJECT
public:
    // Requests that arrive within this many milliseconds are served by one reload.
    static constexpr int coalesceMs = 250;

    explicit WidgetHost(QObject *parent = nullptr);
    ~WidgetHost() override;

    // Keeps the host's memory small over a long life: its worker threads share the main thread's heap
    // instead of each keeping an arena of its own. Called at the start of the program, before any thread.
    static void limitMemory();

    // The plug-in named by TAVRIN_PLUGIN, else the one installed beside the program.
    static QString defaultPluginPath();
    bool load(const QString &pluginPath, QString *error = nullptr);
    const QList<const WidgetDescriptor *> &widgets() const { return m_widgets; }
    const WidgetDescriptor *widget(const QString &kind) const;

    // Where the placed widgets are kept between runs (kind, size, position).
    void setPlacementsFile(const QString &path) { m_placementsFile = path; }
    static QString defaultPlacementsFile();
    // Places the saved widgets, or one of each kind in its medium size when none are saved.
    void restore();
    void savePlacements() const;

    WidgetInstance *add(const QString &kind, WidgetFamily family,
                        std::optional<QPoint> position = std::nullopt);
    void remove(WidgetInstance *instance);
    const QList<WidgetInstance *> &instances() const { return m_instances; }

    // Shows every placed widget above the other windows (a second start of the host asks for this).
    void raiseAll();

    // Keeps the user's autostart entry for `program` while at least one widget is placed.
    void keepAutostart(const QString &program);
    WidgetAutostart *autostart() const { return m_autostart.get(); }

    // A widget's context menu (sizes, add, reload, remove, quit); the caller shows it.
    QMenu *makeMenu(WidgetInstance *target);
    // A size as the application names it, in the interface language.
    static QString familyName(WidgetFamily family);

    // Listens for reload requests; false when there is no session bus (the folder watch still works).
    bool isListening() const;
    void requestReload();
    void reloadAll();
    // Reloads the widgets whose reload date has passed.
    void reloadDue();
    int reloads() const { return m_reloads; }

    void run(const WidgetIntent &intent) override;
    // Runs the instance's provider on a worker thread and hands the timeline back to it.
    void fetchTimeline(WidgetInstance &instance, quint64 generation);

Q_SIGNALS:
    void reloaded();
    void intentFinished(const QString &action, const QString &parameter, bool changed);
    void emptied(); // the last widget was removed

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchFolders();
    void updateAutostart();
    void showMenu(WidgetInstance *instance, const QPoint &globalPos);
    WidgetInstance *instance(int id) const;

    QPluginLoader m_loader;
    WidgetExtension *m_extension = nullptr;
    QList<const WidgetDescriptor *> m_widgets;
    QList<WidgetInstance *> m_instances;
    int m_nextID = 1;
    QString m_placementsFile;
    QThreadPool m_pool;
    PauseTimer m_coalesce{coalesceMs};
    IntervalTimer m_minute{60 * 1000};
    QFileSystemWatcher m_watcher;
    WidgetReload *m_listener = nullptr;
    std::unique_ptr<WidgetAutostart> m_autostart;
    int m_reloads = 0;
    bool m_quitting = false;
};
