/*
 * Builds WidgetView objects directly from a list of tasks, a size and an intent runner, with no
 * host, plug-in or store between them. The cases read the result back through the cards, their row
 * buttons and their texts, and one clicks a row to see which intent reaches the runner. Several of
 * them rely on the order and the counts that tasks() gives.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "Clock.h"
#include "L10n.h"
#include "QuadView.h"
#include "TaskRowButton.h"
#include "ToggleTaskIntent.h"
#include "WidgetView.h"

#include <QImage>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The task-matrix widget at each size: which cards, how many rows, what they say, and what a click sends.
class tst_WidgetView : public QObject
{
    Q_OBJECT

    struct Recorder : IntentRunner
    {
        // Intents are only noted and never carried out, so a click changes no task and the case
        // can look at exactly what was sent.
        QList<WidgetIntent> intents;
        void run(const WidgetIntent &intent) override { intents.append(intent); }
    };

    // 9 open do-now tasks, 6 open plan tasks, delegate with 2 open and 1 done, nothing to drop.
    static QList<MatrixTask> tasks()
    {
        // Cases use places in this list: do-now is 0 to 8, plan 9 to 14 and delegate 15 to 17. The
        // done task sits between two open ones, so leaving it out is tested in the middle of a
        // card and not just at its end.
        QList<MatrixTask> out;
        for (int i = 0; i < 9; ++i)
            out.append(MatrixTask::create(u"now %1"_s.arg(i), Quadrant::doNow));
        for (int i = 0; i < 6; ++i)
            out.append(MatrixTask::create(u"plan %1"_s.arg(i), Quadrant::plan));
        out.append(MatrixTask::create(u"ask A"_s, Quadrant::delegate));
        MatrixTask done = MatrixTask::create(u"ask B"_s, Quadrant::delegate);
        done.done = true;
        out.append(done);
        out.append(MatrixTask::create(u"ask C"_s, Quadrant::delegate));
        return out;
    }

    static QSize viewSize(WidgetFamily f) { return WidgetFamilies::size(f) - QSize(24, 24); }

private Q_SLOTS:
    void init() { TestHome::clear(); }

    void families_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<int>("cards");
        // The most rows a card may list, not the number each one shows. For 9, 6, 2 and 0 open
        // tasks a limit of 7 gives 7, 6, 2 and 0 rows, and a limit of 2 gives 2, 2, 2 and 0.
        QTest::addColumn<int>("limit");
        QTest::newRow("small") << WidgetFamily::systemSmall << 1 << 4;
        QTest::newRow("medium") << WidgetFamily::systemMedium << 4 << 2;
        QTest::newRow("large") << WidgetFamily::systemLarge << 4 << 5;
        QTest::newRow("extra large") << WidgetFamily::systemExtraLarge << 4 << 7;
    }

    void families()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(int, cards);
        QFETCH(int, limit);
        // Declared before the view, which reports to it, and so destroyed after it.
        Recorder runner;
        WidgetView view(Entry(Clock::now(), tasks()), family, runner);
        QCOMPARE(view.cards().size(), cards);
        // Both lists run in card order. The small size has one card and therefore checks just the
        // first pair.
        const QList<int> open{9, 6, 2, 0};
        const QList<Quadrant> order{Quadrant::doNow, Quadrant::plan, Quadrant::delegate, Quadrant::drop};
        for (int i = 0; i < cards; ++i) {
            const QuadView *card = view.cards().at(i);
            QCOMPARE(card->card().q, order.at(i));
            QCOMPARE(card->card().openCount, open.at(i)); // every open task, listed or not
            const QList<TaskRowButton *> rows = card->findChildren<TaskRowButton *>();
            QCOMPARE(rows.size(), qMin(limit, open.at(i)));
            QCOMPARE(card->texts().at(2), QString::number(open.at(i)));
        }

        view.setFixedSize(viewSize(family));
        const QImage image = view.grab().toImage();
        // grab() gives device pixels, so the sizes agree only at a pixel ratio of 1.
        QCOMPARE(image.size(), viewSize(family));
        QVERIFY(image.pixel(18, 18) !=
                image.pixel(image.width() / 2, 2)); // the badge on the card, not a blank
    }

    void cardTexts()
    {
        Recorder runner;
        WidgetView view(Entry(Clock::now(), tasks()), WidgetFamily::systemMedium, runner);
        // "ask B" is done, so it is missing from the rows and from the count of 2.
        QCOMPARE(view.cards().at(2)->texts(),
                 (QStringList{u"3"_s, L(u"q3"_s), u"2"_s, u"ask A"_s, u"ask C"_s}));
        QCOMPARE(view.cards().at(3)->texts(),
                 (QStringList{u"4"_s, L(u"q4"_s), u"0"_s})); // an empty tinted card
        QCOMPARE(view.texts().first(), u"1"_s);
        // The property carries the same list for callers that know the view only as a QWidget.
        QCOMPARE(view.property("texts").toStringList(), view.texts());

        // Switched before the second view is built. That view holds the do-now card alone, so text
        // 1 is that card's title.
        Langs::setCurrent(Lang::ru);
        WidgetView russian(Entry(Clock::now(), tasks()), WidgetFamily::systemSmall, runner);
        QCOMPARE(russian.texts().at(1), L10n::lookup(L10n::table(), u"q1"_s, Lang::ru));
    }

    void fileOrderNotDueDate()
    {
        const QDateTime now = Clock::now();
        // Sorted by due date "soon" would come first. The large size lists up to five rows, so all
        // three fit, and mid(3) skips the number, title and count.
        QList<MatrixTask> list{MatrixTask::create(u"late"_s, Quadrant::plan, now.addDays(9)),
                               MatrixTask::create(u"undated"_s, Quadrant::plan),
                               MatrixTask::create(u"soon"_s, Quadrant::plan, now.addDays(1))};
        Recorder runner;
        WidgetView view(Entry(now, list), WidgetFamily::systemLarge, runner);
        QCOMPARE(view.cards().at(1)->texts().mid(3), (QStringList{u"late"_s, u"undated"_s, u"soon"_s}));
    }

    void clickSendsTheTaskIntent()
    {
        const QList<MatrixTask> list = tasks();
        Recorder runner;
        WidgetView view(Entry(Clock::now(), list), WidgetFamily::systemMedium, runner);
        view.setFixedSize(viewSize(WidgetFamily::systemMedium));
        view.show();
        // The click needs a window that is really on screen; the time limit only keeps a run from
        // hanging.
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestMain::hangGuardMs));
        // Each row's object name is the task ID in the form the intent uses, so the intent itself
        // supplies the name to look for. Place 9 is the first plan task, which is within the two
        // rows a medium card lists.
        auto *row = view.findChild<TaskRowButton *>(ToggleTaskIntent(list.at(9).id).taskID());
        QVERIFY(row);
        QCOMPARE(row->text(), u"plan 0"_s);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(runner.intents.size(), 1);
        QCOMPARE(runner.intents.first().action, ToggleTaskIntent::action);
        // The parameter is the UUID in capitals and without braces, spelled out here so that a
        // change of that form in ToggleTaskIntent is noticed.
        QCOMPARE(runner.intents.first().parameter, list.at(9).id.toString(QUuid::WithoutBraces).toUpper());
    }
};

PELLANOR_TEST_MAIN(tst_WidgetView, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_WidgetView.moc"
