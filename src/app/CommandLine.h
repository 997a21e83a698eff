#pragma once

#include <QString>
#include <QStringList>

// What a launch's command line asks before any window exists: the help or the version text, and the flags
// the program does not know. The launch flags themselves are read by `LaunchFlags`; this only knows their
// names, so that a mistyped one is named instead of silently doing nothing.
class CommandLine
{
public:
    enum class Request
    {
        run,
        help,
        version,
    };

    // The program's arguments as the process got them, the program name first.
    explicit CommandLine(const QStringList &arguments);

    Request request() const { return m_request; }
    // The text for standard output when the request is help or version (the help needs the application
    // object, for the program's name).
    QString text() const;
    // Options given that the program does not know, as typed ("--demp").
    QStringList unknown() const { return m_unknown; }
    // The known launch flags given, as typed, in order (what a running instance cannot act on).
    QStringList flags() const { return m_flags; }

    // The line for standard error naming the unknown options; empty when there are none.
    QString unknownReport() const;
    // The line for standard error when a running instance got `flags`; empty when there are none.
    static QString ignoredReport(const QStringList &flags);

private:
    Request m_request = Request::run;
    QStringList m_unknown;
    QStringList m_flags;
};
