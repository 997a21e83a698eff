// What the status line of an online profile says, and in which colour, while its server misbehaves: a held
// request, an edit's own upload held, an answer that trickles in, a fault on the task list, an act file
// refused, a keyring that stopped answering. The real TLS test server and a real Secret Service; time moves
// only when the test says (Clock, Deadline, IntervalTimer, PauseTimer).
#include "Computer.h"
#include "SecretServiceSession.h"
#include "TestMain.h"
#include "TestServer.h"

#include "AppPaths.h"
#include "CaseQueue.h"
#include "Clock.h"
#include "Deadline.h"
#include "IntervalTimer.h"
#include "IsoDate.h"
#include "L10n.h"
#include "Lang.h"
#include "PauseTimer.h"
#include "ProfileStatusInfo.h"
#include "Settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString email = u"anna@example.org"_s;
const QDateTime afternoon(QDate(2025, 3, 12), QTime(14, 5), QTimeZone::utc());

using Dot = ProfileStatusInfo::Dot;

CourtCase newCase(const QString &number)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.created = c.updated = Clock::now();
    return c;
}

// A case with one act whose file is in the act folder.
CourtCase caseWithAct(const QString &number, const QString &file, const QByteArray &bytes)
{
    QFile f(AppPaths::acts() + u'/' + file);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    CourtCase c = newCase(number);
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.name = file;
    a.file = file;
    a.added = Clock::now();
    c.attachments.append(a);
    return c;
}

const QJsonObject refuseFiles{{"method"_L1, "PUT"_L1},
                              {"path"_L1, "api/files/"_L1},
                              {"answer"_L1, QJsonObject{{"status"_L1, 400}, {"body"_L1, "not now"_L1}}}};

struct Shown
{
    QString text;
    Dot dot = Dot::none;
    bool alert = false;
};

} // namespace

class tst_SyncStatusLine : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;

    SavedProfile profile() const { return SavedProfile{m_h.url(0), email}; }

    static ProfileStatusInfo info(const Computer &c)
    {
        return ProfileStatusInfo::of(c.sync->status(), c.profile);
    }

    // Signed in, through a first pass at 14:05.
    std::unique_ptr<Computer> synced()
    {
        if (!Computer::signIn(profile(), m_h.session(email), m_h.fingerprint()))
            return nullptr;
        auto c = std::make_unique<Computer>(profile());
        c->sync->start();
        if (!QTest::qWaitFor(
                [&] { return c->sync->isIdle() && c->sync->status().kind() == CloudSyncStatus::Kind::ok; },
                TestMain::hangGuardMs))
            return nullptr;
        return c;
    }

    // The next pass of the 30 s timer, a minute later.
    static void nextPass()
    {
        Clock::advance(60);
        IntervalTimer::fireAll();
    }

#define SHOWN(c, expectedText, expectedDot, expectedAlert)                                                   \
    do {                                                                                                     \
        QTRY_COMPARE(info(*(c)).text, QString(expectedText));                                                \
        QCOMPARE(info(*(c)).dot, expectedDot);                                                               \
        QCOMPARE(info(*(c)).alert, expectedAlert);                                                           \
    } while (false)

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
        Clock::setTimeZone(QTimeZone::utc());
        Settings::group().setValue(u"lang"_s, u"en"_s);
    }

    void init()
    {
        m_h.clean();
        Clock::setNow(afternoon);
        Deadline::setManual(true);
    }

    void cleanup()
    {
        PauseTimer::setManual(false);
        m_h.clearRules();
        Deadline::setManual(false);
        Deadline::passAll();
        Clock::setNow(std::nullopt);
    }

    void cleanupTestCase()
    {
        Settings::group().remove(u"lang"_s);
        Clock::setTimeZone(std::nullopt);
    }

    // A server that takes the request and never answers: syncing until the request's deadline, then no
    // answer since the last success, which stays through the next pass that hangs too, and clears only when
    // a pass goes through.
    void heldRequest()
    {
        auto c = synced();
        QVERIFY(c);
        SHOWN(c, u"Synced 2:05\u202fPM"_s, Dot::plan, false);

        m_h.hold(u"stuck"_s, u"GET"_s, u"api/cases"_s, 2);
        nextPass();
        QVERIFY(m_h.waitHeld(u"stuck"_s));
        SHOWN(c, u"Syncing…"_s, Dot::warning, false);
        QCOMPARE(Deadline::passAll(), 1);
        SHOWN(c, u"No answer from the server since 2:05\u202fPM"_s, Dot::doNow, false);

        nextPass(); // held again: what the last finished pass found stays shown
        QVERIFY(m_h.waitHeld(u"stuck"_s, 2));
        QCOMPARE(c->sync->status().kind(), CloudSyncStatus::Kind::offline);
        SHOWN(c, u"No answer from the server since 2:05\u202fPM"_s, Dot::doNow, false);
        QCOMPARE(Deadline::passAll(), 1);
        QTRY_VERIFY(c->sync->isIdle());
        SHOWN(c, u"No answer from the server since 2:05\u202fPM"_s, Dot::doNow, false);

        m_h.release(u"stuck"_s);
        nextPass();
        SHOWN(c, u"Synced 2:08\u202fPM"_s, Dot::plan, false);
    }

    // An edit's own upload that the server holds: "Synced" for its first moments, "Syncing…" once it has been
    // out a couple of seconds, the failure at its deadline, and "Synced" once a pass goes through.
    void heldUpload()
    {
        auto c = synced();
        QVERIFY(c);
        PauseTimer::setManual(true);
        m_h.hold(u"put"_s, u"PUT"_s, u"api/cases/"_s);
        c->store->upsert(newCase(u"А40-31/2026"_s));
        QVERIFY(m_h.waitHeld(u"put"_s));
        SHOWN(c, u"Synced 2:05\u202fPM"_s, Dot::plan, false);
        QCOMPARE(PauseTimer::fireAll(), 1); // a couple of seconds later
        SHOWN(c, u"Syncing…"_s, Dot::warning, false);
        QCOMPARE(Deadline::passAll(), 1);
        SHOWN(c, u"No answer from the server since 2:05\u202fPM"_s, Dot::doNow, false);

        m_h.release(u"put"_s);
        nextPass();
        SHOWN(c, u"Synced 2:06\u202fPM"_s, Dot::plan, false);
        QCOMPARE(m_h.serverCases(email).size(), 1);
    }

    // An act file the server refuses for a while: the case goes up without it and the line says the file did
    // not reach the server, with its name and the server's reason in the details, instead of "Synced". The
    // file goes again at later passes, after a growing pause, and once it is up the line says "Synced".
    void refusedActFile_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("owed");
        QTest::addColumn<QString>("recovered");
        QTest::newRow("English") << u"en"_s << u"1 act file did not reach the server"_s
                                 << u"Synced 2:07\u202fPM"_s;
        QTest::newRow("Russian") << u"ru"_s << u"1 файл акта не дошёл до сервера"_s
                                 << u"Синхронизировано 14:07"_s;
    }
    void refusedActFile()
    {
        QFETCH(QString, lang);
        QFETCH(QString, owed);
        QFETCH(QString, recovered);
        Settings::group().setValue(u"lang"_s, lang);
        auto c = synced();
        QVERIFY(c);
        QVERIFY(m_h.rule(refuseFiles));
        const QByteArray bytes = "%PDF-1.4 ruling of 3 March\n";
        const CourtCase k = caseWithAct(u"А40-32/2026"_s, u"ruling 3 March.pdf"_s, bytes);
        c->store->upsert(k);
        SHOWN(c, owed, Dot::doNow, false);
        QVERIFY(info(*c).details.contains(u"ruling 3 March.pdf"_s));
        QVERIFY(info(*c).details.contains(u"400"_s));
        QCOMPARE(m_h.serverCases(email).size(), 1); // the case went up without its file
        const auto fileTries = [&] { return m_h.requestLines(u"api/files/"_s).size(); };
        QCOMPARE(fileTries(), 1);

        nextPass(); // past the first pause: refused again, the pause doubles
        QTRY_VERIFY(c->sync->isIdle());
        QCOMPARE(fileTries(), 2);
        Clock::advance(30); // within the second pause: not sent
        IntervalTimer::fireAll();
        QTRY_VERIFY(c->sync->isIdle());
        QCOMPARE(fileTries(), 2);
        SHOWN(c, owed, Dot::doNow, false);

        m_h.clearRules();
        nextPass();
        SHOWN(c, recovered, Dot::plan, false);
        QCOMPARE(fileTries(), 3);
        const QJsonObject files = m_h.account(email).value(u"files"_s).toObject();
        QCOMPARE(files.value(u"ruling 3 March.pdf"_s).toObject().value(u"sha256"_s).toString(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper()));
        Settings::group().setValue(u"lang"_s, u"en"_s);
    }

    // The debt outlives a restart, and goes with the act when the user takes it off its case.
    void owedFileOutlivesRestartAndGoesWithItsAct()
    {
        auto c = synced();
        QVERIFY(c);
        QVERIFY(m_h.rule(refuseFiles));
        CourtCase k = caseWithAct(u"А40-33/2026"_s, u"decision.pdf"_s, "%PDF-1.4 decision\n");
        c->store->upsert(k);
        SHOWN(c, u"1 act file did not reach the server"_s, Dot::doNow, false);
        QTRY_VERIFY(c->sync->isIdle());
        c.reset();

        Settings::app().reload(); // as written
        auto again = std::make_unique<Computer>(profile());
        QVERIFY(again->sync->queue().owedFiles().contains(u"decision.pdf"_s));
        again->sync->start();
        SHOWN(again, u"1 act file did not reach the server"_s, Dot::doNow, false);

        k.attachments.clear();
        again->store->upsert(k);
        SHOWN(again, u"Synced 2:05\u202fPM"_s, Dot::plan, false);
        QTRY_VERIFY(again->sync->isIdle());
        QVERIFY(again->sync->queue().owedFiles().isEmpty());
        Settings::app().reload();
        QVERIFY(Settings::app().value(CaseQueue::owedKey(again->profile.id())).isUndefined());
    }

    // An answer that keeps coming, a byte at a time: the deadline is for the whole answer, so it fails too.
    void tricklingAnswer()
    {
        auto c = synced();
        QVERIFY(c);
        QVERIFY(m_h.rule(QJsonObject{{"method"_L1, "GET"_L1},
                                     {"path"_L1, "api/cases"_L1},
                                     {"hold"_L1, "slow"_L1},
                                     {"trickle"_L1, 2},
                                     {"times"_L1, 1}}));
        nextPass();
        QVERIFY(m_h.waitHeld(u"slow"_s));
        m_h.release(u"slow"_s); // the answer starts coming
        QCOMPARE(Deadline::passAll(), 1);
        SHOWN(c, u"No answer from the server since 2:05\u202fPM"_s, Dot::doNow, false);

        nextPass();
        SHOWN(c, u"Synced 2:07\u202fPM"_s, Dot::plan, false);
    }

    // The task list fails while the cases go through: the pass failed, and says why, in the user's language.
    void faultOnTasks_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QString>("recovered");
        QTest::newRow("English") << u"en"_s << u"The server has a fault (error 500) since 2:05\u202fPM"_s
                                 << u"Synced 2:08\u202fPM"_s;
        QTest::newRow("Russian") << u"ru"_s << u"Сбой на сервере (ошибка 500) с 14:05"_s
                                 << u"Синхронизировано 14:08"_s;
    }
    void faultOnTasks()
    {
        QFETCH(QString, lang);
        QFETCH(QString, failed);
        QFETCH(QString, recovered);
        Settings::group().setValue(u"lang"_s, lang);
        auto c = synced();
        QVERIFY(c);
        QVERIFY(
            m_h.rule(QJsonObject{{"path"_L1, "api/tasks/sync"_L1},
                                 {"answer"_L1, QJsonObject{{"status"_L1, 500}, {"body"_L1, "oops"_L1}}}}));
        nextPass();
        SHOWN(c, failed, Dot::doNow, false);
        nextPass(); // the fault stays: so does the failure, with the same last success
        QTRY_VERIFY(c->sync->isIdle());
        SHOWN(c, failed, Dot::doNow, false);

        m_h.clearRules();
        nextPass();
        SHOWN(c, recovered, Dot::plan, false);
        Settings::group().setValue(u"lang"_s, u"en"_s);
    }

    // The keyring's daemon is held: after its deadline the line says the keyring does not answer, in red;
    // once it goes on, the next pass signs in and syncs.
    void stoppedKeyring()
    {
        QVERIFY(Computer::signIn(profile(), m_h.session(email), m_h.fingerprint()));
        Computer c(profile());
        const pid_t daemon = pid_t(m_session.keyringPid());
        QVERIFY(daemon > 0);
        QCOMPARE(::kill(daemon, SIGSTOP), 0);
        c.sync->start();
        QTRY_COMPARE(Deadline::pending(), 1);
        QCOMPARE(Deadline::passAll(), 1);
        const bool hung = QTest::qWaitFor([&] { return info(c).text == u"The keyring does not answer"_s; },
                                          TestMain::hangGuardMs);
        const Shown shown{info(c).text, info(c).dot, info(c).alert};
        QCOMPARE(::kill(daemon, SIGCONT), 0);
        QVERIFY(hung);
        QCOMPARE(shown.dot, Dot::doNow);
        QVERIFY(shown.alert);

        nextPass();
        SHOWN((&c), u"Synced 2:06\u202fPM"_s, Dot::plan, false);
    }
};

PELLANOR_TEST_MAIN(tst_SyncStatusLine)
#include "tst_SyncStatusLine.moc"
