// The intake controller's sheet and review queue, link normalisation, reviews made from read results and
// manual entries, and the small types it shares with the sheets.
#include "CourtTestSupport.h"
#include "TestHome.h"
#include "TestMain.h"

#include "ActReaderError.h"
#include "CaseField.h"
#include "CaseParser.h"
#include "Clock.h"
#include "CourtController.h"
#include "FileOps.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "Settings.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "UuidText.h"
#include "Workspace.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace Qt::Literals::StringLiterals;

// Each test gets its own workspace and controller from init() and drives the controller through
// setSheet(), manual(), ingest(), ingestPage() and handle(). What comes of it is read from
// sheet(), pending() and busy(). Steps that come after a pause or from another thread are awaited
// with waitForSheet(), or pauses are run at once with PauseTimer::fireAll(), which also lets a
// test show that nothing more is coming.
class tst_CourtController : public QObject
{
    Q_OBJECT

    TestHome m_home;
    std::unique_ptr<Workspace> m_workspace;
    // Declared after the workspace, whose raw pointer it is given, so that it is also destroyed
    // first if cleanup() has not already done so.
    std::unique_ptr<CourtController> m_court;

    // Waits for the sheet to change, with room for a slow machine.
    bool waitForSheet()
    {
        // The spy exists only for this call, so a change signalled before it does not count: after
        // setSheet(std::nullopt) the wait is for the next sheet, not for the closing. It must
        // therefore directly follow the step that leads to the change. The result is false when
        // the time runs out.
        return QSignalSpy(m_court.get(), &CourtController::sheetChanged).wait(TestMain::hangGuardMs);
    }
    // Gives the id of the review on screen, and nothing both when no sheet is up and when the
    // sheet is of another kind. QVERIFY(shownReview()) therefore checks the kind as well.
    std::optional<QUuid> shownReview() const
    {
        const auto &sheet = m_court->sheet();
        if (!sheet || sheet->kind() != CourtSheet::Kind::review)
            return std::nullopt;
        return sheet->actReview()->id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // caseFields() compares a label with the English word "Subject", so the language must not
        // depend on the machine.
        Langs::setCurrent(Lang::en);
    }

    void init()
    {
        TestHome::clear();
        // The settings object is shared by all tests. Removing the file before the reload drops
        // what an earlier test stored, such as its own court sites; courtSitesAreASetting() relies
        // on finding the default.
        QFile::remove(Settings::app().filePath());
        Settings::app().reload();
        m_workspace = std::make_unique<Workspace>(std::nullopt);
        m_court = std::make_unique<CourtController>(m_workspace.get());
    }

    void cleanup()
    {
        // The order matters: the controller goes first because it was given a pointer to the
        // workspace, then the reads still in the thread pool run out, and only then is the
        // workspace destroyed.
        m_court.reset();
        QThreadPool::globalInstance()->waitForDone();
        m_workspace.reset();
    }

    // An id is the kind, a hyphen and the case's UUID in upper case without braces. Without a case
    // the hyphen stays at the end, and a web sheet has its address in between. The server and
    // account sheets have no case and so a fixed id.
    void sheetIds()
    {
        const QUuid id = QUuid::fromString(u"{0f8fad5b-d9cb-469f-a165-70867728950e}"_s);
        const QString upper = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s;
        QCOMPARE(CourtSheet::link(id).id(), u"link-"_s + upper);
        QCOMPARE(CourtSheet::link(std::nullopt).id(), u"link-"_s);
        QCOMPARE(CourtSheet::text(id).id(), u"text-"_s + upper);
        QCOMPARE(CourtSheet::detail(id).id(), u"detail-"_s + upper);
        QCOMPARE(CourtSheet::web(QUrl(u"https://kad.arbitr.ru/Card/1"_s), id).id(),
                 u"web-https://kad.arbitr.ru/Card/1-"_s + upper);
        QCOMPARE(CourtSheet::web(QUrl(u"https://a.example/x"_s), std::nullopt).id(),
                 u"web-https://a.example/x-"_s);
        QCOMPARE(CourtSheet::server().id(), u"server"_s);
        QCOMPARE(CourtSheet::addAccount().id(), u"addAccount"_s);
        // A review sheet is named by the review's own id, not by its case, so two reviews for one
        // case have different ids. The case is still found through caseId().
        ActReview r = ActReview::make(std::nullopt, id);
        QCOMPARE(CourtSheet::review(r).id(), u"review-"_s + UuidText::toString(r.id));
        QCOMPARE(CourtSheet::review(r).caseId(), std::optional<QUuid>(id));
    }

    void caseFields()
    {
        // The order is part of the check: the loop compares entry by entry with CaseFields::all().
        const QStringList raw = {u"number"_s,    u"court"_s,     u"title"_s, u"judge"_s,
                                 u"plaintiff"_s, u"defendant"_s, u"others"_s};
        QCOMPARE(CaseFields::all().size(), raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const CaseField f = CaseFields::all().at(i);
            QCOMPARE(CaseFields::rawValue(f), raw.at(i));
            QCOMPARE(CaseFields::fromRawValue(raw.at(i)), std::optional<CaseField>(f));
            QCOMPARE(CaseFields::label(f), L(u"cf."_s + raw.at(i)));
            CourtCase c;
            ParsedAct p;
            // Each field gets a value made from its own name, "court!" in the case and "court?" in
            // the act, so a getter that reads another field fails.
            CaseFields::set(c, f, raw.at(i) + u"!"_s);
            CaseFields::set(p, f, raw.at(i) + u"?"_s);
            QCOMPARE(CaseFields::get(c, f), raw.at(i) + u"!"_s);
            QCOMPARE(CaseFields::get(p, f), raw.at(i) + u"?"_s);
        }
        QCOMPARE(CaseFields::label(CaseField::title), u"Subject"_s);
        // Raw values match exactly: an unknown name and a known one with a capital letter both
        // give nothing.
        QCOMPARE(CaseFields::fromRawValue(u"notes"_s), std::nullopt);
        QCOMPARE(CaseFields::fromRawValue(u"Number"_s), std::nullopt);
        CourtCase c;
        // The loop would also pass if set and get agreed on the same wrong field; reading the
        // member itself rules that out for the title.
        CaseFields::set(c, CaseField::title, u"о взыскании"_s);
        QCOMPARE(c.title, u"о взыскании"_s);
        // The number is listed twice and must count once, which needs hashing and equality of
        // CaseField to agree.
        const QSet<CaseField> accepted = {CaseField::number, CaseField::number, CaseField::others};
        QCOMPARE(accepted.size(), 2);
    }

    void normalizeLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link"); // empty: none

        QTest::newRow("plain") << u"https://kad.arbitr.ru/Card/1"_s << u"https://kad.arbitr.ru/Card/1"_s;
        QTest::newRow("spaces and line breaks")
            << u"  \n https://a.example/x \t\n"_s << u"https://a.example/x"_s;
        QTest::newRow("guillemets") << u"«https://a.example/x»"_s << u"https://a.example/x"_s;
        QTest::newRow("angle brackets") << u"<https://a.example/x>"_s << u"https://a.example/x"_s;
        QTest::newRow("curly quotes") << u"“https://a.example/x”"_s << u"https://a.example/x"_s;
        QTest::newRow("straight quotes") << u"\"'https://a.example/x'\""_s << u"https://a.example/x"_s;
        QTest::newRow("among words") << u"Ссылка на акт: http://a.example/a?b=1 и ещё текст"_s
                                     << u"http://a.example/a?b=1"_s;
        QTest::newRow("first of two")
            << u"https://one.example/1 https://two.example/2"_s << u"https://one.example/1"_s;
        QTest::newRow("no scheme, a dot") << u"a.example/path"_s << u"https://a.example/path"_s;
        // Text without a scheme is taken as an address with its space kept, encoded as %20. With a
        // scheme among other words, as in the rows above, the space ends the address.
        QTest::newRow("no scheme, a space") << u"a.example/act 1.pdf"_s << u"https://a.example/act%201.pdf"_s;
        QTest::newRow("upper-case scheme") << u"HTTPS://A.example/x"_s << u"https://a.example/x"_s;
        QTest::newRow("neither scheme nor dot") << u"nonsense"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only quotes") << u"«»"_s << QString();
        QTest::newRow("scheme without host") << u"https://"_s << QString();
        QTest::newRow("a date is no address") << u"12.05.2024"_s << QString();
        QTest::newRow("a number is no address") << u"1.5"_s << QString();
        QTest::newRow("a date after a scheme") << u"http://12.05.2024"_s << QString();
        QTest::newRow("an address of four numbers") << u"10.0.0.1/act"_s << u"https://10.0.0.1/act"_s;
        // By URL syntax "a.example" before the colon could itself be a scheme, so this case must
        // be told apart from ftp: and mailto: below, which are refused.
        QTest::newRow("a port without a scheme") << u"a.example:8080/x"_s << u"https://a.example:8080/x"_s;
        QTest::newRow("ftp is not fetched") << u"ftp://x.ru/a.pdf"_s << QString();
        QTest::newRow("mail is not fetched") << u"mailto:a@b.ru"_s << QString();
        QTest::newRow("trailing comma") << u"https://a.example/x,"_s << u"https://a.example/x"_s;
        QTest::newRow("end of a sentence")
            << u"Акт: https://a.example/act.pdf."_s << u"https://a.example/act.pdf"_s;
        QTest::newRow("in brackets") << u"(a.example/x)"_s << u"https://a.example/x"_s;
        // The last bracket closes one inside the address, so it must survive the trimming that
        // takes the brackets off "(a.example/x)".
        QTest::newRow("its own brackets stay")
            << u"https://a.example/wiki/A_(b)"_s << u"https://a.example/wiki/A_(b)"_s;
    }

    void normalizeLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        const std::optional<QUrl> url = CourtController::normalizeLink(text);
        if (link.isEmpty()) {
            // The message is built even when the check passes, so it must not dereference an empty
            // optional.
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
            return;
        }
        QVERIFY(url);
        // The fully encoded form is compared because the default text of a QUrl may show %20 as a
        // plain space.
        QCOMPARE(url->toString(QUrl::FullyEncoded), link);
        QVERIFY(!url->host().isEmpty());
    }

    // With no sheet up, manual() shows its review before returning; later reviews queue in the
    // order they came. Each closing then brings up one review, first in first out.
    void reviewShownAtOnceThenQueued()
    {
        m_court->manual(std::nullopt);
        QVERIFY(shownReview());
        const QUuid first = *shownReview();
        m_court->manual(std::nullopt);
        m_court->manual(std::nullopt);
        QCOMPARE(m_court->pending().size(), 2);
        QCOMPARE(*shownReview(), first);
        const QUuid second = m_court->pending().at(0).id;
        const QUuid third = m_court->pending().at(1).id;

        // Closing shows the next one after a pause, not at once.
        m_court->setSheet(std::nullopt);
        // Running the events that are already due must not bring the next review yet; that shows
        // the pause is real.
        QCoreApplication::processEvents();
        QVERIFY(!m_court->sheet());
        QVERIFY(waitForSheet());
        QCOMPARE(shownReview(), std::optional<QUuid>(second));
        QCOMPARE(m_court->pending().size(), 1);

        m_court->setSheet(std::nullopt);
        QVERIFY(waitForSheet());
        QCOMPARE(shownReview(), std::optional<QUuid>(third));
        QVERIFY(m_court->pending().isEmpty());

        // Nothing waits: closing leaves the window without a sheet.
        m_court->setSheet(std::nullopt);
        // The closing schedules its look even with an empty queue; fireAll() returns how many
        // pauses it ran, here one, and the look finds nothing to show.
        QCOMPARE(PauseTimer::fireAll(), 1); // the look at the queue after the pause, now
        QVERIFY(!m_court->sheet());
    }

    // Each closing schedules its own look at the queue. The first look puts up a; the second must
    // see that a sheet is up again and leave b waiting, or b would replace a unseen.
    void twoClosesShowOneReview()
    {
        // A link sheet is up first so that both reviews go to the queue instead of one being
        // shown.
        m_court->setSheet(CourtSheet::link(std::nullopt));
        m_court->manual(std::nullopt);
        m_court->manual(std::nullopt);
        QCOMPARE(m_court->pending().size(), 2);
        const QUuid a = m_court->pending().at(0).id;
        const QUuid b = m_court->pending().at(1).id;
        m_court->setSheet(std::nullopt);
        m_court->setSheet(std::nullopt);
        QCOMPARE(PauseTimer::fireAll(), 2); // both looks at the queue, one after the other
        QCOMPARE(shownReview(), std::optional<QUuid>(a));
        QCOMPARE(m_court->pending().size(), 1);
        m_court->setSheet(std::nullopt);
        QVERIFY(waitForSheet());
        QCOMPARE(shownReview(), std::optional<QUuid>(b));
    }

    // A review waits behind a sheet of another kind too, even one for the same case, and keeps its
    // target while it is in the queue.
    void reviewWaitsBehindAnySheet()
    {
        const QUuid caseId = QUuid::createUuid();
        m_court->setSheet(CourtSheet::detail(caseId));
        m_court->manual(caseId);
        QCOMPARE(m_court->sheet()->kind(), CourtSheet::Kind::detail);
        QCOMPARE(m_court->pending().size(), 1);
        m_court->setSheet(std::nullopt);
        QVERIFY(waitForSheet());
        QCOMPARE(m_court->sheet()->kind(), CourtSheet::Kind::review);
        QCOMPARE(m_court->sheet()->actReview()->target, std::optional<QUuid>(caseId));
    }

    // The window's sheet shows what the controller puts up; closed by a view that knows nothing of the
    // controller (the sign-in sheet), it takes the controller's sheet with it and the queue moves on.
    void windowSheetClosedFromOutside()
    {
        WindowSheet &window = *m_court->windowSheet();
        m_court->setSheet(CourtSheet::server());
        QCOMPARE(window.shown(), u"server"_s);
        m_court->manual(std::nullopt);
        QCOMPARE(m_court->pending().size(), 1);
        window.close();
        QVERIFY(!m_court->sheet());
        QVERIFY(waitForSheet());
        QCOMPARE(m_court->sheet()->kind(), CourtSheet::Kind::review);
        // The window and the controller must name the same sheet after the queue has moved on, and
        // the closing below goes the other way, from the controller to the window.
        QCOMPARE(window.shown(), m_court->sheet()->id());
        m_court->setSheet(std::nullopt);
        QVERIFY(!window.isOpen());
    }

    // A sheet that takes the place of a review on screen sends the review back to the head of the queue.
    void displacedReviewComesBack()
    {
        m_court->manual(std::nullopt);
        const QUuid shown = *shownReview();
        m_court->manual(std::nullopt);
        const QUuid waiting = m_court->pending().at(0).id;

        m_court->setSheet(CourtSheet::link(QUuid::createUuid()));
        QCOMPARE(m_court->pending().size(), 2);
        QCOMPARE(m_court->pending().at(0).id, shown);
        QCOMPARE(m_court->pending().at(1).id, waiting);

        // The same review shown again (an edited copy) displaces nothing.
        m_court->setSheet(std::nullopt);
        QVERIFY(waitForSheet());
        QCOMPARE(shownReview(), std::optional<QUuid>(shown));
        // The copy keeps the id of the review on screen, and that makes it the same review. One
        // review is waiting at this point; if the copy displaced the original, there would be two.
        ActReview edited = *m_court->sheet()->actReview();
        edited.parsed.number = u"А40-1/2026"_s;
        m_court->setSheet(CourtSheet::review(edited));
        QCOMPARE(m_court->pending().size(), 1);
    }

    // A court site's address goes to the web sheet and is not downloaded: busy() stays at 0 and
    // busyChanged is never sent. The host kad.arbitr.ru is matched by the default site arbitr.ru,
    // and the missing scheme is filled in with https.
    void courtSiteOpensBrowserWithoutDownload()
    {
        QSignalSpy busy(m_court.get(), &CourtController::busyChanged);
        m_court->ingest(u"kad.arbitr.ru/Card/7f3a"_s, std::nullopt);
        QCOMPARE(m_court->busy(), 0);
        // The web sheet does not come up within ingest() but later, so the test has to wait for
        // it.
        QVERIFY(!m_court->sheet());
        QVERIFY(waitForSheet());
        QCOMPARE(m_court->sheet()->kind(), CourtSheet::Kind::web);
        QCOMPARE(m_court->sheet()->url(), QUrl(u"https://kad.arbitr.ru/Card/7f3a"_s));
        QVERIFY(!m_court->sheet()->caseId());
        QCOMPARE(busy.size(), 0);
    }

    // A failed link or a court site while a review is up: the browser replaces it, the review waits.
    void browserOverReviewKeepsReview()
    {
        Settings::app().setValue(CourtController::courtSitesKey, QJsonArray{u"court.example"_s});
        const QUuid target = QUuid::createUuid();
        m_court->manual(std::nullopt);
        const QUuid shown = *shownReview();
        // The host is a subdomain of the configured court.example, so the link goes to the
        // browser. The target given here must reach the web sheet, while the displaced review goes
        // back to the queue.
        m_court->ingest(u"https://sud.court.example/act/1"_s, target);
        QVERIFY(waitForSheet());
        QCOMPARE(m_court->sheet()->kind(), CourtSheet::Kind::web);
        QCOMPARE(m_court->sheet()->caseId(), std::optional<QUuid>(target));
        QCOMPARE(m_court->pending().size(), 1);
        QCOMPARE(m_court->pending().at(0).id, shown);
        m_court->setSheet(std::nullopt);
        QVERIFY(waitForSheet());
        QCOMPARE(shownReview(), std::optional<QUuid>(shown));
    }

    void courtSitesAreASetting()
    {
        QCOMPARE(CourtController::courtSites(), QStringList{u"arbitr.ru"_s});
        Settings::app().setValue(CourtController::courtSitesKey, QJsonArray{u"a.example"_s, u"b.example"_s});
        // The extra brackets keep the comma in the list from splitting the macro's arguments.
        QCOMPARE(CourtController::courtSites(), (QStringList{u"a.example"_s, u"b.example"_s}));
    }

    void badLinkToast()
    {
        // Takes away a toast left from before, so the message awaited below can only come from
        // this link.
        clearToast();
        m_court->ingest(u"  nonsense  "_s, std::nullopt);
        QTRY_COMPARE(Toasts::shared().message(), L(u"link.bad"_s));
        QCOMPARE(m_court->busy(), 0);
        // Runs whatever pauses are still waiting, so that a sheet that was merely delayed would
        // show up here.
        PauseTimer::fireAll();
        QVERIFY(!m_court->sheet());
        QVERIFY(m_court->pending().isEmpty());
    }

    // A failed read still gives a review, at once and without parsing: the act is empty, while the
    // attachment and the target are kept for the user to go on with. The reason stands in
    // readError, after the common prefix and a colon.
    void handleFailure()
    {
        CaseAttachment a;
        a.id = QUuid::createUuid();
        a.name = u"scan.png"_s;
        const QUuid target = QUuid::createUuid();
        m_court->handle(ActResult::failure(ActReaderError::noText()), a, target);
        QVERIFY(shownReview());
        const ActReview r = *m_court->sheet()->actReview();
        QCOMPARE(r.readError,
                 std::optional<QString>(L(u"read.fail"_s) + u": "_s + ActReaderError::noText().message()));
        QCOMPARE(r.parsed, ParsedAct());
        QCOMPARE(r.attachment, std::optional<CaseAttachment>(a));
        QCOMPARE(r.target, std::optional<QUuid>(target));
        QVERIFY(!r.match);
        QVERIFY(r.reason.isEmpty());

        // The first failure is still on screen, so this one is looked up in the queue. A platform
        // error brings its own text, which is passed on unchanged.
        m_court->handle(ActResult::failure(ActReaderError::platform(u"Permission denied"_s)), std::nullopt,
                        std::nullopt);
        QCOMPARE(m_court->pending().at(0).readError,
                 std::optional<QString>(L(u"read.fail"_s) + u": Permission denied"_s));
    }

    void handleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognised");
        QTest::newRow("act") << CourtActs::ruling() << true;
        QTest::newRow("nothing to recognise") << u"Добрый день! Высылаю документы.\n"_s << false;
        // A date and a time alone are not enough to count as a court act.
        QTest::newRow("a note with a date")
            << u"Встреча с клиентом 12.03.2026 в 10:00, взять зонт.\n"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void handleText()
    {
        QFETCH(QString, text);
        QFETCH(bool, recognised);
        m_court->handle(ActResult::ofText(text), std::nullopt, std::nullopt);
        // The count goes up before handle() returns and is back at 0 by the time the review is
        // shown.
        QCOMPARE(m_court->busy(), 1); // parsed off the main thread
        QVERIFY(waitForSheet());
        QCOMPARE(m_court->busy(), 0);
        const ActReview r = *m_court->sheet()->actReview();
        // The review holds exactly what the parser returned, also when the text is not recognised;
        // only readError tells the two cases apart.
        QCOMPARE(r.parsed, CaseParser::parse(text));
        QVERIFY(!r.attachment);
        if (recognised) {
            QVERIFY(!r.readError);
            QCOMPARE(r.parsed.number, u"А40-215566/2023"_s);
        } else {
            QCOMPARE(r.readError, std::optional<QString>(L(u"parse.empty"_s)));
        }
    }

    // Text taken from a page is parsed like that of a file, but its attachment is only a link: it
    // is named after the host, holds the full address and has no file.
    void ingestPage()
    {
        const QUrl page(u"https://kad.arbitr.ru/Card/1"_s);
        m_court->ingestPage(CourtActs::ruling(), page, std::nullopt);
        QVERIFY(waitForSheet());
        const ActReview r = *m_court->sheet()->actReview();
        QVERIFY(r.attachment);
        QCOMPARE(r.attachment->name, u"kad.arbitr.ru"_s);
        QCOMPARE(r.attachment->link, std::optional<QString>(page.toString()));
        QVERIFY(!r.attachment->file);
        QCOMPARE(r.parsed.court, u"Арбитражный суд города Кедровска"_s);
    }

    // Without a case the manual review starts with an empty act. With one it is prepared as a
    // postponement with a proposed hearing: from 20 January at 9:00 to 27 January at 10:00.
    void manualEntry()
    {
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        Clock::setNow(QDateTime(QDate(2026, 1, 20), QTime(9, 0), QTimeZone("Europe/Moscow")));
        m_court->manual(std::nullopt);
        ActReview r = *m_court->sheet()->actReview();
        QCOMPARE(r.parsed, ParsedAct());
        QVERIFY(!r.attachment);
        QVERIFY(!r.target);
        QVERIFY(!r.readError);

        const QUuid target = QUuid::createUuid();
        m_court->manual(target);
        // The first review is still on screen, so the second one is in the queue.
        r = m_court->pending().at(0);
        QCOMPARE(r.target, std::optional<QUuid>(target));
        QCOMPARE(r.parsed.hearing, std::optional<QDateTime>(QDateTime(QDate(2026, 1, 27), QTime(10, 0),
                                                                      QTimeZone("Europe/Moscow"))));
        QVERIFY(r.parsed.hearingHasTime);
        QVERIFY(r.parsed.isPostponement);
        QVERIFY(r.parsed.number.isEmpty());
    }

    // The proposed hearing is seven calendar days on at 10:00 by the local clock, whatever the
    // time now. The rows are days on which counting hours or using the UTC date would go wrong.
    void defaultHearing_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain week") << QByteArray("Europe/Moscow")
                                    << QDateTime(QDate(2026, 5, 4), QTime(23, 59), QTimeZone("Europe/Moscow"))
                                    << QDate(2026, 5, 11);
        // An hour is skipped in the night of 30 March, so ten hours after midnight would be 11:00
        // and not 10:00.
        QTest::newRow("clocks go forward that day")
            << QByteArray("Europe/Berlin")
            << QDateTime(QDate(2025, 3, 23), QTime(8, 0), QTimeZone("Europe/Berlin")) << QDate(2025, 3, 30);
        // The week has an extra hour: 168 hours after 00:30 on 30 October is 23:30 on 5 November,
        // a day too early.
        QTest::newRow("clocks went back in between")
            << QByteArray("America/New_York")
            << QDateTime(QDate(2025, 10, 30), QTime(0, 30), QTimeZone("America/New_York"))
            << QDate(2025, 11, 6);
        // 21:00 UTC on 28 February is 01:00 on 1 March in Yerevan, so the week ends on 8 March;
        // counted from the UTC date it would be 7 March.
        QTest::newRow("early morning in UTC, already the next day here")
            << QByteArray("Asia/Yerevan") << QDateTime(QDate(2026, 2, 28), QTime(21, 0), Qt::UTC)
            << QDate(2026, 3, 8);
    }

    void defaultHearing()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        Clock::setTimeZone(QTimeZone(zone));
        Clock::setNow(now);
        // Turned into the row's zone first, since the date and time compared are those on the wall
        // clock there.
        const QDateTime d = CourtController::defaultHearing().toTimeZone(QTimeZone(zone));
        QCOMPARE(d.date(), day);
        QCOMPARE(d.time(), QTime(10, 0));
    }

    // The stamp uses the clock's set zone, four hours ahead of UTC here. 05:07:59 becomes 09-07,
    // with the seconds cut off and not rounded, and 20:30 on 31 December falls in the next year.
    void stamp()
    {
        Clock::setTimeZone(QTimeZone("Asia/Yerevan"));
        Clock::setNow(QDateTime(QDate(2026, 3, 1), QTime(5, 7, 59), Qt::UTC));
        QCOMPARE(FileOps::stamp(), u"2026-03-01_09-07"_s);
        Clock::setNow(QDateTime(QDate(2026, 12, 31), QTime(20, 30), Qt::UTC));
        QCOMPARE(FileOps::stamp(), u"2027-01-01_00-30"_s);
    }

    // Reads still running when the window goes must not touch the controller.
    void controllerGoneMidRead()
    {
        // Five reads make it likely that some are still running or waiting for a thread when the
        // controller goes; each counts towards busy().
        for (int i = 0; i < 5; ++i)
            m_court->handle(ActResult::ofText(CourtActs::ruling()), std::nullopt, std::nullopt);
        QCOMPARE(m_court->busy(), 5);
        m_court.reset();
        // All reads must have finished before the events are run, so that whatever they posted is
        // already there to be delivered.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents(); // the results the reads posted arrive with nobody to take them
        // A new controller must start without a sheet: nothing from the old one's reads may reach
        // it.
        m_court = std::make_unique<CourtController>(m_workspace.get());
        QVERIFY(!m_court->sheet());
    }
};

PELLANOR_TEST_MAIN(tst_CourtController)
#include "tst_CourtController.moc"
