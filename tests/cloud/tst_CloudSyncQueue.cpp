// The offline case queue: what a change of the case list queues, and how the queue survives a restart.
#include "TestHome.h"
#include "TestMain.h"

#include "CaseQueue.h"
#include "Clock.h"
#include "Settings.h"
#include "SyncCases.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace SyncCases;

namespace {
const QString profile = u"https://127.0.0.1:8787|a@b.example"_s;
const QString other = u"https://127.0.0.1:8787|c@d.example"_s;
} // namespace

class tst_CloudSyncQueue : public QObject
{
    Q_OBJECT

    TestHome m_home;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void init()
    {
        QFile::remove(Settings::app().filePath());
        Settings::app().reload();
    }

    void record_data()
    {
        QTest::addColumn<QString>("put0");
        QTest::addColumn<QString>("del0");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("put");
        QTest::addColumn<QString>("del");
        QTest::addColumn<bool>("changed");

        QTest::newRow("new case") << QString() << QString() << u"A"_s << u"A B"_s << u"B"_s << QString()
                                  << true;
        QTest::newRow("edited case") << QString() << QString() << u"A B"_s << u"A B*"_s << u"B"_s << QString()
                                     << true;
        QTest::newRow("only updated changed")
            << QString() << QString() << u"A"_s << u"A+"_s << u"A"_s << QString() << true;
        QTest::newRow("deleted case")
            << QString() << QString() << u"A B"_s << u"A"_s << QString() << u"B"_s << true;
        QTest::newRow("deleting a pending upload")
            << u"B"_s << QString() << u"A B"_s << u"A"_s << QString() << u"B"_s << true;
        QTest::newRow("a case back again leaves the deletions")
            << QString() << u"B"_s << u"A"_s << u"A B"_s << u"B"_s << QString() << true;
        QTest::newRow("same list") << u"C"_s << QString() << u"A B"_s << u"A B"_s << u"C"_s << QString()
                                   << false;
        QTest::newRow("order only") << QString() << QString() << u"A B"_s << u"B A"_s << QString()
                                    << QString() << false;
        QTest::newRow("already queued")
            << u"B"_s << QString() << u"A B"_s << u"A B*"_s << u"B"_s << QString() << false;
        QTest::newRow("an id twice before: the first counts")
            << QString() << QString() << u"A A*"_s << u"A*"_s << u"A"_s << QString() << true;
        QTest::newRow("everything gone")
            << QString() << QString() << u"A B C"_s << QString() << QString() << u"A B C"_s << true;
    }

    void record()
    {
        QFETCH(QString, put0);
        QFETCH(QString, del0);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, put);
        QFETCH(QString, del);
        QFETCH(bool, changed);

        CaseQueue q(profile);
        for (const QUuid &id : ids(put0))
            q.queuePut(id);
        for (const QUuid &id : ids(del0)) {
            // A deletion queued by an earlier change.
            QVERIFY(
                q.record(list(QString(QChar(UuidText::toString(id).right(2).toUShort(nullptr, 16)))), {}));
        }
        QCOMPARE(q.record(list(before), list(after)), changed);
        QCOMPARE(letters(q.pendingPut()), put);
        QCOMPARE(letters(q.pendingDelete()), del);
    }

    // Created and deleted before any push: only the deletion is left, although the server never had it.
    void createThenDelete()
    {
        CaseQueue q(profile);
        q.record(list(u"A"_s), list(u"A B"_s));
        q.record(list(u"A B"_s), list(u"A"_s));
        QCOMPARE(letters(q.pendingPut()), QString());
        QCOMPARE(letters(q.pendingDelete()), u"B"_s);
    }

    void persistAndReload()
    {
        {
            CaseQueue q(profile);
            q.record(list(u"A B"_s), list(u"A* C"_s));
            QVERIFY(q.needsPersist());
            QVERIFY(q.persist());
            QVERIFY(!q.needsPersist());
            q.addUploaded(u"act one.pdf"_s);
        }
        Settings::app().reload();
        const QJsonArray put = Settings::app().value(CaseQueue::putKey(profile)).toArray();
        QCOMPARE(put.size(), 2);
        QCOMPARE(put.at(0).toString(), UuidText::toString(idOf(u'A'))); // upper-case, hyphenated
        CaseQueue again(profile);
        QCOMPARE(letters(again.pendingPut()), u"A C"_s);
        QCOMPARE(letters(again.pendingDelete()), u"B"_s);
        QCOMPARE(again.uploaded(), QSet<QString>{u"act one.pdf"_s});
        // Another profile's queue is its own.
        QVERIFY(CaseQueue(other).isEmpty());
    }

    // Sent deletions are written with the queue; damaged entries and ones older than they are kept are
    // dropped on reading, and a case the user brings back here is no longer one.
    void sentDeletionsSurviveARestart()
    {
        const QDateTime now(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
        Clock::setNow(now);
        Settings::app().setValue(
            CaseQueue::sentDeletionsKey(profile),
            QJsonObject{{UuidText::toString(idOf(u'A')), double(now.addDays(-1).toSecsSinceEpoch())},
                        {UuidText::toString(idOf(u'B')),
                         double(now.addDays(-CaseQueue::sentDeletionDays - 1).toSecsSinceEpoch())},
                        {UuidText::toString(idOf(u'C')), u"yesterday"_s},
                        {u"not an id"_s, 5}});
        {
            CaseQueue q(profile);
            QCOMPARE(letters(QSet<QUuid>(q.sentDeletions().keyBegin(), q.sentDeletions().keyEnd())), u"A"_s);
            q.addSentDeletion(idOf(u'D'));
            QVERIFY(q.persist());
        }
        Settings::app().reload();
        CaseQueue again(profile);
        QCOMPARE(letters(QSet<QUuid>(again.sentDeletions().keyBegin(), again.sentDeletions().keyEnd())),
                 u"A D"_s);
        again.record(list(u"E"_s), list(u"E D"_s));
        QVERIFY(again.takeSentDeletion(idOf(u'A')));
        QVERIFY(!again.takeSentDeletion(idOf(u'A')));
        QVERIFY(again.persist());
        QVERIFY(CaseQueue(profile).sentDeletions().isEmpty());
        Clock::setNow(std::nullopt);
    }

    void closedQueueWritesNothing()
    {
        CaseQueue q(profile);
        q.close();
        q.record({}, list(u"A"_s));
        QVERIFY(!q.persist());
        q.addUploaded(u"x.pdf"_s);
        QVERIFY(Settings::app().keys().isEmpty());
    }

    void loadSet_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        const QByteArray a = UuidText::format(idOf(u'A'));
        const QByteArray b = UuidText::format(idOf(u'B'));
        QTest::newRow("absent") << QByteArray() << QString();
        QTest::newRow("valid ids") << "[\"" + a + "\",\"" + b + "\"]" << u"A B"_s;
        QTest::newRow("lower case") << "[\"" + a.toLower() + "\"]" << u"A"_s;
        QTest::newRow("one id and junk") << "[\"" + a + "\",\"not an id\"]" << u"A"_s;
        QTest::newRow("braced id dropped") << "[\"{" + a + "}\"]" << QString();
        QTest::newRow("a number in the array") << "[\"" + a + "\",5]" << QString();
        QTest::newRow("a text, not an array") << "\"" + a + "\"" << QString();
        QTest::newRow("an object") << QByteArray("{\"x\":1}") << QString();
    }

    void loadSet()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        if (!json.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]");
            QVERIFY(doc.isArray());
            Settings::app().setValue(CaseQueue::putKey(profile), doc.array().at(0));
        }
        QCOMPARE(letters(CaseQueue::loadSet(CaseQueue::putKey(profile))), expected);
        QCOMPARE(letters(CaseQueue(profile).pendingPut()), expected);
    }

    void removeKeysOfOneProfile()
    {
        for (const QString &id : {profile, other}) {
            CaseQueue q(id);
            q.record(list(u"A"_s), list(u"B"_s));
            q.persist();
            q.addUploaded(u"f.pdf"_s);
        }
        CaseQueue::removeKeys(profile);
        const QStringList keys = Settings::app().keys();
        QCOMPARE(keys.size(), 5); // the two queues, the uploaded files, the bases, the deletion times
        for (const QString &k : keys)
            QVERIFY2(k.endsWith(other), qPrintable(k));
    }
};

PELLANOR_TEST_MAIN(tst_CloudSyncQueue)
#include "tst_CloudSyncQueue.moc"
