#include "HeldLock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppPaths.h"
#include "CaseStore.h"
#include "Clock.h"
#include "FileLock.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "UnsavedChanges.h"
#include "UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <thread>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Another process holding the lock of a store file, reached by `path`, until release().
class Holder
{
public:
    explicit Holder(const QString &path,
                    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(LOCK_HOLDER), {path});
    }
    ~Holder() { release(); }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    // Whether it holds the lock now.
    bool holds()
    {
        while (!m_said.contains('\n') && m_process.waitForReadyRead(TestMain::hangGuardMs))
            m_said += m_process.readAllStandardOutput();
        return m_said.startsWith("held\n");
    }
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("go\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(TestMain::hangGuardMs);
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Store files written by several processes at once: each writer holds the file from its re-read through its
// rename, so no acknowledged edit of one is undone by another; a writer that cannot get the file in time says
// so and writes nothing.
class tst_StoreProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileStore::setOwner(true); }
    void init()
    {
        TestHome::clear();
        Settings::group().setValue(u"lastBackup"_s, QString::fromLatin1(IsoDate::format(Clock::now())));
    }
    void cleanup()
    {
        FileLock::setWaitLimit(-1);
        FileLock::setMainThreadWaits(true);
        FileLock::setWaitHook({});
        PauseTimer::setManual(false);
    }

    // The application's store ticking tasks, two widget processes ticking theirs, a fourth process deleting,
    // on one file. The application's first save is held open between its re-read and its write until every
    // other writer has either finished or found the file held; then all go on. Every edit a writer reported
    // as written is in the final file.
    void concurrentWritersLoseNoEdit()
    {
        constexpr int perWriter = 80;
        const QStringList modes{u"hold"_s, u"toggle"_s, u"toggle"_s, u"remove"_s};
        QList<MatrixTask> seeds;
        for (int i = 0; i < perWriter * modes.size(); ++i)
            seeds.append(MatrixTask::create(u"task %1"_s.arg(i), Quadrant(i % 4)));
        QVERIFY(TestHome::put(TaskStore::defaultFile, RecordCoder::encodeTasks(seeds)));

        std::vector<std::unique_ptr<QProcess>> writers;
        QList<QByteArray> said(modes.size());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s); // no reload signals to others
        for (qsizetype w = 0; w < modes.size(); ++w) {
            QStringList args{modes.at(w)};
            for (int i = 0; i < perWriter; ++i)
                args.append(UuidText::toString(seeds.at(w * perWriter + i).id));
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            connect(p.get(), &QProcess::readyReadStandardOutput, this,
                    [&said, w, p = p.get()] { said[w] += p->readAllStandardOutput(); });
            p->start(QStringLiteral(TASK_WRITER), args);
            QVERIFY2(p->waitForStarted(TestMain::hangGuardMs), qPrintable(p->errorString()));
            writers.push_back(std::move(p));
        }
        const auto hasSaid = [&said](qsizetype w, const char *line) {
            return said.at(w).split('\n').contains(QByteArray(line));
        };
        for (qsizetype w = 0; w < modes.size(); ++w)
            QTRY_VERIFY(hasSaid(w, "ready"));
        writers.front()->write("go\n");
        QTRY_VERIFY(hasSaid(0, "holding"));
        for (qsizetype w = 1; w < modes.size(); ++w)
            writers.at(w)->write("go\n");
        for (qsizetype w = 1; w < modes.size(); ++w)
            QTRY_VERIFY(writers.at(w)->state() == QProcess::NotRunning || hasSaid(w, "waiting"));
        writers.front()->write("release\n");

        QSet<QUuid> ticked;
        QSet<QUuid> removed;
        int acknowledged = 0;
        for (qsizetype w = 0; w < modes.size(); ++w) {
            QProcess &p = *writers.at(w);
            QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(TestMain::hangGuardMs));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
            said[w] += p.readAllStandardOutput();
            for (const QByteArray &line : said.at(w).split('\n')) {
                const std::optional<QUuid> id = UuidText::parse(QString::fromLatin1(line.trimmed()));
                if (!id)
                    continue;
                ++acknowledged;
                (modes.at(w) == u"remove"_s ? removed : ticked).insert(*id);
            }
        }

        const std::optional<QList<MatrixTask>> final =
            RecordCoder::decodeTasks(TestHome::bytes(TaskStore::defaultFile));
        QVERIFY(final);
        int lost = 0;
        QSet<QUuid> present;
        for (const MatrixTask &t : *final) {
            present.insert(t.id);
            if (removed.contains(t.id))
                ++lost; // a deletion undone
            if (ticked.contains(t.id) && !t.done)
                ++lost; // a completion undone
        }
        for (const QUuid &id : std::as_const(ticked))
            if (!present.contains(id))
                ++lost;
        qInfo("%d edits acknowledged by %d processes, %d lost", acknowledged, int(modes.size()), lost);
        QCOMPARE(acknowledged, perWriter * int(modes.size()));
        QCOMPARE(lost, 0);
        QCOMPARE(final->size(), qsizetype(perWriter * (modes.size() - 1)));
    }

    // Two processes on one file exclude each other whatever way each takes to it and whatever its
    // environment: the lock is the file's own, beside it.
    void lockIsTheFilesWhateverTheWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("folder through a symbolic link") << u"link"_s;
        QTest::newRow("path with ..") << u"dotdot"_s;
        QTest::newRow("the file itself a link, the other takes its target") << u"fileLink"_s;
        QTest::newRow("runtime folder elsewhere") << u"runtime"_s;
        QTest::newRow("runtime folder unset") << u"noRuntime"_s;
    }
    void lockIsTheFilesWhateverTheWay()
    {
        QFETCH(QString, way);
        TaskStore tasks(TaskStore::defaultFile);
        QVERIFY(tasks.save());
        const QByteArray before = contentOf(tasks.filePath());
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QString path = tasks.filePath();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (way == u"link"_s) {
            QVERIFY(QFile::link(AppPaths::container(), elsewhere.filePath(u"data"_s)));
            path = elsewhere.filePath(u"data/"_s + TaskStore::defaultFile);
        } else if (way == u"fileLink"_s) {
            const QString target = elsewhere.filePath(TaskStore::defaultFile);
            QVERIFY(QFile::rename(tasks.filePath(), target));
            QVERIFY(QFile::link(target, tasks.filePath()));
            path = target;
        } else if (way == u"dotdot"_s) {
            path = AppPaths::acts() + u"/../"_s + TaskStore::defaultFile;
        } else if (way == u"runtime"_s) {
            QVERIFY(QFile::setPermissions(elsewhere.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            env.insert(u"XDG_RUNTIME_DIR"_s, elsewhere.path());
        } else {
            env.remove(u"XDG_RUNTIME_DIR"_s);
        }
        Holder other(path, env);
        QVERIFY(other.holds());

        FileLock::setWaitLimit(0);
        tasks.add(MatrixTask::create(u"not while the other writes"_s, Quadrant::plan));
        QCOMPARE(tasks.saveError(), L(u"store.busy"_s));
        QCOMPARE(contentOf(tasks.filePath()), before);
        other.release();
        QVERIFY(tasks.save());
        QVERIFY(contentOf(tasks.filePath()).contains("not while the other writes"));
        // Nothing of the lock stays beside the data once it is let go.
        QVERIFY(!QFileInfo::exists(FileLock::lockPath(tasks.filePath())));
    }

    // A writer waiting for another process gets the lock as that one lets go, which removes the lock file it
    // held first: the waiter must hold the lock file now at that place, or a third writer would take that
    // one and write at the same time.
    void waiterHoldsTheLockFileInPlace()
    {
        const QString path = TestHome::path(u"cases.json"_s);
        Holder other(path);
        QVERIFY(other.holds());
        FileLock::setWaitLimit(TestMain::hangGuardMs);
        std::atomic<bool> waiting{false};
        FileLock::setWaitHook([&waiting] { waiting = true; });
        std::atomic<bool> locked{false};
        QSemaphore took;
        QSemaphore letGo;
        std::thread waiter([&] {
            const FileLock lock(path);
            locked = lock.isLocked();
            took.release();
            letGo.tryAcquire(1, TestMain::hangGuardMs);
        });
        const auto join = qScopeGuard([&] {
            letGo.release();
            waiter.join();
        });
        QTRY_VERIFY_WITH_TIMEOUT(waiting.load(), TestMain::hangGuardMs);
        other.release();
        QVERIFY(took.tryAcquire(1, TestMain::hangGuardMs));
        QVERIFY(locked.load());

        const FileLock third(path, FileLock::Wait::none);
        QVERIFY(!third.isLocked());
        QVERIFY(third.isBusy());
    }

    // A thread that holds a file's lock and asks for it again (a save inside a save) has it at once, and the
    // file stays held until the outer hold ends.
    void nestedHoldKeepsTheFile()
    {
        const QString path = TestHome::path(u"cases.json"_s);
        {
            const FileLock outer(path);
            QVERIFY(outer.isLocked());
            {
                const FileLock inner(path, FileLock::Wait::none);
                QVERIFY(inner.isLocked());
            }
            QVERIFY(!HeldLock(path).isHeld());
        }
        QVERIFY(HeldLock(path).isHeld());
    }

    // Where no lock can be had the save says so, with the system's reason, and writes nothing unguarded.
    void noLockNoWrite()
    {
        TaskStore tasks(TaskStore::defaultFile);
        QVERIFY(tasks.save());
        const QByteArray before = contentOf(tasks.filePath());
        const QString lock = FileLock::lockPath(tasks.filePath());
        QVERIFY(QDir().mkpath(lock + u"/in the way"_s)); // a folder where the lock file must go
        tasks.add(MatrixTask::create(u"kept in memory"_s, Quadrant::plan));
        QCOMPARE(tasks.saveError(), qt_error_string(EISDIR));
        QCOMPARE(contentOf(tasks.filePath()), before);
        QVERIFY(QDir(lock).removeRecursively());
        QVERIFY(tasks.save());
        QVERIFY(contentOf(tasks.filePath()).contains("kept in memory"));
    }

    // While another process holds the file, an edit neither waits on the main thread nor is lost: the window
    // says the file is busy, and the save lands once the holder lets go (the writer waiting for it, or the
    // retry after a refusal), and the notice goes.
    void busySaveLandsWhenHolderLetsGo_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("tasks") << u"tasks"_s << -1;
        QTest::newRow("cases, the writer waits") << u"cases"_s << -1;
        QTest::newRow("cases, refused and tried again") << u"cases"_s << 0;
    }
    void busySaveLandsWhenHolderLetsGo()
    {
        QFETCH(QString, store);
        QFETCH(int, waitMs);
        FileLock::setMainThreadWaits(false); // as the application
        FileLock::setWaitLimit(waitMs);
        PauseTimer::setManual(true);
        std::atomic<int> waitsOnMain{0}, waitsElsewhere{0};
        FileLock::setWaitHook([&] { (FileStore::onMainThread() ? waitsOnMain : waitsElsewhere)++; });

        TaskStore tasks(TaskStore::defaultFile);
        CaseStore cases(u"cases.json"_s);
        QVERIFY(tasks.save() && cases.save());
        const QString path = store == u"tasks"_s ? tasks.filePath() : cases.filePath();
        Holder other(path);
        QVERIFY(other.holds());

        if (store == u"tasks"_s) {
            tasks.add(MatrixTask::create(u"lands later"_s, Quadrant::plan));
        } else {
            CourtCase c = CourtCase::blank();
            c.title = u"lands later"_s;
            cases.upsert(c);
        }
        if (waitMs == 0 || store == u"tasks"_s) {
            QTRY_COMPARE(UnsavedChanges::shared().reason(), L(u"store.busy"_s));
            QCOMPARE(UnsavedChanges::shared().file(), QFileInfo(path).fileName());
        } else {
            QTRY_COMPARE(waitsElsewhere.load(), 1); // the writer waits for the holder
        }
        QCOMPARE(waitsOnMain.load(), 0);
        QVERIFY(!contentOf(path).contains("lands later"));

        other.release();
        if (waitMs == 0 || store == u"tasks"_s)
            QVERIFY(PauseTimer::fireAll() > 0);
        QTRY_VERIFY(contentOf(path).contains("lands later"));
        QTRY_VERIFY(UnsavedChanges::shared().isEmpty());
        QCOMPARE(waitsOnMain.load(), 0);
    }

    // A file whose lock another process keeps: the save fails with a clear reason, the file stays as it was,
    // and once the lock is free the next save writes.
    void heldFileIsToldAndLeftAlone_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("tasks") << u"tasks"_s;
        QTest::newRow("cases") << u"cases"_s;
        QTest::newRow("settings") << u"settings"_s;
    }
    void heldFileIsToldAndLeftAlone()
    {
        QFETCH(QString, store);
        TaskStore tasks(TaskStore::defaultFile);
        CaseStore cases(u"cases.json"_s);
        const QString path = store == u"tasks"_s   ? tasks.filePath()
                             : store == u"cases"_s ? cases.filePath()
                                                   : Settings::group().filePath();
        QVERIFY(store != u"cases"_s || cases.save());
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray held = original.readAll();
        original.close();

        FileLock::setWaitLimit(0);
        {
            HeldLock other(path);
            QVERIFY(other.isHeld());
            if (store == u"tasks"_s) {
                tasks.add(MatrixTask::create(u"kept in memory"_s, Quadrant::plan));
                QCOMPARE(tasks.saveError(), L(u"store.busy"_s));
            } else if (store == u"cases"_s) {
                CourtCase c = CourtCase::blank();
                c.number = u"А40-1/2025"_s;
                cases.upsert(c);
                // Refused on the writer's thread: the main thread does not wait for another holder.
                QTRY_COMPARE(cases.saveError(), L(u"store.busy"_s));
            } else {
                QVERIFY(!Settings::group().setValue(u"kept"_s, true));
            }
            QFile after(path);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), held);
        }
        if (store == u"tasks"_s)
            QVERIFY(tasks.save());
        else if (store == u"cases"_s)
            QVERIFY(cases.save());
        else
            QVERIFY(Settings::group().setValue(u"kept"_s, true));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() != held);
    }
};

PELLANOR_TEST_MAIN(tst_StoreProcesses, .home = true)
#include "tst_StoreProcesses.moc"
