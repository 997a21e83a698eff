#include "TestHome.h"
#include "TestMain.h"

#include "CaseReadAhead.h"
#include "CaseStore.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "RecordCoder.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

CourtCase makeCase(const QString &number)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.created = c.updated = *IsoDate::parse(u"2025-01-01T00:00:00Z"_s);
    return c;
}

} // namespace

class tst_CaseReadAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void startsForBigPlainFilesOnce_data();
    void startsForBigPlainFilesOnce();
    void takenUnlessTheFileChanged();

private:
    TestHome m_home;
};

void tst_CaseReadAhead::initTestCase()
{
    FileStore::setOwner(true); // the application, as far as these stores go
    QVERIFY(m_home.isValid());
}

void tst_CaseReadAhead::init()
{
    TestHome::clear();
}

void tst_CaseReadAhead::startsForBigPlainFilesOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size"); // -1: missing
    QTest::addColumn<bool>("started");
    QTest::newRow("big") << u"cases.json"_s << CaseStore::backgroundLoadBytes << true;
    QTest::newRow("small") << u"cases.json"_s << CaseStore::backgroundLoadBytes - 1 << false;
    QTest::newRow("missing") << u"cases.json"_s << qint64(-1) << false;
    QTest::newRow("not a plain name") << u"sub/cases.json"_s << CaseStore::backgroundLoadBytes << false;
}

void tst_CaseReadAhead::startsForBigPlainFilesOnce()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(bool, started);
    QVERIFY(QDir().mkpath(TestHome::path(u"sub"_s)));
    if (size >= 0)
        QVERIFY(TestHome::put(file, QByteArray(size, ' ')));
    CaseReadAhead::start(file);
    CaseReadAhead::start(file); // the first window's and another's: one read
    const QString path = FileStore::pathInRoot(file);
    std::optional<CaseReadAhead> ahead = CaseReadAhead::take(path);
    QCOMPARE(ahead.has_value(), started);
    if (ahead)
        QVERIFY(!ahead->get().cases);    // read, and not a case list
    QVERIFY(!CaseReadAhead::take(path)); // handed over once
}

void tst_CaseReadAhead::takenUnlessTheFileChanged()
{
    // Big enough to be read ahead and decoded in the background.
    QList<CourtCase> list;
    for (int i = 0; list.size() < 2 || RecordCoder::encodeCases(list).size() < CaseStore::backgroundLoadBytes;
         ++i) {
        CourtCase c = makeCase(u"N-%1"_s.arg(i));
        c.notes = QString(400, QChar(u'x'));
        list.append(c);
    }
    QVERIFY(CaseStore::write(list, u"cases.json"_s));
    CaseReadAhead::start(u"cases.json"_s);
    {
        CaseStore store(u"cases.json"_s, CaseStore::Opening::inBackground);
        QCOMPARE(store.cases(), list);
    }

    // What the read-ahead's preparer works out comes with the list it was run on.
    struct Seen : PreparedCases
    {
        QList<CourtCase> cases;
    };
    CaseReadAhead::start(u"cases.json"_s, [](const QList<CourtCase> &cases) {
        auto seen = std::make_shared<Seen>();
        seen->cases = cases;
        return std::shared_ptr<const PreparedCases>(std::move(seen));
    });
    {
        CaseStore store(u"cases.json"_s, CaseStore::Opening::inBackground);
        QCOMPARE(store.cases(), list);
        const auto prepared = std::dynamic_pointer_cast<const Seen>(store.takePrepared());
        QVERIFY(prepared);
        QCOMPARE(prepared->cases.constData(), store.cases().constData());
    }

    // Changed after the read began (whether or not it is over): the store reads the file as it is now.
    CaseReadAhead::start(u"cases.json"_s);
    list.removeLast();
    QVERIFY(CaseStore::write(list, u"cases.json"_s));
    CaseStore store(u"cases.json"_s, CaseStore::Opening::inBackground);
    QCOMPARE(store.cases(), list);
}

PELLANOR_TEST_MAIN(tst_CaseReadAhead, .sessionBus = true)
#include "tst_CaseReadAhead.moc"
