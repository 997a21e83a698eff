/*
 * Runs a WidgetHost against files in a test home and checks what its widgets show, when they
 * reload and what the host writes back. Each case begins with two open tasks on disk and a host
 * whose widgets have all applied a first timeline. A case then changes a store, a setting, the
 * clock or a window, or hands a timeline straight to an instance. Answers arrive through the event
 * loop, so a case that expects a reload mostly notes the applied counts first and polls until they
 * have grown. The clock and the two manual timers are shared by the whole process, and cleanup()
 * puts them back.
 */
#include "AppPaths.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "L10n.h"
#include "Lang.h"
#include "PauseTimer.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "ViewPalette.h"
#include "WakeTimer.h"
#include "WidgetAutostart.h"
#include "WidgetHost.h"
#include "WidgetInstance.h"
#include "WidgetReload.h"
#include "WidgetWindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The host with the real plug-in, offscreen: placing, reloading on the application's signal and on changed
// files, and a task completed from its button.
class tst_WidgetHost : public QObject
{
    Q_OBJECT

    MatrixTask m_first, m_second;
    // Held by pointer so that a case can end one host and start another on the same placements
    // file.
    std::unique_ptr<WidgetHost> m_host;

    // Lies one level above the container, and init() removes it by a step of its own.
    QString placements() const { return AppPaths::container() + u"/../host-widgets.json"_s; }

    // Gives the first instance of the kind in placement order, or null when none is placed.
    // Callers use the result unchecked, so a case must not ask for a kind it has removed.
    WidgetInstance *instance(const QString &kind) const
    {
        for (WidgetInstance *i : m_host->instances())
            if (i->descriptor().kind() == kind)
                return i;
        return nullptr;
    }

    // The view's class comes with the plug-in, so its texts are read by property name and not
    // through a cast. A view without that property gives an empty list.
    static QStringList texts(const WidgetInstance *i) { return i->view()->property("texts").toStringList(); }

    std::unique_ptr<WidgetHost> startHost()
    {
        auto host = std::make_unique<WidgetHost>();
        // The order matters: restore() needs to know the file to read and the widget kinds the
        // plug-in brings. A failed load is only logged here, and the checks in init() are what
        // stop the case.
        host->setPlacementsFile(placements());
        QString error;
        if (!host->load(QStringLiteral(TAVRIN_PLUGIN_PATH), &error))
            qWarning() << error;
        host->restore();
        return host;
    }

    // Waits until every widget shows a timeline newer than `applied` (per instance, in placement order).
    bool settledAfter(const QList<int> &applied) const
    {
        // Counts are matched by position, so no widget may be added or removed between
        // appliedNow() and this call. With {2, 3} noted, {3, 3} is not settled yet, because the
        // second count has not grown. A position missing from `applied` counts as 0, so {} waits
        // for the first timeline of every instance.
        for (qsizetype i = 0; i < m_host->instances().size(); ++i)
            if (m_host->instances().at(i)->timelinesApplied() <= applied.value(i, 0))
                return false;
        return true;
    }

    QList<int> appliedNow() const
    {
        QList<int> out;
        for (const WidgetInstance *i : m_host->instances())
            out.append(i->timelinesApplied());
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // The tasks are written before the host starts, so its first timelines already hold them
        // and no case begins with a reload still owed to this setup.
        TestHome::clear();
        QFile::remove(placements());
        Settings::group().setValue(u"lastBackup"_s, u"2100-01-01T00:00:00Z"_s); // no backups in these tests
        m_first = MatrixTask::create(u"Draft the appeal"_s, Quadrant::doNow);
        m_second = MatrixTask::create(u"Call the court"_s, Quadrant::doNow);
        {
            TaskStore store(TaskStore::defaultFile);
            store.setTasks({m_first, m_second});
        }
        m_host = startHost();
        // Checked before the wait, because settledAfter({}) is true at once for a host with no
        // instances and a plug-in that failed to load would slip through.
        QVERIFY(!m_host->widgets().isEmpty());
        QTRY_VERIFY(settledAfter({}));
    }

    void cleanup()
    {
        // Qt Test runs this after a failed case too, so manual timers and a set clock do not leak
        // into the next one. The host goes before the clock is freed and so never sees the time
        // jump back.
        PauseTimer::setManual(false);
        WakeTimer::setManual(false);
        m_host.reset();
        Clock::setNow(std::nullopt);
    }

    void placesOneOfEach()
    {
        // init() removed the placements file, so this is what restore() places when it has nothing
        // to read.
        QCOMPARE(m_host->instances().size(), 2);
        QCOMPARE(m_host->instances().at(0)->descriptor().kind(), u"HearingsWidget"_s);
        QCOMPARE(m_host->instances().at(1)->descriptor().kind(), u"Tavrin"_s);
        for (WidgetInstance *i : m_host->instances()) {
            QCOMPARE(i->family(), WidgetFamily::systemMedium);
            QVERIFY(i->window()->isVisible());
            QCOMPARE(i->window()->size(), WidgetFamilies::size(WidgetFamily::systemMedium));
            QVERIFY(i->window()->windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(!i->window()->grab().toImage().isNull());
        }
        // The order other cases index into: quadrant number, title, open count, then the rows.
        // Their mid(2, 2) is therefore the first card's count and its first row.
        QCOMPARE(texts(instance(u"Tavrin"_s)).mid(0, 5),
                 (QStringList{u"1"_s, L(u"q1"_s), u"2"_s, u"Draft the appeal"_s, u"Call the court"_s}));
        QCOMPARE(texts(instance(u"HearingsWidget"_s)), (QStringList{L(u"w.hearings"_s), L(u"w.none"_s)}));
    }

    void reloadPolicies()
    {
        const WidgetInstance *tasks = instance(u"Tavrin"_s);
        const WidgetInstance *hearings = instance(u"HearingsWidget"_s);
        QVERIFY(tasks->reloadAt() && hearings->reloadAt());
        // Reload dates are measured from the date of the shown entry, not from the moment the
        // answer came. An entry of 10:00 reloads at 10:15 for the tasks and at 11:00 for the
        // hearings.
        QCOMPARE(tasks->shownEntry()->date.secsTo(*tasks->reloadAt()), 900);
        QCOMPARE(hearings->shownEntry()->date.secsTo(*hearings->reloadAt()), 3600);
    }

    void reloadsOnTheApplicationsSignal()
    {
        // The request travels over the session bus. Without one there is nothing to hear, so the
        // case is skipped and not failed.
        if (!m_host->isListening())
            QSKIP("no session bus");
        const int reloads = m_host->reloads();
        const QList<int> applied = appliedNow();
        // Must come before the request. A pause running on its own could end before the reload
        // count is compared, and the check that nothing has reloaded yet would fail by chance.
        PauseTimer::setManual(true);
        WidgetReload::request(); // what every store save of the application sends
        // The reload waits for the pause that gathers a burst of requests into one.
        QTRY_VERIFY(PauseTimer::pending() > 0);
        QCOMPARE(m_host->reloads(), reloads);
        PauseTimer::fireAll();
        QTRY_VERIFY(settledAfter(applied));
        QVERIFY(m_host->reloads() > reloads);
    }

    void reloadsWhenTheTaskFileIsReplaced()
    {
        // Written without any signal, as another program would: the folder watch notices.
        const QList<int> applied = appliedNow();
        MatrixTask third = MatrixTask::create(u"New task"_s, Quadrant::doNow);
        // QSaveFile writes a temporary file and renames it over the old one on commit, so the
        // watch has to cope with a file that is replaced and not written in place.
        QSaveFile file(AppPaths::container() + u"/tasks.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RecordCoder::encodeTasks({third}));
        QVERIFY(file.commit());
        QTRY_COMPARE(texts(instance(u"Tavrin"_s)).mid(2, 2), (QStringList{u"1"_s, u"New task"_s}));
        // Not polled: once the new row shows, the other widget must have applied its newer
        // timeline as well.
        QVERIFY(settledAfter(applied));
    }

    void anUnchangedTaskListKeepsItsView()
    {
        // The application saves its cases; the host reloads every widget, and the tasks are as they were.
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        // QPointer turns null when the view is deleted, so a kept view can be told from a new one
        // that happens to get the same address.
        const QPointer<QWidget> view = tasks->view();
        const WidgetEntryPtr shown = tasks->shownEntry();
        QList<int> applied = appliedNow();
        CaseStore(u"cases.json"_s).setCases({CourtCase::blank()});
        m_host->reloadAll();
        QTRY_VERIFY(settledAfter(applied));
        // The entry is a new object while the view stays, so the view is kept because the content
        // is equal, not because the reload was skipped.
        QVERIFY(tasks->shownEntry() != shown);
        QCOMPARE(tasks->view(), view.data());

        applied = appliedNow();
        // Now the content differs: one task is gone, the count falls from 2 to 1 and a new view
        // has to replace the old one.
        TaskStore(TaskStore::defaultFile).setTasks({m_second});
        m_host->reloadAll();
        QTRY_VERIFY(settledAfter(applied));
        QTRY_VERIFY(view.isNull());
        QCOMPARE(texts(tasks).mid(2, 2), (QStringList{u"1"_s, u"Call the court"_s}));
    }

    void themeChangeRedrawsOnReload()
    {
        Settings::group().setValue(u"theme"_s, u"graphite"_s);
        WidgetReload::request();
        WidgetWindow *w = instance(u"Tavrin"_s)->window();
        QTRY_VERIFY(w->isDark());
        // Compared once and without polling, so the background has to change together with
        // isDark().
        QCOMPARE(w->background(), ViewPalette::color(ThemeColors::of(AppTheme::graphite).glass, 0.92));
    }

    void aStaleAnswerIsDropped()
    {
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        const int applied = tasks->timelinesApplied();
        WidgetTimeline empty;
        // The first argument is the generation the answer belongs to. After init() has waited for
        // a timeline the current one is past 0, so this answer is late and must not replace what
        // is shown.
        tasks->deliver(0, empty);
        QCOMPARE(tasks->timelinesApplied(), applied);
    }

    void timelinesAreFollowed()
    {
        // Checked right after each hand-over, before any other answer can arrive.
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        const QDateTime now = Clock::now();
        // Bare entries with a date and no tasks are enough, because only the choice of entry and
        // the reload date are looked at.
        const auto past = std::make_shared<const WidgetEntry>(now.addSecs(-10));
        const auto latest = std::make_shared<const WidgetEntry>(now.addSecs(-1));
        const auto future = std::make_shared<const WidgetEntry>(now.addSecs(600));
        WidgetTimeline t;
        t.entries = {past, latest, future};
        t.policy.kind = WidgetReloadPolicy::Kind::atEnd;
        // Passing the current generation makes the hand-over count as the awaited answer; any
        // older number would be dropped, as in aStaleAnswerIsDropped().
        tasks->deliver(tasks->generation(), t);
        QCOMPARE(tasks->shownEntry(), WidgetEntryPtr(latest)); // the latest entry whose time has come
        QCOMPARE(*tasks->reloadAt(), future->date);            // at the end of the timeline

        t.entries = {future};
        tasks->deliver(tasks->generation(), t);
        QCOMPARE(tasks->shownEntry(), WidgetEntryPtr(future)); // none has come yet: the first
        QCOMPARE(*tasks->reloadAt(), future->date);

        t.policy.kind = WidgetReloadPolicy::Kind::never;
        tasks->deliver(tasks->generation(), t);
        QVERIFY(!tasks->reloadAt());

        t.policy = WidgetReloadPolicy::after(now.addSecs(-5)); // a date gone by is pushed back
        tasks->deliver(tasks->generation(), t);
        // A lower bound and not an exact date, since the clock has moved on from `now` by the time
        // deliver() runs.
        QVERIFY(*tasks->reloadAt() >= now.addSecs(WidgetInstance::minimumReloadSeconds));
    }

    // The entry whose moment comes is shown then: the widget wakes for it, with no new timeline. A timeline
    // that asks for no reload leaves no wake-up of an earlier one behind.
    void nextEntryShowsAtItsMoment()
    {
        // Set before the first delivery, so that the wake-ups it asks for wait for fireAll() and
        // do not run on real time.
        WakeTimer::setManual(true);
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        const QDateTime now = Clock::now();
        Clock::setNow(now);
        const auto shown = std::make_shared<const WidgetEntry>(now.addSecs(-60));
        const auto next = std::make_shared<const WidgetEntry>(now.addSecs(600));
        WidgetTimeline t;
        t.entries = {shown, next};
        // This first delivery asks for a reload at the moment of `next`, and the second one has to
        // take it back. If the old wake-up stayed, fireAll() would run it as well and the
        // generation would go up.
        t.policy.kind = WidgetReloadPolicy::Kind::atEnd;
        tasks->deliver(tasks->generation(), t);
        t.policy.kind = WidgetReloadPolicy::Kind::never;
        tasks->deliver(tasks->generation(), t);
        const quint64 generation = tasks->generation();
        QCOMPARE(tasks->shownEntry(), WidgetEntryPtr(shown));

        // The clock moves before the timers fire, because the entry is chosen by the current time.
        // Fired at the old time, the widget would go on showing `shown`.
        Clock::setNow(next->date);
        QVERIFY(WakeTimer::fireAll() > 0);
        QCOMPARE(tasks->shownEntry(), WidgetEntryPtr(next));
        QCOMPARE(tasks->generation(), generation); // not reloaded
    }

    void dueWidgetsReloadByTheWallClock()
    {
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        WidgetInstance *hearings = instance(u"HearingsWidget"_s);
        // The generation grows when a reload is asked for, not when it is answered, so it can be
        // compared straight after reloadDue(). With entries of 10:00 the clock is set to 10:15:
        // the tasks are due to the second, while the hearings wait until 11:00.
        const quint64 tasksBefore = tasks->generation(), hearingsBefore = hearings->generation();
        Clock::setNow(*tasks->reloadAt()); // as after a sleep the timers did not count
        m_host->reloadDue();
        QCOMPARE(tasks->generation(), tasksBefore + 1);
        QCOMPARE(hearings->generation(), hearingsBefore);
        Clock::setNow(std::nullopt);
    }

    void hearingsOfEveryProfile()
    {
        CourtCase local = CourtCase::blank(), profile = CourtCase::blank();
        local.number = u"A40-1/2026"_s;
        local.title = u"Debt"_s;
        local.hearings = {Hearing::create(Clock::now().addDays(2))};
        profile.number = u"P-2"_s;
        profile.title = u"Lease"_s;
        profile.hearings = {Hearing::create(Clock::now().addDays(1))};
        CaseFiles::setAllFiles({u"cases.json"_s, u"p1.json"_s});
        CaseStore(u"cases.json"_s).setCases({local});
        CaseStore(u"p1.json"_s).setCases({profile});
        WidgetReload::request();
        // Nine texts are the heading and four for each hearing, 1 + 2 * 4. Number and title close
        // each group of four, at places 3 and 4, then 7 and 8. The profile's hearing is a day away
        // and comes before the local one, two days away, though its file is listed second.
        QTRY_COMPARE(texts(instance(u"HearingsWidget"_s)).size(), 9);
        const QStringList shown = texts(instance(u"HearingsWidget"_s));
        QCOMPARE(shown.mid(3, 2), (QStringList{u"P-2"_s, u"Lease"_s}));
        QCOMPARE(shown.mid(7, 2), (QStringList{u"A40-1/2026"_s, u"Debt"_s}));
    }

    void taskButtonCompletesTheTask()
    {
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        // Made before the click, so that the signal cannot be missed.
        QSignalSpy finished(m_host.get(), &WidgetHost::intentFinished);
        // The plug-in's own button class is not this program's: look the row up by what every button is.
        auto *row =
            tasks->view()->findChild<QAbstractButton *>(m_first.id.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY2(row, qPrintable(texts(tasks).join(u", "_s)));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(2).toBool(), true);

        // A completed task stays in the file with its mark set, so the size is still 2. A file
        // that does not decode gives an empty list, and the size check then ends the case before
        // at(0) is reached.
        const QList<MatrixTask> onDisk =
            RecordCoder::decodeTasks(TestHome::bytes(u"tasks.json"_s)).value_or(QList<MatrixTask>());
        QCOMPARE(onDisk.size(), 2);
        QVERIFY(onDisk.at(0).done);
        QVERIFY(!onDisk.at(1).done);
        // The reload that the save asked for takes the row away.
        QTRY_COMPARE(texts(tasks).mid(2, 3), (QStringList{u"1"_s, u"Call the court"_s, u"2"_s}));
    }

    void placementsAreKept()
    {
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        tasks->setFamily(WidgetFamily::systemLarge);
        tasks->window()->move(123, 45);
        m_host->savePlacements();
        // The old host has to end first. Assigning straight from startHost() would build the new
        // one while the old one was alive on the same file.
        m_host.reset();

        m_host = startHost();
        QCOMPARE(m_host->instances().size(), 2);
        WidgetInstance *again = instance(u"Tavrin"_s);
        QCOMPARE(again->family(), WidgetFamily::systemLarge);
        QCOMPARE(again->window()->pos(), QPoint(123, 45));
        QCOMPARE(again->window()->size(), WidgetFamilies::size(WidgetFamily::systemLarge));
        QTRY_VERIFY(settledAfter({}));
    }

    void autostartWhileWidgetsArePlaced()
    {
        // The space in the path is deliberate: unquoted, a desktop entry's Exec line would be
        // split there and name the wrong program.
        const QString program = u"/opt/pellanor tools/tavrin-host"_s;
        m_host->keepAutostart(program);
        const QString file = m_host->autostart()->file();
        QVERIFY(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/"_s));
        // Reads the file afresh on each call and gives an empty string when it is missing.
        const auto entry = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QVERIFY(entry().contains(u"\nExec=\"/opt/pellanor tools/tavrin-host\"\n"_s));

        // Gone with the last widget, back with the first one.
        const QList<WidgetInstance *> placed = m_host->instances();
        // Goes over a copy of the list, because remove() takes instances out of the host's own.
        for (WidgetInstance *i : placed)
            m_host->remove(i);
        QVERIFY(!QFileInfo::exists(file));
        WidgetInstance *added = m_host->add(u"Tavrin"_s, WidgetFamily::systemSmall);
        QVERIFY(QFileInfo::exists(file));

        // Switched off in the desktop's settings: left as the user set it.
        {
            QSaveFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // In a desktop entry Hidden=true means the same as deleted, and spaces around the
            // equals sign are to be ignored, so this spelling must be recognised too.
            f.write("[Desktop Entry]\nType=Application\nExec=tavrin-host\nHidden = true\n");
            QVERIFY(f.commit());
        }
        // Both steps below would normally touch the file: removing the last widget deletes it and
        // adding the first one writes it. Equal text shows that neither did.
        const QString userChoice = entry();
        m_host->remove(added);
        QCOMPARE(entry(), userChoice);
        m_host->add(u"Tavrin"_s, WidgetFamily::systemSmall);
        QCOMPARE(entry(), userChoice);
    }

    // Closed by the window manager: removed as from its menu; the placements and the autostart entry follow.
    void closedWindowRemovesTheWidget()
    {
        const QString entry = WidgetAutostart::defaultFile();
        QFile::remove(entry); // an entry switched off by an earlier case would be left alone
        m_host->keepAutostart(u"/usr/bin/tavrin-host"_s);
        QCOMPARE(m_host->autostart()->file(), entry);
        QVERIFY(instance(u"Tavrin"_s)->window()->close());
        QCOMPARE(m_host->instances().size(), 1);
        // A new Settings object is made for each look, so the count comes from what closing the
        // window wrote. No case step calls savePlacements() here.
        QCOMPARE(Settings(placements()).value(u"widgets"_s).toArray().size(), 1);
        QVERIFY(QFileInfo::exists(entry));
        QVERIFY(instance(u"HearingsWidget"_s)->window()->close());
        QVERIFY(m_host->instances().isEmpty());
        QCOMPARE(Settings(placements()).value(u"widgets"_s).toArray().size(), 0);
        QVERIFY(!QFileInfo::exists(entry));
    }

    void menuNamesSizesInTheInterfaceLanguage()
    {
        Langs::setCurrent(Lang::ru);
        // The caller owns the menu that makeMenu() returns.
        std::unique_ptr<QMenu> menu(m_host->makeMenu(instance(u"Tavrin"_s)));
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.first()->text(), u"Размер"_s);
        QStringList sizes;
        for (const QAction *a : items.first()->menu()->actions())
            sizes.append(a->text());
        QCOMPARE(sizes, (QStringList{u"Маленький"_s, u"Средний"_s, u"Большой"_s, u"Очень большой"_s}));
        QCOMPARE(items.last()->text(), L(u"w.trayQuit"_s));
        Langs::setCurrent(Lang::en);
    }

    void aGrowingWidgetStaysOnScreen()
    {
        WidgetInstance *tasks = instance(u"Tavrin"_s);
        const QRect room = tasks->window()->screen()->availableGeometry();
        const QSize small = WidgetFamilies::size(WidgetFamily::systemSmall);
        tasks->setFamily(WidgetFamily::systemSmall);
        // Puts the small widget close to the bottom right corner, where growing from the same top
        // left corner would run past both edges.
        tasks->window()->move(room.right() - small.width() - 10, room.bottom() - small.height() - 10);
        // Made after the move above, so the single signal counted is the host side's own
        // correction while growing.
        QSignalSpy moved(tasks->window(), &WidgetWindow::moved);
        tasks->setFamily(WidgetFamily::systemExtraLarge);
        QVERIFY(room.contains(tasks->window()->geometry()));
        QCOMPARE(moved.count(), 1);
    }
};

// The bus is asked for because reloadsOnTheApplicationsSignal() skips itself when the host cannot
// listen.
PELLANOR_TEST_MAIN(tst_WidgetHost, .app = TestMain::App::widgets, .home = true, .sessionBus = true,
                   .dpi96 = true)
#include "tst_WidgetHost.moc"
