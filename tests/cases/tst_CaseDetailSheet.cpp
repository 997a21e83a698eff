// The case card as the window shows it, against a real store and intake controller: typed edits (Cyrillic
// and Armenian, one key event per character) reach the case file only on Save; hearings are listed by date
// and keep their editor when a date moves them; the act buttons store the card, close it and start the
// intake for the case a moment later; and every way out clears the controller's sheet.
#include "CaseWindowSupport.h"
#include "Clock.h"
#include "TestMain.h"

#include "AppPaths.h"
#include "CaseDetailSheet.h"
#include "CaseHearingRow.h"
#include "CaseStore.h"
#include "CourtSheetView.h"
#include "GrowingTextEdit.h"
#include "IsoDate.h"
#include "L10n.h"
#include "Lang.h"
#include "PauseTimer.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

using WayOut = std::function<void(CaseDetailSheet *card, CaseWindow &w)>;
// The alias keeps the comma of the function's parameter list out of the macro. Declaring the type
// lets waysOut_data put a callable into each row.
Q_DECLARE_METATYPE(WayOut)

class tst_CaseDetailSheet : public QObject
{
    Q_OBJECT

    const QTimeZone m_zone{"Asia/Yerevan"};
    // All dates of the sample are day offsets from this one, and init hands the same day and zone
    // to the window.
    const QDate m_today{2026, 3, 12};
    // Declared before m_window, so that if both are still set when the test object goes, the
    // window is destroyed first and the manager after it.
    std::unique_ptr<WorkspaceManager> m_manager;
    std::unique_ptr<CaseWindow> m_window;

    // Takes a wall-clock time in Yerevan and returns it in UTC. For example, at(20) is 1 April
    // 10:00 there, which is 06:00 UTC.
    QDateTime at(int dayOffset, QTime t = QTime(10, 0)) const
    {
        return QDateTime(m_today.addDays(dayOffset), t, m_zone).toUTC();
    }

    // This and court() reach through m_window, so they are valid from the end of init until
    // cleanup closes the window.
    CaseStore &store() const { return m_window->store(); }
    CourtController &court() const { return *m_window->court; }
    // The raw bytes of the file on disk. Comparing them before and after shows that nothing was
    // written, which a look at the store in memory could not. A file that cannot be opened gives
    // an empty array.
    QByteArray caseFile() const
    {
        QFile f(store().filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Puts a small file into the acts folder, making the folder first if needed. The path is
    // returned even if the file could not be written, so tests check existence themselves.
    static QString storeAct(const QString &name)
    {
        QDir().mkpath(AppPaths::acts());
        QFile f(AppPaths::acts() + u'/' + name);
        if (f.open(QIODevice::WriteOnly))
            f.write("act");
        return f.fileName();
    }

    // Two hearings on one day stored out of date order, one postponed, and two acts (a file and a link).
    CourtCase sample()
    {
        CourtCase c = CourtCase::blank();
        c.number = u"А40-215566/2023"_s;
        c.court = u"Арбитражный суд города Кедровска"_s;
        c.title = u"о взыскании"_s;
        Hearing later = Hearing::create(at(20));
        later.kind = u"Определение об отложении"_s;
        Hearing first = Hearing::create(at(-5, QTime(12, 45)));
        first.postponed = true;
        first.room = u"7017"_s;
        Hearing twinA = Hearing::create(at(3));
        twinA.kind = u"A"_s;
        Hearing twinB = Hearing::create(at(3));
        twinB.kind = u"B"_s;
        // Stored as 1 April, 15 March, 7 March, 15 March. The card lists them by date, so its rows
        // are the stored positions 2, 1, 3 and 0; the kinds A and B tell the two equal dates
        // apart.
        c.hearings = {later, twinA, first, twinB};
        CaseAttachment file;
        file.id = QUuid::createUuid();
        file.name = u"Определение.pdf"_s;
        // The name on disk differs from the name shown, so a test can tell which of the two the
        // card uses.
        file.file = u"1700000000_Определение.pdf"_s;
        file.actType = u"Определение"_s;
        file.actDate = at(-5, QTime(0, 0));
        file.added = at(-5);
        // The file really exists, since later tests check whether it is opened, kept or deleted.
        storeAct(*file.file);
        CaseAttachment link;
        link.id = QUuid::createUuid();
        link.name = u"kad.example"_s;
        // This act has a link and no file, so its file member must not be dereferenced in a test.
        link.link = u"https://kad.example/Card/1"_s;
        link.added = at(-1);
        c.attachments = {file, link};
        // A blank case goes in first, so the sample is at index 1 in the store and in the saved
        // file. Tests that read loadFile(...)[1] depend on this order.
        store().setCases({CourtCase::blank(), c});
        return c;
    }

    // Goes the way the application does: the controller's sheet is set and the view answers with a
    // dialog. Gives null if no dialog came up or if it holds something other than a case card,
    // hence the QVERIFY after each call.
    CaseDetailSheet *openCard(const QUuid &id)
    {
        court().setSheet(CourtSheet::detail(id));
        CourtSheetView *sheet = m_window->view->sheetView();
        if (!sheet)
            return nullptr;
        return qobject_cast<CaseDetailSheet *>(sheet->content());
    }

    // Null when the case is not stored. The pointer leads into the store's list, so look the case
    // up again after a change instead of keeping it.
    const CourtCase *stored(const QUuid &id) const
    {
        for (const CourtCase &c : store().cases())
            if (c.id == id)
                return &c;
        return nullptr;
    }

    // Both sides must agree: the controller has no sheet and the view has no dialog. The dialog
    // may go a little later than the sheet, so callers wait with QTRY_VERIFY.
    bool closed() const { return !court().sheet() && !m_window->view->sheetView(); }

private Q_SLOTS:
    // A new window for each test and each data row. If it fails to open, the QVERIFY fails in init
    // and Qt Test skips the test body, which would otherwise use a null window.
    void init() { QVERIFY(openCaseWindow(m_manager, m_window, m_zone, m_today)); }

    void cleanup() { closeCaseWindow(m_manager, m_window); }

    // A double click on the row opens the card for its case.
    void opensFromTheRow()
    {
        const CourtCase c = sample();
        // The list must be laid out before rowRect() can give a usable position for the click.
        m_window->settle();
        CaseListView *list = m_window->page()->list();
        const QRect row = list->rowRect(c.id);
        QVERIFY(!row.isEmpty());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 400, row.center().y()));
        QCOMPARE(court().sheet(), std::optional<CourtSheet>(CourtSheet::detail(c.id)));
        auto *card = qobject_cast<CaseDetailSheet *>(m_window->view->sheetView()->content());
        QVERIFY(card);
        QVERIFY(m_window->view->sheetView()->isVisible());
        // The card edits a copy, and before any edit that copy must equal the stored case, the
        // order of its hearings included.
        QCOMPARE(card->workingCopy().copy(), c);
        QVERIFY(m_window->view->sheetView()->width() >= 800);
        QVERIFY(m_window->view->sheetView()->height() >= 680);
    }

    // The title is the case number, or "Case card" without one. The court has a label of its own,
    // hidden when empty.
    void header_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("title");
        QTest::newRow("number and court") << u"А40-1/2026"_s << u"Суд"_s << u"А40-1/2026"_s;
        QTest::newRow("no number") << QString() << u"Суд"_s << u"Case card"_s;
        QTest::newRow("no court") << u"2-15/2026"_s << QString() << u"2-15/2026"_s;
    }
    void header()
    {
        QFETCH(QString, number);
        QFETCH(QString, court);
        QFETCH(QString, title);
        CourtCase c = CourtCase::blank();
        c.number = number;
        c.court = court;
        store().setCases({c});
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        QCOMPARE(card->titleLabel()->text(), title);
        QCOMPARE(card->courtLabel()->isVisible(), !court.isEmpty());
        QCOMPARE(card->courtLabel()->text(), court);
        // The case has no attachments, so the card shows its placeholder for them.
        QVERIFY(card->findChild<QLabel *>(u"noActs"_s));
        QCOMPARE(card->button(u"archive"_s)->text(), u"Move to archive"_s);
        // The title follows the number as it is typed.
        card->fieldEdit(CaseField::number)->moveCursor(QTextCursor::End);
        typeText(card->fieldEdit(CaseField::number), u"Ք"_s);
        // A case without a number goes from "Case card" to the single typed letter; the others get
        // the letter after the number, because the cursor was moved to the end.
        QCOMPARE(card->titleLabel()->text(), number + u"Ք"_s);
    }

    // Typed into the fields and notes one key at a time; Return in a field saves (the dialog's default).
    void typedEditsReachTheCaseFileOnSave()
    {
        const CourtCase c = sample();
        const QByteArray before = caseFile();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);

        GrowingTextEdit *subject = card->fieldEdit(CaseField::title);
        // Selecting everything makes the typing replace the stored subject. The other fields typed
        // into are empty in the sample.
        subject->selectAll();
        typeText(subject, u"о взыскании неустойки — 1 200 000 ₽"_s);
        typeText(card->fieldEdit(CaseField::plaintiff), u"«Հայաստանի էլեկտրական ցանցեր» ՓԲԸ"_s);
        typeText(card->fieldEdit(CaseField::judge), u"Тихонова Е.Л."_s);
        GrowingTextEdit *notes = card->notesEdit();
        typeText(notes, u"Ходатайство"_s);
        QTest::keyClick(notes, Qt::Key_Return, Qt::ShiftModifier); // a new line, not Save
        typeText(notes, u"Նիստը հետաձգվել է"_s);
        QVERIFY(court().sheet());
        QCOMPARE(notes->toPlainText(), u"Ходатайство\nՆիստը հետաձգվել է"_s);
        QCOMPARE(caseFile(), before); // nothing reaches the store before Save

        // Moves the clock past the opening of the card, so the check of "updated" below can tell
        // the time of saving from an earlier one.
        Clock::advance(90);
        // Plain Return in a field saves and closes, while in the notes above Shift+Return made a
        // new line.
        QTest::keyClick(card->fieldEdit(CaseField::judge), Qt::Key_Return);
        QTRY_VERIFY(closed());

        // Parsed again from the file, so the checks cover what was written and not just what the
        // store holds in memory.
        const QList<CourtCase> onDisk = CaseStore::loadFile(store().file());
        QCOMPARE(onDisk.size(), 2);
        const CourtCase &saved = onDisk[1];
        QCOMPARE(saved.id, c.id);
        QCOMPARE(saved.title, u"о взыскании неустойки — 1 200 000 ₽"_s);
        QCOMPARE(saved.plaintiff, u"«Հայաստանի էլեկտրական ցանցեր» ՓԲԸ"_s);
        QCOMPARE(saved.judge, u"Тихонова Е.Л."_s);
        QCOMPARE(saved.notes, u"Ходатайство\nՆիստը հետաձգվել է"_s);
        // Hearings and acts were not touched, so they must come through a save unchanged and in
        // stored order.
        QCOMPARE(saved.hearings, c.hearings);
        QCOMPARE(saved.attachments, c.attachments);
        // The saved time has whole seconds, so the current time is cut down the same way before
        // comparing.
        QCOMPARE(saved.updated, IsoDate::floorToSecond(Clock::now()));
        QCOMPARE(onDisk, store().cases());
    }

    void hearingsByDateKeepTheirEditor()
    {
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        QList<CaseHearingRow *> rows = card->hearingRows();
        // The expected order follows from the sample's dates: 7 March, the two hearings of 15
        // March, then 1 April.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->hearingId(), c.hearings[2].id);
        QCOMPARE(rows[1]->hearingId(), c.hearings[1].id); // equal dates: stored order
        QCOMPARE(rows[2]->hearingId(), c.hearings[3].id);
        QCOMPARE(rows[3]->hearingId(), c.hearings[0].id);
        QCOMPARE(rows[0]->roomEdit()->text(), u"7017"_s);
        QVERIFY(rows[0]->postponedBox()->isChecked());
        // A postponed hearing is dimmed but still listed and editable.
        QCOMPARE(rows[0]->opacity(), 0.6);
        QCOMPARE(rows[1]->opacity(), 1.0);

        // Scrolling the card over a picker leaves the hearing's date alone.
        QDateTimeEdit *picker = rows[1]->dateEdit();
        // The rule is about a picker without focus, so the test first makes sure it has none.
        QVERIFY(!picker->hasFocus());
        // The wheel event goes straight to the picker, one notch up (120 units). A plain
        // QDateTimeEdit would step its value on this.
        const QPoint inside = picker->rect().center();
        QWheelEvent wheel(inside, picker->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(picker, &wheel);
        QCOMPARE(card->workingCopy().hearing(rows[1]->hearingId()).date, c.hearings[1].date);

        // Unticking "postponed" restores the row.
        rows[0]->postponedBox()->click();
        QCOMPARE(rows[0]->opacity(), 1.0);
        QVERIFY(!card->workingCopy().hearing(c.hearings[2].id).postponed);

        // The latest hearing moved before all others: its row moves up, its editor keeps the focus.
        CaseHearingRow *moving = rows[3];
        QDateTimeEdit *editor = moving->dateEdit();
        editor->setFocus();
        // Focus can arrive through the event loop, so it is waited for. Without it, the later
        // check that the editor keeps focus would mean nothing.
        QTRY_VERIFY(editor->hasFocus());
        // The picker works in wall-clock time while the hearing is kept as an instant, hence the
        // conversion here and the comparison with the instant below.
        editor->setDateTime(CaseWorkingCopy::toWallClock(at(-30, QTime(9, 30))));
        rows = card->hearingRows();
        // Compares pointers: the same row widget has moved. A row built anew would show the right
        // date but lose the focus and the user's place in the editor.
        QCOMPARE(rows[0], moving);
        QVERIFY(editor->hasFocus());
        QCOMPARE(card->workingCopy().hearing(c.hearings[0].id).date, at(-30, QTime(9, 30)));
        // Sorting is for display only. In the working copy the moved hearing is still at index 0.
        QCOMPARE(card->workingCopy().copy().hearings[0].id, c.hearings[0].id); // stored order untouched

        // Time unknown: the picker shows the date alone.
        moving->hasTimeBox()->click();
        QVERIFY(!moving->dateEdit()->displayFormat().contains(u'm'));
        QVERIFY(!card->workingCopy().hearing(c.hearings[0].id).hasTime);

        // A room typed into a row.
        typeText(rows[2]->roomEdit(), u"Ա-5"_s);
        // The list was read again after the move, so rows[2] is now the first hearing of 15 March
        // and no longer the second.
        QCOMPARE(card->workingCopy().hearing(rows[2]->hearingId()).room, u"Ա-5"_s);
    }

    // A timed hearing shows its date and time whole in every language; an untimed one only its date.
    void pickerShowsWholeDateAndTime_data()
    {
        // The language travels as an int and is cast back in the test; the row is named after its
        // locale.
        QTest::addColumn<int>("lang");
        for (Lang lang : Langs::all())
            QTest::newRow(qPrintable(Langs::localeIdentifier(lang))) << int(lang);
    }

    void pickerShowsWholeDateAndTime()
    {
        QFETCH(int, lang);
        const Lang before = Langs::current();
        Langs::setCurrent(Lang(lang));
        // Two-digit parts throughout make for a long text. The minutes, 58, occur nowhere in the
        // date, so the last check can look for them to see that the time is gone.
        Hearing h = Hearing::create(QDateTime(QDate(2026, 12, 28), QTime(22, 58), Clock::timeZone()), true);
        CaseHearingRow row(h);
        // The row takes its language while it is built. The old one is restored right away, before
        // any check can fail and return early with the wrong language still set.
        Langs::setCurrent(before);
        row.show();
        QDateTimeEdit *edit = row.dateEdit();
        auto *text = edit->findChild<QLineEdit *>();
        QVERIFY(text);
        // The expected time is formatted with the picker's own locale, so 12-hour and 24-hour
        // languages are both covered.
        QVERIFY(edit->text().contains(edit->locale().toString(QTime(22, 58), QLocale::ShortFormat)));
        // Compares the width of the inner line edit with that of its text, so a picker that cuts
        // off the end fails; the message then shows the text.
        QVERIFY2(text->width() >= text->fontMetrics().horizontalAdvance(edit->text()),
                 qPrintable(edit->text()));
        h.hasTime = false;
        row.setHearing(h);
        QVERIFY(!edit->text().contains(u"58"_s));
    }

    void addHearingAtTheDefaultDate()
    {
        CourtCase c = CourtCase::blank();
        store().setCases({c});
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        QVERIFY(card->hearingRows().isEmpty());
        QTest::mouseClick(card->button(u"case.addHearing"_s), Qt::LeftButton);
        QCOMPARE(card->hearingRows().size(), 1);
        // Copied before saving, because the card and its rows go away when the dialog closes.
        const Hearing h = card->hearingRows()[0]->hearing();
        // The default is a week from today at 10:00, here 19 March, with the time marked as known.
        QCOMPARE(h.date, at(7));
        QVERIFY(h.hasTime);
        QVERIFY(card->hearingRows()[0]->dateEdit()->displayFormat().contains(u'm'));
        QTest::mouseClick(card->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(closed());
        QCOMPARE(CaseStore::loadFile(store().file())[0].hearings, QList<Hearing>{h});
    }

    void removalsThenCancelLeaveTheStore()
    {
        const CourtCase c = sample();
        const QByteArray before = caseFile();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        // Removes the first of the two hearings of 15 March; the rows are updated at once.
        card->hearingRows()[1]->removeButton()->click();
        QCOMPARE(card->hearingRows().size(), 3);
        QCOMPARE(card->actRows().size(), 2);
        card->actRows()[0]->findChild<QToolButton *>(u"removeAct"_s)->click();
        QCOMPARE(card->actRows().size(), 1);
        // The working copy has lost the act, but Cancel has to throw that copy away, so the case
        // and the bytes of the file stay as they were.
        QCOMPARE(card->workingCopy().copy().attachments.size(), 1);
        QTest::mouseClick(card->button(u"cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(closed());
        QCOMPARE(*stored(c.id), c);
        QCOMPARE(caseFile(), before);
    }

    void removedActIsSavedAndItsFileStays()
    {
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        const QWidget *row = card->actRows()[0];
        // An act shows its type as the title and its name in the detail line. The link below has
        // no type, so its name becomes the title.
        QCOMPARE(row->findChild<QLabel *>(u"actTitle"_s)->text(), u"Определение"_s);
        QVERIFY(row->findChild<QLabel *>(u"actDetail"_s)->text().endsWith(u" \u00b7 Определение.pdf"_s));
        QCOMPARE(card->actRows()[1]->findChild<QLabel *>(u"actTitle"_s)->text(), u"kad.example"_s);
        card->actRows()[0]->findChild<QToolButton *>(u"removeAct"_s)->click();
        QTest::mouseClick(card->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(closed());
        QCOMPARE(stored(c.id)->attachments, QList<CaseAttachment>{c.attachments[1]});
        // Taking an act off the case does not delete its file. Deleting the whole case does, as
        // waysOut checks.
        QVERIFY(QFile::exists(AppPaths::acts() + u'/' + *c.attachments[0].file));
    }

    void openHandsTheActOverAndStays()
    {
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        QTest::mouseClick(card->actRows()[0]->findChild<QPushButton *>(u"open"_s), Qt::LeftButton);
        // The test dialogs record the address instead of opening it, so the test can compare it.
        // It is the name on disk, not the shown name.
        QTRY_COMPARE(m_window->dialogs->opened.size(), 1);
        QCOMPARE(m_window->dialogs->opened[0],
                 QUrl::fromLocalFile(AppPaths::acts() + u'/' + *c.attachments[0].file));
        QCOMPARE(court().sheet(), std::optional<CourtSheet>(CourtSheet::detail(c.id)));
    }

    void archiveTwiceThenSave()
    {
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        QPushButton *archive = card->button(u"archive"_s);
        archive->click();
        QCOMPARE(archive->text(), u"Restore from archive"_s);
        QVERIFY(!stored(c.id)->archived); // the working copy only
        archive->click();
        QCOMPARE(archive->text(), u"Move to archive"_s);
        Clock::advance(120);
        QTest::mouseClick(card->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(closed());
        QVERIFY(!stored(c.id)->archived);
        // The archive state ends where it began, yet Save still stamps the case with the new time.
        QCOMPARE(stored(c.id)->updated, IsoDate::floorToSecond(Clock::now()));
    }

    // The act buttons store the card with its edits at once, close it, and start the intake 0.4 s later.
    void actButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("link") << u"act.link"_s;
        QTest::newRow("text") << u"act.text"_s;
        QTest::newRow("file") << u"act.file"_s;
    }
    void actButtons()
    {
        QFETCH(QString, key);
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        QCOMPARE(card->button(key)->text(), L(key) + u"\u2026"_s);
        typeText(card->fieldEdit(CaseField::defendant), u"ООО «Լոռի»"_s);
        QTest::mouseClick(card->button(key), Qt::LeftButton);

        // Checked right after the click without waiting: the edits must be stored before the pause
        // begins, since the card is closing.
        QCOMPARE(stored(c.id)->defendant, u"ООО «Լոռի»"_s);
        QCOMPARE(CaseStore::loadFile(store().file())[1].defendant, u"ООО «Լոռի»"_s);
        QVERIFY(!court().sheet()); // closed first; the intake follows
        QVERIFY(m_window->dialogs->filesAsked.isEmpty());
        // The old dialog may still be on its way out although the controller's sheet is already
        // cleared, so the test waits until no dialog belongs to this card.
        QTRY_VERIFY(!m_window->view->sheetView() ||
                    m_window->view->sheetView()->kind() != CourtSheet::detail(c.id));
        // Until the pause ends nothing of the intake may show, which the two checks before this
        // assert. Firing the timers here saves the real wait.
        PauseTimer::fireAll(); // the pause before the intake, now

        // The file button asks with a file dialog for a single file and opens no sheet. The other
        // two open a sheet for the same case.
        if (key == u"act.file") {
            QTRY_COMPARE(m_window->dialogs->filesAsked.size(), 1);
            QVERIFY(!m_window->dialogs->filesAsked[0].multiple);
            QVERIFY(!court().sheet());
        } else {
            const CourtSheet expected = key == u"act.link" ? CourtSheet::link(c.id) : CourtSheet::text(c.id);
            QTRY_COMPARE(court().sheet(), std::optional<CourtSheet>(expected));
            QTRY_VERIFY(m_window->view->sheetView());
            QCOMPARE(m_window->view->sheetView()->kind(), expected);
            court().setSheet(std::nullopt);
        }
    }

    // A review that arrives while the card is open waits; the act button's sheet does not push it out.
    void queuedReviewSurvivesTheActButton()
    {
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        // Asks for a manual review while the card holds the sheet. It may not replace the card, so
        // it waits in pending().
        court().manual(std::nullopt);
        QCOMPARE(court().pending().size(), 1);
        const QUuid waiting = court().pending()[0].id;
        QTest::mouseClick(card->button(u"act.link"_s), Qt::LeftButton);
        PauseTimer::fireAll();
        QTRY_COMPARE(court().sheet(), std::optional<CourtSheet>(CourtSheet::link(c.id)));
        court().setSheet(std::nullopt); // the link sheet cancelled
        // Once no sheet is left, the waiting review comes up by itself. Its id is compared, so a
        // new review in its place would fail.
        QTRY_VERIFY(court().sheet() && court().sheet()->kind() == CourtSheet::Kind::review);
        QCOMPARE(court().sheet()->actReview()->id, waiting);
        court().setSheet(std::nullopt);
    }

    // Every way out clears the controller's sheet and closes the dialog.
    void waysOut_data()
    {
        // Each row is a way to leave the card, together with whether the case is still stored
        // afterwards. The act's file must share the fate of the case.
        QTest::addColumn<WayOut>("way");
        QTest::addColumn<bool>("kept"); // the case is still stored
        QTest::newRow("cancel") << WayOut([](CaseDetailSheet *card, CaseWindow &) {
            QTest::mouseClick(card->button(u"cancel"_s), Qt::LeftButton);
        }) << true;
        // Escape on an edited card asks first; its Discard is the way out.
        QTest::newRow("escape, then discard") << WayOut([](CaseDetailSheet *card, CaseWindow &w) {
            QTest::keyClick(card->fieldEdit(CaseField::title), Qt::Key_Escape);
            QMessageBox *question = w.view->sheetView()->editsQuestion();
            QVERIFY(question && question->isVisible());
            QTest::mouseClick(question->findChild<QPushButton *>(u"discard"_s), Qt::LeftButton);
        }) << true;
        QTest::newRow("window closed, then discard") << WayOut([](CaseDetailSheet *card, CaseWindow &w) {
            // close() returns false because the unsaved edit makes the dialog ask first; the
            // window goes only after Discard.
            QVERIFY(!card->window()->close());
            QMessageBox *question = w.view->sheetView()->editsQuestion();
            QVERIFY(question && question->isVisible());
            QTest::mouseClick(question->findChild<QPushButton *>(u"discard"_s), Qt::LeftButton);
        }) << true;
        QTest::newRow("save") << WayOut([](CaseDetailSheet *card, CaseWindow &) {
            QTest::mouseClick(card->button(u"save"_s), Qt::LeftButton);
        }) << true;
        QTest::newRow("delete, then cancel in the alert") << WayOut([](CaseDetailSheet *card, CaseWindow &w) {
            // The answer is queued before the click, because the alert takes it while the click is
            // being handled. The case stays after this refusal, but the test expects the card to
            // close all the same.
            w.dialogs->confirmations.append(false);
            QTest::mouseClick(card->button(u"delete"_s), Qt::LeftButton);
        }) << true;
        QTest::newRow("delete, confirmed") << WayOut([](CaseDetailSheet *card, CaseWindow &w) {
            w.dialogs->confirmations.append(true);
            QTest::mouseClick(card->button(u"delete"_s), Qt::LeftButton);
        }) << false;
        QTest::newRow("act button") << WayOut([](CaseDetailSheet *card, CaseWindow &) {
            QTest::mouseClick(card->button(u"act.file"_s), Qt::LeftButton);
        }) << true;
    }
    void waysOut()
    {
        QFETCH(WayOut, way);
        QFETCH(bool, kept);
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        // The dialog may be deleted on closing, so it is watched through a QPointer that then
        // turns null.
        QPointer<CourtSheetView> dialog = m_window->view->sheetView();
        // The edit is needed for the Escape and window-close rows: with unsaved text the card asks
        // its question, and those rows press its Discard.
        typeText(card->fieldEdit(CaseField::title), u" ԽԲ"_s);
        way(card, *m_window);
        QTRY_VERIFY(closed());
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(stored(c.id) != nullptr, kept);
        // A confirmed delete removes the stored act file along with the case; all other ways out
        // leave it on disk.
        QCOMPARE(QFile::exists(AppPaths::acts() + u'/' + *c.attachments[0].file), kept);
    }

    void deleteAsksWithTheCardsNumberAndSubject()
    {
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        // An unsaved edit in another field, which must neither stop the delete nor show up in the
        // question.
        typeText(card->fieldEdit(CaseField::judge), u"Тихонова"_s);
        m_window->dialogs->confirmations.append(true);
        QTest::mouseClick(card->button(u"delete"_s), Qt::LeftButton);
        QCOMPARE(m_window->dialogs->confirmAsked.size(), 1);
        QCOMPARE(m_window->dialogs->confirmAsked[0].message, u"Delete this case?"_s);
        // The number and the subject, one per line, so the user sees which case is meant.
        QCOMPARE(m_window->dialogs->confirmAsked[0].informative, u"А40-215566/2023\nо взыскании"_s);
        QVERIFY(!stored(c.id));
        // Only the blank case of the sample is left.
        QCOMPARE(store().cases().size(), 1);
    }

    // A change stored while the card is open (another window applying an act) survives the card's Save.
    void saveKeepsWhatChangedMeanwhile()
    {
        const CourtCase c = sample();
        CaseDetailSheet *card = openCard(c.id);
        QVERIFY(card);
        typeText(card->fieldEdit(CaseField::others), u"Прокуратура"_s);

        // A second controller on the same workspace shares the store with the open card, so its
        // apply changes the case behind the card's back.
        CourtController second(m_window->workspace.get());
        ActReview r = ActReview::make(std::nullopt, c.id);
        r.parsed.hearing = at(40);
        r.parsed.hearingHasTime = true;
        r.parsed.room = u"305"_s;
        second.apply(r, CourtController::Mode::update(c.id), {}, true, false);
        // The sample's four hearings and the new one of 21 April. The open card still holds a copy
        // made when there were four.
        QCOMPARE(stored(c.id)->hearings.size(), 5);

        QTest::mouseClick(card->button(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(closed());
        const CourtCase saved = CaseStore::loadFile(store().file())[1];
        QCOMPARE(saved.others, u"Прокуратура"_s);
        // Writing the card's copy over the stored case would bring this back to four. Save has to
        // put the typed edit into the current case and keep the hearing added meanwhile.
        QCOMPARE(saved.hearings.size(), 5);
        QCOMPARE(saved.hearings.last().date, at(40));
        QCOMPARE(saved.hearings.last().room, u"305"_s);
    }

    // The case left the store before the card came up: the card closes itself and writes nothing.
    void missingCaseClosesAtOnce()
    {
        const CourtCase c = sample();
        const QByteArray before = caseFile();
        // A random id stands for a case that is no longer stored; the controller accepts the sheet
        // anyway, so the card has to cope.
        CaseDetailSheet *card = openCard(QUuid::createUuid());
        QVERIFY(card);
        QCOMPARE(card->titleLabel()->text(), u"Case card"_s);
        // Save is disabled for the short time the card is up, so an empty case cannot be written
        // under the unknown id.
        QVERIFY(!card->button(u"save"_s)->isEnabled());
        QTRY_VERIFY(closed());
        QCOMPARE(caseFile(), before);
        QCOMPARE(store().cases().size(), 2);
        QCOMPARE(*stored(c.id), c);
    }
};

// The checks of widths and of the dialog's size depend on style and font metrics, so the run is
// given fixed settings for both: the application's Fusion look, set by applicationLook, and 96
// dpi.
PELLANOR_TEST_MAIN(tst_CaseDetailSheet, .app = TestMain::App::widgets, .home = true, .dpi96 = true,
                   .setUp = applicationLook)
#include "tst_CaseDetailSheet.moc"
