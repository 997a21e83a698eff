// The hearings page against a real workspace and intake controller in a temporary home: groups and statistics
// from the store, an edit that moves only its own rows, the search as it is typed, the empty states, the drop
// bar, drops on the page and on a case row (always taken as a copy), the row's double click, buttons and
// menu, and a picture of the page in Russian and Armenian.
#include "../intake/CourtTestSupport.h"
#include "CaseStore.h"
#include "Clock.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include "CaseIndex.h"
#include "CaseListModel.h"
#include "CaseListView.h"
#include "CaseRowDelegate.h"
#include "Col.h"
#include "CopyToProfileMenu.h"
#include "CourtController.h"
#include "DropBar.h"
#include "HearingRows.h"
#include "HearingsHeader.h"
#include "HearingsPage.h"
#include "HearingsQuery.h"
#include "Icons.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "PillButton.h"
#include "StatCard.h"
#include "ThemeColors.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolTip>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ends a drag that dragAndDrop left hovering (its last argument false). sendEvent delivers at
// once, so the caller can check the highlight on the next line.
void leave(QWidget *target)
{
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(target, &event);
}

// Looks an entry up by the key in its data, not by its text, so it works in any language. Entries
// of submenus are not searched. Null means that the menu has no such entry, which copyToProfile
// relies on.
QAction *findAction(const QMenu *menu, const QString &key)
{
    for (QAction *a : menu->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// Turns a menu into one list that can be compared whole, with "-" for a separator, so a test fixes
// the entries, their order and their grouping together.
QStringList keys(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out.append(a->isSeparator() ? u"-"_s : a->data().toString());
    return out;
}

} // namespace

// init prepares the workspace and the controller but no page. A test makes its page itself, mostly
// through showPage(), so that it can choose the language, the width or the stored cases first.
class tst_HearingsPage : public QObject
{
    Q_OBJECT

    const QTimeZone m_zone{"Europe/Berlin"};
    // A Wednesday, four days before Berlin goes over to summer time.
    const QDate m_today{2025, 3, 26};
    QTemporaryDir m_outside; // where the user's own files are, outside the storage root
    // The controller and the page work on raw pointers into the members above them, so the order
    // of declaration matters here, as does the order in cleanup.
    std::unique_ptr<WorkspaceManager> m_manager;
    std::shared_ptr<Workspace> m_ws;
    // Owned by m_court. The pointer is for reading what was asked and scripting answers, and must
    // not be used once the controller is reset.
    ScriptedDialogs *m_dialogs = nullptr;
    std::unique_ptr<CourtController> m_court;
    std::unique_ptr<HearingsPage> m_page;

    // Counts days on the calendar, not in seconds, so the hour survives the change to summer time
    // on 30 March 2025: at(5) is 31 March at 10:00, not 11:00.
    QDateTime at(int dayOffset, QTime t = QTime(10, 0)) const
    {
        return QDateTime(m_today.addDays(dayOffset), t, m_zone);
    }

    // Builds a case that is not yet in the store, with one hearing at 10:00 for each offset in
    // days. {0, 0} gives two hearings today, {-4} a past one and {} a case without a date.
    CourtCase make(const QString &number, const QList<int> &days, bool archived = false) const
    {
        CourtCase c = CourtCase::blank();
        c.number = number;
        c.archived = archived;
        for (int d : days)
            c.hearings.append(Hearing::create(at(d)));
        return c;
    }

    // A reference into the workspace, valid while m_ws is held.
    CaseStore &store() const { return m_ws->store(); }

    // Returns null when the window does not appear, as QVERIFY's bare return does not fit a
    // function with a result. Callers therefore check the pointer themselves.
    HearingsPage *showPage()
    {
        m_page = std::make_unique<HearingsPage>(&store(), m_court.get());
        m_page->resize(1280, 820);
        m_page->show();
        if (!QTest::qWaitForWindowExposed(m_page.get(), TestMain::hangGuardMs))
            return nullptr;
        settle();
        return m_page.get();
    }

    // Lets the list lay out its rows (it does so in batches).
    void settle()
    {
        // Several turns, since handling one event can post others.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Forces a layout now, so that the row rectangles a test reads next are those of the
        // current rows.
        if (m_page)
            m_page->list()->doItemsLayout();
    }

    // Writes the text as UTF-8 into the directory outside the storage root. The file object is
    // local, so the file is flushed and closed before the path is handed to a drop.
    QString writeAct(const QString &name, const QString &text) const
    {
        const QString path = m_outside.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

    // The middle of the subject column, in viewport coordinates. It keeps clear of the number,
    // where a click opens an editor, and of the buttons. The row must have been laid out, so call
    // settle() after changing the store.
    QPoint rowPoint(const QUuid &id) const
    {
        const QRect row = m_page->list()->rowRect(id);
        const CaseRowDelegate::Geometry g = CaseRowDelegate::Geometry::of(row);
        return g.subject.center().toPoint();
    }

    // Runs the event loop until the controller shows a review, and gives nothing on a timeout. The
    // review stays the current sheet: a test that wants another one clears the sheet first, or the
    // next call returns the old one at once.
    std::optional<ActReview> waitForReview()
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
        QVERIFY(m_outside.isValid());
        Langs::setCurrent(Lang::en);
    }

    // The stored files, the language and the clock are set before the manager is created, so that
    // everything built from it already sees them.
    void init()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        Clock::setTimeZone(m_zone);
        // 15:00 is later than the 10:00 of make(). A hearing of today therefore has its hour
        // behind it and must still count as today's, not as past.
        Clock::setNow(at(0, QTime(15, 0)));
        m_manager = std::make_unique<WorkspaceManager>(nullptr);
        m_ws = m_manager->workspace(Workspace::localID);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The pointer is taken before the move, after which the local dialogs is empty.
        m_dialogs = dialogs.get();
        m_court = std::make_unique<CourtController>(m_ws.get(), std::move(dialogs));
    }

    // Takes things down from the user to the used: the page points to the store and the
    // controller, and the controller to the workspace. Running pool jobs are waited for before the
    // workspace is let go.
    void cleanup()
    {
        // The manual mode is process-wide. Left on by longListMeasuresRowsInSightFirst, it would
        // stop the timers of the tests after it.
        PauseTimer::setManual(false);
        m_page.reset();
        m_court.reset();
        QThreadPool::globalInstance()->waitForDone();
        m_ws.reset();
        m_manager.reset();
        clearToast();
    }

    void headerOverRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("wide") << 1280 << Qt::LeftToRight;
        QTest::newRow("narrow") << 900 << Qt::LeftToRight;
        QTest::newRow("right to left") << 1000 << Qt::RightToLeft;
    }
    void headerOverRows()
    {
        QFETCH(int, width);
        QFETCH(Qt::LayoutDirection, direction);
        // Not showPage(): the direction and the width have to be set before the window is first
        // shown.
        m_page = std::make_unique<HearingsPage>(&store(), m_court.get());
        m_page->setLayoutDirection(direction);
        m_page->resize(width, 700);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), TestMain::hangGuardMs));
        settle();
        // An empty store first: the titles already stand where the rows will be.
        QVERIFY(m_page->isEmptyShown());
        // Kept to compare with the rectangle after the first case arrives. A scroll bar or margin
        // that came with the rows would move the titles.
        const QRect before = m_page->header()->rowsRect();
        const CourtCase c = make(u"А40-215566/2023"_s, {2});
        store().setCases({c});
        settle();
        QVERIFY(!m_page->isEmptyShown());
        QCOMPARE(m_page->header()->rowsRect(), before);
        // Each column's leading edge in the header is the row's, on screen.
        CaseListView *list = m_page->list();
        const CaseRowDelegate::Geometry row = CaseRowDelegate::Geometry::of(list->rowRect(c.id), direction);
        // Both geometries come from the same function, one fed with the header's rectangle and one
        // with the row's. Equal edges therefore mean that the two rectangles start at the same
        // place and divide their width alike.
        const CaseRowDelegate::Geometry header = CaseRowDelegate::Geometry::of(before, direction);
        // The row's rectangle is in the coordinates of the list's viewport and the header has its
        // own, so the point goes through screen coordinates to be comparable.
        const auto x = [&](const QRectF &r) {
            return m_page->header()->mapFromGlobal(list->viewport()->mapToGlobal(r.toRect().topLeft())).x();
        };
        QCOMPARE(qRound(header.date.left()), x(row.date));
        QCOMPARE(qRound(header.number.left()), x(row.number));
        QCOMPARE(qRound(header.subject.left()), x(row.subject));
        QCOMPARE(qRound(header.judge.left()), x(row.judge));
        QCOMPARE(qRound(header.parties.left()), x(row.parties));
    }

    void narrowColumnsGiveWay_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<int>("subject"); // at least
        // The list's width on a small laptop's screen, in a window of the minimum size, of the default size,
        // and wider.
        QTest::newRow("small screen") << 620 << true << 210;
        // Stacked, one column takes the room of the subject and the parties together, so it must
        // be at least twice the least width of a single flexible column.
        QTest::newRow("minimum window") << 810 << true << 2 * Col::minFlex;
        QTest::newRow("default window") << 1050 << false << int(Col::minFlex);
        QTest::newRow("wide") << 1600 << false << int(Col::minFlex);
    }
    void narrowColumnsGiveWay()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        QFETCH(int, subject);
        // The geometry is worked out from a rectangle alone, so no window is needed and the widths
        // are exact.
        const CaseRowDelegate::Geometry g = CaseRowDelegate::Geometry::of(QRect(0, 0, width, 120));
        // The subject and the parties keep room for their words: side by side while they have it, else one
        // under the other, with the judge, in one column the date and the number give way to.
        QCOMPARE(g.stacked, stacked);
        // One pixel of tolerance for rounding when the remaining width is shared out.
        QVERIFY2(g.subject.width() >= subject - 1, qPrintable(QString::number(g.subject.width())));
        QCOMPARE(g.subject.width(), g.parties.width());
        if (stacked) {
            // Stacked, the three columns share one and the same rectangle; the texts are placed
            // one under another inside it.
            QCOMPARE(g.judge, g.subject);
            QCOMPARE(g.parties, g.subject);
        } else {
            QCOMPARE(g.judge.width(), qreal(Col::judge));
            QVERIFY(g.subject.right() < g.judge.left() && g.judge.right() < g.parties.left());
        }
        // The date and the number may shrink, but not below their least widths nor grow past their
        // full ones, whichever layout is used.
        QVERIFY(g.date.width() >= Col::leastDate && g.date.width() <= Col::date);
        QVERIFY(g.number.width() >= Col::leastNumber && g.number.width() <= Col::number);
        // Nothing runs past the row.
        QVERIFY(g.plus.right() <= width && g.parties.right() < g.plus.left());
    }

    // A row for each listed language, named by its code, so a failure names the language whose
    // hint is too long.
    void dropBarHintFits_data()
    {
        QTest::addColumn<Lang>("lang");
        for (Lang lang : {Lang::en, Lang::ru, Lang::hy, Lang::ar, Lang::de, Lang::uk})
            QTest::newRow(qPrintable(Langs::code(lang))) << lang;
    }
    void dropBarHintFits()
    {
        QFETCH(Lang, lang);
        Langs::setCurrent(lang);
        // The page at the window's minimum size, less the sidebar: the whole hint is shown, in more lines if
        // it needs them.
        DropBar bar;
        // The bar is given the height it asks for at this width. The test so checks heightForWidth
        // together with the painting: too small an answer would cut the hint.
        bar.resize(860, bar.heightForWidth(860));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, TestMain::hangGuardMs));
        QVERIFY2(!bar.isHintCut(), qPrintable(bar.hint()));
        // A tool tip repeating a hint that is fully visible would be noise, so it must be empty
        // here.
        QVERIFY(bar.toolTip().isEmpty());
        // Where even four lines cannot hold it, it is cut and the whole hint is the tool tip.
        bar.resize(200, 200);
        QVERIFY(bar.isHintCut());
        QCOMPARE(bar.toolTip(), bar.hint());
        Langs::setCurrent(Lang::en);
    }

    void pillFollowsItsTitle()
    {
        // The title's width is measured once, and again whenever the title or the font changes.
        PillButton pill(u"link"_s, u"Link"_s, false);
        // What the button adds around its title: the width it asks for less the width of the text
        // in its font. This stays the same for any title and font, so a remembered text width that
        // was not renewed shows up as a different frame.
        const auto frame = [&] {
            return pill.sizeHint().width() - QFontMetrics(pill.font()).horizontalAdvance(pill.text());
        };
        const int chrome = frame();
        const int shortWidth = pill.sizeHint().width();
        pill.setText(u"A much longer title than before"_s);
        QVERIFY(pill.sizeHint().width() > shortWidth);
        QCOMPARE(frame(), chrome);
        const int longWidth = pill.sizeHint().width();
        QFont bigger = pill.font();
        // QFontInfo gives the size really used in pixels. QFont::pixelSize() is -1 for a font set
        // in points and could not be doubled.
        bigger.setPixelSize(QFontInfo(bigger).pixelSize() * 2);
        pill.setFont(bigger);
        QVERIFY(pill.sizeHint().width() > longWidth);
        QCOMPARE(frame(), chrome);
    }

    void emptyStates()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        QVERIFY(page->isEmptyShown());
        QCOMPARE(page->emptyText(), L(u"empty.cases"_s));
        QVERIFY(page->header()->isVisible());
        for (const QString &key : {u"st.hToday"_s, u"st.hWeek"_s, u"st.hUpcoming"_s, u"st.cases"_s})
            QCOMPARE(page->stat(key)->value(), 0);

        // The store is not empty, but its one case is archived and the default filter hides it.
        // The page must then speak of the filter, not of having no cases, and the count of cases
        // leaves the archived one out.
        store().setCases({make(u"A-1"_s, {1}, true)});
        QVERIFY(page->isEmptyShown());
        QCOMPARE(page->emptyText(), L(u"empty.filter"_s));
        QCOMPARE(page->stat(u"st.cases"_s)->value(), 0);

        // A-1 has a hearing tomorrow and A-2 two today. The tiles count hearings and not cases, so
        // today gives 2 and the week 1 + 2 = 3, with two cases.
        store().setCases({make(u"A-1"_s, {1}), make(u"A-2"_s, {0, 0})});
        QVERIFY(!page->isEmptyShown());
        page->setSearch(u"nothing like it"_s);
        QCOMPARE(page->emptyText(), L(u"empty.filter"_s));
        // The statistics count the whole store, whatever the search.
        QCOMPARE(page->stat(u"st.hToday"_s)->value(), 2);
        QCOMPARE(page->stat(u"st.hWeek"_s)->value(), 3);
        QCOMPARE(page->stat(u"st.cases"_s)->value(), 2);
        // A search of blanks counts as no search.
        page->setSearch(u" "_s);
        QVERIFY(!page->isEmptyShown());
    }

    void groupsFollowStoreFilterAndSearch()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        // The cases are stored in a mixed order, so the order checked below can only come from the
        // grouping.
        const CourtCase later = make(u"B-9"_s, {20}), today = make(u"B-1"_s, {0}), none = make(u"B-5"_s, {});
        const CourtCase past = make(u"B-3"_s, {-4}), tomorrow = make(u"B-2"_s, {1}),
                        again = make(u"B-0"_s, {20});
        store().setCases({later, today, none, past, tomorrow, again});
        CaseListModel *model = page->model();
        QStringList rows;
        // Writes the model's flat rows as text: a header as its group and count, such as
        // "g.later(2)", and a case as its number. One comparison then covers groups, counts and
        // order.
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex i = model->index(r);
            rows.append(model->isHeader(i)
                            ? i.data(CaseListModel::GroupIdRole).toString() + u'(' +
                                  QString::number(i.data(CaseListModel::CountRole).toInt()) + u')'
                            : model->caseAt(i)->number);
        }
        // B-0 and B-9 share a day and an hour, so the number decides, although B-9 was stored
        // first. Cases without a date come after the dated groups but before the past ones, and
        // groups without cases have no header.
        QCOMPARE(rows,
                 (QStringList{u"g.today(1)"_s, u"B-1"_s, u"g.tomorrow(1)"_s, u"B-2"_s, u"g.later(2)"_s,
                              u"B-0"_s, u"B-9"_s, u"g.nodate(1)"_s, u"B-5"_s, u"g.past(1)"_s, u"B-3"_s}));

        // The week holds B-1 today and B-2 tomorrow; the hearings twenty days ahead and four days
        // ago fall outside it.
        page->setFilter(HFilter::week);
        QCOMPARE(model->caseCount(), 2);
        page->setFilter(HFilter::all);
        page->setSearch(u"b-9"_s);
        QCOMPARE(model->caseCount(), 1);
        QCOMPARE(model->groups().first().cases.first().id, later.id);
        page->setSearch({});

        // A change in the store regroups the table at once.
        store().toggleArchive(today.id);
        // Six cases less the archived one.
        QCOMPARE(model->caseCount(), 5);
        QVERIFY(!model->indexOf(today.id).isValid());
        QCOMPARE(page->stat(u"st.cases"_s)->value(), 5);
    }

    // The table row by row: group headers with their counts, and case numbers.
    static QStringList rowsOf(const CaseListModel *model) { return HearingRows::shown(model); }
    // The same table worked out afresh from the store.
    QStringList freshRows() const { return HearingRows::expected(store().cases()); }

    // Each row names an edit by its number in the test's switch and the exact signals the model
    // must send for it, in order. Every row number is the one valid at that moment, after the
    // signals before it.
    void editTouchesOnlyItsRows_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QStringList>("touched");
        // The rows before: 0 g.today, 1 A-1, 2 g.later, 3 A-2, 4 A-3, 5 A-4, 6 g.nodate, 7 A-5, 8 g.past, 9
        //
        QTest::newRow("subject") << 0 << QStringList{u"changed 4"_s};
        // A-2 goes from day 20 to day 23. Its row 3 is removed, so A-3 and A-4 move up to 3 and 4
        // and it returns at 5. The group's header in row 2 is redrawn after each step because its
        // count goes down and up.
        QTest::newRow("later in its group")
            << 1 << QStringList{u"removed 3"_s, u"changed 2"_s, u"inserted 5"_s, u"changed 2"_s};
        // A-3 leaves row 4 and comes to today, behind A-1, which has the same hour and the smaller
        // number: row 2. The later group's header (row 2) changes first, then that of today (row
        // 0).
        QTest::newRow("into another group")
            << 2 << QStringList{u"removed 4"_s, u"changed 2"_s, u"inserted 2"_s, u"changed 0"_s};
        // A-1 is the only case of today. When it moves to tomorrow its header goes with it, so
        // both signals cover two rows.
        QTest::newRow("a group goes, a group comes") << 3 << QStringList{u"removed 0-1"_s, u"inserted 0-1"_s};
        // A-5 is alone among the cases without a date, so its header in row 6 goes together with
        // row 7.
        QTest::newRow("archived") << 4 << QStringList{u"removed 6-7"_s};
        // The new B-1 falls on the day of A-3 and sorts behind it by number, so it stands between
        // A-3 in row 4 and A-4: row 5.
        QTest::newRow("new case") << 5 << QStringList{u"inserted 5"_s, u"changed 2"_s};
    }
    void editTouchesOnlyItsRows()
    {
        QFETCH(int, edit);
        QFETCH(QStringList, touched);
        HearingsPage *page = showPage();
        QVERIFY(page);
        const QList<CourtCase> cases{make(u"A-1"_s, {0}),  make(u"A-2"_s, {20}), make(u"A-3"_s, {21}),
                                     make(u"A-4"_s, {22}), make(u"A-5"_s, {}),   make(u"A-6"_s, {-4})};
        store().setCases(cases);
        settle();
        CaseListModel *model = page->model();
        QCOMPARE(rowsOf(model), freshRows());
        // The connections below write every signal into this list. A reset is recorded too: it
        // stands in none of the expected lists, so a model that rebuilt the whole table would fail
        // even if the rows came out right.
        QStringList seen;
        const auto span = [](int first, int last) {
            return first == last ? QString::number(first)
                                 : QString::number(first) + u'-' + QString::number(last);
        };
        connect(model, &QAbstractItemModel::modelReset, this, [&] { seen.append(u"reset"_s); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
            seen.append(u"removed "_s + span(first, last));
        });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    seen.append(u"inserted "_s + span(first, last));
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from, const QModelIndex &to) {
                    seen.append(u"changed "_s + span(from.row(), to.row()));
                });
        // Stays null for the archived case, which has no row left whose height could be checked.
        QUuid editedId;
        // Changes the date in a copy that keeps its id, so upsert replaces the stored case instead
        // of adding another.
        const auto moved = [&](int i, int day) {
            CourtCase c = cases.at(i);
            c.hearings.first().date = at(day);
            store().upsert(c);
            editedId = c.id;
        };
        switch (edit) {
        case 0: {
            CourtCase c = cases.at(2);
            // Long enough to wrap, so the row has to grow without changing its place.
            c.title =
                u"О взыскании задолженности по договору поставки, неустойки за просрочку оплаты и судебных "
                u"расходов на оплату услуг представителя"_s;
            store().upsert(c);
            editedId = c.id;
            break;
        }
        case 1:
            moved(1, 23);
            break;
        case 2:
            moved(2, 0);
            break;
        case 3:
            moved(0, 1);
            break;
        case 4:
            store().toggleArchive(cases.at(4).id);
            break;
        case 5: {
            const CourtCase c = make(u"B-1"_s, {21});
            store().upsert(c);
            editedId = c.id;
            break;
        }
        }
        QCOMPARE(seen, touched);
        QCOMPARE(rowsOf(model), freshRows());
        // The counts and statistics follow the edit as a count of the whole list gives them.
        const CaseIndex &index = CaseIndex::of(store());
        // The index keeps its counts up to date from edit to edit. They are compared with a full
        // count by the same rule the filter uses, for every filter and not just the one shown.
        for (HFilter f : HFilters::all())
            QCOMPARE(index.count(f),
                     std::count_if(store().cases().cbegin(), store().cases().cend(),
                                   [f](const CourtCase &c) { return HFilters::includes(f, c); }));
        const HearingStats stats = HearingsQuery::stats(store().cases());
        QCOMPARE(index.stats().cases, stats.cases);
        QCOMPARE(index.stats().today, stats.today);
        QCOMPARE(index.stats().week, stats.week);
        QCOMPARE(index.stats().upcoming, stats.upcoming);
        // What is drawn follows: the edited case's row has the height of its new content.
        settle();
        if (!editedId.isNull()) {
            QStyleOptionViewItem option;
            option.widget = page->list();
            // Asks the delegate afresh what the edited content needs. A height remembered from
            // before the edit would differ from it.
            const int height =
                page->list()->rowDelegate()->sizeHint(option, model->indexOf(editedId)).height();
            QCOMPARE(page->list()->rowRect(editedId).height(), height);
        }
    }

    // A long list landing on an empty index at once (as one decoded before the index could ask for its keys):
    // its order and a search are those the reference works out.
    void longFirstListAsTheReference()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        QList<CourtCase> cases;
        // The numbers run down from N-150 to N-1, against the sorted order. Every fifth case has
        // no date, the others lie three days either side of today, and every eleventh is archived:
        // i = 11 gives N-139, tomorrow, archived.
        for (int i = 0; i < 150; ++i)
            cases.append(
                make(u"N-%1"_s.arg(150 - i), i % 5 == 0 ? QList<int>{} : QList<int>{i % 7 - 3}, i % 11 == 0));
        store().setCases(cases);
        QCOMPARE(rowsOf(page->model()), freshRows());
        page->setSearch(u"n-1"_s);
        // The search matches N-1, N-10 to N-19 and N-100 to N-150, so many rows are left to
        // compare in order.
        QCOMPARE(rowsOf(page->model()), HearingRows::expected(store().cases(), HFilter::all, u"n-1"_s));
    }

    // The rows fix what counts as equal: capitals and small letters do, and so do a composed
    // letter and the same letter with its mark apart. A letter without its mark is another letter,
    // so "muller" does not find "Müller".
    void searchFindsAsBefore_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        const QString armenian = u"Ա-1/2025"_s, russian = u"А40-7/2024"_s, latin = u"B-1"_s;
        QTest::newRow("Armenian, other case") << u"ՎՃՌԱԲԵԿ"_s << QStringList{armenian};
        // The first word ends the court and the second begins the title, so the fields have to be
        // searched as one text with a blank between them.
        QTest::newRow("Armenian, across fields") << u"դատարան ապառ"_s << QStringList{armenian};
        QTest::newRow("Cyrillic, upper") << u"ООО «ЛЕСНОЙ"_s << QStringList{armenian, russian};
        QTest::newRow("Cyrillic number, lower") << u"а40-7"_s << QStringList{russian};
        QTest::newRow("Cyrillic ё is not е") << u"ежик"_s << QStringList{};
        QTest::newRow("Cyrillic ё, decomposed") << u"е\u0308жик"_s << QStringList{armenian};
        QTest::newRow("Cyrillic й, decomposed") << u"и\u0306ошкар"_s << QStringList{armenian};
        QTest::newRow("Latin diacritics stay") << u"muller"_s << QStringList{};
        // Found in two spellings: the Armenian case has "u" followed by U+0308, the Latin one the
        // single letter "ü".
        QTest::newRow("Latin, composed finds decomposed") << u"MÜLLER"_s << QStringList{armenian, latin};
        QTest::newRow("Latin, decomposed finds composed") << u"cafe\u0301"_s << QStringList{latin};
        QTest::newRow("blank") << u" "_s << QStringList{armenian, russian, latin};
    }
    void searchFindsAsBefore()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        HearingsPage *page = showPage();
        QVERIFY(page);
        // This case mixes Armenian, Cyrillic and Latin fields, which is why it turns up in so many
        // of the expected lists.
        CourtCase a = make(u"Ա-1/2025"_s, {});
        a.court = u"Հայաստանի Հանրապետության վճռաբեկ դատարան"_s;
        a.title = u"Ապառքի բռնագանձում"_s;
        a.plaintiff = u"ООО «Лесной квартал», г. Йошкар-Ола"_s;
        a.defendant = u"Ёжик Mu\u0308ller"_s;
        CourtCase b = make(u"А40-7/2024"_s, {3});
        b.court = u"Арбитражный суд города Москвы"_s;
        b.plaintiff = u"ООО «Лесной дом»"_s;
        CourtCase c = make(u"B-1"_s, {-2});
        c.title = u"Café Müller"_s;
        store().setCases({a, b, c});
        CaseListModel *model = page->model();
        // The numbers are sorted, as is the expected list below: this test is about which cases
        // are found, not about their order.
        const auto shown = [model] {
            QStringList numbers;
            for (const CaseGroup &g : model->groups())
                for (const CourtCase &x : g.cases)
                    numbers.append(x.number);
            numbers.sort();
            return numbers;
        };
        std::sort(found.begin(), found.end());
        // A search of a few cases costs nothing: it follows the key at once.
        page->setSearchSoon(search);
        QVERIFY(!page->isSearchPending());
        QCOMPARE(shown(), found);
        page->setSearch({});
        // Typed key by key, then deleted back, with every search over the budget: only a pause in the typing
        // searches, and a search that grew or shrank finds what a search typed at once finds.
        page->setSearchBudget(0);
        // One letter, the whole search, then two letters: it grows and then shrinks, the two ways
        // in which results kept from the search before could be wrongly reused.
        for (const QString &text : {search.left(1), search, search.left(2)}) {
            page->setSearchSoon(text);
            QVERIFY(page->isSearchPending());
            // Stands in for the pause in the typing, so the test does not wait for a timer.
            page->applyPendingSearch();
            QVERIFY(!page->isSearchPending());
            QStringList expected;
            for (const CourtCase &x : HearingsQuery::filtered(store().cases(), HFilter::all, text))
                expected.append(x.number);
            expected.sort();
            QCOMPARE(shown(), expected);
            if (text == search)
                QCOMPARE(shown(), found);
        }
        // Typing on keeps the shown rows until the pause; clearing the field shows every case at once.
        page->setSearchSoon(search + u"x"_s);
        // search() is the one last applied, the two letters from the end of the loop, not what was
        // typed since.
        QCOMPARE(page->search(), search.left(2));
        page->setSearchSoon({});
        QVERIFY(!page->isSearchPending());
        QCOMPARE(model->caseCount(), 3);
    }

    // Keys typed and deleted at random (the last one, one inside, the whole field), now and then another
    // filter or an edit of a case: after every key the rows are those a search typed at once into a fresh
    // list finds, in the same groups and order, whatever earlier searches the list kept.
    void searchTypedAndDeletedAsAtOnce_data()
    {
        // The characters the test draws from. The last two rows hold combining marks as keys of
        // their own, so a mark can be added to a letter, or deleted from it, by itself.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("seed");
        QTest::newRow("Russian, either case") << u"ЛлЕеСсНнОо аА"_s << 1;
        QTest::newRow("Armenian, either case") << u"ԱաՊպՐրՔք "_s << 2;
        QTest::newRow("digits and signs") << u"0123-/ №"_s << 3;
        QTest::newRow("Latin, marks typed apart") << u"eEé\u0301\u0308uU"_s << 4;
        QTest::newRow("Cyrillic, marks typed apart") << u"еЕё\u0308иИ\u0306й"_s << 5;
    }
    void searchTypedAndDeletedAsAtOnce()
    {
        QFETCH(QString, keys);
        QFETCH(int, seed);
        HearingsPage *page = showPage();
        QVERIFY(page);
        // Seeded from the row, so a failure comes back with the same keys, cases and edits.
        QRandomGenerator random{quint32(seed)};
        const auto any = [&random](const QStringList &from) {
            return from.at(random.bounded(int(from.size())));
        };
        const QStringList words{u"Лесной"_s,       u"ЛЕС"_s,   u"ёжик"_s,        u"е\u0308лка"_s, u"Йошкар"_s,
                                u"и\u0306од"_s,    u"Ապառք"_s, u"ԲՌՆԱԳԱՆՁՈՒՄ"_s, u"պարտք"_s,      u"Müller"_s,
                                u"Mu\u0308ller"_s, u"café"_s,  u"CAFE\u0301"_s,  u"суд"_s,        u"№ 12"_s};
        QList<CourtCase> cases;
        // Sixty cases of words in several scripts and spellings. Every ninth is archived, so the
        // archive filter has something to find, and every second one has notes, so the number of
        // filled fields varies.
        for (int i = 0; i < 60; ++i) {
            CourtCase c = make(u"А40-%1/20%2"_s.arg(random.bounded(1000)).arg(20 + i % 6),
                               {random.bounded(-30, 30)}, i % 9 == 0);
            c.title = any(words) + u' ' + any(words);
            c.plaintiff = any(words);
            c.notes = i % 2 ? any(words) : QString();
            cases.append(c);
        }
        store().setCases(cases);
        CaseListModel *model = page->model();
        // Puts the group before the id, so a case that was found but stands in the wrong group or
        // place is seen as well.
        const auto rows = [](const CaseListModel &m) {
            QStringList out;
            for (const CaseGroup &g : m.groups())
                for (const CourtCase &c : g.cases)
                    out.append(g.id + u' ' + c.id.toString());
            return out;
        };
        // "All" is listed three times, so a change of filter chooses it in three cases out of five
        // and the narrower ones less often.
        const QList<HFilter> filters{HFilter::all, HFilter::all, HFilter::all, HFilter::week,
                                     HFilter::archive};
        QString text;
        for (int step = 0; step < 400; ++step) {
            // Out of 100 steps about 50 add a character, 30 delete the last, 12 delete one inside,
            // 3 clear the field, 3 change the filter and 2 edit a case. An empty text always gets
            // a character, so the deletions never draw from an empty range.
            const int what = random.bounded(100);
            if (what < 50 || text.isEmpty()) {
                text += keys.at(random.bounded(int(keys.size())));
            } else if (what < 80) {
                text.chop(1);
            } else if (what < 92) {
                text.remove(random.bounded(int(text.size())), 1);
            } else if (what < 95) {
                text.clear();
            } else if (what < 98) {
                page->setFilter(filters.at(random.bounded(int(filters.size()))));
            } else {
                CourtCase c = store().cases().at(random.bounded(int(store().cases().size())));
                c.title = any(words);
                store().upsert(c);
            }
            page->setSearch(text);
            // The fresh model shares the index but has no earlier searches to build on, so a
            // difference points to what the page's model kept.
            CaseListModel fresh;
            fresh.setIndex(&CaseIndex::of(store()));
            fresh.show(page->filter(), CaseKeys::searchable(text, QLocale::system()));
            QCOMPARE(rows(*model), rows(fresh));
            QStringList found, expected;
            for (const CaseGroup &g : model->groups())
                for (const CourtCase &c : g.cases)
                    found.append(c.id.toString());
            // A second check, by the plain filter over the stored cases: the page's model and the
            // fresh one share code and could be wrong together. It says nothing of groups, so both
            // lists are sorted.
            for (const CourtCase &c : HearingsQuery::filtered(store().cases(), page->filter(), text))
                expected.append(c.id.toString());
            found.sort();
            expected.sort();
            QCOMPARE(found, expected);
        }
    }

    void changeKeepsThePlace()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        QList<CourtCase> many;
        // Eighty cases spread over thirty days make the list long enough to scroll, which the
        // check of the maximum confirms before the value is set.
        for (int i = 0; i < 80; ++i)
            many.append(make(u"A-"_s + QString::number(100 + i), {i % 30}));
        store().setCases(many);
        settle();
        QScrollBar *bar = page->list()->verticalScrollBar();
        QVERIFY(bar->maximum() > 1000);
        bar->setValue(1000);
        // Another window (or a sync) archives a case far down the list: the reader stays where they were.
        store().toggleArchive(many.last().id);
        QCOMPARE(bar->value(), 1000);
    }

    // A long list is laid out without measuring every row: the rows in sight are measured before they are
    // painted, wherever the list is scrolled to, and the others while the application is idle; meanwhile the
    // row at the top of the view keeps its place on the screen.
    void longListMeasuresRowsInSightFirst()
    {
        // Set before the page exists, so its idle measuring waits until the test fires the timers.
        // cleanup turns it off again.
        PauseTimer::setManual(true);
        HearingsPage *page = showPage();
        QVERIFY(page);
        QList<CourtCase> many;
        for (int i = 0; i < 300; ++i) {
            CourtCase c = make(u"A-"_s + QString::number(100 + i), {i % 40});
            // Every third subject wraps, so the heights differ and an estimated height cannot pass
            // for a measured one.
            c.title = i % 3 ? u"Short"_s
                            : u"A subject long enough to wrap over three lines of its column in the table"_s;
            many.append(c);
        }
        store().setCases(many);
        settle();
        CaseListView *list = page->list();
        CaseListModel *model = page->model();
        CaseRowDelegate *rows = list->rowDelegate();
        const int width = list->viewport()->width();
        // True when each looked-at row has been measured at the present width and stands in the
        // list with exactly that height. With inSightOnly, rows outside the viewport are passed
        // over.
        const auto measuredAsLaidOut = [&](bool inSightOnly) {
            for (int r = 0; r < model->rowCount(); ++r) {
                const QModelIndex index = model->index(r);
                const QRect rect = list->visualRect(index);
                if (inSightOnly && !rect.intersects(list->viewport()->rect()))
                    continue;
                if (!rows->isMeasured(index, width) || rows->measure(index, width) != rect.height())
                    return false;
            }
            return true;
        };
        QVERIFY(measuredAsLaidOut(true));
        QVERIFY(list->isMeasuring());
        // The last row is far below the view and must not have been measured yet, or the rest of
        // the test would prove nothing.
        QVERIFY(!rows->isMeasured(model->index(model->rowCount() - 1), width));

        QScrollBar *bar = list->verticalScrollBar();
        // Jumps over rows that were never measured. The check follows without a turn of the event
        // loop, so the new rows must have been measured as part of the scrolling.
        bar->setValue(bar->maximum() / 2);
        QVERIFY(measuredAsLaidOut(true));
        // The row at the top edge of the view is the one whose place has to hold.
        const QModelIndex top = list->indexAt(QPoint(list->viewport()->width() / 2, 0));
        QVERIFY(top.isValid());
        const int topY = list->visualRect(top).top();
        // Each turn lets the idle work go one step further. The limit of 100 turns makes measuring
        // that never ends a failure and not a hang.
        for (int turns = 0; list->isMeasuring() && turns < 100; ++turns)
            PauseTimer::fireAll();
        QVERIFY(!list->isMeasuring());
        QVERIFY(measuredAsLaidOut(false));
        // The rows above now have their true heights in place of estimates, so the scroll value
        // had to shift by the difference to keep this row where it was.
        QCOMPARE(list->visualRect(top).top(), topY);
    }

    void dropOnRowTargetsThatCase()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        const CourtCase first = make(u"А40-1/2026"_s, {2}), second = make(u"А40-215566/2023"_s, {5});
        store().setCases({first, second});
        settle();
        const QString source = writeAct(u"ruling.txt"_s, CourtActs::ruling());
        CaseListView *list = page->list();

        // Over the row: the row lights up, the drop bar does not.
        const QPoint over = rowPoint(second.id);
        // With the last argument false the file only hovers, which leaves the highlight standing
        // until leave().
        const DropResult hovering = dragAndDrop(list->viewport(), over, {QUrl::fromLocalFile(source)}, false);
        QVERIFY(hovering.accepted);
        QCOMPARE(hovering.action, Qt::CopyAction);
        QCOMPARE(list->dropCase(), second.id);
        // The page and the row never light up together: the target shown is the one that would
        // receive the file.
        QVERIFY(!page->dropOn());
        leave(list->viewport());
        QVERIFY(list->dropCase().isNull());

        const DropResult dropped = dragAndDrop(list->viewport(), over, {QUrl::fromLocalFile(source)});
        QVERIFY(dropped.accepted);
        QCOMPARE(dropped.action, Qt::CopyAction); // never a move: the file manager keeps the user's file
        // The drop itself ends the highlight; no leave event follows it.
        QVERIFY(list->dropCase().isNull());
        const std::optional<ActReview> review = waitForReview();
        QVERIFY(review);
        QCOMPARE(review->target, std::optional<QUuid>(second.id));
        QVERIFY(review->attachment && review->attachment->file);
        QCOMPARE(review->parsed.number, u"А40-215566/2023"_s);
        QVERIFY(QFile::exists(source));
    }

    void dropBesideRowsGoesToThePage()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        const CourtCase c = make(u"A-1"_s, {3});
        store().setCases({c});
        settle();
        const QString source = writeAct(u"act.txt"_s, CourtActs::ruling());
        CaseListView *list = page->list();

        // Over the group's header the drag belongs to the page.
        const QRect header = list->visualRect(page->model()->index(0));
        // Row 0 of the model is the header of a group, which stands for no case.
        dragAndDrop(list->viewport(), header.center(), {QUrl::fromLocalFile(source)}, false);
        QVERIFY(page->dropOn());
        QVERIFY(list->dropCase().isNull());
        // Moving on to the row hands it over to the row.
        dragAndDrop(list->viewport(), rowPoint(c.id), {QUrl::fromLocalFile(source)}, false);
        QVERIFY(!page->dropOn());
        QCOMPARE(list->dropCase(), c.id);
        // Leaving the row must not hand the highlight back to the page, as the drag has left both.
        leave(list->viewport());
        QVERIFY(!page->dropOn());

        // Dropped on the statistics: an act for no case.
        StatCard *tile = page->stat(u"st.hWeek"_s);
        // The event is sent to the page, so the middle of the tile is expressed in the page's
        // coordinates.
        const QPoint onTile = tile->mapTo(page, tile->rect().center());
        const DropResult dropped = dragAndDrop(page, onTile, {QUrl::fromLocalFile(source)});
        QVERIFY(dropped.accepted);
        QCOMPARE(dropped.action, Qt::CopyAction);
        QVERIFY(!page->dropOn());
        const std::optional<ActReview> review = waitForReview();
        QVERIFY(review);
        // A drop outside the rows names no case, so the review comes without a target.
        QVERIFY(!review->target);
        QVERIFY(QFile::exists(source));

        // Plain text is no act to drop.
        QMimeData text;
        text.setText(u"https://kad.arbitr.ru/Card/1"_s);
        // Built by hand, as dragAndDrop takes files. The position is where a file was accepted a
        // moment ago, so only the content can be the reason for the refusal.
        QDragEnterEvent enter(onTile, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(!page->dropOn());
    }

    void dropBarFollowsDragsAndBusy()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        DropBar *bar = page->dropBar();
        const QColor glass = ViewPalette::color(ThemeColors::current().glass);
        // Near the upper edge of the bar, on its plain surface, so that the colour read there is
        // the background's.
        const QPoint inside(bar->width() / 2, 6);
        QCOMPARE(bar->grab().toImage().pixelColor(inside).rgb(), glass.rgb());
        const QString source = writeAct(u"a.txt"_s, CourtActs::ruling());
        dragAndDrop(page, bar->geometry().center(), {QUrl::fromLocalFile(source)}, false);
        QVERIFY(page->dropOn());
        QVERIFY(bar->grab().toImage().pixelColor(inside).rgb() != glass.rgb());
        leave(page);
        QVERIFY(!page->dropOn());
        QCOMPARE(bar->grab().toImage().pixelColor(inside).rgb(), glass.rgb());

        // The bar shows the reading while the controller reads.
        QCOMPARE(bar->title(), L(u"dz.title"_s));
        // Notes at every change of busy whether the bar's flag and title agree with it. The
        // reading may be over before a test could look, so it is recorded as it happens: first
        // true, at the end false.
        QList<bool> seen;
        connect(m_court.get(), &CourtController::busyChanged, this,
                [&] { seen.append(bar->isBusy() && bar->title() == L(u"dz.busy"_s)); });
        QVERIFY(m_court->handleDrop({QUrl::fromLocalFile(source)}));
        QVERIFY(waitForReview());
        QTRY_COMPARE(m_court->busy(), 0);
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.first(), true);
        QCOMPARE(seen.last(), false);
        QCOMPARE(bar->title(), L(u"dz.title"_s));
    }

    void dropBarButtons()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        DropBar *bar = page->dropBar();
        QTest::mouseClick(bar->button(u"act.link"_s), Qt::LeftButton);
        QCOMPARE(m_court->sheet(), std::optional<CourtSheet>(CourtSheet::link(std::nullopt)));
        // Cleared by hand between the buttons: another sheet would otherwise still be the current
        // one.
        m_court->setSheet(std::nullopt);
        QTest::mouseClick(bar->button(u"act.text"_s), Qt::LeftButton);
        QCOMPARE(m_court->sheet(), std::optional<CourtSheet>(CourtSheet::text(std::nullopt)));
        m_court->setSheet(std::nullopt);
        QTest::mouseClick(bar->button(u"act.file"_s), Qt::LeftButton);
        QCOMPARE(m_dialogs->filesAsked.size(), 1);
        // The bar stands for no case, so several files may be chosen at once; the menu of a row
        // allows one.
        QVERIFY(m_dialogs->filesAsked.first().multiple);
        // "Add manually": an empty act for no case, with no hearing proposed.
        QTest::mouseClick(bar->button(u"act.manual"_s), Qt::LeftButton);
        const std::optional<ActReview> review = waitForReview();
        QVERIFY(review);
        QVERIFY(!review->target);
        QVERIFY(!review->parsed.hearing);
        QVERIFY(bar->button(u"act.manual"_s)->isFilled());
    }

    void rowMouse()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        const CourtCase c = make(u"А40-77/2025"_s, {4});
        // A second case stands above the tested one, so an action that took the first row would
        // give the wrong id.
        store().setCases({make(u"A-0"_s, {1}), c});
        settle();
        CaseListView *list = page->list();

        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowPoint(c.id));
        QCOMPARE(m_court->sheet(), std::optional<CourtSheet>(CourtSheet::detail(c.id)));
        m_court->setSheet(std::nullopt);

        // The plus button sends a signal with the case's id and opens no sheet, unlike the double
        // click.
        QSignalSpy postpone(page, &HearingsPage::postponeRequested);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->plusRect(c.id).center());
        QCOMPARE(postpone.size(), 1);
        QCOMPARE(postpone.first().first().value<QUuid>(), c.id);
        QVERIFY(!m_court->sheet());

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ellipsisRect(c.id).center());
        // The menu opens without blocking the test, so its appearance is waited for.
        QTRY_VERIFY(list->shownMenu() && list->shownMenu()->isVisible());
        QCOMPARE(findAction(list->shownMenu(), u"case.open"_s)->text(), L(u"case.open"_s));
        list->shownMenu()->close();

        // A click on the number opens it for selecting and copying.
        const QRect row = list->rowRect(c.id);
        // Ten pixels in and six down from the corner of the number's cell, which lies on the text
        // itself. The middle of the cell could be beside a short number.
        const QPointF number = CaseRowDelegate::Geometry::of(row).number.topLeft() + QPointF(10, 6);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, number.toPoint());
        auto *editor = list->viewport()->findChild<QLineEdit *>(u"numberEditor"_s);
        QVERIFY(editor);
        QVERIFY(editor->isReadOnly());
        // The whole number is selected from the start, so copying needs no further step, and the
        // editor is read-only so the case cannot be changed here.
        QCOMPARE(editor->selectedText(), c.number);

        // Return on the current row opens the card as well.
        m_court->setSheet(std::nullopt);
        list->setCurrentIndex(page->model()->indexOf(c.id));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(m_court->sheet(), std::optional<CourtSheet>(CourtSheet::detail(c.id)));

        // The plus button explains itself; the rest of the row says what a double click and a drop do.
        QHelpEvent overPlus(QEvent::ToolTip, list->plusRect(c.id).center(),
                            list->viewport()->mapToGlobal(list->plusRect(c.id).center()));
        QCoreApplication::sendEvent(list->viewport(), &overPlus);
        // Tool tips are shown through the event loop, so the text is waited for.
        QTRY_COMPARE(QToolTip::text(), L(u"act.postpone"_s));
        QHelpEvent overRow(QEvent::ToolTip, rowPoint(c.id), list->viewport()->mapToGlobal(rowPoint(c.id)));
        QCoreApplication::sendEvent(list->viewport(), &overRow);
        QTRY_COMPARE(QToolTip::text(), L(u"row.help"_s));
    }

    void rowSurface()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        const CourtCase c = make(u"A-1"_s, {3});
        store().setCases({c});
        settle();
        CaseListView *list = page->list();
        const ThemeColors &t = ThemeColors::current();
        const QRect row = list->rowRect(c.id);
        const QPoint probe(row.left() + 60, row.top() + 4); // on the surface, above every text
        auto pixel = [&] { return list->viewport()->grab().toImage().pixelColor(probe).rgb(); };
        QCOMPARE(pixel(), ViewPalette::color(t.glass).rgb());
        // Moves the pointer over the subject, while the probe reads the colour elsewhere in the
        // row: hovering has to change the whole surface.
        QTest::mouseMove(list->viewport(), rowPoint(c.id));
        QCOMPARE(list->hoveredCase(), c.id);
        QCOMPARE(pixel(), ViewPalette::color(t.field).rgb());
        // A drag over the row wins over hovering.
        const QString source = writeAct(u"a.txt"_s, CourtActs::ruling());
        dragAndDrop(list->viewport(), rowPoint(c.id), {QUrl::fromLocalFile(source)}, false);
        // The drag has a colour of its own, so it is compared with both the resting and the
        // hovered one.
        const QRgb dropped = pixel();
        QVERIFY(dropped != ViewPalette::color(t.field).rgb());
        QVERIFY(dropped != ViewPalette::color(t.glass).rgb());
        leave(list->viewport());
        // The pointer is still over the row after the drag has left, so the row returns to the
        // hovered colour and not to the resting one.
        QCOMPARE(pixel(), ViewPalette::color(t.field).rgb());
    }

    void rowMenu()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        CourtCase c = make(u"А40-5/2025"_s, {4});
        store().setCases({c});
        settle();
        CaseListView *list = page->list();

        QMenu *menu = list->showMenu(c.id, QPoint(10, 10));
        QVERIFY(menu);
        // The whole menu of a case without acts, in order. There is no entry for opening an act,
        // which appears further down once the case has some.
        QCOMPARE(keys(menu), (QStringList{u"case.open"_s, u"-"_s, u"act.file"_s, u"act.link"_s, u"act.text"_s,
                                          u"act.manualHearing"_s, u"-"_s, u"case.archive"_s, u"case.copyTo"_s,
                                          u"-"_s, u"delete"_s}));
        QCOMPARE(findAction(menu, u"act.file"_s)->text(), L(u"act.file"_s) + u"…"_s);
        // Without the copy operation the entry is there, disabled.
        QVERIFY(!findAction(menu, u"case.copyTo"_s)->isEnabled());

        findAction(menu, u"act.link"_s)->trigger();
        QCOMPARE(m_court->sheet(), std::optional<CourtSheet>(CourtSheet::link(c.id)));
        m_court->setSheet(std::nullopt);
        // The menu is asked for anew before each action, as its entries depend on the state of the
        // case at that moment.
        findAction(list->showMenu(c.id, {}), u"act.text"_s)->trigger();
        QCOMPARE(m_court->sheet(), std::optional<CourtSheet>(CourtSheet::text(c.id)));
        m_court->setSheet(std::nullopt);
        findAction(list->showMenu(c.id, {}), u"act.file"_s)->trigger();
        QCOMPARE(m_dialogs->filesAsked.size(), 1);
        QVERIFY(!m_dialogs->filesAsked.first().multiple); // one file for one case

        findAction(list->showMenu(c.id, {}), u"case.archive"_s)->trigger();
        QVERIFY(store().cases().first().archived);
        // Archived, the case leaves the default list, so the page goes to the archive before its
        // menu is opened again.
        page->setFilter(HFilter::archive);
        // Position 7 is where "case.archive" stood in the list above; the opposite action takes
        // its place.
        QCOMPARE(keys(list->showMenu(c.id, {})).at(7), u"case.unarchive"_s);
        findAction(list->shownMenu(), u"case.unarchive"_s)->trigger();
        QVERIFY(!store().cases().first().archived);
        page->setFilter(HFilter::all);

        // Acts: the last one in the stored list is opened.
        c = store().cases().first();
        // Three acts with the same time of adding, so the time cannot decide which one is opened;
        // their order in the list does.
        for (const QString &name : {u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s}) {
            CaseAttachment a;
            a.id = QUuid::createUuid();
            a.name = name;
            a.link = u"https://kad.arbitr.ru/Document/"_s + name;
            a.added = Clock::now();
            c.attachments.append(a);
        }
        store().upsert(c);
        menu = list->showMenu(c.id, {});
        // With acts stored, the entry for opening one comes second, right after opening the case.
        QCOMPARE(keys(menu).mid(0, 2), (QStringList{u"case.open"_s, u"case.openAct"_s}));
        findAction(menu, u"case.openAct"_s)->trigger();
        QTRY_COMPARE(m_dialogs->opened.size(), 1);
        QCOMPARE(m_dialogs->opened.first(), QUrl(u"https://kad.arbitr.ru/Document/c.pdf"_s));

        findAction(list->showMenu(c.id, {}), u"act.manualHearing"_s)->trigger();
        const std::optional<ActReview> review = waitForReview();
        QVERIFY(review);
        QCOMPARE(review->target, std::optional<QUuid>(c.id));
        // From a case's menu the empty act already proposes a hearing, unlike "Add manually" in
        // the drop bar.
        QVERIFY(review->parsed.hearing);
        m_court->setSheet(std::nullopt);

        // Delete asks first; "Cancel" keeps the case, "Delete" removes it.
        findAction(list->showMenu(c.id, {}), u"delete"_s)->trigger();
        // No answer has been scripted yet, and the dialog then counts as cancelled: it was asked
        // once and the case is still there.
        QCOMPARE(m_dialogs->confirmAsked.size(), 1);
        QCOMPARE(store().cases().size(), 1);
        // Scripts the answer to the next question.
        m_dialogs->confirmations = {true};
        findAction(list->showMenu(c.id, {}), u"delete"_s)->trigger();
        QVERIFY(store().cases().isEmpty());
        QVERIFY(page->isEmptyShown());
    }

    void copyToProfile()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        const CourtCase c = make(u"A-7"_s, {2});
        store().setCases({c});
        settle();
        QList<std::pair<QList<CourtCase>, QString>> copies;
        // The copy operation just notes its arguments, so the test sees what would be copied and
        // where without a second database.
        page->setProfiles(m_manager.get(), [&](const QList<CourtCase> &cases, const QString &to) {
            copies.append({cases, to});
        });
        // Only the local database, and the window shows it: no entry at all.
        QVERIFY(!findAction(page->list()->showMenu(c.id, {}), u"case.copyTo"_s));

        // Two profiles, so the test can tell whether the chosen entry or simply the first one is
        // used.
        const SavedProfile one{u"https://one.example:8787"_s, u"ann@one.example"_s};
        const SavedProfile two{u"https://two.example"_s, u"bob@two.example"_s};
        m_manager->setProfiles({one, two});
        QMenu *menu = page->list()->showMenu(c.id, {});
        QAction *entry = findAction(menu, u"case.copyTo"_s);
        QVERIFY(entry && entry->menu());
        const QList<QAction *> items = entry->menu()->actions();
        // The window shows the local database, which is therefore not offered as a target; the two
        // profiles are.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->text(), u"ann@one.example  \u00B7  "_s + m_manager->subtitle(one.id()));
        items.at(1)->trigger();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().second, two.id());
        QCOMPARE(copies.first().first.size(), 1);
        // The callback gets the case of the row whose menu was opened.
        QCOMPARE(copies.first().first.first().id, c.id);

        // A window on the first profile lists the local database first, then the other profile.
        const QList<CopyToProfileMenu::Target> targets = CopyToProfileMenu::targets(*m_manager, one.id());
        QCOMPARE(targets.size(), 2);
        // Seen from the first profile, that profile is left out and the local database takes its
        // place among the targets.
        QCOMPARE(targets.at(0).id, Workspace::localID);
        QCOMPARE(targets.at(0).title, L(u"prof.local"_s) + u"  \u00B7  "_s + L(u"prof.thisMac"_s));
        QCOMPARE(targets.at(1).id, two.id());
    }

    void rowHeightsFollowText()
    {
        HearingsPage *page = showPage();
        QVERIFY(page);
        // Without hearings the date cell is one line: the subject decides the height.
        CourtCase shortOne = make(u"A-1"_s, {}), longOne = make(u"A-2"_s, {}), longer = make(u"A-3"_s, {});
        // Three repetitions are more than one line of the column, and fifteen in the next title
        // are more than three lines.
        longOne.title = QString(u"о взыскании задолженности по договору поставки "_s).repeated(3);
        longer.title = longOne.title.repeated(5);
        store().setCases({shortOne, longOne, longer});
        settle();
        CaseListView *list = page->list();
        // All three cases have no hearings and differ in the subject alone, so a difference in
        // height comes from its lines.
        const int h1 = list->rowRect(shortOne.id).height(), h2 = list->rowRect(longOne.id).height();
        QVERIFY2(h2 > h1, qPrintable(u"%1 %2"_s.arg(h1).arg(h2)));
        // At most three lines of subject: a longer text does not make the row taller.
        QCOMPARE(list->rowRect(longer.id).height(), h2);
        // The header's titles sit over the rows' columns.
        QCOMPARE(page->header()->titles().first(), u"DATE"_s);
    }

    void picture_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::newRow("ru") << Lang::ru;
        QTest::newRow("hy") << Lang::hy;
        QTest::newRow("ar, right to left") << Lang::ar;
    }
    void picture()
    {
        QFETCH(Lang, lang);
        Langs::setCurrent(lang);
        const Qt::LayoutDirection direction = lang == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight;
        // Set for the whole application before the page is made, so the page and its list take the
        // direction over from the start. The end of the test puts it back.
        QApplication::setLayoutDirection(direction);
        CourtCase ru = make(u"А40-215566/2023"_s, {});
        ru.court = u"Арбитражный суд города Кедровска"_s;
        ru.title = u"О взыскании 3 412 118 руб. 40 коп. задолженности за поставленную электроэнергию"_s;
        ru.judge = u"Тихонова Е. Л."_s;
        ru.plaintiff = u"АО «Кедровская энергосбытовая компания»"_s;
        ru.defendant = u"ООО «Управляющая компания «Лесной квартал»"_s;
        Hearing h = Hearing::create(at(0, QTime(12, 45)));
        h.room = u"7017"_s;
        h.kind = u"Определение о назначении дела"_s;
        Hearing old = Hearing::create(at(-30, QTime(10, 0)));
        old.postponed = true;
        // A postponed hearing of last month stands beside today's, so the picture has a date cell
        // with both.
        ru.hearings = {old, h};

        CourtCase hy = make(u"ԵԴ/12345/02/24"_s, {});
        hy.court = u"Երևան քաղաքի առաջին ատյանի ընդհանուր իրավասության դատարան"_s;
        hy.title = u"Պարտքի բռնագանձման պահանջի մասին"_s;
        hy.judge = u"Ա. Սարգսյան"_s;
        hy.plaintiff = u"«Արարատ» ՍՊԸ"_s;
        hy.defendant = u"Գ. Պետրոսյան"_s;
        hy.others = u"Կենտրոնական բանկ"_s;
        Hearing hh = Hearing::create(at(9, QTime(11, 0)));
        hh.room = u"4"_s;
        hy.hearings = {hh};

        CourtCase tomorrow = make(u"2-1187/2025"_s, {1});
        tomorrow.court = u"Кедровский районный суд"_s;
        tomorrow.title = u"О защите прав потребителей"_s;
        tomorrow.plaintiff = u"Смирнова А. В."_s;
        // A hearing with a date but no hour, which the row has to draw without inventing a time.
        tomorrow.hearings.first().hasTime = false;
        CourtCase later = make(u"А40-99/2025"_s, {40});
        later.title = u"О признании договора недействительным"_s;
        CourtCase past = make(u"А40-5/2024"_s, {-12});
        past.defendant = u"ИП Алексеев"_s;
        CourtCase none = make(u"ԱՎԴ/0001/01/25"_s, {});
        none.title = u"Ժառանգության ընդունման փաստի հաստատում"_s;
        store().setCases({ru, hy, tomorrow, later, past, none});

        HearingsPage *page = showPage();
        QVERIFY(page);
        QCOMPARE(page->model()->caseCount(), 6);
        page->list()->doItemsLayout();
        settle();
        // One row is drawn hovered, so the picture shows both looks of a row.
        QTest::mouseMove(page->list()->viewport(), rowPoint(hy.id));
        // Right to left, the row starts with its date on the right and ends with its buttons on the left.
        const QRect row = page->list()->rowRect(ru.id);
        // One comparison serves both directions: the plus button is left of the middle exactly
        // when the layout runs right to left.
        QCOMPARE(page->list()->plusRect(ru.id).center().x() < row.center().x(), direction == Qt::RightToLeft);
        const QImage image = page->grab().toImage();
        QVERIFY(!image.isNull());
        // Without the variable the test still draws the page and checks the side of the buttons;
        // it just saves no file.
        const QByteArray dir = qgetenv("PELLANOR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            const QString file =
                QDir(QFile::decodeName(dir)).filePath(u"hearings_page_"_s + Langs::code(lang) + u".png"_s);
            QVERIFY(image.save(file));
        }
        // Language and direction belong to the whole process, so they are put back for the tests
        // that follow; init resets the language but not the direction.
        Langs::setCurrent(Lang::en);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

PELLANOR_TEST_MAIN(tst_HearingsPage, .app = TestMain::App::widgets, .home = true, .setUp = applicationLook)

#include "tst_HearingsPage.moc"
