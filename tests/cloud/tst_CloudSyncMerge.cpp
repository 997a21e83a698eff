// The merge of a fetched case list into the store's list, as a table.
#include "CaseMerge.h"
#include "SyncCases.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace SyncCases;

class tst_CloudSyncMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("pendingPut");
        QTest::addColumn<QString>("pendingDelete");
        QTest::addColumn<QString>("expected");

        QTest::newRow("same on both sides") << u"A B C"_s << u"A B C"_s << u""_s << u""_s << u"A B C"_s;
        QTest::newRow("an edit made elsewhere is taken")
            << u"A B"_s << u"A* B"_s << u""_s << u""_s << u"A* B"_s;
        QTest::newRow("a pending upload keeps the local version")
            << u"A B"_s << u"A* B"_s << u"A"_s << u""_s << u"A B"_s;
        QTest::newRow("a pending deletion does not come back")
            << u"A"_s << u"A B"_s << u""_s << u"B"_s << u"A"_s;
        QTest::newRow("a new case waiting for its upload stays")
            << u"A N"_s << u"A"_s << u"N"_s << u""_s << u"A N"_s;
        QTest::newRow("a case deleted elsewhere goes") << u"A B"_s << u"B"_s << u""_s << u""_s << u"B"_s;
        QTest::newRow("cases only the server has follow, oldest first")
            << u"B A"_s << u"A C@90 D@30 B"_s << u""_s << u""_s << u"B A D@30 C@90"_s;
        QTest::newRow("the store's order wins over the server's")
            << u"C B A"_s << u"A B C"_s << u""_s << u""_s << u"C B A"_s;
        QTest::newRow("equal created times keep the server's order")
            << u""_s << u"X@1 Y@1 W@1"_s << u""_s << u""_s << u"X@1 Y@1 W@1"_s;
        QTest::newRow("an empty answer keeps only what waits")
            << u"A B C"_s << u""_s << u"B"_s << u""_s << u"B"_s;
        QTest::newRow("a pending case the server lacks keeps its place")
            << u"A B C"_s << u"A C"_s << u"B"_s << u""_s << u"A B C"_s;
        QTest::newRow("an id twice in the store: its first place counts")
            << u"A B A"_s << u"B A"_s << u""_s << u""_s << u"A B"_s;
        QTest::newRow("a pending id the store no longer has is dropped")
            << u"A"_s << u"A B"_s << u"B"_s << u""_s << u"A"_s;
        QTest::newRow("new server cases after pending local ones")
            << u"P"_s << u"S@1"_s << u"P"_s << u""_s << u"P S@1"_s;
    }

    void merge()
    {
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(QString, pendingPut);
        QFETCH(QString, pendingDelete);
        QFETCH(QString, expected);

        const QList<CourtCase> merged =
            CaseMerge::merge(list(local), list(server), ids(pendingPut), ids(pendingDelete));
        QCOMPARE(tokens(merged), tokens(list(expected)));
        QCOMPARE(merged, list(expected)); // whole records, created times included
    }

    void replaceFirstKeepsThePlace()
    {
        const QList<CourtCase> before = list(u"A B C B"_s);
        const auto after = CaseMerge::replaceFirst(before, make(u"B*"_s));
        QVERIFY(after);
        QCOMPARE(tokens(*after), u"A B* C B"_s);
        QVERIFY(!CaseMerge::replaceFirst(before, make(u"Z"_s)));
    }
};

PELLANOR_TEST_MAIN(tst_CloudSyncMerge)
#include "tst_CloudSyncMerge.moc"
