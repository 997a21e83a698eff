#include "SecretServiceSession.h"
#include "StoredSecrets.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseQueue.h"
#include "CloudConfig.h"
#include "Keychain.h"
#include "Migration.h"
#include "Profiles.h"
#include "Settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

const char *childVariable = "TST_MIGRATIONS_CHILD";

QString def()
{
    return CloudConfig::defaultURL();
}
QString former(int i)
{
    return CloudConfig::oldURLs().value(i);
}

Settings &app()
{
    return Settings::app();
}

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

bool exists(const QString &name)
{
    return QFile::exists(TestHome::path(name));
}

void writeProfiles(const QList<SavedProfile> &list)
{
    QVERIFY(Profiles::write(list));
}

// The keychain accounts these tests touch, emptied before each case.
QStringList accountsOf(const QStringList &urls, const QStringList &emails)
{
    QStringList out{u"cloudSession"_s};
    for (const QString &u : urls)
        for (const QString &e : emails)
            out << u"session:"_s + u + u'|' + e << u"pw:"_s + u + u'|' + e;
    return out;
}

QCoro::Task<> readInto(QString account, std::shared_ptr<std::optional<Keychain::Answer>> out)
{
    *out = co_await Keychain::read(account);
}

} // namespace

class tst_Migrations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.isValid());
        QVERIFY(CloudConfig::oldURLs().size() >= 2);
        QString error;
        QVERIFY2(StoredSecrets::set(u"probe:tst_Migrations"_s, u"x"_s, &error), qPrintable(error));
        QCOMPARE(StoredSecrets::get(u"probe:tst_Migrations"_s), std::optional<QString>(u"x"_s));
        QVERIFY(StoredSecrets::set(u"probe:tst_Migrations"_s, QString()));
    }
    void init()
    {
        TestHome::clear();
        QFile::remove(app().filePath());
        app().reload();
        for (const QString &a :
             accountsOf({def(), former(0), former(1), u"https://own.example"_s}, {u"a@x.ru"_s, u"b@x.ru"_s}))
            (void)StoredSecrets::set(a, QString());
    }

    void v3DoesNothingOnceFlagged()
    {
        app().setValue(u"profilesV3"_s, true);
        app().setValue(u"cloudEmail"_s, u"a@x.ru"_s);
        app().setValue(u"pendingPut"_s, texts({u"X"_s}));
        const QStringList before = app().keys();
        QCoro::waitFor(Migration::v3());
        QCOMPARE(app().keys(), before);
        QVERIFY(Profiles::all().isEmpty());
    }

    // A machine that never ran an earlier version: the flags are set and nothing else is written.
    void nothingLegacyOnlySetsTheFlags()
    {
        QCoro::waitFor(Migration::v3());
        QCoro::waitFor(Migration::toDomain());
        QStringList keys = app().keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{u"profilesDomain1"_s, u"profilesV3"_s}));
        QVERIFY(TestHome::rootEntries().isEmpty());
        // A second start-up finds both flags and leaves everything alone.
        QCoro::waitFor(Migration::v3());
        QCoro::waitFor(Migration::toDomain());
        QCOMPARE(app().keys().size(), 2);
    }

    void v3MakesTheProfile_data()
    {
        QTest::addColumn<QJsonValue>("cloudURL");
        QTest::addColumn<QString>("cloudEmail");
        QTest::addColumn<QString>("dbMode");
        QTest::addColumn<QString>("expectedURL"); // empty: no profile
        QTest::addColumn<bool>("lastProfileSet");
        QTest::newRow("own server, online mode") << QJsonValue(u"https://own.example"_s) << u"A@X.ru"_s
                                                 << u"online"_s << u"https://own.example"_s << true;
        QTest::newRow("address absent: default server")
            << QJsonValue(QJsonValue::Undefined) << u"a@x.ru"_s << u"local"_s << def() << false;
        QTest::newRow("former server: default server")
            << QJsonValue(former(1)) << u"a@x.ru"_s << QString() << def() << false;
        QTest::newRow("e-mail without at sign: no profile")
            << QJsonValue(u"https://own.example"_s) << u"nobody"_s << u"online"_s << QString() << false;
        QTest::newRow("no e-mail at all: no profile")
            << QJsonValue(QJsonValue::Undefined) << QString() << u"online"_s << QString() << false;
    }
    void v3MakesTheProfile()
    {
        QFETCH(QJsonValue, cloudURL);
        QFETCH(QString, cloudEmail);
        QFETCH(QString, dbMode);
        QFETCH(QString, expectedURL);
        QFETCH(bool, lastProfileSet);
        if (!cloudURL.isUndefined())
            app().setValue(u"cloudURL"_s, cloudURL);
        if (!cloudEmail.isEmpty())
            app().setValue(u"cloudEmail"_s, cloudEmail);
        if (!dbMode.isEmpty())
            Settings::group().setValue(u"dbMode"_s, dbMode);
        app().setValue(u"pendingPut"_s, texts({u"11111111-1111-1111-1111-111111111111"_s}));
        app().setValue(u"pendingDelete"_s, texts({u"22222222-2222-2222-2222-222222222222"_s}));
        app().setValue(u"uploadedFiles"_s, texts({u"a.pdf"_s}));

        QCoro::waitFor(Migration::v3());

        QVERIFY(app().flag(u"profilesV3"_s));
        if (expectedURL.isEmpty()) {
            QVERIFY(Profiles::all().isEmpty());
            QVERIFY(app().contains(u"pendingPut"_s)); // nothing of the account was touched
            QVERIFY(!app().contains(u"lastProfile"_s));
            return;
        }
        const SavedProfile p{expectedURL, cloudEmail.toLower()};
        QCOMPARE(Profiles::all(), QList<SavedProfile>{p});
        QCOMPARE(app().value(u"pendingPut:"_s + p.id()),
                 QJsonValue(texts({u"11111111-1111-1111-1111-111111111111"_s})));
        QCOMPARE(app().value(u"pendingDelete:"_s + p.id()),
                 QJsonValue(texts({u"22222222-2222-2222-2222-222222222222"_s})));
        QVERIFY(!app().contains(u"pendingPut"_s));
        QVERIFY(!app().contains(u"pendingDelete"_s));
        QCOMPARE(app().value(u"uploaded:"_s + p.id()), QJsonValue(texts({u"a.pdf"_s})));
        QVERIFY(app().contains(u"uploadedFiles"_s));
        QVERIFY(app().contains(u"cloudEmail"_s));
        QCOMPARE(app().string(u"lastProfile"_s) == p.id(), lastProfileSet);
    }

    void v3TokenAndPin_data()
    {
        QTest::addColumn<QString>("cloudURL");
        QTest::addColumn<QString>("existingPin");
        QTest::addColumn<QString>("expectedToken");
        QTest::addColumn<QString>("expectedPin");
        QTest::newRow("own server keeps its session")
            << u"https://own.example"_s << QString() << u"tok"_s << u"AA:BB"_s;
        QTest::newRow("former server: sign in again, old pin kept")
            << former(0) << QString() << QString() << u"AA:BB"_s;
        QTest::newRow("a stored pin wins") << u"https://own.example"_s << u"CCDD"_s << u"tok"_s << u"CCDD"_s;
    }
    void v3TokenAndPin()
    {
        QFETCH(QString, cloudURL);
        QFETCH(QString, existingPin);
        QFETCH(QString, expectedToken);
        QFETCH(QString, expectedPin);
        app().setValue(u"cloudURL"_s, cloudURL);
        app().setValue(u"cloudEmail"_s, u"a@x.ru"_s);
        app().setValue(u"cloudFingerprint"_s, u"AA:BB"_s);
        const QString url = cloudURL == former(0) ? def() : cloudURL;
        if (!existingPin.isEmpty())
            app().setValue(CloudConfig::pinKey(url), existingPin);
        QVERIFY(StoredSecrets::set(u"cloudSession"_s, u"tok"_s));

        QCoro::waitFor(Migration::v3());

        const CloudConfig cfg = StoredSecrets::config({url, u"a@x.ru"_s});
        QCOMPARE(cfg.token, expectedToken);
        QCOMPARE(cfg.fingerprint, expectedPin);
        QVERIFY(!StoredSecrets::get(u"cloudSession"_s));
        QCOMPARE(app().string(u"cloudFingerprint"_s), u"AA:BB"_s);
    }

    void v3WithoutAtSignKeepsTheOldSession()
    {
        app().setValue(u"cloudEmail"_s, u"nobody"_s);
        QVERIFY(StoredSecrets::set(u"cloudSession"_s, u"tok"_s));
        QCoro::waitFor(Migration::v3());
        QCOMPARE(StoredSecrets::get(u"cloudSession"_s), std::optional<QString>(u"tok"_s));
    }

    void v3MovesTheOnlineCaseFile_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("moved") << false;
        QTest::newRow("target there: both stay") << true;
    }
    void v3MovesTheOnlineCaseFile()
    {
        QFETCH(bool, targetExists);
        app().setValue(u"cloudURL"_s, u"https://own.example"_s);
        app().setValue(u"cloudEmail"_s, u"a@x.ru"_s);
        const SavedProfile p{u"https://own.example"_s, u"a@x.ru"_s};
        QVERIFY(TestHome::put(u"cases_online.json"_s, "[\"old\"]"));
        if (targetExists)
            QVERIFY(TestHome::put(p.file(), "[\"new\"]"));
        QCoro::waitFor(Migration::v3());
        QCOMPARE(exists(u"cases_online.json"_s), targetExists);
        QCOMPARE(TestHome::bytes(p.file()), targetExists ? QByteArray("[\"new\"]") : QByteArray("[\"old\"]"));
    }

    // Saved profiles of a former server are made again on the default one; credentials go, as the user must
    // sign in again, but the files and unsent changes come along.
    void v3RecreatesFormerServerProfiles()
    {
        const SavedProfile old{former(0), u"b@x.ru"_s};
        const SavedProfile own{u"https://own.example"_s, u"a@x.ru"_s};
        writeProfiles({old, own});
        app().setValue(u"pendingPut:"_s + old.id(), texts({u"A"_s}));
        QVERIFY(TestHome::put(old.file(), "[]"));
        QVERIFY(TestHome::put(old.taskFile(), "[]"));
        QVERIFY(StoredSecrets::set(u"pw:"_s + old.id(), u"secret"_s));
        QVERIFY(StoredSecrets::set(u"session:"_s + old.id(), u"tok"_s));
        QCoro::waitFor(Migration::v3());
        const SavedProfile now{def(), u"b@x.ru"_s};
        QCOMPARE(Profiles::all(), (QList<SavedProfile>{own, now}));
        QCOMPARE(app().value(u"pendingPut:"_s + now.id()), QJsonValue(texts({u"A"_s})));
        QVERIFY(exists(now.file()) && !exists(old.file()));
        QVERIFY(exists(now.taskFile()) && !exists(old.taskFile()));
        QVERIFY(!StoredSecrets::get(u"pw:"_s + old.id()));
        QVERIFY(!StoredSecrets::get(u"session:"_s + old.id()));
        QVERIFY(!StoredSecrets::get(u"pw:"_s + now.id()));
        QVERIFY(!StoredSecrets::get(u"session:"_s + now.id()));
        // toDomain, run in the same start-up, finds nothing left to move.
        QCoro::waitFor(Migration::toDomain());
        QCOMPARE(Profiles::all(), (QList<SavedProfile>{own, now}));
    }

    void toDomainMovesEverything()
    {
        app().setValue(u"profilesV3"_s, true);
        const SavedProfile old{former(0), u"a@x.ru"_s};
        const SavedProfile own{u"https://own.example"_s, u"b@x.ru"_s};
        writeProfiles({own, old});
        app().setValue(u"pendingPut:"_s + old.id(), texts({u"P"_s}));
        app().setValue(u"pendingDelete:"_s + old.id(), texts({u"D"_s}));
        app().setValue(u"uploaded:"_s + old.id(), texts({u"f.pdf"_s}));
        const QJsonObject tombstones{{u"33333333-3333-3333-3333-333333333333"_s, 1700000000.5}};
        app().setValue(u"taskDel:"_s + old.id(), tombstones);
        // The sync state beside the queues, and a key of a later version this one does not know.
        const QJsonObject bases{
            {u"P"_s, QJsonObject{{u"id"_s, u"P"_s}, {u"notes"_s, u"as the server had it"_s}}}};
        const QJsonObject deletedAt{{u"D"_s, 1700000100.0}};
        const QJsonObject sent{{u"S"_s, 1700000200.0}};
        const QJsonArray taskBase{QJsonObject{{u"title"_s, u"agreed"_s}}};
        app().setValue(u"pendingBase:"_s + old.id(), bases);
        app().setValue(u"pendingDeleteAt:"_s + old.id(), deletedAt);
        app().setValue(u"deletedHere:"_s + old.id(), sent);
        app().setValue(u"taskBase:"_s + old.id(), taskBase);
        app().setValue(u"lastBackup:"_s + old.id(), u"2025-03-01T10:00:00Z"_s);
        app().setValue(u"laterVersion:"_s + old.id(), u"kept"_s);
        app().setValue(u"lastProfile"_s, old.id());
        app().setValue(CloudConfig::pinKey(former(0)), u"EE"_s);
        QVERIFY(TestHome::put(old.file(), "[1]"));
        QVERIFY(TestHome::put(old.taskFile(), "[2]"));
        QVERIFY(StoredSecrets::set(u"pw:"_s + old.id(), u"secret"_s));
        QVERIFY(StoredSecrets::set(u"session:"_s + old.id(), u"tok"_s));

        QCoro::waitFor(Migration::toDomain());

        const SavedProfile now{def(), u"a@x.ru"_s};
        QCOMPARE(Profiles::all(), (QList<SavedProfile>{own, now}));
        QCOMPARE(app().value(u"pendingPut:"_s + now.id()), QJsonValue(texts({u"P"_s})));
        QCOMPARE(app().value(u"pendingDelete:"_s + now.id()), QJsonValue(texts({u"D"_s})));
        QCOMPARE(app().value(u"uploaded:"_s + now.id()), QJsonValue(texts({u"f.pdf"_s})));
        QCOMPARE(app().value(u"taskDel:"_s + now.id()), QJsonValue(tombstones));
        QCOMPARE(app().value(u"pendingBase:"_s + now.id()), QJsonValue(bases));
        QCOMPARE(app().value(u"pendingDeleteAt:"_s + now.id()), QJsonValue(deletedAt));
        QCOMPARE(app().value(u"deletedHere:"_s + now.id()), QJsonValue(sent));
        QCOMPARE(app().value(u"taskBase:"_s + now.id()), QJsonValue(taskBase));
        QCOMPARE(app().string(u"lastBackup:"_s + now.id()), u"2025-03-01T10:00:00Z"_s);
        for (const QString &prefix :
             {u"pendingPut:"_s, u"pendingDelete:"_s, u"uploaded:"_s, u"taskDel:"_s, u"pendingBase:"_s,
              u"pendingDeleteAt:"_s, u"deletedHere:"_s, u"taskBase:"_s, u"lastBackup:"_s})
            QVERIFY(!app().contains(prefix + old.id()));
        QCOMPARE(app().string(u"laterVersion:"_s + old.id()), u"kept"_s);
        QVERIFY(!app().contains(u"laterVersion:"_s + now.id()));
        QCOMPARE(app().string(u"lastProfile"_s), now.id());
        QCOMPARE(TestHome::bytes(now.file()), QByteArray("[1]"));
        QCOMPARE(TestHome::bytes(now.taskFile()), QByteArray("[2]"));
        QCOMPARE(app().string(CloudConfig::pinKey(def())), u"EE"_s); // the same server's certificate
        QCOMPARE(StoredSecrets::password(now), std::optional<QString>(u"secret"_s));
        QCOMPARE(StoredSecrets::config(now).token, u"tok"_s);
        QVERIFY(!StoredSecrets::get(u"pw:"_s + old.id()));
        QVERIFY(!StoredSecrets::get(u"session:"_s + old.id()));
    }

    // The queue of a profile as the engine left it (an edit of a case the server had, with its base, a
    // queued deletion with its time, a deletion already sent) is the same queue under the new id.
    void toDomainKeepsTheSyncState()
    {
        app().setValue(u"profilesV3"_s, true);
        const SavedProfile old{former(0), u"a@x.ru"_s};
        const SavedProfile now{def(), u"a@x.ru"_s};
        writeProfiles({old});
        CourtCase edited = CourtCase::blank();
        edited.number = u"А40-1/2025"_s;
        CourtCase deleted = CourtCase::blank();
        deleted.number = u"А40-2/2025"_s;
        const QUuid sent = QUuid::createUuid();
        {
            CaseQueue q(old.id());
            CourtCase changed = edited;
            changed.notes = u"edited here"_s;
            q.record({edited, deleted}, {changed});
            q.addSentDeletion(sent);
            QVERIFY(q.persist());
        }
        const CaseQueue before(old.id());

        QCoro::waitFor(Migration::toDomain());

        const CaseQueue after(now.id());
        QCOMPARE(after.pendingPut(), QSet<QUuid>{edited.id});
        QCOMPARE(after.pendingDelete(), QSet<QUuid>{deleted.id});
        QVERIFY(after.base(edited.id) && before.base(edited.id));
        QVERIFY(*after.base(edited.id) == *before.base(edited.id));
        QCOMPARE(after.base(edited.id)->notes, edited.notes); // the server's version, not the edit
        QCOMPARE(after.deletedAt(deleted.id), before.deletedAt(deleted.id));
        QCOMPARE(after.sentDeletions(), before.sentDeletions());
        QVERIFY(after.sentDeletions().contains(sent));
        const CaseQueue left(old.id());
        QVERIFY(left.isEmpty() && left.sentDeletions().isEmpty());
    }

    // The keyring waiting (its daemon held, as while its unlock prompt is open) holds neither the caller nor
    // what it starts next: the settings move at once, and a read asked for afterwards, like a sync engine's,
    // finds the credential already moved.
    void toDomainDoesNotWaitForTheKeyring()
    {
        app().setValue(u"profilesV3"_s, true);
        const SavedProfile old{former(0), u"a@x.ru"_s};
        const SavedProfile now{def(), u"a@x.ru"_s};
        writeProfiles({old});
        QVERIFY(StoredSecrets::set(CloudConfig::sessionAccount(old.id()), u"tok"_s));
        const pid_t daemon = pid_t(m_session.keyringPid());
        QVERIFY(daemon > 0);
        QCOMPARE(::kill(daemon, SIGSTOP), 0);
        Migration::toDomain();
        const bool settingsMoved = Profiles::all() == QList<SavedProfile>{now};
        const auto answer = std::make_shared<std::optional<Keychain::Answer>>();
        readInto(CloudConfig::sessionAccount(now.id()), answer);
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        const bool eventRan = QTest::qWaitFor([&] { return ran; }, TestMain::hangGuardMs);
        const bool stillWaiting = !answer->has_value();
        QCOMPARE(::kill(daemon, SIGCONT), 0);
        QVERIFY(settingsMoved);
        QVERIFY(eventRan);
        QVERIFY(stillWaiting);
        QVERIFY(QTest::qWaitFor([&] { return answer->has_value(); }, TestMain::hangGuardMs));
        QCOMPARE((*answer)->value, std::optional<QString>(u"tok"_s));
        QVERIFY(!StoredSecrets::get(CloudConfig::sessionAccount(old.id())));
    }

    // The same e-mail on both former servers becomes one profile. The first one's files move; the second's
    // stay beside them, and the queues of both are kept, so neither one's unsent changes are dropped.
    void toDomainJoinsTwoFormerProfiles()
    {
        app().setValue(u"profilesV3"_s, true);
        const SavedProfile first{former(0), u"a@x.ru"_s};
        const SavedProfile second{former(1), u"a@x.ru"_s};
        writeProfiles({first, second});
        app().setValue(u"pendingPut:"_s + first.id(), texts({u"A"_s, u"B"_s}));
        app().setValue(u"pendingPut:"_s + second.id(), texts({u"B"_s, u"C"_s}));
        app().setValue(u"taskDel:"_s + first.id(), QJsonObject{{u"T1"_s, 10.0}, {u"T2"_s, 50.0}});
        app().setValue(u"taskDel:"_s + second.id(), QJsonObject{{u"T1"_s, 20.0}, {u"T2"_s, 40.0}});
        for (const SavedProfile &p : {first, second}) {
            QVERIFY(TestHome::put(p.file(), p.url.toUtf8()));
            QVERIFY(TestHome::put(p.taskFile(), p.url.toUtf8()));
        }
        QCoro::waitFor(Migration::toDomain());
        const SavedProfile now{def(), u"a@x.ru"_s};
        QCOMPARE(Profiles::all(), QList<SavedProfile>{now});
        QCOMPARE(TestHome::bytes(now.file()), first.url.toUtf8());
        QCOMPARE(TestHome::bytes(now.taskFile()), first.url.toUtf8());
        QVERIFY(exists(second.file()) && exists(second.taskFile()));
        QCOMPARE(app().value(u"pendingPut:"_s + now.id()), QJsonValue(texts({u"A"_s, u"B"_s, u"C"_s})));
        QCOMPARE(app().value(u"taskDel:"_s + now.id()),
                 QJsonValue(QJsonObject{{u"T1"_s, 20.0}, {u"T2"_s, 50.0}}));
    }

    void toDomainLeavesOddQueueValues()
    {
        app().setValue(u"profilesV3"_s, true);
        const SavedProfile old{former(0), u"a@x.ru"_s};
        writeProfiles({old});
        app().setValue(u"pendingPut:"_s + old.id(), QJsonArray{1, 2});
        QCoro::waitFor(Migration::toDomain());
        QCOMPARE(app().value(u"pendingPut:"_s + old.id()), QJsonValue(QJsonArray{1, 2}));
        QVERIFY(!app().contains(u"pendingPut:"_s + SavedProfile{def(), u"a@x.ru"_s}.id()));
    }

    // When the secret store cannot take a credential under the new id, the old item is not deleted either.
    void toDomainKeepsACredentialItCouldNotMove()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childVariable), u"credential"_s);
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/.config"_s);
        env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/.local/share"_s);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.path() + u"/no-bus"_s);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(TestMain::hangGuardMs));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
    }

private:
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
};

// In a process without a secret service: an old plain copy of a session is readable but cannot be stored
// under the new id, so it must stay where it is.
static int credentialChild()
{
    TestHome home;
    const SavedProfile old{former(0), u"a@x.ru"_s};
    if (!Profiles::write({old}))
        return 2;
    Settings::app().setValue(u"kc.session:"_s + old.id(), u"tok"_s);
    if (StoredSecrets::get(u"session:"_s + old.id()) != u"tok"_s) {
        fprintf(stderr, "the plain copy is not read\n");
        return 3;
    }
    QCoro::waitFor(Migration::toDomain());
    if (Profiles::all() != QList<SavedProfile>{SavedProfile{def(), u"a@x.ru"_s}}) {
        fprintf(stderr, "the profile did not move\n");
        return 4;
    }
    if (Settings::app().string(u"kc.session:"_s + old.id()) != u"tok"_s) {
        fprintf(stderr, "the session that could not be moved was deleted\n");
        return 5;
    }
    return 0;
}

std::optional<int> credentialChildMode(int, char **)
{
    if (qEnvironmentVariable(childVariable) == u"credential")
        return credentialChild();
    return std::nullopt;
}

PELLANOR_TEST_MAIN(tst_Migrations, .setUp = credentialChildMode)

#include "tst_Migrations.moc"
