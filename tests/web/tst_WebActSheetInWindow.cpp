// The in-app browser as a main window shows it: the intake controller's web sheet opens in the window's sheet
// host, and the act the page gives out closes it and comes back as the review sheet of that window.
#include "../intake/CourtTestSupport.h"
#include "../reader/ActReaderFixtures.h"
#include "../window/MainViewWindow.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CourtController.h"
#include "CourtSheetView.h"
#include "L10n.h"
#include "Lang.h"
#include "MainView.h"
#include "TaskStore.h"
#include "WebActSheet.h"
#include "Workspace.h"

#include <QOpenGLContext>
#include <QTest>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class tst_WebActSheetInWindow : public QObject
{
    Q_OBJECT

    LocalHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        Langs::setCurrent(Lang::en);
        TestHome::clear();
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_server.answers.insert(
            "/act.pdf", {200, ActReaderFixtures::pdfWithText({CourtActs::ruling()}), "application/pdf"});
    }

    void actComesBackAsReview()
    {
        // The launch made no OpenGL context; the browser makes the one the engine's contexts share before its
        // plug-in loads the engine.
        QVERIFY(!QOpenGLContext::globalShareContext());
        LocalMainView local;
        CourtController &court = local.court;
        MainView &view = local.view;
        view.resize(1200, 800);
        view.show();
        const QUuid target = QUuid::createUuid();
        court.setSheet(CourtSheet::web(m_server.url("/act.pdf"), target));
        QVERIFY(QTest::qWaitFor([&] { return view.sheetView() != nullptr; }, TestMain::hangGuardMs));
        QPointer<CourtSheetView> webSheet = view.sheetView();
        auto *browser = qobject_cast<WebActSheet *>(webSheet->content());
        QVERIFY(browser);
        QCOMPARE(browser->url(), m_server.url("/act.pdf"));
        QCOMPARE(browser->target(), std::optional<QUuid>(target));
        QCOMPARE(webSheet->windowTitle(), L(u"web.title"_s));
        QVERIFY(QOpenGLContext::globalShareContext());

        QVERIFY(QTest::qWaitFor(
            [&] { return court.sheet() && court.sheet()->kind() == CourtSheet::Kind::review; },
            TestMain::hangGuardMs));
        QVERIFY(QTest::qWaitFor([&] { return !webSheet; }, TestMain::hangGuardMs));
        QCOMPARE(court.sheet()->actReview()->parsed.number, u"А40-215566/2023"_s);
        QCOMPARE(court.sheet()->actReview()->target, std::optional<QUuid>(target));
        QVERIFY(QTest::qWaitFor(
            [&] { return view.sheetView() && view.sheetView()->kind().kind() == CourtSheet::Kind::review; },
            TestMain::hangGuardMs));
    }
};

PELLANOR_TEST_MAIN(tst_WebActSheetInWindow, .app = TestMain::App::widgets, .home = true, .webEngine = true)

#include "tst_WebActSheetInWindow.moc"
