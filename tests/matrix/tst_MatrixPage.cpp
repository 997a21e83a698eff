/*
 * Puts a MatrixPage on a TaskStore, acts on it with setters, drop events, clicks and key presses,
 * and checks up to three places: the rows of the cards, the store in memory and the store's file.
 * The store and its file are checked right after an action, while changed rows are mostly awaited
 * with the QTRY macros, since they may follow later through the event loop. init() puts the clock
 * back to 15:00 on 11 June 2025 and the language and theme to English and ivory, so a test may
 * change them without harm to the next.
 */
#include "Clock.h"
#include "Contrast.h"
#include "MatrixTestSupport.h"
#include "TestMain.h"

#include "AppTheme.h"
#include "L10n.h"
#include "MatrixPage.h"
#include "ProgressTile.h"
#include "QuadrantCard.h"
#include "QuadrantHeader.h"
#include "QuickAdd.h"
#include "StatCard.h"
#include "TaskEditor.h"
#include "TaskList.h"
#include "TaskListModel.h"
#include "ThemeColors.h"
#include "UuidText.h"
#include "ViewPalette.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The page on the window's background, as the main window shows it.
class Backdrop : public QWidget
{
public:
    // The margins leave 24 pixels of bare background around the page, where screenshots() takes
    // its background colour at x = 4.
    explicit Backdrop(TaskStore *store)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        page = new MatrixPage(store, this);
        layout->addWidget(page);
    }
    MatrixPage *page;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ViewPalette::background(rect()));
    }
};

// Titles in row order, so a comparison checks the sorting as well as the content.
QStringList titles(const QuadrantCard *card)
{
    QStringList out;
    for (const TaskListModel::Row &r : card->list()->taskModel()->rows())
        out.append(r.task.title);
    return out;
}

} // namespace

// The task matrix page on a real store: cards with their filtered and searched rows and open counts, the
// statistics of all tasks, drops of task ids between cards, the check box, the editor and the row menu.
class tst_MatrixPage : public QObject
{
    Q_OBJECT

    const QTimeZone m_zone{"Asia/Yerevan"};
    const QDate m_today{2025, 6, 11}; // a Wednesday
    // Counts days from m_today: -3 is Sunday 8 June, 2 is Friday the 13th and 4 is Sunday the
    // 15th, the last day of the week that the statistics count.
    QDateTime at(int days, QTime t) const { return QDateTime(m_today.addDays(days), t, m_zone); }
    QDateTime now() const { return at(0, QTime(15, 0)); }

    MatrixTask task(const QString &title, Quadrant q, std::optional<QDateTime> due = std::nullopt,
                    bool done = false) const
    {
        MatrixTask t = MatrixTask::create(title, q, due);
        t.done = done;
        return t;
    }

    // Three tasks in each quadrant, in three scripts.
    QList<MatrixTask> sample() const
    {
        // Nine tasks: three in do now, three in plan, two in delegate and one in drop, with two
        // done. The counts in the tests rest on these numbers and dates. The word hearing occurs
        // in the notes only, which the search test needs.
        MatrixTask notes = task(u"Call the client"_s, Quadrant::plan, at(2, QTime(10, 0)));
        notes.notes = u"court hearing"_s;
        return {task(u"Заявление в суд"_s, Quadrant::doNow, at(0, QTime(9, 0)), true),
                task(u"Ответ на иск"_s, Quadrant::doNow, at(-3, QTime(0, 0))),
                task(u"Հայց դատարան"_s, Quadrant::doNow),
                notes,
                task(u"Court fee receipt"_s, Quadrant::plan, at(9, QTime(12, 0))),
                task(u"Read the ruling"_s, Quadrant::plan),
                task(u"Архив дел"_s, Quadrant::delegate, at(1, QTime(9, 0))),
                task(u"Դատական ակտ պատճենել"_s, Quadrant::delegate, std::nullopt, true),
                task(u"News"_s, Quadrant::drop, at(4, QTime(18, 30)))};
    }

private Q_SLOTS:
    void initTestCase()
    {
        Langs::setCurrent(Lang::en);
        AppThemes::setCurrent(AppTheme::ivory);
        Clock::setTimeZone(m_zone);
        Clock::setNow(now());
    }

    void init()
    {
        Clock::setNow(now());
        Langs::setCurrent(Lang::en);
        AppThemes::setCurrent(AppTheme::ivory);
    }

    void cardsAndHeaders()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        QuadrantCard *doNow = page.card(Quadrant::doNow);
        QCOMPARE(doNow->header()->title(), u"Do now"_s);
        QCOMPARE(doNow->header()->subtitle(), u"Important and urgent"_s);
        QCOMPARE(page.card(Quadrant::drop)->header()->title(), u"Eliminate"_s);
        // The store's order: open before done, dated before undated.
        QCOMPARE(titles(doNow), (QStringList{u"Ответ на иск"_s, u"Հայց դատարան"_s, u"Заявление в суд"_s}));
        // Of the three tasks listed, the done one is left out of the count.
        QCOMPARE(doNow->header()->openCount(), 2);
        QCOMPARE(page.card(Quadrant::delegate)->header()->openCount(), 1);
        const TaskListModel *rows = doNow->list()->taskModel();
        QCOMPARE(rows->row(0).tag.text, u"Jun 8"_s); // overdue, open
        QCOMPARE(rows->row(0).tag.color, ThemeColors::current().tint(Quadrant::doNow));
        QVERIFY(rows->row(0).time.isEmpty()); // due at 00:00
        // This task has no date. It is tagged Today without a time, yet the today filter and the
        // today statistic below leave it out.
        QCOMPARE(rows->row(1).tag.text, u"Today"_s);
        QCOMPARE(page.card(Quadrant::delegate)->list()->taskModel()->row(0).tag.text, u"Tomorrow"_s);
        QCOMPARE(page.card(Quadrant::delegate)->list()->taskModel()->row(0).time, u"9:00\u202FAM"_s);
        QCOMPARE(page.card(Quadrant::drop)->list()->taskModel()->row(0).time, u"6:30\u202FPM"_s);
    }

    void statistics()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        page.setFilter(Filter::noDate);
        page.setSearch(u"zzz"_s);
        // Filter and search change the cards only.
        QCOMPARE(page.statCard(0)->value(), 1); // due today, also when done
        // Due on the 11th, 12th, 13th and 15th. 8 June falls in the week before and 20 June in the
        // week after.
        QCOMPARE(page.statCard(1)->value(), 4); // Wednesday to Sunday, with Monday first
        // All three tasks in do now and all three in plan count, whether done, dated or not.
        QCOMPARE(page.statCard(2)->value(), 6);
        QCOMPARE(page.statCard(0)->label(), u"Today"_s);
        QCOMPARE(page.statCard(2)->label(), u"Important tasks"_s);
        QCOMPARE(page.progressTile()->total(), 9);
        QCOMPARE(page.progressTile()->doneRatio(), 2.0 / 9);
        // The search text occurs in no title, so the open counts of the cards drop to zero while
        // the statistics above stay.
        for (Quadrant q : Quadrants::all())
            QCOMPARE(page.card(q)->header()->openCount(), 0);

        auto empty = MatrixTest::freshStore({}, u"empty.json"_s);
        MatrixPage none(empty.get());
        QCOMPARE(none.statCard(0)->value(), 0);
        QCOMPARE(none.progressTile()->total(), 0);
        // With no tasks the ratio is a plain zero and not the result of a division by zero.
        QCOMPARE(none.progressTile()->doneRatio(), 0.0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        // The empty list is not an expectation: for an empty search the test checks for nine
        // titles and returns.
        QTest::newRow("none") << QString() << QStringList();
        QTest::newRow("Cyrillic, other case") << u"СУД"_s << QStringList{u"Заявление в суд"_s};
        QTest::newRow("Cyrillic, two cards") << u"ар"_s << QStringList{u"Архив дел"_s};
        QTest::newRow("Armenian, capital")
            << u"ԴԱՏ"_s << QStringList{u"Հայց դատարան"_s, u"Դատական ակտ պատճենել"_s};
        QTest::newRow("Armenian, inside a word") << u"տարան"_s << QStringList{u"Հայց դատարան"_s};
        QTest::newRow("notes are not searched") << u"hearing"_s << QStringList();
        // The title ends in receipt, so the trailing space in the search matches nothing.
        QTest::newRow("not trimmed") << u"receipt "_s << QStringList();
        QTest::newRow("Latin") << u"court"_s << QStringList{u"Court fee receipt"_s};
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        page.setSearch(search);
        QStringList shown;
        int open = 0;
        for (Quadrant q : Quadrants::all()) {
            shown += titles(page.card(q));
            open += page.card(q)->header()->openCount();
        }
        if (search.isEmpty()) {
            QCOMPARE(shown.size(), 9);
            return;
        }
        // Titles were collected card by card, so both lists are sorted to compare content without
        // order.
        shown.sort();
        listed.sort();
        QCOMPARE(shown, listed);
        // Worked out from the store and not from the page. The Armenian capital search, for
        // example, lists two tasks of which one is done, so one open task is expected.
        int expectedOpen = 0;
        for (const MatrixTask &t : store->tasks())
            expectedOpen += listed.contains(t.title) && !t.done ? 1 : 0;
        QCOMPARE(open, expectedOpen); // only open tasks of the listed ones
    }

    void filterWithSearch()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        page.setFilter(Filter::today);
        QCOMPARE(titles(page.card(Quadrant::doNow)),
                 (QStringList{u"Заявление в суд"_s})); // done, still listed
        QCOMPARE(page.card(Quadrant::doNow)->header()->openCount(), 0);
        // Important means the do-now and plan quadrants here, so the delegate card empties.
        page.setFilter(Filter::important);
        QVERIFY(titles(page.card(Quadrant::delegate)).isEmpty());
        // The filter stays on, and the search narrows what it lets through.
        page.setSearch(u"ОТВЕТ"_s);
        QCOMPARE(titles(page.card(Quadrant::doNow)), (QStringList{u"Ответ на иск"_s}));
        page.setFilter(Filter::all);
        page.setSearch(QString());
        QCOMPARE(titles(page.card(Quadrant::plan)).size(), 3);
    }

    void dropMovesAndSaves_data()
    {
        QTest::addColumn<QString>("payload"); // %1, %2: ids of the first two do-now tasks
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("movedCount");
        QTest::newRow("one id") << u"%1"_s << false << 2 << 1;
        QTest::newRow("lower case") << u"%1"_s << true << 3 << 1;
        QTest::newRow("two lines") << u"%1\n%2"_s << false << 4 << 2;
        // Lines are taken one by one: the text and the id in braces are skipped, and the bare id
        // still moves its task.
        QTest::newRow("with garbage") << u"not an id\n%2\n{%1}"_s << false << 2 << 1;
        // Well formed, but no task in the store has it.
        QTest::newRow("unknown id") << u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s << false << 2 << 0;
        QTest::newRow("plain text") << u"Hello"_s << false << 2 << 0;
    }
    void dropMovesAndSaves()
    {
        QFETCH(QString, payload);
        QFETCH(bool, lowerCase);
        QFETCH(int, target);
        QFETCH(int, movedCount);
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        // A copy from before the drop, against which each task's quadrant and stamp are compared
        // afterwards.
        const QList<MatrixTask> before = store->tasks();
        const QList<MatrixTask> doNow = store->items(Quadrant::doNow);
        QString text = payload;
        text.replace(u"%1"_s, UuidText::toString(doNow[0].id))
            .replace(u"%2"_s, UuidText::toString(doNow[1].id));
        if (lowerCase)
            text = text.toLower();

        MatrixPage page(store.get());
        page.resize(1000, 700);
        page.show();
        QuadrantCard *card = page.card(*Quadrants::fromNumber(target));
        // One minute passes before the drop, so a stamp made by the move reads 15:01 and can be
        // told from one made at 15:00.
        Clock::setNow(now().addSecs(60));

        QMimeData mime;
        mime.setText(text);
        const QPoint pos = card->rect().center();
        // The events are sent straight to the card, enter before drop as in a real drag. They hold
        // a pointer to mime, which therefore has to outlive them.
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card, &drop);
        QVERIFY(drop.isAccepted()); // always reported as a success

        int moved = 0;
        // Read without waiting, so the drop has to write the file before it returns.
        const QList<MatrixTask> disk = MatrixTest::tasksOnDisk(*store);
        for (const MatrixTask &old : before) {
            // This local hides the method now(), hence this->now() for the expected stamp.
            const MatrixTask *now = MatrixTest::find(store->tasks(), old.id);
            QVERIFY(now);
            if (now->quadrant == old.quadrant) {
                // A task that stayed must not get a new stamp.
                QCOMPARE(now->updated, old.updated);
                continue;
            }
            ++moved;
            QCOMPARE(now->quadrant, card->quadrant());
            QCOMPARE(now->updated, this->now().addSecs(60));                      // stamped
            QCOMPARE(MatrixTest::find(disk, old.id)->quadrant, card->quadrant()); // saved
        }
        QCOMPARE(moved, movedCount);
        QTRY_COMPARE(card->list()->taskModel()->rowCount(), int(store->items(card->quadrant()).size()));
    }

    void dropOnOwnCardStillSaves()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        const MatrixTask first = store->items(Quadrant::plan).first();
        // With the file gone, its presence afterwards proves a save, although the drop changes no
        // quadrant.
        QVERIFY(QFile::remove(store->filePath()));
        QMimeData mime;
        mime.setText(UuidText::toString(first.id));
        QVERIFY(page.card(Quadrant::plan)->dropText(mime));
        QVERIFY(QFile::exists(store->filePath()));
        QCOMPARE(MatrixTest::find(store->tasks(), first.id)->quadrant, Quadrant::plan);
    }

    void rowDragCarriesTheId()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        const TaskListModel *model = page.card(Quadrant::plan)->list()->taskModel();
        // The caller owns what mimeData returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(model->mimeData({model->index(1)}));
        QVERIFY(mime);
        QCOMPARE(mime->text(), UuidText::toString(model->row(1).task.id));
        QCOMPARE(mime->text(), mime->text().toUpper());
        QVERIFY(model->flags(model->index(1)) & Qt::ItemIsDragEnabled);
        // What one card gives, another takes.
        QVERIFY(page.card(Quadrant::drop)->dropText(*mime));
        // Row 1 is read again after the drop and still gives the moved task, because the rows have
        // not been rebuilt yet. A wait placed before this line could let another task take the
        // row.
        QCOMPARE(MatrixTest::find(store->tasks(), model->row(1).task.id)->quadrant, Quadrant::drop);
    }

    void checkBoxToggles()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestMain::hangGuardMs));
        TaskList *list = page.card(Quadrant::doNow)->list();
        // Taken before the click, as the row's position changes with it.
        const QUuid id = list->taskModel()->row(0).task.id;
        // An item view gets its mouse events through the viewport, and checkRect is used in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->checkRect(0).center());
        QVERIFY(MatrixTest::find(store->tasks(), id)->done);
        // tasksOnDisk returns a temporary list, so find gives a copy of the task here and not a
        // pointer into it.
        QVERIFY(MatrixTest::find(MatrixTest::tasksOnDisk(*store), id)->done);
        // Done tasks go below the open ones, the earliest due first.
        QTRY_COMPARE(list->taskModel()->row(1).task.id, id);
        // Three rows: the undated open task, the one just ticked, due 8 June, and the done one due
        // 11 June.
        QVERIFY(!list->taskModel()->row(0).task.done);
        QCOMPARE(page.card(Quadrant::doNow)->header()->openCount(), 1);
        // A click on the title does not toggle.
        const QRect title = list->visualRect(list->taskModel()->index(0));
        const QUuid other = list->taskModel()->row(0).task.id;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(title.center().x(), title.center().y()));
        QVERIFY(!MatrixTest::find(store->tasks(), other)->done);
    }

    void doubleClickOpensEditor()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestMain::hangGuardMs));
        TaskList *list = page.card(Quadrant::plan)->list();
        const MatrixTask shown = list->taskModel()->row(1).task;
        const QRect row = list->visualRect(list->taskModel()->index(1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.center().x(), row.center().y()));
        QVERIFY(page.editor());
        QTRY_VERIFY(page.editor()->isVisible());
        QCOMPARE(page.editor()->windowModality(), Qt::WindowModal);
        QCOMPARE(page.editor()->copy().id, shown.id);
        QCOMPARE(page.editor()->titleField()->text(), shown.title);
        const QList<MatrixTask> before = store->tasks();
        // The editor works on a copy, so text entered before reject must not reach the store.
        page.editor()->titleField()->setText(u"Changed"_s);
        page.editor()->reject();
        // The editor may go away only once the event loop runs, so its end is awaited.
        QTRY_VERIFY(!page.editor());
        QCOMPARE(store->tasks(), before);
    }

    void contextMenu()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        TaskList *list = page.card(Quadrant::delegate)->list();
        const MatrixTask t = list->taskModel()->row(0).task;
        // The menu is built but not shown, and its actions are triggered directly. It serves the
        // whole test, so its actions have to keep working on the task after it has moved to
        // another quadrant.
        std::unique_ptr<QMenu> menu(list->menuFor(t, nullptr));
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->text(), u"Edit…"_s);
        QCOMPARE(items[1]->text(), u"Move to"_s);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->text(), u"Delete"_s);
        const QList<QAction *> targets = items[1]->menu()->actions();
        QCOMPARE(targets.size(), 4);
        QCOMPARE(targets[2]->text(), u"Delegate"_s); // its own quadrant too

        // From here on a stamp reads 15:00:05, the time the deletion is checked for below.
        Clock::setNow(now().addSecs(5));
        targets[2]->trigger(); // stays, still saved
        QCOMPARE(MatrixTest::find(store->tasks(), t.id)->quadrant, Quadrant::delegate);
        targets[3]->trigger();
        QCOMPARE(MatrixTest::find(store->tasks(), t.id)->quadrant, Quadrant::drop);
        QCOMPARE(MatrixTest::find(MatrixTest::tasksOnDisk(*store), t.id)->quadrant, Quadrant::drop);
        // News and the task just moved.
        QTRY_COMPARE(page.card(Quadrant::drop)->list()->taskModel()->rowCount(), 2);

        items[0]->trigger();
        QVERIFY(page.editor());
        QCOMPARE(page.editor()->copy().id, t.id);
        page.editor()->reject();
        QTRY_VERIFY(!page.editor());

        items[3]->trigger(); // at once, no question
        QVERIFY(!MatrixTest::find(store->tasks(), t.id));
        // A deletion leaves the id with its time in the store.
        QCOMPARE(store->deleted().value(t.id), now().addSecs(5));
        QTRY_COMPARE(page.card(Quadrant::drop)->list()->taskModel()->rowCount(), 1);
    }

    // Tab lands on the rows; the arrow keys go from row to row and from card to card; Space ticks, Return
    // opens the editor, a quadrant's number moves the task there and the menu key gives the row's menu.
    void keyboard()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        Backdrop view(store.get());
        view.resize(1100, 760);
        view.show();
        view.activateWindow();
        // Keyboard focus needs an active window, not just a visible one.
        QVERIFY(QTest::qWaitForWindowActive(&view, TestMain::hangGuardMs));
        MatrixPage &page = *view.page;
        TaskList *doNow = page.card(Quadrant::doNow)->list();
        TaskList *plan = page.card(Quadrant::plan)->list();
        TaskList *delegate = page.card(Quadrant::delegate)->list();
        TaskList *drop = page.card(Quadrant::drop)->list();
        // Looked up at each use, because rows change places when tasks are ticked or moved.
        const auto rowId = [](TaskList *list, int row) { return list->taskModel()->row(row).task.id; };

        // From nothing focused, Tab comes to the first card's rows.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QTest::keyClick(&view, Qt::Key_Tab);
        QVERIFY(doNow->hasFocus());
        QCOMPARE(doNow->currentTask(), rowId(doNow, 0));
        // Tab goes on to the card's field, then to the next card's rows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(page.card(Quadrant::doNow)->quickAdd()->field()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(plan->hasFocus());
        // Two steps back: first to the field of the do-now card, then to its rows.
        QTest::keyClick(plan, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(doNow->hasFocus());

        QTest::keyClick(doNow, Qt::Key_Down);
        // The undated task. Once ticked it sorts below the done task that has a date, so it goes
        // from row 1 to row 2, and unticked it returns to row 1.
        const QUuid second = rowId(doNow, 1);
        QCOMPARE(doNow->currentTask(), second);
        QTest::keyClick(doNow, Qt::Key_Space);
        QVERIFY(MatrixTest::find(store->tasks(), second)->done);
        QVERIFY(MatrixTest::find(MatrixTest::tasksOnDisk(*store), second)->done);
        // The ticked task goes below the open one; the focus goes with it.
        QTRY_COMPARE(rowId(doNow, 2), second);
        QCOMPARE(doNow->currentTask(), second);
        QTest::keyClick(doNow, Qt::Key_Space);
        QVERIFY(!MatrixTest::find(store->tasks(), second)->done);
        QTRY_COMPARE(rowId(doNow, 1), second);
        QCOMPARE(doNow->currentTask(), second);

        QTest::keyClick(doNow, Qt::Key_Return);
        QVERIFY(page.editor());
        QCOMPARE(page.editor()->copy().id, second);
        page.editor()->reject();
        QTRY_VERIFY(!page.editor());
        // The editor was a window of its own and took the activation, so the page's window is made
        // active again before its focus is checked.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, TestMain::hangGuardMs));
        doNow->setFocus(Qt::OtherFocusReason);
        QCOMPARE(doNow->currentTask(), second);

        // Sideways to the row level with it; past the last row down to the card below; up to the last row.
        QTest::keyClick(doNow, Qt::Key_Right);
        QVERIFY(plan->hasFocus());
        QCOMPARE(plan->currentTask(), rowId(plan, 1));
        QTest::keyClick(plan, Qt::Key_Left);
        QVERIFY(doNow->hasFocus());
        QTest::keyClick(doNow, Qt::Key_Right);
        // From row 1 the first press reaches row 2, the last, and the second leaves for the card
        // below.
        QTest::keyClick(plan, Qt::Key_Down);
        QTest::keyClick(plan, Qt::Key_Down);
        QVERIFY(drop->hasFocus());
        QCOMPARE(drop->currentTask(), rowId(drop, 0));
        QTest::keyClick(drop, Qt::Key_Up);
        QVERIFY(plan->hasFocus());
        QCOMPARE(plan->currentTask(), rowId(plan, 2));
        QTest::keyClick(plan, Qt::Key_Right); // nothing further right
        QVERIFY(plan->hasFocus());

        // "3" moves the focused task to delegate; the focus stays in the card, on the row that took its
        // place.
        const QUuid moved = rowId(plan, 2);
        QTest::keyClick(plan, Qt::Key_3);
        QCOMPARE(MatrixTest::find(store->tasks(), moved)->quadrant, Quadrant::delegate);
        QCOMPARE(MatrixTest::find(MatrixTest::tasksOnDisk(*store), moved)->quadrant, Quadrant::delegate);
        // Waits for the rows to follow the store before the focus in plan is looked at.
        QTRY_COMPARE(delegate->taskModel()->indexOf(moved) >= 0, true);
        QVERIFY(plan->hasFocus());
        // Row 2 was the last one, so the focus falls back on row 1, now the last.
        QCOMPARE(plan->currentTask(), rowId(plan, 1));

        // The menu key opens the row's menu; "1" in it moves the task to do now.
        const QUuid menued = rowId(plan, 1);
        QTest::keyClick(plan, Qt::Key_Menu);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(menu->actions().value(0)->text(), u"Edit…"_s);
        // This menu has to be gone before Shift+F10 is tried, or the wait below would find the old
        // one.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(plan->hasFocus());
        // Shift+F10 has to open the same menu as the menu key.
        QTest::keyClick(plan, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QMenu *moveTo = qobject_cast<QMenu *>(QApplication::activePopupWidget())->actions().value(1)->menu();
        QCOMPARE(moveTo->actions().value(0)->shortcut(), QKeySequence(Qt::Key_1));
        moveTo->actions().value(0)->trigger();
        // trigger() runs the action without closing the menu, so a popup that is still open is
        // closed here.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(MatrixTest::find(store->tasks(), menued)->quadrant, Quadrant::doNow);
    }

    // Each row says what it is to assistive technology: its title, due tag and time, and whether it is done.
    void accessibleRows()
    {
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        MatrixPage page(store.get());
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestMain::hangGuardMs));
        TaskList *list = page.card(Quadrant::doNow)->list();
        // Qt owns the interface and caches it, so it is not deleted here.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), u"Do now"_s);
        QStringList names;
        QList<bool> checked;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *cell = iface->child(i);
            // A view can have children that are not rows; those and null ones are passed over.
            if (!cell || cell->role() != QAccessible::ListItem)
                continue;
            names.append(cell->text(QAccessible::Name));
            checked.append(cell->state().checked);
            QVERIFY(cell->state().checkable);
        }
        // Parts are joined by commas and a missing time is left out, as for the overdue task due
        // at 00:00.
        QCOMPARE(names, (QStringList{u"Ответ на иск, Jun 8"_s, u"Հայց դատարան, Today"_s,
                                     u"Заявление в суд, Today, 9:00\u202FAM"_s}));
        QCOMPARE(checked, (QList<bool>{false, false, true}));
    }

    // The focused row has a ring that stands out from the card as a symbol must, in every theme.
    void focusRingInEveryTheme_data()
    {
        QTest::addColumn<int>("theme");
        for (AppTheme t : AppThemes::all())
            QTest::newRow(qPrintable(AppThemes::raw(t))) << static_cast<int>(t);
    }
    void focusRingInEveryTheme()
    {
        QFETCH(int, theme);
        // Set before the page is built, so its colours come from this theme at the first paint.
        AppThemes::setCurrent(static_cast<AppTheme>(theme));
        auto store = MatrixTest::freshStore(sample(), u"page.json"_s);
        Backdrop view(store.get());
        view.resize(1100, 760);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, TestMain::hangGuardMs));
        for (Quadrant q : Quadrants::all()) {
            TaskList *list = view.page->card(q)->list();
            // Without this the list might already show its ring in the plain picture.
            list->clearFocus();
            const QRect row = list->visualRect(list->taskModel()->index(0));
            // One pixel in from the row's left edge, halfway down, where the ring's side runs. The
            // point is mapped to the whole view because that is what gets grabbed.
            const QPoint edge = list->viewport()->mapTo(&view, QPoint(row.left() + 1, row.center().y()));
            const QRgb plain = view.grab().toImage().pixel(edge);
            list->focusRow(0);
            QVERIFY(list->hasFocus());
            const QRgb ring = view.grab().toImage().pixel(edge);
            // The mask removes alpha and leaves the RGB value.
            const double contrast = Contrast::ratio(ring & 0xffffff, plain & 0xffffff);
            QVERIFY2(contrast >= Contrast::largeText, qPrintable(QString::number(contrast)));
        }
        // A failed check returns before this line; init() then resets the theme for the next test.
        AppThemes::setCurrent(AppTheme::ivory);
    }

    void rowsFollowTheDayAndTheTexts()
    {
        const MatrixTask t = task(u"Appeal"_s, Quadrant::plan, at(1, QTime(9, 0)));
        auto store = MatrixTest::freshStore({t}, u"page.json"_s);
        MatrixPage page(store.get());
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestMain::hangGuardMs));
        const TaskListModel *rows = page.card(Quadrant::plan)->list()->taskModel();
        QCOMPARE(rows->row(0).tag.text, u"Tomorrow"_s);
        QCOMPARE(rows->row(0).layout.lines, QStringList{u"Appeal"_s});

        // Rows unchanged in the store are drawn again after midnight and after a change of language.
        Clock::setNow(now().addDays(1));
        // Only the clock has moved: the task due on 12 June is the same, but its tag goes from
        // Tomorrow to Today.
        page.refresh();
        QCOMPARE(rows->row(0).tag.text, u"Today"_s);
        Langs::setCurrent(Lang::ru);
        page.refresh();
        QCOMPARE(rows->row(0).tag.text, u"Сегодня"_s);
        QCOMPARE(rows->row(0).time, u"09:00"_s);

        // A new title is laid out anew.
        QList<MatrixTask> list = store->tasks();
        list[0].title = u"Апелляционная жалоба"_s;
        store->setTasks(list);
        QTRY_COMPARE(rows->row(0).task.title, u"Апелляционная жалоба"_s);
        // Painting the page brings the line layout up to date before it is read.
        page.grab();
        QCOMPARE(rows->row(0).layout.lines, QStringList{u"Апелляционная жалоба"_s});

        // A word wider than the row is never broken: it is cut short with an ellipsis.
        const QString word = u"Переосвидетельствование"_s.repeated(3);
        list[0].title = word + u" в срок"_s;
        store->setTasks(list);
        QTRY_COMPARE(rows->row(0).task.title, list[0].title);
        page.grab();
        // The 69-letter word takes the first line alone, and the words after it go to the second.
        // chopped(1) takes off the ellipsis, and what remains must be the start of the word.
        const QStringList lines = rows->row(0).layout.lines;
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(u'\u2026') && word.startsWith(lines[0].chopped(1)), qPrintable(lines[0]));
        QCOMPARE(lines[1], u"в срок"_s);
    }

    void manyTasks()
    {
        QList<MatrixTask> tasks;
        // i % 4 puts 100 tasks in each quadrant. Every third task has no date, the others fall
        // from 10 days back to 9 ahead, and every fifth is done.
        for (int i = 0; i < 400; ++i)
            tasks.append(task(u"Задача %1 Առաջադրանք"_s.arg(i), *Quadrants::fromNumber(1 + i % 4),
                              i % 3 ? std::optional<QDateTime>(at(i % 20 - 10, QTime(9, 30))) : std::nullopt,
                              i % 5 == 0));
        auto store = MatrixTest::freshStore(tasks, u"many.json"_s);
        Backdrop view(store.get());
        view.resize(1200, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestMain::hangGuardMs));
        TaskList *list = view.page->card(Quadrant::plan)->list();
        QCOMPARE(list->taskModel()->rowCount(), 100);
        // More rows than the card has room for: the list scrolls, and the field stays under it.
        QVERIFY(list->height() < list->contentHeight());
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // A task changes while the list is scrolled to the end; the position must not jump back to
        // the top.
        store->toggle(list->taskModel()->row(50).task.id);
        QTRY_VERIFY(list->verticalScrollBar()->value() > 0);
        QVERIFY(!view.grab().isNull());
    }

    void screenshots_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<QString>("file");
        QTest::newRow("light, Russian") << Lang::ru << AppTheme::ivory << u"matrix_ru_ivory"_s;
        QTest::newRow("dark, Armenian") << Lang::hy << AppTheme::midnight << u"matrix_hy_midnight"_s;
        QTest::newRow("dark, English") << Lang::en << AppTheme::graphite << u"matrix_en_graphite"_s;
    }
    void screenshots()
    {
        QFETCH(Lang, lang);
        QFETCH(AppTheme, theme);
        QFETCH(QString, file);
        Langs::setCurrent(lang);
        AppThemes::setCurrent(theme);
        // The palette belongs to the whole application and init() does not reset it, so the last
        // line of the test does.
        QApplication::setPalette(ViewPalette::palette(theme));
        auto store = MatrixTest::freshStore(sample(), u"shot.json"_s);
        // A long, done and overdue task, so the picture also shows how such a title is laid out.
        store->add(
            task(u"Подготовить возражения на апелляционную жалобу ответчика и приложить расчёт неустойки "
                 u"за весь период просрочки с учётом частичных оплат"_s,
                 Quadrant::drop, at(-1, QTime(11, 15)), true));
        Backdrop view(store.get());
        view.resize(1180, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestMain::hangGuardMs));
        const QImage shot = view.grab().toImage();
        // Pictures go to the test's build folder; save() does not create folders, hence mkpath
        // first.
        const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + u"/screenshots"_s;
        QDir().mkpath(folder);
        QVERIFY(shot.save(folder + u'/' + file + u".png"));

        // The do-now card shows its tint over the background, and text is drawn in the theme's ink.
        QuadrantCard *card = view.page->card(Quadrant::doNow);
        const QPoint inside = card->mapTo(&view, QPoint(card->width() - 6, card->height() / 2));
        const QColor cardPixel = shot.pixelColor(inside);
        // Inside the 24-pixel margin, so no card covers it.
        const QColor background = shot.pixelColor(QPoint(4, view.height() / 2));
        QVERIFY(cardPixel != background);
        // 128 is the middle of the grey scale from 0 to 255.
        QCOMPARE(AppThemes::isDark(theme), qGray(background.rgb()) < 128);
        QApplication::setPalette(ViewPalette::palette(AppTheme::ivory));
    }
};

PELLANOR_TEST_MAIN(tst_MatrixPage, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_MatrixPage.moc"
