#pragma once

#include <QObject>
#include <QString>

class DisplayTimer;

// The application-wide toast: one short message at a time, which every main window shows at once, cleared
// after lifetimeMs unless a newer message replaced it (the same message shown again lives anew). A "\n" in a
// message starts a second line. Lives on the main thread; show() may be called from any thread.
class Toasts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    static constexpr int lifetimeMs = 3000;

    // The application's channel, created on first use and kept on the main thread.
    static Toasts &shared();

    explicit Toasts(QObject *parent = nullptr);

    // Raises `message` from the event loop (callers may be in the middle of a change, or on another thread).
    void show(const QString &message);
    // The message on show; empty while none is.
    QString message() const { return m_message; }
    // What the expiry of `message` runs: clears the toast only if it still shows exactly that message.
    void expire(const QString &message);

Q_SIGNALS:
    void changed();

private:
    void set(const QString &message);

    QString m_message;
    // The shown message's lifetime (tests hold it: DisplayTimer).
    DisplayTimer *m_lifetime = nullptr;
};
