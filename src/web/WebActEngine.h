#pragma once

#include <QString>

class WebActViews;

// Finds and loads the browser plug-in once, the first time a court page needs the web engine.
class WebActEngine
{
public:
    // The plug-in's views, or null with `error` saying why it could not be loaded.
    static WebActViews *views(QString *error = nullptr);
    // PELLANOR_BROWSER_PLUGIN, else the plug-in installed beside the program, else the one built with it.
    static QString pluginPath();
    // Makes, once, the OpenGL context the web engine's own contexts share; needed before the first web view.
    static void shareOpenGlContexts();
};
