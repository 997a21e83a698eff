#pragma once

// A benchmark program's own home: HOME and the XDG folders inside a throw-away folder, so nothing of the
// user's is read or written, and the offscreen platform unless another is asked for. Called before the
// application object is made.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace BenchHome {

inline void use(const QTemporaryDir &home)
{
    for (const char *var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.path() + QLatin1Char('/') + QLatin1String(var);
        QDir().mkpath(dir);
        qputenv(var, QFile::encodeName(dir));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace BenchHome
