#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The command-line flags of a launch, read the simple way the demonstrations and tests rely on: a flag is
// present when an argument equals it exactly, and its value is the argument right after its first occurrence
// (whatever that argument is). Nothing is rejected: arguments that are no flag are ignored.
class LaunchFlags
{
public:
    // The program's arguments as the process got them, the program name first.
    explicit LaunchFlags(QStringList arguments);
    // This process's arguments.
    static LaunchFlags process();

    bool has(const QString &flag) const;
    // The argument after the flag's first occurrence; none when the flag is absent or last.
    std::optional<QString> value(const QString &flag) const;
    // The two arguments after the flag's first occurrence; none unless both are there.
    std::optional<std::pair<QString, QString>> pair(const QString &flag) const;

    const QStringList &arguments() const { return m_arguments; }

private:
    qsizetype indexOf(const QString &flag) const;

    QStringList m_arguments;
};
