#pragma once

// A temporary home for store tests: HOME and XDG_* point into a fresh folder before anything asks for the
// storage root or the settings, and clear() empties the storage root and the shared settings between cases.

#include "AppPaths.h"
#include "CaseStore.h"
#include "Clock.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <csignal>

class StoreTestHome
{
public:
    StoreTestHome()
    {
        const QString home = m_dir.path();
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    }

    bool isValid() const { return m_dir.isValid() && AppPaths::container().startsWith(m_dir.path()); }

    // Empties the storage root and the shared settings, unhooks the local store, and frees the clock.
    static void clear()
    {
        QDir root(AppPaths::container());
        for (const QFileInfo &e : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (e.isDir() && !e.isSymLink())
                QDir(e.filePath()).removeRecursively();
            else
                QFile::remove(e.filePath());
        }
        QFile::remove(Settings::group().filePath());
        Settings::group().reload();
        CaseStore::setLocalProvider({});
        CaseStore::setLocalReplacer({});
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

    static QString path(const QString &name) { return AppPaths::container() + u'/' + name; }

    static QByteArray bytes(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static bool put(const QString &name, const QByteArray &data)
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
    }

    // Entries of the storage root other than the ones every run has.
    static QStringList rootEntries()
    {
        return QDir(AppPaths::container()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                     QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

// While alive, no file of this process may grow past `bytes`: writes beyond fail like on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN); // a refused write then fails with EFBIG instead of ending the process
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    bool isActive() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
};
