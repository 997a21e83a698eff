/*
 * Keeps pending reminders in a hash keyed by identifier and drives them with a single timer.
 * Whatever changes the hash ends in arm(), which aims the timer at the earliest instant left; its
 * timeout, or a resume from sleep, runs deliverDue(), which shows what is due and arms again.
 */
#include "Notifier.h"

#include "Clock.h"
#include "DesktopNotifications.h"
#include "HearingReminders.h"
#include "Settings.h"
#include "SleepSignal.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

Notifier::Notifier(QObject *parent) : Notifier(nullptr, parent) {}

// Without a sender it makes its own as a child object, which Qt deletes along with the notifier.
Notifier::Notifier(DesktopNotifications *sender, QObject *parent)
    : QObject(parent), m_sender(sender ? sender : new DesktopNotifications(this))
{
    m_wake.setTimerType(Qt::CoarseTimer);
    connect(&m_wake, &WakeTimer::timeout, this, &Notifier::deliverDue);
    connect(m_sender, &DesktopNotifications::activated, this, &Notifier::activated);
    // Timers stand still while the machine sleeps; look at the clock as soon as it wakes.
    m_watchingSleep = SleepSignal::connect(this, SLOT(onPrepareForSleep(bool)));
}

Notifier::~Notifier()
{
    if (m_watchingSleep)
        SleepSignal::disconnect(this, SLOT(onPrepareForSleep(bool)));
}

Notifier &Notifier::shared()
{
    // Never deleted, so the destructor does not run during static destruction at exit.
    static Notifier *notifier = new Notifier;
    return *notifier;
}

bool Notifier::enabled()
{
    const QJsonValue v = Settings::app().value(u"notify"_s);
    return v.isBool() ? v.toBool() : true;
}

void Notifier::reschedule(const QList<CourtCase> &cases)
{
    // With the switch off the empty list still goes through, so reminders already pending are
    // withdrawn.
    replaceHearingReminders(
        enabled() ? HearingReminders::requests(cases, Clock::now(), Clock::timeZone(), Langs::current())
                  : QList<ReminderRequest>());
}

void Notifier::replaceHearingReminders(const QList<ReminderRequest> &requests)
{
    const QString prefix = HearingReminders::prefix();
    // Only identifiers with the hearing prefix go; others put in by add() outlive the pass.
    m_pending.removeIf([&](const auto &entry) { return entry.key().startsWith(prefix); });
    for (const ReminderRequest &r : requests)
        m_pending.insert(r.identifier, r);
    arm();
    Q_EMIT rescheduled(int(requests.size()));
}

void Notifier::requestPermission()
{
    Q_EMIT permissionRequested();
}

void Notifier::add(const ReminderRequest &request)
{
    m_pending.insert(request.identifier, request);
    arm();
}

void Notifier::removePending(const std::function<bool(const QString &)> &which)
{
    // The predicate runs while the hash is being walked, so it must not add or remove reminders
    // itself.
    m_pending.removeIf([&](const auto &entry) { return which(entry.key()); });
    arm();
}

QList<ReminderRequest> Notifier::pending() const
{
    QList<ReminderRequest> out;
    out.reserve(m_pending.size());
    for (const ReminderRequest &r : m_pending)
        out.append(r);
    // A hash has no useful order; the identifier settles equal times, so the result is the same on
    // each call.
    std::stable_sort(out.begin(), out.end(), [](const ReminderRequest &a, const ReminderRequest &b) {
        return a.fireAt != b.fireAt ? a.fireAt < b.fireAt : a.identifier < b.identifier;
    });
    return out;
}

void Notifier::deliverDue()
{
    const QDateTime now = Clock::now();
    // Due reminders leave the hash before the first is shown, so a slot on delivered() may call
    // add() or removePending() without upsetting the loop.
    QList<ReminderRequest> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->fireAt <= now) {
            due.append(*it);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const ReminderRequest &a, const ReminderRequest &b) { return a.fireAt < b.fireAt; });
    for (const ReminderRequest &r : due) {
        m_sender->show(r.title, r.body, r.identifier);
        Q_EMIT delivered(r);
    }
    arm();
}

void Notifier::arm()
{
    if (m_pending.isEmpty()) {
        m_wake.stop();
        return;
    }
    // An instant ten minutes off is reached through wakes at most 30 s apart; each early one finds
    // nothing due and arms again.
    QDateTime next;
    for (const ReminderRequest &r : m_pending)
        if (!next.isValid() || r.fireAt < next)
            next = r.fireAt;
    // A short floor keeps a reminder that is due now from spinning the loop if the clock disagrees with us.
    m_wake.startAt(next, minWakeMs, maxWakeMs);
}

void Notifier::onPrepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        deliverDue();
}
