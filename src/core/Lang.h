#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// The 16 interface languages, stored as their two-letter code. The choice lives in the shared settings under
// "lang", so the application and the widget host always speak the same language.
enum class Lang
{
    en,
    ru,
    hy,
    es,
    fr,
    de,
    it,
    pt,
    uk,
    pl,
    tr,
    zh,
    ja,
    ko,
    ar,
    hi
};

namespace Langs {
const QList<Lang> &all();
std::optional<Lang> fromCode(const QString &code); // exact, case-sensitive
QString code(Lang lang);
QString name(Lang lang);             // the native name
QString localeIdentifier(Lang lang); // "ru_RU", "zh_Hans_CN", ...
QLocale locale(Lang lang);

// The stored choice, else the user's first preferred language cut to two letters, else English. Read anew
// whenever the settings may have changed (Settings::derived).
Lang current();
void setCurrent(Lang lang);
// The same choice from a given list of preferred languages (the system's, or a test's).
Lang resolve(const QString &stored, const QStringList &preferred);
} // namespace Langs
