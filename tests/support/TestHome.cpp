/*
 * Points the process's home and XDG variables into a temporary folder, then reads, writes and
 * empties files below AppPaths::container(). The static methods use whatever container() returns,
 * so isValid() has to confirm that it lies inside the temporary folder before clear() deletes
 * anything there.
 */
#include "TestHome.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestHome::TestHome()
{
    const QString home = m_dir.path();
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    const QString run = home + QStringLiteral("/run");
    QDir().mkpath(run);
    // A runtime folder must be accessible to its owner alone under the XDG rules.
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
}

bool TestHome::isValid() const
{
    return m_dir.isValid() && AppPaths::container().startsWith(m_dir.path());
}

void TestHome::clear()
{
    QDir root(AppPaths::container());
    for (const QFileInfo &e :
         root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a link: going into it would delete files outside the
        // storage root.
        if (e.isDir() && !e.isSymLink())
            QDir(e.filePath()).removeRecursively();
        else
            QFile::remove(e.filePath());
    }
    // The file goes first, so that reload() runs with nothing left on disk.
    for (Settings *s : {&Settings::group(), &Settings::app()}) {
        QFile::remove(s->filePath());
        s->reload();
    }
    Clock::setNow(std::nullopt);
    Clock::setTimeZone(std::nullopt);
}

QString TestHome::path(const QString &name)
{
    return AppPaths::container() + u'/' + name;
}

QByteArray TestHome::bytes(const QString &name)
{
    QFile f(path(name));
    // A missing file reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TestHome::put(const QString &name, const QByteArray &data)
{
    QFile f(path(name));
    // A short write counts as a failure. Opening creates the file but not its folder, which must
    // exist.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QStringList TestHome::rootEntries()
{
    return QDir(AppPaths::container())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
