#pragma once

// The profile operations under test run on a workspace manager of the test's own, against the TLS test
// server and the Secret Service of the test (TestServer, SecretServiceSession). Profiles are signed in
// through the real sign-in, with the server's fingerprint confirmed as a user would.

#include "Computer.h"
#include "SecretServiceSession.h"
#include "TestServer.h"

#include "AppPaths.h"
#include "CaseQueue.h"
#include "Clock.h"
#include "CloudClient.h"
#include "IsoDate.h"
#include "Keychain.h"
#include "Lang.h"
#include "ProfileActions.h"
#include "Profiles.h"
#include "TaskSync.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslSocket>

using namespace Qt::Literals::StringLiterals;

namespace ProfileTest {

inline CourtCase newCase(const QString &number)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.created = c.updated = IsoDate::floorToSecond(c.created);
    return c;
}

inline const CourtCase *findIn(const QList<CourtCase> &cases, const QUuid &id)
{
    for (const CourtCase &c : cases)
        if (c.id == id)
            return &c;
    return nullptr;
}

inline QString actPath(const QString &name)
{
    return AppPaths::acts() + u'/' + name;
}

inline QByteArray actBytes(const QString &name)
{
    QFile f(actPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An attachment whose file is in the act folder with these bytes (none written when `bytes` is empty).
inline CaseAttachment attachment(const QString &name, const QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        QFile f(actPath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.name = u"Act "_s + name;
    a.file = name;
    a.link = u"https://court.example/act/"_s + name;
    a.added = IsoDate::floorToSecond(Clock::now());
    return a;
}

inline QStringList actFolder()
{
    return QDir(AppPaths::acts()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

inline QSet<QString> actFolderSet()
{
    const QStringList names = actFolder();
    return QSet<QString>(names.begin(), names.end());
}

inline QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The certificate the server presents, read off a handshake that trusts anything (only to learn it).
inline QSslCertificate serverCertificate(int port)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(u"127.0.0.1"_s, quint16(port));
    if (!socket.waitForEncrypted(TestMain::hangGuardMs))
        return QSslCertificate();
    const QSslCertificate cert = socket.peerCertificate();
    socket.disconnectFromHost();
    return cert;
}

} // namespace ProfileTest

// A workspace manager and its profile operations, made fresh for every test.
class ProfileTestBed
{
public:
    static constexpr const char *password = TestServer::password;

    explicit ProfileTestBed(TestServer &h) : m_h(h) {}
    ~ProfileTestBed() { reset(); }

    // Everything of the previous test gone: the manager with its workspaces, the files, settings and server.
    void fresh()
    {
        reset();
        m_h.clean();
        Langs::setCurrent(Lang::en);
        manager = std::make_unique<WorkspaceManager>(nullptr);
        actions = std::make_unique<ProfileActions>(manager.get());
    }

    void reset()
    {
        actions.reset();
        manager.reset();
    }

    // Signs in through the real sign-in, confirming the server's certificate; the account is made if need be.
    std::optional<SavedProfile> signIn(const QString &url, const QString &email, bool remember = true)
    {
        m_h.session(email);
        const ProfileActions::SignInResult r = QCoro::waitFor(
            actions->signIn(url, email, QString::fromLatin1(password), false, remember, m_h.fingerprint()));
        if (!r.ok())
            qWarning("sign-in failed: %s", qPrintable(r.message));
        return r.profile;
    }

    std::shared_ptr<Workspace> open(const QString &id) { return manager->workspace(id); }
    std::shared_ptr<Workspace> local() { return manager->workspace(Workspace::localID); }

    static bool settled(const Workspace &ws)
    {
        return ws.sync() && ws.sync()->status().kind() == CloudSync::Status::Kind::ok &&
               ws.sync()->queue().isEmpty();
    }

    // Waits until the server has received a request "METHOD path…".
    bool received(const QString &line, int ms = TestMain::hangGuardMs)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            for (const QString &l : m_h.requestLines())
                if (l.startsWith(line))
                    return true;
            QTest::qWait(50);
        }
        return false;
    }

    std::unique_ptr<WorkspaceManager> manager;
    std::unique_ptr<ProfileActions> actions;

private:
    TestServer &m_h;
};
