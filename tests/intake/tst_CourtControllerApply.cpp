// Applying a reviewed act to the workspace's case store: which fields are taken, the hearing rules (same
// hearing within a minute, marking the previous one postponed), the attached act, positions and toasts.
#include "CourtTestSupport.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseStore.h"
#include "Clock.h"
#include "CourtController.h"
#include "L10n.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A stored hearing, seconds away from the act's hearing.
struct H
{
    // Signed: a negative offset lies before the act's hearing, so -7 * day is a week earlier and
    // 59 is 59 seconds later.
    qint64 offset = 0;
    bool postponed = false;
    QString room;
    friend bool operator==(const H &, const H &) = default;
};
using Hs = QList<H>;

// Puts a hearing list on one line, so that a failed comparison prints both lists in full; {59,
// false, "305"} becomes (59 open '305'). State and room go in through a single arg() call, so a
// percent sign in a room name is not taken for a placeholder.
QString text(const Hs &hs)
{
    QStringList parts;
    for (const H &h : hs)
        parts.append(u"(%1 %2 '%3')"_s.arg(h.offset).arg(h.postponed ? u"postponed"_s : u"open"_s, h.room));
    return parts.join(u' ');
}

const QTimeZone zone("Europe/Moscow");
// The zero point for every offset in the tests: storedCase() adds offsets to it and described()
// measures back from it.
const QDateTime actHearing(QDate(2026, 4, 20), QTime(10, 30), zone);
constexpr qint64 day = 86400;

} // namespace

// Lets addColumn<Hs>() and QFETCH carry whole hearing lists through the data table.
Q_DECLARE_METATYPE(Hs)

class tst_CourtControllerApply : public QObject
{
    Q_OBJECT

    TestHome m_home;
    std::unique_ptr<Workspace> m_workspace;
    // The controller gets a raw pointer to the workspace, so it is declared after it and is
    // destroyed first.
    std::unique_ptr<CourtController> m_court;

    CaseStore &store() { return m_workspace->store(); }

    // A complete act that each test gets as a fresh copy and then blanks or alters, so no change
    // leaks into another test.
    static ParsedAct act()
    {
        ParsedAct p;
        p.number = u"А40-215566/2023"_s;
        p.court = u"Арбитражный суд города Кедровска"_s;
        p.title = u"о взыскании 3 412 118 руб."_s;
        p.judge = u"Е.Л. Тихонова"_s;
        p.plaintiff = u"АО «Кедровская энергосбытовая компания»"_s;
        p.defendant = u"ООО «Лесной квартал»"_s;
        p.others = u"ООО «Транзит»"_s;
        p.actType = u"Определение об отложении судебного разбирательства"_s;
        p.actDate = QDateTime(QDate(2026, 3, 11), QTime(0, 0), zone);
        p.hearing = actHearing;
        p.hearingHasTime = true;
        p.room = u"305"_s;
        p.isPostponement = true;
        return p;
    }

    // Only a record: no file is written under that stored name, so tests using it check what the
    // case remembers, not the act folder.
    static CaseAttachment attachment(const QString &name)
    {
        CaseAttachment a;
        a.id = QUuid::createUuid();
        a.name = name;
        a.file = u"12345678_"_s + name;
        a.added = QDateTime(QDate(2026, 3, 12), QTime(6, 0), Qt::UTC);
        return a;
    }

    // Puts the parsed act straight into the review, so no reading or parsing takes part in these
    // tests.
    static ActReview review(const ParsedAct &parsed, std::optional<CaseAttachment> a = std::nullopt)
    {
        ActReview r = ActReview::make(std::move(a), std::nullopt);
        r.parsed = parsed;
        return r;
    }

    // A stored case with some fields and these hearings.
    CourtCase storedCase(const Hs &hearings)
    {
        CourtCase c = CourtCase::blank();
        c.number = u"А40-215566/2023"_s;
        // Name and initials stand the other way round than in act(), so a judge taken from the act
        // by mistake would show up as a difference.
        c.judge = u"Тихонова Е.Л."_s;
        c.notes = u"позвонить истцу"_s;
        for (const H &h : hearings) {
            Hearing x = Hearing::create(actHearing.addSecs(h.offset));
            x.postponed = h.postponed;
            x.room = h.room;
            x.kind = u"заседание"_s;
            c.hearings.append(x);
        }
        store().upsert(c);
        // Returns a copy of what the store holds, not the local c, so tests have a snapshot to
        // compare with after apply(). It relies on upsert() putting a new case last.
        return store().cases().constLast();
    }

    // The reference points into the store's own list, so read it before the next apply() or take a
    // copy, as updateTakesAcceptedFields() does.
    const CourtCase &find(const QUuid &id)
    {
        for (const CourtCase &c : store().cases())
            if (c.id == id)
                return c;
        // qFatal() ends the whole test program, which is why no value needs to be returned for a
        // missing id.
        qFatal("case gone");
    }

    // The reverse of storedCase(): turns dates back into offsets. Ids and kinds are left out, so
    // hearings() checks those separately.
    static Hs described(const CourtCase &c)
    {
        Hs out;
        for (const Hearing &h : c.hearings)
            out.append({actHearing.secsTo(h.date), h.postponed, h.room});
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Langs::setCurrent(Lang::en);
    }

    void init()
    {
        // The home is emptied and the clock set before the workspace is built, so nothing from the
        // previous test or data row can reach it.
        TestHome::clear();
        Clock::setTimeZone(zone);
        // Weeks before the act's hearing of 20 April. Even the earliest stored hearing, 14 days
        // before it on 6 April, is still to come, so "earlier" in the table means earlier than the
        // act's hearing, not in the past.
        Clock::setNow(QDateTime(QDate(2026, 3, 12), QTime(9, 0), zone));
        clearToast();
        m_workspace = std::make_unique<Workspace>(std::nullopt);
        m_court = std::make_unique<CourtController>(m_workspace.get());
    }

    void cleanup()
    {
        m_court.reset();
        m_workspace.reset();
    }

    void hearings_data()
    {
        QTest::addColumn<Hs>("before");
        QTest::addColumn<bool>("actHasHearing");
        QTest::addColumn<bool>("addHearing");
        QTest::addColumn<bool>("markPostponed");
        QTest::addColumn<Hs>("after");

        const H added{0, false, u"305"_s};
        QTest::newRow("new hearing") << Hs{} << true << true << false << Hs{added};
        // Marking is asked for here, yet without adding the act's hearing the earlier one stays
        // open.
        QTest::newRow("hearing not wanted")
            << Hs{{-7 * day, false, {}}} << true << false << true << Hs{{-7 * day, false, {}}};
        QTest::newRow("act without hearing marks nothing")
            << Hs{{-7 * day, false, {}}} << false << true << true << Hs{{-7 * day, false, {}}};
        QTest::newRow("59 s later is the same hearing, its empty room filled")
            << Hs{{59, false, {}}} << true << true << false << Hs{{59, false, u"305"_s}};
        QTest::newRow("59 s earlier is the same hearing, its room kept")
            << Hs{{-59, false, u"12"_s}} << true << true << false << Hs{{-59, false, u"12"_s}};
        // The boundary: at 59 s the hearings are one, at exactly 60 s they are two and the act's
        // hearing is appended.
        QTest::newRow("60 s apart is another hearing")
            << Hs{{60, false, {}}} << true << true << false << Hs{{60, false, {}}, added};
        // Of the offsets -14, -7 and +7 days, only the first two come before the act's hearing,
        // and -7 is the nearer, so it alone is marked.
        QTest::newRow("the later of two open earlier hearings is postponed")
            << Hs{{-14 * day, false, {}}, {-7 * day, false, {}}, {7 * day, false, {}}} << true << true << true
            << Hs{{-14 * day, false, {}}, {-7 * day, true, {}}, {7 * day, false, {}}, added};
        // The search goes on past the marked hearing at -7 days and marks the open one at -14
        // days.
        QTest::newRow("an earlier hearing already postponed is passed over")
            << Hs{{-14 * day, false, {}}, {-7 * day, true, {}}} << true << true << true
            << Hs{{-14 * day, true, {}}, {-7 * day, true, {}}, added};
        QTest::newRow("of equal dates the first is postponed")
            << Hs{{-7 * day, false, u"a"_s}, {-7 * day, false, u"b"_s}} << true << true << true
            << Hs{{-7 * day, true, u"a"_s}, {-7 * day, false, u"b"_s}, added};
        QTest::newRow("a later hearing is never postponed")
            << Hs{{day, false, {}}} << true << true << true << Hs{{day, false, {}}, added};
        QTest::newRow("nothing postponed unless asked")
            << Hs{{-7 * day, false, {}}} << true << true << false << Hs{{-7 * day, false, {}}, added};
        // The act's own hearing, stored half a minute off, is that hearing and not one it postpones.
        QTest::newRow("same hearing is not postponed")
            << Hs{{-30, false, {}}} << true << true << true << Hs{{-30, false, u"305"_s}};
        // The hearing at -30 s is the nearest earlier one but counts as the act's own, so the mark
        // goes to the one a week before.
        QTest::newRow("same hearing is not postponed, the one before it is")
            << Hs{{-7 * day, false, {}}, {-30, false, {}}} << true << true << true
            << Hs{{-7 * day, true, {}}, {-30, false, u"305"_s}};
    }

    void hearings()
    {
        QFETCH(Hs, before);
        QFETCH(bool, actHasHearing);
        QFETCH(bool, addHearing);
        QFETCH(bool, markPostponed);
        QFETCH(Hs, after);
        const CourtCase c = storedCase(before);
        ParsedAct p = act();
        if (!actHasHearing)
            p.hearing.reset();
        // The set of accepted fields is empty, so whatever changes comes from the two hearing
        // flags.
        m_court->apply(review(p), CourtController::Mode::update(c.id), {}, addHearing, markPostponed);
        const CourtCase &now = find(c.id);
        QCOMPARE(text(described(now)), text(after));
        // Stored hearings keep their place, id and kind, even when one is matched with the act's
        // hearing and gets its room. Indexing is in range because the comparison above has already
        // settled the count.
        for (qsizetype i = 0; i < c.hearings.size(); ++i) {
            QCOMPARE(now.hearings[i].id, c.hearings[i].id);
            QCOMPARE(now.hearings[i].kind, c.hearings[i].kind);
        }
        if (now.hearings.size() > c.hearings.size()) {
            const Hearing &h = now.hearings.constLast();
            QCOMPARE(h.kind, p.actType);
            QVERIFY(h.hasTime);
            QVERIFY(!h.note.size());
            QVERIFY(!h.id.isNull());
        }
        // Reading the file back shows that apply() saved the result and did not only change it in
        // memory.
        QCOMPARE(CaseStore::loadFile(store().file()), store().cases());
    }

    void createTakesEveryField()
    {
        ParsedAct p = act();
        p.court = u"  Арбитражный суд города Кедровска \n"_s;
        p.judge = u"   "_s;
        p.room = u" 305 "_s;
        // Creating ignores the set of accepted fields: it is empty here, and still every field is
        // taken, with outer spaces and line breaks trimmed.
        m_court->apply(review(p), CourtController::Mode::create(), {}, false, false);
        QCOMPARE(store().cases().size(), 1);
        const CourtCase &c = store().cases().constFirst();
        QCOMPARE(c.number, p.number);
        QCOMPARE(c.court, u"Арбитражный суд города Кедровска"_s);
        QCOMPARE(c.title, p.title);
        QVERIFY(c.judge.isEmpty());
        QCOMPARE(c.plaintiff, p.plaintiff);
        QCOMPARE(c.defendant, p.defendant);
        QCOMPARE(c.others, p.others);
        QVERIFY(c.notes.isEmpty());
        QVERIFY(c.hearings.isEmpty());
        QVERIFY(c.attachments.isEmpty());
        QVERIFY(!c.archived);
        QCOMPARE(c.created, Clock::now());
        // The toast is shown from the event loop after apply() returns, so the check has to wait
        // for it.
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.added"_s));

        // With the hearing, its room and kind stay as parsed.
        m_court->apply(review(p), CourtController::Mode::create(), {CaseField::number}, true, true);
        QCOMPARE(store().cases().size(), 2);
        QCOMPARE(store().cases().constLast().hearings.constFirst().room, u" 305 "_s);
        // Only the number was accepted, but a new case takes the court as well.
        QCOMPARE(store().cases().constLast().court, u"Арбитражный суд города Кедровска"_s);
    }

    void updateTakesAcceptedFields()
    {
        const CourtCase before = storedCase({});
        ParsedAct p = act();
        p.judge = u" \n "_s;
        p.number = u" А40-215566/2023-77-1 "_s;

        m_court->apply(review(p), CourtController::Mode::update(before.id), {}, false, false);
        // A copy, because the second apply() below changes the store.
        CourtCase now = find(before.id);
        QCOMPARE(now.number, before.number);
        QCOMPARE(now.judge, before.judge);
        QVERIFY(now.court.isEmpty());
        QCOMPARE(now.notes, before.notes);
        QCOMPARE(now.updated, before.updated); // not stored again
        // Nothing taken: nothing changed, and the toast says so rather than "updated".
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.unchanged"_s));

        // The three accepted fields show three outcomes: the number is trimmed and taken, the
        // blank judge is passed over, and the others are filled in.
        m_court->apply(review(p), CourtController::Mode::update(before.id),
                       {CaseField::number, CaseField::judge, CaseField::others}, false, false);
        now = find(before.id);
        QCOMPARE(now.number, u"А40-215566/2023-77-1"_s);
        QCOMPARE(now.judge, before.judge); // an empty value never clears a field
        QCOMPARE(now.others, p.others);
        // The act does have a court and a title, but they were not accepted, so they stay empty.
        QVERIFY(now.court.isEmpty());
        QVERIFY(now.title.isEmpty());
        QCOMPARE(now.notes, before.notes);
    }

    void updateOfAVanishedCase()
    {
        storedCase({});
        const QList<CourtCase> before = store().cases();
        const QByteArray file = TestHome::bytes(store().file());
        // Moves the clock on, so that a needless save with a new time would show in the
        // comparisons below.
        Clock::advance(60);
        // Everything is asked for at once, with an id no case has: the act must neither change the
        // stored case nor create a new one.
        m_court->apply(review(act(), attachment(u"act.pdf"_s)),
                       CourtController::Mode::update(QUuid::createUuid()), {CaseField::number}, true, true);
        QCOMPARE(store().cases(), before);
        QCOMPARE(TestHome::bytes(store().file()), file);
        QCoreApplication::processEvents(); // what the apply queued has run
        QCOMPARE(Toasts::shared().message(), QString());
    }

    void attachmentTakesKindAndDate()
    {
        const CourtCase c = storedCase({});
        const CaseAttachment a = attachment(u"act.pdf"_s);
        m_court->apply(review(act(), a), CourtController::Mode::update(c.id), {}, false, false);
        m_court->apply(review(act(), a), CourtController::Mode::update(c.id), {}, false, false);
        const CourtCase &now = find(c.id);
        QCOMPARE(now.attachments.size(), 2); // the same act twice is attached twice
        CaseAttachment expected = a;
        // Kind and date come from the parsed act; the rest of the attachment, its id included, is
        // stored as it was given.
        expected.actType = act().actType;
        expected.actDate = act().actDate;
        QCOMPARE(now.attachments[0], expected);
        QCOMPARE(now.attachments[1], expected);

        ParsedAct undated = act();
        undated.actDate.reset();
        undated.actType.clear();
        CaseAttachment b = attachment(u"note.txt"_s);
        // Old values that the undated act must clear: the parsed act wins even when it has nothing
        // to say.
        b.actType = u"stale"_s;
        b.actDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        m_court->apply(review(undated, b), CourtController::Mode::update(c.id), {}, false, false);
        QVERIFY(find(c.id).attachments.constLast().actType.isEmpty());
        QVERIFY(!find(c.id).attachments.constLast().actDate);
        QCOMPARE(CaseStore::loadFile(store().file()), store().cases());
    }

    void positions()
    {
        const CourtCase a = storedCase({});
        const CourtCase b = storedCase({});
        const CourtCase c = storedCase({});
        // Without this step the new time of change could equal the old one, and the strict
        // comparison below would fail.
        Clock::advance(5);
        m_court->apply(review(act()), CourtController::Mode::update(b.id), {CaseField::court}, false, false);
        QCOMPARE(store().cases().size(), 3);
        QCOMPARE(store().cases()[1].id, b.id);
        QCOMPARE(store().cases()[1].court, act().court);
        QVERIFY(store().cases()[1].updated > b.updated);
        // The neighbours are compared whole, so an update that touched any compared field of
        // another case would be noticed.
        QCOMPARE(store().cases()[0], a);
        QCOMPARE(store().cases()[2], c);
        // All three stored cases already have the act's number, but creating does not merge with
        // them: a fourth case with its own id goes to the end.
        m_court->apply(review(act()), CourtController::Mode::create(), {}, false, false);
        QCOMPARE(store().cases().size(), 4);
        QCOMPARE(store().cases()[3].number, act().number);
        QVERIFY(store().cases()[3].id != a.id && store().cases()[3].id != b.id &&
                store().cases()[3].id != c.id);
    }
};

PELLANOR_TEST_MAIN(tst_CourtControllerApply)
#include "tst_CourtControllerApply.moc"
