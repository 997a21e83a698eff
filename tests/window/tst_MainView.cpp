/*
 * Builds the window's view over real stores for each test, then drives it with clicks, keys or
 * direct store changes and checks what the view, the settings and the controller hold afterwards.
 * The clock, time zone, settings, toasts and timers are shared by the whole process, so each test
 * is bracketed by an enter and a leave of the common ground. Most windows are built on one
 * manager, which is how two of them can be checked for showing the same state. Timers are fired by
 * hand where a test depends on time passing, and waits are kept for what comes through the event
 * loop.
 */
#include "CaseStore.h"
#include "Clock.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseListView.h"
#include "CasePainting.h"
#include "CaseRow.h"
#include "CaseRowDelegate.h"
#include "Contrast.h"
#include "CourtController.h"
#include "DateAndClock.h"
#include "DisplayTimer.h"
#include "HearingsPage.h"
#include "L10n.h"
#include "MainView.h"
#include "MainViewWindow.h"
#include "MatrixPage.h"
#include "PauseTimer.h"
#include "SearchField.h"
#include "SectionTab.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "ToastView.h"
#include "Toasts.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Noon in Moscow on a fixed day: today is 2025-03-05 there.
const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC);
const QTimeZone kZone("Europe/Moscow");

// A wall-clock time in Moscow, counted in days from the fixed today and handed back in UTC. The
// two dates can differ: local(0, 0, 30) is 00:30 on 5 March there but 21:30 on 4 March in UTC, so
// a count made by UTC days would put it on the wrong day.
QDateTime local(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, 5).addDays(dayOffset), QTime(hour, minute), kZone).toUTC();
}

// Makes a blank case whose hearings are the given pairs of time and postponed flag, in the given
// order. An empty list gives a case with no hearings at all, and the number is the same for each
// case, so tests tell cases apart by id.
CourtCase caseWith(std::initializer_list<std::pair<QDateTime, bool>> hearings, bool archived = false)
{
    CourtCase c = CourtCase::blank();
    c.number = u"А40-1/2025"_s;
    for (const auto &[date, postponed] : hearings) {
        Hearing h = Hearing::create(date);
        h.postponed = postponed;
        c.hearings.append(h);
    }
    c.archived = archived;
    return c;
}

using Window = MainViewWindow;

// Holds the toast's message until the test lets its time pass; at the end the toast lets it go.
struct HeldLifetimes
{
    // Has to be alive before the toast is shown, so that the message's time starts under manual
    // control.
    HeldLifetimes() { DisplayTimer::setManual(true); }
    ~HeldLifetimes()
    {
        // Manual mode ends before the message is let go, so timers are back to their usual running
        // for whatever follows. Passing the current message to expire() empties the shared toast,
        // which would otherwise carry its text into the next test.
        DisplayTimer::setManual(false);
        Toasts::shared().expire(Toasts::shared().message());
    }
};

// Counts the paints a widget gets.
struct Paints : QObject
{
    // Qt drops the filter by itself when this object goes, so it may be destroyed before the
    // widget it watches.
    explicit Paints(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on. Returning true would swallow the paint, and the widget would
        // not draw what the test waits for.
        return false;
    }
    int count = 0;
};

} // namespace

// The main window's content against real stores: the tab counts, the shared section, the search field, the
// application-wide toast and the intake controller's sheet.
class tst_MainView : public QObject
{
    Q_OBJECT

    MainViewGround m_ground;

private Q_SLOTS:
    // Qt Test calls this before every data row as well as before every plain test, so a row that
    // moves the clock or writes a setting hands nothing on to the next one through the clock given
    // here.
    void init() { m_ground.enter(kZone, kNow); }
    void cleanup() { m_ground.leave(); }

    // The rows walk the edges of "has a hearing ahead": the day decides and not the hour,
    // postponed hearings do not count, and archiving takes the whole case out.
    void hearingsCount_data()
    {
        QTest::addColumn<QList<CourtCase>>("cases");
        QTest::addColumn<qint64>("count");
        QTest::newRow("none") << QList<CourtCase>{} << qint64(0);
        QTest::newRow("future hearing") << QList<CourtCase>{caseWith({{local(3, 10), false}})} << qint64(1);
        // At noon this hearing is eleven and a half hours past, yet it counts, because the
        // comparison is with the start of today in Moscow.
        QTest::newRow("earlier today counts until midnight")
            << QList<CourtCase>{caseWith({{local(0, 0, 30), false}})} << qint64(1);
        QTest::newRow("only postponed")
            << QList<CourtCase>{caseWith({{local(3, 10), true}, {local(9, 10), true}})} << qint64(0);
        // The nearest miss on the other side: 23:59 yesterday is one minute before today starts,
        // so the case is out.
        QTest::newRow("all before today")
            << QList<CourtCase>{caseWith({{local(-1, 23, 59), false}, {local(-30, 10), false}})} << qint64(0);
        QTest::newRow("archived with a future hearing")
            << QList<CourtCase>{caseWith({{local(3, 10), false}}, true)} << qint64(0);
        QTest::newRow("no hearings") << QList<CourtCase>{caseWith({})} << qint64(0);
        // The first and third cases count, giving 2. The first has a past hearing too, which does
        // not spoil it; the second has just a postponed one and the fourth is archived.
        QTest::newRow("mixed") << QList<CourtCase>{caseWith({{local(-2, 10), false}, {local(2, 10), false}}),
                                                   caseWith({{local(1, 10), true}}),
                                                   caseWith({{local(40, 10), false}}),
                                                   caseWith({{local(5, 10), false}}, true)}
                               << qint64(2);
    }
    void hearingsCount()
    {
        QFETCH(QList<CourtCase>, cases);
        QFETCH(qint64, count);
        // Cases not archived with a hearing ahead; the tab follows the store.
        Window w(*m_ground.manager);
        // Zero before the cases are set shows that the number checked below comes from the store's
        // change reaching an open window, and not from a count taken when the window was built.
        QCOMPARE(w.view->tab(AppSection::hearings)->count(), 0);
        w.workspace->store().setCases(cases);
        QCOMPARE(w.view->tab(AppSection::hearings)->count(), count);
    }

    void tabsLook_data()
    {
        QTest::addColumn<AppTheme>("theme");
        QTest::newRow("ivory") << AppTheme::ivory;
        QTest::newRow("graphite") << AppTheme::graphite;
    }
    void tabsLook()
    {
        QFETCH(AppTheme, theme);
        // The theme is set and the settings watch checked before the window is built, so the tabs
        // are compared with the colours of the theme they were made under.
        AppThemes::setCurrent(theme);
        SettingsWatch::shared().check();
        Window w(*m_ground.manager);
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get(), TestMain::hangGuardMs));
        // With no section stored the window opens on the hearings, which makes this the selected
        // tab and the matrix the plain one to compare it with.
        SectionTab *selected = w.view->tab(AppSection::hearings);
        SectionTab *other = w.view->tab(AppSection::matrix);
        QVERIFY(selected->isSelected() && !other->isSelected());
        const ThemeColors &t = ThemeColors::of(theme);
        for (SectionTab *tab : {selected, other}) {
            // The title and the count are both labels and are told apart by their text alone, so a
            // label with other text goes unchecked.
            for (QLabel *l : tab->findChildren<QLabel *>()) {
                // The count's pill sits inside the capsule, clear of its edges.
                if (l->text() == QString::number(tab->count())) {
                    // QRect's bottom is its last pixel row, so height - 5 leaves four free rows
                    // below, matching the four above. In a tab 40 high the pill lies within rows 4
                    // to 35.
                    QVERIFY(l->geometry().top() >= 4 && l->geometry().bottom() <= tab->height() - 5);
                    // Stricter than the two edges together: in a tab 40 high they would allow a
                    // pill of 32, while this allows 31 at most.
                    QVERIFY(l->height() < tab->height() - 8);
                }
                // The selected title in the accent colour, as dark as it must be to read on the glass.
                if (l->text() == tab->text())
                    QCOMPARE(l->palette().color(QPalette::WindowText).rgb(),
                             ViewPalette::color(tab == selected
                                                    ? Contrast::readable(t.accent, t.glass, t.primaryInk)
                                                    : t.primaryInk)
                                 .rgb());
            }
        }
        // The theme outlives the window, so the row ends with ivory current again for the tests
        // after it.
        AppThemes::setCurrent(AppTheme::ivory);
        SettingsWatch::shared().check();
    }

    // Tab and Backtab are the two reasons that mean the user is moving by keyboard; the other
    // three give the tab focus without any such key, so nothing may be drawn.
    void focusRingOnlyFromTheKeyboard_data()
    {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("ring");
        QTest::newRow("window's first focus after a start") << Qt::ActiveWindowFocusReason << false;
        QTest::newRow("mouse") << Qt::MouseFocusReason << false;
        QTest::newRow("program") << Qt::OtherFocusReason << false;
        QTest::newRow("tab key") << Qt::TabFocusReason << true;
        QTest::newRow("backtab") << Qt::BacktabFocusReason << true;
    }
    void focusRingOnlyFromTheKeyboard()
    {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, ring);
        // A start with the task matrix kept: the hearings tab, first in the window, is not the selected one.
        Settings::app().setValue(u"section"_s, u"matrix"_s);
        Window w(*m_ground.manager);
        w.view->activateWindow();
        // A widget reports hasFocus() just while its window is the active one, so the test waits
        // for activation before it touches focus.
        QVERIFY(QTest::qWaitForWindowActive(w.view.get(), TestMain::hangGuardMs));
        SectionTab *tab = w.view->tab(AppSection::hearings);
        QVERIFY(!tab->isSelected());
        // Activation may already have put the focus on this first tab. Clearing it gives a picture
        // without focus to compare with, and makes the setFocus() below a real change that carries
        // the row's reason; on a widget already focused it would do nothing.
        tab->clearFocus();
        const QImage plain = tab->grab().toImage();
        tab->setFocus(reason);
        // Without this, a tab that refused the focus would look unchanged and pass the rows that
        // expect no ring.
        QVERIFY(tab->hasFocus());
        // Only a focus the keyboard brought draws anything on the tab: no ring that reads as a choice.
        QCOMPARE(tab->grab().toImage() != plain, ring);
        tab->clearFocus();
        // The ring has to go with the focus, leaving the very same pixels as before.
        QCOMPARE(tab->grab().toImage(), plain);
    }

    // Long but realistic texts in three scripts, in the order the test reads them by index. A new
    // row needs all five, since texts.at() asserts on a missing one.
    void wordsWholeAtMinimumSize_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<QStringList>("texts"); // subject, judge, plaintiff, defendant, court
        QTest::newRow("en") << Lang::en
                            << QStringList{u"Recovery of unjustified enrichment and reimbursement of "
                                           u"representation expenses"_s,
                                           u"Montgomery A. B."_s, u"Northwestern Construction Ltd"_s,
                                           u"Municipal Procurement Department"_s,
                                           u"Commercial Court of Appeal"_s};
        QTest::newRow("ru") << Lang::ru
                            << QStringList{u"О взыскании неосновательного обогащения и возмещении судебных "
                                           u"расходов"_s,
                                           u"Александрова Е. В."_s, u"ООО «Стройинвестпроект»"_s,
                                           u"Департамент градостроительной политики"_s,
                                           u"Арбитражный суд Московского округа"_s};
        QTest::newRow("hy") << Lang::hy
                            << QStringList{u"Անհիմն հարստացման գումարի բռնագանձման և դատական ծախսերի "
                                           u"հատուցման պահանջ"_s,
                                           u"Հովհաննիսյան Ա."_s, u"«Շինարարություն» ՍՊԸ"_s,
                                           u"Երևանի քաղաքապետարան"_s, u"Վարչական դատարան"_s};
    }
    // Lays out one real row in the window, takes the column widths from the delegate's geometry
    // and wraps each text to its width with the painting code's own function. The result is
    // checked as text, so no pixels have to be compared.
    void wordsWholeAtMinimumSize()
    {
        QFETCH(Lang, lang);
        QFETCH(QStringList, texts);
        // The language is set before the window is built, so that window and row texts are in the
        // same language.
        Langs::setCurrent(lang);
        Window w(*m_ground.manager);
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get(), TestMain::hangGuardMs));
        // Pins the size the widths below depend on. Should the window open larger, the columns
        // would be wider and the check would prove less.
        QCOMPARE(w.view->size(), QSize(1200, 760));
        CourtCase c = caseWith({{local(3, 10), false}});
        c.number = u"А40-215566/2023"_s;
        c.title = texts.at(0);
        c.judge = texts.at(1);
        c.plaintiff = texts.at(2);
        c.defendant = texts.at(3);
        c.court = texts.at(4);
        w.workspace->store().setCases({c});
        auto *page = qobject_cast<HearingsPage *>(w.view->page(AppSection::hearings));
        QVERIFY(page);
        QCoreApplication::processEvents();
        // Item views put their layout off until the event loop gets to it. Asking for it here
        // gives the new case a row rectangle at once.
        page->list()->doItemsLayout();
        const QRect rowRect = page->list()->rowRect(c.id);
        QVERIFY(rowRect.isValid());
        // Each column of the row is as the rows paint it: every word of every text whole on its line, none
        // cut short; the subject may wrap to its three lines, never inside a word.
        const CaseRowDelegate::Geometry g = CaseRowDelegate::Geometry::of(rowRect, page->layoutDirection());
        const CaseRow row = CaseRow::of(c, lang);
        using CasePainting::Style;
        // These must be the styles the rows are painted with, because the wrapping is measured
        // with them: a smaller face here would let texts pass that are cut on screen.
        const TextFace callout(CasePainting::font(Style::callout)),
            caption(CasePainting::font(Style::caption)),
            number(CasePainting::font(Style::body, QFont::DemiBold));
        struct Column
        {
            QString text;
            const TextFace *face;
            qreal width;
            int lines;
        };
        // In one column (a narrow list) the subject takes two lines at most, the judge and each party one.
        const int subjectLines = g.stacked ? 2 : 3, lines = g.stacked ? 1 : 2;
        // The number and the court share one width because they stand in the same column.
        QList<Column> columns{{row.number, &number, g.number.width(), 2},
                              {row.court, &caption, g.number.width(), 2},
                              {row.subject, &callout, g.subject.width(), subjectLines},
                              {row.judge, &callout, g.judge.width(), lines}};
        // Label and value are wrapped as one text, so the label takes its share of the line and a
        // long party name has less room than the column's width suggests.
        for (const CaseRow::Party &party : row.parties)
            columns.append({party.label + party.value, &callout, g.parties.width(), lines});
        // Four fixed texts and two parties. A row that lost a party would otherwise pass with less
        // checked.
        QCOMPARE(columns.size(), 6);
        for (const Column &col : std::as_const(columns)) {
            const CasePainting::Wrapped wrapped =
                CasePainting::wrap(col.text, *col.face, col.width, col.lines);
            QVERIFY2(wrapped.elided.isEmpty(), qPrintable(col.text));
            // Each piece of a wrapped line must be one of the text's own words. "Municipal
            // Procurement" on a line passes; "Municipal Procure" fails, as "Procure" is not in the
            // list. A line range that kept the space at the break would fail too, since splitting
            // it leaves an empty piece.
            const QStringList words = col.text.split(u' ');
            for (const auto &[start, length] : wrapped.lines)
                for (const QString &word : col.text.mid(start, length).split(u' '))
                    QVERIFY2(words.contains(word), qPrintable(word));
        }
        Langs::setCurrent(Lang::en);
    }

    // The counts describe the stores, not what the pages currently show: one case of two has a
    // hearing ahead, and four tasks of five are open.
    void countsIgnoreFiltersAndSearch()
    {
        Window w(*m_ground.manager);
        w.workspace->store().setCases(
            {caseWith({{local(2, 10), false}}), caseWith({{local(-2, 10), false}})});
        QList<MatrixTask> tasks;
        for (Quadrant q : {Quadrant::doNow, Quadrant::plan, Quadrant::delegate, Quadrant::drop})
            tasks.append(MatrixTask::create(u"Задача"_s, q));
        MatrixTask done = MatrixTask::create(u"Готово"_s, Quadrant::plan);
        done.done = true;
        tasks.append(done);
        w.workspace->tasks().setTasks(tasks);
        QCOMPARE(w.view->tab(AppSection::hearings)->count(), 1);
        QCOMPARE(w.view->tab(AppSection::matrix)->count(), 4);
        // The search and both filters are set to values that would hide the counted entries, so a
        // count taken from a filtered list would drop here.
        w.view->setSearch(u"nothing matches this"_s);
        w.view->setHFilter(HFilter::past);
        w.view->setFilter(Filter::important);
        QCOMPARE(w.view->tab(AppSection::hearings)->count(), 1);
        QCOMPARE(w.view->tab(AppSection::matrix)->count(), 4);
        // Toggling the finished task opens it again, taking the count from 4 to 5 while the
        // filters are still set. The tab therefore still follows the store.
        w.workspace->tasks().toggle(done.id);
        QCOMPARE(w.view->tab(AppSection::matrix)->count(), 5);
    }

    void countsMoveOnAtMidnight()
    {
        // A second before midnight a hearing of today still counts; after midnight it is yesterday's.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(23, 59, 59), kZone).toUTC());
        Window w(*m_ground.manager);
        w.workspace->store().setCases({caseWith({{local(0, 10), false}})});
        QCOMPARE(w.view->tab(AppSection::hearings)->count(), 1);
        // Moving the clock does not by itself recount anything; the timer fired next does. Two
        // seconds past midnight puts the hearing at 10:00 on 5 March a day back, and the count
        // goes from 1 to 0.
        Clock::setNow(QDateTime(QDate(2025, 3, 6), QTime(0, 0, 2), kZone).toUTC());
        QVERIFY(PauseTimer::fireAll() >= 1); // the midnight timer, now
        QCOMPARE(w.view->tab(AppSection::hearings)->count(), 0);
    }

    // The section belongs to the application and not to a window. A click in one window is
    // followed from there to the second window, to the settings file, to a window opened later and
    // back from a foreign write.
    void sectionIsSharedAndKept()
    {
        // The default can be seen just while nothing is stored, so the test first makes sure of
        // that.
        QVERIFY(!Settings::app().contains(u"section"_s));
        Window a(*m_ground.manager), b(*m_ground.manager);
        QCOMPARE(a.view->section(), AppSection::hearings);
        QVERIFY(a.view->tab(AppSection::hearings)->isSelected());
        QCOMPARE(a.view->page(AppSection::hearings)->objectName(), u"hearingsPage"_s);

        QTest::mouseClick(a.view->tab(AppSection::matrix), Qt::LeftButton);
        QCOMPARE(a.view->section(), AppSection::matrix);
        // Checked straight after the click with no wait: windows of the same process follow at
        // once, unlike the foreign write at the end, which needs QTRY.
        QCOMPARE(b.view->section(), AppSection::matrix);
        QVERIFY(b.view->tab(AppSection::matrix)->isSelected());
        QVERIFY(b.view->page(AppSection::matrix)->isVisible());
        QCOMPARE(Settings::app().string(u"section"_s), u"matrix"_s);

        // A restart reads the setting afresh.
        Settings::app().reload();
        Window c(*m_ground.manager);
        QCOMPARE(c.view->section(), AppSection::matrix);

        // Another process writing the setting is followed too (through the folder watch).
        Settings other(Settings::app().filePath());
        other.setValue(u"section"_s, u"hearings"_s);
        QTRY_COMPARE(a.view->section(), AppSection::hearings);
        QTRY_COMPARE(c.view->section(), AppSection::hearings);
    }

    // A value that names no section must not leave the window without a page, so it falls back to
    // the default.
    void unknownSectionReadsAsHearings()
    {
        Settings::app().setValue(u"section"_s, u"calendar"_s);
        Window w(*m_ground.manager);
        QCOMPARE(w.view->section(), AppSection::hearings);
    }

    void searchFieldFollowsSection()
    {
        Window w(*m_ground.manager);
        // The spy starts before the first key, so that the total at the end covers every change of
        // the search.
        QSignalSpy searched(w.view.get(), &MainView::searchChanged);
        SearchField *field = w.view->searchField();
        QCOMPARE(field->placeholder(), L(u"search.cases"_s));
        QVERIFY(!field->clearButton()->isVisible());
        QTest::keyClicks(field->edit(), u" smith "_s);
        QCOMPARE(w.view->search(), u" smith "_s); // handed on untrimmed
        QVERIFY(field->clearButton()->isVisible());

        // Changing the section swaps the placeholder but keeps the typed text.
        w.view->setSection(AppSection::matrix);
        QCOMPARE(w.view->search(), u" smith "_s);
        QCOMPARE(field->placeholder(), L(u"search"_s));

        QTest::mouseClick(field->clearButton(), Qt::LeftButton);
        QCOMPARE(w.view->search(), QString());
        QVERIFY(!field->clearButton()->isVisible());
        // Seven keys, counting the space at each end of " smith ", give seven signals, and the
        // clear button gives one. The change of section must add none.
        QCOMPARE(searched.count(), 7 + 1);
    }

    void findKeyFocusesTheSearch_data()
    {
        QTest::addColumn<bool>("matrix");
        QTest::newRow("hearings") << false;
        QTest::newRow("matrix") << true;
    }
    void findKeyFocusesTheSearch()
    {
        QFETCH(bool, matrix);
        const AppSection section = matrix ? AppSection::matrix : AppSection::hearings;
        Window w(*m_ground.manager);
        // Opened second, so it may be the active window. That is why the first one is activated by
        // hand before the key is sent.
        Window other(*m_ground.manager);
        w.view->setSection(section);
        w.view->setSearch(u"smith"_s);
        w.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.view.get(), TestMain::hangGuardMs));
        QLineEdit *field = w.view->searchField()->edit();
        // Focus is first parked on a tab. If it were in the field already, the key would prove
        // nothing.
        w.view->tab(AppSection::hearings)->setFocus(Qt::TabFocusReason);
        QVERIFY(!field->hasFocus());
        QTest::keySequence(w.view.get(), QKeySequence::Find);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), u"smith"_s); // typing replaces the old search
        QTest::keyClicks(field, u"jones"_s);
        QCOMPARE(w.view->search(), u"jones"_s);
        // The other window's field is its own.
        QVERIFY(!other.view->searchField()->edit()->hasFocus());
        QCOMPARE(other.view->search(), QString());
    }

    // Kind and link are derived from the message text alone. The first lines come from L(), so the
    // rows use the wording of the current language, and what follows them must not change the
    // outcome.
    void toastKinds_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("failure");
        QTest::addColumn<bool>("backupsLink");
        QTest::newRow("backup saved")
            << L(u"backup.ok"_s) + u"\nbackup_2025-03-05_12-00-00.json"_s << false << true;
        QTest::newRow("backup failed")
            << L(u"backup.fail"_s) + u"\nNo space left on device"_s << true << false;
        QTest::newRow("act unreadable")
            << L(u"read.fail"_s) + u": the file cannot be opened"_s << true << false;
        QTest::newRow("bad link") << L(u"link.bad"_s) << true << false;
        QTest::newRow("case added") << L(u"case.added"_s) << false << false;
        QTest::newRow("other text") << u"Copied: 3 → me@example.com"_s << false << false;
    }
    void toastKinds()
    {
        QFETCH(QString, message);
        QFETCH(bool, failure);
        QFETCH(bool, backupsLink);
        // The rules are checked on the bare text first, then on the toast in a window, so a
        // failure shows which of the two is wrong.
        QCOMPARE(ToastStyle::kind(message) == ToastStyle::Kind::failure, failure);
        QCOMPARE(ToastStyle::offersBackups(message), backupsLink);

        Window w(*m_ground.manager);
        // The message stays until the test lets it go, however slowly the window comes up.
        HeldLifetimes held;
        Toasts::shared().show(message);
        QTRY_COMPARE(w.view->toast()->message(), message);
        QCOMPARE(w.view->toast()->kind() == ToastStyle::Kind::failure, failure);
        // isVisibleTo() asks whether the link is shown within the toast, whatever the toast's own
        // visibility is at that moment.
        QCOMPARE(w.view->toast()->backupsLink()->isVisibleTo(w.view->toast()), backupsLink);
        if (backupsLink)
            QCOMPARE(w.view->toast()->backupsLink()->text(), L(u"showFinder"_s));
    }

    void toastShowsInEveryWindowAndClears()
    {
        Window a(*m_ground.manager), b(*m_ground.manager);
        HeldLifetimes held;
        Toasts::shared().show(u"Готово\nԱվարտված է"_s);
        QTRY_VERIFY(a.view->toast()->isVisible());
        QVERIFY(b.view->toast()->isVisible());
        QCOMPARE(a.view->toast()->message(), u"Готово\nԱվարտված է"_s);
        QCOMPARE(b.view->toast()->message(), u"Готово\nԱվարտված է"_s);
        // At the top centre of the window, below its edge and below the header's tabs and search field.
        QTRY_VERIFY(qAbs(a.view->toast()->geometry().center().x() - a.view->width() / 2) <= 1);
        QTRY_VERIFY(a.view->toast()->y() > 0);
        for (QWidget *header : {static_cast<QWidget *>(a.view->tab(AppSection::matrix)),
                                static_cast<QWidget *>(a.view->tab(AppSection::hearings)),
                                static_cast<QWidget *>(a.view->searchField())}) {
            // The headers may lie in nested widgets, so their rectangles are mapped to the view's
            // coordinates before they are compared with the toast's.
            const QRect onView(header->mapTo(a.view.get(), QPoint(0, 0)), header->size());
            QTRY_VERIFY2(!a.view->toast()->geometry().intersects(onView), header->objectName().toUtf8());
        }

        // One timer for two windows: the time belongs to the shared message, and firing it once
        // clears both.
        QCOMPARE(DisplayTimer::pending(), 1);
        QCOMPARE(DisplayTimer::fireAll(), 1);
        QTRY_VERIFY(!a.view->toast()->isVisible());
        QTRY_VERIFY(!b.view->toast()->isVisible());
        QCOMPARE(a.view->toast()->message(), QString());
    }

    void sheetFollowsController()
    {
        Window w(*m_ground.manager);
        QVERIFY(!w.view->sheetView());
        w.court.setSheet(CourtSheet::link(std::nullopt));
        // A QPointer turns null when the dialog is deleted, which lets the test see that it is
        // really gone and not just hidden.
        QPointer<CourtSheetView> sheet = w.view->sheetView();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->kind().kind(), CourtSheet::Kind::link);

        // Leaving it by Escape clears the controller's sheet.
        QTest::keyClick(sheet, Qt::Key_Escape);
        // The controller is cleared within the key press, while the dialog is deleted later
        // through the event loop; hence a plain check here and a waiting one next.
        QVERIFY(!w.court.sheet());
        QTRY_VERIFY(!sheet);
        QVERIFY(!w.view->sheetView());

        // The controller replacing its sheet replaces the dialog; clearing it closes the dialog.
        const QUuid target = QUuid::createUuid();
        w.court.setSheet(CourtSheet::text(target));
        QPointer<CourtSheetView> first = w.view->sheetView();
        // The order matters here: the old dialog closes while the new sheet is already set. Were
        // that close treated like an Escape, it would clear the new sheet as well.
        w.court.setSheet(CourtSheet::detail(target));
        QPointer<CourtSheetView> second = w.view->sheetView();
        QVERIFY(second && second != first);
        QCOMPARE(second->kind().kind(), CourtSheet::Kind::detail);
        QCOMPARE(w.court.sheet()->kind(), CourtSheet::Kind::detail); // closing the first cleared nothing
        QTRY_VERIFY(!first);
        w.court.setSheet(std::nullopt);
        QTRY_VERIFY(!second);

        // The placeholder's close button is a way out too.
        w.court.setSheet(CourtSheet::server());
        sheet = w.view->sheetView();
        QPushButton *close = nullptr;
        // The button is found by its translated text, so this depends on the language in use being
        // the same for the dialog and for L().
        for (QPushButton *b : sheet->findChildren<QPushButton *>())
            if (b->text() == L(u"close"_s))
                close = b;
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!w.court.sheet());
    }

    // Retiring a view takes down its dialog and stops it following the controller, but leaves the
    // sheet set, so that the view built after it can take over.
    void retiredViewLeavesControllerAlone()
    {
        Window w(*m_ground.manager);
        w.court.setSheet(CourtSheet::link(std::nullopt));
        QPointer<CourtSheetView> sheet = w.view->sheetView();
        w.view->retire();
        QTRY_VERIFY(!sheet);
        QVERIFY(w.court.sheet()); // still up: the next view shows it again
        // Changed after the retirement, so the next view has to show the controller's present
        // sheet, text, and not the link the old view last had.
        w.court.setSheet(CourtSheet::text(std::nullopt));
        QVERIFY(!w.view->sheetView());

        // The new view is built from the old one's context, which ties it to the same controller
        // and workspace.
        WindowContext context = w.view->context();
        MainView again(context, TaskStore::shared());
        QVERIFY(again.sheetView());
        QCOMPARE(again.sheetView()->kind().kind(), CourtSheet::Kind::text);
    }

    void appearsOncePaintedAndMakesTheMatrixWhenAsked()
    {
        // Only a paint lets it appear here: the pause for a view never painted is held.
        PauseTimer::setManual(true);
        // A failed check returns from the test early; the guard gives the timers back on that path
        // too.
        const auto release = qScopeGuard([] { PauseTimer::setManual(false); });
        LocalMainView local;
        MainView &view = local.view;
        // Filter and spy are both in place before show(), so neither can miss the first paint or
        // the signal.
        const Paints paints(&view);
        QSignalSpy appeared(&view, &MainView::appeared);
        view.resize(1200, 760);
        view.show();
        // What appearing starts (the update check) waits for the first paint.
        QCOMPARE(appeared.count(), 0);
        QVERIFY(appeared.wait(TestMain::hangGuardMs));
        QVERIFY(paints.count > 0);
        QCOMPARE(appeared.count(), 1);

        // Shown on the hearings, the view has made no matrix; the tab makes it, filled.
        QVERIFY(!view.findChild<MatrixPage *>());
        QTest::mouseClick(view.tab(AppSection::matrix), Qt::LeftButton);
        auto *matrix = qobject_cast<MatrixPage *>(view.page(AppSection::matrix));
        QVERIFY(matrix);
        QVERIFY(matrix->isVisible());
        // One page after the click, and asking for it again gives the same object: the page is
        // made once and kept.
        QCOMPARE(view.findChildren<MatrixPage *>().size(), 1);
        QCOMPARE(view.page(AppSection::matrix), matrix);
        // Appearing is counted once for the view, not once for each time it is shown.
        view.hide();
        view.show();
        QCOMPARE(appeared.count(), 1);
    }

    void appearingSchedulesReminders()
    {
        // The spy listens before the window is built, so a signal sent early in its life is caught
        // as well.
        QSignalSpy scheduled(m_ground.manager.get(), &WorkspaceManager::notificationsScheduled);
        Window w(*m_ground.manager);
        QVERIFY(scheduled.wait(TestMain::hangGuardMs));
    }

    // The month comes from the fixed clock, March, and must be the standing form with a capital:
    // Russian has "Март", not the "марта" used after a day number.
    void monthName_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << Lang::en << u"March"_s;
        QTest::newRow("ru") << Lang::ru << u"Март"_s;
        QTest::newRow("hy") << Lang::hy << u"Մարտ"_s;
        QTest::newRow("de") << Lang::de << u"März"_s;
    }
    void monthName()
    {
        QFETCH(Lang, lang);
        QFETCH(QString, name);
        // monthName() takes no arguments, so language and date both reach it through shared state,
        // set here and by the common ground.
        Langs::setCurrent(lang);
        QCOMPARE(DateAndClock::monthName(), name);
    }
};

// The windows under test are widgets, so the run needs a widgets application. The moc output is
// included below because a Q_OBJECT class declared in a source file needs its generated code
// compiled along with it.
PELLANOR_TEST_MAIN(tst_MainView, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_MainView.moc"
