/*
 * Looks flags up in the argument list by exact comparison; the public queries share one search and
 * differ in how many arguments must follow the hit.
 */
#include "LaunchFlags.h"

#include <QCoreApplication>

LaunchFlags::LaunchFlags(QStringList arguments) : m_arguments(std::move(arguments)) {}

LaunchFlags LaunchFlags::process()
{
    return LaunchFlags(QCoreApplication::arguments());
}

qsizetype LaunchFlags::indexOf(const QString &flag) const
{
    // The program name is not an argument: a program installed as "--demo" must not count as the flag.
    for (qsizetype i = 1; i < m_arguments.size(); ++i)
        if (m_arguments.at(i) == flag)
            return i;
    return -1;
}

bool LaunchFlags::has(const QString &flag) const
{
    return indexOf(flag) >= 0;
}

std::optional<QString> LaunchFlags::value(const QString &flag) const
{
    const qsizetype i = indexOf(flag);
    // With {"app", "--lang", "ru"} the flag is at 1 and its value at 2, below the size 3. Without
    // "ru", 2 equals the size and there is no value.
    if (i < 0 || i + 1 >= m_arguments.size())
        return std::nullopt;
    return m_arguments.at(i + 1);
}

std::optional<std::pair<QString, QString>> LaunchFlags::pair(const QString &flag) const
{
    const qsizetype i = indexOf(flag);
    if (i < 0 || i + 2 >= m_arguments.size())
        return std::nullopt;
    return std::make_pair(m_arguments.at(i + 1), m_arguments.at(i + 2));
}
