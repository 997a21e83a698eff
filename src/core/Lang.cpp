/*
 * Holds one constant table of languages and answers every question about a language from it: by
 * index for a known Lang, by search for a code. The current language is worked out from the stored
 * setting and the system's list, then kept through Settings::derived; setCurrent only writes the
 * setting.
 */
#include "Lang.h"

#include "Settings.h"

namespace {
struct LangInfo
{
    Lang lang;
    const char16_t *code;
    const char16_t *locale;
    const char16_t *name;
};

// Rows must stand in the order of the enum, because info() uses the enum value as the index; a
// misplaced row would give another language's code and name.
constexpr LangInfo kLangs[] = {
    {Lang::en, u"en", u"en_US", u"English"},    {Lang::ru, u"ru", u"ru_RU", u"Русский"},
    {Lang::hy, u"hy", u"hy_AM", u"Հայերեն"},    {Lang::es, u"es", u"es_ES", u"Español"},
    {Lang::fr, u"fr", u"fr_FR", u"Français"},   {Lang::de, u"de", u"de_DE", u"Deutsch"},
    {Lang::it, u"it", u"it_IT", u"Italiano"},   {Lang::pt, u"pt", u"pt_PT", u"Português"},
    {Lang::uk, u"uk", u"uk_UA", u"Українська"}, {Lang::pl, u"pl", u"pl_PL", u"Polski"},
    {Lang::tr, u"tr", u"tr_TR", u"Türkçe"},     {Lang::zh, u"zh", u"zh_Hans_CN", u"中文"},
    {Lang::ja, u"ja", u"ja_JP", u"日本語"},     {Lang::ko, u"ko", u"ko_KR", u"한국어"},
    {Lang::ar, u"ar", u"ar", u"العربية"},       {Lang::hi, u"hi", u"hi_IN", u"हिन्दी"},
};

const LangInfo &info(Lang lang)
{
    return kLangs[static_cast<int>(lang)];
}
} // namespace

namespace Langs {

const QList<Lang> &all()
{
    static const QList<Lang> list = [] {
        QList<Lang> l;
        for (const auto &i : kLangs)
            l.append(i.lang);
        return l;
    }();
    return list;
}

std::optional<Lang> fromCode(const QString &code)
{
    for (const auto &i : kLangs)
        if (code == QStringView(i.code))
            return i.lang;
    return std::nullopt;
}

QString code(Lang lang)
{
    return QString::fromUtf16(info(lang).code);
}

QString name(Lang lang)
{
    return QString::fromUtf16(info(lang).name);
}

QString localeIdentifier(Lang lang)
{
    return QString::fromUtf16(info(lang).locale);
}

QLocale locale(Lang lang)
{
    return QLocale(localeIdentifier(lang));
}

Lang resolve(const QString &stored, const QStringList &preferred)
{
    if (auto l = fromCode(stored))
        return *l;
    // Only the first preference counts: "de-AT" gives German, but "sv-SE" followed by "de-DE"
    // gives English. An unknown stored code, even "EN", also ends up here.
    if (!preferred.isEmpty()) {
        if (auto l = fromCode(preferred.first().left(2)))
            return *l;
    }
    return Lang::en;
}

Lang current()
{
    // Shared by all callers, and atomic so that the kept value can be read from several threads.
    static std::atomic<quint64> kept{0};
    return static_cast<Lang>(Settings::group().derived(kept, [] {
        return static_cast<int>(
            resolve(Settings::group().string(QStringLiteral("lang")), QLocale::system().uiLanguages()));
    }));
}

void setCurrent(Lang lang)
{
    Settings::group().setValue(QStringLiteral("lang"), code(lang));
}

} // namespace Langs
