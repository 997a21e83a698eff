#pragma once

#include "AppTheme.h"
#include "Lang.h"
#include "WakeTimer.h"
#include "WidgetExtension.h"

#include <QObject>
#include <memory>
#include <utility>

class WidgetHost;
class WidgetWindow;

// One placed widget: its kind and size, its window, and its timeline. It shows the placeholder at once, asks
// the host for a timeline, shows the entry whose time has come and asks again when the timeline's reload
// policy says so or the host reloads everything. Only the answer to the latest request is shown.
class WidgetInstance : public QObject
{
    Q_OBJECT
public:
    // Reload dates closer than this are pushed back, so a provider cannot keep the host busy.
    static constexpr qint64 minimumReloadSeconds = 60;

    WidgetInstance(WidgetHost &host, const WidgetDescriptor &descriptor, WidgetFamily family, int id,
                   QObject *parent = nullptr);
    ~WidgetInstance() override;

    int id() const { return m_id; }
    const WidgetDescriptor &descriptor() const { return m_descriptor; }
    WidgetFamily family() const { return m_family; }
    void setFamily(WidgetFamily family);
    WidgetWindow *window() const { return m_window.get(); }
    QWidget *view() const;
    WidgetEntryPtr shownEntry() const { return m_shown; }
    const WidgetTimeline &timeline() const { return m_timeline; }
    // When the current timeline asks for the next one; none before the first timeline or for "never".
    std::optional<QDateTime> reloadAt() const { return m_reloadAt; }
    int timelinesApplied() const { return m_applied; }
    quint64 generation() const { return m_generation; }

    void start();
    // Asks for a new timeline; an answer to an earlier request that arrives later is dropped.
    void reload();
    // The host hands back the answer to request `generation`.
    void deliver(quint64 generation, const WidgetTimeline &timeline);
    // Reloads when the reload date has passed by the wall clock; the host checks every minute, since a timer
    // does not count the time the computer slept.
    void reloadIfDue();
    // Builds the view of the shown entry again (the theme or language may have changed).
    void redraw();

Q_SIGNALS:
    void contentChanged();
    void timelineApplied();

private:
    void show(const WidgetEntryPtr &entry);
    void scheduleNextEntry();

    WidgetHost &m_host;
    const WidgetDescriptor &m_descriptor;
    WidgetFamily m_family;
    int m_id;
    std::unique_ptr<WidgetWindow> m_window;
    WidgetEntryPtr m_shown;
    std::pair<AppTheme, Lang> m_shownLook{};
    WidgetTimeline m_timeline;
    quint64 m_generation = 0;
    int m_applied = 0;
    std::optional<QDateTime> m_reloadAt;
    WakeTimer m_reloadTimer;
    WakeTimer m_entryTimer;
};
