// Opening attached acts of the local database (stored copies and links, and what is refused), deleting a case
// after the alert, and the two hearing exports through the save panel.
#include "CourtTestSupport.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppPaths.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CourtController.h"
#include "FileOps.h"
#include "HearingsCsv.h"
#include "Ics.h"
#include "L10n.h"
#include "PlainFileName.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "Workspace.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Drives a CourtController over a workspace without a profile and checks what the user would
// notice: URLs opened, questions asked, toasts shown and files left on disk. Before each test or
// data row init() builds a new workspace and controller, and cleanup() takes them down again. The
// ScriptedDialogs handed to the controller works both ways: it supplies answers, which a test has
// to queue before the call, and it records what it was asked. Toasts are shared by the whole
// process and may arrive after the call returns, so the tests run the event loop or poll before
// judging them.
class tst_CourtControllerOpen : public QObject
{
    Q_OBJECT

    TestHome m_home;
    // One folder for the whole class that init() does not empty, so each export writes under a
    // file name of its own.
    QTemporaryDir m_out;
    std::unique_ptr<Workspace> m_workspace;
    // Holds a raw pointer to the workspace. Being declared after it, the controller is also
    // destroyed before it.
    std::unique_ptr<CourtController> m_court;
    // Not owned: the object belongs to m_court, and the pointer is good only as long as that
    // controller lives.
    ScriptedDialogs *m_dialogs = nullptr;

    static QString storedPath(const QString &name) { return AppPaths::acts() + u'/' + name; }
    static void putStored(const QString &name, const QByteArray &bytes)
    {
        // QFile creates no folders, so the act folder must exist by now. The file is closed on
        // return, which puts the bytes on disk before the controller looks for them.
        QFile f(storedPath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The display name is a .pdf whatever the stored name is, so a refusal in these tests comes
    // from the stored file or the link, not from the name shown.
    static CaseAttachment attachment(std::optional<QString> file, std::optional<QString> link)
    {
        CaseAttachment a;
        a.id = QUuid::createUuid();
        a.name = u"Определение.pdf"_s;
        a.file = std::move(file);
        a.link = std::move(link);
        a.added = Clock::now();
        return a;
    }
    // Runs the event loop until the coroutine has finished, so the recorded dialogs can be checked
    // right after the call.
    void open(const CaseAttachment &a) { QCoro::waitFor(m_court->open(a)); }

    // Hearings lie one day apart, starting tomorrow by the fixed clock: two of them fall on 13 and
    // 14 March 2026 at 09:05.
    CourtCase caseWithHearings(const QString &number, const QString &title, int hearings)
    {
        CourtCase c = CourtCase::blank();
        c.number = number;
        c.title = title;
        c.court = u"Суд, Кедровск"_s;
        for (int i = 0; i < hearings; ++i)
            c.hearings.append(Hearing::create(Clock::now().addDays(i + 1)));
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_out.isValid());
        Langs::setCurrent(Lang::en);
    }

    void init()
    {
        // Has to come before the workspace is built, or the new one could start with cases and
        // acts left by the previous row.
        TestHome::clear();
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        // The proposed export names contain this moment, so both the time and the zone are fixed:
        // 12 March 2026, 09:05 gives 2026-03-12_09-05.
        Clock::setNow(QDateTime(QDate(2026, 3, 12), QTime(9, 5), QTimeZone("Europe/Moscow")));
        clearToast();
        m_workspace = std::make_unique<Workspace>(std::nullopt);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // Taken before the move below, which leaves the local pointer null.
        m_dialogs = dialogs.get();
        m_court = std::make_unique<CourtController>(m_workspace.get(), std::move(dialogs));
    }

    void cleanup()
    {
        // The controller goes first because it was given a bare pointer to the workspace.
        m_court.reset();
        m_workspace.reset();
    }

    // The rows fix an order: an acceptable stored copy wins, then a web link. The refusal toast is
    // expected only when nothing opened and something was there that may not be opened; a missing
    // copy or an unusable link stays silent.
    void opening_data()
    {
        QTest::addColumn<QString>("file");   // stored name ("-" for none)
        QTest::addColumn<bool>("present");   // whether the stored copy exists
        QTest::addColumn<QString>("link");   // "-" for none
        QTest::addColumn<QString>("opened"); // "stored", a link, or "-" for nothing
        QTest::addColumn<bool>("refused");   // a toast says the act was not opened

        const QString court = u"https://kad.arbitr.ru/Document/Pdf/1"_s;
        QTest::newRow("stored copy") << u"11223344_act.pdf"_s << true << court << u"stored"_s << false;
        // The upper-case extension shows that case does not matter when the type is judged.
        QTest::newRow("stored scan") << u"11223344_scan.JPG"_s << true << u"-"_s << u"stored"_s << false;
        QTest::newRow("stored copy missing, link")
            << u"11223344_act.pdf"_s << false << court << court << false;
        QTest::newRow("stored copy missing, no link")
            << u"11223344_act.pdf"_s << false << u"-"_s << u"-"_s << false;
        QTest::newRow("link only") << u"-"_s << false << u"http://sudrf.example/act?id=5"_s
                                   << u"http://sudrf.example/act?id=5"_s << false;
        QTest::newRow("nothing at all") << u"-"_s << false << u"-"_s << u"-"_s << false;
        // Joined to the act folder, this name would lead out of it. It counts as no stored copy at
        // all, so the link opens without a refusal.
        QTest::newRow("path separator is no stored name")
            << u"../tasks.json"_s << false << court << court << false;
        QTest::newRow("dot-dot is no stored name") << u".."_s << false << u"-"_s << u"-"_s << false;
        // Nothing but documents and web links reaches other applications.
        QTest::newRow("desktop entry refused") << u"launcher.desktop"_s << true << u"-"_s << u"-"_s << true;
        QTest::newRow("script refused") << u"11223344_act.sh"_s << true << u"-"_s << u"-"_s << true;
        QTest::newRow("no extension refused") << u"11223344_act"_s << true << u"-"_s << u"-"_s << true;
        // A usable link makes up for the refused copy, so no toast is expected.
        QTest::newRow("refused copy, web link instead")
            << u"launcher.desktop"_s << true << court << court << false;
        QTest::newRow("file link refused") << u"-"_s << false << u"file:///etc/passwd"_s << u"-"_s << true;
        QTest::newRow("custom scheme refused")
            << u"-"_s << false << u"someapp://run?cmd=x"_s << u"-"_s << true;
        QTest::newRow("desktop file link refused")
            << u"-"_s << false << u"file:///usr/share/applications/x.desktop"_s << u"-"_s << true;
        // The bracket opens an IPv6 host that is never closed, so QUrl finds the address invalid.
        // That is handled like an absent link, unlike a valid URL with a forbidden scheme.
        QTest::newRow("unparsable link") << u"-"_s << false << u"http://[broken"_s << u"-"_s << false;
    }

    void opening()
    {
        QFETCH(QString, file);
        QFETCH(bool, present);
        QFETCH(QString, link);
        QFETCH(QString, opened);
        QFETCH(bool, refused);
        if (present)
            putStored(file, "%PDF-1.4 stored copy");
        const CaseAttachment a = attachment(file == u"-" ? std::nullopt : std::optional<QString>(file),
                                            link == u"-" ? std::nullopt : std::optional<QString>(link));
        open(a);
        if (opened == u"-")
            QVERIFY(m_dialogs->opened.isEmpty());
        else if (opened == u"stored")
            QCOMPARE(m_dialogs->opened, QList<QUrl>{QUrl::fromLocalFile(storedPath(file))});
        else
            QCOMPARE(m_dialogs->opened, QList<QUrl>{QUrl(opened)});
        // Lets queued work run first, so that a toast posted during the call is there to be
        // compared, or to be caught where none is allowed.
        QCoreApplication::processEvents();
        if (refused)
            QCOMPARE(Toasts::shared().message(), L(u"act.refused"_s) + u'\n' + a.name);
        else // a daily backup's notice may come at any moment; no refusal may
            QVERIFY(!Toasts::shared().message().startsWith(L(u"act.refused"_s)));
        // The local database never asks a server, and nothing is written into the act folder.
        if (PlainFileName::isPlain(file))
            QCOMPARE(QFileInfo::exists(storedPath(file)), present);
    }

    void aFolderUnderAStoredNameIsRefused()
    {
        // The extension is acceptable and the path exists, so only the check for a regular file
        // can turn this one down.
        QVERIFY(QDir().mkpath(storedPath(u"11223344_bundle.pdf"_s)));
        open(attachment(u"11223344_bundle.pdf"_s, std::nullopt));
        QVERIFY(m_dialogs->opened.isEmpty());
        QTRY_VERIFY(!Toasts::shared().message().isEmpty());
    }

    // The alert's detail text joins the number and title with a line break and leaves out
    // whichever is empty, so there is no stray break; with neither, the text is empty.
    void deleting_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("informative");
        QTest::newRow("both") << u"А40-1/2026"_s << u"о взыскании"_s << true << u"А40-1/2026\nо взыскании"_s;
        QTest::newRow("number only") << u"А40-1/2026"_s << QString() << true << u"А40-1/2026"_s;
        QTest::newRow("title only") << QString() << u"о взыскании"_s << true << u"о взыскании"_s;
        QTest::newRow("neither") << QString() << QString() << true << QString();
        QTest::newRow("cancelled") << u"А40-1/2026"_s << u"о взыскании"_s << false
                                   << u"А40-1/2026\nо взыскании"_s;
    }

    void deleting()
    {
        QFETCH(QString, number);
        QFETCH(QString, title);
        QFETCH(bool, answer);
        QFETCH(QString, informative);
        CourtCase keep = caseWithHearings(u"А40-2/2026"_s, QString(), 1);
        CourtCase c = caseWithHearings(number, title, 1);
        putStored(u"11223344_act.pdf"_s, "%PDF");
        c.attachments.append(attachment(u"11223344_act.pdf"_s, std::nullopt));
        m_workspace->store().upsert(keep);
        m_workspace->store().upsert(c);
        // Read back so that the comparison after the deletion uses the case as the store holds it.
        // This relies on the order of insertion: the kept case is first, the one to delete is
        // last.
        keep = m_workspace->store().cases().constFirst();
        m_dialogs->confirmations.append(answer);

        m_court->confirmDelete(m_workspace->store().cases().constLast());
        QCOMPARE(m_dialogs->confirmAsked.size(), 1);
        const auto &asked = m_dialogs->confirmAsked.constFirst();
        QCOMPARE(asked.message, L(u"case.deleteQ"_s));
        QCOMPARE(asked.informative, informative);
        QCOMPARE(asked.accept, L(u"delete"_s));
        QCOMPARE(asked.cancel, L(u"cancel"_s));
        if (answer) {
            // Deleting takes the stored act along with the case; after a refusal both remain.
            QCOMPARE(m_workspace->store().cases(), QList<CourtCase>{keep});
            QVERIFY(!QFile::exists(storedPath(u"11223344_act.pdf"_s)));
        } else {
            QCOMPARE(m_workspace->store().cases().size(), 2);
            QVERIFY(QFile::exists(storedPath(u"11223344_act.pdf"_s)));
        }
        // The file must match memory as soon as the call returns, with no wait for a later save.
        QCOMPARE(CaseStore::loadFile(m_workspace->store().file()), m_workspace->store().cases());
    }

    void exportICS()
    {
        CourtCase a = caseWithHearings(u"А40-1/2026"_s, u"о взыскании"_s, 2);
        CourtCase b = caseWithHearings(u"2-15/2026"_s, QString(), 1);
        CourtCase archived = caseWithHearings(u"3-1/2025"_s, QString(), 2);
        // Its two hearings must not be exported: 2 + 1 + 2 are stored, and 3 events are expected.
        archived.archived = true;
        m_workspace->store().setCases({a, b, archived});

        // Cancelled: nothing written, nothing said.
        m_court->exportICS();
        // No save location has been queued, which stands for a cancelled panel; the question is
        // recorded all the same.
        QCOMPARE(m_dialogs->saveAsked.size(), 1);
        QCOMPARE(m_dialogs->saveAsked[0].proposedName, u"hearings_2026-03-12_09-05.ics"_s);
        // The literal above pins the format, while this line ties the name to the shared stamp
        // function.
        QCOMPARE(m_dialogs->saveAsked[0].proposedName, u"hearings_"_s + FileOps::stamp() + u".ics"_s);
        QCOMPARE(m_dialogs->saveAsked[0].message, L(u"ics.title"_s));
        QVERIFY(m_dialogs->saveAsked[0].filter.contains(u"*.ics"_s));
        QCoreApplication::processEvents();
        QVERIFY(Toasts::shared().message().isEmpty());

        const QString path = m_out.filePath(u"hearings.ics"_s);
        m_dialogs->saveLocations.append(path);
        m_court->exportICS();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(f.readAll());
        // All cases are passed in, the archived one too, so leaving it out is the work of
        // Ics::text.
        QCOMPARE(written, Ics::text(m_workspace->store().cases()).text);
        QCOMPARE(written.count(u"BEGIN:VEVENT"_s), 3);
        QTRY_COMPARE(Toasts::shared().message(), L(u"ics.ok"_s).replace(u"%d"_s, u"3"_s));
        // The calendar export shows the written file in its folder; the table export below does
        // not.
        QCOMPARE(m_dialogs->revealed, QStringList{path});

        // No countable hearing: still a calendar, and 0.
        m_workspace->store().setCases({archived});
        const QString empty = m_out.filePath(u"empty.ics"_s);
        m_dialogs->saveLocations.append(empty);
        m_court->exportICS();
        QVERIFY(QFile::exists(empty));
        // The toast with 3 may still be showing, so this polls until the new one replaces it.
        QTRY_COMPARE(Toasts::shared().message(), L(u"ics.ok"_s).replace(u"%d"_s, u"0"_s));
    }

    void exportCSV()
    {
        m_workspace->store().setCases({caseWithHearings(u"А40-1/2026"_s, u"о взыскании; долг"_s, 2)});
        const QString path = m_out.filePath(u"hearings.csv"_s);
        m_dialogs->saveLocations.append(path);
        m_court->exportCSV();
        QCOMPARE(m_dialogs->saveAsked.constFirst().proposedName, u"hearings_2026-03-12_09-05.csv"_s);
        QVERIFY(m_dialogs->saveAsked.constFirst().message.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), HearingsCsv::data(m_workspace->store().cases()));
        QTRY_COMPARE(Toasts::shared().message(), L(u"export.ok"_s));
        QVERIFY(m_dialogs->revealed.isEmpty());
    }

    void exportFailures_data()
    {
        QTest::addColumn<bool>("calendar");
        QTest::newRow("calendar") << true;
        QTest::newRow("table") << false;
    }

    void exportFailures()
    {
        QFETCH(bool, calendar);
        m_workspace->store().setCases({caseWithHearings(u"А40-1/2026"_s, QString(), 1)});
        // The parent folders do not exist and the export must not create them, so the write fails.
        const QString path = m_out.filePath(u"no/such/folder/hearings.x"_s);
        m_dialogs->saveLocations.append(path);
        if (calendar)
            m_court->exportICS();
        else
            m_court->exportCSV();
        QTRY_VERIFY(Toasts::shared().message().startsWith(L(u"backup.fail"_s) + u'\n'));
        // The 1 stands for the line break after the prefix; anything beyond it is the reason.
        QVERIFY(Toasts::shared().message().size() > L(u"backup.fail"_s).size() + 1); // the system's reason
        QVERIFY(!QFile::exists(path));
        QVERIFY(m_dialogs->revealed.isEmpty());
    }
};

PELLANOR_TEST_MAIN(tst_CourtControllerOpen)
#include "tst_CourtControllerOpen.moc"
