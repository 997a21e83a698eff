/*
 * Builds the panel over case files and a task file in a test home and reads back its hearings,
 * label texts and task buttons. Before each slot the home is emptied, the language, time zone and
 * moment are fixed and a new task store is made, so the slots do not depend on each other.
 * Hearings are read from the files when the panel is shown, whereas task changes reach an open
 * panel through the store. One slot goes through the whole application and its tray instead and
 * uses the shared store.
 */
#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"

#include "DateText.h"
#include "L10n.h"
#include "MenuBarView.h"
#include "QuickAdd.h"
#include "RecordCoder.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "TrayIcon.h"
#include "VelmoraApp.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone kZone("Europe/Moscow");

// Takes Moscow time in March 2026 and returns UTC: at(5, 12, 0) is 09:00 UTC on 5 March.
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), kZone).toUTC();
}

// The number doubles as the name by which the tests recognise the case in the panel's list.
CourtCase withHearing(const QString &number, const QDateTime &when, bool hasTime = true)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.title = u"Предмет "_s + number;
    c.hearings.append(Hearing::create(when, hasTime));
    return c;
}

QStringList numbers(const QList<UpcomingHearing> &list)
{
    QStringList out;
    for (const UpcomingHearing &u : list)
        out.append(u.c.number);
    return out;
}

// Searches nested widgets as well, hidden ones included, so a text found here exists in the panel
// but is not proved visible.
QStringList labels(const QWidget *w)
{
    QStringList out;
    for (const QLabel *l : w->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            out.append(l->text());
    return out;
}

} // namespace

// The tray's panel on real case files and a real task store: the next hearings of all profiles, the open
// do-now tasks, ticking one off and adding one.
class tst_MenuBarView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TaskStore> m_store;

private Q_SLOTS:
    void init()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        Clock::setTimeZone(kZone);
        // Noon matters: a hearing at 09:00 on this day is already past by the hour but not by the
        // day.
        Clock::setNow(at(5, 12, 0));
        // One hour before the fixed moment: 08:00 UTC is 11:00 in Moscow.
        Settings::group().setValue(u"lastBackup"_s, u"2026-03-05T08:00:00Z"_s);
        m_store = std::make_unique<TaskStore>(TaskStore::defaultFile);
        m_store->setTasks({});
    }

    void cleanup()
    {
        m_store.reset();
        // Objects handed to deleteLater would otherwise live on into the next slot, after its home
        // has been emptied.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void nextFourOfAllProfiles()
    {
        // At 09:00 and 09:30 these two would come before P-tomorrow at 10:00 and take the second
        // and third place if they were not filtered out.
        CourtCase archived = withHearing(u"archived"_s, at(6, 9, 0));
        archived.archived = true;
        CourtCase postponed = withHearing(u"postponed"_s, at(6, 9, 30));
        postponed.hearings.first().postponed = true;
        QVERIFY(CaseStore::write({withHearing(u"L-late"_s, at(20, 10, 0)), archived, postponed,
                                  withHearing(u"L-today-morning"_s, at(5, 9, 0)),
                                  withHearing(u"L-yesterday"_s, at(4, 15, 0))},
                                 u"cases.json"_s));
        QVERIFY(CaseStore::write({withHearing(u"P-tomorrow"_s, at(6, 10, 0)),
                                  withHearing(u"P-week"_s, at(9, 14, 0)),
                                  withHearing(u"P-later"_s, at(25, 10, 0))},
                                 u"cases_profile.json"_s));
        // The last name has no file behind it; it must be passed over without losing the others.
        CaseFiles::setAllFiles({u"cases.json"_s, u"cases_profile.json"_s, u"cases_missing.json"_s});

        MenuBarView view(m_store.get());
        view.show();
        QCOMPARE(view.width(), MenuBarView::panelWidth);
        // Five of the eight hearings qualify, and P-later, the fifth by date, falls off. Today's
        // 09:00 hearing still counts at noon, while yesterday's does not. The files hold the cases
        // out of order, so the sequence comes from sorting across both.
        QCOMPARE(numbers(view.hearings()),
                 (QStringList{u"L-today-morning"_s, u"P-tomorrow"_s, u"P-week"_s, u"L-late"_s}));
        const QStringList shown = labels(&view);
        QVERIFY(shown.contains(L(u"w.hearings"_s)));
        QVERIFY(shown.contains(u"P-week"_s));
        QVERIFY(!shown.contains(L(u"w.none"_s)));
    }

    void datesWithAndWithoutTime()
    {
        const Hearing timed = Hearing::create(at(9, 14, 30), true);
        const Hearing allDay = Hearing::create(at(9, 0, 0), false);
        QCOMPARE(MenuBarView::dateText(allDay), DateText::format(allDay.date, u"dMMM"_s));
        QVERIFY(MenuBarView::dateText(timed).startsWith(u"Mar 9"_s));
        // The moment is 11:30 UTC, shown as 14:30 Moscow time on a 12-hour clock in English and on
        // a 24-hour clock in Russian.
        QVERIFY(MenuBarView::dateText(timed).contains(u"2:30"_s));
        QVERIFY(!MenuBarView::dateText(allDay).contains(u":"_s));
        Langs::setCurrent(Lang::ru);
        QVERIFY(MenuBarView::dateText(timed).contains(u"14:30"_s));
        QVERIFY(MenuBarView::dateText(allDay).contains(u"мар"_s));
    }

    void noHearings()
    {
        CaseFiles::setAllFiles({u"cases_missing.json"_s});
        // Neither a listed file that does not exist nor a hearing four days before the fixed day
        // may give an entry.
        QVERIFY(CaseStore::write({withHearing(u"past"_s, at(1, 10, 0))}, u"cases.json"_s));
        MenuBarView view(m_store.get());
        view.show();
        QVERIFY(view.hearings().isEmpty());
        QVERIFY(labels(&view).contains(L(u"w.none"_s)));
    }

    void eachOpeningReadsTheFilesAgain()
    {
        MenuBarView view(m_store.get());
        view.show();
        QCOMPARE(view.tick(), 1);
        QVERIFY(view.hearings().isEmpty());
        QVERIFY(CaseStore::write({withHearing(u"new"_s, at(7, 10, 0))}, u"cases.json"_s));
        // Only a new showing counts as an opening: tick goes from 1 to 2, and the file written in
        // between is read.
        view.hide();
        view.show();
        QCOMPARE(view.tick(), 2);
        QCOMPARE(numbers(view.hearings()), QStringList{u"new"_s});
    }

    void tickingOffADoNowTask()
    {
        MatrixTask done = MatrixTask::create(u"already done"_s, Quadrant::doNow);
        done.done = true;
        const MatrixTask call = MatrixTask::create(u"Позвонить в суд"_s, Quadrant::doNow, at(6, 10, 0));
        const MatrixTask undated = MatrixTask::create(u"Без срока"_s, Quadrant::doNow);
        const MatrixTask plan = MatrixTask::create(u"plan"_s, Quadrant::plan);
        // The undated task is stored before the dated one, so the order checked below cannot come
        // from the store.
        m_store->setTasks({undated, done, plan, call});

        MenuBarView view(m_store.get());
        view.show();
        QCOMPARE(view.taskButtons().size(), 2);
        // Open do-now tasks by due date, the undated last.
        QCOMPARE(view.taskButtons().at(0)->text(), u"Позвонить в суд"_s);
        QCOMPARE(view.taskButtons().at(1)->text(), u"Без срока"_s);

        // The click marks the task as done and the buttons are renewed at once. Index 0 then
        // belongs to the other task, so buttons must be fetched again after each change.
        view.taskButtons().at(0)->click();
        QCOMPARE(view.taskButtons().size(), 1);
        QCOMPARE(view.taskButtons().at(0)->text(), u"Без срока"_s);
        // Reads the file instead of the store, to show that the change is already saved when the
        // click returns.
        QFile file(m_store->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto saved = RecordCoder::decodeTasks(file.readAll());
        QVERIFY(saved);
        for (const MatrixTask &t : *saved)
            if (t.id == call.id)
                QVERIFY(t.done);
    }

    void addingADoNowTask()
    {
        MenuBarView view(m_store.get());
        view.show();
        QVERIFY(view.taskButtons().isEmpty());
        QCOMPARE(view.quickAdd()->quadrant(), Quadrant::doNow);
        // The blanks and the tab must be gone from the stored title.
        view.quickAdd()->field()->setText(u"  Подать ходатайство \t"_s);
        QVERIFY(view.quickAdd()->submit());
        QCOMPARE(view.taskButtons().size(), 1);
        QCOMPARE(view.taskButtons().first()->text(), u"Подать ходатайство"_s);
        // A quick task is due at the moment it is added, which can be compared exactly because the
        // clock is fixed.
        QCOMPARE(m_store->tasks().first().due, std::optional<QDateTime>(Clock::now()));
    }

    void trayPanel()
    {
        // With or without a tray on this desktop, the panel opens the same way the icon's click opens it.
        SettingsWatch::shared().check();
        WorkspaceManager manager(nullptr);
        VelmoraApp::Options options;
        options.manager = &manager;
        VelmoraApp app(options);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(app.tray(), TestMain::hangGuardMs);
        // The application works on the shared store, so a task put into m_store would not show
        // here.
        TaskStore::shared().setTasks({MatrixTask::create(u"Ответить на иск"_s, Quadrant::doNow)});
        // The QPointer turns null when the panel is deleted; the wait after the language change
        // uses this to see the old panel go.
        QPointer<MenuBarView> panel = app.tray()->showPanel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->windowType(), Qt::Popup);
        QCOMPARE(panel->taskButtons().size(), 1);
        QVERIFY(labels(panel).contains(u"Upcoming hearings"_s));
        panel->close();

        // A new language: the next opening shows a panel built in it.
        Langs::setCurrent(Lang::ru);
        SettingsWatch::shared().check();
        QTRY_VERIFY(!panel);
        panel = app.tray()->showPanel();
        QVERIFY(labels(panel).contains(L(u"w.hearings"_s)));
        // Guards the check above: if the Russian text fell back to English, both sides would agree
        // and prove nothing.
        QCOMPARE(L(u"w.hearings"_s) == u"Upcoming hearings"_s, false);
        // This setting is process-wide; without it, closing the last window could end the event
        // loop of a later slot.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void followsChangesMadeElsewhere()
    {
        MenuBarView view(m_store.get());
        view.show();
        // There is no hide and show here, so the open panel has to follow the store by itself.
        m_store->add(MatrixTask::create(u"from the matrix"_s, Quadrant::doNow));
        QCOMPARE(view.taskButtons().size(), 1);
        m_store->toggle(m_store->tasks().first().id);
        QVERIFY(view.taskButtons().isEmpty());
    }
};

PELLANOR_TEST_MAIN(tst_MenuBarView, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_MenuBarView.moc"
