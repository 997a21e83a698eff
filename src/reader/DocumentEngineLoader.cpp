#include "DocumentEngineLoader.h"

#include "DocumentEngines.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

using namespace Qt::Literals::StringLiterals;

QString DocumentEngineLoader::pluginPath()
{
    const QString fromEnv = qEnvironmentVariable("PELLANOR_DOCUMENTS_PLUGIN");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Tools and benchmarks may read acts without an application object, so without a folder of their own.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    QStringList candidates{QStringLiteral(PELLANOR_DOCUMENTS_PLUGIN_BUILT)};
    if (!dir.isEmpty())
        candidates.prepend(dir + u"/../lib/pellanor/libVelmoraDocuments.so"_s);
    for (const QString &candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    return candidates.first();
}

DocumentEngines *DocumentEngineLoader::engines(QString *error)
{
    struct Loaded
    {
        DocumentEngines *engines = nullptr;
        QString error;
    };
    // Loaded once, by whichever thread asks first, and never unloaded, not even at exit: the documents and
    // the workers' recognisers it made live in its code.
    static const Loaded loaded = [] {
        static QPluginLoader loader(pluginPath());
        loader.setLoadHints(QLibrary::PreventUnloadHint);
        Loaded l{qobject_cast<DocumentEngines *>(loader.instance()), {}};
        if (!l.engines)
            l.error = loader.errorString();
        return l;
    }();
    if (!loaded.engines && error)
        *error = loaded.error;
    return loaded.engines;
}
