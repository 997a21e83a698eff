#include "StoreCases.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseReadAhead.h"
#include "CaseStore.h"
#include "Clock.h"
#include "FileStore.h"
#include "RecordCoder.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreCases;

namespace {

using Kind = CaseStore::Change::Kind;

// What a follower sees of one change while casesChanged goes out.
struct Seen
{
    Kind kind = Kind::none;
    quint64 from = 0;
    quint64 revision = 0;
    QUuid id;
    qsizetype position = -1;
    QString before;          // the number of the case as it was; empty without one
    qsizetype previous = -1; // the size of the list before; -1 without one
    qsizetype now = -1;      // the size of the list in the store
};

Seen seen(const CaseStore &store)
{
    const CaseStore::Change &c = store.change();
    return {c.kind,
            c.from,
            store.revision(),
            c.id,
            c.position,
            c.before ? c.before->number : QString(),
            c.previous ? c.previous->size() : -1,
            store.cases().size()};
}

} // namespace

// The change each edit of the case store describes to its followers: what it did, to which case, where, and
// the revision of the list it started from.
class tst_CaseChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void eachChangeDescribed_data();
    void eachChangeDescribed();
    void changeInsideAChangeDescribedFirst();
    void editWhoseFollowerShortensTheList();
    void landedListUndescribedAndPreparedOnlyForIt();

private:
    TestHome m_home;
};

void tst_CaseChanges::initTestCase()
{
    FileStore::setOwner(true); // the application, as far as these stores go
    QVERIFY(m_home.isValid());
}

void tst_CaseChanges::init()
{
    TestHome::clear();
    Clock::setNow(at("2025-03-10T12:00:00Z"));
}

void tst_CaseChanges::eachChangeDescribed_data()
{
    // On the list A, B, C, B again (a second case with B's id): what is done, the case it names (by its
    // number; "new" for a case not in the list, "none" for no id), and what the change must say.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("before");
    QTest::addColumn<qsizetype>("previous");
    QTest::addColumn<qsizetype>("now");

    QTest::newRow("a case edited in place") << u"upsert"_s << u"C"_s << int(Kind::edited) << qsizetype(2)
                                            << u"C"_s << qsizetype(-1) << qsizetype(4);
    QTest::newRow("the first of two with one id edited")
        << u"upsert"_s << u"B"_s << int(Kind::edited) << qsizetype(1) << u"B"_s << qsizetype(-1)
        << qsizetype(4);
    QTest::newRow("archived") << u"archive"_s << u"A"_s << int(Kind::edited) << qsizetype(0) << u"A"_s
                              << qsizetype(-1) << qsizetype(4);
    QTest::newRow("a case added") << u"upsert"_s << u"new"_s << int(Kind::added) << qsizetype(4) << QString()
                                  << qsizetype(4) << qsizetype(5);
    QTest::newRow("a case removed") << u"remove"_s << u"A"_s << int(Kind::removed) << qsizetype(0)
                                    << QString() << qsizetype(4) << qsizetype(3);
    QTest::newRow("every case of one id removed")
        << u"remove"_s << u"B"_s << int(Kind::removed) << qsizetype(1) << QString() << qsizetype(4)
        << qsizetype(2);
    QTest::newRow("an id not in the list removed")
        << u"remove"_s << u"new"_s << int(Kind::removed) << qsizetype(-1) << QString() << qsizetype(4)
        << qsizetype(4);
    QTest::newRow("the list replaced") << u"set"_s << u"none"_s << int(Kind::replaced) << qsizetype(-1)
                                       << QString() << qsizetype(4) << qsizetype(1);
    QTest::newRow("the list replaced quietly") << u"quiet"_s << u"none"_s << int(Kind::replaced)
                                               << qsizetype(-1) << QString() << qsizetype(4) << qsizetype(1);
}

void tst_CaseChanges::eachChangeDescribed()
{
    QFETCH(QString, edit);
    QFETCH(QString, target);
    QFETCH(int, kind);
    QFETCH(qsizetype, position);
    QFETCH(QString, before);
    QFETCH(qsizetype, previous);
    QFETCH(qsizetype, now);

    CourtCase b = makeCase(u"B"_s);
    CourtCase again = makeCase(u"B2"_s);
    again.id = b.id;
    CaseStore store(u"cases.json"_s);
    store.setCases({makeCase(u"A"_s), b, makeCase(u"C"_s), again});
    QCOMPARE(store.change().kind, Kind::none); // described only while the signal goes out

    CourtCase c = makeCase(u"new"_s);
    for (const CourtCase &x : store.cases())
        if (x.number == target)
            c = x;
    const QUuid id = target == u"none"_s ? QUuid() : c.id;
    c.notes = u"edited"_s;

    QList<Seen> changes;
    connect(&store, &CaseStore::casesChanged, this, [&] { changes.append(seen(store)); });
    const quint64 revision = store.revision();
    if (edit == u"upsert"_s)
        store.upsert(c);
    else if (edit == u"archive"_s)
        store.toggleArchive(id);
    else if (edit == u"remove"_s)
        store.remove(id);
    else if (edit == u"set"_s)
        store.setCases({makeCase(u"D"_s)});
    else
        store.replaceQuietly({makeCase(u"D"_s)});

    QCOMPARE(changes.size(), 1);
    const Seen &s = changes.first();
    QCOMPARE(int(s.kind), kind);
    QCOMPARE(s.from, revision);
    QCOMPARE(s.revision, revision + 1);
    QCOMPARE(s.id, id);
    QCOMPARE(s.position, position);
    QCOMPARE(s.before, before);
    QCOMPARE(s.previous, previous);
    QCOMPARE(s.now, now);
    QCOMPARE(store.revision(), revision + 1);
    QCOMPARE(store.change().kind, Kind::none);
}

void tst_CaseChanges::changeInsideAChangeDescribedFirst()
{
    // A follower that edits again while the first change goes out: the followers after it hear of the second
    // change first, starting from the first's revision, then of the first again, which they follow already.
    CaseStore store(u"cases.json"_s);
    store.setCases({makeCase(u"A"_s), makeCase(u"B"_s)});
    const quint64 start = store.revision();
    const QUuid a = store.cases().at(0).id, b = store.cases().at(1).id;
    bool again = true;
    connect(&store, &CaseStore::casesChanged, this, [&] {
        if (std::exchange(again, false))
            store.toggleArchive(b);
    });
    QList<Seen> changes;
    connect(&store, &CaseStore::casesChanged, this, [&] { changes.append(seen(store)); });
    store.toggleArchive(a);

    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(0).kind, Kind::edited);
    QCOMPARE(changes.at(0).id, b);
    QCOMPARE(changes.at(0).from, start + 1);
    QCOMPARE(changes.at(0).revision, start + 2);
    QCOMPARE(changes.at(1).kind, Kind::edited);
    QCOMPARE(changes.at(1).id, a);
    QCOMPARE(changes.at(1).from, start);
    QCOMPARE(changes.at(1).revision, start + 2);
    QVERIFY(store.cases().at(0).archived && store.cases().at(1).archived);
}

void tst_CaseChanges::editWhoseFollowerShortensTheList()
{
    // The sync hears of an edit after its signal; a follower that removed cases meanwhile must not make it
    // read past the list's end, and the sync still hears of the edit as it was made.
    CaseStore store(u"cases.json"_s);
    store.setCases({makeCase(u"A"_s), makeCase(u"B"_s)});
    const QUuid a = store.cases().at(0).id, b = store.cases().at(1).id;
    QList<QPair<QString, bool>> heard; // the number and the archive flag after, per reported change
    store.setOnChange([&](const QList<CourtCase> &, const QList<CourtCase> &after) {
        for (const CourtCase &c : after)
            heard.append({c.number, c.archived});
    });
    bool once = true;
    connect(&store, &CaseStore::casesChanged, this, [&] {
        if (std::exchange(once, false)) {
            store.remove(a);
            store.remove(b);
        }
    });
    store.toggleArchive(b);

    QVERIFY(store.cases().isEmpty());
    QVERIFY(heard.contains(QPair<QString, bool>(u"B"_s, true)));
}

void tst_CaseChanges::landedListUndescribedAndPreparedOnlyForIt()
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
    struct Work : PreparedCases
    {
    };
    const auto prepare = [](const QList<CourtCase> &) { return std::make_shared<const Work>(); };

    for (const bool editedFirst : {false, true}) {
        CaseReadAhead::start(u"cases.json"_s, prepare);
        CaseStore store(u"cases.json"_s, CaseStore::Opening::inBackground);
        QSignalSpy landed(&store, &CaseStore::casesChanged);
        const quint64 decoding = store.revision();
        QList<Seen> changes;
        connect(&store, &CaseStore::casesChanged, this, [&] { changes.append(seen(store)); });
        QCOMPARE(store.cases().size(), list.size()); // lands here; announced from the event loop
        QCOMPARE(store.revision(), decoding + 1);
        if (editedFirst)
            store.toggleArchive(list.first().id);
        QCoreApplication::processEvents();
        QCOMPARE(landed.count(), editedFirst ? 2 : 1);
        QCOMPARE(changes.last().kind, Kind::none);
        QCOMPARE(changes.last().revision, store.revision());
        // Worked out for the list that landed: not for one changed since.
        QCOMPARE(bool(std::dynamic_pointer_cast<const Work>(store.takePrepared())), !editedFirst);
        QVERIFY(!store.takePrepared());
    }
}

PELLANOR_TEST_MAIN(tst_CaseChanges, .sessionBus = true)
#include "tst_CaseChanges.moc"
