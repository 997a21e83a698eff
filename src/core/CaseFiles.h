#pragma once

#include "DBMode.h"
#include "UpcomingHearing.h"

#include <QList>
#include <QStringList>

// The case files of every profile (the local database's and one per online profile), listed in the shared
// settings under "caseFiles" by the workspace manager and read by the widget host, and the database an old
// version showed ("dbMode"). Touches only settings and files: any thread.
class CaseFiles
{
public:
    // "cases.json" alone when the list is absent or not a list of texts.
    static QStringList allFiles();
    static void setAllFiles(const QStringList &files);
    static DBMode legacyMode();

    // The next hearings across every file of allFiles(), each hearing once (the first file's copy); reads
    // the files afresh on each call.
    static QList<UpcomingHearing> allUpcoming(qsizetype limit);
};
