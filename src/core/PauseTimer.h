#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A single-shot pause before deferred work: quick changes gathered into one pass, or a moment for the screen
// to settle before the next sheet. Beside the Clock, it is the other half of time the tests control: with
// setManual(true) a started pause ends only when the test calls fireAll(), so a test checks "one pass after
// the last of ten changes" without waiting and without depending on how fast the machine is.
//
// Main thread only.
class PauseTimer : public QObject
{
    Q_OBJECT
public:
    explicit PauseTimer(int ms, QObject *parent = nullptr);
    ~PauseTimer() override;

    // Starts the pause, or starts it again from the beginning.
    void start();
    void stop();
    bool isActive() const { return m_started != 0; }
    int interval() const { return m_ms; }

    // Runs `work` once after `ms`, unless `context` is gone by then.
    static void once(int ms, QObject *context, std::function<void()> work);

    // Test hooks. Manual: pauses no longer end by themselves.
    static void setManual(bool manual);
    // Ends every started pause now, in the order they were started, and runs its work; pauses started by that
    // work wait for the next call. Returns how many ended.
    static int fireAll();
    // How many pauses are started and not yet over.
    static int pending();

Q_SIGNALS:
    void timeout();

private:
    void end();

    QTimer m_timer;
    int m_ms;
    quint64 m_started = 0; // the start's place in the order of starts; 0 when not started
};
