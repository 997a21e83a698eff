#include "AppPaths.h"
#include "AppRun.h"
#include "EndProcess.h"
#include "FullDisk.h"
#include "SignalQuit.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppDelegate.h"
#include "AppIcon.h"
#include "AppTheme.h"
#include "Appearance.h"
#include "Banner.h"
#include "CaseDetailSheet.h"
#include "CaseIndex.h"
#include "CaseListModel.h"
#include "CaseReadAhead.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CourtController.h"
#include "CourtSheetView.h"
#include "DisplayTimer.h"
#include "FileLock.h"
#include "FileStore.h"
#include "FileWriter.h"
#include "GrowingTextEdit.h"
#include "HearingRows.h"
#include "HearingsPage.h"
#include "HeldLock.h"
#include "L10n.h"
#include "MainView.h"
#include "MenuBarView.h"
#include "PauseTimer.h"
#include "Profiles.h"
#include "RecordCoder.h"
#include "ReviewDrafts.h"
#include "ReviewSheet.h"
#include "SearchField.h"
#include "SectionTab.h"
#include "Settings.h"
#include "SettingsWatch.h"
#include "SettingsWindow.h"
#include "StatCard.h"
#include "StoreNotices.h"
#include "TaskStore.h"
#include "ToastView.h"
#include "Toasts.h"
#include "TrayIcon.h"
#include "VelmoraApp.h"
#include "WindowGeometry.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

// An online profile on a server that is never reached: without a stored session it only waits for sign-in.
const SavedProfile kProfile{u"https://127.0.0.1:9"_s, u"lawyer@example.com"_s};
const SavedProfile kOther{u"https://127.0.0.1:9"_s, u"партнёр@example.com"_s};

// Cases with texts of a practice's length, enough of them to be decoded and written in the background.
QList<CourtCase> longList(int count)
{
    QList<CourtCase> cases;
    for (int i = 0; i < count; ++i) {
        CourtCase c = CourtCase::blank();
        c.number = u"А40-%1/2025"_s.arg(10000 + i);
        c.title = u"О взыскании задолженности по договору поставки № %1"_s.arg(i);
        c.notes = u"Подготовить отзыв на иск и собрать документы по делу. "_s.repeated(8);
        c.hearings.append(Hearing::create(Clock::now().addDays(i % 60 + 1)));
        cases.append(c);
    }
    return cases;
}

MainView *viewOf(WindowRoot *w)
{
    return w && w->workspaceWindow() ? w->workspaceWindow()->mainView() : nullptr;
}

// The window's sheet once it is shown with a view of type T, or null.
template <typename T> T *shownSheet(WindowRoot *w)
{
    const auto shown = [w] {
        const MainView *view = viewOf(w);
        return view && view->sheetView() && view->sheetView()->isVisible() &&
               qobject_cast<T *>(view->sheetView()->content());
    };
    return QTest::qWaitFor(shown, TestMain::hangGuardMs)
               ? qobject_cast<T *>(viewOf(w)->sheetView()->content())
               : nullptr;
}

// The case of `id` as the file on disk has it.
std::optional<CourtCase> savedCase(const CaseStore &store, const QUuid &id)
{
    FileWriter::flushAll();
    const QList<CourtCase> saved =
        RecordCoder::decodeCases(FileStore::read(store.filePath()).data).value_or(QList<CourtCase>());
    for (const CourtCase &c : saved)
        if (c.id == id)
            return c;
    return std::nullopt;
}

// Runs the edited-review program in `mode` and ends it with SIGTERM; true when it ended as a quit does.
bool editAndTerminate(const QString &mode, QByteArray *log)
{
    QProcess program;
    program.start(QStringLiteral(REVIEW_AT_QUIT), {mode});
    if (!program.waitForStarted(TestMain::hangGuardMs))
        return false;
    while (!program.canReadLine() && program.state() == QProcess::Running)
        program.waitForReadyRead(TestMain::hangGuardMs);
    if (program.readLine() != "ready\n") {
        endProcess(program);
        qWarning("%s", program.readAllStandardError().constData());
        return false;
    }
    const bool ended = SignalQuit::endsInOrder(program, SIGTERM);
    *log = program.readAllStandardError();
    if (!ended)
        qWarning("%s", log->constData());
    return ended;
}

} // namespace

// The application object and its profile windows, in one process against real stores: which profile a window
// opens on, the shared workspace, switching, the fallback for a removed profile, the rebuild on a language or
// theme change, and the delegate's window check.
class tst_VelmoraApp : public QObject
{
    Q_OBJECT

    AppRun m_run;

private Q_SLOTS:
    void init() { AppRun::freshHome(); }

    void cleanup()
    {
        m_run.reset();
        PauseTimer::setManual(false);
    }

    // With the disk full an edit stays in memory; the window says why until a save works, quitting asks
    // first, and once there is room the quit's retry writes it.
    void fullDiskKeepsEditUntilRoom()
    {
        FullDisk disk(AppPaths::container());
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        auto *notices = viewOf(w)->findChild<StoreNotices *>();
        QVERIFY(notices);
        QVERIFY(!notices->isVisibleTo(w));

        QVERIFY(disk.fill());
        TaskStore &tasks = w->workspace()->tasks();
        tasks.add(MatrixTask::create(u"written once there is room"_s, Quadrant::plan));
        QVERIFY(notices->saveNotice()->isVisibleTo(w));
        QVERIFY(notices->saveNotice()->text().contains(disk.reason()));
        QVERIFY(notices->saveNotice()->text().contains(u"tasks.json"_s));

        QEvent quit(QEvent::Quit);
        QVERIFY(QCoreApplication::sendEvent(qApp, &quit)); // held back
        QMessageBox *question = app.quitQuestion();
        QVERIFY(question);
        QCOMPARE(question->defaultButton()->text(), L(u"cancel"_s));
        QVERIFY(question->informativeText().contains(disk.reason()));
        question->defaultButton()->click();
        QTRY_VERIFY(!app.quitQuestion());

        disk.free();
        QTRY_VERIFY(!FileWriter::anyBusy()); // a quit waits for writes under way on the event loop
        QVERIFY(app.readyToQuit());
        QVERIFY(!notices->saveNotice()->isVisibleTo(w));
        QVERIFY(!notices->isVisibleTo(w));
        QFile saved(tasks.filePath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("written once there is room"));
    }

    // A data folder already full at start stays the data folder: the window says why nothing can be saved
    // before any edit, with the system's reason, and the quit finds it writable again once there is room.
    void fullDiskAtStartIsTold()
    {
        FullDisk disk(AppPaths::container());
        QVERIFY(disk.fill());
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        auto *notices = viewOf(w)->findChild<StoreNotices *>();
        QVERIFY(notices);
        QTRY_VERIFY(notices->saveNotice()->isVisibleTo(w));
        QVERIFY(notices->saveNotice()->text().contains(disk.reason()));
        disk.free();
        QTRY_VERIFY(!FileWriter::anyBusy()); // a quit waits for writes under way on the event loop
        QVERIFY(app.readyToQuit());
        QVERIFY(!notices->saveNotice()->isVisibleTo(w));
    }

    // A save killed before its rename left a whole copy of the case file: the start removes it, and nothing
    // else of the folder.
    void startRemovesCopiesOfKilledSaves()
    {
        const QString root = AppPaths::container();
        QVERIFY(CaseStore::write(longList(3), u"cases.json"_s));
        const QByteArray bytes = TestHome::bytes(u"cases.json"_s);
        for (const QString &name : {u"cases.json.QkTbzR"_s, u"cases.json.backup"_s})
            QVERIFY(TestHome::put(name, bytes));
        VelmoraApp &app = m_run.start();
        QVERIFY(AppRun::ready(app.windows().first()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(root + u"/cases.json.QkTbzR"_s), TestMain::hangGuardMs);
        QCOMPARE(TestHome::bytes(u"cases.json.backup"_s), bytes);
        QCOMPARE(TestHome::bytes(u"cases.json"_s), bytes);
    }

    // A damaged case file is set aside when the store loads, and the window names the kept copy at once.
    void damagedFileIsAnnouncedAtOpen()
    {
        QFile broken(AppPaths::container() + u"/cases.json"_s);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("[{\"id\": ");
        broken.close();
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        auto *notices = viewOf(w)->findChild<StoreNotices *>();
        QVERIFY(notices);
        QTRY_VERIFY(notices->isVisibleTo(w));
        const QStringList kept =
            QDir(AppPaths::container()).entryList({u"cases.json.unreadable-*"_s}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QList<Banner *> banners = notices->keptNotices();
        QVERIFY(!banners.isEmpty());
        QVERIFY(banners.last()->text().endsWith(kept.first()));
        QVERIFY(banners.last()->findChild<QPushButton *>(u"showKept"_s));
        auto *dismiss = banners.last()->findChild<QPushButton *>(u"dismissKept"_s);
        QVERIFY(dismiss);
        const qsizetype before = notices->keptNotices().size();
        dismiss->click();
        QTRY_COMPARE(notices->keptNotices().size(), before - 1);
    }

    // A case file that takes a while to decode: the window shows its frame, sidebar and a quiet word at once,
    // and the cases once they are decoded, counted in the tab, in the order and with the search the page
    // would work out itself (the decoding thread orders them; the search texts come later).
    void bigCaseFileShowsLoadingThenCases()
    {
        QList<CourtCase> cases = longList(400);
        const QDateTime day = Clock::startOfToday().addDays(3).addSecs(10 * 3600);
        for (qsizetype i = 0; i < cases.size(); ++i) {
            if (i % 5 == 0)
                cases[i].hearings.clear();
            else if (i % 7 == 0)
                cases[i].hearings.first().date = day.addDays(-20 - i % 3); // past, some on one day
            else if (i % 3 == 0)
                cases[i].hearings.first().date = day; // one day and hour: ordered by number
        }
        QVERIFY(CaseStore::write(cases, u"cases.json"_s));
        QVERIFY(QFileInfo(AppPaths::container() + u"/cases.json"_s).size() >= CaseStore::backgroundLoadBytes);
        // Held where the read ahead of the first window's file prepares the index, as the application's own
        // read ahead would (that one then finds the file read already).
        QSemaphore decode;
        CaseReadAhead::start(u"cases.json"_s,
                             [&, prepare = CaseIndex::preparer()](const QList<CourtCase> &list) {
                                 decode.tryAcquire(1, 30000);
                                 return prepare(list);
                             });
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        MainView *view = viewOf(w);
        QVERIFY(!w->workspace()->store().isReady());
        auto *page = qobject_cast<HearingsPage *>(view->page(AppSection::hearings));
        QVERIFY(page);
        QCOMPARE(page->emptyText(), L(u"case.loading"_s));
        QVERIFY(view->sidebar()->isVisibleTo(w));
        QCOMPARE(view->tab(AppSection::hearings)->count(), 0);
        // No counts of a list that has not landed.
        QVERIFY(!page->stat(u"st.cases"_s)->hasValue());
        QVERIFY(!page->stat(u"st.hUpcoming"_s)->hasValue());

        decode.release();
        QTRY_VERIFY(page->model()->caseCount() > 0);
        QCOMPARE(page->emptyText(), QString());
        const CaseStore &store = w->workspace()->store();
        QCOMPARE(store.cases().size(), 400);
        QVERIFY(page->stat(u"st.cases"_s)->hasValue());
        QCOMPARE(page->stat(u"st.cases"_s)->value(), CaseIndex::of(w->workspace()->store()).stats().cases);
        QCOMPARE(view->tab(AppSection::hearings)->count(),
                 CaseIndex::of(w->workspace()->store()).count(HFilter::upcoming));
        page->setFilter(HFilter::all);
        QCOMPARE(HearingRows::shown(page->model()), HearingRows::expected(store.cases()));
        for (const QString &search : {u"поставки № 12"_s, u"ПОСТАВКИ № 1"_s}) {
            page->setSearch(search);
            QCOMPARE(HearingRows::shown(page->model()),
                     HearingRows::expected(store.cases(), HFilter::all, search));
        }
    }

    // Quitting while an edit of a long list is being written and a newer one waits: both land first, the
    // event loop running meanwhile, and then the quit goes on by itself.
    void quitWaitsForWritesUnderWay()
    {
        QVERIFY(CaseStore::write(longList(400), u"cases.json"_s));
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        CaseStore &store = w->workspace()->store();
        QCOMPARE(store.cases().size(), 400);
        FileWriter::flushAll(); // the daily backup

        QSemaphore go;
        FileWriter::setGate([&](const QString &) { go.tryAcquire(1, 30000); });
        CourtCase c = store.cases().first();
        c.notes = u"first edit"_s;
        store.upsert(c); // being written, held
        c.notes = u"written before the quit"_s;
        store.upsert(c); // waits for the first; starts only when that one is collected
        QEvent quit(QEvent::Quit);
        QVERIFY(QCoreApplication::sendEvent(qApp, &quit)); // held back while they are under way
        go.release(2);
        QTimer::singleShot(TestMain::hangGuardMs, &app, [] { QCoreApplication::exit(99); }); // hang guard
        QCOMPARE(QApplication::exec(), 0);
        FileWriter::setGate({});
        const QList<CourtCase> saved =
            RecordCoder::decodeCases(FileStore::read(store.filePath()).data).value_or(QList<CourtCase>());
        QCOMPARE(saved.size(), 400);
        QCOMPARE(saved.first().notes, u"written before the quit"_s);
    }

    // A note typed into a case card is not closed away: Escape, closing the window and quitting ask first.
    // Cancel keeps the card and the note, Discard drops the note, Save stores it (and the window then
    // closes); the card's own Cancel button still discards without a word.
    void editedCardAsksBeforeClosing()
    {
        VelmoraApp &app = m_run.start();
        QPointer<WindowRoot> w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        CaseStore &store = w->workspace()->store();
        CourtCase c = CourtCase::blank();
        c.number = u"2-1187/2026"_s;
        store.upsert(c);
        const auto typeNote = [&](const QString &note) -> CaseDetailSheet * {
            w->court()->setSheet(CourtSheet::detail(c.id));
            CaseDetailSheet *card = shownSheet<CaseDetailSheet>(w);
            if (card) {
                card->notesEdit()->setFocus();
                QTest::keyClicks(card->notesEdit(), note);
            }
            return card;
        };
        const auto question = [&]() -> QMessageBox * {
            CourtSheetView *sheet = viewOf(w)->sheetView();
            return sheet ? sheet->editsQuestion() : nullptr;
        };

        // Escape asks; Escape on the question is its Cancel: the card stays with the note.
        CaseDetailSheet *card = typeNote(u"call the clerk"_s);
        QVERIFY(card);
        QTest::keyClick(card->notesEdit(), Qt::Key_Escape);
        QVERIFY(question());
        QVERIFY(question()->isVisible());
        QCOMPARE(question()->text(), L(u"edit.saveQ"_s));
        QTest::keyClick(question(), Qt::Key_Escape);
        QTRY_VERIFY(!question());
        QVERIFY(viewOf(w)->sheetView()->isVisible());
        QCOMPARE(card->notesEdit()->toPlainText(), u"call the clerk"_s);

        // Quitting asks too; Discard closes the card and the case stays as it was.
        QEvent quit(QEvent::Quit);
        QVERIFY(QCoreApplication::sendEvent(qApp, &quit)); // held back
        QVERIFY(question());
        auto *discard = question()->findChild<QPushButton *>(u"discard"_s);
        QVERIFY(discard);
        QCOMPARE(discard->text(), L(u"edit.discard"_s));
        discard->click();
        QTRY_VERIFY(!viewOf(w)->sheetView());
        QCOMPARE(store.cases().first().notes, QString());

        // The card's Cancel button is a discard, asked for: no question.
        card = typeNote(u"not wanted"_s);
        QVERIFY(card);
        QTest::mouseClick(card->button(u"cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!viewOf(w)->sheetView());
        QCOMPARE(store.cases().first().notes, QString());

        // Closing the window asks; Return takes the default, Save: the note is stored and the window goes.
        card = typeNote(u"hearing moved"_s);
        QVERIFY(card);
        QVERIFY(!w->close());
        QVERIFY(w);
        QVERIFY(question());
        QCOMPARE(question()->defaultButton()->text(), L(u"save"_s));
        QTest::keyClick(question(), Qt::Key_Return);
        QTRY_VERIFY(!w);
        QCOMPARE(store.cases().first().notes, u"hearing moved"_s);
        const std::optional<CourtCase> saved = savedCase(store, c.id);
        QVERIFY(saved);
        QCOMPARE(saved->notes, u"hearing moved"_s);
    }

    // An edited act review asks before its window closes, offering the sheet's own button; Escape is still
    // its Cancel, as for an unedited one.
    void editedReviewAsksBeforeTheWindowCloses()
    {
        VelmoraApp &app = m_run.start();
        QPointer<WindowRoot> w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        CaseStore &store = w->workspace()->store();

        w->court()->manual(std::nullopt);
        ReviewSheet *review = shownSheet<ReviewSheet>(w);
        QVERIFY(review);
        QVERIFY(w->close()); // nothing typed yet: nothing to ask
        QTRY_VERIFY(!w);

        w = app.openMainWindow();
        QVERIFY(AppRun::ready(w));
        w->court()->manual(std::nullopt);
        review = shownSheet<ReviewSheet>(w);
        QVERIFY(review);
        review->fieldEdit(CaseField::plaintiff)->setFocus();
        QTest::keyClicks(review->fieldEdit(CaseField::plaintiff), u"Acme Ltd"_s);
        QVERIFY(!w->close());
        QMessageBox *question = viewOf(w)->sheetView()->editsQuestion();
        QVERIFY(question);
        QCOMPARE(question->defaultButton()->text(), L(u"rv.add"_s));
        QTest::keyClick(question, Qt::Key_Escape); // Cancel: the window and the sheet stay
        QTRY_VERIFY(!viewOf(w)->sheetView()->editsQuestion());
        QVERIFY(w->isVisible());
        QVERIFY(review->isVisible());

        QTest::keyClick(review->fieldEdit(CaseField::plaintiff), Qt::Key_Escape);
        QTRY_VERIFY(!viewOf(w)->sheetView());
        QVERIFY(store.cases().isEmpty());
    }

    // SIGTERM's quit asks nothing: the card's edits are saved as its Save saves them.
    void terminationSavesTheCardsEdits()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        CaseStore &store = w->workspace()->store();
        CourtCase c = CourtCase::blank();
        c.number = u"2-1187/2026"_s;
        store.upsert(c);
        w->court()->setSheet(CourtSheet::detail(c.id));
        CaseDetailSheet *card = shownSheet<CaseDetailSheet>(w);
        QVERIFY(card);
        card->notesEdit()->setFocus();
        QTest::keyClicks(card->notesEdit(), u"typed before the logout"_s);

        app.quitWithoutQuestion(); // what SIGTERM runs (main)
        QTRY_VERIFY(!viewOf(w)->sheetView());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(store.cases().first().notes, u"typed before the logout"_s);
        const std::optional<CourtCase> saved = savedCase(store, c.id);
        QVERIFY(saved);
        QCOMPARE(saved->notes, u"typed before the logout"_s);
    }

    // SIGTERM over an edited act review, in a program of its own: a review whose Save would need the user's
    // decision (another number than the case it was dropped on; a new case with nothing to name it) is kept
    // as a draft with its act and the user's edits and ticks, the log says where, and no case is touched; one
    // its Save takes as it stands is saved.
    void terminationKeepsAReviewThatNeedsADecision_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("kept");
        QTest::newRow("another number than the case") << u"differs"_s << true;
        QTest::newRow("a new case with nothing to name it") << u"unnamed"_s << true;
        QTest::newRow("the case's own number") << u"same"_s << false;
    }
    void terminationKeepsAReviewThatNeedsADecision()
    {
        QFETCH(QString, mode);
        QFETCH(bool, kept);
        QByteArray log;
        QVERIFY(editAndTerminate(mode, &log));
        const QString cases = TestHome::path(u"cases.json"_s);
        const QList<ActReview> drafts = ReviewDrafts::load(cases);
        const QList<CourtCase> stored = CaseStore::loadFile(u"cases.json"_s);
        const QString act = AppPaths::acts() + u"/act-at-quit.txt"_s;
        if (!kept) {
            QVERIFY(drafts.isEmpty());
            QVERIFY2(log.contains("were saved at quit"), log.constData());
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().court, u"Kirov District Court"_s);
            QVERIFY(QFileInfo::exists(act));
            return;
        }
        QCOMPARE(drafts.size(), 1);
        const ActReview &draft = drafts.first();
        const QString path = ReviewDrafts::path(cases, draft.id);
        const QByteArray said = "kept as a draft in " + QFile::encodeName(path);
        QVERIFY2(log.contains(said), log.constData());
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(draft.kept);
        if (mode == u"unnamed"_s) {
            QCOMPARE(draft.parsed.defendant, u"Beta LLC"_s);
            QVERIFY(draft.manual);
            QVERIFY(!draft.target);
            QVERIFY(stored.isEmpty());
            return;
        }
        QCOMPARE(draft.parsed.number, u"2-3456/2026"_s);
        QCOMPARE(draft.parsed.court, u"Kirov District Court"_s);
        QCOMPARE(draft.kept->accept, QSet<CaseField>{CaseField::court});
        QVERIFY(!draft.kept->markPostponed);
        QVERIFY(draft.target);
        QCOMPARE(*draft.target, stored.first().id);
        QVERIFY(draft.attachment);
        QCOMPARE(draft.attachment->file, u"act-at-quit.txt"_s);
        QCOMPARE(draft.attachment->name, u"Определение.txt"_s);
        QVERIFY(QFileInfo::exists(act)); // the act stays with its draft
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().court, u"Old court"_s);
    }

    // The next start offers what SIGTERM kept: the review comes back as the user left it, saying so, and
    // still asks before a window closes it away; once it is added or discarded its draft is gone.
    void keptReviewIsOfferedUntilAddedOrDiscarded_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("updated") << true;
        QTest::newRow("discarded") << false;
    }
    void keptReviewIsOfferedUntilAddedOrDiscarded()
    {
        QFETCH(bool, update);
        QByteArray log;
        QVERIFY(editAndTerminate(u"differs"_s, &log));
        const QString cases = TestHome::path(u"cases.json"_s);
        QCOMPARE(ReviewDrafts::load(cases).size(), 1);
        const QString draftPath = ReviewDrafts::path(cases, ReviewDrafts::load(cases).first().id);
        const QString act = AppPaths::acts() + u"/act-at-quit.txt"_s;

        VelmoraApp &app = m_run.start();
        QPointer<WindowRoot> w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        CaseStore &store = w->workspace()->store();
        ReviewSheet *review = shownSheet<ReviewSheet>(w);
        QVERIFY(review);
        QVERIFY(review->draftBanner());
        QVERIFY(review->draftBanner()->isVisible());
        QVERIFY(review->numberBanner()->isVisible());
        QCOMPARE(review->fieldEdit(CaseField::court)->toPlainText(), u"Kirov District Court"_s);
        QVERIFY(review->takeBox(CaseField::court)->isChecked());
        QVERIFY(!review->takeBox(CaseField::number)->isChecked());
        QVERIFY(review->hasUnsavedEdits());
        // A second window on the profile does not offer it again.
        QPointer<WindowRoot> second = app.openMainWindow();
        QVERIFY(AppRun::ready(second));
        QVERIFY(second->court()->pending().isEmpty());
        QVERIFY(!second->court()->sheet());
        delete second.data();

        // Closing the window asks; Cancel keeps the review and its draft.
        QVERIFY(!w->close());
        QMessageBox *question = viewOf(w)->sheetView()->editsQuestion();
        QVERIFY(question);
        QTest::keyClick(question, Qt::Key_Escape);
        QTRY_VERIFY(!viewOf(w)->sheetView()->editsQuestion());
        QVERIFY(QFileInfo::exists(draftPath));

        QTest::mouseClick(update ? review->updateButton() : review->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!viewOf(w)->sheetView());
        QTRY_VERIFY(!QFileInfo::exists(draftPath));
        const std::optional<CourtCase> saved = savedCase(store, store.cases().first().id);
        QVERIFY(saved);
        QCOMPARE(saved->court, update ? u"Kirov District Court"_s : u"Old court"_s);
        QCOMPARE(saved->number, u"2-1187/2026"_s);
        if (update) {
            QCOMPARE(saved->attachments.size(), 1);
            QCOMPARE(saved->attachments.first().file, u"act-at-quit.txt"_s);
            QVERIFY(QFileInfo::exists(act));
        } else {
            QTRY_VERIFY(!QFileInfo::exists(act)); // a discarded act's copy goes, as for any review
        }
        QVERIFY(ReviewDrafts::load(cases).isEmpty());
    }

    // Quitting while another process holds the case file that an edit waits to be written to: the window
    // answers and says what the quit waits for; once the holder lets go the edit lands and the quit goes on
    // by itself.
    void quitWaitsForAHeldFileWithTheWindowAnswering()
    {
        // The writer waits for the holder as long as the test needs.
        FileLock::setWaitLimit(TestMain::hangGuardMs);
        QSemaphore waiting;
        FileLock::setWaitHook([&waiting] { waiting.release(); });
        const auto restore = qScopeGuard([] {
            FileLock::setWaitLimit(-1);
            FileLock::setWaitHook({});
        });
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        CaseStore &store = w->workspace()->store();
        auto held = std::make_unique<HeldLock>(store.filePath());
        QVERIFY(held->isHeld());
        CourtCase c = CourtCase::blank();
        c.number = u"2-77/2026"_s;
        store.upsert(c);
        QVERIFY(waiting.tryAcquire(1, TestMain::hangGuardMs)); // the write waits for the holder

        QEvent quit(QEvent::Quit);
        QVERIFY(QCoreApplication::sendEvent(qApp, &quit)); // held back, and nothing waits here
        QTRY_VERIFY(app.writesNotice());
        QVERIFY(app.writesNotice()->isVisible());
        QCOMPARE(app.writesNotice()->text(), L(u"save.waiting"_s));
        QVERIFY(!app.quitQuestion());

        // The holder lets go once the event loop runs; the quit then ends it.
        QTimer::singleShot(0, &app, [&held] { held.reset(); });
        QTimer::singleShot(TestMain::hangGuardMs, &app, [] { QCoreApplication::exit(99); }); // hang guard
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!app.quitQuestion());
        const std::optional<CourtCase> saved = savedCase(store, c.id);
        QVERIFY(saved);
        QCOMPARE(saved->number, u"2-77/2026"_s);
    }

    void opensOnLastProfile()
    {
        QVERIFY(Profiles::write({kProfile}));
        Settings::app().setValue(u"lastProfile"_s, kProfile.id());
        VelmoraApp &app = m_run.start();
        QCOMPARE(app.windows().size(), 1);
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        QCOMPARE(w->pid(), kProfile.id());
        QCOMPARE(w->workspace()->id(), kProfile.id());
        QCOMPARE(w->windowTitle(), u"Pellanor — lawyer@example.com"_s);
        QVERIFY(w->minimumWidth() > 0 && w->isVisible());
    }

    void opensOnLocalWithoutLastProfile()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        QCOMPARE(w->pid(), u"local"_s);
        QCOMPARE(w->workspace(), m_run.manager->workspace(u"local"_s).get());
        QCOMPARE(w->windowTitle(), u"Pellanor — Local database"_s);
        QCOMPARE(Settings::app().string(u"lastProfile"_s), u"local"_s);
    }

    void unknownProfileFallsBackToLocal_data()
    {
        QTest::addColumn<QString>("last");
        QTest::newRow("removed profile") << u"https://gone.example|me@example.com"_s;
        QTest::newRow("garbage") << u"\u0000|||"_s;
    }
    void unknownProfileFallsBackToLocal()
    {
        QFETCH(QString, last);
        Settings::app().setValue(u"lastProfile"_s, last);
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        QCOMPARE(w->pid(), u"local"_s);
        QCOMPARE(w->workspace()->id(), u"local"_s);
        QVERIFY(w->windowTitle().endsWith(L(u"prof.local"_s)));
        // The opened window records where it is: the next window opens there too.
        QCOMPARE(VelmoraApp::defaultProfile(), u"local"_s);
    }

    // A window that is going is no longer among the windows, already for those told of its end.
    void closedWindowLeavesTheList()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.openMainWindow());
        QVERIFY(w);
        QVERIFY(app.windows().contains(w));
        bool listed = true;
        connect(w, &QObject::destroyed, this, [&] { listed = app.windows().contains(w); });
        delete w;
        QVERIFY(!listed);
    }

    void windowsOnOneProfileShareItsWorkspace()
    {
        QVERIFY(Profiles::write({kProfile, kOther}));
        VelmoraApp &app = m_run.start();
        WindowRoot *a = AppRun::ready(app.openMainWindow(kProfile.id()));
        WindowRoot *b = AppRun::ready(app.openMainWindow(kProfile.id()));
        WindowRoot *c = AppRun::ready(app.openMainWindow(kOther.id()));
        QVERIFY(a && b && c);
        QCOMPARE(a->workspace(), b->workspace());
        QVERIFY(a->court() != b->court());
        QVERIFY(c->workspace() != a->workspace());
        QCOMPARE(c->windowTitle(), u"Pellanor — партнёр@example.com"_s);

        // A case added through one window shows in the other window's count at once.
        CourtCase cc = CourtCase::blank();
        cc.hearings.append(Hearing::create(Clock::now().addDays(3)));
        a->workspace()->store().upsert(cc);
        QCOMPARE(viewOf(b)->tab(AppSection::hearings)->count(), 1);
        QCOMPARE(viewOf(c)->tab(AppSection::hearings)->count(), 0);
        // The last window shown decides where the next one opens.
        QCOMPARE(VelmoraApp::defaultProfile(), kOther.id());
        WindowRoot *d = AppRun::ready(app.openMainWindow());
        QCOMPARE(d->pid(), kOther.id());
    }

    void switchBuildsNewController()
    {
        QVERIFY(Profiles::write({kProfile}));
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        QPointer<CourtController> first = w->court();
        QPointer<MainView> firstView = viewOf(w);
        first->manual(std::nullopt);
        first->manual(std::nullopt);
        QVERIFY(first->sheet());
        QCOMPARE(first->pending().size(), 1);
        QVERIFY(viewOf(w)->sheetView());
        viewOf(w)->setSearch(u"Иванов"_s);

        // The window's own switch, as the views call it.
        QSignalSpy built(w, &WindowRoot::contentBuilt);
        viewOf(w)->context().switchProfile(kProfile.id());
        QCOMPARE(built.count(), 1);
        QCOMPARE(w->pid(), kProfile.id());
        QCOMPARE(w->workspace()->id(), kProfile.id());
        QVERIFY(w->court() != first.data());
        QVERIFY(!w->court()->sheet());
        QCOMPARE(viewOf(w)->search(), QString());
        QCOMPARE(Settings::app().string(u"lastProfile"_s), kProfile.id());
        QCOMPARE(w->windowTitle(), u"Pellanor — lawyer@example.com"_s);
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!firstView);

        // Back to the local database: yet another controller, nothing of the old queue.
        QPointer<CourtController> second = w->court();
        viewOf(w)->context().switchProfile(u"local"_s);
        QVERIFY(w->court() != second.data());
        QVERIFY(w->court()->pending().isEmpty());
        QVERIFY(!w->court()->sheet());

        // The profile already shown: nothing is rebuilt, but it is recorded as the last one.
        Settings::app().setValue(u"lastProfile"_s, u"elsewhere"_s);
        viewOf(w)->context().switchProfile(u"local"_s);
        QCOMPARE(built.count(), 2);
        QCOMPARE(Settings::app().string(u"lastProfile"_s), u"local"_s);

        // An id that is not saved shows the local database.
        viewOf(w)->context().switchProfile(u"https://nowhere|x@y"_s);
        QCOMPARE(w->pid(), u"local"_s);
        QCOMPARE(built.count(), 2);
    }

    void removedProfileSwitchesWindowToLocal()
    {
        QVERIFY(Profiles::write({kProfile}));
        VelmoraApp &app = m_run.start();
        WindowRoot *online = AppRun::ready(app.openMainWindow(kProfile.id()));
        WindowRoot *local = AppRun::ready(app.openMainWindow(u"local"_s));
        QVERIFY(online && local);
        QPointer<CourtController> localCourt = local->court();
        m_run.manager->setProfiles({});
        QCOMPARE(online->pid(), u"local"_s);
        QCOMPARE(online->workspace()->id(), u"local"_s);
        QVERIFY(online->windowTitle().endsWith(L(u"prof.local"_s)));
        QCOMPARE(local->court(), localCourt.data()); // a window on another profile is left alone
    }

    void languageChangeRebuildsContent()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        SettingsWindow *settings = app.showSettings();
        QCOMPARE(settings->windowTitle(), u"Settings"_s);
        QPointer<MainView> before = viewOf(w);
        QPointer<CourtController> court = w->court();
        court->setSheet(CourtSheet::link(std::nullopt));
        before->setSearch(u"smith"_s);
        before->setHFilter(HFilter::archive);
        QCOMPARE(before->tab(AppSection::hearings)->text(), u"Court hearings"_s);

        // Written as the sidebar, the menu or another process would write it.
        Settings::group().setValue(u"lang"_s, u"ru"_s);
        QTRY_VERIFY(viewOf(w) != before.data());
        MainView *after = viewOf(w);
        QCOMPARE(after->tab(AppSection::hearings)->text(), u"Судебные заседания"_s);
        QCOMPARE(after->tab(AppSection::matrix)->text(), u"Матрица задач"_s);
        QCOMPARE(after->searchField()->placeholder(), u"Поиск по делам, сторонам, судье…"_s);
        QCOMPARE(after->search(), QString());
        QCOMPARE(after->hfilter(), HFilter::all);
        QCOMPARE(w->windowTitle(), u"Pellanor — Локальная база данных"_s);
        QCOMPARE(settings->windowTitle(), u"Настройки"_s);
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QTRY_VERIFY(!before);
        // The window keeps its controller, and the open sheet comes back in the new language.
        QCOMPARE(w->court(), court.data());
        QVERIFY(after->sheetView());
        QCOMPARE(after->sheetView()->windowTitle(), u"Ссылка на судебный акт"_s);

        // Arabic turns the windows right to left.
        Langs::setCurrent(Lang::ar);
        SettingsWatch::shared().check();
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(viewOf(w)->layoutDirection(), Qt::RightToLeft);
        const auto left = [](QWidget *child) { return child->mapTo(child->window(), QPoint(0, 0)).x(); };
        QTRY_VERIFY(left(viewOf(w)->tab(AppSection::hearings)) > left(viewOf(w)->searchField()));
        Langs::setCurrent(Lang::hy);
        SettingsWatch::shared().check();
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(viewOf(w)->tab(AppSection::hearings)->text(), u"Դատական նիստեր"_s);
    }

    void themeChangeRepaintsEverything_data()
    {
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<bool>("dark");
        for (AppTheme t : AppThemes::all())
            QTest::newRow(qPrintable(AppThemes::raw(t))) << t << AppThemes::isDark(t);
    }
    void themeChangeRepaintsEverything()
    {
        QFETCH(AppTheme, theme);
        QFETCH(bool, dark);
        AppThemes::setCurrent(theme == AppTheme::ivory ? AppTheme::midnight : AppTheme::ivory);
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        QPointer<MainView> before = viewOf(w);
        AppThemes::setCurrent(theme);
        SettingsWatch::shared().check();
        QVERIFY(viewOf(w) != before.data());
        QCOMPARE(app.appearance().identity(), u"en"_s + AppThemes::raw(theme));
        const QColor window = QApplication::palette().color(QPalette::Window);
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        QCOMPARE(window.lightness() < text.lightness(), dark);
        // Fusion, under the views' own touches.
        const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(style);
        QCOMPARE(style->baseStyle()->name().toLower(), u"fusion"_s);
    }

    void unrelatedSettingRebuildsNothing()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QPointer<MainView> before = viewOf(w);
        Settings::group().setValue(u"clock"_s, u"flip"_s);
        Settings::group().setValue(u"lang"_s, u"en"_s); // the same language, now stored
        SettingsWatch::shared().check();
        QCOMPARE(viewOf(w), before.data());
    }

    void ensureWindowWantsAVisibleWindow()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        QVERIFY(!app.delegate().ensureWindow());
        QCOMPARE(app.windows().size(), 1);

        // A minimised window comes back: no second window of the same profile.
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        QVERIFY(app.delegate().ensureWindow());
        QCOMPARE(app.windows().size(), 1);
        QTRY_VERIFY(!w->isMinimized());
        QVERIFY(w->isVisible());
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        app.delegate().reopen(); // a second launch, or the tray's "Open window"
        QCOMPARE(app.windows().size(), 1);
        QTRY_VERIFY(!w->isMinimized());

        // All windows closed: the check opens one on the last profile.
        for (WindowRoot *each : app.windows())
            each->close();
        QTRY_COMPARE(app.windows().size(), 0);
        app.delegate().reopen();
        QCOMPARE(app.windows().size(), 1);
        QVERIFY(AppRun::ready(app.windows().first()));
        QCOMPARE(app.windows().first()->pid(), u"local"_s);
    }

    void windowCheckAfterLaunch()
    {
        PauseTimer::setManual(true); // the checks come when the test says
        VelmoraApp &app = m_run.start();
        // The first window painted its background before its content was built.
        WindowRoot *first = app.windows().first();
        QCOMPARE(first->windowTitle(), u"Pellanor"_s);
        QVERIFY(AppRun::ready(first));
        first->close();
        QTRY_COMPARE(app.windows().size(), 0);
        // The checks after launch bring a window back, once.
        PauseTimer::fireAll();
        QCOMPARE(app.windows().size(), 1);
    }

    void withoutTrayTheLastWindowEndsTheApplication()
    {
        m_run.start(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_run.app->tray(), TestMain::hangGuardMs);
        QCOMPARE(m_run.app->tray()->isShown(), TrayIcon::available());
        QCOMPARE(m_run.app->quitsWithLastWindow(), !TrayIcon::available());
        // Decided when the last window closes, not once at start.
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        const QList<QAction *> items = m_run.app->tray()->menu()->actions();
        QCOMPARE(items.first()->text(), L(u"w.trayOpen"_s));
        QCOMPARE(items.last()->text(), L(u"w.trayQuit"_s));
    }

    // A click shows the panel once no second click can follow; a double click brings the minimised window
    // back and shows no panel, which would have taken the second click. The icon is the application's.
    void trayClicks()
    {
        PauseTimer::setManual(true);
        VelmoraApp &app = m_run.start(true);
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        PauseTimer::fireAll(); // the checks after launch
        QTRY_VERIFY_WITH_TIMEOUT(app.tray(), TestMain::hangGuardMs);
        TrayIcon *tray = app.tray();
        const QIcon own = AppIcon::icon();
        QCOMPARE(tray->icon()->icon().availableSizes(), own.availableSizes());
        QCOMPARE(tray->icon()->icon().pixmap(32).toImage(), own.pixmap(32).toImage());

        tray->activate(QSystemTrayIcon::Trigger);
        QVERIFY(!tray->panel());
        PauseTimer::fireAll();
        QVERIFY(tray->panel() && tray->panel()->isVisible());
        tray->panel()->hide();

        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        tray->activate(QSystemTrayIcon::Trigger); // the press of each click, then the double click
        tray->activate(QSystemTrayIcon::Trigger);
        tray->activate(QSystemTrayIcon::DoubleClick);
        PauseTimer::fireAll();
        QVERIFY(!tray->panel()->isVisible());
        QCOMPARE(app.windows().size(), 1);
        QTRY_VERIFY(!w->isMinimized());
    }

    // Settings opens over the window it was opened from, with the keyboard.
    void settingsOverItsWindow()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, TestMain::hangGuardMs));
        SettingsWindow *settings = app.showSettings();
        QVERIFY(QTest::qWaitForWindowActive(settings, TestMain::hangGuardMs));
        QCOMPARE(settings->windowHandle()->transientParent(), w->windowHandle());
    }

    void everyWindowHasTheApplicationsIcon()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        // The icons come right after the first content.
        QTRY_COMPARE_WITH_TIMEOUT(w->windowIcon().availableSizes().size(), 8, TestMain::hangGuardMs);
        QVERIFY(w->windowIcon().availableSizes().contains(QSize(256, 256)));
        QCOMPARE(app.showSettings()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }

    void windowsKeepTheirPlaceAcrossRuns()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *a = AppRun::ready(app.windows().first());
        WindowRoot *b = AppRun::ready(app.openMainWindow());
        QVERIFY(a && b);
        QCOMPARE(WindowGeometry::nameOf(a), u"main1"_s);
        QCOMPARE(WindowGeometry::nameOf(b), u"main2"_s);
        a->move(30, 50);
        b->showMaximized();
        QTRY_VERIFY(b->isMaximized());
        QVERIFY(a->close());
        QVERIFY(b->close());
        m_run.reset();

        VelmoraApp &again = m_run.start();
        WindowRoot *first = again.windows().first();
        WindowRoot *second = again.openMainWindow();
        QCOMPARE(first->pos(), QPoint(30, 50));
        QVERIFY(!first->isMaximized());
        QTRY_VERIFY(second->isMaximized());
    }

    void aPlaceOnAScreenThatIsGoneComesBack()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        // Where a second screen, since unplugged, was.
        w->move(5000, 4000);
        QVERIFY(w->close());
        // The place off every screen was kept; the next start must bring it back on screen itself.
        const QString kept = Settings::app().string(WindowGeometry::settingsKey(u"main1"_s));
        QVERIFY(!kept.isEmpty());
        m_run.reset();

        WindowRoot *again = m_run.start().windows().first();
        // The toolkit estimates the frame before the window is shown; the window itself is wholly on screen.
        QVERIFY(again->screen()->availableGeometry().contains(again->geometry()));
    }

    void toolkitTextsFollowTheLanguage()
    {
        const auto buttons = [] {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            const auto *box = dialog.findChild<QDialogButtonBox *>();
            QStringList texts;
            for (QDialogButtonBox::StandardButton b : {QDialogButtonBox::Open, QDialogButtonBox::Cancel})
                texts.append(box && box->button(b) ? box->button(b)->text().remove(u'&') : QString());
            return texts;
        };
        Langs::setCurrent(Lang::ru);
        VelmoraApp &app = m_run.start();
        QCOMPARE(buttons(), (QStringList{u"Открыть"_s, u"Отмена"_s}));
        // Swapped with the interface language; none for a language the toolkit has no texts in.
        Langs::setCurrent(Lang::de);
        SettingsWatch::shared().check();
        QCOMPARE(buttons(), (QStringList{u"Öffnen"_s, u"Abbrechen"_s}));
        Langs::setCurrent(Lang::hy);
        SettingsWatch::shared().check();
        QVERIFY(!app.appearance().qtTranslator());
        QCOMPARE(buttons(), (QStringList{u"Open"_s, u"Cancel"_s}));
    }

    void applicationShortcutsReachPastATextField()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, TestMain::hangGuardMs));
        QLineEdit *field = w->findChild<SearchField *>()->edit();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->setText(u"А40"_s);
        // Control+A stays the field's: it selects the text.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), u"А40"_s);
        // Control+E is also the end of the line in a field, but here it exports the tasks.
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(w->findChild<QFileDialog *>(u"fileOpsSavePanel"_s));
        w->findChild<QFileDialog *>(u"fileOpsSavePanel"_s)->reject();
    }

    void laterLaunchBringsAWindow()
    {
        VelmoraApp &app = m_run.start();
        QVERIFY(AppRun::ready(app.windows().first()));
        QSignalSpy handed(&app, &VelmoraApp::argumentsReceived);
        app.windows().first()->close();
        QTRY_COMPARE(app.windows().size(), 0);
        app.handleArguments({u"Velmora"_s, u"--lang"_s, u"hy"_s});
        QCOMPARE(app.windows().size(), 1);
        QCOMPARE(handed.count(), 1);
        QCOMPARE(handed.first().first().toStringList().last(), u"hy"_s);
    }

    void toastReachesEveryWindow()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *a = AppRun::ready(app.windows().first());
        WindowRoot *b = AppRun::ready(app.openMainWindow());
        QVERIFY(a && b);
        // The day's first backup may have raised its own toast already; this one replaces it.
        const QString message = L(u"backup.fail"_s) + u"\nDisk full"_s;
        // Its lifetime waits for the test.
        DisplayTimer::setManual(true);
        Toasts::shared().show(message);
        QTRY_COMPARE(viewOf(a)->toast()->message(), message);
        QCOMPARE(viewOf(b)->toast()->message(), message);
        QVERIFY(viewOf(a)->toast()->isVisible() && viewOf(b)->toast()->isVisible());
        QCOMPARE(viewOf(b)->toast()->kind(), ToastStyle::Kind::failure);
        QCOMPARE(DisplayTimer::fireAll(), 1);
        DisplayTimer::setManual(false);
        QTRY_VERIFY(!viewOf(a)->toast()->isVisible() && !viewOf(b)->toast()->isVisible());
    }
};

PELLANOR_TEST_MAIN(tst_VelmoraApp, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_VelmoraApp.moc"
