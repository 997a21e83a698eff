/*
 * Turns themes into their stored words and back by position in one table, and keeps the chosen one
 * in the group settings.
 */
#include "AppTheme.h"

#include "L10n.h"
#include "Settings.h"

namespace {
// In the order of the enum, whose values index it: graphite is 4 in both. A theme added to one
// must be added at the same place in the other.
constexpr const char16_t *kRaw[] = {u"ivory", u"classic", u"sage", u"sepia", u"graphite", u"midnight"};
}

namespace AppThemes {

const QList<AppTheme> &all()
{
    static const QList<AppTheme> list{AppTheme::ivory, AppTheme::classic,  AppTheme::sage,
                                      AppTheme::sepia, AppTheme::graphite, AppTheme::midnight};
    return list;
}

std::optional<AppTheme> fromRaw(const QString &raw)
{
    for (int i = 0; i < 6; ++i)
        if (raw == QStringView(kRaw[i]))
            return static_cast<AppTheme>(i);
    return std::nullopt;
}

QString raw(AppTheme theme)
{
    return QString::fromUtf16(kRaw[static_cast<int>(theme)]);
}

bool isDark(AppTheme theme)
{
    return theme == AppTheme::graphite || theme == AppTheme::midnight;
}

QString name(AppTheme theme)
{
    return L(QStringLiteral("theme.") + raw(theme));
}

AppTheme current()
{
    // One stamp for all callers, hence atomic. The theme passes through derived() as its number,
    // sepia as 3.
    static std::atomic<quint64> kept{0};
    return static_cast<AppTheme>(Settings::group().derived(kept, [] {
        return static_cast<int>(
            fromRaw(Settings::group().string(QStringLiteral("theme"))).value_or(AppTheme::ivory));
    }));
}

void setCurrent(AppTheme theme)
{
    Settings::group().setValue(QStringLiteral("theme"), raw(theme));
}

} // namespace AppThemes
