#pragma once

#include <QString>

// Where all data lives: the folder that holds the user's files, whether or not it can be written today (a
// full or read-only disk is told, never answered with another, empty folder); with no files anywhere yet, the
// folder shared with the widget host when it can be written, else the application's own folder. Chosen once
// per process.
class AppPaths
{
public:
    static QString container();
    // The stored court acts; created again on every access if it has gone.
    static QString acts();

    // The choice itself: the first of `shared` and `fallback` that holds the user's files; else `shared`
    // when it passes the write test, else `fallback` (created, not tested). An empty `shared` means there is
    // no shared folder at all.
    static QString choose(const QString &shared, const QString &fallback);
    // Why nothing can be written into the storage root now (the system's reason), or empty when it can.
    static QString writeProblem();
    static QString sharedCandidate();
    static QString fallbackCandidate();

private:
    // The reason the write test failed in `folder`, or empty when it passed.
    static QString probe(const QString &folder);
    static bool holdsData(const QString &folder);
};
