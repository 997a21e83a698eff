#pragma once

#include <QList>
#include <QString>
#include <optional>

// The six colour themes, four light and two dark. The choice lives in the shared settings under "theme", so
// the application and the widget host draw alike.
enum class AppTheme
{
    ivory,
    classic,
    sage,
    sepia,
    graphite,
    midnight
};

namespace AppThemes {
const QList<AppTheme> &all();
std::optional<AppTheme> fromRaw(const QString &raw); // exact, case-sensitive
QString raw(AppTheme theme);
bool isDark(AppTheme theme);
QString name(AppTheme theme); // "theme." + raw, in the interface language

// Absent or unknown means ivory. Read anew whenever the settings may have changed (Settings::derived).
AppTheme current();
void setCurrent(AppTheme theme);
} // namespace AppThemes
