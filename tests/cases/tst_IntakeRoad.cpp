// Court acts on their road through a real main window: a PDF with a text layer dropped on the hearings page
// is reviewed and added as a new case (in its date group and in the case file on disk); a later act dropped
// on that case's row is reviewed as an update of the changed fields and marks the earlier hearing postponed;
// a further act of that case chosen in the file chooser is reviewed as an update of it too. Also the review's
// layouts, Cyrillic and Armenian typed into its fields, and a target deleted under the
// sheet.
#include "../intake/CourtTestSupport.h"
#include "CaseStore.h"
#include "CaseWindowSupport.h"
#include "TestHome.h"
#include "TestMain.h"

#include "Banner.h"
#include "CaseListModel.h"
#include "CaseListView.h"
#include "CaseRowDelegate.h"
#include "CourtController.h"
#include "DropBar.h"
#include "GrowingTextEdit.h"
#include "HearingsPage.h"
#include "Icons.h"
#include "L10n.h"
#include "MainView.h"
#include "PillButton.h"
#include "ReviewSheet.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "TextSheet.h"
#include "Toasts.h"
#include "ViewPalette.h"
#include "WidgetCourtDialogs.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone kZone("Europe/Berlin");

// A court act as a PDF with a real text layer, as a court's site or a scanner with text recognition gives it.
QByteArray pdfOf(const QString &text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(u"DejaVu Serif"_s);
    font.setPointSize(11);
    painter.setFont(font);
    painter.drawText(painter.viewport().adjusted(150, 150, -150, -150),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.end();
    return buffer.data();
}

// The later act of the same case also claims the penalty, so its subject is fuller than the stored one.
QString postponementWithPenalty()
{
    QString act = CourtActs::postponement();
    act.replace(u"40 коп.,"_s, u"40 коп. и неустойки в размере 120 000 руб.,"_s);
    return act;
}

// A drop from a file manager; it proposes a move when Shift is held, and the page takes a copy anyway.
bool drop(QWidget *target, const QPoint &pos, const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, possible, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, possible, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(pos), possible, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// Each character as its own key event with its text, as an input method hands over Cyrillic or Armenian.
void type(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The date picker's line is wide enough for the whole text it shows (date and time).
bool showsWholeText(QDateTimeEdit *when)
{
    QCoreApplication::processEvents(); // layouts that wait for the event loop
    const auto *line = when->findChild<QLineEdit *>();
    return line && line->width() >= line->fontMetrics().horizontalAdvance(line->text()) + 4;
}

// Whether the sheet shows a label with this text.
bool showsLabel(QWidget *sheet, const QString &text)
{
    for (const QLabel *l : sheet->findChildren<QLabel *>())
        if (l->isVisibleTo(sheet) && l->text() == text)
            return true;
    return false;
}

void replaceText(GrowingTextEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    type(edit, text);
}

} // namespace

Q_DECLARE_METATYPE(Lang)

class tst_IntakeRoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_outside; // the user's own folder, outside the storage root
    std::unique_ptr<WorkspaceManager> m_manager;
    std::shared_ptr<Workspace> m_ws;
    ScriptedDialogs *m_dialogs = nullptr;
    std::unique_ptr<CourtController> m_court;
    std::unique_ptr<MainView> m_view;
    std::unique_ptr<QWidget> m_host; // the window around the view, when its panels are the desktop's

    CaseStore &store() const { return m_ws->store(); }
    HearingsPage *page() const { return qobject_cast<HearingsPage *>(m_view->page(AppSection::hearings)); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_outside.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    ReviewSheet *waitForReviewSheet()
    {
        const auto shown = [this] {
            return m_view->sheetView() && m_view->sheetView()->isVisible() &&
                   qobject_cast<ReviewSheet *>(m_view->sheetView()->content());
        };
        if (!QTest::qWaitFor(shown, TestMain::hangGuardMs))
            return nullptr;
        return qobject_cast<ReviewSheet *>(m_view->sheetView()->content());
    }

    // Return on the review's focused field presses "Update case": the one case on file takes the act's fuller
    // subject and a second hearing, the first one marked postponed.
    void returnUpdatesTheOneCase(ReviewSheet *review, const QUuid &id, CourtCase &updated)
    {
        GrowingTextEdit *title = review->fieldEdit(CaseField::title);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(!m_view->sheetView());
        QCOMPARE(store().cases().size(), 1);
        updated = store().cases().first();
        QCOMPARE(updated.id, id);
        QVERIFY(updated.title.contains(u"неустойки"_s));
        QCOMPARE(updated.hearings.size(), 2);
        QVERIFY(updated.hearings.first().postponed);
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.updated"_s));
    }

    CourtCase stored(const QUuid &id) const
    {
        for (const CourtCase &c : store().cases())
            if (c.id == id)
                return c;
        return {};
    }

    QPoint rowPoint(const QUuid &id) const
    {
        CaseListView *list = page()->list();
        list->doItemsLayout();
        return CaseRowDelegate::Geometry::of(list->rowRect(id)).subject.center().toPoint();
    }

    QString groupOf(const QUuid &id) const
    {
        for (const CaseGroup &g : page()->model()->groups())
            for (const CourtCase &c : g.cases)
                if (c.id == id)
                    return g.id;
        return {};
    }

    std::optional<CourtCase> onDisk(const QUuid &id) const
    {
        for (const CourtCase &c : CaseStore::loadFile(store().file()))
            if (c.id == id)
                return c;
        return std::nullopt;
    }

    // With PELLANOR_SCREENSHOT_DIR set, a picture of the sheet for a look by eye.
    void picture(const QString &name) const
    {
        const QByteArray dir = qgetenv("PELLANOR_SCREENSHOT_DIR");
        QCoreApplication::processEvents(); // layouts that wait for the event loop
        if (!dir.isEmpty() && m_view->sheetView())
            m_view->sheetView()->grab().save(QDir(QFile::decodeName(dir)).filePath(name + u".png"_s));
    }

    void showWindow()
    {
        m_view = showMainView(*m_manager, m_ws.get(), m_court.get(), QSize(1280, 820));
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), TestMain::hangGuardMs));
        QVERIFY(page());
    }

    // A case added through the review of the first act, as the main road leaves it.
    CourtCase addFirstCase()
    {
        CourtCase c = CourtCase::blank();
        c.number = u"А40-215566/2023"_s;
        c.court = u"Арбитражный суд города Кедровска"_s;
        c.title = u"о взыскании 3 412 118 руб. 40 коп."_s;
        c.judge = u"Тихонова Е.Л."_s;
        c.hearings.append(Hearing::create(QDateTime(QDate(2026, 3, 11), QTime(12, 45), kZone)));
        store().upsert(c);
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_outside.isValid());
        QCoreApplication::setAttribute(
            Qt::AA_DontUseNativeDialogs); // the chooser's own widgets, to answer it
    }

    void init()
    {
        startCaseTest(kZone, QDate(2026, 2, 10));
        SettingsWatch::shared().check();
        AppSections::store(AppSection::hearings);
        m_manager = std::make_unique<WorkspaceManager>(nullptr);
        m_ws = m_manager->workspace(Workspace::localID);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        m_dialogs = dialogs.get();
        m_court = std::make_unique<CourtController>(m_ws.get(), std::move(dialogs));
        clearToast();
    }

    void cleanup()
    {
        closeIntakeWindow(m_view, m_court, m_ws, m_manager);
        m_host.reset();
    }

    void mainRoad()
    {
        showWindow();
        const QString first = writeFile(u"ruling-17.pdf"_s, pdfOf(CourtActs::ruling()));
        QVERIFY(!first.isEmpty());

        // Dropped on the page, away from any row: an act for no case.
        QVERIFY(drop(page(), page()->dropBar()->geometry().center(), {QUrl::fromLocalFile(first)}));
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        CourtSheetView *sheet = m_view->sheetView();
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(!review->isCompare());
        QCOMPARE(review->titleLabel()->text(), L(u"rv.newTitle"_s));
        QCOMPARE(review->fieldEdit(CaseField::number)->toPlainText(), u"А40-215566/2023"_s);
        QCOMPARE(review->fieldEdit(CaseField::court)->toPlainText(), u"Арбитражный суд города Кедровска"_s);
        QVERIFY(review->fieldEdit(CaseField::judge)->toPlainText().contains(u"Тихонова"_s));
        QVERIFY(review->hearingSwitch()->isChecked());
        QVERIFY(review->hearingEdit()->isVisibleTo(review));
        QCOMPARE(review->hearingEdit()->date(), QDate(2026, 3, 11));
        QCOMPARE(review->hearingEdit()->time(), QTime(12, 45));
        QVERIFY(review->hasTimeBox()->isChecked());
        QCOMPARE(review->roomField()->text(), u"7017"_s);
        QVERIFY(!review->markPostponedBox()->isVisibleTo(review)); // no case to postpone in
        QVERIFY(review->subtitleLabel()->text().startsWith(u"ruling-17.pdf · "_s));
        QVERIFY(review->openActButton()->isVisibleTo(review));
        QVERIFY(review->addButton()->isEnabled());
        QVERIFY(!review->updateButton()->isVisibleTo(review));
        picture(u"review_new"_s);

        // "Open act" hands the stored copy to the desktop; the sheet stays.
        QTest::mouseClick(review->openActButton(), Qt::LeftButton);
        QTRY_COMPARE(m_dialogs->opened.size(), 1);
        QVERIFY(m_dialogs->opened.first().isLocalFile());
        QVERIFY(m_dialogs->opened.first().toLocalFile().endsWith(u".pdf"_s));
        QVERIFY(m_view->sheetView() && m_view->sheetView()->isVisible());

        // Third parties typed in Armenian and Russian; Return adds the case, once.
        GrowingTextEdit *others = review->fieldEdit(CaseField::others);
        const QString typed = u"Արամ Պետրոսյան, ИП Сидорова"_s;
        replaceText(others, typed);
        QCOMPARE(others->toPlainText(), typed);
        QTest::keyClick(others, Qt::Key_Return);
        QCOMPARE(others->toPlainText(), typed); // no new line in the field
        QTRY_VERIFY(!m_view->sheetView());
        QVERIFY(!m_court->sheet());
        QCOMPARE(store().cases().size(), 1);
        const CourtCase added = store().cases().first();
        QCOMPARE(added.number, u"А40-215566/2023"_s);
        QCOMPARE(added.others, typed);
        QCOMPARE(added.hearings.size(), 1);
        QCOMPARE(added.hearings.first().date, QDateTime(QDate(2026, 3, 11), QTime(12, 45), kZone));
        QCOMPARE(added.attachments.size(), 1);
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.added"_s));

        // In its date group on the page, and in the case file on disk.
        QTRY_COMPARE(groupOf(added.id), u"g.later"_s);
        const std::optional<CourtCase> saved = onDisk(added.id);
        QVERIFY(saved);
        QCOMPARE(saved->others, typed);
        QCOMPARE(saved->hearings.size(), 1);

        // The later act dropped on the case's row: an update of that case.
        const QString second = writeFile(u"postponement.pdf"_s, pdfOf(postponementWithPenalty()));
        QVERIFY(drop(page()->list()->viewport(), rowPoint(added.id), {QUrl::fromLocalFile(second)}));
        review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(review->isCompare());
        QCOMPARE(review->titleLabel()->text(), L(u"rv.updateTitle"_s));
        QVERIFY(!review->numberBanner()->isVisibleTo(review));
        QCOMPARE(review->storedLabel(CaseField::number)->text(), added.number);
        QCOMPARE(review->storedLabel(CaseField::others)->text(), typed);
        QVERIFY(!review->takeBox(CaseField::number)->isChecked());
        QVERIFY(review->takeBox(CaseField::title)->isChecked()); // the fuller subject
        QVERIFY(!review->takeBox(CaseField::court)->isChecked());
        QVERIFY(!review->takeBox(CaseField::others)->isChecked());
        QVERIFY(!review->addButton()->isVisibleTo(review));
        QVERIFY(review->updateButton()->isVisibleTo(review));
        QVERIFY(review->createNewButton()->isVisibleTo(review));
        picture(u"review_update"_s);
        QCOMPARE(review->hearingEdit()->date(), QDate(2026, 4, 20));
        QCOMPARE(review->hearingEdit()->time(), QTime(10, 30));
        QVERIFY(review->markPostponedBox()->isVisibleTo(review));
        QVERIFY(review->markPostponedBox()->isChecked());

        // Return on the focused field presses "Update case"; the parties typed before stay.
        CourtCase updated;
        returnUpdatesTheOneCase(review, added.id, updated);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(updated.others, typed);
        QCOMPARE(updated.hearings.at(1).date, QDateTime(QDate(2026, 4, 20), QTime(10, 30), kZone));
        QVERIFY(!updated.hearings.at(1).postponed);
        QCOMPARE(updated.attachments.size(), 2);
        const std::optional<CourtCase> savedAgain = onDisk(added.id);
        QVERIFY(savedAgain);
        QCOMPARE(savedAgain->hearings.size(), 2);
        QVERIFY(savedAgain->hearings.at(0).postponed);
    }

    // An act of one case dropped on another case's row: the number banner, nothing ticked, and Return on the
    // sheet leaves that case's fields and hearings as they were.
    void wrongRowTicksNothing()
    {
        const CourtCase other = addFirstCase();
        CourtCase wrong = CourtCase::blank();
        wrong.number = u"2-1187/2026"_s;
        wrong.court = u"Ленинский районный суд"_s;
        wrong.hearings.append(Hearing::create(QDateTime(QDate(2026, 3, 2), QTime(9, 0), kZone)));
        store().upsert(wrong);
        showWindow();

        const QString act = writeFile(u"postponement.pdf"_s, pdfOf(CourtActs::postponement()));
        QVERIFY(drop(page()->list()->viewport(), rowPoint(wrong.id), {QUrl::fromLocalFile(act)}));
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(review->isCompare());
        QVERIFY(review->numberBanner()->isVisibleTo(review));
        for (CaseField f : CaseFields::all())
            QVERIFY2(!review->takeBox(f)->isChecked(), qPrintable(CaseFields::rawValue(f)));
        QVERIFY(!review->hearingSwitch()->isChecked());
        QVERIFY(!review->markPostponedBox()->isChecked());
        QVERIFY(review->updateButton()->isDefault());

        GrowingTextEdit *title = review->fieldEdit(CaseField::title);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(!m_view->sheetView());
        QCOMPARE(store().cases().size(), 2);
        const CourtCase after = stored(wrong.id);
        for (CaseField f : CaseFields::all())
            QCOMPARE(CaseFields::get(after, f), CaseFields::get(wrong, f));
        QCOMPARE(after.hearings, wrong.hearings);
        QCOMPARE(stored(other.id), other);
    }

    // Text with nothing of a court act in it, pasted for a case: the sheet says so and ticks nothing, and
    // Return ("Update case") stores nothing and says that nothing changed.
    void unrecognisedTextChangesNothing()
    {
        const CourtCase target = addFirstCase();
        showWindow();
        const QByteArray before = fileBytes(store().filePath());

        m_court->setSheet(CourtSheet::text(target.id));
        QTRY_VERIFY(m_view->sheetView() && qobject_cast<TextSheet *>(m_view->sheetView()->content()));
        auto *sheet = qobject_cast<TextSheet *>(m_view->sheetView()->content());
        sheet->editor()->setFocus();
        type(sheet->editor(), u"Встреча с клиентом 12.03.2026 в 10:00, взять зонт."_s);
        QTest::mouseClick(sheet->parseButton(), Qt::LeftButton);
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(review->isCompare());
        QVERIFY(review->readErrorBanner()->isVisibleTo(review));
        QCOMPARE(review->readErrorBanner()->text(), L(u"parse.empty"_s));
        for (CaseField f : CaseFields::all())
            QVERIFY2(!review->takeBox(f)->isChecked(), qPrintable(CaseFields::rawValue(f)));
        QVERIFY(!review->hearingSwitch()->isChecked());
        QVERIFY(!review->markPostponedBox()->isChecked());
        QCOMPARE(m_view->sheetView()->windowTitle(), review->titleLabel()->text());

        GrowingTextEdit *title = review->fieldEdit(CaseField::title);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(!m_view->sheetView());
        QTRY_COMPARE(Toasts::shared().message(), L(u"case.unchanged"_s));
        QCOMPARE(store().cases().size(), 1);
        QCOMPARE(store().cases().first(), target);
        QCOMPARE(fileBytes(store().filePath()), before);
    }

    // A further act of a case on file, chosen in the file chooser of the page, is reviewed as an update of
    // that case; with a second case of that number an act is a new case again, and the sheet says why.
    void furtherActThroughTheFileChooser()
    {
        const CourtCase onFile = addFirstCase();
        m_host = std::make_unique<QWidget>();
        m_court =
            std::make_unique<CourtController>(m_ws.get(), std::make_unique<WidgetCourtDialogs>(m_host.get()));
        WindowContext context;
        context.workspace = m_ws.get();
        context.court = m_court.get();
        context.manager = m_manager.get();
        m_view = std::make_unique<MainView>(context, TaskStore::shared(), m_host.get());
        auto *column = new QVBoxLayout(m_host.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_view.get());
        m_host->resize(1280, 820);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get(), TestMain::hangGuardMs));
        const QString act = writeFile(u"postponement.pdf"_s, pdfOf(postponementWithPenalty()));
        QVERIFY(!act.isEmpty());

        // The chooser is modal: it is answered from within, once it is up.
        auto mode = std::make_shared<QFileDialog::FileMode>(QFileDialog::AnyFile);
        QTimer::singleShot(0, m_host.get(), [host = m_host.get(), mode, act] {
            QFileDialog *chooser = nullptr;
            const bool up = QTest::qWaitFor(
                [&] { return (chooser = host->findChild<QFileDialog *>()) && chooser->isVisible(); },
                TestMain::hangGuardMs);
            if (!up) {
                if (chooser)
                    chooser->reject();
                return;
            }
            *mode = chooser->fileMode();
            chooser->selectFile(act);
            auto *buttons = chooser->findChild<QDialogButtonBox *>();
            if (buttons && buttons->button(QDialogButtonBox::Open))
                buttons->button(QDialogButtonBox::Open)->click();
            else
                chooser->reject();
        });
        QTest::mouseClick(page()->dropBar()->button(u"act.file"_s), Qt::LeftButton);
        QCOMPARE(*mode, QFileDialog::ExistingFiles);
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(review->isCompare());
        QCOMPARE(review->titleLabel()->text(), L(u"rv.updateTitle"_s));
        QCOMPARE(m_view->sheetView()->windowTitle(), L(u"rv.updateTitle"_s)); // matched: an update too
        QCOMPARE(review->storedLabel(CaseField::number)->text(), onFile.number);
        QVERIFY(review->updateButton()->isVisibleTo(review));
        QVERIFY(review->updateButton()->isDefault());
        QVERIFY(review->createNewButton()->isVisibleTo(review));
        QVERIFY(review->createNewButton()->isEnabled());
        QVERIFY(!review->addButton()->isVisibleTo(review));
        QVERIFY(review->matchBanner()->isVisibleTo(review));
        QCOMPARE(review->matchBanner()->text(), L(u"rv.match"_s) + u": "_s + L(u"match.number"_s));
        QVERIFY(!review->sameNumberBanner()->isVisibleTo(review));
        QVERIFY(review->markPostponedBox()->isChecked());
        picture(u"review_matched"_s);

        // Return updates the case on file: its subject, a second hearing, the act attached.
        CourtCase updated;
        returnUpdatesTheOneCase(review, onFile.id, updated);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(updated.attachments.size(), 1);
        QCOMPARE(updated.attachments.first().name, u"postponement.pdf"_s);

        // Two cases of that number: the act stays a new case, and the sheet says that they exist.
        CourtCase twin = CourtCase::blank();
        twin.number = u"А40-215566/2023"_s;
        store().upsert(twin);
        m_court->handle(ActResult::ofText(postponementWithPenalty()), std::nullopt, std::nullopt);
        review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(!review->isCompare());
        QVERIFY(review->addButton()->isDefault());
        QVERIFY(review->sameNumberBanner()->isVisibleTo(review));
        QCOMPARE(review->sameNumberBanner()->text(), L(u"rv.sameNumber"_s));
        QVERIFY(!review->matchBanner()->isVisibleTo(review));
        picture(u"review_same_number"_s);
    }

    // "Create separate case" leaves the target alone; Escape writes nothing.
    void createSeparateAndCancel()
    {
        const CourtCase target = addFirstCase();
        showWindow();
        const QByteArray before = fileBytes(store().filePath());

        m_court->handle(ActResult::ofText(postponementWithPenalty()), std::nullopt, target.id);
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(review->isCompare());
        QTest::keyClick(review->fieldEdit(CaseField::number), Qt::Key_Escape);
        QTRY_VERIFY(!m_view->sheetView());
        QVERIFY(!m_court->sheet());
        QCOMPARE(fileBytes(store().filePath()), before);

        m_court->handle(ActResult::ofText(postponementWithPenalty()), std::nullopt, target.id);
        review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(review->createNewButton()->isEnabled());
        const ParsedAct act = review->state().parsed();
        QTest::mouseClick(review->createNewButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_view->sheetView());
        QCOMPARE(store().cases().size(), 2);
        QCOMPARE(store().cases().first(), target);
        // The separate case is the act's, field by field.
        const CourtCase separate = store().cases().last();
        QVERIFY(separate.title.contains(u"неустойки"_s));
        QVERIFY(!separate.plaintiff.isEmpty() && !separate.defendant.isEmpty() && !separate.judge.isEmpty());
        for (CaseField f : CaseFields::all())
            QCOMPARE(CaseFields::get(separate, f), CaseFields::get(act, f).trimmed());
        QCOMPARE(separate.hearings.size(), 1);
    }

    // A new case from pasted text: the button waits for a number, a subject or a plaintiff; the switch offers
    // the default hearing; the number banner follows the typed number.
    void editorAndBanner()
    {
        const CourtCase target = addFirstCase();
        showWindow();

        m_court->manual(std::nullopt);
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(!review->isCompare());
        // Typed in by hand: nothing speaks of an act, the window's title neither.
        QCOMPARE(review->titleLabel()->text(), L(u"rv.manualTitle"_s));
        QCOMPARE(m_view->sheetView()->windowTitle(), L(u"rv.manualTitle"_s));
        QCOMPARE(review->noHearingHint()->text(), L(u"rv.noHearingManual"_s));
        QVERIFY(!review->addButton()->isEnabled());
        QVERIFY(!review->hearingSwitch()->isChecked());
        QVERIFY(review->noHearingHint()->isVisibleTo(review));
        QVERIFY(!review->hearingEdit()->isVisibleTo(review));
        type(review->fieldEdit(CaseField::plaintiff), u" "_s);
        QVERIFY(review->addButton()->isEnabled());
        QCheckBox *hearing = review->hearingSwitch();
        QTest::mouseClick(hearing, Qt::LeftButton, {}, QPoint(8, hearing->height() / 2)); // on its box
        QVERIFY(review->hearingSwitch()->isChecked());
        QVERIFY(!review->noHearingHint()->isVisibleTo(review));
        QCOMPARE(review->hearingEdit()->date(), QDate(2026, 2, 17));
        QCOMPARE(review->hearingEdit()->time(), QTime(10, 0));
        QVERIFY(review->hasTimeBox()->isChecked());
        QVERIFY2(showsWholeText(review->hearingEdit()), qPrintable(review->hearingEdit()->text()));
        // Without the time and with it again: still the whole text, and the time as it was.
        review->hasTimeBox()->click();
        review->hasTimeBox()->click();
        QCOMPARE(review->hearingEdit()->time(), QTime(10, 0));
        QVERIFY2(showsWholeText(review->hearingEdit()), qPrintable(review->hearingEdit()->text()));
        QTest::keyClick(review->fieldEdit(CaseField::plaintiff), Qt::Key_Escape);
        QTRY_VERIFY(!m_view->sheetView());
        QCOMPARE(store().cases().size(), 1);

        // For the stored case: the banner comes and goes with the typed number.
        // A separate case needs a number, a subject or a plaintiff, as a new one does.
        m_court->manual(target.id);
        review = waitForReviewSheet();
        QVERIFY(review);
        QVERIFY(review->isCompare());
        QCOMPARE(review->titleLabel()->text(), L(u"rv.manualUpdateTitle"_s));
        QVERIFY(showsLabel(review, L(u"rv.entered"_s)));
        QVERIFY(!showsLabel(review, L(u"rv.fromAct"_s)));
        QVERIFY(!review->numberBanner()->isVisibleTo(review));
        QVERIFY(review->createNewButton()->isVisibleTo(review));
        QVERIFY(!review->createNewButton()->isEnabled());
        QVERIFY(review->updateButton()->isEnabled());
        GrowingTextEdit *number = review->fieldEdit(CaseField::number);
        replaceText(number, u"А40 215566/2023"_s);
        QVERIFY(review->createNewButton()->isEnabled());
        QVERIFY(review->numberBanner()->isVisibleTo(review));
        QCOMPARE(review->numberBanner()->text(),
                 L(u"rv.numberDiffers"_s) + u": А40 215566/2023 \u2260 А40-215566/2023"_s);
        replaceText(number, u"a40\u2013215566/2023"_s);
        QVERIFY(!review->numberBanner()->isVisibleTo(review));
        QCOMPARE(number->toPlainText(), u"a40\u2013215566/2023"_s);

        // The case deleted under the sheet: the form for a new case, and what was typed stays.
        QCOMPARE(m_view->sheetView()->windowTitle(), L(u"rv.manualUpdateTitle"_s));
        store().remove(target.id);
        QVERIFY(!review->isCompare());
        QCOMPARE(review->titleLabel()->text(), L(u"rv.manualTitle"_s));
        QCOMPARE(m_view->sheetView()->windowTitle(), L(u"rv.manualTitle"_s));
        QCOMPARE(review->fieldEdit(CaseField::number)->toPlainText(), u"a40\u2013215566/2023"_s);
        QVERIFY(!review->markPostponedBox()->isVisibleTo(review));
        QTest::mouseClick(review->addButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_view->sheetView());
        QCOMPARE(store().cases().size(), 1);
        QCOMPARE(store().cases().first().number, u"a40\u2013215566/2023"_s);
        QVERIFY(store().cases().first().id != target.id);
    }

    // In Russian and Armenian the sheet speaks the language and the picker writes dates its way.
    void inTheInterfaceLanguage_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::newRow("ru") << Lang::ru;
        QTest::newRow("hy") << Lang::hy;
    }

    void inTheInterfaceLanguage()
    {
        QFETCH(Lang, lang);
        Langs::setCurrent(lang);
        const CourtCase target = addFirstCase();
        showWindow();
        m_court->manual(target.id);
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        QCOMPARE(review->titleLabel()->text(), L(u"rv.manualUpdateTitle"_s));
        QCOMPARE(review->markPostponedBox()->text(), L(u"rv.markPostponed"_s));
        QDateTimeEdit *when = review->hearingEdit();
        QCOMPARE(when->locale(), Langs::locale(lang));
        QVERIFY(when->displayFormat().contains(u"yyyy"_s));
        QVERIFY(when->text().contains(u"2026"_s));
        QCOMPARE(when->dateTime().date(), QDate(2026, 2, 17));
        // The proposed hearing has a time: the picker shows it beside the date.
        QVERIFY(review->findChild<QCheckBox *>(u"hasTime"_s)->isChecked());
        QVERIFY2(when->text().contains(Langs::locale(lang).toString(QTime(10, 0), QLocale::ShortFormat)),
                 qPrintable(when->text()));
        QVERIFY2(showsWholeText(when), qPrintable(when->text()));
        picture(u"review_"_s + Langs::code(lang));
        Langs::setCurrent(Lang::en);
    }

    // Tab goes from the last field straight to the hearing switch, where Space turns it on.
    void tabFromTheFieldsToTheHearing()
    {
        showWindow();
        m_court->manual(std::nullopt);
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        GrowingTextEdit *others = review->fieldEdit(CaseField::others);
        others->setFocus();
        QTest::keyClick(others, Qt::Key_Tab);
        QCOMPARE(review->window()->focusWidget(), review->hearingSwitch());
        QTest::keyClick(review->hearingSwitch(), Qt::Key_Space);
        QVERIFY(review->hearingSwitch()->isChecked());
    }

    // Shift+Return starts a new line in a field; the field grows with its lines up to five.
    void fieldsGrow()
    {
        showWindow();
        m_court->manual(std::nullopt);
        ReviewSheet *review = waitForReviewSheet();
        QVERIFY(review);
        GrowingTextEdit *title = review->fieldEdit(CaseField::title);
        const int oneLine = title->height();
        title->setFocus();
        type(title, u"Взыскание"_s);
        QTest::keyClick(title, Qt::Key_Return, Qt::ShiftModifier);
        type(title, u"Բռնագանձում"_s);
        QCOMPARE(title->toPlainText(), u"Взыскание\nԲռնագանձում"_s);
        QCOMPARE(title->shownLines(), 2);
        QVERIFY(title->height() > oneLine);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(title, Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(title->shownLines(), 5);
        QVERIFY(m_view->sheetView()); // none of it closed the sheet
    }
};

PELLANOR_TEST_MAIN(tst_IntakeRoad, .app = TestMain::App::widgets, .home = true, .setUp = applicationLook)

#include "tst_IntakeRoad.moc"
