#pragma once

// A session bus of the test's own: a dbus-daemon started for this process and made the session bus before
// anything connects to one, so a fake notification server never meets the desktop's real one (or another
// test's).

#include "EndProcess.h"
#include "TestMain.h"
#include "TiedToTest.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        // A process the test started (the test program in a mode of its own) stays on the test's bus.
        const QByteArray inherited = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (!inherited.isEmpty() && qgetenv(marker) == inherited) {
            m_address = inherited;
            return;
        }
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        TiedToTest::tie(m_daemon);
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(TestMain::hangGuardMs))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(TestMain::hangGuardMs)) {
        }
        const QByteArray address = m_daemon.readLine().trimmed();
        if (address.isEmpty())
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv(marker, address);
        m_address = address;
    }
    ~PrivateSessionBus() { endProcess(m_daemon); }
    bool isValid() const { return !m_address.isEmpty(); }

private:
    static constexpr const char *marker = "PELLANOR_TEST_SESSION_BUS";

    QProcess m_daemon;
    QByteArray m_address;
};
