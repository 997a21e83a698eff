/*
 * Checks backup, restore and export of the task data by driving FileOps on real files in a test
 * home. Before each test init() writes two tasks and one case, opens a TaskStore on them, and
 * makes a parent window and an empty output folder. A test then either opens a panel and answers
 * it with choose() and press(), or calls the FileOps function that takes a path. The outcome is
 * read back from the files, the store and the shared toast channel, which outlives a test and so
 * has to be emptied between them.
 */
#include "AppPaths.h"
#include "Clock.h"
#include "FullDisk.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"
#include "Toasts.h"

#include "BackupBundle.h"
#include "CaseStore.h"
#include "FileOpsPanels.h"
#include "L10n.h"
#include "Lang.h"
#include "RecordCoder.h"
#include "TaskStore.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// The prefix tells which set a store holds: "old" is what init() writes, "new" comes from a file
// being restored. One task is open and one done. Tests compare only titles, in order.
QList<MatrixTask> someTasks(const QString &prefix)
{
    MatrixTask done = MatrixTask::create(prefix + u" сделано"_s, Quadrant::plan);
    done.done = true;
    return {MatrixTask::create(prefix + u" позвонить"_s, Quadrant::doNow), done};
}

QStringList titles(const QList<MatrixTask> &tasks)
{
    QStringList out;
    for (const MatrixTask &t : tasks)
        out.append(t.title);
    return out;
}

CourtCase someCase(const QString &number)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    return c;
}

// True only if the file opened and took every byte. An existing file is overwritten, and the
// destructor closes it, so the content is on disk for the next reader.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array, so a caller that must tell them
// apart needs another check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The file panels of the task data on real files: saving a backup to a chosen folder, restoring from a chosen
// file after the confirmation, and the two exports. The panels are the toolkit's own file dialog and alert,
// answered as a user would.
class tst_FileOps : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TaskStore> m_store;
    std::unique_ptr<QTemporaryDir> m_out;

    // Runs the event loop until a dialog of this name exists under the window and is visible. The
    // lambda looks it up anew on each poll, so a panel created late is found. A dialog that exists
    // but stays hidden gives null, as a missing one does.
    QFileDialog *panel(const QString &name)
    {
        QFileDialog *d = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (d = m_window->findChild<QFileDialog *>(name)) && d->isVisible(); },
                            TestMain::hangGuardMs);
        return shown ? d : nullptr;
    }

    QMessageBox *alert()
    {
        QMessageBox *box = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                return (box = m_window->findChild<QMessageBox *>(u"fileOpsRestoreAlert"_s)) &&
                       box->isVisible();
            },
            TestMain::hangGuardMs);
        return shown ? box : nullptr;
    }

    // accept() is protected in QFileDialog, so it is called by name. The dialog lives in this
    // thread, so the call is direct and its handlers have run when choose() returns; tests read
    // the written file straight after.
    static void choose(QFileDialog *dialog, const QString &path)
    {
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    }

    // The object name belongs to the line edit inside Qt's own dialog, so this works only with
    // native dialogs turned off, as initTestCase() does. Without the field the result is empty.
    static QString proposedName(QFileDialog *dialog)
    {
        const QLineEdit *field = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        return field ? field->text() : QString();
    }

    // Finds the button by its translated text, so the language must be the one `text` was looked
    // up in. QFAIL marks the test as failed but returns only from this helper.
    static void press(QMessageBox *box, const QString &text)
    {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text) {
                b->click();
                return;
            }
        QFAIL("no such button");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The toolkit's own panels, which a test can answer, whatever the desktop offers.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void init()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        // A backup made an hour ago: opening the store makes no daily backup of its own.
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC));
        // Several tests expect exactly no backup or exactly one, so a daily backup made on opening
        // would spoil their counts.
        Settings::group().setValue(u"lastBackup"_s, u"2026-03-05T09:00:00Z"_s);
        QVERIFY(writeFile(AppPaths::container() + u"/tasks.json"_s,
                          RecordCoder::encodeTasks(someTasks(u"old"_s))));
        QVERIFY(CaseStore::write({someCase(u"А40-1/2026"_s)}, u"cases.json"_s));
        // The store is opened only after its file is written, since the tests expect it to hold
        // the "old" tasks from the start.
        m_store = std::make_unique<TaskStore>(TaskStore::defaultFile);
        // No toast of an earlier test is left on the shared channel.
        QCoreApplication::processEvents();
        // Events are handled first, so a toast still queued from the last test arrives before this
        // and is cleared with the rest.
        Toasts::shared().expire(Toasts::shared().message());
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        m_window->show();
        m_out = std::make_unique<QTemporaryDir>();
    }

    void panelsStartInAFolderThatExists_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }
    void panelsStartInAFolderThatExists()
    {
        QFETCH(bool, documents);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Both rows begin without the folder, so neither depends on what the other left. The first
        // then gets an empty one.
        QDir(folder).removeRecursively();
        if (documents)
            QVERIFY(QDir().mkpath(folder));
        const QString expected = documents ? folder : QDir::homePath();
        // Started from the root folder, as a launcher may do.
        const QString was = QDir::currentPath();
        // The root differs from both expected folders, so a panel that simply opened in the
        // current directory would be caught.
        QDir::setCurrent(u"/"_s);
        FileOps::backupToFolder(*m_store, m_window.get());
        QFileDialog *save = panel(u"fileOpsSavePanel"_s);
        QVERIFY(save);
        QCOMPARE(save->directory().absolutePath(), expected);
        save->reject();
        FileOps::restoreFromFile(*m_store, m_window.get());
        QFileDialog *open = panel(u"fileOpsOpenPanel"_s);
        QVERIFY(open);
        QCOMPARE(open->directory().absolutePath(), expected);
        open->reject();
        QDir::setCurrent(was);
    }

    void cleanup()
    {
        // The window goes first and takes its child dialogs along, as they were opened for this
        // store. The last line destroys what was handed to deleteLater(), which would otherwise
        // reach into the next test.
        m_window.reset();
        m_store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void backupToFolder()
    {
        FileOps::backupToFolder(*m_store, m_window.get());
        QFileDialog *d = panel(u"fileOpsSavePanel"_s);
        QVERIFY(d);
        QCOMPARE(d->windowModality(), Qt::WindowModal);
        QCOMPARE(proposedName(d), FileOps::backupName());
        QVERIFY(FileOps::backupName().startsWith(u"Velmora_backup_"_s + FileOps::stamp()));
        // Replaces the proposed name with one that has a space and Cyrillic letters.
        const QString path = m_out->filePath(u"Моя копия.json"_s);
        choose(d, path);
        const std::optional<BackupBundle> bundle = BackupBundle::decode(readFile(path));
        QVERIFY(bundle);
        QCOMPARE(titles(bundle->tasks), titles(someTasks(u"old"_s)));
        QCOMPARE(bundle->cases.size(), 1);
        // The file is checked at once but the message is polled for, since it may arrive through
        // the event loop.
        QTRY_COMPARE(Toasts::shared().message(), L(u"backup.ok"_s) + u'\n' + path);
    }

    void cancelledPanelsDoNothing()
    {
        FileOps::backupToFolder(*m_store, m_window.get());
        QFileDialog *d = panel(u"fileOpsSavePanel"_s);
        QVERIFY(d);
        d->reject();
        FileOps::restoreFromFile(*m_store, m_window.get());
        d = panel(u"fileOpsOpenPanel"_s);
        QVERIFY(d);
        d->reject();
        // Gives a queued alert or toast the chance to appear; without this the checks for their
        // absence could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(!m_window->findChild<QMessageBox *>());
        QCOMPARE(Toasts::shared().message(), QString());
        QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList());
    }

    void failedBackupIsReported()
    {
        // A folder that cannot exist: its parent is a file. The earlier backup beside it stays whole.
        const QString blocker = m_out->filePath(u"file"_s);
        QVERIFY(writeFile(blocker, "keep"));
        QVERIFY(!FileOps::saveBackupTo(*m_store, blocker + u"/backup.json"_s));
        QTRY_VERIFY(Toasts::shared().message().startsWith(L(u"backup.fail"_s) + u'\n'));
        // The 1 stands for the line break, so at least one character of a reason has to follow it.
        QVERIFY(Toasts::shared().message().size() > L(u"backup.fail"_s).size() + 1);
        QCOMPARE(readFile(blocker), QByteArray("keep"));
    }

    void restoreThroughPanelAndAlert()
    {
        const QString path = m_out->filePath(u"bundle.json"_s);
        BackupBundle b;
        b.tasks = someTasks(u"new"_s);
        // Two cases against the single one in the home, so the counts show whether the cases were
        // replaced.
        b.cases = {someCase(u"ՇԴ/1/02/26"_s), someCase(u"2-5/2026"_s)};
        QVERIFY(writeFile(path, b.encode()));

        FileOps::restoreFromFile(*m_store, m_window.get());
        QFileDialog *d = panel(u"fileOpsOpenPanel"_s);
        QVERIFY(d);
        QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
        choose(d, path);
        QMessageBox *box = alert();
        QVERIFY(box);
        QCOMPARE(box->text(), L(u"b.confirm"_s));
        // It names what goes: the local cases and the tasks, with what the file holds. Return cancels.
        const QString tasks = QString::number(b.tasks.size());
        // The first number is the file's cases and the second its tasks, both 2 here.
        QCOMPARE(box->informativeText(), u"bundle.json\n\n"_s + L(u"b.confirmAll"_s).arg(u"2"_s, tasks));
        QCOMPARE(box->defaultButton()->text(), L(u"cancel"_s));
        press(box, L(u"restore"_s));
        QCOMPARE(titles(m_store->tasks()), titles(someTasks(u"new"_s)));
        QCOMPARE(CaseStore::loadFile(u"cases.json"_s).size(), 2);
        QTRY_COMPARE(Toasts::shared().message(),
                     L(u"restore.ok"_s) + u'\n' + L(u"restore.counts"_s).arg(u"2"_s, tasks));
    }

    // With no room for the safety backup nothing is replaced, and the user reads why.
    void restoreOnFullDiskRefuses()
    {
        const QString path = m_out->filePath(u"bundle.json"_s);
        BackupBundle b;
        b.tasks = someTasks(u"new"_s);
        b.cases = {someCase(u"2-5/2026"_s)};
        QVERIFY(writeFile(path, b.encode()));
        // Raw bytes are kept instead of decoded cases, so even a rewrite with the same content in
        // another form would show.
        const QByteArray casesBefore = readFile(AppPaths::container() + u"/cases.json"_s);
        FullDisk disk(TaskStore::backupDir());
        // The bundle is written before the disk is filled, so only the safety backup lacks room.
        // The refusal must come before the tasks or cases are touched.
        QVERIFY(disk.fill());
        QVERIFY(!FileOps::restoreFrom(*m_store, path));
        disk.free();
        QCOMPARE(titles(m_store->tasks()), titles(someTasks(u"old"_s)));
        QCOMPARE(readFile(AppPaths::container() + u"/cases.json"_s), casesBefore);
        QTRY_COMPARE(Toasts::shared().message(), L(u"restore.noBackup"_s) + u'\n' + disk.reason());
    }

    void cancelledAlertChangesNothing()
    {
        const QString path = m_out->filePath(u"list.json"_s);
        QVERIFY(writeFile(path, RecordCoder::encodeTasks(someTasks(u"new"_s))));
        // Enters at the confirmation, without the open panel. No backup may exist afterwards: the
        // safety copy belongs to a confirmed restore.
        FileOps::confirmRestore(*m_store, path, m_window.get());
        QMessageBox *box = alert();
        QVERIFY(box);
        press(box, L(u"cancel"_s));
        QCoreApplication::processEvents();
        QCOMPARE(titles(m_store->tasks()), titles(someTasks(u"old"_s)));
        QCOMPARE(Toasts::shared().message(), QString());
        QCOMPARE(TaskStore::backups().size(), 0);
    }

    // The home starts with one case. A bundle of three replaces it, giving 3; a bare task list has
    // no cases, so 1 stays and the toast counts that one. The three bad files leave 1 as well and
    // share one message.
    void restoreFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<int>("casesAfter");
        QTest::addColumn<QString>("toast");
        BackupBundle b;
        b.tasks = someTasks(u"new"_s);
        b.cases = {someCase(u"1"_s), someCase(u"2"_s), someCase(u"3"_s)};
        const QString tasks = QString::number(b.tasks.size());
        QTest::newRow("bundle") << b.encode() << true << 3
                                << L(u"restore.ok"_s) + u'\n' + L(u"restore.counts"_s).arg(u"3"_s, tasks);
        QTest::newRow("bare task list keeps the cases")
            << RecordCoder::encodeTasks(someTasks(u"new"_s)) << true << 1
            << L(u"restore.ok"_s) + u'\n' + L(u"restore.counts"_s).arg(u"1"_s, tasks);
        const QString bad = L(u"restore.fail"_s) + u'\n' + L(u"b.badFile"_s);
        QTest::newRow("other JSON") << QByteArray(R"({"hello": "world"})") << false << 1 << bad;
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n") << false << 1 << bad;
        QTest::newRow("empty file") << QByteArray() << false << 1 << bad;
    }
    void restoreFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, restored);
        QFETCH(int, casesAfter);
        QFETCH(QString, toast);
        const QString path = m_out->filePath(u"file.json"_s);
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(FileOps::restoreFrom(*m_store, path), restored);
        // A refused file must leave the "old" tasks in the open store, not only on disk.
        QCOMPARE(titles(m_store->tasks()), titles(someTasks(restored ? u"new"_s : u"old"_s)));
        QCOMPARE(CaseStore::loadFile(u"cases.json"_s).size(), casesAfter);
        // A safety backup only when something was replaced.
        QCOMPARE(TaskStore::backups().size(), restored ? 1 : 0);
        QTRY_COMPARE(Toasts::shared().message(), toast);
    }

    void unreadableFileSaysWhy()
    {
        // A folder chosen by name cannot be read as a file: the reason is shown, not "not a backup".
        QVERIFY(!FileOps::restoreFrom(*m_store, m_out->path()));
        QTRY_VERIFY(Toasts::shared().message().startsWith(L(u"restore.fail"_s) + u'\n'));
        QVERIFY(!Toasts::shared().message().contains(L(u"b.badFile"_s)));
        QVERIFY(!FileOps::restoreFrom(*m_store, m_out->filePath(u"missing.json"_s)));
        QCOMPARE(titles(m_store->tasks()), titles(someTasks(u"old"_s)));
    }

    void exportCSV()
    {
        FileOps::exportCSV(*m_store, m_window.get());
        QFileDialog *d = panel(u"fileOpsSavePanel"_s);
        QVERIFY(d);
        QCOMPARE(proposedName(d), u"matrix.csv"_s);
        const QString path = m_out->filePath(u"matrix.csv"_s);
        choose(d, path);
        const QString text = QString::fromUtf8(readFile(path));
        QVERIFY(text.contains(L(u"csv.head"_s)));
        QVERIFY(text.contains(u"old позвонить"_s));
        // Success says nothing.
        QCoreApplication::processEvents();
        QCOMPARE(Toasts::shared().message(), QString());

        // The exported file now stands where a folder would be needed, so nothing can be created
        // below it. This has to follow the successful export. The failure uses the same heading as
        // a failed backup.
        QVERIFY(!FileOps::exportCSVTo(*m_store, path + u"/inside.csv"_s));
        QTRY_VERIFY(Toasts::shared().message().startsWith(L(u"backup.fail"_s) + u'\n'));
    }

    void exportedJSONRestores()
    {
        FileOps::exportJSON(*m_store, m_window.get());
        QFileDialog *d = panel(u"fileOpsSavePanel"_s);
        QVERIFY(d);
        QCOMPARE(proposedName(d), u"matrix_backup.json"_s);
        const QString path = m_out->filePath(u"matrix_backup.json"_s);
        choose(d, path);
        QVERIFY(QFileInfo::exists(path));

        // Tasks and cases are both changed after the export, so the "old" titles and the single
        // case can only come from the file. The JSON export therefore has to carry the cases too,
        // not just the matrix.
        m_store->setTasks(someTasks(u"changed"_s));
        QVERIFY(CaseStore::write({}, u"cases.json"_s));
        QVERIFY(FileOps::restoreFrom(*m_store, path));
        QCOMPARE(titles(m_store->tasks()), titles(someTasks(u"old"_s)));
        QCOMPARE(CaseStore::loadFile(u"cases.json"_s).size(), 1);
    }
};

// A widgets application is needed because the file dialog and the alert are widgets.
PELLANOR_TEST_MAIN(tst_FileOps, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_FileOps.moc"
