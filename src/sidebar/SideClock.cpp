#include "SideClock.h"

#include "AnalogClock.h"
#include "Clock.h"
#include "ClockFaces.h"
#include "ClockMenu.h"
#include "ClockTime.h"
#include "FlipClock.h"
#include "L10n.h"
#include "RetroClock.h"
#include "SettingsWatch.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>

SideClock::SideClock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sideClock"));
    // Digits read left to right in every language, Arabic included.
    setLayoutDirection(Qt::LeftToRight);
    setToolTip(L(QStringLiteral("clock")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &WakeTimer::timeout, this, [this] {
        // The settings are watched (see below): a tick only reads the time.
        showTime();
        arm();
    });
    connect(&SettingsWatch::shared(), &SettingsWatch::groupChanged, this, [this](const QString &key) {
        if (key == ClockStyles::key() || key == QStringLiteral("theme") || key == QStringLiteral("lang"))
            tick();
    });
    tick();
}

void SideClock::setFace(std::optional<ClockStyle> face)
{
    if (face == m_face && (m_faceWidget || !face))
        return;
    m_face = face;
    delete m_faceWidget;
    m_faceWidget = nullptr;
    if (face == ClockStyle::retro)
        m_faceWidget = new RetroClock(this);
    else if (face == ClockStyle::flip)
        m_faceWidget = new FlipClock(this);
    else if (face == ClockStyle::analog)
        m_faceWidget = new AnalogClock(this);
    if (m_faceWidget) {
        // The clock's own menu, not the face's.
        m_faceWidget->setContextMenuPolicy(Qt::NoContextMenu);
        layout()->addWidget(m_faceWidget);
        m_faceWidget->show(); // at once, not on the layout's next turn
    }
    updateGeometry();
    // A face with seconds ticks every second, the flip cards every minute.
    if (m_timer.isActive())
        arm();
}

void SideClock::tick()
{
    const ClockStyle shown = ClockStyles::shown(ClockStyles::stored());
    m_lang = Langs::current();
    setFace(shown == ClockStyle::off ? std::nullopt : std::optional<ClockStyle>(shown));
    showTime();
}

void SideClock::showTime()
{
    const QDateTime now = Clock::now();
    if (auto *retro = qobject_cast<RetroClock *>(m_faceWidget))
        retro->setTime(ClockTime::from(now, m_lang, Clock::timeZone()));
    else if (auto *flip = qobject_cast<FlipClock *>(m_faceWidget))
        flip->setTime(ClockTime::from(now, m_lang, Clock::timeZone()));
    else if (auto *analog = qobject_cast<AnalogClock *>(m_faceWidget))
        analog->setDate(now);
}

void SideClock::arm()
{
    if (!isVisible())
        return;
    // On the wall clock's second, so the colon and the second hand keep time; the flip cards show no seconds.
    m_timer.start(
        ClockFaces::msecsToNextTick(QDateTime::currentMSecsSinceEpoch(), m_face != ClockStyle::flip));
}

void SideClock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
    arm();
}

void SideClock::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void SideClock::contextMenuEvent(QContextMenuEvent *event)
{
    ClockMenu menu(this);
    menu.exec(event->globalPos());
}
