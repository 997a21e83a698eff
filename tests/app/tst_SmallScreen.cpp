#include "AppRun.h"
#include "TestMain.h"

#include "CaseListView.h"
#include "CaseRowDelegate.h"
#include "CaseStore.h"
#include "Col.h"
#include "Demo.h"
#include "DemoSamples.h"
#include "DropBar.h"
#include "HearingsPage.h"
#include "L10n.h"
#include "MainView.h"
#include "MatrixPage.h"
#include "PillButton.h"
#include "QuadrantCard.h"
#include "Settings.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "StatCard.h"
#include "TaskList.h"
#include "TaskListModel.h"
#include "TaskStore.h"
#include "WindowGeometry.h"
#include "WindowPlace.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDataStream>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

MainView *viewOf(WindowRoot *w)
{
    return w && w->workspaceWindow() ? w->workspaceWindow()->mainView() : nullptr;
}

// A few tasks more than a card shows at once in every quadrant.
QList<MatrixTask> fourEach()
{
    QList<MatrixTask> tasks;
    for (Quadrant q : Quadrants::all())
        for (int i = 1; i <= 4; ++i)
            tasks.append(MatrixTask::create(u"Task %1 of quadrant %2"_s.arg(i).arg(Quadrants::number(q)), q));
    return tasks;
}

// The buttons of a view cut short by their own width or by their parent's edges.
QStringList clippedButtons(QWidget *view)
{
    QStringList out;
    for (QAbstractButton *b : view->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(view) || b->text().isEmpty())
            continue;
        const bool narrow = b->width() < b->sizeHint().width();
        const bool outside = !b->parentWidget()->rect().contains(b->geometry());
        if (narrow || outside)
            out.append(u"%1 %2/%3%4"_s.arg(b->text())
                           .arg(b->width())
                           .arg(b->sizeHint().width())
                           .arg(outside ? u" outside"_s : QString()));
    }
    return out;
}

} // namespace

// The application on a small laptop's screen of 1024×700 (this test's offscreen screen): windows fitted to
// it, and what the hearings list, the task matrix and the buttons keep in sight at that size.
class tst_SmallScreen : public QObject
{
    Q_OBJECT

    AppRun m_run;

    // The first window at `size` (its inner size), its content built, on `section`.
    MainView *shown(WindowRoot *w, QSize size, AppSection section)
    {
        if (!AppRun::ready(w))
            return nullptr;
        w->setMinimumSize(w->minimumSize().boundedTo(size));
        w->resize(size);
        MainView *view = viewOf(w);
        view->setSection(section);
        QCoreApplication::processEvents();
        return view;
    }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 700)); }

    void init() { AppRun::freshHome(); }
    void cleanup() { m_run.reset(); }

    // A window kept at 1440×900 on a larger screen comes back inside this one, shrunk to it.
    void restoredOversizedWindowFits()
    {
        // The place as a window of that size writes it (this screen does not hold it back).
        QByteArray saved;
        {
            QWidget probe;
            probe.setGeometry(42, 62, 1436, 896);
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe, TestMain::hangGuardMs));
            QCOMPARE(probe.frameGeometry().size(), QSize(1440, 900));
            saved = probe.saveGeometry();
        }
        Settings::app().setValue(WindowGeometry::settingsKey(u"main1"_s),
                                 QString::fromLatin1(saved.toBase64()));

        WindowRoot *w = AppRun::ready(m_run.start().windows().value(0));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w, TestMain::hangGuardMs));
        QVERIFY2(screenArea().contains(w->frameGeometry()),
                 qPrintable(u"%1,%2 %3×%4"_s.arg(w->frameGeometry().x())
                                .arg(w->frameGeometry().y())
                                .arg(w->frameGeometry().width())
                                .arg(w->frameGeometry().height())));
        QCOMPARE(w->frameGeometry().size(), screenArea().size());
    }

    // Without a kept place the first window opens inside the screen, and so does the one Ctrl+N opens, a step
    // further on.
    void newWindowsOpenInside()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *first = AppRun::ready(app.windows().value(0));
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first, TestMain::hangGuardMs));
        QVERIFY(screenArea().contains(first->frameGeometry()));
        first->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(first, TestMain::hangGuardMs));
        QTest::keySequence(first, QKeySequence::New);
        QTRY_COMPARE(app.windows().size(), 2);
        WindowRoot *second = AppRun::ready(app.windows().value(1));
        QVERIFY(second);
        QVERIFY(QTest::qWaitForWindowExposed(second, TestMain::hangGuardMs));
        QVERIFY(screenArea().contains(second->frameGeometry()));
        QVERIFY(second->frameGeometry().topLeft() != first->frameGeometry().topLeft());
    }

    // The demonstration's arrangement of 1440×900 gives way to the screen.
    void demonstrationWindowsFit()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().value(0));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w, TestMain::hangGuardMs));
        Demo::arrangeWindows(app);
        QVERIFY(screenArea().contains(w->frameGeometry()));
        QCOMPARE(w->frameGeometry(), screenArea());
        QVERIFY2(Demo::windowsLine().contains(u"WindowRoot (0.0, 0.0, 1024.0, 700.0) visible=true"_s),
                 qPrintable(Demo::windowsLine()));
    }

    // The hearings list at the screen's size and at the window's least size: the subject, the judge and the
    // parties one under the other in a column wide enough for their words, and rows whole in sight.
    void hearingsStayReadable_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("wholeRows");
        for (Lang lang : {Lang::en, Lang::hy, Lang::ar}) {
            QTest::addRow("%s, the whole screen", qPrintable(Langs::code(lang)))
                << static_cast<int>(lang) << QSize(1020, 696) << 2;
            QTest::addRow("%s, the least size", qPrintable(Langs::code(lang)))
                << static_cast<int>(lang) << QSize(984, 640) << 1;
        }
    }
    void hearingsStayReadable()
    {
        QFETCH(int, lang);
        QFETCH(QSize, size);
        QFETCH(int, wholeRows);
        Langs::setCurrent(static_cast<Lang>(lang));
        SettingsWatch::shared().check();
        WindowRoot *w = m_run.start().windows().value(0);
        MainView *view = shown(w, size, AppSection::hearings);
        QVERIFY(view);
        w->workspace()->store().setCases(DemoSamples::cases());
        auto *page = qobject_cast<HearingsPage *>(view->page(AppSection::hearings));
        QVERIFY(page);
        QTRY_VERIFY(!page->isEmptyShown());
        CaseListView *list = page->list();
        list->doItemsLayout();
        QCoreApplication::processEvents();
        int whole = 0;
        for (const CourtCase &c : w->workspace()->store().cases()) {
            const QRect row = list->rowRect(c.id);
            if (!row.isValid())
                continue;
            const CaseRowDelegate::Geometry g = CaseRowDelegate::Geometry::of(row, page->layoutDirection());
            QVERIFY(g.stacked);
            QVERIFY2(g.subject.width() >= Col::minFlex, qPrintable(QString::number(g.subject.width())));
            QCOMPARE(g.parties.width(), g.subject.width());
            if (list->viewport()->rect().contains(row))
                ++whole;
        }
        QVERIFY2(whole >= wholeRows, qPrintable(QString::number(whole)));
        // The hint's first line, the whole of it in the tool tip; the statistics step aside.
        QVERIFY(page->dropBar()->isHintCut());
        QCOMPARE(page->dropBar()->toolTip(), page->dropBar()->hint());
        QVERIFY(!page->stat(u"st.hToday"_s)->isVisible());
    }

    // At the screen's size and at the window's least size each quadrant shows three tasks at least.
    void matrixShowsThreeTasksPerQuadrant_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("the whole screen") << QSize(1020, 696);
        QTest::newRow("the least size") << QSize(984, 640);
    }
    void matrixShowsThreeTasksPerQuadrant()
    {
        QFETCH(QSize, size);
        TaskStore::shared().setTasks(fourEach());
        MainView *view = shown(m_run.start().windows().value(0), size, AppSection::matrix);
        QVERIFY(view);
        auto *page = qobject_cast<MatrixPage *>(view->page(AppSection::matrix));
        QVERIFY(page);
        for (Quadrant q : Quadrants::all()) {
            TaskList *list = page->card(q)->list();
            QCOMPARE(list->taskModel()->rowCount(), 4);
            const QRect third = list->visualRect(list->taskModel()->index(2));
            QVERIFY2(
                list->viewport()->rect().contains(third),
                qPrintable(u"quadrant %1: list %2 high"_s.arg(Quadrants::number(q)).arg(list->height())));
        }
    }

    // The settings' language list, opened, shows all its entries whole on this screen.
    void languageListShowsEveryEntry_data() { noButtonClipped_data(); }
    void languageListShowsEveryEntry()
    {
        QFETCH(int, lang);
        Langs::setCurrent(static_cast<Lang>(lang));
        SettingsWatch::shared().check();
        VelmoraApp &app = m_run.start();
        QVERIFY(AppRun::ready(app.windows().value(0)));
        SettingsWindow *settings = app.showSettings();
        QVERIFY(QTest::qWaitForWindowExposed(settings, TestMain::hangGuardMs));
        QComboBox *box = settings->view()->languagePicker();
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(list->window(), TestMain::hangGuardMs));
        for (int i = 0; i < box->count(); ++i) {
            const QRect item = list->visualRect(box->model()->index(i, 0));
            QVERIFY2(item.top() >= 0 && item.bottom() <= list->viewport()->rect().bottom(),
                     qPrintable(box->itemText(i)));
        }
        const QRect onScreen(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
        QVERIFY(screenArea().contains(onScreen));
        box->hidePopup();
    }

    // So does the sidebar's language menu, opened from its button at the foot of the window.
    void sidebarLanguageMenuShowsEveryEntry()
    {
        MainView *view = shown(m_run.start().windows().value(0), QSize(1020, 696), AppSection::hearings);
        QVERIFY(view);
        QToolButton *button = view->findChild<QToolButton *>(u"languageMenu"_s);
        QVERIFY(button);
        QMenu *menu = button->menu();
        // The button opens its menu in a loop of its own: what the menu shows is taken there, then it closes.
        QRect shownAt;
        QStringList cut;
        QTimer::singleShot(0, menu, [&] {
            if (!QTest::qWaitForWindowExposed(menu, TestMain::hangGuardMs))
                return;
            shownAt = menu->geometry();
            for (QAction *a : menu->actions())
                if (!menu->rect().contains(menu->actionGeometry(a)))
                    cut.append(a->text());
            menu->close();
        });
        button->showMenu();
        QVERIFY(shownAt.isValid());
        QVERIFY2(screenArea().contains(shownAt), qPrintable(u"%1,%2 %3×%4"_s.arg(shownAt.x())
                                                                .arg(shownAt.y())
                                                                .arg(shownAt.width())
                                                                .arg(shownAt.height())));
        QCOMPARE(menu->actions().size(), Langs::all().size());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    // No button is cut short, in any language, on either page.
    void noButtonClipped_data()
    {
        QTest::addColumn<int>("lang");
        for (Lang lang : Langs::all())
            QTest::newRow(qPrintable(Langs::code(lang))) << static_cast<int>(lang);
    }
    void noButtonClipped()
    {
        QFETCH(int, lang);
        Langs::setCurrent(static_cast<Lang>(lang));
        SettingsWatch::shared().check();
        TaskStore::shared().setTasks(fourEach());
        MainView *view = shown(m_run.start().windows().value(0), QSize(984, 640), AppSection::hearings);
        QVERIFY(view);
        auto *hearings = qobject_cast<HearingsPage *>(view->page(AppSection::hearings));
        QVERIFY(hearings);
        for (const QString &key : {u"act.link"_s, u"act.text"_s, u"act.file"_s, u"act.manual"_s}) {
            PillButton *b = hearings->dropBar()->button(key);
            QVERIFY2(hearings->dropBar()->rect().contains(b->geometry()), qPrintable(b->text()));
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        }
        QStringList clipped = clippedButtons(view);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u", "_s)));
        view->setSection(AppSection::matrix);
        QCoreApplication::processEvents();
        clipped = clippedButtons(view);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u", "_s)));
    }
};

PELLANOR_TEST_MAIN(tst_SmallScreen, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_SmallScreen.moc"
