#pragma once

// Widget tests run against real stores and settings in a home of their own: HOME and XDG_* point into a fresh
// temporary folder before the application object exists (the settings and the storage root are worked out on
// first use), and the offscreen platform is used unless the test asks for another.

#include "AppPaths.h"
#include "CaseStore.h"
#include "Clock.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class WidgetTestHome
{
public:
    WidgetTestHome()
    {
        const QString home = m_dir.path();
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
        const QString run = home + QStringLiteral("/run");
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid() && AppPaths::container().startsWith(m_dir.path()); }

    // Empties the storage root and both settings domains, and frees the clock.
    static void clear()
    {
        QDir root(AppPaths::container());
        for (const QFileInfo &e :
             root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (e.isDir() && !e.isSymLink())
                QDir(e.filePath()).removeRecursively();
            else
                QFile::remove(e.filePath());
        }
        for (Settings *s : {&Settings::group(), &Settings::app()}) {
            QFile::remove(s->filePath());
            s->reload();
        }
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

private:
    QTemporaryDir m_dir;
};

// QTEST_MAIN with the test home made first.
#define PELLANOR_WIDGET_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        static WidgetTestHome home;                                                                          \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
