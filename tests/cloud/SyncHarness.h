#pragma once

// What the sync tests run against: a temporary home, a session bus of the test's own with a real Secret
// Service on it (the session tokens live there), and the TLS test server on 127.0.0.1 with a certificate made
// for the run and pinned by every profile. "Computers" are profiles of one account that differ only in how
// their address is written, so each has its own case file, task file and queue, as two machines would.

#include "SecretServiceSession.h"
#include "StoredSecrets.h"
#include "TestHome.h"

#include "CaseStore.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "PauseTimer.h"
#include "RecordCoder.h"
#include "SavedProfile.h"
#include "Settings.h"
#include "TaskStore.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

class SyncHarness
{
public:
    static constexpr const char *password = "correct horse battery";

    // Everything up; false (with the reason) when a piece could not be started.
    bool start(QString *why)
    {
        if (!m_session.isValid())
            return fail(why, u"no session bus with a Secret Service (dbus-daemon, gnome-keyring-daemon)"_s);
        if (!makeCertificate())
            return fail(why, u"could not make the server certificate"_s);
        if (!startServer())
            return fail(why, u"the test server did not start: "_s +
                                 QString::fromUtf8(m_server.readAllStandardError()));
        return true;
    }

    ~SyncHarness()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    QString fingerprint() const { return m_fingerprint; }
    // The address of computer n (0, 1, …): the same server, written differently.
    QString url(int n) const { return u"https://127.0.0.1:"_s + QString::number(m_port) + QString(n, u'/'); }

    // Empties the storage root, the application settings and the server; no task file to copy from.
    void clean()
    {
        TestHome::clear();
        QFile::remove(Settings::app().filePath());
        Settings::app().reload();
        TestHome::put(TaskStore::defaultFile, "[]");
        control("POST", "/reset");
    }

    // --- the server's control interface ---

    QJsonObject control(const QByteArray &method, const QString &sub, const QJsonObject &body = {})
    {
        QNetworkRequest req(QUrl(u"https://127.0.0.1:"_s + QString::number(m_port) + u"/_control"_s + sub));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(m_certDir.filePath(u"server.crt"_s)));
        req.setSslConfiguration(tls);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = method == "GET" ? m_nam.get(req)
                               : method == "DELETE"
                                   ? m_nam.deleteResource(req)
                                   : m_nam.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        if (reply->error() != QNetworkReply::NoError)
            qWarning("control %s %s: %s", method.constData(), qPrintable(sub),
                     qPrintable(reply->errorString()));
        reply->deleteLater();
        return answer;
    }

    // A fault rule, e.g. {"path": "api/cases", "error": "server_error"}.
    void fault(const QJsonObject &rule) { control("POST", QString(), rule); }
    void clearFaults() { control("POST", u"/clear"_s); }

    // Races held open without timing: the next `times` requests "METHOD path…" wait at the server under
    // `name` until release(name); waitHeld() returns once `count` of them are waiting.
    void hold(const QString &name, const QString &method, const QString &path, int times = 1)
    {
        fault({{u"hold"_s, name}, {u"method"_s, method}, {u"path"_s, path}, {u"times"_s, times}});
    }
    bool waitHeld(const QString &name, int count = 1)
    {
        return control("POST", u"/hold/wait"_s, {{u"hold"_s, name}, {u"count"_s, count}, {u"timeout"_s, 60}})
            .value(u"ok"_s)
            .toBool();
    }
    void release(const QString &name) { control("POST", u"/hold/release"_s, {{u"hold"_s, name}}); }

    // The account's token of a new session (the account is made on first use).
    QString session(const QString &email)
    {
        return control("POST", u"/account"_s,
                       {{u"email"_s, email}, {u"password"_s, QString::fromLatin1(password)}})
            .value(u"token"_s)
            .toString();
    }

    QJsonObject account(const QString &email)
    {
        const QJsonArray accounts = control("GET", u"/state"_s).value(u"accounts"_s).toArray();
        for (const QJsonValue &a : accounts)
            if (a.toObject().value(u"email"_s).toString() == email)
                return a.toObject();
        return {};
    }

    // The server's cases of an account, decoded as the client would.
    QList<CourtCase> serverCases(const QString &email)
    {
        const QByteArray json = QJsonDocument(account(email).value(u"cases"_s).toArray()).toJson();
        return RecordCoder::decodeCases(json).value_or(QList<CourtCase>());
    }

    QJsonArray requests() { return control("GET", u"/requests"_s).value(u"requests"_s).toArray(); }
    void clearRequests() { control("DELETE", u"/requests"_s); }

    // "METHOD path" of every logged request, in order; `prefix` keeps only the paths that start with it.
    QStringList requestLines(const QString &prefix = QString())
    {
        QStringList out;
        for (const QJsonValue &v : requests()) {
            const QJsonObject r = v.toObject();
            const QString path = r.value(u"path"_s).toString();
            if (path.startsWith(prefix))
                out.append(r.value(u"method"_s).toString() + u' ' + path);
        }
        return out;
    }

private:
    static bool fail(QString *why, const QString &text)
    {
        if (why)
            *why = text;
        return false;
    }

    static QString serverDir() { return QStringLiteral(PELLANOR_FIXTURES "/../server"); }

    bool makeCertificate()
    {
        if (!m_certDir.isValid())
            return false;
        QProcess make;
        make.start(u"bash"_s, {serverDir() + u"/make-cert.sh"_s, u"self"_s, m_certDir.path()});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return false;
        QProcess fp;
        fp.start(u"bash"_s, {serverDir() + u"/make-cert.sh"_s, u"fp"_s, m_certDir.filePath(u"server.crt"_s)});
        if (!fp.waitForFinished(60000) || fp.exitCode() != 0)
            return false;
        for (const QByteArray &line : fp.readAllStandardOutput().split('\n'))
            if (line.startsWith("CERT "))
                m_fingerprint = QString::fromLatin1(line.mid(5).trimmed());
        return !m_fingerprint.isEmpty();
    }

    bool startServer()
    {
        m_server.start(u"python3"_s,
                       {serverDir() + u"/pellanor_test_server.py"_s, u"--cert"_s,
                        m_certDir.filePath(u"server.crt"_s), u"--key"_s, m_certDir.filePath(u"server.key"_s),
                        u"--watch-stdin"_s, u"--lifetime"_s, u"900"_s});
        // Generous: a loaded machine may take long to start an interpreter; nothing waits for it otherwise.
        if (!m_server.waitForStarted(60000))
            return false;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(60000)) {
        }
        const QList<QByteArray> words = m_server.readLine().trimmed().split(' ');
        m_port = words.size() == 2 && words.at(0) == "PORT" ? words.at(1).toInt() : 0;
        return m_port > 0;
    }

    // First: it points HOME and XDG_* at a temporary folder before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    QTemporaryDir m_certDir;
    QProcess m_server;
    QNetworkAccessManager m_nam;
    QString m_fingerprint;
    int m_port = 0;
};

// One computer: a profile's case store, task store and sync engine, as its workspace would hold them.
class Computer
{
public:
    Computer(const SavedProfile &profile) : profile(profile)
    {
        store = std::make_unique<CaseStore>(profile.file());
        tasks = std::make_unique<TaskStore>(profile.taskFile());
        sync = std::make_unique<CloudSync>(profile, store.get(), tasks.get());
    }
    ~Computer()
    {
        sync.reset(); // before the stores it watches
    }

    // Stores the session token and the server's pin for this profile, as a sign-in does.
    static bool signIn(const SavedProfile &profile, const QString &token, const QString &fingerprint)
    {
        return StoredSecrets::save(CloudConfig{profile.url, profile.email, token, fingerprint});
    }

    void syncNow() { QCoro::waitFor(sync->sync()); }

    const CourtCase *find(const QUuid &id) const
    {
        for (const CourtCase &c : store->cases())
            if (c.id == id)
                return &c;
        return nullptr;
    }

    SavedProfile profile;
    std::unique_ptr<CaseStore> store;
    std::unique_ptr<TaskStore> tasks;
    std::unique_ptr<CloudSync> sync;
};

// Nothing the engine started is still under way: no pass, no task sync, no pause (pending pauses end now
// instead of after their time). For QTRY_VERIFY, which asks again until the work their end started is done.
inline bool syncQuiet(const CloudSync &sync)
{
    PauseTimer::fireAll();
    return sync.isIdle() && PauseTimer::pending() == 0;
}

// A file's identity on disk: an atomic rewrite gives it a new inode, even within one clock tick.
inline QPair<qint64, qint64> fileIdentity(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {-1, -1};
    return {qint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}
