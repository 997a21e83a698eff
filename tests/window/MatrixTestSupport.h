#pragma once

// The task matrix's widget tests run on a real task store in a home of their own: HOME and XDG_* point into a
// fresh temporary folder before the application object exists, and the offscreen platform is used unless the
// run asks for another.

#include "AppPaths.h"
#include "Clock.h"
#include "RecordCoder.h"
#include "TaskStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace MatrixTest {

inline QTemporaryDir &home()
{
    static QTemporaryDir dir;
    return dir;
}

inline void prepareHome()
{
    const QString path = home().path();
    qputenv("HOME", QFile::encodeName(path));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(path + QStringLiteral("/.local/state")));
    const QString run = path + QStringLiteral("/run");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline bool homeIsUsed()
{
    return home().isValid() && AppPaths::container().startsWith(home().path());
}

// Types `text` one key event per character, so letters outside Latin-1 arrive as typed.
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const int key = c == u' ' ? Qt::Key_Space : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// What the store's file holds now; empty when it is missing or does not decode.
inline QList<MatrixTask> tasksOnDisk(const TaskStore &store)
{
    QFile f(store.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return RecordCoder::decodeTasks(f.readAll()).value_or(QList<MatrixTask>());
}

inline const MatrixTask *find(const QList<MatrixTask> &tasks, const QUuid &id)
{
    for (const MatrixTask &t : tasks)
        if (t.id == id)
            return &t;
    return nullptr;
}

// A list that dies at the end of the statement (tasksOnDisk()) gives a copy: a pointer into it would dangle.
inline std::optional<MatrixTask> find(QList<MatrixTask> &&tasks, const QUuid &id)
{
    if (const MatrixTask *t = find(tasks, id))
        return *t;
    return std::nullopt;
}

// A fresh store on a profile file (deletions leave tombstones there), starting from `tasks`.
inline std::unique_ptr<TaskStore> freshStore(const QList<MatrixTask> &tasks, const QString &file)
{
    QFile::remove(QDir(AppPaths::container()).filePath(file));
    auto store = std::make_unique<TaskStore>(file);
    store->setTasks(tasks);
    store->setDeleted({});
    return store;
}

} // namespace MatrixTest

// QTEST_MAIN with the test home prepared first.
#define PELLANOR_MATRIX_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        MatrixTest::prepareHome();                                                                           \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
