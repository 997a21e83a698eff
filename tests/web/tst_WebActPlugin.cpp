// The in-app browser as the program has it: its web view comes from the browser plug-in, and what the view
// reports is decided in the program, so the program's timer seam reaches the browser's deadlines and pauses
// and the program's clock names its downloads.
#include "../intake/CourtTestSupport.h"
#include "../reader/ActReaderFixtures.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppPaths.h"
#include "Clock.h"
#include "ControlledTimer.h"
#include "CourtController.h"
#include "Deadline.h"
#include "L10n.h"
#include "Lang.h"
#include "PauseTimer.h"
#include "WebActCoordinator.h"
#include "WebActEngine.h"
#include "WebActSheet.h"
#include "Workspace.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Each test gets a new workspace, controller and sheet, while the two servers and their pages are
// set up once and shared. The timer and clock seams are static, so whatever a test switches on has
// to be switched off again in cleanup().
class tst_WebActPlugin : public QObject
{
    Q_OBJECT

    LocalHttpServer m_server;
    QTcpServer m_silent; // accepts and never answers
    // Declared in the order of dependence: the controller is given the workspace's pointer and the
    // sheet the controller's. Members are destroyed in reverse, so no holder outlives what it
    // points to.
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<CourtController> m_court;
    std::unique_ptr<WebActSheet> m_sheet;

    // The controller is told of the web sheet first, so that isReview() later sees a change from
    // web to review. The returned pointer is owned by m_sheet and is good until the next open() or
    // cleanup().
    WebActSheet *open(const QUrl &url)
    {
        m_court->setSheet(CourtSheet::web(url, std::nullopt));
        m_sheet = std::make_unique<WebActSheet>(url, std::nullopt, m_court.get());
        m_sheet->show();
        return m_sheet.get();
    }
    bool isReview() const { return m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::review; }

private Q_SLOTS:
    void initTestCase()
    {
        Langs::setCurrent(Lang::en);
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        m_server.answers.insert(
            "/act.pdf", {200, ActReaderFixtures::pdfWithText({CourtActs::ruling()}), "application/pdf"});
        QString page = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"_s;
        for (const QString &line : CourtActs::ruling().split(u'\n', Qt::SkipEmptyParts))
            page += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;
        // The count includes the markup, so the visible text is somewhat shorter than 2000
        // characters.
        while (page.size() < 2000)
            page += u"<p>Сведения о ходе дела.</p>"_s;
        m_server.answers.insert("/long",
                                {200, (page + u"</body></html>"_s).toUtf8(), "text/html; charset=utf-8"});
        // The views come from the plug-in: this test links no web engine.
        QString error;
        // Asked for once up front, so that a plug-in that can't be loaded stops the run here with
        // its own error text.
        QVERIFY2(WebActEngine::views(&error), qPrintable(error));
    }

    void init()
    {
        TestHome::clear();
        clearToast();
        m_workspace = std::make_unique<Workspace>(std::nullopt);
        m_court = std::make_unique<CourtController>(m_workspace.get());
    }

    void cleanup()
    {
        // Qt Test runs this after a failed check too, so manual timers or a fixed clock can't leak
        // into the next test.
        Deadline::setManual(false);
        PauseTimer::setManual(false);
        Clock::setNow(std::nullopt);
        m_sheet.reset();
        m_court.reset();
        m_workspace.reset();
    }

    void deadlinesHearTheSeam()
    {
        // Manual mode goes on before the sheet opens, so the deadlines the load starts are held
        // from the beginning.
        Deadline::setManual(true);
        WebActSheet *sheet = open(QUrl(u"http://127.0.0.1:%1/act"_s.arg(m_silent.serverPort())));
        QVERIFY(sheet->view());
        // The slow-site notice and the load's own limit.
        QVERIFY(QTest::qWaitFor([&] { return Deadline::pending() == 2; }, TestMain::hangGuardMs));
        QCOMPARE(sheet->status(), L(u"web.loading"_s));
        QSignalSpy status(sheet->coordinator(), &WebActCoordinator::status);
        // One call passes both deadlines, and each gives one status: first the slow-site notice,
        // then the failure that stays on the sheet. The spy was attached after the loading status,
        // so it counts just these two.
        QCOMPARE(Deadline::passAll(), 2);
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(0).toString(), L(u"web.slow"_s));
        QCOMPARE(sheet->status(), L(u"web.fail"_s) + u": net::ERR_TIMED_OUT"_s);
        QVERIFY(sheet->failed());
        QVERIFY(m_court->sheet() && m_court->sheet()->kind() == CourtSheet::Kind::web);
    }

    void pageWaitsForThePause()
    {
        // The page's text is looked at only once the pause after its load is over: the coordinator's pause,
        // which the seam holds and ends.
        PauseTimer::setManual(true);
        WebActSheet *sheet = open(m_server.url("/long"));
        QPointer<ControlledTimer> pause;
        // The timer is searched for again on each poll because it may not exist yet when the sheet
        // opens. The QPointer turns null if the coordinator deletes it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                pause = sheet->coordinator()->findChild<ControlledTimer *>();
                return pause && pause->isActive();
            },
            TestMain::hangGuardMs));
        QVERIFY(!isReview());
        // fireAll() ends every held pause, not just the coordinator's, so the count may be above
        // one.
        QVERIFY(PauseTimer::fireAll() >= 1);
        QVERIFY(!pause || !pause->isActive());
        // Any pause started from here on runs by itself, or the review might never come.
        PauseTimer::setManual(false);
        QVERIFY(QTest::qWaitFor([&] { return isReview(); }, TestMain::hangGuardMs));
        QCOMPARE(m_court->sheet()->actReview()->parsed.number, u"А40-215566/2023"_s);
    }

    void downloadIsNamedByTheClock()
    {
        // The fixed moment is 1709287200 seconds after the epoch, so the stored file has to be
        // 1709287200_act.pdf.
        const QDateTime fixed(QDate(2024, 3, 1), QTime(10, 0), QTimeZone::utc());
        Clock::setNow(fixed);
        open(m_server.url("/act.pdf"));
        QVERIFY(QTest::qWaitFor([&] { return isReview(); }, TestMain::hangGuardMs));
        const QString stored = QString::number(fixed.toSecsSinceEpoch()) + u"_act.pdf"_s;
        // Comparing the whole listing also proves that the download left no second file behind.
        QCOMPARE(QDir(AppPaths::acts()).entryList(QDir::Files), QStringList{stored});
        QCOMPARE(m_court->sheet()->actReview()->parsed.number, u"А40-215566/2023"_s);
    }
};

PELLANOR_TEST_MAIN(tst_WebActPlugin, .app = TestMain::App::widgets, .home = true, .webEngine = true)

#include "tst_WebActPlugin.moc"
