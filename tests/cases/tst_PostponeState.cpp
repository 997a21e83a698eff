// The postponement popover's state and actions without widgets, against a real intake controller: the
// clipboard prefill, the load button's rule, and that every action closes first and then hands the case to
// the controller as the target.
#include "../intake/CourtTestSupport.h"
#include "Clock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CourtController.h"
#include "L10n.h"
#include "PostponeState.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace Qt::Literals::StringLiterals;

using Action = std::function<void(const PostponeState &, CourtController *, const PostponeState::Close &)>;
// Lets a data row carry the action itself, so that actions() can run all of them through the same
// check of the order between closing and asking.
Q_DECLARE_METATYPE(Action)

class tst_PostponeState : public QObject
{
    Q_OBJECT

    TestHome m_home;
    // Acts are written here, outside the workspace, and it stays for the whole run, while
    // workspace and controller are made anew for each test.
    QTemporaryDir m_outside;
    std::unique_ptr<Workspace> m_workspace;
    // Not owned: the controller takes the dialogs over in init(), so this pointer is good only as
    // long as m_court lives.
    ScriptedDialogs *m_dialogs = nullptr;
    // Holds a plain pointer to the workspace; declared after it, so that it is destroyed first
    // even without cleanup().
    std::unique_ptr<CourtController> m_court;

    // Returns the full path for use as a local file URL. The file is closed and flushed when the
    // QFile goes out of scope here.
    QString writeAct(const QString &name, const QString &text) const
    {
        QFile f(m_outside.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return f.fileName();
    }

    // Lets the event loop run until the background reading ends in a review, or gives nullopt
    // after the guard time.
    std::optional<ActReview> waitForReview() const
    {
        const auto shown = [this] {
            return m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::review;
        };
        if (!QTest::qWaitFor(shown, TestMain::hangGuardMs))
            return std::nullopt;
        return m_court->sheet()->actReview();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_outside.isValid());
    }

    void init()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        const QTimeZone zone("Asia/Yerevan");
        Clock::setTimeZone(zone);
        // Time stands still at 15:00 in Yerevan, so a date proposed by the controller and the one
        // a test works out later start from the same moment.
        Clock::setNow(QDateTime(QDate(2025, 3, 26), QTime(15, 0), zone));
        // actions() requires that no toast is up when the popover closes, so one left by an
        // earlier test would fail it.
        clearToast();
        m_workspace = std::make_unique<Workspace>(std::nullopt);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The pointer is taken before the move; afterwards the local unique_ptr is empty and the
        // controller is the owner.
        m_dialogs = dialogs.get();
        m_court = std::make_unique<CourtController>(m_workspace.get(), std::move(dialogs));
    }

    void cleanup()
    {
        // The order counts: the controller goes first because it uses the workspace, then the
        // thread pool is drained, and only then is the workspace destroyed, so no job still
        // running there can outlive it.
        m_court.reset();
        QThreadPool::globalInstance()->waitForDone();
        m_workspace.reset();
        clearToast();
    }

    void prefill_data()
    {
        QTest::addColumn<QString>("typed");
        // Optional, because a clipboard without text, such as one with an image, is not the same
        // as one with empty text.
        QTest::addColumn<std::optional<QString>>("clipboard");
        QTest::addColumn<QString>("link");
        const QString link = u"https://kad.example/Card/1?x=«1»"_s;
        QTest::newRow("a link") << QString() << std::optional<QString>(link) << link;
        // Only the beginning is looked at. Blanks and line breaks further on are taken over as
        // they are, and judging the link is left to loading.
        QTest::newRow("plain http, whole text taken")
            << QString() << std::optional<QString>(u"http://a b\nc"_s) << u"http://a b\nc"_s;
        // Four letters are enough: the test is for the prefix alone, without a colon or slashes.
        QTest::newRow("just the prefix") << QString() << std::optional<QString>(u"http"_s) << u"http"_s;
        QTest::newRow("capitals") << QString() << std::optional<QString>(u"HTTPS://kad.example"_s)
                                  << QString();
        // The text is not trimmed before the prefix is tested, so a single blank in front is
        // enough to refuse it.
        QTest::newRow("leading blank")
            << QString() << std::optional<QString>(u" https://kad.example"_s) << QString();
        QTest::newRow("other text") << QString() << std::optional<QString>(u"Дело № А40-1/2025"_s)
                                    << QString();
        QTest::newRow("no text (an image)") << QString() << std::optional<QString>() << QString();
        QTest::newRow("no text keeps what is there") << u"typed"_s << std::optional<QString>() << u"typed"_s;
        // Text that qualifies wins over what was typed; text that is missing leaves the typed link
        // alone.
        QTest::newRow("a link replaces what is there") << u"typed"_s << std::optional<QString>(link) << link;
    }
    void prefill()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, clipboard);
        QFETCH(QString, link);
        PostponeState s(QUuid::createUuid());
        // Set before prefill(), so the rows with typed text show whether it is kept or replaced.
        s.setLink(typed);
        s.prefill(clipboard);
        QCOMPARE(s.link(), link);
    }

    void canLoad_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << QString() << false;
        // Only a wholly empty link disables the button. A blank passes here and is turned down
        // later by load(), as the "blank link" row of actions_data() shows.
        QTest::newRow("a blank") << u" "_s << true;
        QTest::newRow("a line break") << u"\n"_s << true;
        QTest::newRow("a link") << u"https://kad.example"_s << true;
    }
    void canLoad()
    {
        QFETCH(QString, link);
        QFETCH(bool, enabled);
        PostponeState s(QUuid::createUuid());
        s.setLink(link);
        QCOMPARE(s.canLoad(), enabled);
    }

    // Each action closes first: when the close runs, the controller has not been asked yet.
    void actions_data()
    {
        // Each action comes with a word for its expected outcome, which actions() uses to choose
        // its checks.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("expect");
        QTest::newRow("text") << Action([](const PostponeState &s, CourtController *c, const auto &close) {
            s.pasteText(c, close);
        }) << u"text sheet"_s;
        QTest::newRow("manual") << Action([](const PostponeState &s, CourtController *c, const auto &close) {
            s.manualHearing(c, close);
        }) << u"manual review"_s;
        QTest::newRow("file") << Action([](const PostponeState &s, CourtController *c, const auto &close) {
            s.chooseFile(c, close);
        }) << u"one file asked"_s;
        // No link is set here: actions() passes a new state, whose link is still empty.
        QTest::newRow("empty link") << Action([](const PostponeState &s, CourtController *c,
                                                 const auto &close) { s.load(c, close); })
                                    << u"link.bad"_s;
        QTest::newRow("blank link") << Action([](const PostponeState &s, CourtController *c,
                                                 const auto &close) {
            // The state arrives as const, so the blank link is set on a copy, which keeps the same
            // case id.
            PostponeState blank = s;
            blank.setLink(u"   "_s);
            blank.load(c, close);
        }) << u"link.bad"_s;
        // A drop without files is refused with false, yet it must still run the close once, like
        // the other actions.
        QTest::newRow("empty drop") << Action([](const PostponeState &s, CourtController *c,
                                                 const auto &close) { QVERIFY(!s.drop(c, {}, close)); })
                                    << u"nothing"_s;
    }
    void actions()
    {
        QFETCH(Action, action);
        QFETCH(QString, expect);
        const QUuid id = QUuid::createUuid();
        PostponeState s(id);
        int closes = 0;
        bool untouchedAtClose = false;
        // Looks at the controller at the very moment of closing. Had the action asked it first, a
        // sheet, a pending read, a file question or a toast would already be there and the flag
        // would stay false.
        action(s, m_court.get(), [&] {
            ++closes;
            untouchedAtClose = !m_court->sheet() && m_court->pending().isEmpty() &&
                               m_dialogs->filesAsked.isEmpty() && Toasts::shared().message().isEmpty();
        });
        // Exactly one close, and by the time the action returns; zero would leave the popover open
        // and two would close it again.
        QCOMPARE(closes, 1);
        QVERIFY(untouchedAtClose);

        if (expect == u"text sheet") {
            QCOMPARE(m_court->sheet(), std::optional<CourtSheet>(CourtSheet::text(id)));
        } else if (expect == u"manual review") {
            const std::optional<ActReview> r = waitForReview();
            QVERIFY(r);
            QCOMPARE(r->target, std::optional<QUuid>(id));
            QCOMPARE(r->parsed.hearing, std::optional<QDateTime>(CourtController::defaultHearing()));
            QVERIFY(r->parsed.hearingHasTime);
            QVERIFY(r->parsed.isPostponement);
            // A hearing entered by hand comes from no document, so there is nothing to attach.
            QVERIFY(!r->attachment);
        } else if (expect == u"one file asked") {
            QCOMPARE(m_dialogs->filesAsked.size(), 1);
            QVERIFY(!m_dialogs->filesAsked[0].multiple);
        } else if (expect == u"link.bad") {
            QTRY_COMPARE(Toasts::shared().message(), L(u"link.bad"_s));
            QVERIFY(!m_court->sheet());
        } else {
            QVERIFY(!m_court->sheet());
            QCOMPARE(m_court->busy(), 0);
        }
    }

    // A dropped act is read for this case; without a controller the popover still closes.
    void dropReadsForTheCase()
    {
        const QUuid id = QUuid::createUuid();
        PostponeState s(id);
        int closes = 0;
        const QString file = writeAct(u"Определение об отложении.txt"_s, CourtActs::postponement());
        // True means the files were handed on for reading; the act itself arrives later, through
        // waitForReview().
        QVERIFY(s.drop(m_court.get(), {QUrl::fromLocalFile(file)}, [&] { ++closes; }));
        QCOMPARE(closes, 1);
        const std::optional<ActReview> r = waitForReview();
        QVERIFY(r);
        QCOMPARE(r->target, std::optional<QUuid>(id));
        QCOMPARE(r->attachment->name, u"Определение об отложении.txt"_s);
        QVERIFY(r->parsed.isPostponement);

        // Returns false because nobody can read the file, but the close still runs, which takes
        // the count from 1 to 2.
        QVERIFY(!s.drop(nullptr, {QUrl::fromLocalFile(file)}, [&] { ++closes; }));
        QCOMPARE(closes, 2);
    }

    // The link as typed, surrounding blanks and all: the controller cleans it and reads it for the case.
    void loadReadsTheLinkForTheCase()
    {
        LocalHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.answers.insert("/acts/postponement.txt",
                              {200, CourtActs::postponement().toUtf8(), "text/plain; charset=utf-8"});
        const QUuid id = QUuid::createUuid();
        PostponeState s(id);
        // Two blanks in front and one behind. It goes in through setLink(), since prefill() would
        // refuse a text that starts with a blank.
        s.setLink(u"  "_s + server.url("/acts/postponement.txt").toString() + u" "_s);
        bool closed = false;
        s.load(m_court.get(), [&] { closed = true; });
        QVERIFY(closed);
        // Asked before the event loop runs, so the one read is still under way.
        QCOMPARE(m_court->busy(), 1);
        const std::optional<ActReview> r = waitForReview();
        QVERIFY(r);
        QCOMPARE(r->target, std::optional<QUuid>(id));
        QCOMPARE(r->parsed.number, u"А40-215566/2023"_s);
        // The exact path, asked for once: the trailing blank must not have reached the server as
        // part of it.
        QCOMPARE(server.paths, QList<QByteArray>{"/acts/postponement.txt"});
    }
};

PELLANOR_TEST_MAIN(tst_PostponeState, .app = TestMain::App::widgets)
#include "tst_PostponeState.moc"
