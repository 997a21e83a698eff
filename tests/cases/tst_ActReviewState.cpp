// What the act review decides before and while the user works on it: the fields pre-ticked for an update,
// the hearing switch and the postponement tick, the enabled main button, the banners and the subtitle, and
// what an apply writes into a real store.
#include "CaseStore.h"
#include "Clock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "ActReviewState.h"
#include "CourtController.h"
#include "L10n.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <memory>

using namespace Qt::Literals::StringLiterals;

using Fields = QHash<CaseField, QString>;

// The alias is needed here: the comma in QHash<CaseField, QString> would split the argument of
// this macro and of QFETCH. With both types declared, a data row can carry whole maps and sets of
// fields.
Q_DECLARE_METATYPE(Fields)
Q_DECLARE_METATYPE(QSet<CaseField>)

namespace {

// One zone serves both the Clock set in init and the expected dates below, so no result depends on
// the zone of the machine that runs the tests.
const QTimeZone kZone("Europe/Berlin");

// Fields that are not listed stay as blank() leaves them. Two calls give cases with different ids
// even for equal fields, and matchedByNumber relies on that for its twin.
CourtCase caseOf(const Fields &fields)
{
    CourtCase c = CourtCase::blank();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        CaseFields::set(c, it.key(), it.value());
    return c;
}

// Fills just the fields a CaseField can name. The hearing, the room, the postponement flag and the
// cut flag lie outside that enum, so tests which need them set them on the result.
ParsedAct actOf(const Fields &fields)
{
    ParsedAct a;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        CaseFields::set(a, it.key(), it.value());
    return a;
}

// The review has no attachment. A target stands for the case the act was dropped on; the match,
// its reason and the count of equal numbers are left for the test to set.
ActReview reviewOf(const ParsedAct &parsed, std::optional<QUuid> target = std::nullopt)
{
    ActReview r = ActReview::make(std::nullopt, target);
    r.parsed = parsed;
    return r;
}

} // namespace

// Most tests follow one path: build a review, hand it to an ActReviewState, resolve the stored
// case with existing(), pass that to setup(), then read the decisions back. A slot ending in _data
// feeds rows to the slot of the same name, and the last two tests go on to apply() against a real
// store.
class tst_ActReviewState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the files, language or clock another one left.
    void init()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        Clock::setTimeZone(kZone);
        // The default hearing date is worked out from this moment: hearingSwitch expects 17
        // February at 10:00, a week after this day.
        Clock::setNow(QDateTime(QDate(2026, 2, 10), QTime(15, 0), kZone));
    }

    // Each row gives the stored fields, the act's fields and the set expected to be ticked. The
    // number has a rule of its own; the other fields are ticked when they fill a gap or extend
    // what is stored.
    void preAccepted_data()
    {
        QTest::addColumn<Fields>("stored");
        QTest::addColumn<Fields>("act");
        QTest::addColumn<QSet<CaseField>>("ticked");
        using F = CaseField;
        QTest::newRow("a stored number is never pre-ticked")
            << Fields{{F::number, u"А40-1/2023"_s}} << Fields{{F::number, u"А40-2/2023"_s}} << QSet<F>{};
        QTest::newRow("an empty stored number takes the act's")
            << Fields{} << Fields{{F::number, u"А40-2/2023"_s}} << QSet<F>{F::number};
        // A single space counts as a number here, since nothing is trimmed. The next row shows
        // that the subject is treated the other way: blanks and a line break are no value worth
        // taking.
        QTest::newRow("the number test is plain emptiness")
            << Fields{} << Fields{{F::number, u" "_s}} << QSet<F>{F::number};
        QTest::newRow("an empty field and a value of spaces")
            << Fields{} << Fields{{F::title, u"  \n"_s}} << QSet<F>{};
        QTest::newRow("an empty field takes any value")
            << Fields{{F::number, u"А40-1/2023"_s}}
            << Fields{{F::judge, u"Тихонова Е.Л."_s}, {F::others, u"ООО «Ромашка»"_s}}
            << QSet<F>{F::judge, F::others};
        // The stored text is part of the act's text, so the act only adds to it and is taken.
        QTest::newRow("a longer value that contains the stored one")
            << Fields{{F::court, u"Арбитражный суд"_s}}
            << Fields{{F::court, u"Арбитражный суд города Кедровска"_s}} << QSet<F>{F::court};
        // The reverse of the row above: the act's court is the shorter text and would lose the
        // city. The equal plaintiff is not ticked either, since taking it would change nothing.
        QTest::newRow("the same value, or a shorter one")
            << Fields{{F::court, u"Арбитражный суд города Кедровска"_s}, {F::plaintiff, u"АО «Кедр»"_s}}
            << Fields{{F::court, u"Арбитражный суд"_s}, {F::plaintiff, u"АО «Кедр»"_s}} << QSet<F>{};
        QTest::newRow("an unrelated value")
            << Fields{{F::defendant, u"ООО «Лесной квартал»"_s}}
            << Fields{{F::defendant, u"Министерство финансов"_s}} << QSet<F>{};
        // The containment rule must hold outside Cyrillic too: the stored name is the beginning of
        // the act's.
        QTest::newRow("Armenian, a fuller name")
            << Fields{{F::plaintiff, u"Արամ Պետրոսյան"_s}}
            << Fields{{F::plaintiff, u"Արամ Պետրոսյան Սուրենի"_s}} << QSet<F>{F::plaintiff};
    }

    void preAccepted()
    {
        QFETCH(Fields, stored);
        QFETCH(Fields, act);
        QFETCH(QSet<CaseField>, ticked);
        const CourtCase c = caseOf(stored);
        // The rule is tested twice, first as the static function and then through setup(), so a
        // state that stopped using the function would be noticed.
        QCOMPARE(ActReviewState::preAccepted(c, actOf(act)), ticked);

        // Setup ticks the same fields for a review of that case, and none without a stored case.
        ActReviewState forCase(reviewOf(actOf(act), c.id));
        // The blank case stands first in the list, so existing() has to find the case by its id
        // and cannot simply take the first one.
        forCase.setup(forCase.existing({CourtCase::blank(), c}));
        QCOMPARE(forCase.accept(), ticked);
        ActReviewState gone(reviewOf(actOf(act), c.id));
        // With an empty list existing() finds nothing, and setup() then ticks nothing, although
        // the same act ticked fields a moment ago.
        gone.setup(gone.existing({}));
        QVERIFY(gone.accept().isEmpty());
    }

    // Mind the column order: the first four are inputs, the next three are expected results, and
    // the last one, unrecognised, is an input again that gives the review a read error.
    void setup_data()
    {
        QTest::addColumn<bool>("hearing");
        QTest::addColumn<bool>("postponement");
        QTest::addColumn<bool>("target");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("addHearing");
        QTest::addColumn<bool>("markPostponed");
        QTest::addColumn<bool>("takesCourt");
        QTest::addColumn<bool>("unrecognised");
        const QString none;
        QTest::newRow("nothing") << false << false << false << none << false << false << false << false;
        QTest::newRow("a hearing") << true << false << false << none << true << false << false << false;
        // The postponement tick is on even without a stored case, where the test below also
        // expects that it is not offered to the user.
        QTest::newRow("a postponement") << true << true << false << none << true << true << false << false;
        // On a case the postponement tick is on although the act brings no hearing. It is not
        // offered until the hearing switch is on.
        QTest::newRow("dropped on a case")
            << false << false << true << none << false << true << true << false;
        QTest::newRow("postponement on a case")
            << true << true << true << none << true << true << true << false;
        // The act writes the number with another letter a and an en dash. It still counts as the
        // number of А40-1/2023, so the result equals that of the row without a number.
        QTest::newRow("the case's own number")
            << true << true << true << u"a40\u20131/2023"_s << true << true << true << false;
        // Dropped on the wrong row: nothing ticked, not even the hearing.
        QTest::newRow("another case's number")
            << true << true << true << u"А40-2/2023"_s << false << false << false << false;
        // Differs from "dropped on a case" in the number alone, and that is enough to turn off
        // both the postponement tick and the court.
        QTest::newRow("another number, no hearing")
            << false << false << true << u"А40-2/2023"_s << false << false << false << false;
        // Nothing recognised: the notice, and nothing ticked.
        QTest::newRow("not an act, on a case")
            << true << false << true << none << false << false << false << true;
    }

    void setup()
    {
        QFETCH(bool, hearing);
        QFETCH(bool, postponement);
        QFETCH(bool, target);
        QFETCH(QString, number);
        QFETCH(bool, addHearing);
        QFETCH(bool, markPostponed);
        QFETCH(bool, takesCourt);
        QFETCH(bool, unrecognised);
        ParsedAct act;
        if (hearing)
            act.hearing = QDateTime(QDate(2026, 3, 11), QTime(12, 45), kZone);
        act.isPostponement = postponement;
        act.number = number;
        // The stored case below has no court, so this value would fill a gap. Whether it is ticked
        // therefore depends on the target, the number and the read error, not on the text.
        act.court = u"Арбитражный суд города Москвы"_s;
        const CourtCase c = caseOf({{CaseField::number, u"А40-1/2023"_s}});
        // The case exists in every row; only the review's target says whether the act belongs to
        // it.
        ActReview review = reviewOf(act, target ? std::optional<QUuid>(c.id) : std::nullopt);
        if (unrecognised)
            review.readError = L(u"parse.empty"_s);
        ActReviewState s(review);
        QVERIFY(!s.isReady());
        s.setup(s.existing({c}));
        QVERIFY(s.isReady());
        QCOMPARE(s.addHearing(), addHearing);
        QCOMPARE(s.markPostponed(), markPostponed);
        QCOMPARE(s.accepts(CaseField::court), takesCourt);
        // False in each row: either there is no stored case, or the stored case already has a
        // number, which is never replaced unasked.
        QCOMPARE(s.accepts(CaseField::number), false);
        // The tick is offered when there is a case to postpone on and a new hearing is being
        // recorded. Its value can be true without the offer, as in the row "a postponement".
        QCOMPARE(s.offersMarkPostponed(s.existing({c})), target && addHearing);
        // The hint goes by the act's own hearing, not by the switch: for "another case's number"
        // the switch is off, yet the hint stays hidden because a date was found.
        QCOMPARE(s.showsNoHearingHint(), !hearing);

        // Setup runs once: what the user changed stays.
        s.setMarkPostponed(!markPostponed);
        s.setup(s.existing({c}));
        QCOMPARE(s.markPostponed(), !markPostponed);
    }

    void hearingSwitch()
    {
        // An act without a hearing and without a case: the switch starts off, and the suggested
        // date is 10 February plus seven days, at 10:00.
        ActReviewState s(reviewOf(ParsedAct{}));
        s.setup(std::nullopt);
        QVERIFY(!s.addHearing());
        QVERIFY(s.showsNoHearingHint());
        // Shown, not stored, while off.
        QCOMPARE(s.shownHearing(), QDateTime(QDate(2026, 2, 17), QTime(10, 0), kZone));
        QVERIFY(!s.parsed().hearing);

        s.setAddHearing(true);
        // Turning the switch on writes the suggested date into the parsed act, which is what an
        // apply would record.
        QCOMPARE(s.parsed().hearing, std::optional(QDateTime(QDate(2026, 2, 17), QTime(10, 0), kZone)));
        QVERIFY(s.hearingHasTime());
        QVERIFY(!s.showsNoHearingHint());

        const QDateTime picked(QDate(2026, 4, 2), QTime(9, 30), kZone);
        // The date and the time flag are changed while the switch is on, then the switch goes off
        // and on again. Both must come back as picked, not as the 17 February default.
        s.setHearing(picked);
        s.setHearingHasTime(false);
        s.setAddHearing(false);
        QVERIFY(!s.showsNoHearingHint()); // a date is there now, only not recorded
        s.setAddHearing(true);
        QCOMPARE(s.parsed().hearing, std::optional(picked));
        QVERIFY(!s.hearingHasTime());

        // A read error hides the hint.
        ActReview failed = reviewOf(ParsedAct{});
        failed.readError = u"Could not read the file: broken"_s;
        ActReviewState f(failed);
        f.setup(std::nullopt);
        QVERIFY(!f.showsNoHearingHint());
        // The text of the error is passed on unchanged, with no heading or translation around it.
        QCOMPARE(f.readErrorText(), failed.readError);
    }

    // An act matched to a stored case by its number is reviewed as an update of that case, saying why; an act
    // whose number several cases share stays a new case, saying that they exist.
    void matchedByNumber()
    {
        const CourtCase c = caseOf({{CaseField::number, u"А40-1/2023"_s}});
        const CourtCase twin = caseOf({{CaseField::number, u"А40-1/2023"_s}});
        const ParsedAct act =
            actOf({{CaseField::number, u"А40-1/2023"_s}, {CaseField::judge, u"Тихонова Е.Л."_s}});
        ActReview matched = reviewOf(act);
        // The test sets match, reason and sameNumber itself, so it checks what the state makes of
        // them and not how a match is found.
        matched.match = c.id;
        matched.reason = L(u"match.number"_s);
        matched.sameNumber = 1;
        ActReviewState s(matched);
        const std::optional<CourtCase> existing = s.existing({CourtCase::blank(), c});
        // With value_or, a case that was not found shows up as a failed comparison of ids instead
        // of a read from an empty optional.
        QCOMPARE(existing.value_or(CourtCase()).id, c.id);
        QCOMPARE(s.updateId(), std::optional<QUuid>(c.id));
        s.setup(existing);
        // Only the judge is ticked: the stored judge is empty, while the number is already stored.
        QCOMPARE(s.accept(), QSet<CaseField>{CaseField::judge});
        // A matched case gets the same default as a target does, though this act has no hearing.
        QVERIFY(s.markPostponed());
        QCOMPARE(s.matchText(existing), std::optional(L(u"rv.match"_s) + u": "_s + L(u"match.number"_s)));
        // The count of 1 is the matched case itself, so there are no others to mention.
        QVERIFY(!s.sameNumberText(existing));
        // The case gone meanwhile: a new case again, and nothing said of it.
        QVERIFY(!s.existing({twin}));
        // The review still holds its match and reason here; the text depends on the stored case
        // being there.
        QVERIFY(!s.matchText(std::nullopt));

        ActReview several = reviewOf(act);
        // A count of 2 without a match: existing() must return nothing although both cases are in
        // the list, because choosing one of them would be a guess.
        several.sameNumber = 2;
        ActReviewState t(several);
        QVERIFY(!t.existing({c, twin}));
        t.setup(std::nullopt);
        QVERIFY(!t.markPostponed());
        QCOMPARE(t.sameNumberText(std::nullopt), std::optional(L(u"rv.sameNumber"_s)));
        QVERIFY(!t.matchText(std::nullopt));

        // Dropped on a case, the act is that case's: nothing to explain.
        ActReviewState dropped(reviewOf(act, c.id));
        dropped.setup(dropped.existing({c}));
        QVERIFY(!dropped.matchText(dropped.existing({c})));
    }

    // An act can be added once its number, subject or plaintiff has text. The second row fills the
    // other four fields together and still leaves the button off.
    void canAdd_data()
    {
        QTest::addColumn<Fields>("act");
        QTest::addColumn<bool>("enabled");
        using F = CaseField;
        QTest::newRow("all empty") << Fields{} << false;
        QTest::newRow("court, judge and parties other than the plaintiff") << Fields{{F::court, u"Суд"_s},
                                                                                     {F::judge, u"Иванов"_s},
                                                                                     {F::defendant, u"ООО"_s},
                                                                                     {F::others, u"x"_s}}
                                                                           << false;
        // The test is for plain emptiness, without trimming, so one space is enough to enable the
        // button.
        QTest::newRow("a space in the number") << Fields{{F::number, u" "_s}} << true;
        QTest::newRow("a space in the subject") << Fields{{F::title, u" "_s}} << true;
        QTest::newRow("a plaintiff") << Fields{{F::plaintiff, u"Արամ"_s}} << true;
    }

    void canAdd()
    {
        QFETCH(Fields, act);
        QFETCH(bool, enabled);
        // The act starts empty and the values go in through setField(), so canAdd() has to follow
        // edits made after setup() and not a result fixed there.
        ActReviewState s(reviewOf(ParsedAct{}));
        s.setup(std::nullopt);
        QVERIFY(!s.canAdd());
        for (auto it = act.cbegin(); it != act.cend(); ++it)
            s.setField(it.key(), it.value());
        QCOMPARE(s.canAdd(), enabled);
        for (auto it = act.cbegin(); it != act.cend(); ++it)
            QCOMPARE(s.field(it.key()), it.value()); // kept as typed
    }

    void cutNotice()
    {
        ParsedAct cut;
        cut.number = u"2-118/2025"_s;
        cut.cut = true;
        ActReviewState s(reviewOf(cut));
        s.setup(std::nullopt);
        QCOMPARE(s.cutText(), std::optional(L(u"rv.actCut"_s)));
        cut.cut = false;
        // A second state is built because the first one holds its own copy of the act; clearing
        // the flag in the local variable does not reach it.
        ActReviewState whole(reviewOf(cut));
        whole.setup(std::nullopt);
        QVERIFY(!whole.cutText());
    }

    // Numbers are compared in a normalised form, and the banner needs both of them to be present.
    void numberBanner_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("act");
        QTest::addColumn<bool>("shown");
        // The letter's case and alphabet and the kind of dash do not make another number.
        QTest::newRow("Latin a and an en dash") << u"А40-1234/2023"_s << u"a40\u20131234/2023"_s << false;
        // The part after the year, here -5, is left out of the comparison.
        QTest::newRow("a suffix after the year") << u"А40-1234/2023"_s << u"А40-1234/2023-5"_s << false;
        // A space is not folded into a dash, so this counts as another number although it may look
        // like the same one.
        QTest::newRow("a space for the dash") << u"А40-1234/2023"_s << u"А40 1234/2023"_s << true;
        QTest::newRow("another case") << u"2-118/2025"_s << u"2-119/2025"_s << true;
        QTest::newRow("no act number") << u"2-118/2025"_s << QString() << false;
        QTest::newRow("no stored number") << QString() << u"2-119/2025"_s << false;
    }

    void numberBanner()
    {
        QFETCH(QString, stored);
        QFETCH(QString, act);
        QFETCH(bool, shown);
        const CourtCase c = caseOf({{CaseField::number, stored}});
        ActReviewState s(reviewOf(actOf({{CaseField::number, act}}), c.id));
        s.setup(s.existing({c}));
        // When shown, the text has the act's number first and the stored one second, as in
        // "2-119/2025 ≠ 2-118/2025" after the label.
        const std::optional<QString> text = s.numberDiffersText(s.existing({c}));
        QCOMPARE(text.has_value(), shown);
        if (shown)
            QCOMPARE(*text, L(u"rv.numberDiffers"_s) + u": "_s + act + u" \u2260 "_s + stored);
        // Without the stored case there is nothing to differ from; an edit of the number can clear it.
        QVERIFY(!s.numberDiffersText(std::nullopt));
        // Typing the stored number into the field makes both sides equal, so the banner must be
        // worked out from the edited act and not remembered from setup().
        s.setField(CaseField::number, stored);
        QVERIFY(!s.numberDiffersText(s.existing({c})));
    }

    void subtitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nothing") << QString() << QString() << QDate() << QString();
        // The parts come in the order name, type, date. A missing part takes its separator with
        // it, as the next two rows show.
        QTest::newRow("all three") << u"ruling.pdf"_s << u"Определение"_s << QDate(2026, 3, 11)
                                   << u"ruling.pdf · Определение · Mar 11, 2026"_s;
        QTest::newRow("no attachment")
            << QString() << u"Решение"_s << QDate(2026, 3, 11) << u"Решение · Mar 11, 2026"_s;
        QTest::newRow("name alone") << u"act.txt"_s << QString() << QDate() << u"act.txt"_s;
    }

    void subtitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QDate, date);
        QFETCH(QString, subtitle);
        std::optional<CaseAttachment> attachment;
        // An empty name in the row means no attachment at all, not an attachment without a name.
        if (!name.isEmpty()) {
            attachment = CaseAttachment{};
            attachment->id = QUuid::createUuid();
            attachment->name = name;
        }
        ActReview r = ActReview::make(attachment, std::nullopt);
        r.parsed.actType = type;
        // An invalid QDate leaves actDate unset. A valid one becomes midnight in the zone the
        // Clock uses, so the subtitle shows the same day.
        if (date.isValid())
            r.parsed.actDate = date.startOfDay(kZone);
        // The subtitle is read without setup(), so it must depend on the review alone.
        QCOMPARE(ActReviewState(r).subtitle(), subtitle);
    }

    // A separate case made beside a stored one takes every field of the act, whatever is ticked; the stored
    // case stays as it was.
    void separateCaseTakesTheAct()
    {
        WorkspaceManager manager(nullptr);
        std::shared_ptr<Workspace> ws = manager.workspace(Workspace::localID);
        CourtController court(ws.get());
        QCoreApplication::processEvents(); // the first daily backup's toast, before the one looked for
        // Clears the message now on show, so the wait for "case.added" further down cannot be met
        // or hidden by an older toast.
        Toasts::shared().expire(Toasts::shared().message());
        const CourtCase c =
            caseOf({{CaseField::number, u"А40-215566/2023"_s}, {CaseField::court, u"Арбитражный суд"_s}});
        ws->store().upsert(c);
        // Read back from the store after the upsert, so the later comparison is with what the
        // store really held and not with c as built.
        const CourtCase stored = ws->store().cases().first();
        using F = CaseField;
        const Fields fields = {{F::number, u"А40-215566/2023"_s},
                               {F::court, u"Арбитражный суд города Кедровска"_s},
                               {F::title, u"о взыскании 3 412 118 руб."_s},
                               {F::judge, u"Тихонова Е.Л."_s},
                               {F::plaintiff, u"АО «Кедровская энергосбытовая компания»"_s},
                               {F::defendant, u"ООО «Лесной квартал»"_s},
                               {F::others, u"Արամ Պետրոսյան"_s}};
        ActReviewState s(reviewOf(actOf(fields), c.id));
        s.setup(s.existing(ws->store().cases()));
        // In an update this would keep the stored, shorter court. A new case must take the act's
        // court all the same, and its number too, which setup() never ticked.
        s.setAccepted(F::court, false);
        QVERIFY(s.canAdd());
        // The review still has c as its target; the mode passed here decides that a new case is
        // made.
        s.apply(court, CourtController::Mode::create());
        QCOMPARE(ws->store().cases().size(), 2);
        QCOMPARE(ws->store().cases().first(), stored);
        const CourtCase made = ws->store().cases().last();
        QVERIFY(made.id != c.id);
        // Goes through all fields, so a field added to CaseFields but missing from the map would
        // be expected to be empty.
        for (F f : CaseFields::all())
            QCOMPARE(CaseFields::get(made, f), fields.value(f));
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.added"_s));
        Toasts::shared().expire(Toasts::shared().message());
        // Lets work still running in the global thread pool finish before the workspace and its
        // manager go out of scope and the next init clears the home folder.
        QThreadPool::globalInstance()->waitForDone();
    }

    // The ticks, the hearing and the postponement go into the store as reviewed.
    void applyAsReviewed()
    {
        WorkspaceManager manager(nullptr);
        std::shared_ptr<Workspace> ws = manager.workspace(Workspace::localID);
        CourtController court(ws.get());
        CourtCase c =
            caseOf({{CaseField::number, u"А40-215566/2023"_s}, {CaseField::court, u"Арбитражный суд"_s}});
        const QDateTime earlier(QDate(2026, 3, 11), QTime(12, 45), kZone);
        // This hearing of 11 March is the one the act moves: it must end up marked as postponed,
        // with the new one of 20 April after it.
        c.hearings.append(Hearing::create(earlier));
        ws->store().upsert(c);

        ParsedAct act = actOf({{CaseField::number, u"А40-215566/2023"_s},
                               {CaseField::court, u"Арбитражный суд города Кедровска"_s},
                               {CaseField::judge, u"Тихонова Е.Л."_s}});
        act.hearing = QDateTime(QDate(2026, 4, 20), QTime(10, 30), kZone);
        act.hearingHasTime = true;
        act.room = u"305"_s;
        ActReviewState s(reviewOf(act, c.id));
        s.setup(s.existing(ws->store().cases()));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(s.accept(), (QSet<CaseField>{CaseField::court, CaseField::judge}));
        s.setAccepted(CaseField::judge, false); // the user keeps the stored (empty) judge
        // Update mode honours the ticks: the court is replaced, the judge is left alone, and no
        // second case appears.
        s.apply(court, CourtController::Mode::update(c.id));

        QCOMPARE(ws->store().cases().size(), 1);
        const CourtCase after = ws->store().cases().first();
        QCOMPARE(after.court, u"Арбитражный суд города Кедровска"_s);
        QVERIFY(after.judge.isEmpty());
        QCOMPARE(after.hearings.size(), 2);
        // Nobody set the tick in this test. It is on by default for an act on a stored case, and
        // the apply turns it into this flag.
        QVERIFY(after.hearings.at(0).postponed);
        QCOMPARE(after.hearings.at(1).date, *act.hearing);
        QCOMPARE(after.hearings.at(1).room, u"305"_s);
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.updated"_s));
        Toasts::shared().expire(Toasts::shared().message());
        // As above, pooled work has to end while the workspace still exists.
        QThreadPool::globalInstance()->waitForDone();
    }
};

// The class has Q_OBJECT and is defined in this .cpp, so its moc output has to be included here,
// after the class.
PELLANOR_TEST_MAIN(tst_ActReviewState, .home = true)

#include "tst_ActReviewState.moc"
