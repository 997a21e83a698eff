#include "WebActEngine.h"

#include "WebActViews.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

using namespace Qt::Literals::StringLiterals;

QString WebActEngine::pluginPath()
{
    const QString fromEnv = qEnvironmentVariable("PELLANOR_BROWSER_PLUGIN");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList candidates{dir + u"/../lib/pellanor/libVelmoraBrowser.so"_s,
                                 QStringLiteral(PELLANOR_BROWSER_PLUGIN_BUILT)};
    for (const QString &candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    return candidates.first();
}

WebActViews *WebActEngine::views(QString *error)
{
    // Kept loaded for the rest of the run: the views it made live in its code.
    static QPluginLoader loader(pluginPath());
    auto *views = qobject_cast<WebActViews *>(loader.instance());
    if (!views && error)
        *error = loader.errorString();
    return views;
}
