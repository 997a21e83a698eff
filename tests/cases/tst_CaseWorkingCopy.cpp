// The case card's working copy without any widget: taking the case once, the bindings of fields and hearings,
// adding and removing, the picker's wall-clock time across a daylight-saving change, and what Save writes
// when the stored case changed meanwhile (another window, a sync) or left the store.
#include "CaseStore.h"
#include "Clock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseWorkingCopy.h"
#include "CourtController.h"
#include "IsoDate.h"
#include "L10n.h"

#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

using CopyEdit = std::function<void(CaseWorkingCopy &)>;
using StoredEdit = std::function<void(CourtCase &)>;
using Check = std::function<bool(const CourtCase &merged, const CourtCase &stored, const CaseWorkingCopy &w)>;
// Edits a card's working copy in memory and checks what it shows, what it merges and what it
// writes. Each slot takes a case from sample(), loads it into a CaseWorkingCopy by id and only
// then edits, because load() sets both the copy and the base that merging compares against. In
// merged_data a row carries functions: one edits the card, one edits a separate stored case, and
// the check judges the merged result. The last slots run the same path through a real CaseStore
// and its file. init() resets home, language and clock before each run, so no test depends on
// another.
Q_DECLARE_METATYPE(CopyEdit)
Q_DECLARE_METATYPE(StoredEdit)
Q_DECLARE_METATYPE(Check)

namespace {

// Also set as the clock's zone in init(), so the working copy converts with the same rules as the
// expected values.
const QTimeZone kZone("Europe/Berlin");

// Takes a Berlin wall time and gives the instant in UTC: 10:00 on 28 March 2025 becomes 09:00, but
// 10:00 on 31 March becomes 08:00, since summer time starts in between.
QDateTime berlin(QDate day, QTime time)
{
    return QDateTime(day, time, kZone).toUTC();
}

// The id is new on each call, so two acts of one name are still different acts. A test must take
// ids from the sample it loaded, not from a second call.
CaseAttachment act(const QString &name)
{
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.file = name;
    a.actType = u"Определение"_s;
    a.added = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    return a;
}

// A case with three hearings (the middle two on one date, stored out of date order) and two acts.
CourtCase sample()
{
    CourtCase c = CourtCase::blank();
    c.number = u"А40-215566/2023"_s;
    c.court = u"Арбитражный суд города Кедровска"_s;
    c.title = u"о взыскании 3 412 118 руб."_s;
    c.plaintiff = u"Հայէներգո ՓԲԸ"_s;
    c.notes = u"первая строка\nвторая"_s;
    Hearing late = Hearing::create(berlin(QDate(2025, 4, 20), QTime(10, 30)));
    Hearing first = Hearing::create(berlin(QDate(2025, 3, 11), QTime(12, 45)));
    first.room = u"7017"_s;
    Hearing same1 = Hearing::create(berlin(QDate(2025, 4, 1), QTime(9, 0)));
    same1.kind = u"один"_s;
    Hearing same2 = Hearing::create(berlin(QDate(2025, 4, 1), QTime(9, 0)));
    same2.kind = u"два"_s;
    // Tests address hearings by these positions: 0 is 20 April, 1 and 3 share 1 April at 9:00, 2
    // is 11 March. By date the order is therefore 2, 1, 3, 0.
    c.hearings = {late, same1, first, same2};
    c.attachments = {act(u"ruling.pdf"_s), act(u"notice.pdf"_s)};
    c.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0), Qt::UTC);
    // Well before the test clock, so a fresh stamp from saving cannot be mistaken for this one.
    c.updated = c.created;
    return c;
}

} // namespace

class tst_CaseWorkingCopy : public QObject
{
    Q_OBJECT

    TestHome m_home;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    // QTest calls this before each slot and each data row, which undoes the language set by a
    // title row and the clock moved by a save test.
    void init()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        Clock::setTimeZone(kZone);
        // 14:00 UTC is 15:00 in Berlin, still on winter time.
        Clock::setNow(QDateTime(QDate(2025, 3, 26), QTime(14, 0), Qt::UTC));
    }

    void loadsOnce()
    {
        const CourtCase c = sample();
        CaseWorkingCopy w(c.id);
        QVERIFY(!w.loaded());
        // A list without the card's id loads nothing and leaves the card ready for another try.
        QVERIFY(!w.load({CourtCase::blank()}));
        QVERIFY(w.copy().id != c.id); // the blank case keeps its own id
        QCOMPARE(w.title(), u"Case card"_s);

        // The case is found by its id, not by its place, and a second entry with the same id does
        // no harm.
        QVERIFY(w.load({CourtCase::blank(), c, c}));
        QCOMPARE(w.copy(), c);
        QCOMPARE(w.base(), c);
        QCOMPARE(w.caseId(), c.id);

        // Taken once: a later change of the stored case is not shown.
        CourtCase changed = c;
        changed.title = u"иное"_s;
        // True although nothing is taken over: the result says that the card has its case, not
        // that this call loaded it.
        QVERIFY(w.load({changed}));
        QCOMPARE(w.copy().title, c.title);
    }

    void title_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<QString>("title");
        QTest::newRow("number") << u"А40-1/2025"_s << Lang::en << u"А40-1/2025"_s;
        QTest::newRow("no number") << QString() << Lang::en << u"Case card"_s;
        QTest::newRow("no number, Russian") << QString() << Lang::ru << u"Карточка дела"_s;
        QTest::newRow("no number, Armenian") << QString() << Lang::hy << u"Գործի քարտ"_s;
        // Only an empty number falls back to the generic title; a blank is not trimmed away.
        QTest::newRow("a blank is a number") << u" "_s << Lang::en << u" "_s;
    }
    void title()
    {
        QFETCH(QString, number);
        QFETCH(Lang, lang);
        QFETCH(QString, title);
        Langs::setCurrent(lang);
        CourtCase c = sample();
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load({c}));
        // The number is set after loading, so the title has to follow the edited copy and not the
        // stored case.
        w.setField(CaseField::number, number);
        QCOMPARE(w.title(), title);
    }

    void fieldsMapOneToOne()
    {
        const CourtCase c = sample();
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load({c}));
        for (CaseField f : CaseFields::all()) {
            // The field's own name is part of the value, so each field gets a different text and
            // one read from the wrong field would not match.
            const QString value = u"значение "_s + CaseFields::rawValue(f) + u" Արժեք"_s;
            w.setField(f, value);
            QCOMPARE(w.field(f), value);
            QCOMPARE(CaseFields::get(w.copy(), f), value);
        }
        w.setNotes(u"n"_s);
        QCOMPARE(w.copy().notes, u"n"_s);
        QCOMPARE(w.base(), c); // the snapshot stays
    }

    void hearingsByDateKeepStoredOrder()
    {
        const CourtCase c = sample();
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load({c}));
        QStringList kinds;
        QList<QUuid> ids;
        for (const Hearing &h : w.hearings()) {
            ids.append(h.id);
            kinds.append(h.kind);
        }
        // The list is sorted for showing: 11 March, the two on 1 April, then 20 April.
        QCOMPARE(ids, (QList<QUuid>{c.hearings[2].id, c.hearings[1].id, c.hearings[3].id, c.hearings[0].id}));
        // The two hearings are at the same instant, so only their stored order can decide. A sort
        // that does not keep equal entries in order could swap them.
        QCOMPARE(kinds.mid(1, 2), (QStringList{u"один"_s, u"два"_s}));

        // Moving a hearing's date moves it in the list, never in the stored order.
        Hearing moved = w.hearing(c.hearings[0].id);
        // From 20 April to 1 March, which is before the 11 March hearing: last in the shown list
        // becomes first.
        moved.date = berlin(QDate(2025, 3, 1), QTime(9, 0));
        w.setHearing(moved);
        QCOMPARE(w.hearings().first().id, moved.id);
        // Its stored position is still 0, as setHearing replaces the entry in place.
        QCOMPARE(w.copy().hearings.first().id, moved.id);
        QCOMPARE(w.copy().hearings.size(), 4);
    }

    void hearingBinding()
    {
        const CourtCase c = sample();
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load({c}));
        QCOMPARE(w.hearing(c.hearings[2].id), c.hearings[2]);

        // No such hearing: a stand-by that is never stored, and writing it changes nothing.
        const QUuid missing = QUuid::createUuid();
        const Hearing standBy = w.hearing(missing);
        // The stand-by carries an id of its own, so a caller can tell it from the hearing it asked
        // for.
        QVERIFY(standBy.id != missing);
        QVERIFY(standBy.hasTime);
        QVERIFY(!standBy.postponed);
        QVERIFY(standBy.room.isEmpty() && standBy.kind.isEmpty() && standBy.note.isEmpty());
        Hearing stray = standBy;
        // Given the missing id on purpose: setHearing looks for a matching id and, finding none,
        // must not append.
        stray.id = missing;
        stray.room = u"1"_s;
        w.setHearing(stray);
        QCOMPARE(w.copy().hearings, c.hearings);
    }

    void addAndRemove()
    {
        CourtCase c = sample();
        c.hearings.append(c.hearings[1]); // a second hearing with one id
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load({c}));

        const QUuid added = w.addHearing();
        const Hearing h = w.hearing(added);
        QCOMPARE(w.copy().hearings.last().id, added);
        QCOMPARE(h.date, CourtController::defaultHearing());
        // A week after the clock's day, at 10:00 in Berlin. Summer time starts in between, so the
        // instant is 08:00 UTC and not 09:00.
        QCOMPARE(h.date.toTimeZone(kZone), QDateTime(QDate(2025, 4, 2), QTime(10, 0), kZone));
        QVERIFY(h.hasTime);
        QVERIFY(!h.postponed && h.room.isEmpty() && h.kind.isEmpty() && h.note.isEmpty());

        // Removal goes by id and takes each match: five hearings plus the added one make six, less
        // two leaves four.
        w.removeHearing(c.hearings[1].id);
        QCOMPARE(w.copy().hearings.size(), 4); // both with that id went, the new one came
        w.removeAttachment(c.attachments[0].id);
        QCOMPARE(w.copy().attachments, QList<CaseAttachment>{c.attachments[1]});

        w.toggleArchived();
        QVERIFY(w.archived());
        w.toggleArchived();
        QVERIFY(!w.archived());
    }

    void wallClock_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QDateTime>("picked"); // as the picker holds it
        QTest::addColumn<QDateTime>("result");
        // 09:00 UTC, as Berlin is still one hour ahead on this day.
        const QDateTime winter = berlin(QDate(2025, 3, 28), QTime(10, 0));
        // The picker holds wall-clock time labelled as UTC. Moving the instant by three times 24
        // hours would give 11:00 in Berlin; taking date and time from the picker keeps 10:00.
        QTest::newRow("time known, across the change to summer time")
            << winter << true << QDateTime(QDate(2025, 3, 31), QTime(10, 0), Qt::UTC)
            << berlin(QDate(2025, 3, 31), QTime(10, 0));
        // The picker's midnight is ignored when the time is unknown: the date comes from the
        // picker, 10:00 from the hearing.
        QTest::newRow("time unknown keeps the hearing's own time of day")
            << winter << false << QDateTime(QDate(2025, 4, 2), QTime(0, 0), Qt::UTC)
            << berlin(QDate(2025, 4, 2), QTime(10, 0));
        // Read as a true UTC instant, 23:30 on 29 March would be 00:30 on the 30th in Berlin and
        // the hearing would slip a day.
        QTest::newRow("late evening stays on its day")
            << berlin(QDate(2025, 3, 28), QTime(23, 30)) << true
            << QDateTime(QDate(2025, 3, 29), QTime(23, 30), Qt::UTC)
            << berlin(QDate(2025, 3, 29), QTime(23, 30));
    }
    void wallClock()
    {
        QFETCH(QDateTime, instant);
        QFETCH(bool, hasTime);
        QFETCH(QDateTime, picked);
        QFETCH(QDateTime, result);
        const QDateTime wall = CaseWorkingCopy::toWallClock(instant);
        QCOMPARE(wall.timeSpec(), Qt::UTC);
        QCOMPARE(wall.time(), instant.toTimeZone(kZone).time());
        // There and back must give the same instant. For the winter row the wall value reads 10:00
        // UTC, while the instant is 09:00 UTC.
        QCOMPARE(CaseWorkingCopy::fromWallClock(wall), instant);
        Hearing h = Hearing::create(instant, hasTime);
        QCOMPARE(CaseWorkingCopy::withWallClock(h, picked).date, result);
    }

    void merged_data()
    {
        QTest::addColumn<CopyEdit>("card");
        QTest::addColumn<StoredEdit>("elsewhere");
        QTest::addColumn<Check>("check");

        // Stands for a card opened and left alone, so that only the other side differs from the
        // base.
        const CopyEdit none = [](CaseWorkingCopy &) {};
        const StoredEdit untouched = [](CourtCase &) {};

        // Indexes shift as the edits run: after the removal and the addition there are four
        // hearings again, and position 1 is the former position 2. With the stored case equal to
        // the base, the merge has to give exactly the card's copy, order included.
        QTest::newRow("nothing else changed: the card as it stands") << CopyEdit([](CaseWorkingCopy &w) {
            w.setField(CaseField::title, u"новый предмет"_s);
            w.removeHearing(w.copy().hearings[0].id);
            w.addHearing();
            Hearing h = w.copy().hearings[1];
            h.room = u"305"_s;
            w.setHearing(h);
            w.removeAttachment(w.copy().attachments[0].id);
            w.toggleArchived();
        }) << untouched << Check([](const CourtCase &m, const CourtCase &, const CaseWorkingCopy &w) {
            return m == w.copy();
        });
        // The card did not touch its lists, so the longer stored ones, five hearings and three
        // acts, come through whole.
        QTest::newRow("a hearing and an act added elsewhere are kept with the card's edit")
            << CopyEdit([](CaseWorkingCopy &w) { w.setField(CaseField::title, u"новый предмет"_s); })
            << StoredEdit([](CourtCase &s) {
                   s.hearings.append(Hearing::create(berlin(QDate(2025, 5, 5), QTime(11, 0))));
                   s.attachments.append(act(u"sync.pdf"_s));
               })
            << Check([](const CourtCase &m, const CourtCase &s, const CaseWorkingCopy &) {
                   return m.title == u"новый предмет" && m.hearings == s.hearings &&
                          m.attachments == s.attachments;
               });
        // A merge of three sides: the card's value equals the base, so the difference in the
        // stored case is the only change and stands.
        QTest::newRow("a field changed only elsewhere keeps the stored value")
            << none << StoredEdit([](CourtCase &s) { s.judge = u"Тихонова Е.Л."_s; })
            << Check([](const CourtCase &m, const CourtCase &s, const CaseWorkingCopy &) { return m == s; });
        // Both sides differ from the base here, and the card being saved wins.
        QTest::newRow("a field changed in both: the card's value")
            << CopyEdit([](CaseWorkingCopy &w) { w.setField(CaseField::judge, u"Արամյան Ա."_s); })
            << StoredEdit([](CourtCase &s) { s.judge = u"Тихонова Е.Л."_s; })
            << Check([](const CourtCase &m, const CourtCase &, const CaseWorkingCopy &) {
                   return m.judge == u"Արամյան Ա.";
               });
        QTest::newRow("the card's removal wins over an edit elsewhere")
            << CopyEdit([](CaseWorkingCopy &w) { w.removeHearing(w.copy().hearings[2].id); })
            << StoredEdit([](CourtCase &s) { s.hearings[2].room = u"1"_s; })
            << Check([](const CourtCase &m, const CourtCase &, const CaseWorkingCopy &w) {
                   // The count shows that the hearing is gone: the stored version has room 1 and
                   // would not equal the base one with room 7017.
                   return m.hearings.size() == 3 && !m.hearings.contains(w.base().hearings[2]);
               });
        QTest::newRow("the card's edit of a hearing removed elsewhere is kept")
            << CopyEdit([](CaseWorkingCopy &w) {
                   Hearing h = w.copy().hearings[0];
                   h.postponed = true;
                   w.setHearing(h);
               })
            << StoredEdit([](CourtCase &s) { s.hearings.removeFirst(); })
            << Check([](const CourtCase &m, const CourtCase &, const CaseWorkingCopy &w) {
                   // Three hearings are left in the store and the edited one is put back at the
                   // end, not at its old position 0.
                   return m.hearings.size() == 4 && m.hearings.last() == w.copy().hearings[0];
               });
        // The counterpart of the row above: without an edit in the card, the removal elsewhere
        // stands.
        QTest::newRow("a hearing the card left alone stays removed when removed elsewhere")
            << none << StoredEdit([](CourtCase &s) { s.hearings.removeFirst(); })
            << Check([](const CourtCase &m, const CourtCase &s, const CaseWorkingCopy &) {
                   return m.hearings == s.hearings;
               });
        QTest::newRow("acts: removed in the card, added elsewhere")
            << CopyEdit([](CaseWorkingCopy &w) { w.removeAttachment(w.copy().attachments[0].id); })
            << StoredEdit([](CourtCase &s) { s.attachments.append(act(u"sync.pdf"_s)); })
            << Check([](const CourtCase &m, const CourtCase &s, const CaseWorkingCopy &) {
                   // The stored list leads: of its two old acts and the new one, the act removed
                   // in the card is taken out and the rest keep their order.
                   return m.attachments == QList<CaseAttachment>{s.attachments[1], s.attachments[2]};
               });
        // Two toggles bring the flag back to its base value, so it counts as unchanged and the
        // stored true is kept.
        QTest::newRow("archive toggled twice leaves the stored flag") << CopyEdit([](CaseWorkingCopy &w) {
            w.toggleArchived();
            w.toggleArchived();
        }) << StoredEdit([](CourtCase &s) {
            s.archived = true;
        }) << Check([](const CourtCase &m, const CourtCase &, const CaseWorkingCopy &) {
            return m.archived;
        });
        // The two sides changed different fields, so both changes have to survive.
        QTest::newRow("notes changed in the card")
            << CopyEdit([](CaseWorkingCopy &w) { w.setNotes(u"Նշում\nзаметка"_s); })
            << StoredEdit([](CourtCase &s) { s.defendant = u"ООО «Лесной квартал»"_s; })
            << Check([](const CourtCase &m, const CourtCase &, const CaseWorkingCopy &) {
                   return m.notes == u"Նշում\nзаметка" && m.defendant == u"ООО «Лесной квартал»";
               });
    }
    void merged()
    {
        QFETCH(CopyEdit, card);
        QFETCH(StoredEdit, elsewhere);
        QFETCH(Check, check);
        const CourtCase c = sample();
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load({c}));
        card(w);
        // Starts as the same case the card loaded, so its hearings and acts have the same ids and
        // the merge can match them.
        CourtCase stored = c;
        elsewhere(stored);
        const std::optional<CourtCase> m = w.merged(stored);
        QVERIFY(m);
        // Checked for each row, since no edit may change which case this is or when it was
        // created.
        QCOMPARE(m->id, c.id);
        QCOMPARE(m->created, c.created);
        QVERIFY(check(*m, stored, w));
        // Without a stored case there is nothing to merge into, so the result is empty however
        // much the card was edited.
        QVERIFY(!w.merged(std::nullopt));
    }

    void saveWritesTheCaseFile()
    {
        CaseStore store(u"cases.json"_s);
        const CourtCase c = sample();
        // The blank case in front puts the edited one at index 1; saving must replace it there and
        // leave two cases.
        store.setCases({CourtCase::blank(), c});
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load(store.cases()));
        w.setField(CaseField::defendant, u"ООО «Лесной квартал»"_s);
        Clock::advance(60);
        QVERIFY(w.save(store));
        const QList<CourtCase> onDisk = CaseStore::loadFile(u"cases.json"_s);
        QCOMPARE(onDisk.size(), 2);
        QCOMPARE(onDisk[1].defendant, u"ООО «Лесной квартал»"_s);
        // The stamp is the time of saving, one minute after the clock set in init(), cut to whole
        // seconds.
        QCOMPARE(onDisk[1].updated, IsoDate::floorToSecond(Clock::now()));
        // Saving has to update the store in memory as well as the file, or the two would drift
        // apart.
        QCOMPARE(onDisk, store.cases());
    }

    void saveDoesNotBringBackARemovedCase()
    {
        CaseStore store(u"cases.json"_s);
        const CourtCase c = sample();
        store.setCases({c});
        CaseWorkingCopy w(c.id);
        QVERIFY(w.load(store.cases()));
        w.setField(CaseField::title, u"правка"_s);
        store.remove(c.id);
        // Read after the removal, which may itself write the file, so the later comparison covers
        // only the refused save.
        const QByteArray before = TestHome::bytes(u"cases.json"_s);
        // The card still holds the whole case with an edit, yet saving reports failure and does
        // not add the case again.
        QVERIFY(!w.save(store));
        QVERIFY(store.cases().isEmpty());
        QCOMPARE(TestHome::bytes(u"cases.json"_s), before);

        // A card that never found its case writes nothing either.
        CaseWorkingCopy never(QUuid::createUuid());
        QVERIFY(!never.load(store.cases()));
        QVERIFY(!never.save(store));
        QVERIFY(store.cases().isEmpty());
    }
};

PELLANOR_TEST_MAIN(tst_CaseWorkingCopy)
#include "tst_CaseWorkingCopy.moc"
