/*
 * Carries one widget from request to screen. start() shows a placeholder, reload() numbers a
 * request and passes it to the host, and deliver() accepts the answer if that number is still the
 * latest. An accepted timeline sets up two wake-ups: one for the next fetch, one for the next
 * entry. scheduleNextEntry() picks the entry for the present moment, and show() builds its view
 * and hands it to the window.
 */
#include "WidgetInstance.h"

#include "AppTheme.h"
#include "Clock.h"
#include "Lang.h"
#include "WidgetHost.h"
#include "WidgetWindow.h"

namespace {
// What a view is drawn in besides its entry: the theme's colours and the interface language.
std::pair<AppTheme, Lang> look()
{
    return {AppThemes::current(), Langs::current()};
}
} // namespace

WidgetInstance::WidgetInstance(WidgetHost &host, const WidgetDescriptor &descriptor, WidgetFamily family,
                               int id, QObject *parent)
    : QObject(parent), m_host(host), m_descriptor(descriptor), m_family(family), m_id(id),
      m_window(std::make_unique<WidgetWindow>())
{
    m_window->setFixedSize(WidgetFamilies::size(family));
    m_window->setWindowTitle(descriptor.displayName());
    m_reloadTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_reloadTimer, &WakeTimer::timeout, this, &WidgetInstance::reload);
    m_entryTimer.setTimerType(Qt::CoarseTimer);
    // Each firing picks the entry again and sets the timer for the one after it, so the chain runs
    // until no later entry is left.
    connect(&m_entryTimer, &WakeTimer::timeout, this, [this] { scheduleNextEntry(); });
}

WidgetInstance::~WidgetInstance() = default;

QWidget *WidgetInstance::view() const
{
    return m_window->content();
}

void WidgetInstance::setFamily(WidgetFamily family)
{
    if (family == m_family)
        return;
    m_family = family;
    m_window->setFixedSize(WidgetFamilies::size(family));
    // A larger size grows to the right and down; it must not leave the screen.
    m_window->keepOnScreen();
    // The view was built for the old family, so resizing the window alone would leave the wrong
    // layout inside.
    redraw();
}

void WidgetInstance::start()
{
    show(m_descriptor.makeProvider()->placeholder());
    reload();
}

void WidgetInstance::reload()
{
    m_reloadTimer.stop();
    // The number rises before the request goes out: with request 3 still running, this sends 4,
    // and deliver() then drops the answer to 3.
    m_host.fetchTimeline(*this, ++m_generation);
}

void WidgetInstance::deliver(quint64 generation, const WidgetTimeline &timeline)
{
    if (generation != m_generation)
        return;
    m_timeline = timeline;
    ++m_applied;

    const QDateTime now = Clock::now();
    m_reloadAt.reset();
    switch (timeline.policy.kind) {
    case WidgetReloadPolicy::Kind::after:
        m_reloadAt = timeline.policy.date;
        break;
    case WidgetReloadPolicy::Kind::atEnd:
        // An empty timeline has no end to wait for, so no date is set and the next reload must
        // come from elsewhere.
        if (!timeline.entries.isEmpty())
            m_reloadAt = timeline.entries.last()->date;
        break;
    case WidgetReloadPolicy::Kind::never:
        break;
    }
    if (m_reloadAt) {
        const QDateTime earliest = now.addSecs(minimumReloadSeconds);
        // With the minimum of 60 seconds, at 12:00:00 a date of 12:00:20 becomes 12:01:00 and
        // 12:05:00 stays. An invalid or past date also becomes 12:01:00.
        if (!m_reloadAt->isValid() || *m_reloadAt < earliest)
            m_reloadAt = earliest;
        m_reloadTimer.startAt(*m_reloadAt);
    } else {
        m_reloadTimer.stop(); // an earlier timeline's date is not this one's
    }
    scheduleNextEntry();
    Q_EMIT timelineApplied();
}

void WidgetInstance::scheduleNextEntry()
{
    // The latest entry whose time has come (the first one while none has), and a wake-up for the one after
    // it.
    const QDateTime now = Clock::now();
    WidgetEntryPtr current;
    std::optional<QDateTime> next;
    for (const WidgetEntryPtr &e : std::as_const(m_timeline.entries)) {
        if (!e)
            continue;
        // The list need not be sorted. At 10:30, entries of 9:00, 10:00 and 11:00 give 10:00 as
        // current and 11:00 as next; of two equal dates the later in the list wins.
        if (e->date <= now) {
            if (!current || e->date >= current->date)
                current = e;
        } else if (!next || e->date < *next) {
            next = e->date;
        }
    }
    if (!current) {
        for (const WidgetEntryPtr &e : std::as_const(m_timeline.entries))
            if (e && (!current || e->date < current->date))
                current = e;
    }
    m_entryTimer.stop();
    if (next)
        m_entryTimer.startAt(*next);
    if (!current || current == m_shown)
        return;
    // An entry that looks the same needs no new view, but only while the theme and language are
    // still those the view was built with.
    if (m_shown && m_shownLook == look() && current->showsSameAs(*m_shown))
        m_shown = current; // the view on screen already shows it
    else
        show(current);
}

void WidgetInstance::reloadIfDue()
{
    if (m_reloadAt && Clock::now() >= *m_reloadAt)
        reload();
}

void WidgetInstance::redraw()
{
    if (m_shown)
        show(m_shown);
}

void WidgetInstance::show(const WidgetEntryPtr &entry)
{
    if (!entry)
        return;
    m_shown = entry;
    m_shownLook = look();
    QWidget *view = m_descriptor.makeView(entry, m_family, m_host, m_window.get());
    m_window->setContent(view, m_descriptor.containerBackground(), m_descriptor.isDark());
    Q_EMIT contentChanged();
}
