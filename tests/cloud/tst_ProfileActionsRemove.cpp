// Removing a profile: signed out on the server, and nothing of it left on this computer (queues, tombstones,
// files, credentials, its place in the saved list), also when it was never opened, when the server cannot be
// reached, and when a sync pass or a copy into it is still on its way (held at the server until the test
// lets it go).
#include "AppPaths.h"
#include "CaseFiles.h"
#include "CaseStore.h"
#include "ProfileTestBed.h"
#include "Settings.h"
#include "TestMain.h"

#include "RecordCoder.h"
#include "UuidText.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace ProfileTest;

namespace {

const QString email = u"gayane@example.org"_s;
const QString deadURL = u"https://127.0.0.1:1"_s; // nobody listens there

} // namespace

class tst_ProfileActionsRemove : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;
    ProfileTestBed m_bed{m_h};

    void remove(const QString &id) { QCoro::waitFor(m_bed.actions->remove(id)); }

    // Whatever of the profile is still on this computer.
    static QStringList leftBehind(const SavedProfile &p)
    {
        Settings::app().reload();
        QStringList left;
        const QString id = p.id();
        for (const QString &key :
             {CaseQueue::putKey(id), CaseQueue::deleteKey(id), CaseQueue::uploadedKey(id), TaskSync::key(id)})
            if (Settings::app().contains(key))
                left.append(key);
        for (const QString &file : {p.file(), p.taskFile()})
            if (QFile::exists(TestHome::path(file)))
                left.append(file);
        if (StoredSecrets::get(CloudConfig::sessionAccount(id)))
            left.append(u"session"_s);
        if (StoredSecrets::get(Profiles::passwordAccount(id)))
            left.append(u"password"_s);
        if (StoredSecrets::get(u"cal:"_s + id))
            left.append(u"calendar link"_s);
        if (Profiles::all().contains(p))
            left.append(u"saved profile"_s);
        return left;
    }

    // A signed-in profile whose workspace is open, has a case with an act file and a task, and has synced.
    std::shared_ptr<Workspace> busyProfile(const QString &url, const QString &mail)
    {
        const auto p = m_bed.signIn(url, mail);
        if (!p)
            return nullptr;
        auto ws = m_bed.open(p->id());
        CourtCase c = newCase(u"А40-10/2025"_s);
        c.attachments = {attachment(u"ruling.pdf"_s, "the ruling")};
        ws->store().upsert(c);
        ws->tasks().add(MatrixTask::create(u"file the appeal"_s, Quadrant::doNow));
        if (!QTest::qWaitFor([&] { return !m_h.account(mail).value(u"tasks"_s).toArray().isEmpty(); },
                             TestMain::hangGuardMs))
            return nullptr;
        QCoro::waitFor(ws->sync()->sync());
        return ProfileTestBed::settled(*ws) ? ws : nullptr;
    }

    int sessions(const QString &mail) { return int(m_h.account(mail).value(u"sessions"_s).toArray().size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
    }

    void init() { m_bed.fresh(); }
    void cleanupTestCase() { m_bed.reset(); }

    // What the removal question counts: changes queued while the server could not be reached.
    void unsentChangesAreCounted()
    {
        const auto ws = busyProfile(m_h.url(0), email);
        QVERIFY(ws);
        const QString id = ws->profile()->id();
        QCOMPARE(ProfileActions::unsentChanges(id), 0);
        m_h.rule({{u"path"_s, u"api/"_s}, {u"error"_s, u"server_error"_s}, {u"status"_s, 500}});
        const QList<CourtCase> before = ws->store().cases();
        ws->store().upsert(newCase(u"А40-11/2025"_s));
        ws->store().remove(before.first().id);
        ws->tasks().remove(ws->tasks().tasks().first().id);
        QCOMPARE(ProfileActions::unsentChanges(id), 3);
        m_h.clearRules();
    }

    void nothingToRemove_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("local") << Workspace::localID;
        QTest::newRow("not saved") << m_h.url(0) + u"|someone@example.org"_s;
        QTest::newRow("empty") << QString();
    }

    void nothingToRemove()
    {
        QFETCH(QString, id);
        const auto p = m_bed.signIn(m_h.url(0), email);
        QVERIFY(p);
        m_bed.local()->store().setCases({newCase(u"local case"_s)});
        Settings::app().setValue(u"lastProfile"_s, id);
        const QByteArray settings = fileBytes(Settings::app().filePath());
        const QStringList files = QDir(AppPaths::container()).entryList(QDir::Files, QDir::Name);
        m_h.clearRequests();

        remove(id);
        QCOMPARE(fileBytes(Settings::app().filePath()), settings);
        QCOMPARE(QDir(AppPaths::container()).entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(m_bed.manager->profiles(), QList<SavedProfile>{*p});
        QCOMPARE(leftBehind(*p).size(), 3); // session, password, saved profile
        QVERIFY(m_h.requestLines().isEmpty());
    }

    // An open profile: signed out on the server, every trace gone here, its act files in the desktop's trash;
    // the server's data and the server's pin stay. "lastProfile" goes back to the local database only when it
    // named this profile.
    void removeOpenProfile()
    {
        const auto ws = busyProfile(m_h.url(0), email);
        QVERIFY(ws);
        const SavedProfile a = *ws->profile();
        const auto b = m_bed.signIn(m_h.url(1), u"other@example.org"_s);
        QVERIFY(b);
        QVERIFY(leftBehind(a).size() >= 7);
        const QStringList acts = actFolder();
        QVERIFY(!acts.isEmpty());
        const int sessionsBefore = sessions(email);
        Settings::app().setValue(u"lastProfile"_s, b->id());
        QSignalSpy removed(m_bed.actions.get(), &ProfileActions::removed);
        m_h.clearRequests();

        remove(a.id());
        QCOMPARE(leftBehind(a), QStringList());
        QCOMPARE(removed.size(), 1);
        QVERIFY(ws->sync()->isPurged());
        QVERIFY(!m_bed.manager->openWorkspace(a.id()));
        QCOMPARE(m_bed.manager->profiles(), QList<SavedProfile>{*b});
        QCOMPARE(m_bed.manager->workspace(a.id())->id(), Workspace::localID);
        QCOMPARE(CaseFiles::allFiles(), (QStringList{u"cases.json"_s, b->file()}));
        QCOMPARE(Settings::app().string(u"lastProfile"_s), b->id());
        QVERIFY(!Settings::app().string(CloudConfig::pinKey(a.url)).isEmpty());
        QCOMPARE(actFolder(), QStringList());
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_s;
        for (const QString &name : acts)
            QVERIFY2(QFile::exists(trash + u'/' + name), qPrintable(name));
        QCOMPARE(m_h.requestLines(u"api/logout"_s), QStringList{u"POST api/logout"_s});
        QCOMPARE(sessions(email), sessionsBefore - 1);
        QCOMPARE(m_h.serverCases(email).size(), 1);
        QCOMPARE(leftBehind(*b).size(), 3);

        remove(b->id());
        QCOMPARE(Settings::app().string(u"lastProfile"_s), Workspace::localID);
        QVERIFY(Profiles::all().isEmpty());
        QCOMPARE(CaseFiles::allFiles(), QStringList{u"cases.json"_s});
    }

    // A profile not opened since start-up loses its queues, tombstones and files just the same.
    void removeProfileNeverOpened()
    {
        const auto p = m_bed.signIn(m_h.url(0), email);
        QVERIFY(p);
        const QString id = p->id();
        Settings::app().setValue(CaseQueue::putKey(id), QJsonArray{UuidText::toString(QUuid::createUuid())});
        Settings::app().setValue(CaseQueue::deleteKey(id), QJsonArray{});
        Settings::app().setValue(CaseQueue::uploadedKey(id), QJsonArray{u"ruling.pdf"_s});
        Settings::app().setValue(TaskSync::key(id),
                                 QJsonObject{{UuidText::toString(QUuid::createUuid()), 1.0e9}});
        QVERIFY(CaseStore::write({newCase(u"offline copy"_s)}, p->file()));
        TestHome::put(p->taskFile(), "[]");
        QVERIFY(StoredSecrets::set(u"cal:"_s + id, u"https://127.0.0.1/cal/secret.ics"_s));
        QCOMPARE(leftBehind(*p).size(), 10);
        const int sessionsBefore = sessions(email);
        m_h.clearRequests();

        remove(id);
        QCOMPARE(leftBehind(*p), QStringList());
        QVERIFY(!m_bed.manager->openWorkspace(id));
        QCOMPARE(m_h.requestLines(), QStringList{u"POST api/logout"_s});
        QCOMPARE(sessions(email), sessionsBefore - 1);
    }

    // The server cannot be reached: the profile goes all the same.
    void removeWhileOffline_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("open") << true;
        QTest::newRow("not open") << false;
    }

    void removeWhileOffline()
    {
        QFETCH(bool, opened);
        const CloudConfig cfg{deadURL, email, u"a token"_s, QString(64, u'C')};
        QVERIFY(StoredSecrets::save(cfg));
        QVERIFY(Profiles::remember(deadURL, email));
        const SavedProfile p{deadURL, email};
        QVERIFY(StoredSecrets::set(Profiles::passwordAccount(p.id()), u"the password"_s));
        m_bed.manager->setProfiles(Profiles::all());
        if (opened) {
            const auto ws = m_bed.open(p.id());
            ws->store().upsert(newCase(u"typed offline"_s));
            QTRY_COMPARE_WITH_TIMEOUT(ws->sync()->status().kind(), CloudSync::Status::Kind::offline,
                                      TestMain::hangGuardMs);
        } else {
            TestHome::put(p.taskFile(), "[]");
            QVERIFY(CaseStore::write({newCase(u"offline copy"_s)}, p.file()));
        }
        QVERIFY(!leftBehind(p).isEmpty());

        remove(p.id());
        QCOMPARE(leftBehind(p), QStringList());
        QVERIFY(m_bed.manager->profiles().isEmpty());
    }

    // Removing the profile while its sync pass waits for the server: whatever the pass does afterwards, and
    // whatever it did while the sign-out waited, nothing of the profile is left or written back. The server
    // holds the awaited request (and in one row the sign-out) until the test lets it go.
    void removeDuringAHeldSync_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signOutRefused");
        QTest::addColumn<bool>("passEndsDuringSignOut");
        QTest::addColumn<bool>("edit");
        QTest::newRow("fetch outlasts the removal") << u"GET"_s << u"api/cases"_s << false << false << false;
        QTest::newRow("pass ends during the sign-out")
            << u"GET"_s << u"api/cases"_s << false << true << false;
        // The session outlives the removal here, so the late answers are good ones.
        QTest::newRow("sign-out refused, fetch outlasts the removal")
            << u"GET"_s << u"api/cases"_s << true << false << false;
        QTest::newRow("sign-out refused, upload outlasts the removal")
            << u"PUT"_s << u"api/cases/"_s << true << false << true;
        QTest::newRow("upload outlasts the removal") << u"PUT"_s << u"api/cases/"_s << false << false << true;
    }

    void removeDuringAHeldSync()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, signOutRefused);
        QFETCH(bool, passEndsDuringSignOut);
        QFETCH(bool, edit);
        const auto ws = busyProfile(m_h.url(0), email);
        QVERIFY(ws);
        const SavedProfile p = *ws->profile();
        // Something for the merge to write, and a task change for the task sync.
        const CourtCase remote = newCase(u"only on the server"_s);
        m_h.control(
            "POST", u"/account"_s,
            {{u"email"_s, email},
             {u"cases"_s, QJsonArray{QJsonDocument::fromJson(RecordCoder::encodeCase(remote)).object()}}});
        ws->tasks().add(MatrixTask::create(u"call the clerk"_s, Quadrant::plan));
        QCoro::waitFor(ws->sync()->sync());

        m_h.hold(u"pass"_s, method, path);
        if (signOutRefused)
            m_h.rule({{u"path"_s, u"api/logout"_s}, {u"error"_s, u"server_error"_s}, {u"status"_s, 500}});
        if (passEndsDuringSignOut)
            m_h.hold(u"sign-out"_s, u"POST"_s, u"api/logout"_s);
        QCoro::Task<> pass = ws->sync()->sync();
        if (edit)
            ws->store().upsert(newCase(u"typed just before the removal"_s));
        QVERIFY(m_h.waitHeld(u"pass"_s));

        QCoro::Task<> removal = m_bed.actions->remove(p.id());
        if (passEndsDuringSignOut) {
            QVERIFY(m_h.waitHeld(u"sign-out"_s));
            m_h.release(u"pass"_s);
            QCoro::waitFor(pass);
            m_h.release(u"sign-out"_s);
            QCoro::waitFor(removal);
        } else {
            QCoro::waitFor(removal);
            QCOMPARE(leftBehind(p), QStringList());
            m_h.release(u"pass"_s);
            QCoro::waitFor(pass);
        }
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*ws->sync()), TestMain::hangGuardMs);
        m_h.clearRules();
        QCOMPARE(leftBehind(p), QStringList());
        QVERIFY(ws->sync()->status().kind() == CloudSync::Status::Kind::off);
    }

    // A copy into a profile that is removed while the copy waits for an act file: nothing lands there, and
    // the act copies made for it are not left behind.
    void copyIntoARemovedProfile()
    {
        const QString otherMail = u"other@example.org"_s;
        CourtCase x = newCase(u"А40-11/2025"_s);
        x.attachments = {attachment(u"x.pdf"_s, {})};
        m_h.session(email);
        m_h.control("POST", u"/account"_s,
                    {{u"email"_s, email},
                     {u"cases"_s, QJsonArray{QJsonDocument::fromJson(RecordCoder::encodeCase(x)).object()}},
                     {u"files"_s, QJsonObject{{u"x.pdf"_s, QString::fromLatin1("x act"_ba.toBase64())}}}});
        const auto a = m_bed.signIn(m_h.url(0), email);
        const auto b = m_bed.signIn(m_h.url(0), otherMail);
        QVERIFY(a && b);
        const auto source = m_bed.open(a->id());
        QCoro::waitFor(source->sync()->sync());
        QVERIFY(findIn(source->store().cases(), x.id));

        m_h.clearRequests();
        m_h.hold(u"act"_s, u"GET"_s, u"api/files/"_s);
        QCoro::Task<int> copying = m_bed.actions->copy(source->store().cases(), source, b->id());
        QVERIFY(m_h.waitHeld(u"act"_s));
        QCOMPARE(m_h.requestLines(u"api/files/"_s), QStringList{u"GET api/files/x.pdf"_s});
        remove(b->id());
        m_h.release(u"act"_s);
        QCOMPARE(QCoro::waitFor(copying), 0);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*source->sync()), TestMain::hangGuardMs);

        QCOMPARE(leftBehind(*b), QStringList());
        QCOMPARE(actFolder(), QStringList{u"x.pdf"_s});
        QVERIFY(m_h.serverCases(otherMail).isEmpty());
        QCOMPARE(m_h.serverCases(email).size(), 1);
    }
};

PELLANOR_TEST_MAIN(tst_ProfileActionsRemove)
#include "tst_ProfileActionsRemove.moc"
