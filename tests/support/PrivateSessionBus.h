#pragma once

// A session bus of the test's own: a dbus-daemon started for this process and made the session bus before
// anything connects to one, so a fake notification server never meets the desktop's real one (or another
// test's).

#include "TiedToTest.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        TiedToTest::tie(m_daemon);
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(30000))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) {
        }
        const QByteArray address = m_daemon.readLine().trimmed();
        if (address.isEmpty())
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_address = address;
    }
    ~PrivateSessionBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
    bool isValid() const { return !m_address.isEmpty(); }

private:
    QProcess m_daemon;
    QByteArray m_address;
};
