#pragma once

#include <QObject>
#include <QTimer>

// A repeating timer for periodic work (a sync engine's pass every 30 s). Like PauseTimer, it is time the
// tests control: with setManual(true) a running timer no longer fires by itself, only when the test calls
// fireAll(), so a test never meets a pass it did not ask for, however slow the machine.
//
// Main thread only.
class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(int ms, QObject *parent = nullptr);
    ~IntervalTimer() override;

    // Starts, or starts again from the beginning: the next timeout is one interval from now.
    void start();
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_timer.interval(); }

    // Test hooks. Manual: running timers (also those already running) no longer fire by themselves.
    static void setManual(bool manual);
    // Fires every running timer once now, in the order they were made; returns how many fired.
    static int fireAll();

Q_SIGNALS:
    void timeout();

private:
    QTimer m_timer;
    bool m_active = false;
};
