#include "Clock.h"
#include "MatrixTestSupport.h"
#include "TestMain.h"

#include "AppTheme.h"
#include "L10n.h"
#include "MatrixPage.h"
#include "QuadrantCard.h"
#include "QuickAdd.h"
#include "TaskList.h"
#include "TaskListModel.h"

#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

// The quick-add field at the foot of every quadrant card: Return adds a task with the trimmed title to the
// card's quadrant, due now in do now only, and saves it; blank text adds nothing and stays in the field.
class tst_QuickAdd : public QObject
{
    Q_OBJECT

    const QTimeZone m_zone{"Asia/Yerevan"};
    const QDateTime m_now{QDate(2025, 6, 11), QTime(15, 0), QTimeZone("Asia/Yerevan")};

private Q_SLOTS:
    void initTestCase()
    {
        Langs::setCurrent(Lang::en);
        AppThemes::setCurrent(AppTheme::ivory);
        Clock::setTimeZone(m_zone);
        Clock::setNow(m_now);
    }

    void returnAdds_data()
    {
        QTest::addColumn<int>("quadrant");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title"); // empty: nothing is added
        for (int q = 1; q <= 4; ++q) {
            const QByteArray n = QByteArray::number(q);
            QTest::newRow(QByteArray("spaces around, q" + n).constData())
                << q << u"  Call the court  "_s << u"Call the court"_s;
            QTest::newRow(QByteArray("only spaces, q" + n).constData()) << q << u"   "_s << QString();
        }
        QTest::newRow("Russian") << 1 << u" Подать ходатайство "_s << u"Подать ходатайство"_s;
        QTest::newRow("Armenian") << 2 << u"Հայցադիմում ներկայացնել "_s << u"Հայցադիմում ներկայացնել"_s;
        QTest::newRow("tabs pasted") << 3 << u"\tCopy the file\t "_s << u"Copy the file"_s;
        QTest::newRow("only a tab pasted") << 4 << u"\t"_s << QString();
    }
    void returnAdds()
    {
        QFETCH(int, quadrant);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        const Quadrant q = *Quadrants::fromNumber(quadrant);
        const MatrixTask other = MatrixTask::create(u"Earlier"_s, q);
        auto store = MatrixTest::freshStore({other}, u"quickadd.json"_s);
        MatrixPage page(store.get());
        page.resize(1000, 700);
        page.show();
        QLineEdit *field = page.card(q)->quickAdd()->field();
        field->setFocus();
        if (typed.contains(u'\t'))
            field->setText(typed); // a tab cannot be typed into the field, only pasted
        else
            MatrixTest::type(field, typed);
        QCOMPARE(field->text(), typed);
        QTest::keyClick(field, Qt::Key_Return);

        if (title.isEmpty()) {
            QCOMPARE(store->tasks().size(), 1);
            QCOMPARE(field->text(), typed); // left as it was
            return;
        }
        QVERIFY(field->text().isEmpty());
        QCOMPARE(store->tasks().size(), 2);
        const MatrixTask added = store->tasks().last();
        QCOMPARE(added.title, title);
        QCOMPARE(added.quadrant, q);
        QVERIFY(!added.done);
        QVERIFY(added.notes.isEmpty());
        QCOMPARE(added.created, m_now);
        QCOMPARE(added.updated, m_now); // stamped by the store
        if (q == Quadrant::doNow)
            QCOMPARE(added.due, std::optional<QDateTime>(m_now));
        else
            QVERIFY(!added.due);

        // Saved, and shown in its card in the store's order once the page redraws.
        const std::optional<MatrixTask> saved = MatrixTest::find(MatrixTest::tasksOnDisk(*store), added.id);
        QVERIFY(saved);
        QCOMPARE(saved->title, title);
        QTRY_COMPARE(page.card(q)->list()->taskModel()->rowCount(), 2);
        const int expectedRow = q == Quadrant::doNow ? 0 : 1; // dated tasks before undated ones
        QCOMPARE(page.card(q)->list()->taskModel()->row(expectedRow).task.id, added.id);
        for (Quadrant o : Quadrants::all())
            if (o != q)
                QCOMPARE(page.card(o)->list()->taskModel()->rowCount(), 0);
    }

    void placeholderAndDrops()
    {
        auto store = MatrixTest::freshStore({}, u"quickadd.json"_s);
        QuickAdd add(store.get(), Quadrant::plan);
        QCOMPARE(add.field()->placeholderText(), u"New task…"_s);
        // A dragged row belongs to the card, not in the text.
        QVERIFY(!add.field()->acceptDrops());
        QVERIFY(!add.submit()); // an empty field adds nothing
        QVERIFY(store->tasks().isEmpty());
    }
};

PELLANOR_TEST_MAIN(tst_QuickAdd, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_QuickAdd.moc"
