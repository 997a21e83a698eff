#pragma once

#include <QObject>
#include <QTimer>

// A timer whose time the tests control, beside the Clock: a pause before deferred work (one-shot,
// PauseTimer), periodic work (repeating, IntervalTimer), how long something outside may keep us waiting
// (one-shot, Deadline), how long something stays shown (one-shot, DisplayTimer), a wake-up at a moment of the
// clock (one-shot, WakeTimer) or the frames of an animation (repeating, FrameTimer). Each kind can be set to
// manual: its started timers, also those already running, then fire only when a test calls fireAll() for that
// kind, so a test checks "one pass after the last of ten changes" without waiting and without depending on
// how fast the machine is. Switched back, they run again from a full interval. The kinds have separate
// switches: a test that ends every pause does not end a request's wait.
//
// Main thread only.
class ControlledTimer : public QObject
{
    Q_OBJECT
public:
    enum class Kind
    {
        pause,
        interval,
        deadline,
        display,
        wake,
        frame
    };
    static constexpr int kindCount = 6;

    ControlledTimer(Kind kind, int ms, QObject *parent = nullptr);
    ~ControlledTimer() override;

    // Starts, or starts again from the beginning: the next timeout is one interval from now.
    void start();
    // The same with another interval, kept for the next starts.
    void start(int ms);
    void stop();
    bool isActive() const { return m_started != 0; }
    int interval() const { return m_timer.interval(); }
    // How closely a timeout keeps to its time (a clock's second needs it precise, a reload does not).
    void setTimerType(Qt::TimerType type) { m_timer.setTimerType(type); }

    static void setManual(Kind kind, bool manual);
    // Fires every started timer of the kind once now, in the order they were started; timers started by that
    // work wait for the next call. Returns how many fired.
    static int fireAll(Kind kind);
    // How many timers of the kind are started and not yet over.
    static int pending(Kind kind);

Q_SIGNALS:
    void timeout();

private:
    void fire();
    void run();

    const Kind m_kind;
    QTimer m_timer;
    quint64 m_started = 0; // the start's place in the order of starts; 0 when not started
};
