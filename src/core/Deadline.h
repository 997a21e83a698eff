#pragma once

#include <QObject>
#include <QTimer>

// How long something outside may keep us waiting (a server's answer, the keyring) before we stop waiting. The
// third part of time the tests control, apart from PauseTimer so that ending pauses never ends a wait: with
// setManual(true) a started deadline passes only when the test calls passAll(), so a test of a server that
// never answers neither waits a minute nor depends on how fast the machine is.
//
// Main thread only.
class Deadline : public QObject
{
    Q_OBJECT
public:
    explicit Deadline(int ms, QObject *parent = nullptr);
    ~Deadline() override;

    // Starts the wait, or starts it again from the beginning.
    void start();
    void stop();
    bool isActive() const { return m_active; }

    // Test hooks. Manual: deadlines no longer pass by themselves.
    static void setManual(bool manual);
    // Every started deadline passes now, in the order they were made; returns how many.
    static int passAll();
    // How many deadlines are started and have not passed.
    static int pending();

Q_SIGNALS:
    void passed();

private:
    void pass();

    QTimer m_timer;
    bool m_active = false;
};
