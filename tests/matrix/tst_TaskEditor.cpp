/*
 * Runs the editor sheet on a real page over a store backed by a file, and checks what reaches the
 * sheet's fields, the store, the file and the cards. Before each test, init() builds store and
 * page anew around one dated and one undated task; open() asks the page for the sheet, and
 * stored() reads the outcome back from the store. The fixed clock stands at 15:00 during the setup
 * and at 15:02 in the test bodies, so a time stamp shows which of the two wrote it. Clock,
 * language and theme are set through static calls and outlast a test.
 */
#include "Clock.h"
#include "MatrixTestSupport.h"
#include "TestMain.h"

#include "AppTheme.h"
#include "L10n.h"
#include "MatrixPage.h"
#include "QuadrantCard.h"
#include "TaskEditor.h"
#include "TaskList.h"
#include "TaskListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

// The task editor sheet: it edits a copy, saves it back over the task (if the task still exists), deletes the
// task with a tombstone, or closes without a change; the due date switch and picker follow the task.
class tst_TaskEditor : public QObject
{
    Q_OBJECT

    const QTimeZone m_zone{"Asia/Yerevan"};
    // Names the same zone as m_zone, and the two must stay equal: the picker shows times in the
    // clock's zone, and the tests expect 15:00 and 15:02 there.
    const QDateTime m_now{QDate(2025, 6, 11), QTime(15, 0, 0), QTimeZone("Asia/Yerevan")};

    // The page is given a raw pointer to this store, so the store must outlive it: declared first,
    // it is destroyed last.
    std::unique_ptr<TaskStore> m_store;
    std::unique_ptr<MatrixPage> m_page;
    // Copies of the tasks as init() left them; they don't follow later changes, so a test can
    // compare against the old values.
    MatrixTask m_dated;
    MatrixTask m_undated;

    // Returns null if the page has no editor after editTask(). A sheet that is not exposed in time
    // only logs a warning, and the test goes on with it.
    TaskEditor *open(const MatrixTask &t)
    {
        m_page->editTask(t.id);
        TaskEditor *editor = m_page->editor();
        if (editor && !QTest::qWaitForWindowExposed(editor, TestMain::hangGuardMs))
            qWarning("the editor was not shown");
        return editor;
    }

    // Null when the store no longer holds the id, which is how the deletion tests see that a task
    // is gone.
    const MatrixTask *stored(const QUuid &id) const { return MatrixTest::find(m_store->tasks(), id); }

private Q_SLOTS:
    void initTestCase()
    {
        AppThemes::setCurrent(AppTheme::ivory);
        Clock::setTimeZone(m_zone);
    }

    void init()
    {
        // pickerSpeaksTheInterfaceLanguage() leaves its language set, so the English texts
        // expected elsewhere need this reset.
        Langs::setCurrent(Lang::en);
        Clock::setNow(m_now);
        m_dated = MatrixTask::create(u"Հայցադիմում"_s, Quadrant::doNow, m_now.addDays(2));
        m_dated.notes = u"первая строка"_s;
        m_undated = MatrixTask::create(u"Read the ruling"_s, Quadrant::plan);
        // The page goes before the next line replaces the store it points to.
        m_page.reset();
        m_store = MatrixTest::freshStore({m_dated, m_undated}, u"editor.json"_s);
        // Takes the tasks back as the store holds them, so that later comparisons are not with
        // values the store may have adjusted.
        m_dated = *stored(m_dated.id);
        m_undated = *stored(m_undated.id);
        m_page = std::make_unique<MatrixPage>(m_store.get());
        m_page->resize(1000, 700);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), TestMain::hangGuardMs));
        // Two minutes after the setup: a saved or deleted task must be stamped 15:02, and a stamp
        // still equal to m_now fails the test.
        Clock::setNow(m_now.addSecs(120));
    }

    void cleanup()
    {
        m_page.reset();
        m_store.reset();
    }

    void showsTheTask()
    {
        TaskEditor *e = open(m_dated);
        QVERIFY(e);
        QCOMPARE(e->windowModality(), Qt::WindowModal);
        QCOMPARE(e->width(), 440);
        QCOMPARE(e->titleField()->text(), m_dated.title);
        QCOMPARE(e->quadrantPicker()->currentText(), u"Do now"_s);
        QCOMPARE(e->quadrantPicker()->count(), 4);
        QCOMPARE(e->quadrantPicker()->itemText(3), u"Eliminate"_s);
        QVERIFY(e->dueSwitch()->isChecked());
        QVERIFY(e->duePicker()->isVisible());
        // 11 June plus the two days added in init(); the time of day stays 15:00.
        QCOMPARE(e->duePicker()->dateTime().date(), QDate(2025, 6, 13));
        QCOMPARE(e->duePicker()->dateTime().time(), QTime(15, 0));
        QCOMPARE(e->notesField()->toPlainText(), m_dated.notes);
        QCOMPARE(e->saveButton()->text(), u"Save"_s);
        QVERIFY(e->saveButton()->isDefault());
        e->reject();
        // Polled, since the page may let go of its editor only once events are processed.
        QTRY_VERIFY(!m_page->editor());

        TaskEditor *u = open(m_undated);
        QVERIFY(!u->dueSwitch()->isChecked());
        QVERIFY(!u->duePicker()->isVisible());
        u->reject();
    }

    void saveWritesTheCopy()
    {
        TaskEditor *e = open(m_undated);
        e->titleField()->clear();
        e->titleField()->setFocus();
        MatrixTest::type(e->titleField(), u"Ознакомиться с решением"_s);
        // Row 2 is Quadrant::delegate, as the check of the saved task shows.
        e->quadrantPicker()->setCurrentIndex(2);
        e->notesField()->setPlainText(u"Հիշեցում\nвторая строка"_s);
        QTest::keyClick(e->titleField(), Qt::Key_Return); // the default button
        QTRY_VERIFY(!m_page->editor());

        const MatrixTask *t = stored(m_undated.id);
        QCOMPARE(t->title, u"Ознакомиться с решением"_s);
        QCOMPARE(t->quadrant, Quadrant::delegate);
        QCOMPARE(t->notes, u"Հիշեցում\nвторая строка"_s);
        QVERIFY(!t->due);
        QCOMPARE(t->updated, m_now.addSecs(120));
        // Compares the whole task read from the file with the one in memory, so a save that
        // stopped short of the disk fails here.
        QCOMPARE(*MatrixTest::find(MatrixTest::tasksOnDisk(*m_store), m_undated.id), *t);
        // The task moved to its new card.
        QTRY_COMPARE(m_page->card(Quadrant::delegate)->list()->taskModel()->rowCount(), 1);
        QCOMPARE(m_page->card(Quadrant::plan)->list()->taskModel()->rowCount(), 0);
    }

    // An empty title is accepted: it is neither refused nor replaced by the old one.
    void emptyTitleIsKept()
    {
        TaskEditor *e = open(m_dated);
        e->titleField()->clear();
        e->saveButton()->click();
        QCOMPARE(stored(m_dated.id)->title, QString());
    }

    // Turning the switch on fills the picker with the clock's time, so saving without touching the
    // picker stores 11 June, 15:02.
    void switchOnWithoutPickerSavesNow()
    {
        TaskEditor *e = open(m_undated);
        e->dueSwitch()->setChecked(true);
        QVERIFY(e->duePicker()->isVisible());
        QCOMPARE(e->duePicker()->dateTime().time(), QTime(15, 2)); // now, in the user's zone
        e->saveButton()->click();
        QCOMPARE(stored(m_undated.id)->due, std::optional<QDateTime>(m_now.addSecs(120)));

        TaskEditor *again = open(*stored(m_undated.id));
        QVERIFY(again->dueSwitch()->isChecked());
        QVERIFY(again->duePicker()->isVisible());
        again->reject();
    }

    void pickerSetsTheDue()
    {
        TaskEditor *e = open(m_undated);
        e->dueSwitch()->setChecked(true);
        // What the user picks is wall-clock time in the user's zone (Yerevan, UTC+4).
        e->duePicker()->setDateTime(QDateTime(QDate(2025, 6, 20), QTime(10, 30), Qt::UTC));
        e->saveButton()->click();
        const QDateTime expected(QDate(2025, 6, 20), QTime(10, 30), m_zone);
        QCOMPARE(stored(m_undated.id)->due, std::optional<QDateTime>(expected));
        // 10:30 at UTC+4 is 06:30 UTC. The picker was given a value marked UTC; had that mark
        // counted, the due would be 10:30 UTC.
        QCOMPARE(stored(m_undated.id)->due->toUTC().time(), QTime(6, 30));
    }

    void switchOff_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save removes the date") << true;
        QTest::newRow("cancel keeps it") << false;
    }
    void switchOff()
    {
        QFETCH(bool, save);
        // Taken before the sheet opens, to prove byte for byte that a cancel writes nothing.
        const QByteArray before = [&] {
            QFile f(m_store->filePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TaskEditor *e = open(m_dated);
        e->dueSwitch()->setChecked(false);
        QVERIFY(!e->duePicker()->isVisible());
        if (save)
            e->saveButton()->click();
        else
            e->cancelButton()->click();
        QTRY_VERIFY(!m_page->editor());
        if (save) {
            QVERIFY(!stored(m_dated.id)->due);
            return;
        }
        QCOMPARE(stored(m_dated.id)->due, m_dated.due);
        QFile f(m_store->filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // nothing written
    }

    void deleteLeavesATombstone()
    {
        TaskEditor *e = open(m_dated);
        e->deleteButton()->click();
        QTRY_VERIFY(!m_page->editor());
        QVERIFY(!stored(m_dated.id));
        QVERIFY(!MatrixTest::find(MatrixTest::tasksOnDisk(*m_store), m_dated.id));
        QCOMPARE(m_store->deleted().value(m_dated.id), m_now.addSecs(120));
        QTRY_COMPARE(m_page->card(Quadrant::doNow)->list()->taskModel()->rowCount(), 0);
    }

    void saveAfterDeletionElsewhere()
    {
        TaskEditor *e = open(m_dated);
        e->titleField()->setText(u"Still here?"_s);
        m_store->remove(m_dated.id); // another window, or a sync
        // Read after remove(), so that the removal's own write is already in the bytes and any
        // difference comes from the save.
        QFile f(m_store->filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        // QFile refuses to open a file object that is already open, and it is opened again below.
        f.close();
        e->saveButton()->click();
        QTRY_VERIFY(!m_page->editor());
        QVERIFY(!stored(m_dated.id));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void notesGrowFromThreeToEightLines()
    {
        TaskEditor *e = open(m_dated);
        QPlainTextEdit *notes = e->notesField();
        // Zero means no height has been measured yet, so the first round has nothing to compare
        // with.
        int previous = 0;
        for (int n = 1; n <= 10; ++n) {
            QStringList lines;
            for (int i = 0; i < n; ++i)
                lines.append(u"Տող %1, строка"_s.arg(i + 1));
            notes->setPlainText(lines.join(u'\n'));
            QTRY_COMPARE(e->height(), e->sizeHint().height()); // the sheet follows its content
            if (n <= 3)
                QVERIFY(previous == 0 || notes->height() == previous);
            else if (n <= 8)
                QVERIFY2(notes->height() > previous, qPrintable(QString::number(n)));
            else
                QCOMPARE(notes->height(), previous);
            // The box stops growing at eight lines, so the ninth is the first that needs
            // scrolling.
            QCOMPARE(notes->verticalScrollBar()->maximum() > 0, n > 8);
            previous = notes->height();
        }
        e->reject();
    }

    void pickerSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("year");
        QTest::newRow("ru") << Lang::ru << u"ru_RU"_s << u"2025"_s;
        QTest::newRow("hy") << Lang::hy << u"hy_AM"_s << u"2025"_s;
        QTest::newRow("en") << Lang::en << u"en_US"_s << u"2025"_s;
    }
    void pickerSpeaksTheInterfaceLanguage()
    {
        QFETCH(Lang, lang);
        QFETCH(QString, locale);
        QFETCH(QString, year);
        // Set before the sheet is opened, as the sheet is checked just as it comes up.
        Langs::setCurrent(lang);
        TaskEditor *e = open(m_dated);
        QCOMPARE(e->duePicker()->locale().name(), locale);
        QCOMPARE(e->duePicker()->displayFormat(), TaskEditor::pickerFormat(QLocale(locale)));
        QVERIFY2(e->duePicker()->text().contains(year), qPrintable(e->duePicker()->text()));
        QCOMPARE(e->saveButton()->text(), L(u"save"_s));
        e->reject();
    }
};

PELLANOR_TEST_MAIN(tst_TaskEditor, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_TaskEditor.moc"
