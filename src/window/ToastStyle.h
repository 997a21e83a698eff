#pragma once

#include <QString>
#include <QStringList>

// How the toast of the main windows presents a message: as a failure (warning icon) or a success (tick), and
// whether it offers the link to the backups folder.
namespace ToastStyle {
enum class Kind
{
    success,
    failure
};

// A message that begins with the text of one of failureKeys() in the current language is a failure.
Kind kind(const QString &message);
// A message that begins with the "backup saved" text.
bool offersBackups(const QString &message);
// The string-table keys whose texts open the failure messages the application raises.
const QStringList &failureKeys();
} // namespace ToastStyle
