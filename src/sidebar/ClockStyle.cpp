/*
 * Translates clock styles to and from the strings kept in the settings. stored returns the string
 * unchecked; shown turns it into a face that can be drawn, while isChecked compares it literally.
 */
#include "ClockStyle.h"

#include "L10n.h"
#include "Settings.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Indexed by the enum's value, so the order must match ClockStyle. These words are also what the
// settings hold: changing one would leave choices already saved unrecognised.
constexpr const char16_t *kRaw[] = {u"retro", u"flip", u"analog", u"nixie", u"minimal", u"off"};
} // namespace

namespace ClockStyles {

const QList<ClockStyle> &all()
{
    static const QList<ClockStyle> list{ClockStyle::retro, ClockStyle::flip,    ClockStyle::analog,
                                        ClockStyle::nixie, ClockStyle::minimal, ClockStyle::off};
    return list;
}

const QList<ClockStyle> &offered()
{
    static const QList<ClockStyle> list{ClockStyle::retro, ClockStyle::flip, ClockStyle::analog,
                                        ClockStyle::off};
    return list;
}

QString raw(ClockStyle style)
{
    return QString::fromUtf16(kRaw[static_cast<int>(style)]);
}

std::optional<ClockStyle> fromRaw(const QString &raw)
{
    for (ClockStyle s : all())
        if (raw == QStringView(kRaw[static_cast<int>(s)]))
            return s;
    return std::nullopt;
}

QString name(ClockStyle style)
{
    return L(u"clock."_s + raw(style));
}

QString key()
{
    return u"clock"_s;
}

QString defaultRaw()
{
    return u"retro"_s;
}

QString stored()
{
    return Settings::group().string(key(), defaultRaw());
}

void store(ClockStyle style)
{
    Settings::group().setValue(key(), raw(style));
}

ClockStyle shown(const QString &stored)
{
    const std::optional<ClockStyle> style = fromRaw(stored);
    // "nixie" is a known style but not an offered one, so it shows retro just as unknown text
    // does, though isChecked then ticks nothing. "off" is in the offered list and passes through.
    if (!style || !offered().contains(*style))
        return ClockStyle::retro;
    return *style;
}

bool isChecked(const QString &stored, ClockStyle style)
{
    return stored == raw(style);
}

} // namespace ClockStyles
