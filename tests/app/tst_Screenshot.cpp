#include "CaseStore.h"
#include "Clock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppTheme.h"
#include "L10n.h"
#include "MainView.h"
#include "SectionTab.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "ToastView.h"
#include "Toasts.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// A main window rendered on a real X server (the virtual one of the test run) in Russian and in Armenian,
// with a toast in each, saved as PNG files in the build folder for people to look at. Nothing is compared
// pixel by pixel; the test checks only that the texts fit where they are drawn.
class tst_Screenshot : public QObject
{
    Q_OBJECT

    static QString folder() { return QStringLiteral(QT_TESTCASE_BUILDDIR) + u"/screenshots"_s; }

    // What the X server shows once it shows what the window drew (its own rendering when the server cannot be
    // read back).
    static QImage shoot(QWidget *w, QWidget *probe)
    {
        w->repaint();
        const QImage drawn = w->grab().toImage();
        const QPoint at = probe->mapTo(w, probe->rect().center()) * w->devicePixelRatio();
        QImage shot;
        const bool shown = QTest::qWaitFor(
            [&] {
                shot = w->screen()->grabWindow(w->winId()).toImage();
                return !shot.isNull() && shot.size() == drawn.size() && shot.pixel(at) == drawn.pixel(at);
            },
            5000);
        return shown ? shot : drawn;
    }

    static bool fits(QWidget *w, const QString &text, const QFont &font)
    {
        return QFontMetrics(font).horizontalAdvance(text) <= w->width() + 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X server (DISPLAY)");
        QDir().mkpath(folder());
    }

    void render_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<QString>("file");
        QTest::newRow("ru ivory") << Lang::ru << AppTheme::ivory << u"main_ru_ivory"_s;
        QTest::newRow("hy sage") << Lang::hy << AppTheme::sage << u"main_hy_sage"_s;
        QTest::newRow("hy midnight") << Lang::hy << AppTheme::midnight << u"main_hy_midnight"_s;
    }
    void render()
    {
        QFETCH(Lang, lang);
        QFETCH(AppTheme, theme);
        QFETCH(QString, file);
        TestHome::clear();
        Langs::setCurrent(lang);
        AppThemes::setCurrent(theme);
        SettingsWatch::shared().check();

        WorkspaceManager manager(nullptr);
        std::shared_ptr<Workspace> local = manager.workspace(Workspace::localID);
        QList<CourtCase> cases;
        for (int i = 0; i < 3; ++i) {
            CourtCase c = CourtCase::blank();
            c.number = u"А40-%1/2025"_s.arg(1000 + i);
            c.court = lang == Lang::hy ? u"Երևան քաղաքի ընդհանուր իրավասության դատարան"_s
                                       : u"Арбитражный суд города Москвы"_s;
            c.hearings.append(Hearing::create(Clock::now().addDays(i + 1)));
            cases.append(c);
        }
        local->store().setCases(cases);

        VelmoraApp app(VelmoraApp::Options{&manager, false});
        app.start();
        WindowRoot *w = app.windows().first();
        QVERIFY(QTest::qWaitForWindowExposed(w, TestMain::hangGuardMs));
        QTRY_VERIFY(w->hasContent());
        MainView *view = w->workspaceWindow()->mainView();
        // The first shot without a toast (the day's first backup may have raised one), the second with one.
        Toasts::shared().expire(Toasts::shared().message());
        QTRY_VERIFY(!view->toast()->isVisible());

        for (AppSection s : {AppSection::hearings, AppSection::matrix}) {
            SectionTab *tab = view->tab(s);
            const QString title = L(s == AppSection::hearings ? u"sec.hearings"_s : u"sec.matrix"_s);
            QCOMPARE(tab->text(), title);
            // The tab is at least as wide as its title, icon and count need: nothing is cut off.
            QVERIFY2(tab->width() >= tab->sizeHint().width(), qPrintable(title));
            const auto labels = tab->findChildren<QLabel *>();
            for (QLabel *l : labels)
                if (l->text() == title)
                    QVERIFY2(fits(l, title, l->font()), qPrintable(title));
        }
        QCOMPARE(view->tab(AppSection::hearings)->count(), 3);
        const QImage plain = shoot(w, view->tab(AppSection::hearings));
        QVERIFY(plain.save(folder() + u'/' + file + u".png"_s));
        qInfo("%s", qPrintable(folder() + u'/' + file + u".png"_s));
        // Dark themes draw light text on a dark panel, light themes the reverse.
        const QColor panel =
            plain.pixelColor(view->mapTo(w, QPoint(view->width() - 60, view->height() - 60)));
        QCOMPARE(panel.lightness() < 128, AppThemes::isDark(theme));

        Toasts::shared().show(L(u"backup.ok"_s) + u"\nbackup_2025-03-05_12-00-00.json"_s);
        QTRY_VERIFY(view->toast()->isVisible());
        // Let the toast settle where it rests.
        QTRY_VERIFY(view->toast()->y() > 0 && view->toast()->y() <= ToastView::topOffset);
        const auto moving = [toast = view->toast()] {
            const auto motions = toast->findChildren<QAbstractAnimation *>();
            return std::any_of(motions.cbegin(), motions.cend(), [](const QAbstractAnimation *a) {
                return a->state() == QAbstractAnimation::Running;
            });
        };
        QTRY_VERIFY(!moving());
        QVERIFY(qAbs(view->toast()->geometry().center().x() - view->width() / 2) <= 1);
        QVERIFY(shoot(w, view->toast()).save(folder() + u'/' + file + u"_toast.png"_s));
        Toasts::shared().expire(Toasts::shared().message());
    }
};

// A real X server when there is one; the test skips itself otherwise.
PELLANOR_TEST_MAIN(tst_Screenshot, .app = TestMain::App::widgets, .home = true, .display = true)

#include "tst_Screenshot.moc"
