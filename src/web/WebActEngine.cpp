#include "WebActEngine.h"

#include "WebActViews.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>

// Exported by the toolkit for this purpose (its header is private): the context every other one shares.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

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

void WebActEngine::shareOpenGlContexts()
{
    // The toolkit would make this context while the application starts, for everyone
    // (Qt::AA_ShareOpenGLContexts), and so load the system's OpenGL driver before the first window. Nothing
    // but the web engine draws with OpenGL here, so it is made as the toolkit would, just before the engine
    // comes. Kept to the end of the run: every context the engine makes shares it.
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

WebActViews *WebActEngine::views(QString *error)
{
    shareOpenGlContexts();
    // Kept loaded for the rest of the run: the views it made live in its code.
    static QPluginLoader loader(pluginPath());
    auto *views = qobject_cast<WebActViews *>(loader.instance());
    if (!views && error)
        *error = loader.errorString();
    return views;
}
