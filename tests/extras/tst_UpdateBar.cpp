// The update banner in a real main view: it checks when the view appears, shows the offered version above the
// content and goes with "Later"; the TLS test server on 127.0.0.1 offers the build.
#include "../window/MainViewWindow.h"
#include "TestHome.h"
#include "TestMain.h"
#include "TestServer.h"

#include "CloudConfig.h"
#include "CourtController.h"
#include "L10n.h"
#include "Lang.h"
#include "MainView.h"
#include "Settings.h"
#include "TaskStore.h"
#include "UpdateBar.h"
#include "UpdateChecker.h"
#include "Workspace.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

class tst_UpdateBar : public QObject
{
    Q_OBJECT

    TestServer m_tls; // on a self-signed EC certificate of its own

private Q_SLOTS:
    void initTestCase()
    {
        Langs::setCurrent(Lang::en);
        QString why;
        QVERIFY2(m_tls.start(&why, u"ec"_s), qPrintable(why));
        TestHome::clear();
        // The server's key pinned, as a sign-in on it leaves it.
        Settings::app().setValue(CloudConfig::pinKey(m_tls.url()), m_tls.certificate()->keyFingerprint);
        QVERIFY(m_tls.rule(
            {{u"downloads"_s,
              QJsonObject{{u"linux"_s, QJsonObject{{u"build"_s, 8}, {u"version"_s, u"2.0"_s}}}}}}));
    }

    void bannerInTheMainView()
    {
        UpdateChecker checker({m_tls.url(), u"7"_s, {}});
        LocalMainView local;
        MainView &view = local.view;
        UpdateBar::follow(&view, checker);
        QVERIFY(!view.findChild<UpdateBar *>());
        QSignalSpy finished(&checker, &UpdateChecker::finished);
        view.show(); // appears: the check starts
        QVERIFY(finished.wait(TestMain::hangGuardMs));
        UpdateBar *bar = view.findChild<UpdateBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), L(u"upd.title"_s) + u" — 2.0"_s);
        QVERIFY(bar->isVisible());
        bar->findChild<QPushButton *>(u"updateLater"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return !view.findChild<UpdateBar *>(); }, TestMain::hangGuardMs));
        // Shown again (a rebuilt view): no second request within the day.
        view.hide();
        view.show();
        QCOMPARE(finished.count(), 1);
    }
};

PELLANOR_TEST_MAIN(tst_UpdateBar, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_UpdateBar.moc"
