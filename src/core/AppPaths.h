#pragma once

#include <QString>

// Where all data lives: the folder shared with the widget host when it can be written, else the application's
// own folder. Chosen once per process.
class AppPaths
{
public:
    static QString container();
    // The stored court acts; created again on every access if it has gone.
    static QString acts();

    // The choice itself: `shared` when it passes the write test, else `fallback` (created, not tested).
    // An empty `shared` means there is no shared folder at all.
    static QString choose(const QString &shared, const QString &fallback);
    static QString sharedCandidate();
    static QString fallbackCandidate();

private:
    static bool writable(const QString &folder);
};
