#pragma once

// A desktop session of the test's own for the credential store: HOME and XDG_* in a fresh TestHome,
// a private session bus that starts no service by itself, and gnome-keyring-daemon on it, unlocked, locked or
// not at all. Environment variables are set in this process, so build it before anything reads the settings
// or talks to a bus; child processes started afterwards inherit the session.

#include "EndProcess.h"
#include "TestHome.h"
#include "TestMain.h"
#include "TiedToTest.h"

#include "Keychain.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

class SecretServiceSession
{
public:
    enum class Keyring
    {
        none,
        unlocked,
        locked
    };

    // `items` (account -> secret) are filed in the keyring before it is locked, as the application files
    // them.
    explicit SecretServiceSession(Keyring keyring, const QHash<QString, QByteArray> &items = {})
    {
        if (m_home.path().isEmpty())
            return;
        qunsetenv("XDG_CURRENT_DESKTOP"); // the credential library would pick a desktop's own wallet
        if (!startBus())
            return;
        switch (keyring) {
        case Keyring::none:
            m_ok = true;
            break;
        case Keyring::unlocked:
            m_ok = startKeyring(true) && file(items);
            break;
        case Keyring::locked:
            // A keyring with a password, made by one daemon; the next one starts with it locked.
            m_ok = startKeyring(true) && file(items) && stopKeyring() && startKeyring(false);
            break;
        }
    }

    ~SecretServiceSession()
    {
        keepProcessWhenBusCloses();
        stopKeyring();
        endProcess(m_bus);
        QDBusConnection::disconnectFromBus(busName());
    }

    // The keyring daemon's process, which a test may hold (SIGSTOP) to keep the store from answering.
    qint64 keyringPid() const { return m_keyring.processId(); }
    bool isValid() const { return m_ok; }
    QString home() const { return m_home.path(); }

    // Files under the home folder whose bytes contain `needle`.
    QStringList filesContaining(const QByteArray &needle) const
    {
        QStringList found;
        QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
                found.append(f.fileName());
        }
        return found;
    }

private:
    // The credential library talks over GLib's shared session connection, which ends the whole process when
    // its bus goes away. This bus goes away before the test does, so that connection is told to stay calm.
    static void keepProcessWhenBusCloses()
    {
        void *gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!gio)
            return; // never loaded: no such connection
        using Get = void *(*)(int, void *, void **);
        using SetExit = void (*)(void *, int);
        using Unref = void (*)(void *);
        const auto get = reinterpret_cast<Get>(dlsym(gio, "g_bus_get_sync"));
        const auto setExit = reinterpret_cast<SetExit>(dlsym(gio, "g_dbus_connection_set_exit_on_close"));
        const auto unref = reinterpret_cast<Unref>(dlsym(gio, "g_object_unref"));
        constexpr int sessionBus = 2; // G_BUS_TYPE_SESSION
        if (get && setExit && unref) {
            if (void *connection = get(sessionBus, nullptr, nullptr)) {
                setExit(connection, 0);
                unref(connection);
            }
        }
        dlclose(gio);
    }

    QString busName() const { return QStringLiteral("secret-session-") + QString::number(quintptr(this)); }

    bool startBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return false;
        // No service folders: nothing is started on demand, so a missing Secret Service stays missing and
        // no unlock prompt can appear.
        const QString config = m_home.path() + QStringLiteral("/bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:dir=" +
                QFile::encodeName(m_home.path()) +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        f.close();
        TiedToTest::tie(m_bus);
        m_bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(TestMain::hangGuardMs))
            return false;
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead(TestMain::hangGuardMs)) {
        }
        const QByteArray address = m_bus.readLine().trimmed();
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_address = QString::fromUtf8(address);
        return true;
    }

    bool startKeyring(bool unlock)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            return false;
        QStringList args{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (unlock)
            args.append(QStringLiteral("--unlock"));
        m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        TiedToTest::tie(m_keyring);
        m_keyring.start(daemon, args);
        if (!m_keyring.waitForStarted(TestMain::hangGuardMs))
            return false;
        // A non-empty password: with an empty one the daemon would ask the user before keeping secrets.
        if (unlock)
            m_keyring.write("pellanor-test");
        m_keyring.closeWriteChannel();
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, busName());
        const QDeadlineTimer deadline(TestMain::hangGuardMs); // the daemon's start on a loaded machine
        while (!deadline.hasExpired()) {
            if (bus.isConnected() &&
                bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
                break;
            QTest::qWait(50);
        }
        if (!unlock)
            return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        // The login keyring is made as the daemon unlocks it.
        const QString keyring =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/keyrings/login.keyring");
        while (!deadline.hasExpired() && !QFile::exists(keyring))
            QTest::qWait(50);
        return QFile::exists(keyring);
    }

    // Under the attributes the credential library reads: the account as "user", the service as "server".
    static bool file(const QHash<QString, QByteArray> &items)
    {
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            QProcess tool;
            tool.start(QStringLiteral("secret-tool"),
                       {QStringLiteral("store"), QStringLiteral("--label=") + it.key(),
                        QStringLiteral("user"), it.key(), QStringLiteral("server"), Keychain::service(),
                        QStringLiteral("type"), QStringLiteral("plaintext")});
            if (!tool.waitForStarted(TestMain::hangGuardMs))
                return false;
            tool.write(it.value());
            tool.closeWriteChannel();
            if (!tool.waitForFinished(TestMain::hangGuardMs) || tool.exitCode() != 0)
                return false;
        }
        return true;
    }

    bool stopKeyring()
    {
        endProcess(m_keyring);
        return true;
    }

    TestHome m_home; // first: HOME and XDG_* point into it before the bus and the keyring start
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    bool m_ok = false;
};
