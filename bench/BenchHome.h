#pragma once

// A benchmark program's own home: HOME and the XDG folders inside a throw-away folder, so nothing of the
// user's is read or written, and (unless `offscreen` is false, for programs it starts on the real display)
// the offscreen platform unless another is asked for. Called before the application object is made.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace BenchHome {

inline void use(const QTemporaryDir &home, bool offscreen = true)
{
    for (const char *var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.path() + QLatin1Char('/') + QLatin1String(var);
        QDir().mkpath(dir);
        // The runtime folder must be the owner's alone, or Qt complains and ignores it.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace BenchHome
