#pragma once

#include <QString>

class DocumentEngines;

// Finds and loads the document engines' plug-in once, the first time an act needs it; from any thread.
class DocumentEngineLoader
{
public:
    // The engines, or null with `error` saying why the plug-in could not be loaded.
    static DocumentEngines *engines(QString *error = nullptr);
    // PELLANOR_DOCUMENTS_PLUGIN, else the plug-in installed beside the program, else the one built with it.
    static QString pluginPath();
};
